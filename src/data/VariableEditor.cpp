/*
 * Backs the variable editor and the transformations of one variable in the project's data.
 * LoadLabels fills the VariableEditor's public fields from one entry of the variable list. The
 * label and property edits change those fields and set the *Changed flags, and SaveModifications
 * writes back only the flagged groups before saving the list and label files. Rename and resize
 * close the case table, restructure it and reopen it. A label reorder runs PrepareLabelOrder
 * first, then optionally UnlabelledValuesTakingNewCodes, then ReorderLabelValues; the last two
 * read every case through RelatedFieldSweep.
 */
#include "data/VariableEditor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "data/CaseDescriptor.h"
#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

// Works in two passes from the back, so a lone value in the third slot ends up first: ("", "",
// "9") becomes ("", "9", "") and then ("9", "", ""). A gap between two filled slots also closes:
// ("4", "", "9") becomes ("4", "9", "").
void FixMissing(QString& first, QString& second, QString& third) {
  if (second.isEmpty() && !third.isEmpty()) {
    second = third;
    third.clear();
  }
  if (first.isEmpty() && !second.isEmpty()) {
    first = second;
    second.clear();
  }
}

// Every editor field is reset from the list entry. owner starts as the variable itself and moves
// to its LinkTo target when that index is in range, so the labels shown are those of the table
// actually in use. All changed flags are cleared except propertiesChanged, which is set.
bool VariableEditor::LoadLabels(const QString& variable) {
  VariableList& list = variableList();
  const int at = FindVariableIndex(variable);
  if (at < 0) return false;
  name = variable;
  index = at;
  owner = at;
  const VariableInfo& v = list[at];
  readOnly = v.isReadOnly != 0;
  shortDesc = v.ShortDesc;
  longDesc = v.LongDesc;
  decimals = v.NbDec;
  floatingPoint = false;
  missingPage = false;
  // Computed before the switch because it decides between the Integer and Nominal/Ordinal type
  // texts.
  const bool hasLabels = VarHasLabels(at);
  switch (DM().GetFieldType(variable)) {
    case ftString:
      typeText = QStringLiteral("String (%1)").arg(v.Width);
      missingPage = true;
      break;
    case ftWideString:
      typeText = QStringLiteral("Unicode String (%1)").arg(v.Width);
      missingPage = true;
      break;
    case ftSmallint:
    case ftInteger:
      typeText = hasLabels ? QStringLiteral("Nominal/Ordinal") : QStringLiteral("Integer");
      missingPage = true;
      break;
    case ftBoolean:
      typeText = QStringLiteral("Boolean");
      break;
    case ftFloat:
      typeText = QStringLiteral("Floating point");
      floatingPoint = true;
      missingPage = true;
      break;
    case ftDate:
      typeText = QStringLiteral("Date");
      break;
    case ftDateTime:
      typeText = QStringLiteral("Date && Time");
      break;
    case ftBlob:
      typeText = IsDocumentBlob(DM().Table1, variable) ? QStringLiteral("Document")
                                                       : QStringLiteral("Image");
      break;
    case ftMemo:
      typeText = QStringLiteral("Plain text");
      break;
    default:
      typeText = QStringLiteral("Unknown");
      break;
  }
  // nominal is derived from the type text, so it holds only for small or plain integers that have
  // labels.
  nominal = typeText == u"Nominal/Ordinal";
  linkChoices = {QStringLiteral("<none>")};
  // Only variables with labels of their own are offered as link targets, and never the variable
  // itself.
  for (int i = 0; i < list.size(); ++i)
    if (i != at && !list[i].ValueLabels.empty()) linkChoices << list[i].Name;
  valuesPage = hasLabels;
  // At index 0 Prior is never enabled. At index 1 it is enabled only when entry 0 is not named
  // R3C_N0.
  priorEnabled = at > 1 || (at == 1 && list[0].Name != u"R3C_N0");
  nextEnabled = at < list.size() - 1;
  linkTo = linkChoices[0];
  if (v.LinkTo >= 0 && v.LinkTo < list.size()) {
    owner = v.LinkTo;
    linkTo = list[owner].Name;
  }
  // Retired labels show with their star.
  labels.clear();
  std::vector<ValueLabel> entries = list[owner].ValueLabels.entries();
  // stable_sort keeps entries with equal values in the table's own order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ValueLabel& a, const ValueLabel& b) { return a.value < b.value; });
  for (const ValueLabel& e : entries) labels << e.label;
  missing1 = v.Missing1;
  missing2 = v.Missing2;
  missing3 = v.Missing3;
  labelsChanged = missingChanged = false;
  propertiesChanged = true;
  return true;
}

void VariableEditor::addLabel(const QString& text) {
  const QString label = text.trimmed();
  // Blank or whitespace-only text adds nothing and leaves labelsChanged untouched.
  if (label.isEmpty()) return;
  labels << label;
  labelsChanged = true;
}

bool VariableEditor::removeLabels(const QList<int>& rows) {
  // The check uses the label owner, so a variable linked to a filtered owner is refused as well.
  if (owner >= 0 && VariableInFilter(variableList()[owner].Name)) {
    ShowMessageText(
        QStringLiteral("Cannot perform transformation on a variable used for filtering."));
    return false;
  }
  QList<int> sorted = rows;
  // Removing from the highest row down keeps the lower row numbers valid. For example, rows {1, 3}
  // on five labels remove row 3 and then row 1. Out-of-range rows are skipped.
  std::sort(sorted.begin(), sorted.end(), std::greater<int>());
  for (int row : sorted)
    if (row >= 0 && row < labels.size()) labels.removeAt(row);
  labelsChanged = true;
  return true;
}

void VariableEditor::editLabel(int row, const QString& text) {
  if (row < 0 || row >= labels.size()) return;
  const QString old = labels[row];
  const QString now = text.trimmed();
  labels[row] = now;
  // Unlike addLabel and removeLabels, this rename goes straight into the owner's table and marks
  // the project modified at once. The matching values are gathered first and relabelled
  // afterwards, so every value whose label was the old text gets the new one.
  ValueLabelTable& table = variableList()[owner].ValueLabels;
  std::vector<double> values;
  for (const ValueLabel& e : table.entries())
    if (e.label == old) values.push_back(e.value);
  for (double v : values) table.set(v, now);
  labelsChanged = true;
  programState().ProjectModified = true;
}

QString VariableEditor::missingValueOfLabel(const QString& label) const {
  // An empty label gives a null string without a lookup in the owner's table.
  if (label.isEmpty()) return QString();
  return GetLabelValue(label, owner);
}

void VariableEditor::SaveModifications() {
  // index is -1 until a LoadLabels call has succeeded, so an editor that loaded nothing saves
  // nothing.
  if (index < 0) return;
  // Without the right to modify existing variables nothing of the editor is saved.
  if (!UserHasRight(15)) return;
  VariableList& list = variableList();
  VariableInfo& v = list[index];
  ProgramState& p = programState();
  // LoadLabels sets propertiesChanged, so after any load these four fields are always written
  // back.
  if (propertiesChanged) {
    v.ShortDesc = shortDesc;
    v.isReadOnly = readOnly ? 1 : 0;
    v.LongDesc = longDesc;
    v.NbDec = std::uint8_t(decimals);
    p.ProjectModified = true;
    SaveVariableList();
  }
  if (labelsChanged) {
    // The link is resolved to an index first, and owner is then recomputed from the list, so a
    // changed link takes effect for the labels below.
    v.LinkTo = linkTo == u"<none>" ? -1 : FindVariableIndex(linkTo);
    owner = list.labelOwner(index);
    // Removed labels stay as retired entries so that their codes are never given again.
    for (const ValueLabel& e : std::vector<ValueLabel>(v.ValueLabels.entries()))
      if (!labels.contains(e.label) && !e.label.startsWith(u'*'))
        v.ValueLabels.set(e.value, u'*' + e.label);
    // Starred labels are never passed on, so a retired label is not given a code again.
    for (const QString& label : labels)
      if (!label.startsWith(u'*') && GetLabelValue(label, index) == label)
        GetOrAddValueLabel(index, label);
  }
  if (missingChanged) {
    FixMissing(missing1, missing2, missing3);
    v.Missing1 = missing1.trimmed();
    v.Missing2 = missing2.trimmed();
    v.Missing3 = missing3.trimmed();
  }
  // The list and label files are saved whichever flags were set. The flags are then cleared so a
  // second save writes no label or missing-value changes.
  SaveVariableList();
  SaveValueLabelFile();
  labelsChanged = missingChanged = false;
  p.ProjectModified = true;
}

namespace {

// Turns the busy cursor on for one scope and off when the scope ends, including when it ends by an
// exception.
struct VariableEditorBusyCursor {
  VariableEditorBusyCursor() { interaction().setBusyCursor(true); }
  ~VariableEditorBusyCursor() { interaction().setBusyCursor(false); }
};

// Uses the data module's ReopenDatafile callback when one is set, otherwise the global
// ReopenDataTable.
void reopenCaseTable() {
  TDM& dm = DM();
  if (dm.ReopenDatafile)
    dm.ReopenDatafile();
  else
    ReopenDataTable();
}

// Gives up to 15 significant digits with no trailing zeros, e.g. 2.0 gives "2" and 0.5 gives
// "0.5". This text is the key that matches field texts to label values.
QString numberText(double value) { return QString::number(value, 'g', 15); }

}  // namespace

QString TransformRefusal(const QString& variable) {
  return VariableInFilter(variable)
             ? QStringLiteral("Cannot perform transformation on a variable used for filtering.")
             : QString();
}

// Key code 8 (Backspace) passes unchanged. For example, 'a' at caret 0 gives 'A', '1' at caret 0
// gives a null QChar, and '1' at caret 2 gives '1'.
QChar FilterVariableNameKey(QChar key, int caretPosition) {
  if (key == QChar(8)) return key;
  if (key >= u'a' && key <= u'z') key = key.toUpper();
  const bool letter = key >= u'A' && key <= u'Z';
  const bool digitOrLine = (key >= u'0' && key <= u'9') || key == u'_';
  if (letter || (digitOrLine && caretPosition > 0)) return key;
  return QChar();
}

QString RenameVariableEverywhere(const QString& oldName, const QString& newName) {
  TDM& dm = DM();
  // An unchanged name returns empty without touching the table. An existing target name returns
  // the refusal before anything is closed.
  if (newName == oldName) return QString();
  if (dm.FieldExists(newName)) return QStringLiteral("Variable name already exists!");
  VariableEditorBusyCursor busy;
  const int at = FindVariableIndex(oldName);
  dm.DisableDataControls();
  try {
    // The definition is read while the table is still open, since the next step closes it.
    const QString definition = GetFieldDefinition(oldName, false);
    dm.CloseDataTable();
    RenameVariable(projectState().DataFileName, oldName, newName, definition);
    WriteProjectString(QStringLiteral("OPERATIONS"), oldName, newName);
    CaseDescriptor& desc = caseDescriptor();
    // The old name is escaped so its characters match literally. The match ignores case, so
    // "{age}" and "{AGE}" are both replaced.
    const QRegularExpression braces(
        QLatin1Char('{') + QRegularExpression::escape(oldName) + QLatin1Char('}'),
        QRegularExpression::CaseInsensitiveOption);
    desc.DescString.replace(braces, QLatin1Char('{') + newName + QLatin1Char('}'));
    // The list entry is renamed only when the old name was found before the table changed.
    if (at >= 0) variableList()[at].Name = newName;
    SaveVariableList();
    SaveValueLabelFile();
    dm.EnableDataControls();
    reopenCaseTable();
    desc.ActivateDesc();
  } catch (...) {
    dm.EnableDataControls();
    // The inner try keeps a failing reopen from replacing the original exception.
    try {
      reopenCaseTable();
    } catch (...) {
    }
    programState().ProjectModified = true;
    throw;
  }
  programState().ProjectModified = true;
  return QString();
}

void ResizeStringVariable(const QString& name, int width) {
  // The width is clamped, e.g. 0 becomes 1 and 300 becomes 254, so it also fits the byte stored
  // below.
  width = std::clamp(width, 1, 254);
  TDM& dm = DM();
  VariableEditorBusyCursor busy;
  // The current record is remembered so the cursor can return to it after the table is reopened.
  const int record = dm.GetRecordNum();
  const QString type =
      projectState().LegacyProject ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
  dm.DisableDataControls();
  try {
    dm.CloseDataTable();
    // The last argument is joined with commas; for a variable CITY at width 40 in a non-legacy
    // project it reads "CITY,CITY,NVARCHAR,40".
    dm.RestructureTable(QString(), QString(),
                        QStringList{name, name, type, QString::number(width)}.join(u','));
    interaction().showProgress(QString(), false, 0);
  } catch (...) {
    interaction().showProgress(QString(), false, 0);
    dm.EnableDataControls();
    try {
      reopenCaseTable();
    } catch (...) {
    }
    throw;
  }
  // The list keeps the new width only after the restructure succeeded.
  if (const int at = FindVariableIndex(name); at >= 0)
    variableList()[at].Width = std::uint8_t(width);
  SaveVariableList();
  dm.EnableDataControls();
  reopenCaseTable();
  // The saved record is revisited only when it was a positive record number.
  if (record > 0) dm.GoToRecord(record);
  programState().ProjectModified = true;
}

LabelOrder PrepareLabelOrder(const QString& variable) {
  LabelOrder prepared;
  VariableList& list = variableList();
  const int at = FindVariableIndex(variable);
  // An unknown variable gives owner -1 and empty lists, which both later steps treat as nothing to
  // do.
  if (at < 0) return prepared;
  prepared.owner = list.labelOwner(at);
  prepared.related << list[prepared.owner].Name;
  for (int i = 0; i < list.size(); ++i)
    if (i != prepared.owner && list[i].LinkTo == prepared.owner) prepared.related << list[i].Name;
  std::vector<ValueLabel> entries = list[prepared.owner].ValueLabels.entries();
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ValueLabel& a, const ValueLabel& b) { return a.value < b.value; });
  // values and labels stay parallel, so index i in each names the same entry; starred (retired)
  // entries are left out of both.
  for (const ValueLabel& e : entries) {
    if (e.label.startsWith(u'*')) continue;
    prepared.values.push_back(e.value);
    prepared.labels << e.label;
  }
  return prepared;
}

namespace {

// No code for this case and variable.
constexpr int kNoCode = std::numeric_limits<int>::min();

// The stored form of a field that decides how it reads: its bytes and its null mark; the
// varying-length kinds by their text (their length sits among the null flags). Memos have
// no such form: their bytes are only a block number.
bool storedForm(const DbfTable& file, const uchar* rec, const DbfField& f, std::string& key) {
  key.clear();
  // The null mark leads the key, so a null field never shares a key with a filled one that has the
  // same bytes.
  key.push_back(file.isNull(rec, f) ? '\1' : '\0');
  // A memo returns false, so the caller moves the cursor and judges every memo value one by one.
  if (f.isMemo()) return false;
  if (f.kind == DbfKind::Varchar || f.kind == DbfKind::Varbinary) {
    const QString text = file.text(rec, f);
    // Varying-length text is keyed by its UTF-16 bytes, two per code unit, rather than by its raw
    // slot.
    key.append(reinterpret_cast<const char*>(text.utf16()), std::size_t(text.size()) * 2);
  } else {
    key.append(reinterpret_cast<const char*>(rec + f.offset), std::size_t(f.size));
  }
  return true;
}

// The label reorder's reading of the related variables: the case filter off and the data
// controls detached until `finish`, which also goes back to the case that was current. Leaving
// early (an exception) puts the filter and the controls back only.
class RelatedFieldSweep {
 public:
  // The filter is switched off and the controls detached before any reading. Names missing from
  // the table give a negative field index, and read skips those slots.
  explicit RelatedFieldSweep(const QStringList& names) : dm_(DM()) {
    record_ = dm_.GetRecordNum();
    wasFiltered_ = dm_.IsFiltered();
    bool off = false;
    dm_.SetFiltered(off);
    dm_.DisableDataControls();
    for (const QString& name : names) fields_.push_back(dm_.GetFieldIndex(name));
  }
  // Restores only when finish was not called, and swallows errors because it may run while an
  // exception is already unwinding.
  ~RelatedFieldSweep() {
    if (finished_) return;
    try {
      restore();
    } catch (...) {
    }
  }
  RelatedFieldSweep(const RelatedFieldSweep&) = delete;
  RelatedFieldSweep& operator=(const RelatedFieldSweep&) = delete;

  const std::vector<int>& fields() const { return fields_; }

  // Every live case in natural order: `judge(field)` reads a related field of the current case
  // and gives a code or kNoCode; `found(record, slot, code)` hears of each code, by record,
  // then slot (the position in `names`). In a case table `judge` runs once per distinct stored
  // form of a field: the cursor is moved only for those. `progress(done)` counts cases read.
  void read(const std::function<int(int field)>& judge,
            const std::function<void(int record, std::size_t slot, int code)>& found,
            const std::function<void(int done)>& progress) {
    // Only backend 1 is read from the file itself. Any other backend walks the data module's
    // cursor, which the constructor left unfiltered.
    if (dm_.DataBackend != 1) {
      int done = 0;
      for (dm_.FirstRecord(); !dm_.IsEof(); dm_.NextRecord()) {
        for (std::size_t s = 0; s < fields_.size(); ++s) {
          if (fields_[s] < 0) continue;
          if (const int code = judge(fields_[s]); code != kNoCode)
            found(dm_.GetRecordNum(), s, code);
        }
        progress(++done);
      }
      return;
    }
    // A pending edit of the current case is stored first, as moving the cursor would.
    dm_.PostRecord();
    const DbfTable& file = dm_.Table1.file();
    // One cache per slot maps a stored form to its code. For example, with 10000 cases and 5
    // distinct values in a field, judge runs 5 times for that field.
    std::vector<std::unordered_map<std::string, int>> known(fields_.size());
    std::string key;
    int done = 0;
    // Record numbers run from 1. Deleted records are skipped and are not counted in progress.
    for (std::uint32_t r = 1; r <= file.recordCount(); ++r) {
      if (DbfTable::isDeleted(file.record(r))) continue;
      for (std::size_t s = 0; s < fields_.size(); ++s) {
        if (fields_[s] < 0) continue;
        const DbfField& f = file.fields()[std::size_t(fields_[s])];
        int code;
        if (!storedForm(file, file.record(r), f, key)) {
          dm_.GoToRecord(int(r));
          code = judge(fields_[s]);
        } else if (const auto it = known[s].find(key); it != known[s].end()) {
          code = it->second;
        } else {
          dm_.GoToRecord(int(r));
          code = judge(fields_[s]);
          // kNoCode results are cached too, so a form that needs no change is judged only once.
          known[s].emplace(key, code);
        }
        if (code != kNoCode) found(int(r), s, code);
      }
      progress(++done);
    }
  }

  void finish() {
    // finished_ is set first, so the destructor does nothing even if the steps below throw.
    finished_ = true;
    restore();
    if (record_ > 0) dm_.GoToRecord(record_);
  }

 private:
  void restore() {
    bool restore = wasFiltered_;
    // The filter is switched back on only if it was on; the constructor had turned it off.
    if (restore) dm_.SetFiltered(restore);
    dm_.EnableDataControls();
  }

  TDM& dm_;
  int record_ = 0;
  bool wasFiltered_ = false;
  bool finished_ = false;
  std::vector<int> fields_;
};

}  // namespace

// Reports values that are not labelled, are whole, and lie in 1 to n, where n is the number of
// labels. With labels at 5, 7 and 9 (n = 3), a case holding 2 gives "NAME = 2", while 7 (labelled)
// and 2.5 (not whole) give nothing.
QStringList UnlabelledValuesTakingNewCodes(const LabelOrder& prepared) {
  QStringList found;
  const int codes = int(prepared.labels.size());
  if (prepared.owner < 0 || codes == 0) return found;
  QSet<QString> labelled;
  for (double v : prepared.values) labelled.insert(numberText(v));
  TDM& dm = DM();
  RelatedFieldSweep sweep(prepared.related);
  // One std::set per slot drops duplicates and keeps codes ascending, which gives the output its
  // order by variable, then value.
  std::vector<std::set<int>> taken(sweep.fields().size());
  sweep.read(
      [&](int field) {
        if (dm.IsFieldNull(field)) return kNoCode;
        const QString text = dm.GetFieldAsStringByIndex(field).trimmed();
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || labelled.contains(numberText(value))) return kNoCode;
        if (value >= 1 && value <= codes && value == std::floor(value)) return int(value);
        return kNoCode;
      },
      [&](int, std::size_t slot, int code) { taken[slot].insert(code); }, [](int) {});
  // Called only after a complete read. After an exception the destructor restores the filter and
  // controls but not the record.
  sweep.finish();
  for (std::size_t f = 0; f < taken.size(); ++f)
    for (int value : taken[f])
      found << prepared.related[qsizetype(f)] + " = " + QString::number(value);
  return found;
}

void ReorderLabelValues(const LabelOrder& prepared, const std::vector<int>& order) {
  // A size mismatch between order and the prepared labels, or no owner, leaves everything
  // unchanged.
  if (prepared.owner < 0 || order.size() != prepared.labels.size()) return;
  VariableList& list = variableList();
  // Old value (as text and as number) to its new code.
  QHash<QString, int> newCode;
  std::map<double, int> newCodeOf;
  // order[k] picks the old value that gets code k + 1. With values {5, 7, 9} and order {2, 0, 1},
  // 9 becomes 1, 5 becomes 2 and 7 becomes 3.
  for (size_t k = 0; k < order.size(); ++k) {
    const double old = prepared.values[size_t(order[k])];
    newCode.insert(numberText(old), int(k) + 1);
    newCodeOf[old] = int(k) + 1;
  }
  VariableInfo& owner = list[prepared.owner];
  // With the example above, a missing value "7" becomes "3", while "4" (no label) and any
  // non-numeric text are cleared. Empty slots are left alone.
  for (QString* missing : {&owner.Missing1, &owner.Missing2, &owner.Missing3}) {
    if (missing->trimmed().isEmpty()) continue;
    bool ok = false;
    const double value = missing->trimmed().toDouble(&ok);
    const auto found = ok ? newCodeOf.find(value) : newCodeOf.end();
    *missing = found == newCodeOf.end() ? QString() : QString::number(found->second);
  }

  TDM& dm = DM();
  VariableEditorBusyCursor busy;
  RelatedFieldSweep sweep(prepared.related);
  const std::vector<int>& fields = sweep.fields();
  // At least 1, so the progress fraction never divides by zero on an empty table.
  const int total = std::max(1, dm.GetRecordCount());
  QElapsedTimer shown;
  shown.start();
  // Half the bar for reading the cases, half for writing the changed ones.
  auto showDone = [&](double part) {
    // The bar is redrawn at most once every 500 ms.
    if (shown.elapsed() < 500) return;
    ShowProgress(QStringLiteral("Transform "), false, 100.0 * part);
    shown.restart();
  };
  try {
    // The changed cases in record order, each with a new code or kNoCode per related field.
    std::vector<int> records;
    std::vector<int> codes;
    sweep.read(
        [&](int field) {
          if (dm.IsFieldNull(field)) return kNoCode;
          const auto it = newCode.constFind(dm.GetFieldAsStringByIndex(field).trimmed());
          // A case whose field already holds its new code is not recorded, so it is not written.
          // For example, with values {1, 2} and order {0, 1}, no case changes.
          if (it == newCode.constEnd() || *it == dm.GetFieldAsIntegerByIndex(field)) return kNoCode;
          return *it;
        },
        [&](int record, std::size_t slot, int code) {
          // read reports by record and then slot, so each record's codes form one contiguous row
          // of fields.size() entries, starting as kNoCode; codes[row * fields.size() + slot]
          // addresses them.
          if (records.empty() || records.back() != record) {
            records.push_back(record);
            codes.resize(codes.size() + fields.size(), kNoCode);
          }
          codes[codes.size() - fields.size() + slot] = code;
        },
        [&](int done) { showDone(0.5 * done / total); });
    std::size_t at = 0;
    const double written = std::max<std::size_t>(1, records.size());
    // at advances once per callback, so the calls are taken to follow records in order, one row
    // each.
    dm.UpdateRecords(records, [&](int) {
      for (std::size_t s = 0; s < fields.size(); ++s)
        if (const int code = codes[at * fields.size() + s]; code != kNoCode)
          dm.SetFieldAsIntegerByIndex(fields[s], code);
      ++at;
      showDone(0.5 + 0.5 * double(at) / written);
    });
  } catch (...) {
    ShowProgress(QString(), false, 0);
    throw;
  }
  // The labels are rewritten only after every case was updated; the label at order[k] is stored
  // under k + 1.
  owner.ValueLabels.clear();
  for (size_t k = 0; k < order.size(); ++k)
    owner.ValueLabels.add(double(k + 1), prepared.labels[order[k]]);
  SaveVariableList();
  SaveValueLabelFile();
  // finish runs after saving, so the cursor returns to the remembered record last.
  sweep.finish();
  ShowProgress(QString(), false, 0);
  programState().ProjectModified = true;
}

}  // namespace vx
