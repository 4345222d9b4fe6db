#pragma once
// The text syntax of category tree items. An item carries its kind in its text:
// "HAPPY (1)" is a dictionary entry with weight 1, "Emotions" a category.
#include <QString>
#include <optional>
#include <vector>

namespace vx {

// U+00A0 separates the fields of a proximity rule.
inline constexpr QChar kRuleSeparator = QChar(0x00A0);
// Appended to a category name: a concealed category, or the copy of a category
// that a rule refers to. The engine's dictionary text writes it "(R)".
inline const QString kConcealedMark = QStringLiteral(" /R/");

enum class ItemKind {
  Category,
  Word,
  Phrase,
  Pattern,
  Verbatim,
  RegularExpression,
  ProximityRule,
};

// One tree item's text taken apart.
struct ItemText {
  ItemKind kind = ItemKind::Category;
  QString expression;  // trimmed text before the first " (" (the whole text for a category)
  QString weightText;  // text between " (" and the following ")"
  double weight = 1;   // 1 when the weight text is not a number
  bool weightValid = true;
};

// Reads an item text; letter case is left as typed (see NormalizeEntryText).
ItemText ReadItemText(const QString& text);

// True when the text is a dictionary entry (it contains " (").
bool IsEntryText(const QString& text);

// The expression of an entry (text before " (", trimmed) or the whole text trimmed.
QString EntryExpression(const QString& text);

// The kind of an expression (an entry's text before its weight).
ItemKind ExpressionKind(const QString& expression);

// A number written with "." or "," as decimal separator; nullopt when it is not a
// finite number.
std::optional<double> StrToFloatAnySep(const QString& text);

// Shortest general form of a weight, "." as decimal separator ("1", "0.5").
QString FormatWeight(double weight);

// "@" at the start and both "[" and "]" somewhere (defined with the shell's text routines).
bool IsAtBracketItem(const QString& text);

// True when the text holds a dictionary wildcard: "#", "*" or "?" (shell's string routines).
bool ContainsWildcard(const QString& text);

// Trimmed; upper-cased unless the model is case sensitive or the text begins with
// "^" (verbatim) or "~" (regular expression).
QString NormalizeEntryText(const QString& text, bool caseSensitive);

// A category name as the active model uses it: leading "\" removed, a rule
// reduced to the text before " [", upper-cased unless case sensitive or "^".
QString NormalizeCategoryName(const QString& name, bool caseSensitive);

// Proximity rules: "@NAME [target<NBSP>OP<NBSP>token...<NBSP>/A<NBSP>/S5] (1)".
enum class RuleOperator {
  And = 0,
  Or,
  Not,
  Near,
  NotNear,
  Before,
  NotBefore,
  After,
  NotAfter,
};

struct RuleCondition {
  RuleOperator op = RuleOperator::And;
  QString token;
  QChar scope = u'D';  // D document, P paragraph, S sentence, C case
  int distance = 0;    // words; only for operators from Near on
};

struct ProximityRule {
  QString name;
  QString target;
  std::vector<RuleCondition> conditions;
  bool all = true;  // "/A": every condition must hold; "/Y": any of them
  double weight = 1;
};

// Operator code (0..8) of an English, French or Spanish operator name; -1 when unknown.
int RuleOperatorCode(const QString& name);
QString RuleOperatorName(RuleOperator op);

// Parses a rule item text (with or without its weight). Throws std::runtime_error
// naming what is wrong.
ProximityRule ParseProximityRule(const QString& text);
// The rule's item text, weight included.
QString FormatProximityRule(const ProximityRule& rule);
// Number of conditions: (NBSP-separated fields - 3) / 2.
int RuleConditionCount(const QString& text);
// A rule name has no blank, "(", ")" or "@" and is not empty.
bool IsValidRuleName(const QString& name);

}  // namespace vx
