/*
 * Reads and writes the text form of category tree items. An item holding " (" is an entry: the
 * text before the mark is its expression, whose kind follows from its first character and content,
 * and the text up to the next ")" is its weight, read with "." or ",". Entries and category names
 * are upper-cased for case-insensitive models. Proximity rules are split on NBSP into a target,
 * operator/token pairs, a mode and scopes, and FormatProximityRule writes them back with English
 * operator names.
 */
#include "dictionaries/ItemSyntax.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <stdexcept>

namespace vx {

namespace {
const QString kItemSyntaxEntryMark = QStringLiteral(" (");

struct OperatorNames {
  RuleOperator op;
  const char16_t* english;
  const char16_t* french;
  const char16_t* spanish;
};

// RuleOperatorName indexes this table by the operator's value, so the rows must stay in
// RuleOperator order, from And at 0 to NotAfter at 8. Names must match exactly, letter case
// included.
const std::array<OperatorNames, 9> kOperators = {{
    {RuleOperator::And, u"AND", u"ET", u"Y"},
    {RuleOperator::Or, u"OR", u"OU", u"O"},
    {RuleOperator::Not, u"NOT", u"PAS", u"NO"},
    {RuleOperator::Near, u"NEAR", u"PROCHE", u"CERCA"},
    {RuleOperator::NotNear, u"NOT NEAR", u"PAS PROCHE", u"NO CERCA"},
    {RuleOperator::Before, u"BEFORE", u"AVANT", u"ANTES"},
    {RuleOperator::NotBefore, u"NOT BEFORE", u"PAS AVANT", u"NO ANTES"},
    {RuleOperator::After, u"AFTER", u"APRÈS", u"DESPUÉS"},
    {RuleOperator::NotAfter, u"NOT AFTER", u"PAS APRÈS", u"NO DESPUÉS"},
}};

// Near and every operator after it carry a word distance; And, Or and Not do not. This test
// depends on the enum order.
bool isDistanceOperator(RuleOperator op) { return static_cast<int>(op) >= 3; }
}  // namespace

bool IsEntryText(const QString& text) { return text.contains(kItemSyntaxEntryMark); }

QString EntryExpression(const QString& text) {
  const qsizetype p = text.indexOf(kItemSyntaxEntryMark);
  return (p < 0 ? text : text.left(p)).trimmed();
}

// The order of the tests decides the kind. "~HAPP*" is a regular expression, not a pattern, and
// "NEW_YORK*" is a pattern, not a phrase, because the wildcard test comes before the "_" test.
ItemKind ExpressionKind(const QString& expression) {
  if (expression.startsWith(u'~')) return ItemKind::RegularExpression;
  if (expression.startsWith(u'^')) return ItemKind::Verbatim;
  if (IsAtBracketItem(expression)) return ItemKind::ProximityRule;
  if (ContainsWildcard(expression)) return ItemKind::Pattern;
  if (expression.contains(u'_')) return ItemKind::Phrase;
  return ItemKind::Word;
}

ItemText ReadItemText(const QString& text) {
  ItemText r;
  const qsizetype p = text.indexOf(kItemSyntaxEntryMark);
  // Without " (" the item is a category, with weight 1 and weightValid true.
  if (p < 0) {
    r.expression = text.trimmed();
    return r;
  }
  r.expression = text.left(p).trimmed();
  r.kind = ExpressionKind(r.expression);
  // Worked example: in "HAPPY (0,5)" the mark is at 5 and the ")" at 10, so weightText is "0,5"
  // (from 7, length 3) and the weight is 0.5. "HAPPY (x)" gives weight 1 and weightValid false.
  const qsizetype close = text.indexOf(u')', p + 2);
  // Without a closing parenthesis the weight text is empty, hence invalid.
  r.weightText = close < 0 ? QString() : text.mid(p + 2, close - p - 2);
  if (const auto w = StrToFloatAnySep(r.weightText)) {
    r.weight = *w;
  } else {
    r.weight = 1;
    r.weightValid = false;
  }
  return r;
}

std::optional<double> StrToFloatAnySep(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Only the first comma becomes a point: "1,5" reads as 1.5, while "1,000,5" becomes "1.000,5"
  // and fails.
  const qsizetype comma = t.indexOf(u',');
  if (comma >= 0) t[comma] = u'.';
  bool ok = false;
  const double v = t.toDouble(&ok);
  // Results that are infinite or not a number are refused too, not only text that fails to parse.
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Uses up to 15 significant digits, in the shorter of fixed or exponent form: 0.5 gives "0.5", and
// 2 gives "2".
QString FormatWeight(double weight) { return QString::number(weight, 'g', 15); }

QString NormalizeEntryText(const QString& text, bool caseSensitive) {
  const QString t = text.trimmed();
  if (caseSensitive || t.startsWith(u'^') || t.startsWith(u'~')) return t;
  return t.toUpper();
}

QString NormalizeCategoryName(const QString& name, bool caseSensitive) {
  QString n = name;
  // Example: in a case-insensitive model, "\@Joy [A<NBSP>NEAR<NBSP>B<NBSP>/A<NBSP>/S5]" becomes
  // "@JOY". A "[" without a blank before it leaves the name whole.
  if (n.startsWith(u'\\')) n.remove(0, 1);
  if (n.startsWith(u'@') && n.contains(u'[')) {
    const qsizetype p = n.indexOf(QStringLiteral(" ["));
    if (p >= 0) n = n.left(p).trimmed();
  }
  if (!caseSensitive && !n.startsWith(u'^')) n = n.toUpper();
  return n;
}

int RuleOperatorCode(const QString& name) {
  for (const auto& o : kOperators) {
    if (name == QStringView(o.english) || name == QStringView(o.french) ||
        name == QStringView(o.spanish))
      return static_cast<int>(o.op);
  }
  return -1;
}

QString RuleOperatorName(RuleOperator op) {
  return QString::fromUtf16(kOperators[static_cast<size_t>(op)].english);
}

bool IsValidRuleName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    if (c.isSpace() || c == u'(' || c == u')' || c == u'@') return false;
  }
  return true;
}

int RuleConditionCount(const QString& text) {
  // The field count is the separator count plus one. The target, mode and scopes take three
  // fields, and each condition takes two. Example: four NBSPs give five fields and one condition;
  // a text without any NBSP gives (1-3)/2 = -1.
  return static_cast<int>((text.count(kRuleSeparator) + 1 - 3) / 2);
}

ProximityRule ParseProximityRule(const QString& text) {
  ProximityRule rule;
  QString body = text.trimmed();
  if (!body.startsWith(u'@')) throw std::runtime_error("A rule begins with \"@\"");
  // " [" is found at its first occurrence and "]" at its last, so a token may contain "]" but the
  // name cannot contain " [".
  const qsizetype open = body.indexOf(QStringLiteral(" ["));
  const qsizetype close = body.lastIndexOf(u']');
  if (open < 0 || close < open) throw std::runtime_error("A rule needs \" [\" and \"]\"");
  rule.name = body.mid(1, open - 1);
  if (!IsValidRuleName(rule.name)) throw std::runtime_error("Invalid rule name");
  const QString rest = body.mid(close + 1).trimmed();
  // The weight after "]" is optional and stays 1 when absent. Without a ")", everything after the
  // "(" is read as the number.
  if (rest.startsWith(u'(')) {
    const qsizetype end = rest.indexOf(u')');
    const auto w = StrToFloatAnySep(rest.mid(1, end < 0 ? -1 : end - 1));
    if (!w) throw std::runtime_error("Invalid rule weight");
    rule.weight = *w;
  }
  const QStringList fields = body.mid(open + 2, close - open - 2).split(kRuleSeparator);
  // target, then operator/token pairs, then the mode and the scopes
  if (fields.size() < 5 || (fields.size() - 3) % 2 != 0)
    throw std::runtime_error("Wrong number of rule fields");
  rule.target = fields[0];
  const int n = static_cast<int>((fields.size() - 3) / 2);
  for (int i = 0; i < n; ++i) {
    RuleCondition c;
    const int code = RuleOperatorCode(fields[1 + 2 * i]);
    if (code < 0) throw std::runtime_error("Unknown rule operator");
    c.op = static_cast<RuleOperator>(code);
    c.token = fields[2 + 2 * i];
    rule.conditions.push_back(c);
  }
  const QString mode = fields[fields.size() - 2];
  if (mode == u"/A")
    rule.all = true;
  else if (mode == u"/Y")
    rule.all = false;
  else
    throw std::runtime_error("A rule's mode is /A or /Y");
  const QString scopes = fields.back();
  // The scope field must begin with "/" and hold exactly one "/"-separated part per condition. For
  // example, "/S5/D" for two conditions means sentence within 5 words, then document with distance
  // 0.
  const QStringList parts = scopes.split(u'/', Qt::SkipEmptyParts);
  if (!scopes.startsWith(u'/') || parts.size() != n)
    throw std::runtime_error("One scope per condition is needed");
  for (int i = 0; i < n; ++i) {
    const QString& s = parts[i];
    // The scope letter is accepted in either case and stored upper-cased.
    const QChar letter = s.at(0).toUpper();
    if (letter != u'D' && letter != u'P' && letter != u'S' && letter != u'C')
      throw std::runtime_error("Unknown rule scope");
    rule.conditions[i].scope = letter;
    if (s.size() > 1) {
      bool ok = false;
      // A distance is accepted for any operator, but FormatProximityRule writes it only for Near
      // and later. A distance given with And, Or or Not is therefore dropped when the rule is
      // written back.
      rule.conditions[i].distance = s.mid(1).toInt(&ok);
      if (!ok || rule.conditions[i].distance < 0) throw std::runtime_error("Invalid word distance");
    }
  }
  return rule;
}

QString FormatProximityRule(const ProximityRule& rule) {
  // The result always uses English operator names and always carries a weight, "(1)" included.
  QString t = u'@' + rule.name + QStringLiteral(" [") + rule.target;
  QString scopes;
  for (const auto& c : rule.conditions) {
    t += kRuleSeparator + RuleOperatorName(c.op) + kRuleSeparator + c.token;
    scopes += u'/' + QString(c.scope);
    if (isDistanceOperator(c.op)) scopes += QString::number(c.distance);
  }
  t += kRuleSeparator + (rule.all ? QStringLiteral("/A") : QStringLiteral("/Y")) + kRuleSeparator +
       scopes + QStringLiteral("] (") + FormatWeight(rule.weight) + u')';
  return t;
}

}  // namespace vx
