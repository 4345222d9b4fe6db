/*
 * Turns the filter dialog's criteria rows into one expression in the syntax of the table backend
 * or the Stata backend. Each row becomes " JOINER (test)", and every typed or picked value passes
 * through a literal builder that rejects or quotes anything able to break the expression. The
 * shared CaseFilterState carries the expression to ApplyFilterDialogResult, which sets it on the
 * data module, and to SaveFilterSection, which writes the FILTER section of the options file.
 * Further functions keep the case table's single sort index, and the variable transforms use a
 * guard that refuses variables the filter in force names.
 */
#include "data/CaseFilter.h"

#include <cmath>

#include "data/DataModule.h"
#include "data/Variables.h"
#include "platform/IniFile.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

const QString kSection = QStringLiteral("FILTER");

// Type codes treated as text and as dates; FilterOperatorsFor and valueLiteral rely on the same
// sets.
bool isStringType(int t) { return t == 1 || t == 24; }
bool isDateType(int t) { return t == 9 || t == 11; }

// ASCII only, so names with other letters fail checkName and such letters count as separators in
// ExpressionUsesVariable.
bool isNameChar(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         c == u'_';
}

// Variable names go into the expression as they stand, so only plain field names pass.
void checkName(const QString& name) {
  // An empty name is rejected because ok starts false.
  bool ok = !name.isEmpty();
  for (QChar c : name) ok = ok && isNameChar(c);
  if (!ok)
    throw FilterCriteriaError(QStringLiteral("Not a variable name: %1").arg(name).toStdString());
}

QString numberLiteral(const QString& text, const QString& variable) {
  const auto v = ParseValueText(text.trimmed());
  // NaN and infinities are refused. The literal is the parsed number written back, so blanks and
  // other formatting of the typed text never reach the expression.
  if (!v || !std::isfinite(*v))
    throw FilterCriteriaError(
        QStringLiteral("%1: \"%2\" is not a number").arg(variable, text).toStdString());
  return FormatValueText(*v);
}

// Texts the Stata form carries between "_POS(" and the TAB; the call ends at the next ")".
QString posNeedle(const QString& text, const QString& variable) {
  // The Stata form ends the search text at the TAB and the call at ")", so these characters could
  // not be carried.
  for (QChar c : text)
    if (c == u'\t' || c == u')' || c == u'\r' || c == u'\n')
      throw FilterCriteriaError(
          QStringLiteral("%1: a search text for Stata data cannot hold \")\", tabs or line breaks")
              .arg(variable)
              .toStdString());
  return text;
}

QString stataTextLiteral(const QString& text) {
  QString q = text;
  // Quotes are doubled, so he said "hi" becomes "he said ""hi""".
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

QString valueLiteral(const FilterRow& row, FilterBackend backend) {
  // Date types are checked before text types, and any other type is treated as numeric.
  if (isDateType(row.fieldType)) {
    if (!row.date.isValid())
      throw FilterCriteriaError(
          QStringLiteral("%1: no valid date chosen").arg(row.variable).toStdString());
    return DateCriteriaText(row.date, backend);
  }
  if (isStringType(row.fieldType))
    return backend == FilterBackend::Table ? XbaseTextLiteral(row.criteria)
                                           : stataTextLiteral(row.criteria);
  return numberLiteral(row.criteria, row.variable);
}

// Translated captions map to AND and OR; anything unknown, a blank included, joins with AND.
QString joinerOf(QString text) {
  text = text.trimmed().toUpper();
  if (text == u"ET" || text == u"Y") return QStringLiteral("AND");
  if (text == u"OU" || text == u"O") return QStringLiteral("OR");
  if (text != u"AND" && text != u"OR") return QStringLiteral("AND");
  return text;
}

QString labelExpression(const FilterRow& row, FilterBackend backend) {
  const QString& v = row.variable;
  QStringList values;
  bool integral = true;
  // Each checked label is mapped back to its value; a label without a value throws and names that
  // label.
  for (const QString& label : row.checkedLabels) {
    const QString valueText = GetLabelValueByName(label, v);
    const auto value = ParseValueText(valueText);
    if (!value)
      throw FilterCriteriaError(
          QStringLiteral("%1: no value for the label \"%2\"").arg(v, label).toStdString());
    // integral stays true only while every value is whole and below 1e9 in magnitude, which is
    // what STR(v,10,0) can show.
    integral = integral && std::floor(*value) == *value && std::fabs(*value) < 1e9;
    values << FormatValueText(*value);
  }
  if (values.isEmpty()) return {};
  // For SEX with values 1, 2 and 3 this gives "((SEX=1)OR(SEX=2)OR(SEX=3))", with outer
  // parentheses added only when there is more than one value.
  QString list = u'(' + v + u'=' + values.first() + u')';
  for (int i = 1; i < values.size(); ++i)
    list += QStringLiteral("OR(") + v + u'=' + values[i] + u')';
  if (list.contains(QStringLiteral(")OR("))) list = u'(' + list + u')';
  QString result = list;
  // STR(v,10,0) rounds, so the membership form serves whole numbers only.
  if (backend == FilterBackend::Table && integral) {
    const QString member = QStringLiteral("('|'+ALLTRIM(STR(") + v +
                           QStringLiteral(",10,0))+'|'$'|") + values.join(u'|') +
                           QStringLiteral("|')");
    // The membership form wins only when it is shorter. For those three values it has 42
    // characters against 28 for the OR list, so the list is kept.
    if (member.size() < list.size()) result = member;
  }
  // The negation covers the whole group, e.g. "NOT (SEX=1)".
  if (row.op == u"does not equal") result = QStringLiteral("NOT ") + result;
  return result;
}

}  // namespace

CaseFilterState& caseFilter() {
  static CaseFilterState state;
  return state;
}

QStringList FilterOperatorsFor(int fieldType, bool hasLabels) {
  static const QStringList compare = {
      "equals",        "does not equal",         "is greater than",
      "is lower than", "is greater or equal to", "is lower or equal to"};
  static const QStringList emptiness = {"is empty", "is not empty"};
  // The order of each list is the order the dialog shows.
  if (isStringType(fieldType)) return QStringList{"contains", "does not contain"} + emptiness;
  if (fieldType == 5) return {"is true", "is false"};
  if (isDateType(fieldType)) return compare;
  if (fieldType == 15 || fieldType == 16) return emptiness;
  if (hasLabels) return QStringList{"equals", "does not equal"} + emptiness;
  return compare + emptiness;
}

QString XbaseTextLiteral(const QString& text) {
  // xBase literals have no escapes: pieces without "'" are joined with "'" written as "'".
  if (!text.contains(u'\'')) return u'\'' + text + u'\'';
  QStringList pieces;
  const QStringList parts = text.split(u'\'');
  for (int i = 0; i < parts.size(); ++i) {
    if (i > 0) pieces << QStringLiteral("\"'\"");
    if (!parts[i].isEmpty()) pieces << u'\'' + parts[i] + u'\'';
  }
  return u'(' + pieces.join(u'+') + u')';
}

QString DateCriteriaText(const QDate& date, FilterBackend backend) {
  if (backend == FilterBackend::Table)
    return QStringLiteral("STOD('") + date.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("')");
  // The Stata form is a day count from the fixed base date in the code.
  return QString::number(QDate(1899, 12, 30).daysTo(date));
}

QString BuildRowExpression(const FilterRow& row, int n, FilterBackend backend) {
  const QString& v = row.variable;
  if (v.isEmpty() || v == u"None") return {};
  // Checked before any text is built, so a bad name throws instead of reaching the expression.
  checkName(v);
  const bool table = backend == FilterBackend::Table;
  const QString& o = row.op;
  QString e;
  if (row.valueListVisible) {
    e = labelExpression(row, backend);
  } else {
    if (o == u"contains") {
      // For the table, a substring test of the quoted text in the trimmed field; for Stata, the
      // _POS form with the search text before the TAB.
      e = table ? XbaseTextLiteral(row.criteria) + QStringLiteral(" $ TRIM(") + v + u')'
                : QStringLiteral("_POS(") + posNeedle(row.criteria, v) + u'\t' + v + u')';
    } else if (o == u"does not contain") {
      e = table ? QStringLiteral("Not(") + XbaseTextLiteral(row.criteria) + QStringLiteral(" $ ") +
                      v + u')'
                : QStringLiteral("NOT(_POS(") + posNeedle(row.criteria, v) + u'\t' + v +
                      QStringLiteral("))");
    } else if (o == u"equals") {
      e = v + u'=' + valueLiteral(row, backend);
    } else if (o == u"does not equal") {
      e = v + QStringLiteral("<>") + valueLiteral(row, backend);
    } else if (o == u"is greater than") {
      e = v + u'>' + valueLiteral(row, backend);
    } else if (o == u"is lower than") {
      e = v + u'<' + valueLiteral(row, backend);
    } else if (o == u"is greater or equal to") {
      e = v + QStringLiteral(">=") + valueLiteral(row, backend);
    } else if (o == u"is lower or equal to") {
      e = v + QStringLiteral("<=") + valueLiteral(row, backend);
    } else if (o == u"is true") {
      e = v;
    } else if (o == u"is false") {
      e = QStringLiteral("Not ") + v;
    } else if (o == u"is empty" || o == u"is not empty") {
      // Stata data: the value stands between two unit separators once substituted, so "two
      // separators in a row" holds exactly when the value is empty.
      const QString test =
          table ? QStringLiteral("EMPTY(") + v + QStringLiteral(") OR ISNULL(") + v + u')'
                : QStringLiteral("_POS(\x1f\x1f\t\x1f") + v + QStringLiteral("\x1f)");
      e = o == u"is empty" ? test : QStringLiteral("NOT (") + test + u')';
    }
    // Each operator's test is wrapped once; the label form supplies its own parentheses.
    if (!e.isEmpty()) e = u'(' + e + u')';
  }
  if (e.isEmpty()) return {};
  // Row 1 gets an empty joiner, so its leading blanks are left for BuildFilterExpression to trim.
  const QString joiner = n <= 1 ? QString() : joinerOf(row.joiner);
  return u' ' + joiner + u' ' + e;
}

QString BuildFilterExpression(const std::vector<FilterRow>& rows, int rowCount,
                              FilterBackend backend) {
  // Cleared on every build, so the stored Condition is always empty.
  caseFilter().FilterCondition.clear();
  QString result;
  // Stops at whichever is smaller, rowCount or the number of rows; n counts from 1.
  for (int i = 0; i < rowCount && i < static_cast<int>(rows.size()); ++i)
    result += BuildRowExpression(rows[static_cast<size_t>(i)], i + 1, backend);
  return result.trimmed();
}

bool IsRowComplete(const FilterRow& row, bool dateVisible, bool firstRow) {
  if (row.variable.isEmpty() || row.op.isEmpty()) return false;
  if (!firstRow && row.variable == u"None") return false;
  // Date rows need no criteria text, and neither do the two emptiness operators.
  return dateVisible || !row.criteria.isEmpty() || row.op.contains(QStringLiteral("empty"));
}

QStringList SplitCheckedLabels(const QString& text) {
  QString t = text;
  // Brackets are removed only as a pair, so "[a;b" keeps its "[" on the first item.
  if (t.startsWith(u'[') && t.endsWith(u']')) t = t.mid(1, t.size() - 2);
  QStringList items = t.split(u';', Qt::SkipEmptyParts);
  for (QString& s : items) s = s.trimmed();
  // Drops items that are empty after trimming, as in "a; ;b".
  items.removeAll(QString());
  return items;
}

bool ExpressionUsesVariable(const QString& expression, const QString& name) {
  // Lower-case letters stay: Stata variable names may use them.
  QString framed = u' ' + expression + u' ';
  for (QChar& c : framed)
    if (!isNameChar(c)) c = u' ';
  return !name.isEmpty() && framed.contains(u' ' + name + u' ');
}

bool VariableInFilter(const QString& name) {
  TDM& dm = DM();
  if (!dm.IsFiltered()) return false;
  // Backend 1 asks the table for its own filter; any other backend uses the last built expression.
  const QString inForce =
      dm.DataBackend == 1 ? dm.Table1.filter() : caseFilter().FilterExpression.trimmed();
  return ExpressionUsesVariable(inForce, name);
}

bool IsFilterVariable(const QString& name) {
  if (!VariableInFilter(name)) return false;
  ShowMessageText(QStringLiteral("Cannot overwrite a variable used for case filtering"));
  return true;
}

void ApplySortIndex() {
  const QString& var = caseFilter().SortVariable;
  if (var.isEmpty()) return;
  XbaseTable& t = DM().Table1;
  const int field = t.fieldIndex(var);
  if (field < 0) return;  // a sort variable that went away leaves the natural order
  const QString name = t.field(field).name;
  // Fields longer than 200 characters are indexed on their first 200.
  const QString key = DM().GetFieldLength(name) > 200
                          ? QStringLiteral("LEFT(") + name + QStringLiteral(",200)")
                          : name;
  // Existing indexes are dropped first, so MAIN is the only index on the table.
  t.dropIndexes();
  const int order = t.addIndex(QStringLiteral("MAIN"), key, !caseFilter().SortAscending);
  t.setIndexOrder(order);
  interaction().processEvents();
}

void SuspendSortIndex() {
  if (caseFilter().SortVariable.isEmpty()) return;
  // Suspend and Resume switch the index order between 0 and 1; both do nothing without a sort
  // variable.
  DM().Table1.setIndexOrder(0);
}

void ResumeSortIndex() {
  if (caseFilter().SortVariable.isEmpty()) return;
  try {
    DM().Table1.setIndexOrder(1);
  } catch (...) {
  }
}

void ApplyFilterDialogResult(FilterDialogResult result) {
  TDM& dm = DM();
  CaseFilterState& s = caseFilter();
  if (result == FilterDialogResult::Apply) {
    const QString expression = s.FilterExpression.trimmed();
    bool off = false;
    // The filter goes off before the text changes and comes back on only for a non-empty
    // expression. SetFiltered takes its argument by reference, hence the named variables.
    dm.SetFiltered(off);
    dm.SetFilterText(expression);
    bool on = !expression.isEmpty();
    if (on) dm.SetFiltered(on);
  } else if (result == FilterDialogResult::Ignore) {
    // Ignore also empties the stored expression, so VariableInFilter no longer finds its
    // variables.
    s.FilterExpression.clear();
    dm.SetFilterText(QString());
    bool off = false;
    dm.SetFiltered(off);
  }
}

void SaveFilterSection(const QString& optionsFile, FilterDialogResult result,
                       const std::vector<std::pair<QString, QString>>& controlTexts) {
  if (result == FilterDialogResult::Cancel || optionsFile.isEmpty()) return;
  TIniFile ini(optionsFile);
  // The section is erased first, so keys from earlier saves that controlTexts no longer holds
  // disappear.
  ini.EraseSection(kSection);
  const bool applied = result == FilterDialogResult::Apply;
  const CaseFilterState& s = caseFilter();
  WriteIniUtf8String(ini, kSection, QStringLiteral("Expression"),
                     applied ? s.FilterExpression : QString());
  WriteIniUtf8String(ini, kSection, QStringLiteral("Condition"),
                     applied ? s.FilterCondition : QString());
  for (const auto& [key, value] : controlTexts) WriteIniUtf8String(ini, kSection, key, value);
}

std::map<QString, QString> LoadFilterSection(const QString& optionsFile) {
  std::map<QString, QString> values;
  if (optionsFile.isEmpty()) return values;
  TIniFile ini(optionsFile);
  const QStringList keys = ini.ReadSection(kSection);
  for (const QString& key : keys) {
    const QString v = ReadIniUtf8String(ini, kSection, key, QString());
    // Empty values are left out, so callers see a missing key rather than an empty text.
    if (!v.isEmpty()) values[key] = v;
  }
  return values;
}

}  // namespace vx
