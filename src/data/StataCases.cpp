/*
 * StataCases adapts a TStataObj to the program's case access. It maps Stata variable types to the
 * program's field types, turns stored missing codes and Stata dates into the program's values on
 * read, and sends writes through the object's save calls. A refused save throws StataFileError.
 * addVariables rebuilds the file under a scratch name with the new variables and then copies it
 * over the original. InstallStataBackend registers the factory, value label and filtered count
 * hooks, which reach the open object through the data module only when its backend is 2.
 */
#include "data/StataCases.h"

#include <QFile>
#include <cmath>

#include "data/CaseCountStatus.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Folders.h"
#include "services/MissingValues.h"

namespace vx {

namespace {

// The day offset is added to Stata day counts, and milliseconds are divided by kMsPerDay to get
// days. Example: a daily 10.7 gives floor 10 + 21916 = 21926; a datetime of 43200000 gives 0.5 +
// 21916 = 21916.5.
constexpr double kStataDayOffset = 21916.0;
constexpr double kMsPerDay = 86400000.0;

// Only dates with a %td or %-td format are floored and shifted; other date formats are returned as
// read.
bool isDaily(const TVarInfo& v) {
  return v.vformat.contains(QLatin1String("%td")) || v.vformat.contains(QLatin1String("%-td"));
}

StataCases* openCases() {
  TDM& dm = DM();
  // Gives null unless the Stata backend (2) holds data, and also when that data is not a
  // StataCases.
  if (dm.DataBackend != 2 || !dm.StataData) return nullptr;
  return dynamic_cast<StataCases*>(dm.StataData.get());
}

}  // namespace

void StataCases::open(const QString& path) { obj.OpenStataFile(path); }

void StataCases::skip(int count) {
  // Stops early at the end of the file, so fewer than `count` records may be passed.
  for (int i = 0; i < count && !obj.StataEof; ++i) obj.Next();
}

const TVarInfo& StataCases::info(int index) const {
  // Every accessor calls info first, even where it discards the result, so that a bad index throws
  // with the file name and index before any read or write.
  if (index < 0 || index >= obj.NbVar)
    throw StataFileError(
        QStringLiteral("%1: no variable number %2").arg(obj.StataFilename).arg(index));
  return obj.varList[size_t(index)];
}

QStringList StataCases::fieldNames() const {
  QStringList names;
  obj.GetVarList(names);
  return names;
}

int StataCases::fieldType(int index) const {
  switch (info(index).VarType) {
    case vtString:
      return ftWideString;
    case vtStringL:
      return ftMemo;
    case vtbyte:
    case vtSmallInt:
    case vtLongInt:
      return ftInteger;
    case vtFloat:
    case vtDouble:
      return ftFloat;
    case vtDate:
      return ftDate;
    case vtDateTime:
      return ftDateTime;
  }
  // Types not listed map to 0.
  return 0;
}

QString StataCases::fieldAsString(int index) const {
  info(index);
  return reader().ReadVarAsString(index, false);
}

double StataCases::fieldAsFloat(int index) const {
  const TVarInfo& v = info(index);
  TStataObj& o = reader();
  if (v.VarType == vtString || v.VarType == vtStringL)
    return ParseValueText(o.ReadVarAsString(index)).value_or(SystemMissingValue);
  // The stored missing codes would count as huge numbers: the program's own code stands in.
  if (o.IsMissing(index)) return SystemMissingValue;
  const double value = o.ReadVarAsFloat(index, true);
  if (v.VarType == vtDate && isDaily(v)) return std::floor(value) + kStataDayOffset;
  if (v.VarType == vtDateTime) return value / kMsPerDay + kStataDayOffset;
  return value;
}

int StataCases::fieldAsInteger(int index) const {
  const double value = fieldAsFloat(index);
  // Missing and non-finite values become IntegerMissingCode. A magnitude of at least 2^31 throws,
  // and the rest is truncated toward zero; for example, -2.7 gives -2.
  if (value == SystemMissingValue || !std::isfinite(value)) return IntegerMissingCode;
  if (std::fabs(value) >= 2147483648.0)
    throw StataFileError(QStringLiteral("%1 is out of the integer range").arg(value));
  return int(std::trunc(value));
}

void StataCases::refused(int index, const QString& value) const {
  // Never returns: it always throws, naming the variable and the refused text.
  throw StataFileError(
      QStringLiteral("%1: \"%2\" cannot be stored in this variable").arg(info(index).vname, value));
}

void StataCases::setFieldAsString(int index, const QString& value) {
  info(index);
  if (!obj.SaveAsString(index, value)) refused(index, value);
}

void StataCases::setFieldAsInteger(int index, int value) {
  const TVarInfo& v = info(index);
  bool ok;
  if (v.VarType == vtDate || v.VarType == vtDateTime)
    ok = value == IntegerMissingCode ? obj.SaveMissing(index) : obj.SaveAsDate(index, value);
  else
    ok = obj.SaveAsInteger(index, value);
  if (!ok) refused(index, QString::number(value));
}

void StataCases::setFieldAsFloat(int index, double value) {
  const TVarInfo& v = info(index);
  bool ok;
  if (v.VarType == vtDate || v.VarType == vtDateTime)
    ok = obj.SaveAsDate(index, value);
  else if (v.VarType == vtString || v.VarType == vtStringL)
    ok = obj.SaveAsString(index, value == SystemMissingValue ? QString() : FormatValueText(value));
  else
    ok = obj.SaveAsDouble(index, value);
  if (!ok) refused(index, FormatValueText(value));
}

void StataCases::setFieldAsDocument(int index, const QString& text) {
  setFieldAsString(index, text);
}

void StataCases::clearField(int index) {
  info(index);
  obj.SaveMissing(index);
}

bool StataCases::setFiltered(bool on) {
  // Turning the filter off always succeeds; turning it on returns ApplyFilter's result.
  if (!on) {
    obj.isFiltered = false;
    return true;
  }
  return obj.ApplyFilter();
}

bool StataCases::hasValueLabelList(const QString& name) const {
  return obj.AllLabelLists.count(name) > 0;
}

void StataCases::addVariables(const std::vector<NewVariable>& variables, bool withValueLabels,
                              const QString& labelListName, const QStringList& newLabels) {
  // New names are trimmed and passed through FixStataName. An existing variable with the same name
  // is left out of the copy, so the new definition replaces it.
  QStringList newNames;
  for (const NewVariable& n : variables) {
    QString name = n.name.trimmed();
    TStataObj::FixStataName(name);
    newNames << name;
  }
  const QString target = obj.StataFilename;
  const QString folder = programFolders().WorkFolder.isEmpty() ? TStataObj::WorkFileFolder()
                                                               : programFolders().WorkFolder;
  const QString newFile = folder + (folder.endsWith(u'/') ? "" : "/") + QStringLiteral("new.dta");
  {
    TStataObj scratch;
    scratch.CreateStataFile(newFile, obj.StataVersion);
    std::vector<int> kept;
    // Kept variables take scratch positions 0..kept.size()-1 in their old order, and the new
    // variables follow them. The copy loop below relies on this when it writes to position j.
    for (int i = 0; i < obj.NbVar; ++i)
      if (!newNames.contains(obj.varList[size_t(i)].vname)) {
        scratch.AddVariable(obj.varList[size_t(i)]);
        kept.push_back(i);
      }
    scratch.CopyLabelLists(obj.AllLabelLists);
    // The new labels get codes 1, 2, 3, … in list order.
    for (int i = 0; i < newLabels.size(); ++i) scratch.AddLabel(labelListName, i + 1, newLabels[i]);
    for (size_t k = 0; k < variables.size(); ++k) {
      const NewVariable& n = variables[k];
      const QChar letter = n.type.trimmed().isEmpty() ? QChar() : n.type.trimmed()[0].toUpper();
      if (letter == u'B' || letter == u'D' || letter == u'F') {
        scratch.AddVariable(newNames[int(k)], n.label, vtDouble);
      } else if (letter == u'C') {
        scratch.AddVariable(newNames[int(k)], n.label, vtString, std::max(1, n.size));
      } else if (letter == u'I') {
        scratch.AddVariable(newNames[int(k)], n.label, vtLongInt);
        if (withValueLabels && !labelListName.isEmpty())
          scratch.AssociateLabelList(newNames[int(k)], labelListName);
      }
    }
    scratch.StoreHeader(0);
    // Every case, whatever the filter; values copied as stored, long strings as text.
    const bool wasFiltered = obj.isFiltered;
    // The filter is lifted so that every record is copied, and it is restored on both success and
    // failure. A failure also removes the scratch file and rethrows.
    obj.isFiltered = false;
    try {
      for (qint64 c = 1; c <= obj.NbRecords; ++c) {
        obj.GoToRecord(c);
        scratch.Append();
        for (size_t j = 0; j < kept.size(); ++j) {
          const int i = kept[j];
          // Long strings are copied as text and every other type as its stored bytes.
          if (obj.varList[size_t(i)].VarType == vtStringL)
            scratch.SaveAsString(int(j), obj.ReadVarAsString(i));
          else
            scratch.SetCellBytes(int(j), obj.CellBytes(i));
        }
        scratch.Post(true);
      }
    } catch (...) {
      obj.isFiltered = wasFiltered;
      QFile::remove(newFile);
      throw;
    }
    obj.isFiltered = wasFiltered;
    scratch.FinalizeStataFile(true);
    scratch.CloseStataFile();
  }
  const QString filter = obj.Filter;
  const bool wasFiltered = obj.isFiltered;
  obj.CloseStataFile();
  // When the copy over the target fails, the original is reopened before the error is thrown. On
  // success the filter text is restored and reapplied if it was on.
  if (!CopyFileReplace(newFile, target)) {
    obj.OpenStataFile(target);
    throw StataFileError(QStringLiteral("%1 cannot be written").arg(target));
  }
  QFile::remove(newFile);
  obj.OpenStataFile(target);
  obj.Filter = filter;
  if (wasFiltered) obj.ApplyFilter();
}

void InstallStataBackend() {
  setStataDataFactory([] { return std::make_unique<StataCases>(); });
  // Gives an empty list when no Stata file is open, the position is out of range or the variable's
  // label list does not exist.
  setStataValueLabelSource([](int position) {
    std::vector<ValueLabel> labels;
    TStataObj* o = OpenStataData();
    if (!o || position < 0 || position >= o->NbVar) return labels;
    const auto it = o->AllLabelLists.find(o->varList[size_t(position)].valueLabelName);
    if (it == o->AllLabelLists.end()) return labels;
    for (const VLabels& l : it->second) labels.push_back({double(l.vlNum), l.vlName});
    return labels;
  });
  // Without an open Stata file the count is 0.
  StataFilteredCaseCount() = [] {
    TStataObj* o = OpenStataData();
    return o ? int(o->NbRecordFiltered) : 0;
  };
}

TStataObj* OpenStataData() {
  StataCases* cases = openCases();
  return cases ? &cases->obj : nullptr;
}

void SaveOpenStataData() {
  // Saves only when a Stata file is open and has a file name.
  if (TStataObj* o = OpenStataData(); o && !o->StataFilename.isEmpty()) o->SaveStataFile();
}

}  // namespace vx
