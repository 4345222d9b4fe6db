/*
 * Supplies the data window's logic: button states from user rights, the rows of the structure
 * grid, lists of candidate and weight variables, column widths and transform menus, and a table
 * model over the case table, plus commands that delete cases or variables and load document files
 * into a document field. The model reads each shown record straight from the case table's file
 * through a row-to-record map built in reload, so it must be reloaded whenever cases, filter or
 * order change. Cell edits and document loading go through DM(), so they follow DataBackend.
 * Structure changes close the case table, restructure it, reopen it and then re-read variables and
 * case descriptor, in that order.
 */
#include "data/DataWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <algorithm>

#include "data/CaseDescriptor.h"
#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Name of the record id field: the structure grid, the variable candidates and the data grid's
// columns all leave it out.
const QString kRecordId = QStringLiteral("R3C_N0");

// Keeps the busy cursor on for the lifetime of the object, so it is cleared again when a command
// leaves by an exception.
struct BusyCursor {
  BusyCursor() { interaction().setBusyCursor(true); }
  ~BusyCursor() { interaction().setBusyCursor(false); }
};

// Field types whose content is text: they go to the text-variable candidates unless they hold a
// picture.
bool isTextFieldType(int type) {
  return type == ftString || type == ftBlob || type == ftMemo || type == ftWideString;
}

// Day 0 of the stored day numbers, built once: day 1 is 31 Dec 1899, day 2 is 1 Jan 1900.
const QDate& dayZero() {
  static const QDate zero(1899, 12, 30);
  return zero;
}

}  // namespace

// --- Controls ----------------------------------------------------------------------------------

DataDlgButtonStates DataDlgButtonStatesFor(int currentFieldType) {
  // Most buttons need an open project and a right; the variable buttons and the case buttons
  // depend on rights only.
  const bool open = ProjectIsOpen();
  DataDlgButtonStates s;
  s.SaveFileBtn = open && UserHasRight(21);
  s.SaveAsBtn = s.ExportBtn = open && UserHasRight(17);
  s.FilterBtn = s.RunBtn = open;
  s.ProjectPropBtn = open && UserHasRight(1);
  s.DescriptorBtn = s.VarPropertiesBtn = open && UserHasRight(15);
  // Statistics stays off while the current field is a document.
  s.StatisticsBtn = open && !IsDocumentFieldType(currentFieldType);
  s.AddVarBtn = s.RemoveBtn = s.ReorderBtn = UserHasRight(3);
  s.TransformBtn = UserHasRight(3) || UserHasRight(15);
  s.AppendCasesBtn = s.DeleteCasesBtn = UserHasRight(2);
  s.FindDuplicates = UserHasRight(2) || UserHasRight(3);
  s.isAllowEdit = UserHasRight(15);
  s.SpreadsheetBtn = open && UserHasRight(15) && DM().DataBackend == 1;  // not over Stata data
  s.RunKolpandBtn = open && UserHasRight(17);
  // Editing documents needs the general edit right 15 and right 4 as well.
  s.documentEditing = s.isAllowEdit && UserHasRight(4);
  return s;
}

// --- Structure grid ----------------------------------------------------------------------------

QString StructureTypeText(int fieldType, bool ownLabels) {
  switch (fieldType) {
    case ftString:
      return QStringLiteral("String");
    case ftInteger:
      // An integer variable with its own value labels is shown as nominal; types not listed give
      // an empty text.
      return ownLabels ? QStringLiteral("Nominal") : QStringLiteral("Integer");
    case ftBoolean:
      return QStringLiteral("Boolean");
    case ftFloat:
      return QStringLiteral("Float");
    case ftDate:
      return QStringLiteral("Date");
    case ftDateTime:
      return QStringLiteral("Date time");
    case ftBlob:
    case ftMemo:
      return QStringLiteral("Document");
    case ftWideString:
      return QStringLiteral("WString");
    default:
      return QString();
  }
}

QString MissingValuesText(int variableIndex) {
  const VariableInfo& v = variableList()[variableIndex];
  QStringList parts;
  // Each non-empty missing value is shown through GetValueLabel; with Missing1 "9" and Missing3
  // "99" the text has two parts joined by "; ".
  for (const QString* m : {&v.Missing1, &v.Missing2, &v.Missing3})
    if (!m->isEmpty()) parts << GetValueLabel(*m, variableIndex, false);
  return parts.join(QStringLiteral("; "));
}

QString FormatValueLabels(int variableIndex) {
  VariableList& list = variableList();
  // A variable without labels of its own shows the list of the variable it takes its labels from.
  const int owner =
      list[variableIndex].ValueLabels.empty() ? list.labelOwner(variableIndex) : variableIndex;
  QStringList lines;
  ListValueLabels(list[owner].Name, lines, true, true);
  // Drops everything up to the first TAB of each listed line; a line without TAB stays whole,
  // since indexOf gives -1 and mid(0) keeps it all.
  for (QString& line : lines) line = line.mid(line.indexOf(QLatin1Char('\t')) + 1);
  return lines.join(QStringLiteral("; "));
}

std::vector<StructureRow> BuildStructureRows() {
  std::vector<StructureRow> rows;
  VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i) {
    const VariableInfo& v = list[i];
    if (v.Name == kRecordId) continue;
    StructureRow row;
    // Keeps the index into the variable list, so rows after the skipped record id still point at
    // the right variable.
    row.variableIndex = i;
    row.name = v.Name;
    row.type = StructureTypeText(v.FieldType, !v.ValueLabels.empty());
    row.description = v.ShortDesc;
    row.missing = MissingValuesText(i);
    row.values = FormatValueLabels(i);
    rows.push_back(row);
  }
  return rows;
}

VariableCandidates SplitVariableCandidates() {
  VariableCandidates c;
  for (const auto& item : variableList()) {
    const VariableInfo& v = *item;
    if (v.Name == kRecordId) continue;
    // A blob with 10 decimals counts as a picture and goes to the independent candidates, not to
    // the text ones.
    const bool picture = v.FieldType == ftBlob && v.NbDec == 10;
    if (isTextFieldType(v.FieldType) && !picture)
      c.text << v.Name;
    else
      c.independent << v.Name;
  }
  return c;
}

QStringList WeightVariableEntries() {
  QStringList entries{QStringLiteral("None")};
  TDM& dm = DM();
  for (const auto& item : variableList()) {
    // The type comes from the open data source; a variable the source lacks gives type 0 and is
    // left out, so "None" is always the first entry.
    const int type = dm.GetFieldType(item->Name);
    if (type == ftInteger || type == ftSmallint || type == ftWord || type == ftFloat)
      entries << item->Name;
  }
  return entries;
}

// --- Data grid ---------------------------------------------------------------------------------

bool IsDocumentFieldType(int fieldType) { return fieldType == ftBlob || fieldType == ftMemo; }

bool IsNumericFieldType(int fieldType) {
  return fieldType == ftSmallint || fieldType == ftInteger || fieldType == ftWord ||
         fieldType == ftFloat;
}

int DataColumnWidth(const ColumnSizeInput& column, const TextWidthFunction& width) {
  // A width remembered for the column wins over any computed one.
  if (column.remembered > 0) return column.remembered;
  int w = width(column.fieldName, true, 9);
  // The name's width plus 10, but at least 60: a name 40 wide gives 60, one 70 wide gives 80.
  w = w < 50 ? 60 : w + 10;
  switch (column.fieldType) {
    case ftString:
    case ftWideString:
      // Strings get 6 per character of field size: a 30-character field is at least 180 wide.
      w = std::max(w, 6 * column.fieldSize);
      break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
      // Numeric columns are made wide enough for their widest value label at size 8 plus 10.
      for (const QString& label : column.labels) w = std::max(w, width(label, false, 8) + 10);
      break;
    case ftDate:
      w = std::max(w, 80);
      break;
    case ftDateTime:
      w = std::max(w, 120);
      break;
    default:
      break;
  }
  // However long the name, labels or size, no column is wider than 500.
  return std::min(w, 500);
}

TransformMenu TransformItemsFor(int fieldType, bool hasLabels) {
  TransformMenu m;
  auto with = [&m](std::initializer_list<const char*> items, bool recode) {
    for (const char* item : items) m.items << QString::fromLatin1(item);
    // String and numeric menus allow recoding; date and document menus do not, and an unknown type
    // keeps the menu's default.
    m.recodeEnabled = recode;
  };
  switch (fieldType) {
    case ftString:
    case ftWideString:
      // "&&" in a caption shows as a single "&" in a Qt menu.
      with({"String -> Document", "String -> Nominal/Ordinal", "String -> Numeric",
            "String -> Date", "String -> Date && Time"},
           true);
      break;
    case ftInteger:
    case ftSmallint:
    case ftWord:
      if (hasLabels)
        with({"Nominal -> String", "Nominal -> Date", "Nominal -> Date && Time"}, true);
      else
        with({"Integer -> Float", "Integer -> String", "Integer -> Date",
              "Integer -> Nominal/Ordinal", "Binning..."},
             true);
      break;
    case ftFloat:
      with({"Float -> Integer", "Float -> String", "Float -> Date && Time", "Float -> Date",
            "Float -> Nominal/Ordinal", "Binning..."},
           true);
      break;
    case ftDate:
      with({"Date -> String", "Date -> Nominal/Ordinal", "Transform Date && Time..."}, false);
      break;
    case ftDateTime:
      with({"Date -> String", "Transform Date && Time..."}, false);
      break;
    case ftBlob:
      with({"Document -> String", "Transform Document...", "RichText -> Plain Text"}, false);
      break;
    case ftMemo:
      with({"String -> Document", "Transform Document..."}, false);
      break;
    default:
      break;
  }
  // "Compute Number..." and "Concatenate..." are always there.
  m.items << QStringLiteral("Compute Number...") << QStringLiteral("Concatenate...");
  return m;
}

int TransformItemCode(const QString& caption) {
  // The codes are not unique across menus ("Float -> Integer" and "String -> Date && Time" both
  // give 1), so the caller must know which menu the caption came from.
  static const QHash<QString, int> codes = {
      {"String -> Nominal/Ordinal", 3}, {"String -> Document", 5},
      {"Float -> Integer", 1},          {"Float -> String", 6},
      {"Float -> Nominal/Ordinal", 3},  {"Integer -> Float", 2},
      {"Integer -> String", 7},         {"Integer -> Nominal/Ordinal", 3},
      {"Nominal -> String", 4},         {"Date -> String", 8},
      {"Date -> Nominal/Ordinal", 3},   {"Float -> Date", 10},
      {"Float -> Date && Time", 12},    {"Integer -> Date", 11},
      {"RichText -> Plain Text", 20},   {"String -> Date", 0},
      {"String -> Date && Time", 1},    {"Nominal -> Date", 100},
      {"Nominal -> Date && Time", 101},
  };
  // A caption not in the table gives -1.
  return codes.value(caption, -1);
}

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Empties the model without touching the case table.
void DataGridModel::clear() {
  beginResetModel();
  columns_.clear();
  records_.clear();
  rows_ = 0;
  identity_ = false;
  endResetModel();
}

void DataGridModel::reload() {
  beginResetModel();
  columns_.clear();
  records_.clear();
  rows_ = 0;
  identity_ = false;
  XbaseTable& table = DM().Table1;
  // Columns and rows are only built over the case table of an open project; otherwise the grid
  // stays empty.
  if (ProjectIsOpen() && DM().DataBackend == 1 && table.active()) {
    for (int i = 0; i < table.fieldCount(); ++i) {
      const DbfField& f = table.field(i);
      if (f.name.compare(kRecordId, Qt::CaseInsensitive) == 0) continue;
      // Each column keeps the table's field index, so the skipped record id does not shift later
      // columns against the file.
      columns_.push_back({i, f.name, int(f.typeCode()), f.length(), FindVariableIndex(f.name)});
    }
    // Rows count as filtered only when the filter is on and has an expression.
    filtered_ = table.filtered() && !table.filter().isEmpty();
    const std::uint32_t physical = table.file().recordCount();
    // The map can be skipped only when nothing is filtered, the order is the natural one and every
    // physical record is counted.
    if (!filtered_ && table.indexOrder() == 0 && table.recordCount() == int(physical)) {
      // Nothing hidden and the natural order: row r is record r + 1, nothing to walk.
      identity_ = true;
      rows_ = int(physical);
    } else {
      // Otherwise walks the table once and stores the record number of each visible row; with 100
      // physical records and 40 filtered out, 60 numbers are kept.
      const std::uint32_t current = table.recNo();
      // Controls are off during the walk so bound views don't follow every step, and the current
      // record is restored afterwards.
      table.disableControls();
      records_.reserve(size_t(std::max(0, table.recordCount())));
      for (table.first(); !table.eof(); table.next()) records_.push_back(table.recNo());
      if (current > 0) table.goTo(current);
      table.enableControls();
      rows_ = int(records_.size());
    }
  }
  endResetModel();
}

int DataGridModel::rowCount(const QModelIndex& parent) const {
  // A flat table: no index has children.
  return parent.isValid() ? 0 : rows_;
}

int DataGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QString DataGridModel::fieldName(int column) const {
  return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)].name : QString();
}

int DataGridModel::fieldType(int column) const {
  return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)].type : 0;
}

int DataGridModel::fieldSize(int column) const {
  return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)].size : 0;
}

std::uint32_t DataGridModel::recordAt(int row) const {
  // 0 means no record, for any row out of range.
  if (row < 0 || row >= rows_) return 0;
  // With the identity map row 4 is record 5.
  return identity_ ? std::uint32_t(row) + 1 : records_[size_t(row)];
}

int DataGridModel::rowOfRecord(std::uint32_t recno) const {
  // The identity map answers directly; otherwise the record is searched for row by row, and -1
  // means it isn't shown.
  if (identity_) return recno >= 1 && int(recno) <= rows_ ? int(recno) - 1 : -1;
  const auto it = std::find(records_.begin(), records_.end(), recno);
  return it == records_.end() ? -1 : int(it - records_.begin());
}

QString DataGridModel::cellText(int row, int column) const {
  const std::uint32_t recno = recordAt(row);
  if (recno == 0 || column < 0 || column >= int(columns_.size())) return QString();
  const Column& c = columns_[size_t(column)];
  const XbaseTable& table = DM().Table1;
  const DbfTable& file = table.file();
  // Reads the record's bytes directly from the file, so painting a cell never moves the table's
  // current record.
  const uchar* rec = file.record(recno);
  const DbfField& f = table.field(c.field);
  if (IsDocumentFieldType(c.type))
    return file.isEmpty(rec, f) ? QStringLiteral("[document]") : QStringLiteral("[DOCUMENT]");
  // Null non-numeric fields show nothing; numeric ones handle null in their own case below.
  if (file.isNull(rec, f) && !IsNumericFieldType(c.type)) return QString();
  switch (c.type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat: {
      if (file.isNull(rec, f)) return QString();
      const double v = file.number(rec, f);
      if (c.variable >= 0) {
        const QString label = GetValueLabel(FormatValueText(v), c.variable, false);
        // A value label is shown only when one exists and differs from the plain value text.
        if (!label.isEmpty() && label != FormatValueText(v)) return label;
      }
      if (c.type == ftFloat) {
        // Float decimals come from the variable when it is known, else from the field definition.
        const int decimals = c.variable >= 0 ? variableList()[c.variable].NbDec : f.decimals;
        return QString::number(v, 'f', decimals);
      }
      // Integer types show the value cut to a whole number.
      return QString::number(qint64(v));
    }
    case ftBoolean:
      return file.logical(rec, f) ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate:
    case ftDateTime: {
      const double v = file.dayNumber(rec, f);
      // Day number 0 stands for no date and shows nothing.
      if (v == 0) return QString();
      const QDate d = dayZero().addDays(qint64(std::floor(v)));
      QString text = d.toString(table.dateFormat);
      if (c.type == ftDateTime) {
        // The day's fraction becomes milliseconds: 45000.75 gives 64800000, shown as 18:00:00; the
        // modulo keeps a fraction rounded up to a full day at 00:00:00.
        const int ms = int(std::llround((v - std::floor(v)) * 86400000.0)) % 86400000;
        text += u' ' + QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("HH:mm:ss"));
      }
      return text;
    }
    default:
      return file.text(rec, f);
  }
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Any exception while reading gives an empty value, so one bad record doesn't stop painting the
  // grid.
  try {
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return cellText(index.row(), index.column());
      case Qt::TextAlignmentRole: {
        const int type = fieldType(index.column());
        const Column& c = columns_[size_t(index.column())];
        const bool labelled = c.variable >= 0 && VarHasOwnLabels(c.name);
        if (IsDocumentFieldType(type)) return int(Qt::AlignCenter);
        // Integer, small integer and float columns align right unless their values show as labels.
        if ((type == ftInteger || type == ftSmallint || type == ftFloat) && !labelled)
          return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
      }
      case Qt::ForegroundRole:
        // Texts starting with "http", in any case, are drawn in blue.
        if (cellText(index.row(), index.column())
                .startsWith(QLatin1String("http"), Qt::CaseInsensitive))
          return QColor(Qt::blue);
        return {};
      case Qt::BackgroundRole:
        // Every cell is tinted while rows are filtered and a valid filter colour is set.
        if (filtered_ && filterColour_.isValid()) return filterColour_;
        return {};
      default:
        return {};
    }
  } catch (const std::exception&) {
    return {};
  }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Row headers number the rows from 1, not the record numbers.
    if (role == Qt::DisplayRole) return QString::number(section + 1);
    return {};
  }
  if (section < 0 || section >= int(columns_.size())) return {};
  if (role == Qt::DisplayRole) return columns_[size_t(section)].name;
  if (role == Qt::ToolTipRole) {
    const QString label = GetVariableLabel(columns_[size_t(section)].name, true);
    return label.isEmpty() ? QVariant() : QVariant(label);
  }
  return {};
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Cells are editable only when editing is switched on, and document cells never are.
  if (editable_ && index.isValid() && !IsDocumentFieldType(fieldType(index.column())))
    f |= Qt::ItemIsEditable;
  return f;
}

void DataGridModel::storeCell(int row, int column, const QString& text) {
  const std::uint32_t recno = recordAt(row);
  if (recno == 0) return;
  const Column& c = columns_[size_t(column)];
  TDM& dm = DM();
  // Makes the cell's record current through DM(), which dispatches on DataBackend, before putting
  // it in edit mode.
  dm.GoToRecord(int(recno));
  dm.EditRecord();
  try {
    const QString trimmed = text.trimmed();
    // A blank or all-space entry clears the field.
    if (trimmed.isEmpty()) {
      dm.ClearField(c.name);
    } else if (c.type == ftSmallint || c.type == ftInteger) {
      // An entry for an integer field may be a value label; GetLabelValueByName gives the value to
      // store.
      dm.SetFieldAsString(c.name, GetLabelValueByName(trimmed, c.name));
    } else if (c.type == ftFloat) {
      const QString value = GetLabelValueByName(trimmed, c.name);
      const auto number = ParseValueText(value);
      // A float entry that isn't a number after label look-up fails the edit.
      if (!number) throw std::runtime_error(("Not a number: " + value).toStdString());
      dm.SetFieldAsFloat(c.name, *number);
    } else {
      // Other field types get the text as typed, not trimmed.
      dm.SetFieldAsString(c.name, text);
    }
    dm.PostRecord();
  } catch (...) {
    // Any failure cancels the edit so the record isn't left in edit mode, then goes on to the
    // caller.
    dm.CancelRecord();
    throw;
  }
  // The project counts as modified only after a successful post.
  programState().ProjectModified = true;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  try {
    storeCell(index.row(), index.column(), value.toString());
  } catch (const std::exception&) {
    // Only a successful store sends dataChanged.
    return false;  // the cell keeps what it held
  }
  Q_EMIT dataChanged(index, index);
  return true;
}

// --- Commands ----------------------------------------------------------------------------------

void ReopenDataTable() {
  TDM& dm = DM();
  // Indexes are dropped before the file is opened again; the variable list and the case descriptor
  // are then read from the reopened table.
  dm.Table1.dropIndexes();
  dm.OpenDataFile(projectState().DataFileName);
  ReloadVariableListFromDM();
  caseDescriptor().ReadCaseDescriptor();
}

namespace {

void packCaseTable() {
  XbaseTable& table = DM().Table1;
  const QString path = table.filePath();
  // The case table has to be closed before the file is opened directly for writing and packed;
  // reopening goes through OpenDataFile, which announces the opened table.
  table.close();
  {
    DbfTable file;
    file.open(path, DbfTable::Access::ReadWrite, true);
    file.pack();
    file.close();
  }
  DM().OpenDataFile(path);
}

}  // namespace

bool DeleteCurrentCase() {
  TDM& dm = DM();
  // Only an open case table of an open project, a user with right 2 and a current record allow
  // deleting.
  if (!ProjectIsOpen() || !UserHasRight(2) || dm.DataBackend != 1 || !dm.Table1.active() ||
      dm.Table1.recNo() == 0)
    return false;
  const QString name = caseDescriptor().GetDescNo();
  // Declining the question returns false with nothing changed.
  if (!AskYesNo(QStringLiteral("Do you want to delete the case %1?").arg(name))) return false;
  dm.Table1.deleteRecord();
  packCaseTable();
  programState().ProjectModified = true;
  programState().ResultsOutOfDate = true;
  return true;
}

void DeleteCases(const std::vector<std::uint32_t>& records) {
  TDM& dm = DM();
  if (records.empty()) return;
  dm.DisableDataControls();
  try {
    // All records are marked deleted before the single pack, since packing renumbers the records
    // that follow and later numbers would point at other cases.
    for (std::uint32_t recno : records) {
      dm.Table1.goTo(recno);
      dm.Table1.deleteRecord();
    }
    packCaseTable();
  } catch (...) {
    // Controls are re-enabled whether deleting succeeds or fails.
    dm.EnableDataControls();
    throw;
  }
  dm.EnableDataControls();
  programState().ProjectModified = true;
}

QStringList RememberLabelSharing() {
  QStringList lines;
  VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i) {
    const int link = list[i].LinkTo;
    // Variables that share no labels, or whose link is out of range, are not remembered.
    if (link < 0 || link >= list.size()) continue;
    // Stores the sharing by name, "sharer TAB owner", because indexes change when the table is
    // restructured.
    lines << list[i].Name + QLatin1Char('\t') + list[link].Name;
  }
  return lines;
}

void RestoreLabelSharing(const QStringList& lines) {
  VariableList& list = variableList();
  for (const QString& line : lines) {
    const int sharer = FindVariableIndex(line.section(QLatin1Char('\t'), 0, 0));
    // A sharer no longer in the list is skipped; the owner is looked up again by name.
    if (sharer < 0) continue;
    list[sharer].LinkTo = FindVariableIndex(line.section(QLatin1Char('\t'), 1));
  }
}

void DeleteVariables(const QStringList& names) {
  if (names.isEmpty()) return;
  TDM& dm = DM();
  const bool wasFiltered = dm.IsFiltered();
  bool off = false;
  // The filter is switched off for the restructure and switched on again at the end only if it was
  // on before.
  dm.SetFiltered(off);
  BusyCursor busy;
  // Label sharing is taken before the structure changes, while the old indexes are still valid.
  const QStringList sharing = RememberLabelSharing();
  try {
    dm.DisableDataControls();
    dm.CloseDataTable();
    dm.RestructureTable(QString(), names.join(QLatin1Char(';')), QString());
    dm.EnableDataControls();
    // The project window's reopen is preferred; without it the case table is reopened here.
    if (dm.ReopenDatafile)
      dm.ReopenDatafile();
    else
      ReopenDataTable();
  } catch (...) {
    // RestructureTable leaves its progress window open, so it is closed on failure too before the
    // exception goes on.
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  ProgramState& p = programState();
  for (const QString& name : names) {
    // Deleted variables are also removed from the chosen independent and text variables.
    p.ChosenIndependentVariables.removeAll(name);
    p.ChosenTextVariables.removeAll(name);
  }
  RestoreLabelSharing(sharing);
  SaveVariableList();
  SaveValueLabelFile();
  p.ProjectModified = true;
  bool restore = wasFiltered;
  if (restore) dm.SetFiltered(restore);
  interaction().showProgress(QString(), false, 0);
}

QString CleanDocumentVariableName(const QString& typed) {
  // Upper case, leading digits dropped, then at most 10 characters: "12abc" gives "ABC".
  QString name = typed.toUpper();
  while (!name.isEmpty() && name[0].isDigit()) name.remove(0, 1);
  return name.left(10).trimmed();
}

QString IsDocumentFileName(const QString& text, const QString& packageFolder) {
  const QString name = text.trimmed();
  if (name.isEmpty()) return QString();
  const QString extension = QFileInfo(name).suffix().toUpper();
  // The list is framed by dots so an extension must match whole: "DOC" finds ".DOC." but doesn't
  // match inside ".DOCX.".
  if (extension.isEmpty() ||
      !QStringLiteral(".DOCX.DOC.TXT.PDF.HTM.HTML.RTF.").contains(u'.' + extension + u'.'))
    return QString();
  constexpr qint64 kMaxDocumentBytes = 100LL * 1024 * 1024;
  QStringList candidates{name};
  // A relative name is tried as given first, then inside the package folder.
  if (QFileInfo(name).isRelative() && !packageFolder.isEmpty())
    candidates << QDir(packageFolder).filePath(name);
  for (const QString& candidate : candidates) {
    const QFileInfo info(candidate);
    // Only a regular file that isn't a symbolic link and holds at most 100 MiB is accepted; the
    // result is its absolute path, or empty.
    if (info.isFile() && !info.isSymLink() && info.size() <= kMaxDocumentBytes)
      return info.absoluteFilePath();
  }
  return QString();
}

QString LoadDocumentFileText(const QString& path) {
  const QString extension = QFileInfo(path).suffix().toUpper();
  if (extension == u"PDF") return ExtractPdfText(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = file.readAll();
  // RTF bytes are kept as RTF text, read as Latin-1.
  if (extension == u"RTF") return QString::fromLatin1(bytes);  // stored as RTF
  // Plain text is decoded according to whether the project is a legacy one.
  if (extension == u"TXT") return DecodeListText(bytes, projectState().LegacyProject);
  if (extension == u"HTM" || extension == u"HTML") {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(bytes));
    return document.toPlainText();
  }
  // Other extensions go through the installed document reader; with none installed the text is
  // empty.
  if (wordDocumentReader()) {
    try {
      return wordDocumentReader()(path);
    } catch (const std::exception&) {
      return QString();  // a damaged file leaves the case's document empty
    }
  }
  return QString();
}

std::function<QString(const QString& path)>& wordDocumentReader() {
  // A single reader for the whole program, empty until some code assigns one through this
  // reference.
  static std::function<QString(const QString&)> reader;
  return reader;
}

int FilenamesToDocuments(const QString& source, const QString& target) {
  TDM& dm = DM();
  if (!dm.FieldExists(target)) {
    dm.DisableDataControls();
    dm.CloseDataTable();
    // A missing target is first added as a binary field with 10, the table reopened, so the loop
    // below can write into it.
    dm.RestructureTable(target + QStringLiteral(",BINARY,10"), QString(), QString());
    dm.EnableDataControls();
    if (dm.ReopenDatafile)
      dm.ReopenDatafile();
    else
      ReopenDataTable();
  }
  const QString folder = QFileInfo(projectState().ProjectFileName).absolutePath();
  int loaded = 0;
  // At least 1, so the percentage never divides by zero on an empty source.
  const int total = std::max(1, dm.GetRecordCount());
  int done = 0;
  dm.DisableDataControls();
  try {
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
      ++done;
      const QString path = IsDocumentFileName(dm.GetFieldAsString(source), folder);
      if (path.isEmpty()) continue;
      // The progress only moves on cases whose source names a usable document file.
      interaction().showProgress(QStringLiteral("Loading documents"), false, done * 100 / total);
      const QString text = LoadDocumentFileText(path);
      // A file giving no text leaves the case untouched.
      if (text.isEmpty()) continue;
      dm.EditRecord();
      dm.SetFieldAsDocument(target, text);
      dm.PostRecord();
      ++loaded;
    }
  } catch (...) {
    dm.EnableDataControls();
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  dm.EnableDataControls();
  interaction().showProgress(QString(), false, 0);
  // Returns the number of cases given a document; results count as out of date even when none were
  // loaded.
  if (loaded > 0) programState().ProjectModified = true;
  programState().ResultsOutOfDate = true;
  return loaded;
}

std::vector<bool> CheckedValueItems(const QStringList& items, const QString& values) {
  std::vector<bool> checked;
  // Semicolons frame both the list and each item so "1" doesn't match "10": values "1;10" give
  // ";1;10;", which holds ";1;" and ";10;".
  const QString framed = u';' + values + u';';
  for (const QString& item : items) checked.push_back(framed.contains(u';' + item + u';'));
  return checked;
}

QString JoinCheckedValues(const QStringList& items, const std::vector<bool>& checked) {
  QStringList chosen;
  for (qsizetype i = 0; i < items.size(); ++i)
    if (size_t(i) < checked.size() && checked[size_t(i)]) chosen << items[i];
  return chosen.join(u';');
}

}  // namespace vx
