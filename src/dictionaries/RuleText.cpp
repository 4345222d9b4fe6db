/*
 * Converts between the editor's RuleForm and the one-line rule text kept as a tree item, and
 * supplies the lists, checks and typing filters that the editor uses. Rows hold the operator and
 * the scope as indices into RuleOperators and RuleScopes; the text holds the operator's name and a
 * scope letter, so the order of those lists ties the two together. BuildRuleText joins the name,
 * the target, each row's operator and token, the match flag, a run of scope codes with distances
 * and the weight; ReadRuleText splits the same shape back on the separator and checks the number
 * of fields.
 */
#include "dictionaries/RuleText.h"

#include <QObject>
#include <QRegularExpression>
#include <algorithm>

#include "dictionaries/CategoryTree.h"

namespace vx {

const QStringList& RuleOperators() {
  static const QStringList ops{QStringLiteral("AND"),    QStringLiteral("NOT"),
                               QStringLiteral("NEAR"),   QStringLiteral("NOT NEAR"),
                               QStringLiteral("BEFORE"), QStringLiteral("NOT BEFORE"),
                               QStringLiteral("AFTER"),  QStringLiteral("NOT AFTER")};
  return ops;
}

const QStringList& RuleScopes() {
  static const QStringList scopes{QObject::tr("Same case"), QObject::tr("Same document"),
                                  QObject::tr("Same paragraph"), QObject::tr("Same sentence")};
  return scopes;
}

QString RuleScopeCode(int scope) {
  static const char* codes[] = {"/C", "/D", "/P", "/S"};
  // Out-of-range scopes are clamped: -1 gives "/C" and 7 gives "/S".
  return QString::fromLatin1(codes[std::clamp(scope, 0, 3)]);
}

QString BuildRuleText(const RuleForm& rule) {
  QString text = u'@' + rule.name + QStringLiteral(" [") + rule.target;
  QString codes;
  for (const RuleRow& row : rule.rows) {
    // value() returns an empty string for an index of -1, so an operator that was not read writes
    // an empty field.
    text += kRuleSeparator + RuleOperators().value(row.op) + kRuleSeparator + row.token;
    codes += RuleScopeCode(row.scope);
    // Rows NEAR / Same paragraph / 3 and AND / Same document give the codes "/P3/D"; AND takes no
    // distance.
    if (RuleOperatorTakesDistance(row.op)) codes += QString::number(row.distance);
  }
  // Name "R", target "#A", one row NEAR "X" / Same paragraph / 3, match all, weight "1" give "@R
  // [#A·NEAR·X·/A·/P3] (1)", with · the separator.
  text += kRuleSeparator + QString::fromLatin1(rule.matchAll ? "/A" : "/Y") + kRuleSeparator +
          codes + QStringLiteral("] (") + rule.weight + u')';
  return text;
}

bool ReadRuleText(const QString& text, RuleForm& rule, QString* lastField) {
  QString last;
  const auto fail = [&] {
    if (lastField) *lastField = last;
    return false;
  };
  const int blank = text.indexOf(u' ');
  // The name runs from after "@" to the first blank and is set before any check, so a failure
  // still reports it and leaves it in the rule.
  last = text.mid(1, blank < 0 ? -1 : blank - 1).trimmed();
  rule.name = last;
  const int open = text.indexOf(u'[');
  if (!text.startsWith(u'@') || blank < 0 || open < 0) return fail();
  QString body = text.mid(open + 1);
  body.replace(kRuleSeparator, u'\t');
  // With the separators made tabs and "] (" made tab + " (", the fields are the target, an
  // operator and token pair per row, the match flag, the codes and " (weight)": 4 + 2 × rows
  // fields in all.
  body.replace(QStringLiteral("] ("), QStringLiteral("\t ("));
  const QStringList fields = body.split(u'\t');
  const int n = static_cast<int>(fields.size());
  if (n >= 1) {
    last = fields.last();
    const int close = last.indexOf(u')');
    // The weight is taken only if it reads as a number (a comma counts as the decimal point);
    // otherwise rule.weight keeps the caller's value.
    if (last.startsWith(QStringLiteral(" (")) && close > 2) {
      bool ok = false;
      const QString weight = last.mid(2, close - 2).trimmed();
      QString(weight).replace(u',', u'.').toDouble(&ok);
      if (ok) rule.weight = weight;
    }
  }
  if (n < 4 || (n - 4) % 2 != 0 || !fields.last().startsWith(QStringLiteral(" ("))) return fail();
  last = fields[0];
  rule.target = last;
  last = fields[n - 3];
  if (last == u"/A")
    rule.matchAll = true;
  else if (last == u"/Y")
    rule.matchAll = false;
  else
    return fail();
  const int count = (n - 4) / 2;
  rule.rows.resize(count);
  for (int i = 0; i < count; ++i) {
    last = fields[1 + 2 * i];
    // An operator name that is not in the list gives -1.
    rule.rows[i].op = static_cast<int>(RuleOperators().indexOf(last));
    last = fields[2 + 2 * i];
    rule.rows[i].token = last;
  }
  last = fields[n - 2];
  // A trailing "/" closes the last code. For "/P3/D/": at 0 the letter is P, the next "/" is at 3,
  // the digits are "3"; at 3 the letter is D, the digits are "" and the distance falls back to 5.
  const QString codes = last + u'/';
  int pos = codes.indexOf(u'/');
  for (int i = 0; i < count; ++i) {
    // An empty code field gives "/", which fails here, as does running out of codes before every
    // row has one.
    if (pos < 0 || pos + 1 >= codes.size() - 1) return fail();
    const QChar letter = codes[pos + 1].toUpper();
    RuleRow& row = rule.rows[i];
    // Any letter other than D, P or S, "C" included, gives scope 0.
    row.scope = letter == u'D' ? 1 : letter == u'P' ? 2 : letter == u'S' ? 3 : 0;
    const int next = codes.indexOf(u'/', pos + 1);
    const QString digits = codes.mid(pos + 2, next - pos - 2);
    bool ok = false;
    const int d = digits.toInt(&ok);
    row.distance = ok ? d : kDefaultRuleDistance;
    pos = next;
  }
  if (lastField) lastField->clear();
  return true;
}

QStringList RuleNameList(const CategoryTree& tree) {
  QStringList names;
  tree.forEach([&names](CategoryItem& item) {
    // Any item with an "@" anywhere counts as a rule; its name is the text up to the first blank,
    // with every "@" removed.
    if (!item.text.contains(u'@')) return;
    QString t = item.text;
    t.remove(u'@');
    names << t.section(u' ', 0, 0).trimmed();
  });
  names.sort();
  return names;
}

QStringList CategoryReferences(const CategoryTree& tree) {
  QStringList refs;
  // Items with neither "@" nor " (" count as categories, so rules and weighted items are left out.
  tree.forEach([&refs](CategoryItem& item) {
    if (!item.text.contains(u'@') && !item.text.contains(QStringLiteral(" (")))
      refs << u'#' + item.text.trimmed();
  });
  return refs;
}

QString RuleRefusal(const RuleForm& rule, const QStringList& ruleNames,
                    const QStringList& categoryReferences, bool editMode, const QString& loadedName,
                    int* field) {
  const auto refuse = [field](int f, const QString& message) {
    if (field) *field = f;
    return message;
  };
  // In edit mode the loaded name may stay; renaming to another existing name is still refused.
  if (ruleNames.contains(rule.name) && (!editMode || rule.name != loadedName))
    return refuse(0, QObject::tr("Rule name already exists!"));
  const auto unknown = [&](const QString& token) {
    // Only "#" references are checked; plain words and phrases always pass.
    return token.startsWith(u'#') && !categoryReferences.contains(token);
  };
  if (unknown(rule.target))
    return refuse(1, QObject::tr("Category %1 does not exist!").arg(rule.target));
  for (int i = 0; i < static_cast<int>(rule.rows.size()); ++i)
    if (unknown(rule.rows[i].token))
      return refuse(2 + i, QObject::tr("Category %1 does not exist!").arg(rule.rows[i].token));
  if (field) *field = -1;
  return {};
}

QString FilterRuleName(const QString& typed, bool caseSensitive) {
  QString t = typed;
  t.remove(QRegularExpression(QStringLiteral("[ ()@]")));
  return caseSensitive ? t : t.toUpper();
}

QString FilterRuleToken(const QString& typed, bool caseSensitive) {
  // "~" text is returned as typed; "^" text gets underscores for blanks but keeps its case.
  if (typed.startsWith(u'~')) return typed;
  QString t = typed;
  t.replace(u' ', u'_');
  if (typed.startsWith(u'^') || caseSensitive) return t;
  return t.toUpper();
}

}  // namespace vx
