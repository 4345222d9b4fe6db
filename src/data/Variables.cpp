/*
 * Keeps the project's variable list: each variable's settings and value labels, a link to a label
 * owner whose table it shares, and the reading and writing of the tab-separated ".STR" and
 * labelled ".VLB" files beside the data file. BuildVariableListInto rebuilds the list from the
 * field names and those files, turning saved link positions into present ones by name;
 * WriteVariableListFile and WriteValueLabelFile write the same formats back in list order. The
 * look-ups resolve labels through labelOwner, so sharers see their owner's table. The display
 * helpers turn numbers, day numbers and labels into text and back, day numbers counting from the
 * day dayZero holds.
 */
#include "data/Variables.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "data/DataModule.h"
#include "data/ProjectOptions.h"
#include "data/ProjectState.h"
#include "data/VariableListFiles.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"
#include "services/ProgramState.h"

namespace vx {

// --- ValueLabelTable ----------------------------------------------------------------------

bool ValueLabelTable::add(double value, const QString& label) {
  // A duplicate value is refused and the first label kept; set replaces instead.
  if (contains(value)) return false;
  // Entries keep insertion order, which WriteValueLabelFile writes out as it is.
  entries_.push_back({value, label});
  return true;
}

// Replaces the label of the first entry with exactly this value, or appends a new one.
void ValueLabelTable::set(double value, const QString& label) {
  for (ValueLabel& entry : entries_)
    if (entry.value == value) {
      entry.label = label;
      return;
    }
  entries_.push_back({value, label});
}

bool ValueLabelTable::remove(double value) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->value == value) {
      entries_.erase(it);
      return true;
    }
  return false;
}

// Linear search with an exact double comparison.
const QString* ValueLabelTable::find(double value) const {
  for (const ValueLabel& entry : entries_)
    if (entry.value == value) return &entry.label;
  return nullptr;
}

// Labels need not be unique; the earliest entry with exactly this text wins.
std::optional<double> ValueLabelTable::valueOf(const QString& label) const {
  for (const ValueLabel& entry : entries_)
    if (entry.label == label) return entry.value;
  return std::nullopt;
}

// --- VariableList -------------------------------------------------------------------------

VariableInfo& VariableList::append(std::unique_ptr<VariableInfo> info) {
  // The list owns the entry; since items are held through unique_ptr, the returned reference stays
  // valid while the vector grows.
  items_.push_back(std::move(info));
  return *items_.back();
}

VariableInfo& VariableList::append(const QString& name) {
  auto info = std::make_unique<VariableInfo>();
  info->Name = name;
  return append(std::move(info));
}

void VariableList::clear() {
  // current is cleared first so it never points at a freed entry.
  current = nullptr;
  items_.clear();
}

void VariableList::remove(int index) {
  if (index < 0 || index >= size()) return;
  const VariableInfo& gone = *items_[static_cast<size_t>(index)];
  for (auto& item : items_) {
    if (item.get() == &gone) continue;
    if (item->LinkTo == index) {
      // The owner goes away: its labels stay with the variables that used them.
      if (item->ValueLabels.empty()) item->ValueLabels = gone.ValueLabels;
      item->LinkTo = -1;
    } else if (item->LinkTo > index) {
      // Links past the removed position shift down with their owners, e.g. with index 2 removed a
      // LinkTo of 5 becomes 4.
      --item->LinkTo;
    }
  }
  if (current == &gone) current = nullptr;
  items_.erase(items_.begin() + index);
}

void VariableList::move(int from, int to) {
  const int n = size();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  std::vector<int> newPosition(static_cast<size_t>(n));
  // Maps each old index to its index after the move; e.g. from 1 to 3 in five items: 1 goes to 3,
  // 2 to 1, 3 to 2, while 0 and 4 stay.
  for (int old = 0; old < n; ++old) {
    int pos = old;
    if (old == from)
      pos = to;
    else if (from < to && old > from && old <= to)
      pos = old - 1;
    else if (to < from && old >= to && old < from)
      pos = old + 1;
    newPosition[static_cast<size_t>(old)] = pos;
  }
  // Links are rewritten through the map before the item moves, so each still names the same owner.
  for (auto& item : items_)
    if (item->LinkTo >= 0 && item->LinkTo < n)
      item->LinkTo = newPosition[static_cast<size_t>(item->LinkTo)];
  auto moved = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(moved));
}

// An out-of-range index or link gives the variable itself, so the caller reads its own table.
int VariableList::labelOwner(int index) const {
  if (index < 0 || index >= size()) return index;
  const int link = items_[static_cast<size_t>(index)]->LinkTo;
  return (link >= 0 && link < size()) ? link : index;
}

// One list for the whole process, made on first use.
VariableList& variableList() {
  static VariableList list;
  return list;
}

// --- Numbers ------------------------------------------------------------------------------

std::optional<double> ParseValueText(const QString& text) {
  QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Examples: "1.234,5" and "1,234.5" both give 1234.5, "3,5" gives 3.5, and "1,234" with no dot
  // gives 1.234.
  const int comma = t.lastIndexOf(QLatin1Char(','));
  const int dot = t.lastIndexOf(QLatin1Char('.'));
  if (comma >= 0 && dot >= 0) {
    // Both present: the last one is the decimal separator, the other groups thousands.
    if (comma > dot) {
      t.remove(QLatin1Char('.'));
      t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
      t.remove(QLatin1Char(','));
    }
  } else if (comma >= 0) {
    t.replace(QLatin1Char(','), QLatin1Char('.'));
  }
  bool ok = false;
  // The C locale keeps the user's locale out of the parse; infinities and NaN are rejected.
  const double value = QLocale::c().toDouble(t, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Whole numbers below 1e15 print as integers, e.g. 42.0 gives "42"; others take the shortest
// round-trip form with the exponent rewritten, e.g. 1.5e-07 gives "1.5E-7" and 1e+20 gives "1E20".
QString FormatValueText(double value) {
  // Also catches -0, which prints as "0".
  if (value == 0) return QStringLiteral("0");
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(static_cast<qint64>(value));
  QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
  const int e = text.indexOf(QLatin1Char('e'));
  if (e >= 0) {
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QString sign;
    if (exponent.startsWith(QLatin1Char('+'))) {
      exponent.remove(0, 1);
    } else if (exponent.startsWith(QLatin1Char('-'))) {
      sign = QStringLiteral("-");
      exponent.remove(0, 1);
    }
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) exponent.remove(0, 1);
    text = mantissa + QLatin1Char('E') + sign + exponent;
  }
  return text;
}

namespace {

// The extracted files are written under one spelling, but members of packages made elsewhere
// may differ in letter case.
QString existingFileNoCase(const QString& path) {
  // Empty when no file in the directory matches under any letter case; the first match in the
  // listing wins.
  if (QFileInfo::exists(path)) return path;
  const QFileInfo info(path);
  const QDir dir = info.absoluteDir();
  const QStringList entries = dir.entryList(QDir::Files);
  for (const QString& entry : entries)
    if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return QString();
}

// Keeps the low 8 bits, e.g. 300 gives 44.
std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// A single-line column of the ".STR" file or a label of the ".VLB" file: a TAB or a line
// break inside would split the record and shift what follows.
QString oneLine(const QString& text) {
  QString result = text;
  for (QChar& c : result)
    if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
      c = QLatin1Char(' ');
  return result;
}

// kStrColumns columns are written per record; a line of fewer than kMinStrColumns is a fragment,
// and an unreadable text in any of kIntegerColumns makes the record invalid.
constexpr int kStrColumns = 18;
constexpr int kMinStrColumns = 11;  // older files end after LinkTo
const int kIntegerColumns[] = {2, 3, 4, 5, 7, 9, 11, 12};

struct StrRecord {
  QStringList columns;  // at least 20, missing ones empty
  bool valid = true;    // integer columns readable
};

// Columns count from 1; one past the list gives empty.
QString column(const StrRecord& record, int oneBased) { return record.columns.value(oneBased - 1); }

bool readInt(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

// One message per file, with the 1-based line numbers in ascending order.
void reportSkippedLines(const QString& path, const std::set<int>& lines) {
  if (lines.empty()) return;
  QStringList numbers;
  for (int line : lines) numbers << QString::number(line);
  ShowMessageText(QStringLiteral("Some lines of %1 could not be read and were skipped (lines %2).")
                      .arg(QFileInfo(path).fileName(), numbers.join(QStringLiteral(", "))));
}

// The label table a variable's look-ups use: its owner's when it shares labels.
const ValueLabelTable& labelTableOf(int index) {
  VariableList& list = variableList();
  return list[list.labelOwner(index)].ValueLabels;
}

// Field types 2, 3 and 4 count as integer here.
bool variablesIsIntegerType(int fieldType) {
  return fieldType == 2 || fieldType == 3 || fieldType == 4;
}

// The text that "Missing" stands for: the integer code for integer types, the system-missing value
// otherwise.
QString missingCodeText(int fieldType) {
  return variablesIsIntegerType(fieldType) ? QString::number(IntegerMissingCode)
                                           : FormatValueText(SystemMissingValue);
}

// NaN is not tested here; callers that need it test it apart.
bool isMissingCode(double value) {
  return value == SystemMissingValue || value == static_cast<double>(IntegerMissingCode);
}

}  // namespace

// --- Building ----------------------------------------------------------------------------

void BuildVariableList(const QString& dataFileName, const QStringList& fieldNames,
                       const VariableSource& source) {
  BuildVariableListInto(variableList(), dataFileName, fieldNames, source);
}

void BuildVariableListInto(VariableList& list, const QString& dataFileName,
                           const QStringList& fieldNames, const VariableSource& source) {
  // Starts empty: the field names alone decide which variables exist and in what order.
  list.clear();

  // Variable list file: one record per line, in the list order of the last save.
  std::vector<StrRecord> records;
  QHash<QString, int> recordByName;  // case-folded name -> first record
  const QString strPath = existingFileNoCase(ChangeFileExt(dataFileName, QStringLiteral(".STR")));
  if (!strPath.isEmpty()) {
    std::set<int> skipped;
    const QStringList lines = LoadListFromFile(strPath);
    for (int i = 0; i < lines.size(); ++i) {
      const QString& line = lines[i];
      // A blank line takes no record position, like a fragment.
      if (line.trimmed().isEmpty()) continue;
      StrRecord record;
      record.columns = line.split(QLatin1Char('\t'));
      if (record.columns.size() < kMinStrColumns) {
        // A fragment of a broken line: not a record, so it takes no position.
        skipped.insert(i + 1);
        continue;
      }
      while (record.columns.size() < 20) record.columns << QString();
      for (int c : kIntegerColumns) {
        int value = 0;
        const QString text = column(record, c);
        // An empty integer column is allowed; only unreadable text marks the record invalid, and
        // an invalid record still takes its position so the saved links keep counting right.
        if (!text.isEmpty() && !readInt(text, value)) record.valid = false;
      }
      if (!record.valid) skipped.insert(i + 1);
      // Names are compared case-folded; among duplicates the first record is used.
      const QString key = column(record, 1).toCaseFolded();
      if (!recordByName.contains(key)) recordByName.insert(key, static_cast<int>(records.size()));
      records.push_back(std::move(record));
    }
    reportSkippedLines(strPath, skipped);
  }

  // Linear, case-insensitive; -1 when the name is no longer a field.
  auto positionOfName = [&fieldNames](const QString& name) {
    for (int i = 0; i < fieldNames.size(); ++i)
      if (fieldNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  };

  // Owners whose name is no longer a field: deleted (their block is still in the label file and
  // is copied to the sharers) or renamed (their position still holds them).
  std::vector<QString> formerOwner(static_cast<size_t>(fieldNames.size()));
  std::vector<int> formerPosition(static_cast<size_t>(fieldNames.size()), -1);

  for (int i = 0; i < fieldNames.size(); ++i) {
    const QString& name = fieldNames[i];
    auto info = std::make_unique<VariableInfo>();
    info->Name = name;
    // Type 0 when the source gives no type function.
    info->FieldType = source.fieldType ? source.fieldType(name) : 0;
    const auto found = recordByName.constFind(name.toCaseFolded());
    // A variable whose record is missing or invalid keeps every default.
    if (found != recordByName.constEnd() && records[static_cast<size_t>(*found)].valid) {
      const StrRecord& record = records[static_cast<size_t>(*found)];
      int value = 0;
      auto intColumn = [&](int c, auto assign) {
        const QString text = column(record, c);
        if (!text.isEmpty() && readInt(text, value)) assign(value);
      };
      // Each byte-sized setting keeps its low 8 bits; only LinkTo is taken whole.
      intColumn(2, [&](int v) { info->ImportMark = lowByte(v); });
      intColumn(3, [&](int v) { info->isReadOnly = lowByte(v); });
      intColumn(4, [&](int v) { info->Width = lowByte(v); });
      intColumn(5, [&](int v) { info->NbDec = lowByte(v); });
      intColumn(7, [&](int v) { info->Missing1Flag = lowByte(v); });
      intColumn(9, [&](int v) { info->Missing2Flag = lowByte(v); });
      intColumn(11, [&](int v) { info->LinkTo = v; });
      intColumn(12, [&](int v) { info->ExtraFlag = lowByte(v); });
      info->Missing1 = column(record, 6);
      info->Missing2 = column(record, 8);
      info->Missing3 = column(record, 10);
      info->ExtraText = column(record, 13);
      info->ShortDesc = column(record, 14);
      info->DerivedText = column(record, 15);
      // An older short description "=expression" supplies the derived text, at most 1000
      // characters of it.
      if (info->DerivedText.isEmpty() && info->ShortDesc.startsWith(QLatin1Char('=')))
        info->DerivedText = info->ShortDesc.mid(1, 1000);
      const QString longDesc = column(record, 18);
      if (!longDesc.isEmpty()) info->LongDesc = DecodeIniText(longDesc);

      // LinkTo counts positions of the list as it was saved, which are the file's records;
      // follow the name so that moved or deleted fields do not hand over the wrong labels.
      if (info->LinkTo >= 0 && info->LinkTo < static_cast<int>(records.size())) {
        const QString ownerName = column(records[static_cast<size_t>(info->LinkTo)], 1);
        // Example: a saved LinkTo of 2 naming "AGE", now the fifth field, becomes 4; if "AGE" is
        // gone, its name and old position are kept for the steps below.
        const int now = positionOfName(ownerName);
        if (now >= 0) {
          info->LinkTo = now;
        } else {
          formerOwner[static_cast<size_t>(i)] = ownerName;
          formerPosition[static_cast<size_t>(i)] = info->LinkTo;
          info->LinkTo = -1;
        }
      }
    }
    // Any link out of range, one never remapped included, is dropped.
    if (info->LinkTo >= fieldNames.size() || info->LinkTo < -1) info->LinkTo = -1;
    list.append(std::move(info));
  }

  // The Stata backend reads no label file.
  const QString vlbPath =
      source.stataBackend ? QString()
                          : existingFileNoCase(ChangeFileExt(dataFileName, QStringLiteral(".VLB")));
  const QStringList lines = vlbPath.isEmpty() ? QStringList() : LoadListFromFile(vlbPath);
  // First header line of each name; the last line of the file never opens a block.
  QHash<QString, int> headerLine;
  // A header is any line with a TAB; the scan stops before the last line, so a header there is
  // never found.
  for (int j = 0; j + 1 < lines.size(); ++j) {
    const int tab = lines[j].indexOf(QLatin1Char('\t'));
    if (tab < 0) continue;
    const QString name = lines[j].left(tab);
    if (!headerLine.contains(name)) headerLine.insert(name, j);
  }

  // A former owner with no block in the label file was renamed, not deleted: the variable links to
  // its old position again, unless that is itself or beyond the list.
  for (int i = 0; i < list.size(); ++i) {
    const QString& former = formerOwner[static_cast<size_t>(i)];
    if (former.isEmpty() || headerLine.contains(former)) continue;
    const int position = formerPosition[static_cast<size_t>(i)];
    formerOwner[static_cast<size_t>(i)].clear();
    if (position < list.size() && position != i) list[i].LinkTo = position;
  }

  if (source.stataBackend) {
    // Without a label source the Stata list stays unlabelled.
    if (!source.stataLabels) return;
    for (int i = 0; i < list.size(); ++i)
      for (const ValueLabel& entry : source.stataLabels(i))
        list[i].ValueLabels.add(entry.value, entry.label);
    return;
  }

  if (vlbPath.isEmpty()) return;
  std::set<int> skipped;

  for (int i = 0; i < list.size(); ++i) {
    VariableInfo& info = list[i];
    // Labels come from the owner's block, or the former owner's when that block survived; each
    // sharer takes its own copy.
    QString owner = info.LinkTo >= 0 ? list[info.LinkTo].Name : info.Name;
    if (!formerOwner[static_cast<size_t>(i)].isEmpty()) owner = formerOwner[static_cast<size_t>(i)];
    const auto header = headerLine.constFind(owner);
    // No block for the owner: the variable stays unlabelled.
    if (header == headerLine.constEnd()) continue;
    const QString& headerText = lines[*header];
    bool countOk = false;
    // The count follows the first TAB; an unreadable count reads no lines.
    const int count =
        headerText.mid(headerText.indexOf(QLatin1Char('\t')) + 1).trimmed().toInt(&countOk);
    int taken = 0;
    for (int j = *header + 1; countOk && taken < count && j < lines.size(); ++j) {
      const QString& line = lines[j];
      const int equals = line.indexOf(QStringLiteral("= "));
      // An early end is reported at the header's line number, not at the line that ended it.
      if (line.isEmpty() || (equals < 0 && line.contains(QLatin1Char('\t')))) {
        // The block ends before its count: the file's end or the next header.
        skipped.insert(*header + 1);
        break;
      }
      if (equals < 0) {
        // A label broken over two lines, or a stray line: it must not stand in for a label.
        skipped.insert(j + 1);
        continue;
      }
      ++taken;
      // The value is the text before the first blank, e.g. "3 = 'Yes'" gives 3 and the label Yes;
      // an unreadable value becomes the system-missing value.
      const int blank = line.indexOf(QLatin1Char(' '));
      const double value =
          ParseValueText(blank < 0 ? line : line.left(blank)).value_or(SystemMissingValue);
      QString label = line.mid(equals + 2);
      // Only one quote is taken off each end; quotes inside stay.
      if (label.startsWith(QLatin1Char('\''))) label.remove(0, 1);
      if (label.endsWith(QLatin1Char('\''))) label.chop(1);
      // A value repeated in one block keeps its first label, since add refuses duplicates.
      info.ValueLabels.add(value, label);
    }
  }
  reportSkippedLines(vlbPath, skipped);
}

// --- Writing -----------------------------------------------------------------------------

void WriteVariableListFile(const VariableList& list, const QString& path, bool ansi) {
  // One line per variable in list order, so the saved links count the same records
  // BuildVariableListInto counts when reading.
  QStringList lines;
  for (const auto& item : list) {
    const VariableInfo& v = *item;
    QStringList columns;
    columns.reserve(kStrColumns);
    // Columns 16 and 17 are written empty; column 18 holds the encoded long description.
    columns << oneLine(v.Name) << QString::number(v.ImportMark) << QString::number(v.isReadOnly)
            << QString::number(v.Width) << QString::number(v.NbDec) << oneLine(v.Missing1)
            << QString::number(v.Missing1Flag) << oneLine(v.Missing2)
            << QString::number(v.Missing2Flag) << oneLine(v.Missing3) << QString::number(v.LinkTo)
            << QString::number(v.ExtraFlag) << oneLine(v.ExtraText) << oneLine(v.ShortDesc)
            << oneLine(v.DerivedText) << QString() << QString() << EncodeIniText(v.LongDesc);
    lines << columns.join(QLatin1Char('\t'));
  }
  WriteListFile(lines, path, ansi);
}

void WriteValueLabelFile(const VariableList& list, const QString& path, bool ansi) {
  QStringList lines;
  for (const auto& item : list) {
    const VariableInfo& v = *item;
    if (v.ValueLabels.empty()) continue;
    // Header "name TAB count", then one line per entry in insertion order, e.g. "3 = 'Yes'".
    lines << v.Name + QLatin1Char('\t') + QString::number(v.ValueLabels.size());
    for (const ValueLabel& entry : v.ValueLabels.entries())
      lines << FormatValueText(entry.value) + QStringLiteral(" = '") + oneLine(entry.label) +
                   QLatin1Char('\'');
  }
  // The file ends with an empty line, which the reader treats as the end of a block.
  lines << QString();
  WriteListFile(lines, path, ansi);
}

void SaveVariableList() {
  const ProjectState& state = projectState();
  // The ansi flag follows the legacy setting of the project.
  WriteVariableListFile(variableList(), ChangeFileExt(state.DataFileName, QStringLiteral(".STR")),
                        state.LegacyProject);
  projectState().VariableListSaved = true;
}

void SaveValueLabelFile() {
  const ProjectState& state = projectState();
  VariableList& list = variableList();
  WriteValueLabelFile(list, ChangeFileExt(state.DataFileName, QStringLiteral(".VLB")),
                      state.LegacyProject);
  // current is set to the last variable after every save.
  if (!list.empty()) list.current = &list[list.size() - 1];
  // The new labels travel with the project only when it is saved.
  programState().ProjectModified = true;
}

// --- Look-ups ----------------------------------------------------------------------------

int FindVariableIndex(const QString& name) {
  const VariableList& list = variableList();
  // Exact, case-sensitive match, first wins, unlike the case-insensitive match of
  // BuildVariableListInto.
  for (int i = 0; i < list.size(); ++i)
    if (list[i].Name == name) return i;
  return -1;
}

VariableInfo* FindVariableInfo(const QString& name) {
  const int index = FindVariableIndex(name);
  return index < 0 ? nullptr : &variableList()[index];
}

bool VarHasLabels(int index) {
  VariableList& list = variableList();
  if (index < 0 || index >= list.size()) return false;
  // A sharer counts as labelled even when its owner's table is empty.
  return !list[index].ValueLabels.empty() || list.labelOwner(index) != index;
}

bool VarHasOwnLabels(const QString& name) {
  const VariableInfo* info = FindVariableInfo(name);
  return info && !info->ValueLabels.empty();
}

QString GetValueLabel(const QString& valueText, int index, bool quoted) {
  // An empty text or an unknown index comes back as given.
  if (valueText.isEmpty() || index < 0 || index >= variableList().size()) return valueText;
  const std::optional<double> value = ParseValueText(valueText);
  // A sharer's labels are its owner's, so they show here too.
  const ValueLabelTable& labels = labelTableOf(index);
  // With any labels, an unlabelled value gives an empty text (or two quotes when quoted), not its
  // number.
  if (!labels.empty() && value) {
    const QString* label = labels.find(*value);
    const QString text = label ? *label : QString();
    return quoted ? QLatin1Char('"') + text + QLatin1Char('"') : text;
  }
  // Without labels a missing code shows as "Missing"; any other text comes back as given.
  if (value && isMissingCode(*value)) return QStringLiteral("Missing");
  return valueText;
}

QString GetValueLabelByName(const QString& name, const QString& valueText, bool quoted) {
  return GetValueLabel(valueText, FindVariableIndex(name), quoted);
}

QString GetLabelValue(const QString& label, int index) {
  if (index < 0 || index >= variableList().size()) return label;
  // Example: "Yes" labelling 1 gives "1"; an unmatched "Missing" gives the field type's missing
  // code; any other label comes back unchanged, which GetOrAddValueLabel reads as "not found".
  if (const auto value = labelTableOf(index).valueOf(label)) return FormatValueText(*value);
  if (label == QStringLiteral("Missing")) return missingCodeText(variableList()[index].FieldType);
  return label;
}

QString GetLabelValueByName(const QString& label, const QString& name) {
  return GetLabelValue(label, FindVariableIndex(name));
}

// Reads only the named variable's own table, not its owner's; labels beginning with '*' are left
// out.
void ListValueLabels(const QString& name, QStringList& list, bool sorted, bool withTabs) {
  const VariableInfo* info = FindVariableInfo(name);
  if (!info) return;
  std::vector<const ValueLabel*> entries;
  entries.reserve(static_cast<size_t>(info->ValueLabels.size()));
  for (const ValueLabel& entry : info->ValueLabels.entries())
    if (!entry.label.startsWith(QLatin1Char('*'))) entries.push_back(&entry);
  if (sorted)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ValueLabel* a, const ValueLabel* b) { return a->value < b->value; });
  for (const ValueLabel* entry : entries)
    list << (withTabs ? FormatValueText(entry->value) + QLatin1Char('\t') + entry->label
                      : FormatValueText(entry->value) + QStringLiteral(" = '") + entry->label +
                            QLatin1Char('\''));
}

void GetValueLabelList(const QString& name, QStringList& list, bool labelsOnly) {
  list.clear();
  const int index = FindVariableIndex(name);
  if (index < 0) return;
  VariableList& variables = variableList();
  // The owner's labels, sorted by value, with TABs between value and label.
  ListValueLabels(variables[variables.labelOwner(index)].Name, list, true, true);
  for (QString& line : list) {
    const int tab = line.indexOf(QLatin1Char('\t'));
    // Keeps the label after the TAB, at most 1000 characters of it.
    if (labelsOnly) line = line.mid(tab + 1, 1000);
  }
}

bool IsMissingValue(int index, double value) {
  if (std::isnan(value) || isMissingCode(value)) return true;
  VariableList& list = variableList();
  if (index < 0 || index >= list.size()) return false;
  const VariableInfo& v = list[index];
  // An undeclared slot stands for a value that never occurs as data.
  const double m1 = ParseValueText(v.Missing1).value_or(SystemMissingValue);
  const double m2 = ParseValueText(v.Missing2).value_or(DefaultMissingValue2);
  const double m3 = ParseValueText(v.Missing3).value_or(DefaultMissingValue3);
  // Example: with Missing1 "9" and the other slots undeclared, 9 is missing, as are the two
  // default values.
  return value == m1 || value == m2 || value == m3;
}

bool IsDeclaredMissingText(const QString& name, const QString& text) {
  VariableInfo* info = FindVariableInfo(name);
  // current is set whenever the variable exists, also when the text turns out not missing.
  if (info) variableList().current = info;
  // An empty text counts as missing even for an unknown name.
  if (text.isEmpty()) return true;
  if (!info) return false;
  return (!info->Missing1.isEmpty() && text == info->Missing1) ||
         (!info->Missing2.isEmpty() && text == info->Missing2) ||
         (!info->Missing3.isEmpty() && text == info->Missing3);
}

}  // namespace vx

// --- Display texts ----------------------------------------------------------------------------

namespace vx {
namespace {

const QDate& dayZero() {
  static const QDate zero(1899, 12, 30);
  return zero;
}

// floor, so a negative fraction falls on the day before, e.g. -0.5 is day -1.
QDate dateOfDayNumber(double value) {
  return dayZero().addDays(static_cast<qint64>(std::floor(value)));
}

QTime timeOfDayNumber(double value) {
  const double fraction = value - std::floor(value);
  // The day's fraction in milliseconds, wrapped so a fraction rounding up to a whole day gives
  // midnight; e.g. .5 gives 12:00.
  const int ms = static_cast<int>(std::llround(fraction * 86400000.0)) % 86400000;
  return QTime::fromMSecsSinceStartOfDay(ms);
}

// The user's time format without a time zone.
QString userTimeFormat() {
  // Every 't' of the long format is removed and the spaces left at the ends trimmed.
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return format.trimmed();
}

// Fixed notation rounded to at most `precision` significant digits.
QString fixedText(double value, int decimals, int precision) {
  if (!std::isfinite(value)) return FormatValueText(value);
  // A value with more integer digits than `precision` goes to exponent notation, e.g. 12345678901
  // at precision 10, with precision - 1 mantissa decimals.
  if (value != 0 && std::fabs(value) >= std::pow(10.0, precision))
    return QLocale::c().toString(value, 'E', precision - 1);
  double rounded = value;
  if (value != 0) {
    // magnitude counts integer digits; e.g. 123456.789 with 6 decimals at precision 8 has
    // magnitude 6, keep 2, and prints as "123456.790000".
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    const int keep = precision - magnitude;
    if (keep < decimals) {
      const double scale = std::pow(10.0, keep);
      rounded = std::round(value * scale) / scale;
    }
  }
  QString text = QLocale::c().toString(rounded, 'f', std::clamp(decimals, 0, 20));
  if (text.startsWith(QLatin1Char('-')) && QLocale::c().toDouble(text) == 0)
    text.remove(0, 1);  // no "-0.00"
  return text;
}

bool isFieldFormatted(int fieldType) { return fieldType == 2 || fieldType == 3 || fieldType == 6; }

// FormatFieldValue once the field type test passed.
QString formatValueTextOf(int index, const QString& valueText) {
  // Unreadable text counts as the system-missing value and so shows empty, like a missing code.
  double v = ParseValueText(valueText).value_or(SystemMissingValue);
  if (isMissingCode(v)) return QString();
  if (index < 0) return QString();
  QString result = LabelOrTypeText(index, v);
  // Without label or type text: fixed notation with the variable's decimals at precision 20.
  if (result.isEmpty()) result = fixedText(v, variableList()[index].NbDec, 20);
  return result;
}

std::optional<double> itemNumber(const QStringList& list, int i) {
  return ParseValueText(list.value(i));
}

int compareValues(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

QString LabelOrTypeText(int index, double value) {
  VariableList& list = variableList();
  if (index < 0 || index >= list.size()) return QString();
  // A label wins over the type's own text.
  if (const QString* label = labelTableOf(index).find(value)) return *label;
  switch (list[index].FieldType) {
    case 5:
      // Type 5: exactly 1 is True, any other value False.
      return value == 1 ? QStringLiteral("True") : QStringLiteral("False");
    case 9:
      // Type 9: the whole day as a date in the data module's short date format.
      return QLocale().toString(dateOfDayNumber(value), DM().ShortDateFormat);
    case 10:
      // Type 10: the day's fraction as a time in the user's format.
      return QLocale().toString(timeOfDayNumber(value), userTimeFormat());
    default:
      return QString();
  }
}

QString FormatVariableValue(int index, double value) {
  // The empty marker shows as empty before any label look-up.
  if (value == EmptyValueMarker) return QString();
  QString text = LabelOrTypeText(index, value);
  if (!text.isEmpty()) return text;
  const int decimals =
      index >= 0 && index < variableList().size() ? variableList()[index].NbDec : 0;
  // Precision 10 here, against 20 in formatValueTextOf.
  return fixedText(value, decimals, 10);
}

QString FormatFieldValue(const QString& fieldName, const QString& valueText) {
  const int index = FindVariableIndex(fieldName);
  // Only types 2, 3 and 6 are formatted; other types and unknown names come back as given, while
  // FormatVariableValueText skips this test.
  if (index < 0 || !isFieldFormatted(variableList()[index].FieldType)) return valueText;
  return formatValueTextOf(index, valueText);
}

QString FormatVariableValueText(const QString& name, const QString& valueText) {
  return formatValueTextOf(FindVariableIndex(name), valueText);
}

// Decimals are clamped to 0..255 to fit the byte field; an unknown name changes nothing.
void SetVariableDecimals(const QString& name, int decimals) {
  if (VariableInfo* info = FindVariableInfo(name))
    info->NbDec = static_cast<std::uint8_t>(std::clamp(decimals, 0, 255));
}

void SetVariableLabel(const QString& name, const QString& text) {
  if (VariableInfo* info = FindVariableInfo(name)) info->ShortDesc = text;
}

QString GetVariableLabel(const QString& name, bool withName) {
  const VariableInfo* info = FindVariableInfo(name);
  if (!info) return QString();
  // Example: "AGE - Age in years"; without a short description the result is empty, not the name.
  if (withName && !info->ShortDesc.isEmpty()) return name + QStringLiteral(" - ") + info->ShortDesc;
  return info->ShortDesc;
}

std::optional<double> ParseDateTimeText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  const QString dateFormat = DM().ShortDateFormat;
  const QLocale locale;
  QDateTime dt;
  // Tried in order: date with seconds, date with minutes, date alone at midnight, then the
  // locale's short forms.
  for (const QString& format :
       {dateFormat + QStringLiteral(" HH:mm:ss"), dateFormat + QStringLiteral(" HH:mm")}) {
    dt = locale.toDateTime(t, format);
    if (dt.isValid()) break;
  }
  if (!dt.isValid()) {
    const QDate d = locale.toDate(t, dateFormat);
    if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
  }
  if (!dt.isValid()) dt = locale.toDateTime(t, QLocale::ShortFormat);
  if (!dt.isValid()) {
    const QDate d = locale.toDate(t, QLocale::ShortFormat);
    if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
  }
  if (!dt.isValid()) return std::nullopt;
  // Days from day zero plus the fraction of the day, e.g. noon on day 3 gives 3.5.
  return static_cast<double>(dayZero().daysTo(dt.date())) +
         dt.time().msecsSinceStartOfDay() / 86400000.0;
}

int CompareAsNumbers(const QStringList& list, int a, int b) {
  // An unreadable item sorts as the system-missing value.
  return compareValues(itemNumber(list, a).value_or(SystemMissingValue),
                       itemNumber(list, b).value_or(SystemMissingValue));
}

int CompareAsDateTimes(const QStringList& list, int a, int b) {
  return compareValues(ParseDateTimeText(list.value(a)).value_or(SystemMissingValue),
                       ParseDateTimeText(list.value(b)).value_or(SystemMissingValue));
}

// --- Adding labels ----------------------------------------------------------------------------

bool VarHasLabelsByName(const QString& name) {
  const int index = FindVariableIndex(name);
  // Throws for an unknown name, where VarHasLabels returns false for a bad index.
  if (index < 0) throw std::out_of_range("Variable not found: " + name.toStdString());
  return VarHasLabels(index);
}

QString GetOrAddValueLabel(int index, const QString& label) {
  const QString trimmed = label.trimmed();
  // A known label gives its value text; GetLabelValue returns the label itself when nothing
  // matched, so equality means the label is new.
  const QString existing = GetLabelValue(trimmed, index);
  if (existing != trimmed) return existing;
  VariableList& list = variableList();
  if (index < 0 || index >= list.size())
    throw std::out_of_range("Variable index out of range: " + std::to_string(index));
  // Written to the owner's table, so every sharer sees the new label; e.g. with codes 0, 1 and 3
  // taken the new code is 2.
  ValueLabelTable& table = list[list.labelOwner(index)].ValueLabels;
  // Codes 0 .. size cannot all be taken, so one is always free.
  int code = 0;
  while (table.contains(code)) ++code;
  table.add(code, trimmed);
  return QString::number(code);
}

void SetValueLabel(const QString& name, int code, const QString& label) {
  VariableInfo* info = FindVariableInfo(name);
  if (!info) throw std::out_of_range("Variable not found: " + name.toStdString());
  // Sets the variable's own table, not its owner's.
  info->ValueLabels.set(code, label);
}

QString ReadValueLabelFromVlb(XbaseTable& table, const QString& fieldName, const QString& label,
                              const QString& defaultValue) {
  const int field = table.fieldIndex(fieldName);
  // Only types 2, 3 and 6 have labels read; every other case returns defaultValue.
  if (field < 0 || !isFieldFormatted(table.field(field).typeCode())) return defaultValue;
  const QString path = existingFileNoCase(ChangeFileExt(table.filePath(), QStringLiteral(".VLB")));
  if (path.isEmpty()) return defaultValue;
  const QStringList lines = LoadListFromFile(path);
  const QString header = fieldName + QLatin1Char('\t');
  const QString quoted = QLatin1Char('\'') + label + QLatin1Char('\'');
  // The header is the first line containing the name followed by a TAB; the label search starts on
  // the line after it.
  qsizetype i = 0;
  while (i < lines.size() && !lines[i].contains(header)) ++i;
  for (++i; i < lines.size(); ++i) {
    const QString& line = lines[i];
    // A TAB marks the next variable's header, which ends this block.
    if (line.contains(QLatin1Char('\t'))) break;  // the next variable's block
    // The label must appear quoted, e.g. 'Yes'; the text before " =" is returned as the value.
    if (line.contains(quoted)) {
      const qsizetype equals = line.indexOf(QStringLiteral(" ="));
      return equals < 0 ? line : line.left(equals);
    }
  }
  // Also reached when no header was found, as i then runs past the last line.
  return defaultValue;
}

}  // namespace vx
