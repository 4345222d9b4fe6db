#pragma once
// Proximity rules as the rule editor sees them: a name, a target and up to
// twenty conditions, turned into the tree item text "@NAME [target·OP·token·
// …·/A·scopes] (weight)" (· the no-break space) and read back from it.
#include <QString>
#include <QStringList>
#include <vector>

#include "dictionaries/ItemSyntax.h"  // kRuleSeparator

namespace vx {

class CategoryTree;

inline constexpr int kMaxRuleRows = 20;
inline constexpr int kDefaultRuleDistance = 5;

// "AND" … "NOT AFTER"; operators from "NEAR" (index 2) on take a distance.
const QStringList& RuleOperators();
// "Same case", "Same document", "Same paragraph", "Same sentence".
const QStringList& RuleScopes();
// "/C", "/D", "/P", "/S".
QString RuleScopeCode(int scope);
inline bool RuleOperatorTakesDistance(int op) { return op >= 2; }

struct RuleRow {
  int op = 0;     // index into RuleOperators(); -1 when the text read was none of them
  QString token;  // word, phrase, "^" or "~" text, or "#CATEGORY"
  int scope = 1;  // index into RuleScopes()
  int distance = kDefaultRuleDistance;
};

struct RuleForm {
  QString name;
  QString target;
  std::vector<RuleRow> rows;
  bool matchAll = true;  // "/A"; false: "/Y"
  QString weight = QStringLiteral("1");
};

// The item text; the weight as typed.
QString BuildRuleText(const RuleForm& rule);

// Fills `rule` from an item text field by field. False when the text cannot
// be read; `lastField` then holds the text of the field read last and the
// fields read so far stay in `rule`. An unreadable weight is ignored.
bool ReadRuleText(const QString& text, RuleForm& rule, QString* lastField = nullptr);

// The names of the tree's rules, sorted.
QStringList RuleNameList(const CategoryTree& tree);
// "#" + name for each category of the tree, in tree order.
QStringList CategoryReferences(const CategoryTree& tree);

// Why the rule may not be stored, empty when it may: a name taken by another
// rule ("Rule name already exists!"; in edit mode the rule's own loaded name
// stays free), or a "#" reference in the target or a token that names no
// category ("Category %s does not exist!"). `field`: 0 name, 1 target, 2+i row i.
QString RuleRefusal(const RuleForm& rule, const QStringList& ruleNames,
                    const QStringList& categoryReferences, bool editMode, const QString& loadedName,
                    int* field = nullptr);

// Typed text of the name box: blank, "(", ")" and "@" dropped, upper case
// unless the dictionaries are case sensitive.
QString FilterRuleName(const QString& typed, bool caseSensitive);
// Typed text of the target and token boxes: "~" text unchanged; "^" text
// with blanks made "_"; any other with blanks made "_", upper-cased unless
// case sensitive.
QString FilterRuleToken(const QString& typed, bool caseSensitive);

}  // namespace vx
