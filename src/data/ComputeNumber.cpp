/*
 * Backs the Compute Number dialog without its widgets. It rewrites MISSING(...) in an xBase
 * condition into field tests and keeps each box's text history in the settings file. It works out
 * how list and button insertions change a box's text and selection, and it runs a formula into a
 * target variable. RunCompute checks every input before it touches the table, then creates or
 * retypes the target, saves the histories and sweeps the cases. The sweep writes stored records in
 * one pass when both formulas allow it; otherwise it goes case by case through the cursor, editing
 * and posting each case.
 */
#include "data/ComputeNumber.h"

#include <QHash>
#include <functional>
#include <memory>
#include <vector>

#include "data/CaseFilter.h"
#include "data/ComputeExpression.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseExpr.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

// --- Condition ---------------------------------------------------------------------------------

QString ExpandMissingMacros(const QString& condition, QChar decimalSeparator, int* unknownAt) {
  // Works on a copy. `shift` maps positions in the growing copy back to the condition as given, so
  // `unknownAt` points into the text the user typed.
  QString text = condition;
  qsizetype from = 0;
  qsizetype shift = 0;  // length added by the replacements so far
  while (true) {
    const qsizetype at = text.indexOf(QLatin1String("MISSING"), from);
    if (at < 0) break;
    // 7 is the length of "MISSING"; blanks between the word and "(" are allowed.
    qsizetype end = at + 7;
    while (end < text.size() && text.at(end) == u' ') ++end;
    // Without "(", only the word and its trailing blanks are dropped and the scan resumes at the
    // same place, so "MISSING X" becomes "X".
    if (end >= text.size() || text.at(end) != u'(') {
      ShowMessageText(QStringLiteral("'('Expected"));
      text.remove(at, end - at);
      shift -= end - at;
      from = at;
      continue;
    }
    // When no ")" follows, the name runs to the end of the text and the replacement takes in the
    // rest.
    const qsizetype close = text.indexOf(u')', end);
    const QString name = text.mid(end + 1, (close < 0 ? text.size() : close) - end - 1).trimmed();
    // A type of 0 is taken as no such variable. Only the first unknown name is reported, because
    // `*unknownAt` must still be 0.
    const int type = DM().GetFieldType(name);
    if (type == 0 && unknownAt && *unknownAt == 0) {
      // Example: in "MISSING(X)" with no variable X, the name starts at index 8 and shift is 0,
      // which gives position 9, the 1-based column of X. After an earlier replacement that grew
      // the text by 20, the name sits 20 further on and `shift` takes that back off.
      qsizetype nameAt = end + 1;
      while (nameAt < text.size() && text.at(nameAt) == u' ') ++nameAt;
      *unknownAt = int(nameAt - shift) + 1;
    }
    QString replacement;
    // An empty numeric field holds no value at all: it is missing too.
    if (type == ftInteger || type == ftSmallint || type == ftWord)
      replacement = QStringLiteral("(%1 <= -214748364 OR ISNULL(%1))").arg(name);
    else if (type == ftFloat)
      replacement = u'(' + name + QStringLiteral(" <= VAL('-1") + decimalSeparator +
                    QStringLiteral("6E308') OR ISNULL(") + name + QStringLiteral("))");
    else
      replacement = QStringLiteral("EMPTY(%1) OR ISNULL(%1)").arg(name);
    // The replaced span runs from "MISSING" through ")". Shift grows by the difference in length,
    // and scanning resumes after the inserted text so that its own words are not scanned again.
    const qsizetype removed = (close < 0 ? text.size() : close + 1) - at;
    text.replace(at, removed, replacement);
    shift += replacement.size() - removed;
    from = at + replacement.size();
  }
  return text;
}

// --- Histories ---------------------------------------------------------------------------------

QStringList PushHistory(const QStringList& history, const QString& text) {
  // Example: ["b","a"] pushed with "a" gives ["a","b"]. An eleventh distinct entry drops the
  // oldest one, which is the last in the list.
  QStringList out = history;
  if (text.isEmpty()) return out;
  out.removeAll(text);
  out.prepend(text);
  while (out.size() > 10) out.removeLast();
  return out;
}

QStringList LoadHistory(const QString& key) {
  const QString stored = ReadIniString(QStringLiteral("Verbolex"), key, QString());
  // SkipEmptyParts makes an empty stored string give an empty list. The list is also cut to ten
  // entries when the file holds more.
  QStringList list = stored.split(QChar(29), Qt::SkipEmptyParts);
  while (list.size() > 10) list.removeLast();
  return list;
}

void SaveHistory(const QString& key, const QStringList& history) {
  WriteIniString(QStringLiteral("Verbolex"), key, history.join(QChar(29)));
}

// --- Insertion ---------------------------------------------------------------------------------

BoxText InsertIntoBox(const BoxText& box, const QString& inserted, bool storeIn) {
  // The text before and after the selection; the inserted text replaces whatever was selected.
  const QString before = box.text.left(box.selectionStart);
  const QString after = box.text.mid(box.selectionStart + box.selectionLength);
  QString text = inserted;
  // A leading blank separates an inserted name from what precedes it. It is dropped where it would
  // be superfluous, and always in the Store in box, which takes a bare name.
  if (text.startsWith(u' ') &&
      (storeIn || before.isEmpty() || before.endsWith(u' ') || before.endsWith(u'(')))
    text.remove(0, 1);
  BoxText out;
  out.text = before + text + after;
  // The search starts at 1, so a "(" in the first place selects nothing. Example: "MEAN (varlist)"
  // inserted after "A+" keeps its text; "(" at 5 and ")" at 13 select the seven characters of
  // "varlist" from position 8, ready to be typed over.
  const qsizetype open = text.indexOf(u'(', 1);
  const qsizetype close = open > 0 ? text.indexOf(u')', open) : -1;
  if (open > 0 && close > open) {
    out.selectionStart = int(before.size() + open + 1);
    out.selectionLength = int(close - open - 1);
  } else {
    out.selectionStart = int(before.size() + text.size());
    out.selectionLength = 0;
  }
  return out;
}

QString VariableListInsertion(const QStringList& selected) {
  if (selected.isEmpty()) return QString();
  // Several selected names become a range from the first to the last, the form that MEAN(A..C)
  // reads.
  if (selected.size() == 1) return u' ' + selected.first();
  return u' ' + selected.first() + QStringLiteral("..") + selected.last();
}

QString DigitInsertion(const QString& digit, const BoxText& box) {
  // A null QChar when the caret is at the start; it is neither a digit nor a separator.
  const QChar before = box.selectionStart > 0 ? box.text.at(box.selectionStart - 1) : QChar();
  // Example: after "12", a "3" joins as "123"; after "+", it comes as " 3".
  const bool joins = before.isDigit() || before == u'.' || before == u',';
  return joins ? digit : u' ' + digit;
}

QString CleanStoreInName(const QString& typed) {
  // Example: "my-var name1" becomes "MY_VAR_NAM": it is raised, cut to ten characters, and then
  // the dash and the blank are replaced.
  QString out = typed.toUpper().left(10);
  for (QChar& c : out)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) c = u'_';
  return out;
}

const QStringList& ComputeFunctionItems() {
  // Built once, on the first call. The text after each name is the hint shown in the list.
  static const QStringList items = {
      "ABS (numeric)",     "ACOS (numeric)",   "ASIN (numeric)",   "COS (numeric)",
      "COUNT (varlist)",   "CSC (numeric)",    "DAY (date)",       "EXP (numeric)",
      "FACT (numeric)",    "LAG (variable)",   "LN (numeric)",     "LOG (numeric)",
      "MAX (varlist)",     "MEAN (varlist)",   "MIN (varlist)",    "MISSING (variable)",
      "MOD10 (numeric)",   "MONTH (date)",     "NORMAL (numeric)", "RND (numeric)",
      "SEC (numeric)",     "SIN (numeric)",    "SQRT (numeric)",   "STDEV (numeric)",
      "SUM (varlist)",     "SYSMIS",           "TAN (numeric)",    "TODAY",
      "TRUNC (numeric)",   "UNIFORM (number)", "VAR (varlist)",    "VCOUNT (variable)",
      "VMAX (variable)",   "VMEAN (variable)", "VMIN (variable)",  "VSTDEV (variable)",
      "VSUM (variable)",   "VVAR (variable)",  "WEEKDAY (date)",   "YEAR (date)",
      "YRMODA (yy,mm,dd)", "ZSCORE (variable)"};
  return items;
}

const QStringList& ComputeXbaseItems() {
  static const QStringList items = {"ALLTRIM(string)",
                                    "AT(searchstring,targetstring)",
                                    "CTOD(string)",
                                    "DATE()",
                                    "DAY(date)",
                                    "DELETED()",
                                    "DESCEND(string)",
                                    "DTOC(date)",
                                    "DTOS(date)",
                                    "EMPTY(field)",
                                    "IIF(logical,trueresult,falseresult)",
                                    "LEFT(string,length)",
                                    "LEN(expression)",
                                    "MISSING(field)",
                                    "MONTH(datefield)",
                                    "RECNO()",
                                    "RIGHT(string,length)",
                                    "SPACE(length)",
                                    "STR(number,length,decimals)",
                                    "SUBSTR(string,start,length)",
                                    "TIME()",
                                    "YEAR(date)"};
  return items;
}

QString ComputeFunctionDescription(const QString& item) {
  static const QHash<QString, QString> descriptions = {
      {"ABS", "Absolute value"},
      {"ACOS", "Arc cosine is the inverse of the cosine value"},
      {"ASIN", "Arc sine is the inverse of the sine value"},
      {"COS", "Cosine"},
      {"COUNT", "The number of non-missing values for a case"},
      {"CSC", "Consecant"},
      {"DAY", "Returns the day of a julian date"},
      {"EXP", "Exponential"},
      {"FACT", "Factorial"},
      {"LAG", "Lag - value in the prior case"},
      {"LN", "Natural logarithm"},
      {"LOG", "Base-10 logarithm"},
      {"MAX", "Maximum value of a list of variables for a case"},
      {"MEAN", "Mean value of a list of variables for the case"},
      {"MIN", "Minimum value of a list of variables for the case"},
      {"MISSING", "Value is missing"},
      {"MOD10", "Modulus"},
      {"MONTH", "Returns the month of a julian date"},
      {"NORMAL", "Return a pseudo-random number with a mean of 0 and standard deviation of x"}};
  // The key is the item's text up to its first blank, so "ABS (numeric)" looks up "ABS" and
  // "SYSMIS" looks up itself. An item without an entry yields an empty string.
  return descriptions.value(item.section(u' ', 0, 0));
}

// --- Run ---------------------------------------------------------------------------------------

namespace {

bool isNumericType(int type) {
  return type == ftInteger || type == ftSmallint || type == ftWord || type == ftFloat;
}

std::unique_ptr<XbaseExpression> compileCondition(const QString& condition) {
  XbaseTable& t = DM().Table1;
  // Compiled against the main table's file and context, so field names resolve as the table is at
  // this moment.
  auto expression = std::make_unique<XbaseExpression>(condition, &t.file(), t.context());
  // A condition must yield a logical value; any other result type is reported as an XbaseError at
  // position 0.
  if (expression->resultType() != XValue::Logical)
    throw XbaseError(QStringLiteral("not a condition"), 0);
  return expression;
}

[[noreturn]] void failAt(int step, const char* what) {
  // The status bar caption, when a sink is set, shows only the step number; the exception text
  // adds the cause.
  const QString text = QStringLiteral("Transformation error #%1").arg(step);
  if (statusBarSink().SetCaption) statusBarSink().SetCaption(text);
  throw std::runtime_error((text + QStringLiteral(": ") + QString::fromUtf8(what)).toStdString());
}

// The run over the stored records: the conditions first (they read only their own case, which
// no earlier case changes), then every case that gets a value written in one sweep, each
// evaluated just before its record is written. A condition that fails stops the run after the
// cases before it.
void runOverRecords(ComputeFormula& thenFormula, ComputeFormula& elseFormula,
                    XbaseExpression* condition, const std::function<void(double)>& store,
                    VariableWriteScope& scope, int& step) {
  TDM& dm = DM();
  XbaseTable& t = dm.Table1;
  // The cases in cursor order, by physical record number. The `index` given to evaluateRecord
  // refers to positions in this vector, so neighbouring cases follow the cursor's order.
  std::vector<std::uint32_t> records;
  records.reserve(std::size_t(std::max(0, scope.caseCount())));
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) records.push_back(t.recNo());
  std::vector<int> written;        // physical numbers, ascending
  std::vector<std::size_t> cases;  // their index among `records`
  std::vector<bool> useThen;
  written.reserve(records.size());
  cases.reserve(records.size());
  std::string conditionFailure;
  // The condition reads the stored record directly, without moving the cursor.
  for (std::size_t i = 0; i < records.size(); ++i) {
    bool then = true;
    if (condition) {
      try {
        then = condition->isTrue({&t.file(), t.file().record(records[i]), records[i]});
      } catch (const std::exception& e) {
        conditionFailure = e.what();
        // The failure is kept and the loop stops, so only the cases before the failing one are
        // written. The failure is rethrown after the sweep.
        break;
      }
    }
    // A case whose chosen formula is blank keeps its stored value and is not written.
    if ((then ? thenFormula : elseFormula).isEmpty()) continue;
    written.push_back(int(records[i]));
    cases.push_back(i);
    useThen.push_back(then);
  }
  ProgressThrottle throttle(250);
  // At least 1, so that an empty table causes no division by zero.
  const double total = std::max<std::size_t>(1, records.size());
  std::size_t next = 0;
  // The callback ignores the record number it receives. It takes the cases in the order of
  // `written`, advancing `next` once per call.
  dm.UpdateRecords(written, [&](int) {
    const std::size_t index = cases[next];
    if (throttle.Due()) {
      ShowProgress(QStringLiteral("Computing"), true, 100.0 * double(index) / total);
      interaction().processEvents();
    }
    // Checked for each case, so a stop leaves the cases already written in place.
    if (StopRequested()) throw TransformStopped();
    // `step` is the caller's variable. A failure is reported with the last step reached: 10 during
    // evaluation, 12 while storing.
    step = 10;
    ComputeFormula& formula = useThen[next] ? thenFormula : elseFormula;
    const double value = formula.evaluateRecord(records, index, ComputeFormula::Run);
    step = 12;
    store(value);
    step = 14;
    ++next;
  });
  if (!conditionFailure.empty()) {
    step = 7;
    throw std::runtime_error(conditionFailure);
  }
}

}  // namespace

ComputeOutcome RunCompute(const ComputeRequest& request) {
  TDM& dm = DM();
  ComputeOutcome outcome;
  // Without an active table, or with another backend, nothing is done; the outcome says so with
  // "not done" and no box.
  if (!dm.Table1.active() || dm.DataBackend != 1) return outcome;
  QString target = request.target;
  // Overwriting an existing variable needs right 15; the refusal points at the Store in box.
  if (!target.isEmpty() && dm.FieldExists(target) && !UserHasRight(15)) {
    interaction().showPlainMessage(
        QStringLiteral("Modification of existing variables not allowed!"));
    outcome.box = ComputeBox::StoreIn;
    return outcome;
  }
  const QString thenText = request.thenText.trimmed();
  const QString elseText = request.conditional ? request.elseText.trimmed() : QString();
  ComputeFormula check;
  // The filter check comes before the formula's error is shown. A target used in the filter is
  // therefore reported first, even when the formula is also wrong.
  const bool thenOk = check.parse(thenText);
  if (VariableInFilter(target)) {
    ShowMessageText(
        QStringLiteral("Cannot perform transformation on a variable used for filtering."));
    outcome.box = ComputeBox::StoreIn;
    return outcome;
  }
  if (!thenOk) {
    ShowMessageText(check.errorMessage());
    return {false, ComputeBox::Then, check.errorPosition()};
  }
  if (request.conditional) {
    if (!check.parse(elseText)) {
      ShowMessageText(check.errorMessage());
      return {false, ComputeBox::Else, check.errorPosition()};
    }
    int unknownAt = 0;
    // The MISSING names are checked with "." as the separator; an unknown one points at its
    // position in the If box.
    const QString expanded = ExpandMissingMacros(request.ifText, u'.', &unknownAt);
    if (unknownAt > 0) {
      ShowMessageText(kBooleanExpected);
      return {false, ComputeBox::If, unknownAt};
    }
    try {
      // Compiled only to find errors, and the result is dropped. Any XbaseError, including a
      // non-logical result, points at the If box one past the error's 0-based position.
      compileCondition(expanded);
    } catch (const XbaseError& e) {
      ShowMessageText(kUnmatchedParenthesis);
      return {false, ComputeBox::If, e.position() + 1};
    }
  }
  if (!NormalizeFieldName(target)) return {false, ComputeBox::StoreIn, 0};
  // The target: an existing numeric variable keeps its field and values (retyped in place when
  // needed); anything else is made by the data module.
  const QString definition =
      request.integer ? QStringLiteral("Integer,4,NULL") : QStringLiteral("double,10,2,NULL");
  const int existing = dm.GetFieldType(target);
  // An integer-kind field holds an Integer target and a float field holds a double one; a mismatch
  // retypes the field in place under the same name. A field of any other type goes on to
  // AddTargetVariable.
  if (existing != 0 && isNumericType(existing)) {
    const bool integerField = existing != ftFloat;
    if (integerField != request.integer) {
      VariableWriteScope scope;
      scope.restructure(QString(), QString(), target + u',' + target + u',' + definition);
      scope.finish(false);
    }
  } else if (dm.AddTargetVariable(QString(), target, true, definition) != 0) {
    return {false, ComputeBox::StoreIn, 0};
  }
  // The histories are saved before the run, so the texts of a run that later fails are still kept.
  SaveHistory(QStringLiteral("IfStr"),
              PushHistory(LoadHistory(QStringLiteral("IfStr")), request.ifText.trimmed()));
  SaveHistory(QStringLiteral("ThenStr"),
              PushHistory(LoadHistory(QStringLiteral("ThenStr")), thenText));
  SaveHistory(QStringLiteral("ElseStr"),
              PushHistory(LoadHistory(QStringLiteral("ElseStr")), elseText));

  // The run: the formulas read again against the table as it is now.
  VariableWriteScope scope(QStringLiteral("Computing"));
  ComputeFormula thenFormula, elseFormula;
  // Read again because the target may just have been added or retyped, which can shift field
  // positions. The texts are the ones already checked above.
  thenFormula.parse(thenText);
  elseFormula.parse(elseText);
  std::unique_ptr<XbaseExpression> condition;
  if (request.conditional) {
    try {
      // This expansion uses the default separator and reports no unknown names; those were checked
      // above.
      condition = compileCondition(ExpandMissingMacros(request.ifText));
    } catch (const std::exception& e) {
      failAt(3, e.what());
    }
  }
  const int out = dm.GetFieldIndex(target);
  const bool integer = dm.GetFieldTypeByIndex(out) != ftFloat;
  // A result that IsNoValue accepts clears the field. An integer target gets half-to-even
  // rounding, so 2.5 stores 2 and 3.5 stores 4.
  const auto store = [&](double value) {
    if (IsNoValue(value))
      dm.ClearFieldByIndex(out);
    else
      dm.SetFieldAsFloatByIndex(out, integer ? RoundHalfToEven(value) : value);
  };
  int step = 5;
  try {
    // The sweep's writer may hold records back to write them in runs: a formula that reads
    // the target in other cases than its own goes case by case, each stored before the next.
    if (thenFormula.readsRecords() && elseFormula.readsRecords() &&
        !thenFormula.readsOtherCases(out) && !elseFormula.readsOtherCases(out)) {
      runOverRecords(thenFormula, elseFormula, condition.get(), store, scope, step);
    } else {
      // Counts every case the scope visits, including those left unwritten because of a blank
      // formula. The number handed to evaluate is therefore the case's place in the sweep.
      int caseNumber = 0;
      scope.forEachCase([&] {
        ++caseNumber;
        step = 7;
        bool useThen = true;
        if (condition) {
          XbaseTable& t = dm.Table1;
          const std::uint32_t recno = t.recNo();
          useThen = condition->isTrue({&t.file(), t.file().record(recno), recno});
        }
        ComputeFormula& formula = useThen ? thenFormula : elseFormula;
        if (formula.isEmpty()) return;
        step = 10;
        const double value = formula.evaluate(caseNumber, ComputeFormula::Run);
        step = 11;
        // Each case is put into edit state, stored and posted before the next one, so a later
        // case's formula sees the values already written.
        dm.EditRecord();
        step = 12;
        store(value);
        step = 14;
        dm.PostRecord();
        step = 8;
      });
    }
  } catch (const TransformStopped&) {
    throw;
  } catch (const std::exception& e) {
    // The open edit is cancelled on a best-effort basis. A failure of the cancel itself is
    // ignored, so the original error is the one reported.
    try {
      dm.CancelRecord();
    } catch (...) {
    }
    scope.finish(false);
    failAt(step, e.what());
  }
  scope.finish(false);
  outcome.done = true;
  return outcome;
}

}  // namespace vx
