// The filter parser of Stata data: operators, precedence, texts, variables and errors.
#include <gtest/gtest.h>

#include "platform/CStyleParser.h"

using namespace vx;

TEST(CStyleParser, ConditionsEvaluate) {
  struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"1=1", true},
      {"1=2", false},
      {"1<>2", true},
      {"30 > 30", false},
      {"31 >= 30.5", true},
      {"2 <= 1e1", true},
      {"-3 < -2", true},
      {"1+2*3 = 7", true},  // * before +
      {"(1+2)*3 = 9", true},
      {"1=1 or 1=2 and 1=2", true},  // and before or
      {"(1=1 or 1=2) and 1=2", false},
      {"not 1=2", true},
      {"NOT (1=1) Or 1=1", true},
      {"not not 1=1", true},
      {"'abc' = \"abc\"", true},
      {"'a''b' = \"a'b\"", true},  // doubled quote
      {"'abc' < 'abd'", true},
      {"'12' = 12", true},  // a text that is a number compares as one
      {"(1=1) and (43831>43830)", true},
      {"1/0 > 1e308", true},  // IEEE: no trap
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateCStyleCondition(c.text), c.expected) << c.text;
}

TEST(CStyleParser, BadTextsAreRejected) {
  for (const char* text : {"", "1 =", "(1=1", "1=1)", "'abc", " > 30", "1 == 1", "1 != 2",
                           "1=1 && 1=1", "unknown = 1", "'x' = 1", "1 = 1 1"}) {
    EXPECT_THROW(EvaluateCStyleCondition(text), CStyleError) << text;
  }
}

TEST(CStyleParser, CStyleOperatorSet) {
  TCStyleParser p;
  p.setCStyleOperators(true);
  p.AddExpression("1 == 1 && !(1 != 1) || 0");
  EXPECT_TRUE(p.AsBoolean());
  EXPECT_THROW(p.AddExpression("1 = 1"), CStyleError);
  EXPECT_THROW(p.AddExpression("1=1 and 1=1"), CStyleError);
}

TEST(CStyleParser, VariablesAreReadNotPasted) {
  // A value holding operator words stays a value.
  std::vector<CValue> row(2);
  row[0].number = 31;
  row[1].isText = true;
  row[1].text = "x' or 1=1 or 'y";
  TCStyleParser p;
  p.setVariableResolver([](const QString& n) { return n == "age" ? 0 : n == "name" ? 1 : -1; });
  p.setVariableReader([&](int i) { return row[size_t(i)]; });
  p.AddExpression("age > 30 and name = 'abc'");
  EXPECT_FALSE(p.AsBoolean());
  row[1].text = "abc";
  EXPECT_TRUE(p.AsBoolean());
  row[0].number = 30;
  EXPECT_FALSE(p.AsBoolean());
  EXPECT_EQ(p.expressionCount(), 1);
  p.ClearExpressions();
  EXPECT_THROW(p.AsBoolean(), CStyleError);
  p.AddExpression("age * 2");
  EXPECT_DOUBLE_EQ(p.AsFloat(), 60);
  EXPECT_THROW(p.AddExpression("stage > 3"), CStyleError);  // whole names only
}

// Former bug: the parser, the evaluation and the freeing of the tree recursed without a
// limit, so a crafted filter ended the program. Past the limits the text is refused.
TEST(CStyleParser, HostileTextsEndInAnError) {
  auto times = [](const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); };
  const struct {
    QString text;
    const char* message;  // empty: true
  } cases[] = {
      {times("(", 5000) + "1" + times(")", 5000) + " = 1", "nested too deeply"},
      {times("not ", 5000) + "1=2", "nested too deeply"},
      {times("-", 5000) + "1 = 1", "nested too deeply"},
      {"1" + times("+1", 6000) + " > 1", "too long"},
      {"1" + times("+1", 200000) + " > 1", "too long"},
      {times("(", 50) + "1" + times(")", 50) + " = 1", ""},
      {"1=2" + times(" or 1=2", 1000) + " or 1=1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    if (!*c.message) {
      EXPECT_TRUE(EvaluateCStyleCondition(c.text));
      continue;
    }
    try {
      EvaluateCStyleCondition(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const CStyleError& e) {
      const QString message = QString::fromStdString(e.what());
      EXPECT_TRUE(message.contains(QLatin1String(c.message))) << e.what();
      EXPECT_LT(message.size(), 400);  // the text is quoted by its beginning only
    }
  }
}
