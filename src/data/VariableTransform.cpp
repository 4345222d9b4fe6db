/*
 * Implements the shared frame for commands that write one variable over all cases, and the type
 * conversion built on it. MayWriteVariable and CheckedTarget vet the target before anything
 * changes. A VariableWriteScope, created before any case is read, remembers the current record and
 * the filter state, switches the filter and sort index off and disables the data controls; its
 * destructor puts each back. ConvertVariable first reads every case into one cell through
 * forEachCase, then replaces or adds the field with addOrReplaceField, then writes the cells back
 * with writeEachCase, so cell k lands on the k-th case. finish marks the project modified and can
 * save the lists.
 */
#include "data/VariableTransform.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/DocumentText.h"
#include "services/Messages.h"
#include "services/MissingValues.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"

namespace vx {

// --- Shared steps ------------------------------------------------------------------------------

bool MayWriteVariable(const QString& target) {
  // Only an existing field needs the right; a new name passes this test, leaving the filter test
  // below.
  if (DM().FieldExists(target) && !UserHasRight(15)) {
    interaction().showPlainMessage(
        QStringLiteral("Modification of existing variables not allowed!"));
    return false;
  }
  // A variable the case filter uses is refused even when the right is held.
  return !IsFilterVariable(target);
}

QString CheckedTarget(const QString& source, bool overwrite, const QString& newName) {
  QString target = source;
  if (!overwrite) {
    target = newName;
    if (!NormalizeFieldName(target)) {
      ShowMessageText(QStringLiteral("Invalid variable name"));
      return QString();
    }
    if (target == source) {
      ShowMessageText(QStringLiteral("Conflict in variable names"));
      return QString();
    }
  }
  if (!MayWriteVariable(target)) return QString();
  // The question comes only after the rights test, so a refused name is never offered for
  // overwriting; an in-place write is never asked about.
  if (!overwrite && DM().FieldExists(target) &&
      !AskYesNo(QStringLiteral("Do you want to overwrite ") + target))
    return QString();
  return target;
}

QString StringFieldTypeWord() {
  return projectState().LegacyProject ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
}

// GetFieldIndex counts from 0 with -1 for absent, so index 0 becomes position 1 and absent becomes
// 0, which addOrReplaceField reads as "append".
int FieldPosition(const QString& name) {
  const int index = DM().GetFieldIndex(name);
  return index < 0 ? 0 : index + 1;
}

namespace {

// Uses the module's own reopen hook when one is set, else the general reopen of the data table.
void variableTransformReopenCaseTable() {
  TDM& dm = DM();
  if (dm.ReopenDatafile)
    dm.ReopenDatafile();
  else
    ReopenDataTable();
}

void switchFilter(bool on) {
  bool flag = on;
  DM().SetFiltered(flag);
}

}  // namespace

// The backend and the open table are tested before any state is touched; if the constructor
// throws, the destructor does not run, and there is nothing to restore.
VariableWriteScope::VariableWriteScope(const QString& progressText) : text_(progressText) {
  TDM& dm = DM();
  if (dm.DataBackend != 1 || !dm.Table1.active())
    throw std::runtime_error("This transformation needs the project's case table");
  interaction().setBusyCursor(true);
  stopFlag() = false;
  // Taken before the filter goes off, so they describe what the user was looking at.
  record_ = dm.GetRecordNum();
  filtered_ = dm.IsFiltered();
  SuspendSortIndex();
  switchFilter(false);
  dm.DisableDataControls();
  // Counted with the filter off, so it covers every case; it scales the progress and sizes the
  // caller's buffers.
  caseCount_ = dm.GetRecordCount();
}

VariableWriteScope::~VariableWriteScope() {
  TDM& dm = DM();
  // Each step on its own: one that fails must not keep the others from running.
  try {
    // A failed restructure can leave the table closed, and every later step works on the open
    // table, so it is reopened first.
    if (!dm.Table1.active()) variableTransformReopenCaseTable();
  } catch (...) {
  }
  try {
    // The filter comes back only if it was on when the scope began.
    if (filtered_) switchFilter(true);
  } catch (...) {
  }
  try {
    // A structure change drops the indexes; the sort order is then built again.
    if (!caseFilter().SortVariable.isEmpty() && dm.Table1.indexTags().isEmpty())
      ApplySortIndex();
    else
      ResumeSortIndex();
  } catch (...) {
  }
  try {
    dm.EnableDataControls();
  } catch (...) {
  }
  try {
    // Record 0 means none was kept; a number past the table's physical records is not gone to.
    if (record_ > 0 && record_ <= dm.Table1.physicalRecordCount()) dm.GoToRecord(record_);
  } catch (...) {
  }
  // Outside the try blocks: the progress window is closed with an empty text and the busy cursor
  // released on every path.
  ShowProgress(QString(), false, 0);
  interaction().setBusyCursor(false);
}

void VariableWriteScope::restructure(const QString& add, const QString& remove,
                                     const QString& change) {
  TDM& dm = DM();
  // The list is read again from its files after the change: what only memory held is kept.
  SaveVariableList();
  SaveValueLabelFile();
  try {
    // The table is closed while its file structure changes and reopened afterwards.
    dm.CloseDataTable();
    dm.RestructureTable(add, remove, change);
    variableTransformReopenCaseTable();
  } catch (...) {
    // On failure the table is reopened if it can be, then the original exception goes on to the
    // caller and the scope's destructor.
    try {
      if (!dm.Table1.active()) variableTransformReopenCaseTable();
    } catch (...) {
    }
    throw;
  }
  // After reopening, the constructor's state is applied again and the case count taken from the
  // new table.
  switchFilter(false);
  dm.DisableDataControls();
  caseCount_ = dm.GetRecordCount();
}

void VariableWriteScope::addOrReplaceField(const QString& name, const QString& definition) {
  // Example: an existing field V at index 2 gets position 3, so the add list is
  // "V,INTEGER,4,NULL,(3)" and V itself is removed in the same restructure.
  const int position = FieldPosition(name);
  if (position > 0)
    restructure(name + u',' + definition + QStringLiteral(",(") + QString::number(position) + u')',
                name, QString());
  else
    restructure(name + u',' + definition, QString(), QString());
}

void VariableWriteScope::forEachCase(const std::function<void()>& visit, bool stoppable) {
  TDM& dm = DM();
  ProgressThrottle throttle(250);
  // At least 1, so an empty table does not divide by zero.
  const double total = std::max(1, caseCount_);
  int done = 0;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    if (throttle.Due()) {
      // Share of cases visited so far as a percent, e.g. 500 of 2000 gives 25.
      ShowProgress(text_, stoppable, 100.0 * done / total);
      interaction().processEvents();
    }
    // Tested before the visit, so after a Stop the current case is never visited.
    if (stoppable && StopRequested()) throw TransformStopped();
    visit();
    ++done;
  }
}

// Physical records from 1 upward, skipping those marked deleted; an index into the result is the k
// handed to the write callback.
std::vector<std::uint32_t> VariableWriteScope::caseRecords() const {
  const DbfTable& file = DM().Table1.file();
  std::vector<std::uint32_t> records;
  records.reserve(size_t(std::max(0, caseCount_)));
  for (std::uint32_t r = 1; r <= file.recordCount(); ++r)
    if (!DbfTable::isDeleted(file.record(r))) records.push_back(r);
  return records;
}

void VariableWriteScope::writeCases(const std::vector<std::uint32_t>& records,
                                    const std::function<void(std::size_t)>& write, bool stoppable) {
  XbaseTable& table = DM().Table1;
  ProgressThrottle throttle(250);
  const double total = std::max<double>(1, double(records.size()));
  // Batches small enough for Stop and the progress window to answer between them; the table
  // is back in browse state there.
  constexpr std::size_t kBatch = 8192;
  std::vector<std::uint32_t> batch;
  for (std::size_t done = 0; done < records.size();) {
    if (throttle.Due()) {
      ShowProgress(text_, stoppable, 100.0 * double(done) / total);
      interaction().processEvents();
    }
    if (stoppable && StopRequested()) throw TransformStopped();
    // Each batch takes the records [done, end); e.g. 20000 records give batches of 8192, 8192 and
    // 3616.
    const std::size_t end = std::min(records.size(), done + kBatch);
    batch.assign(records.begin() + std::ptrdiff_t(done), records.begin() + std::ptrdiff_t(end));
    // k runs on from done and rises once per callback call, so write sees the index into
    // `records`, not into the batch.
    std::size_t k = done;
    table.updateRecords(batch, [&](std::uint32_t) { write(k++); });
    done = end;
  }
}

// k is the position among undeleted records in record order, which ConvertVariable pairs with its
// gathered cells.
void VariableWriteScope::writeEachCase(const std::function<void(std::size_t)>& write,
                                       bool stoppable) {
  writeCases(caseRecords(), write, stoppable);
}

void VariableWriteScope::finish(bool labelsChanged) {
  if (labelsChanged) {
    SaveVariableList();
    SaveValueLabelFile();
  }
  // Set on every call, with or without labels, since the case data has changed.
  programState().ProjectModified = true;
  programState().ResultsOutOfDate = true;
}

// --- Variable type conversion ----------------------------------------------------------------

double RoundHalfToEven(double value) { return std::nearbyint(value); }

// Several kinds share a word; any number not listed gives empty, which ConvertVariable rejects
// before asking anything.
QString ConversionWord(int kind) {
  switch (kind) {
    case kFloatToInteger:
      return QStringLiteral("Integer");
    case kIntegerToFloat:
      return QStringLiteral("Float");
    case kToNominal:
      return QStringLiteral("Nominal/Ordinal");
    case kNominalToString:
    case kFloatToString:
    case kIntegerToString:
    case kDateToString:
      return QStringLiteral("String");
    case kStringToDocument:
    case kRichTextToPlain:
      return QStringLiteral("Document");
    case kFloatToDate:
    case kIntegerToDate:
      return QStringLiteral("Date");
    case kFloatToDateTime:
      return QStringLiteral("Date && Time");
    default:
      return QString();
  }
}

namespace {

// Only the three integer field types with labels, own or shared, count; a labelled float is turned
// into text from its number.
bool isLabelledInteger(int index) {
  const int type = variableList()[index].FieldType;
  return (type == ftInteger || type == ftSmallint || type == ftWord) && VarHasLabels(index);
}

// The label of a value in the label owner's table; retired labels count as none.
const QString* ownerLabel(int index, double value) {
  VariableList& list = variableList();
  // Looked up in the owner's table, so a sharer finds its owner's labels; a label beginning with
  // '*' counts as absent and the number is written instead.
  const QString* label = list[list.labelOwner(index)].ValueLabels.find(value);
  return label && !label->startsWith(u'*') ? label : nullptr;
}

// Width of a labelled integer's text: its longest "value = 'label'" line less 4, at least 4.
int labelledStringWidth(int index) {
  VariableList& list = variableList();
  QStringList lines;
  ListValueLabels(list[list.labelOwner(index)].Name, lines, false, false);
  qsizetype longest = 0;
  for (const QString& line : lines) longest = std::max(longest, line.size());
  // Example: a longest line "12 = 'Married'" of 14 characters gives width 10; lines shorter than 8
  // still give 4.
  return std::max<int>(4, int(longest) - 4);
}

// One gathered value per case in case order: Skip leaves the field as it is, Null clears it,
// Number and Text are written; the default Null means any case not set is cleared.
struct Cell {
  enum Kind : std::uint8_t { Skip, Null, Number, Text } kind = Null;
  double number = 0;
  QString text;
};

// NaN, the system-missing value and the integer missing code all leave the cell Null.
bool variableTransformIsMissingNumber(double v) {
  return std::isnan(v) || v == SystemMissingValue || v == double(IntegerMissingCode);
}

}  // namespace

QString ConversionFieldDefinition(const QString& variable, int kind) {
  switch (kind) {
    case kFloatToInteger:
    case kToNominal:
      return QStringLiteral("INTEGER,4,NULL");
    case kIntegerToFloat:
      return QStringLiteral("DOUBLE,8,2,NULL");
    case kNominalToString:
    case kFloatToString:
    case kIntegerToString:
    case kDateToString: {
      const int index = FindVariableIndex(variable);
      // An unknown variable or an unlabelled source gets width 22; ConvertVariable may widen it
      // after reading the texts.
      const int width = index >= 0 && isLabelledInteger(index) ? labelledStringWidth(index) : 22;
      return StringFieldTypeWord() + u',' + QString::number(width);
    }
    case kStringToDocument:
    case kRichTextToPlain:
      return QStringLiteral("BINARY,10");
    case kFloatToDate:
    case kIntegerToDate:
      return QStringLiteral("DATE,4,NULL");
    case kFloatToDateTime:
      return QStringLiteral("TIMESTAMP,8,NULL");
    default:
      return QString();
  }
}

bool ConvertVariable(const ConversionRequest& request, int* converted) {
  TDM& dm = DM();
  const int index = FindVariableIndex(request.variable);
  const int kind = request.kind;
  // An unknown variable or kind ends with false before any message or question.
  if (index < 0 || ConversionWord(kind).isEmpty()) return false;
  const int sourceType = dm.GetFieldType(request.variable);
  const bool labelled = isLabelledInteger(index);
  const bool isDate = sourceType == ftDate || sourceType == ftDateTime;
  const bool isString =
      sourceType == ftString || sourceType == ftWideString || sourceType == ftMemo;
  QString target = request.variable;
  if (!request.overwrite) {
    target = request.newName;
    if (!NormalizeFieldName(target)) {
      ShowMessageText(QStringLiteral("Invalid variable name"));
      return false;
    }
    if (target == request.variable) {
      ShowMessageText(QStringLiteral("Conflict in variable names"));
      return false;
    }
  }
  if (!MayWriteVariable(target)) return false;
  // With overwrite this is true; without, it is false, since an equal new name was refused above.
  const bool inPlace = target == request.variable;
  if (!inPlace && dm.FieldExists(target) &&
      !AskYesNo(QStringLiteral("Do you want to overwrite ") + target))
    return false;
  // Only in-place stripping asks, since a new target leaves the source's formatting intact.
  if (kind == kRichTextToPlain && inPlace &&
      !AskYesNo(QStringLiteral("Removing formatting will remove any font and paragraph format "
                               "(if any)\nas well as any Haldemir codes and annotations.\r\n\r\n"
                               "Are you sure you want to proceed?")))
    return false;

  // The definition is read before the structure changes (kind 4 measures the labels).
  QString definition = ConversionFieldDefinition(request.variable, kind);
  // From here on the scope restores the table state on every exit, the early return and any throw
  // included.
  VariableWriteScope scope(kind == kRichTextToPlain ? QStringLiteral("Transform ")
                                                    : QStringLiteral("Variable Transformation"));
  // The source field's index in the unchanged table, used only by the reading pass.
  const int field = dm.GetFieldIndex(request.variable);
  std::vector<Cell> cells;
  cells.reserve(size_t(std::max(0, scope.caseCount())));
  QStringList texts;                 // kind 3: distinct texts
  QHash<QString, double> dayOfText;  // kind 3 of dates: the day number of each text
  int richTexts = 0;
  qsizetype longestText = 0;
  // The source's decimals, used only when a float becomes text.
  const int decimals = variableList()[index].NbDec;

  // First pass: every case yields exactly one cell, pushed in visit order even when it stays Null.
  scope.forEachCase([&] {
    Cell c;
    const bool null = dm.IsFieldNull(field);
    switch (kind) {
      case kFloatToInteger: {
        const double v = null ? SystemMissingValue : dm.GetFieldAsFloatByIndex(field);
        if (!variableTransformIsMissingNumber(v)) {
          c.kind = Cell::Number;
          // With truncate the fraction is cut toward zero, e.g. -2.7 gives -2.
          c.number = request.truncate ? std::trunc(v) : RoundHalfToEven(v);
        }
        break;
      }
      // Kinds 2, 10, 11 and 12 copy the number; only kind 10 drops the fraction, e.g. 45000.75
      // becomes 45000.
      case kIntegerToFloat:
      case kIntegerToDate:
      case kFloatToDateTime:
      case kFloatToDate: {
        const double v = null ? SystemMissingValue : dm.GetFieldAsFloatByIndex(field);
        if (!variableTransformIsMissingNumber(v)) {
          c.kind = Cell::Number;
          // A day number's fraction is the time of day: the date is its whole day.
          c.number = kind == kFloatToDate ? std::floor(v) : v;
        }
        break;
      }
      case kToNominal: {
        // A missing code gets no code only for numeric sources; strings and dates are tested only
        // for a blank text.
        if (null) break;
        if (!isString && !isDate &&
            variableTransformIsMissingNumber(dm.GetFieldAsFloatByIndex(field)))
          break;
        c.text = dm.GetFieldAsStringByIndex(field).trimmed();
        if (c.text.isEmpty()) break;
        c.kind = Cell::Text;
        // The day number of each date text lets the texts be sorted in time order; for a repeated
        // text the last case's number is kept.
        if (isDate) dayOfText.insert(c.text, dm.GetFieldAsFloatByIndex(field));
        break;
      }
      case kNominalToString:
      case kFloatToString:
      case kIntegerToString:
      case kDateToString: {
        if (null) break;
        // Dates keep the data module's text form.
        if (isDate) {
          c.text = dm.GetFieldAsStringByIndex(field).trimmed();
        } else {
          const double v = dm.GetFieldAsFloatByIndex(field);
          if (variableTransformIsMissingNumber(v)) break;
          if (labelled) {
            const QString* label = ownerLabel(index, v);
            // A value without a usable label falls back to its plain number text.
            c.text = label ? *label : FormatValueText(v);
          } else if (sourceType == ftFloat) {
            // Example: 3.14159 with NbDec 2 becomes "3.14".
            c.text = QString::number(v, 'f', decimals);
          } else {
            c.text = FormatValueText(v);
          }
        }
        if (c.text.isEmpty()) break;
        c.kind = Cell::Text;
        // The longest text is kept so the field can be widened after the pass.
        longestText = std::max(longestText, c.text.size());
        break;
      }
      // Every case becomes text, an empty one included, so this kind clears no case.
      case kStringToDocument:
        c.kind = Cell::Text;
        c.text = dm.GetFieldAsStringByIndex(field).trimmed();
        break;
      case kRichTextToPlain: {
        const QString stored = dm.GetFieldAsStringByIndex(field);
        // Only a value beginning with "{\rtf" counts as rich text; any other is left alone in
        // place or copied as it is to a new variable.
        if (stored.startsWith(QStringLiteral("{\\rtf"))) {
          ++richTexts;
          c.kind = Cell::Text;
          c.text = DocumentToPlainText(stored);
        } else if (inPlace) {
          c.kind = Cell::Skip;
        } else {
          c.kind = Cell::Text;
          c.text = stored;
        }
        break;
      }
      default:
        break;
    }
    cells.push_back(std::move(c));
  });

  // Kind 3: the order of the distinct texts gives the codes.
  QHash<QString, int> codeOf;
  // Distinct texts in first-seen order; the 0 is only a placeholder until the codes are given
  // below.
  if (kind == kToNominal) {
    for (const Cell& c : cells)
      if (c.kind == Cell::Text && !codeOf.contains(c.text)) {
        codeOf.insert(c.text, 0);
        texts << c.text;
      }
    if (isDate) {
      // Stable, so texts with the same day number keep first-seen order.
      std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
        return dayOfText.value(a) < dayOfText.value(b);
      });
    } else if (isString) {
      QCollator collator;
      collator.setCaseSensitivity(Qt::CaseInsensitive);
      std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        // Case-insensitive collation first; texts equal under it fall back to a code-point compare
        // so the order is total, e.g. "B" comes before "b".
        return c != 0 ? c < 0 : a < b;
      });
      if (request.orderValues) {
        const QStringList before = texts;
        // A false here returns before any structure change, so the table is untouched and the
        // scope restores the state.
        if (!request.orderValues(texts)) return false;
        // The new order must hold exactly the same texts.
        QStringList a = before, b = texts;
        a.sort();
        b.sort();
        // A callback that dropped, added or altered texts is ignored and the alphabetical order
        // kept.
        if (a != b) texts = before;
      }
    } else {
      // Numeric texts sort by value, e.g. "10" after "9".
      std::stable_sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return StrToFloatAnySep(a) < StrToFloatAnySep(b);
      });
    }
    // Codes start at 1 in the final order, e.g. texts "no", "yes" give no = 1, yes = 2.
    for (int i = 0; i < texts.size(); ++i) codeOf[texts[i]] = i + 1;
  }
  if ((kind == kNominalToString || kind == kFloatToString || kind == kIntegerToString ||
       kind == kDateToString)) {
    // Values without a label keep their number, which may be longer than any label line.
    const int width = definition.section(u',', 1, 1).toInt();
    // The definition's second field is the width; e.g. a longest text of 30 over width 22 gives
    // 30, and nothing goes past 254.
    if (longestText > width)
      definition =
          StringFieldTypeWord() + u',' + QString::number(std::min<qsizetype>(longestText, 254));
  }

  // Every other case replaces or adds the target and drops its old values, which is why all cells
  // were gathered first.
  if (!(kind == kRichTextToPlain && inPlace)) scope.addOrReplaceField(target, definition);
  // Looked up again after the restructure, since field indexes may have changed.
  const int out = dm.GetFieldIndex(target);
  // Passed as not stoppable, so once the structure has changed the writing pass always runs to the
  // end.
  scope.writeEachCase(
      [&](std::size_t i) {
        // A case beyond those gathered keeps whatever the new field holds.
        if (i >= cells.size()) return;
        const Cell& c = cells[i];
        if (c.kind == Cell::Skip) return;
        if (c.kind == Cell::Null) {
          dm.ClearFieldByIndex(out);
        } else if (kind == kToNominal) {
          // Kind 3 writes the code of the text; its Null cells were cleared by the branch above.
          dm.SetFieldAsIntegerByIndex(out, codeOf.value(c.text));
        } else if (c.kind == Cell::Number) {
          // Date kinds store the day number through the table itself.
          if (kind == kFloatToDate || kind == kIntegerToDate || kind == kFloatToDateTime)
            dm.Table1.setDayNumber(out, c.number);
          else
            dm.SetFieldAsFloatByIndex(out, c.number);
        } else {
          dm.SetFieldAsStringByIndex(out, c.text);
        }
      },
      false);

  bool labelsChanged = false;
  // The target's entry in the variable list, rebuilt by restructure, takes the new labels.
  if (const int t = FindVariableIndex(target); t >= 0) {
    VariableInfo& info = variableList()[t];
    if (kind == kToNominal) {
      // The link to any owner is broken and each code labelled with its text, e.g. code 1 with
      // "no".
      info.LinkTo = -1;
      info.ValueLabels.clear();
      for (int k = 0; k < texts.size(); ++k) info.ValueLabels.add(k + 1, texts[k]);
      labelsChanged = true;
    } else if (kind == kIntegerToFloat) {
      info.NbDec = 2;  // as the field was made
      labelsChanged = true;
    } else if (inPlace && (kind == kNominalToString || kind == kFloatToString ||
                           kind == kIntegerToString || kind == kDateToString)) {
      // In place, a number-to-text conversion leaves labels for values the field no longer holds,
      // so the labels and the link are dropped.
      info.LinkTo = -1;
      info.ValueLabels.clear();
      labelsChanged = true;
    }
  }
  // A new target always has the lists saved.
  scope.finish(labelsChanged || !inPlace);
  // Stays 0 for every kind but 20.
  if (converted) *converted = richTexts;
  if (kind == kRichTextToPlain) {
    // The count of documents is every gathered case, rich text or not.
    ShowMessageText(richTexts == 0 ? QStringLiteral("No RichText document found!")
                                   : QStringLiteral("%1 RichText out of %2 documents converted to "
                                                    "plain text")
                                         .arg(richTexts)
                                         .arg(cells.size()));
  }
  return true;
}

}  // namespace vx
