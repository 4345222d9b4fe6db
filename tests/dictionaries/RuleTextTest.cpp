// Proximity rule texts: building, reading back, refusals, and what the
// engine makes of a built rule; regular-expression entries and their trial.
#include <gtest/gtest.h>

#include "dictionaries/CategoryTree.h"
#include "dictionaries/RegexEntries.h"
#include "dictionaries/RuleText.h"
#include "engine/TW_Common_Interface.h"

namespace vx {
namespace {

// Replaces each "·" of a test text with kRuleSeparator so the cases below stay readable.
QString nb(QString s) { return s.replace(u'·', kRuleSeparator); }

struct RoundTrip {
  const char* text;  // "·" for the no-break space
  RuleForm rule;
};

// Fields in RuleRow order: operator, token, scope, distance.
RuleRow row(int op, const char* token, int scope, int distance = kDefaultRuleDistance) {
  return RuleRow{op, QString::fromUtf8(token), scope, distance};
}

TEST(RuleText, BuildsAndReadsBack) {
  // A RuleForm is name, target, rows, matchAll, weight; matchAll writes /A when true and /Y when
  // false, and each row writes one scope letter (0 C, 1 D, 2 P, 3 S) with its distance for the
  // NEAR, BEFORE and AFTER operators, so row(2, "#Economy", 3, 5) gives /S5 and the AND row a bare
  // /D.
  const RoundTrip cases[] = {
      {"@PRICE_RISE [#Prices·AND·INCREASE·NEAR·#Economy·/A·/D/S5] (1)",
       {"PRICE_RISE", "#Prices", {row(0, "INCREASE", 1), row(2, "#Economy", 3, 5)}, true, "1"}},
      // one row still carries its match choice
      {"@R [A·NEAR·B·/Y·/S3] (2)", {"R", "A", {row(2, "B", 3, 3)}, false, "2"}},
      {"@R [A·NOT·B·/A·/C] (0.5)", {"R", "A", {row(1, "B", 0)}, true, "0.5"}},
      {"@R [^Apple·NOT NEAR·~[0-9]+·/A·/P12] (1)",
       {"R", "^Apple", {row(3, "~[0-9]+", 2, 12)}, true, "1"}},
      {"@R [HUMAN_RIGHTS·BEFORE·A·NOT BEFORE·B·AFTER·C·NOT AFTER·D·/A·/D1/S2/P3/C4] (1)",
       {"R",
        "HUMAN_RIGHTS",
        {row(4, "A", 1, 1), row(5, "B", 3, 2), row(6, "C", 2, 3), row(7, "D", 0, 4)},
        true,
        "1"}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.text);
    // Both directions: the built text must equal the case text, and reading the case text must
    // give back every field.
    EXPECT_EQ(BuildRuleText(c.rule), nb(QString::fromUtf8(c.text)));
    RuleForm read;
    ASSERT_TRUE(ReadRuleText(nb(QString::fromUtf8(c.text)), read));
    EXPECT_EQ(read.name, c.rule.name);
    EXPECT_EQ(read.target, c.rule.target);
    EXPECT_EQ(read.matchAll, c.rule.matchAll);
    EXPECT_EQ(read.weight, c.rule.weight);
    ASSERT_EQ(read.rows.size(), c.rule.rows.size());
    for (size_t i = 0; i < read.rows.size(); ++i) {
      EXPECT_EQ(read.rows[i].op, c.rule.rows[i].op);
      EXPECT_EQ(read.rows[i].token, c.rule.rows[i].token);
      EXPECT_EQ(read.rows[i].scope, c.rule.rows[i].scope);
      EXPECT_EQ(read.rows[i].distance, c.rule.rows[i].distance);
    }
  }
}

TEST(RuleText, AndOrNotWriteNoDistanceAndReadBackFive) {
  RuleForm rule{"R", "A", {row(0, "B", 3, 9), row(1, "C", 2, 7)}, true, "1"};
  const QString text = BuildRuleText(rule);
  // The AND and NOT rows drop their distances 9 and 7 when written, leaving a bare /S and /P, and
  // both read back with distance 5.
  EXPECT_TRUE(text.endsWith(nb("·/S/P] (1)"))) << text.toStdString();
  RuleForm read;
  ASSERT_TRUE(ReadRuleText(text, read));
  EXPECT_EQ(read.rows[0].distance, 5);
  EXPECT_EQ(read.rows[1].distance, 5);
}

TEST(RuleText, MalformedTextsNameTheLastFieldAndKeepWhatWasRead) {
  struct Case {
    const char* text;
    const char* field;
    const char* name;
    const char* target;
  } cases[] = {
      {"@R no bracket (1)", "R", "R", ""},
      {"@R [A·NEAR·B] (1)", "NEAR", "R", "A"},            // no match choice where it belongs
      {"@R [A·NEAR·B·C·/A·/D] (1)", " (1)", "R", ""},     // odd count
      {"@R [A·NEAR·B·/X·/D] (1)", "/X", "R", "A"},        // no match choice
      {"@R [A·NEAR·B·AND·C·/A·/D] (1)", "/D", "R", "A"},  // one scope for two rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RuleForm read;
    QString last;
    // On failure last holds the field where reading stopped, and the name and target read before
    // it are kept.
    EXPECT_FALSE(ReadRuleText(nb(QString::fromUtf8(c.text)), read, &last));
    EXPECT_EQ(last, QString::fromUtf8(c.field));
    EXPECT_EQ(read.name, QString::fromUtf8(c.name));
    EXPECT_EQ(read.target, QString::fromUtf8(c.target));
  }
  RuleForm unknownOp;
  ASSERT_TRUE(ReadRuleText(nb("@R [A·OR·B·/A·/D] (x)"), unknownOp));
  // An operator outside the known list still reads, with op -1.
  EXPECT_EQ(unknownOp.rows[0].op, -1);
  EXPECT_EQ(unknownOp.weight, "1");  // an unreadable weight is ignored
}

TEST(RuleText, NamesReferencesAndRefusals) {
  CategoryTree tree;
  CategoryItem* prices = tree.add(nullptr, "PRICES");
  tree.add(prices, "INCREASE (1)");
  tree.add(prices, nb("@UP [A·AND·B·/A·/D] (1)"));
  tree.add(nullptr, nb("@DOWN [A·AND·B·/A·/D] (1)"));
  tree.add(prices, "ECONOMY");
  const QStringList names = RuleNameList(tree);
  // Rule names come from the "@" items at any depth, without the "@" and sorted; only PRICES and
  // ECONOMY give references, "#" in front and in tree order.
  EXPECT_EQ(names, (QStringList{"DOWN", "UP"}));
  const QStringList refs = CategoryReferences(tree);
  EXPECT_EQ(refs, (QStringList{"#PRICES", "#ECONOMY"}));

  RuleForm rule{"UP", "#PRICES", {row(0, "#ECONOMY", 1)}, true, "1"};
  // Starts at -2 so the checks prove the refusal set it; the name is field 0, the target 1 and the
  // rows follow from 2, so the second row is 3.
  int field = -2;
  EXPECT_EQ(RuleRefusal(rule, names, refs, false, {}, &field), "Rule name already exists!");
  EXPECT_EQ(field, 0);
  EXPECT_EQ(RuleRefusal(rule, names, refs, true, "UP"), "");  // its own name kept
  // When editing, only the rule's own old name is allowed; another old name does not exempt it.
  EXPECT_EQ(RuleRefusal(rule, names, refs, true, "OTHER"), "Rule name already exists!");
  rule.name = "NEW";
  rule.target = "#NOPE";
  EXPECT_EQ(RuleRefusal(rule, names, refs, false, {}, &field), "Category #NOPE does not exist!");
  EXPECT_EQ(field, 1);
  // A target without "#" is a plain word and is not checked against the references.
  rule.target = "NOPE";  // a plain word
  rule.rows.push_back(row(0, "#MISSING", 1));
  EXPECT_EQ(RuleRefusal(rule, names, refs, false, {}, &field), "Category #MISSING does not exist!");
  EXPECT_EQ(field, 3);
}

TEST(RuleText, TypedText) {
  // Names lose spaces, parentheses and "@" and are upper-cased unless the flag is true; tokens get
  // "_" for spaces and are upper-cased unless the flag is true, but one starting with "^" keeps
  // its case and one starting with "~" stays exactly as typed.
  EXPECT_EQ(FilterRuleName("my (rule)@ x", false), "MYRULEX");
  EXPECT_EQ(FilterRuleName("my rule", true), "myrule");
  EXPECT_EQ(FilterRuleToken("human rights", false), "HUMAN_RIGHTS");
  EXPECT_EQ(FilterRuleToken("^New york", false), "^New_york");
  EXPECT_EQ(FilterRuleToken("~a b+", false), "~a b+");
  EXPECT_EQ(FilterRuleToken("a b", true), "a_b");
}

// Every operator of a built rule, on one small text, means what the engine
// documents: "growth" stands 3 tokens after "prices".
TEST(RuleText, BuiltRulesWorkInTheEngine) {
  const QString text = QStringLiteral("prices rose with growth. nothing else here.");
  struct Case {
    int op;
    int scope;
    int distance;
    bool hit;
  } cases[] = {
      {0, 1, 5, true},  {1, 1, 5, false},  // AND / NOT
      {2, 1, 3, true},  {2, 1, 2, false},  // NEAR
      {3, 1, 2, true},  {3, 1, 3, false},  // NOT NEAR
      {4, 1, 3, true},  {5, 1, 3, false},  // BEFORE / NOT BEFORE: prices before growth
      {6, 1, 3, false}, {7, 1, 3, true},   // AFTER / NOT AFTER
      {0, 3, 5, true},  {0, 2, 5, true},  {0, 0, 5, true},  // the scopes
  };
  // One engine instance serves every case and is destroyed after the loop.
  const int id = twCommon_ContentAnalysis_Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " scope " << c.scope);
    // The target #PRICES refers to the PRICES category of the dictionary loaded below, so HIT
    // fires only when GROWTH stands to "prices" as the operator, scope and distance ask.
    RuleForm rule{"R", "#PRICES", {RuleRow{c.op, "GROWTH", c.scope, c.distance}}, true, "1"};
    QString built = BuildRuleText(rule);
    // The weight is the last four characters, " (1)".
    built.chop(4);  // the weight goes to its own column
    twCommon_ContentAnalysis_DictionaryCustom(
        QStringLiteral("PRICES\tPRICES\r\nHIT\t") + built + QStringLiteral("\t1\r\n"), id);
    // An empty error message shows the engine accepted the built text as a rule.
    EXPECT_EQ(twCommon_ErrorMessage(), "");
    const QString found = twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(text, id);
    EXPECT_EQ(found.contains(QStringLiteral("HIT=")), c.hit) << found.toStdString();
  }
  twCommon_ContentAnalysis_Destroy(id);
}

TEST(RegExEntries, ItemTextAndSplit) {
  // The expression is trimmed, prefixed with "~" and followed by the weight in parentheses.
  EXPECT_EQ(RegExItemText(" \\d+ ", 2), "~\\d+ (2)");
  QString expression, weight;
  // Only the last group in parentheses is taken as the weight, so "(c)" stays in the expression.
  SplitRegExItem("~(a|b) (c) (0.5)", &expression, &weight);
  EXPECT_EQ(expression, "(a|b) (c)");
  EXPECT_EQ(weight, "0.5");
}

TEST(RegExEntries, TrialWithTheEngine) {
  // Matches come back one per line, in text order.
  RegExTrial t = TryRegEx("\\d+", "room 12 and 345");
  EXPECT_EQ(t.matches, "12\n345");
  EXPECT_EQ(t.error, "");
  t = TryRegEx("xyz", "room 12");
  EXPECT_EQ(t.matches, "");
  EXPECT_EQ(t.error, "");
  t = TryRegEx("(a", "a");
  EXPECT_EQ(t.matches, "");
  EXPECT_FALSE(t.error.isEmpty());
  // Runs into the engine's match limit: its message comes back.
  t = TryRegEx("(a+)+$", QString(40, u'a') + u'b');
  EXPECT_FALSE(t.error.isEmpty());
  EXPECT_FALSE(t.engineMissing);
}

}  // namespace
}  // namespace vx
