/*
 * Checks the text rules of dictionary entries. ReadItemText classifies a line by its prefix,
 * wildcards and trailing weight, and the tests also cover how entry and category names are
 * normalised, how weights are formatted, and how proximity rules are parsed, formatted, mapped to
 * operator codes and refused when malformed. Classification runs as a parameterised table of
 * ItemCase rows, and each row is named by its input text when it fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dictionaries/ItemSyntax.h"

using namespace vx;

namespace {

// Separates the parts of a proximity rule, so blanks elsewhere in the rule do not split it.
const QString ItemSyntaxNB(QChar(0x00A0));

// One table row: the input text and the expected kind, expression, weight and whether the weight
// parsed.
struct ItemCase {
  const char* text;
  ItemKind kind;
  const char* expression;
  double weight;
  bool weightValid;
};

// Lets googletest print a failing row as its input text.
std::ostream& operator<<(std::ostream& os, const ItemCase& c) { return os << c.text; }

class ItemTextTable : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemTextTable, Classifies) {
  const ItemCase& c = GetParam();
  const ItemText t = ReadItemText(QString::fromUtf8(c.text));
  EXPECT_EQ(t.kind, c.kind);
  EXPECT_EQ(t.expression, QString::fromUtf8(c.expression));
  EXPECT_DOUBLE_EQ(t.weight, c.weight);
  EXPECT_EQ(t.weightValid, c.weightValid);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ItemTextTable,
    ::testing::Values(
        ItemCase{"Emotions", ItemKind::Category, "Emotions", 1, true},
        ItemCase{"HAPPY(1)", ItemKind::Category, "HAPPY(1)", 1, true},  // no blank: a category
        ItemCase{"HAPPY (1)", ItemKind::Word, "HAPPY", 1, true},
        ItemCase{"  happy   (2)", ItemKind::Word, "happy", 2, true},
        ItemCase{"HUMAN_RIGHTS (1)", ItemKind::Phrase, "HUMAN_RIGHTS", 1, true},
        ItemCase{"HAPP* (1)", ItemKind::Pattern, "HAPP*", 1, true},
        ItemCase{"B?G (1)", ItemKind::Pattern, "B?G", 1, true},
        ItemCase{"COVID## (1)", ItemKind::Pattern, "COVID##", 1, true},
        ItemCase{"^Apple (1)", ItemKind::Verbatim, "^Apple", 1, true},
        ItemCase{"~[A-Z]+ING (2)", ItemKind::RegularExpression, "~[A-Z]+ING", 2, true},
        ItemCase{"@R1 [A\u00a0NEAR\u00a0B\u00a0/A\u00a0/S3] (1)", ItemKind::ProximityRule,
                 "@R1 [A\u00a0NEAR\u00a0B\u00a0/A\u00a0/S3]", 1, true},
        ItemCase{"@R1 no brackets (1)", ItemKind::Word, "@R1 no brackets", 1, true},
        ItemCase{"WORD (0.5)", ItemKind::Word, "WORD", 0.5, true},
        ItemCase{"WORD (0,5)", ItemKind::Word, "WORD", 0.5, true},
        ItemCase{"WORD (-2)", ItemKind::Word, "WORD", -2, true},
        ItemCase{"WORD (0)", ItemKind::Word, "WORD", 0, true},
        // Malformed weights weigh 1.
        ItemCase{"WORD (x)", ItemKind::Word, "WORD", 1, false},
        ItemCase{"WORD ()", ItemKind::Word, "WORD", 1, false},
        ItemCase{"WORD (1", ItemKind::Word, "WORD", 1, false},
        ItemCase{"WORD (1,000.5)", ItemKind::Word, "WORD", 1, false},
        ItemCase{"WORD (nan)", ItemKind::Word, "WORD", 1, false},
        ItemCase{"WORD (inf)", ItemKind::Word, "WORD", 1, false}));

TEST(ItemSyntax, NormalizationKeepsVerbatimAndRegexCase) {
  // Entry text is trimmed and upper-cased unless the case-sensitive flag is set. Verbatim "^" and
  // regex "~" entries keep their case.
  EXPECT_EQ(NormalizeEntryText(" apple ", false), "APPLE");
  EXPECT_EQ(NormalizeEntryText("apple", true), "apple");
  EXPECT_EQ(NormalizeEntryText(" ^Apple ", false), "^Apple");
  EXPECT_EQ(NormalizeEntryText("~[a-z]+ing", false), "~[a-z]+ing");

  // Category names lose the leading backslash but keep the inner ones. A rule category is cut down
  // to its upper-cased name before the bracket.
  EXPECT_EQ(NormalizeCategoryName("\\Emotions\\Positive", false), "EMOTIONS\\POSITIVE");
  EXPECT_EQ(NormalizeCategoryName("^Brand", false), "^Brand");
  EXPECT_EQ(NormalizeCategoryName("@rise [A" + ItemSyntaxNB + "AND" + ItemSyntaxNB + "B" +
                                      ItemSyntaxNB + "/A" + ItemSyntaxNB + "/D]",
                                  false),
            "@RISE");
  EXPECT_EQ(NormalizeCategoryName("Mixed", true), "Mixed");
}

TEST(ItemSyntax, WeightsFormatWithPointAndShortest) {
  // Weights use a point and the shortest form, with no trailing zeros.
  EXPECT_EQ(FormatWeight(1), "1");
  EXPECT_EQ(FormatWeight(0.5), "0.5");
  EXPECT_EQ(FormatWeight(2.25), "2.25");
  EXPECT_EQ(FormatWeight(-3), "-3");
}

TEST(ItemSyntax, ProximityRuleWithOneCondition) {
  // Layout: @name [target NB operator NB token NB /mode NB /scope and distance] (weight). "/A"
  // sets all, and "S3" gives scope 'S' and distance 3. Formatting the parsed rule must give back
  // the same text.
  const QString text = "@R1 [A" + ItemSyntaxNB + "NEAR" + ItemSyntaxNB + "B" + ItemSyntaxNB + "/A" +
                       ItemSyntaxNB + "/S3] (1)";
  EXPECT_EQ(RuleConditionCount(text), 1);
  const ProximityRule r = ParseProximityRule(text);
  EXPECT_EQ(r.name, "R1");
  EXPECT_EQ(r.target, "A");
  ASSERT_EQ(r.conditions.size(), 1u);
  EXPECT_EQ(r.conditions[0].op, RuleOperator::Near);
  EXPECT_EQ(r.conditions[0].token, "B");
  EXPECT_EQ(r.conditions[0].scope, u'S');
  EXPECT_EQ(r.conditions[0].distance, 3);
  EXPECT_TRUE(r.all);
  EXPECT_EQ(FormatProximityRule(r), text);
}

TEST(ItemSyntax, ProximityRuleWithCategoriesAndTwoConditions) {
  // "/Y" clears all. The scopes "/D" and "/P5" apply to the conditions in order, and "(2,5)" reads
  // as 2.5.
  const QString text = "@PRICE_RISE [#Prices" + ItemSyntaxNB + "AND" + ItemSyntaxNB + "INCREASE" +
                       ItemSyntaxNB + "NOT NEAR" + ItemSyntaxNB + "#Economy" + ItemSyntaxNB + "/Y" +
                       ItemSyntaxNB + "/D/P5] (2,5)";
  EXPECT_EQ(RuleConditionCount(text), 2);
  const ProximityRule r = ParseProximityRule(text);
  EXPECT_EQ(r.target, "#Prices");
  ASSERT_EQ(r.conditions.size(), 2u);
  EXPECT_EQ(r.conditions[0].op, RuleOperator::And);
  EXPECT_EQ(r.conditions[0].scope, u'D');
  EXPECT_EQ(r.conditions[1].op, RuleOperator::NotNear);
  EXPECT_EQ(r.conditions[1].token, "#Economy");
  EXPECT_EQ(r.conditions[1].scope, u'P');
  EXPECT_EQ(r.conditions[1].distance, 5);
  EXPECT_FALSE(r.all);
  EXPECT_DOUBLE_EQ(r.weight, 2.5);
}

TEST(ItemSyntax, RuleOperatorsInThreeLanguages) {
  // Codes run 0 to 8 in a fixed operator order, and the same operator gives the same code whether
  // written in English, French or Spanish. An unknown word gives -1.
  EXPECT_EQ(RuleOperatorCode("AND"), 0);
  EXPECT_EQ(RuleOperatorCode("OU"), 1);
  EXPECT_EQ(RuleOperatorCode("NO"), 2);
  EXPECT_EQ(RuleOperatorCode("PROCHE"), 3);
  EXPECT_EQ(RuleOperatorCode("NO CERCA"), 4);
  EXPECT_EQ(RuleOperatorCode("AVANT"), 5);
  EXPECT_EQ(RuleOperatorCode("NOT BEFORE"), 6);
  EXPECT_EQ(RuleOperatorCode(QString::fromUtf8("APRÈS")), 7);
  EXPECT_EQ(RuleOperatorCode(QString::fromUtf8("NO DESPUÉS")), 8);
  EXPECT_EQ(RuleOperatorCode("NEARBY"), -1);
}

TEST(ItemSyntax, MalformedRulesAreRefused) {
  const char* bad[] = {
      "R1 [A\u00a0NEAR\u00a0B\u00a0/A\u00a0/S3]",      // no "@"
      "@R 1 [A\u00a0NEAR\u00a0B\u00a0/A\u00a0/S3]",    // blank in the name
      "@R1 [A\u00a0CLOSE\u00a0B\u00a0/A\u00a0/S3]",    // unknown operator
      "@R1 [A\u00a0NEAR\u00a0B\u00a0/X\u00a0/S3]",     // mode
      "@R1 [A\u00a0NEAR\u00a0B\u00a0/A\u00a0/S3/D]",   // two scopes for one condition
      "@R1 [A\u00a0NEAR\u00a0B\u00a0/A\u00a0/Q]",      // unknown scope
      "@R1 [A\u00a0NEAR\u00a0/A\u00a0/S3]",            // missing token
      "@R1 [A\u00a0NEAR\u00a0B\u00a0/A\u00a0/S3] (x)"  // weight
  };
  for (const char* text : bad) {
    // SCOPED_TRACE names the rule that failed to throw.
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseProximityRule(QString::fromUtf8(text)), std::runtime_error);
  }
}

TEST(ItemSyntax, WildcardsAndBracketItems) {
  // Underscore is not a wildcard. IsAtBracketItem needs "@" at the start and a closing bracket.
  EXPECT_TRUE(ContainsWildcard("A*"));
  EXPECT_TRUE(ContainsWildcard("A?"));
  EXPECT_TRUE(ContainsWildcard("A#"));
  EXPECT_FALSE(ContainsWildcard("A_B"));
  EXPECT_TRUE(IsAtBracketItem("@X [A]"));
  EXPECT_FALSE(IsAtBracketItem("X @[A]"));
  EXPECT_FALSE(IsAtBracketItem("@X [A"));
}

}  // namespace
