#pragma once
// What the project window shows and does, without its widgets: the controls that the project
// state and the user's rights enable, the Structure grid's texts, the data grid's column widths,
// cell texts and model, the items of the Transform menu, and the case and variable commands
// (deleting cases and variables, documents from file names).
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

// --- Controls ----------------------------------------------------------------------------------

struct DataDlgButtonStates {
  bool SaveFileBtn = false, SaveAsBtn = false, ExportBtn = false, FilterBtn = false, RunBtn = false,
       ProjectPropBtn = false, DescriptorBtn = false, VarPropertiesBtn = false,
       StatisticsBtn = false, AddVarBtn = false, RemoveBtn = false, ReorderBtn = false,
       TransformBtn = false, AppendCasesBtn = false, DeleteCasesBtn = false, FindDuplicates = false,
       isAllowEdit = false, SpreadsheetBtn = false, RunKolpandBtn = false;
  // The document editor may be written (with "In-place editing" checked).
  bool documentEditing = false;
};
// By the open project (DataFileName), the user's rights (UserHasRight) and the field type of the
// Structure grid's current variable. Spreadsheet needs right 15, the data hand-over right 17.
DataDlgButtonStates DataDlgButtonStatesFor(int currentFieldType);

// --- Structure grid ----------------------------------------------------------------------------

struct StructureRow {
  QString name, type, description, missing, values;
  int variableIndex = -1;  // in the variable list
};
// "String", "Integer" ("Nominal" with own labels), "Boolean", "Float", "Date", "Date time",
// "Document", "WString"; empty for other types.
QString StructureTypeText(int fieldType, bool ownLabels);
// Declared missing values joined by "; ", each as its label or itself.
QString MissingValuesText(int variableIndex);
// The labels (own, else the owner's) in ascending order of value, joined by "; ".
QString FormatValueLabels(int variableIndex);
// One row per variable of the list except R3C_N0.
std::vector<StructureRow> BuildStructureRows();

// Variables a user may choose: texts (strings, documents that are not pictures, memos, wide
// strings) and the others (independent variables), in list order without R3C_N0.
struct VariableCandidates {
  QStringList text, independent;
};
VariableCandidates SplitVariableCandidates();
// "None" and every integer or floating-point variable.
QStringList WeightVariableEntries();

// --- Data grid ---------------------------------------------------------------------------------

// Width of a text in pixels, in Tahoma of the size, bold or not.
using TextWidthFunction = std::function<int(const QString& text, bool bold, int pointSize)>;
struct ColumnSizeInput {
  QString fieldName;
  int fieldType = 0;
  int fieldSize = 0;
  QStringList labels;  // own value labels of a numeric variable
  int remembered = 0;  // width kept in the column's Tag (0: not sized yet)
};
// TDataDlg.FixColumnSize: the remembered width, else measured and capped at 500.
int DataColumnWidth(const ColumnSizeInput& column, const TextWidthFunction& width);

// Field types.
bool IsDocumentFieldType(int fieldType);  // blob or memo
bool IsNumericFieldType(int fieldType);   // small integer, integer, word, float

// TransformPopup: the items shown for a variable and whether "Recode..." is enabled.
struct TransformMenu {
  QStringList items;  // captions, in menu order
  bool recodeEnabled = false;
};
TransformMenu TransformItemsFor(int fieldType, bool hasLabels);
// The code an item hands to its dialog (-1 for items without one).
int TransformItemCode(const QString& caption);

// The project's cases as the data grid shows them: the cases that pass the case filter in the
// order in force, R3C_N0 left out. Rows are read only when shown.
class DataGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataGridModel(QObject* parent = nullptr);

  // Rebuilds columns and the row-to-record map (after open, filter, sort or structure changes).
  void reload();
  void clear();
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  QString fieldName(int column) const;
  int fieldType(int column) const;
  int fieldSize(int column) const;
  std::uint32_t recordAt(int row) const;
  int rowOfRecord(std::uint32_t recno) const;  // -1 when not shown
  void setEditable(bool on) { editable_ = on; }
  void setFilterColour(const QColor& colour) { filterColour_ = colour; }

  // The text a cell shows.
  QString cellText(int row, int column) const;
  // Stores an edited cell: a label of a labelled integer becomes its value, an empty text
  // clears the field. Throws what the data module throws.
  void storeCell(int row, int column, const QString& text);

 private:
  struct Column {
    int field = 0;  // in the table
    QString name;
    int type = 0;
    int size = 0;
    int variable = -1;  // in the variable list
  };
  std::vector<Column> columns_;
  std::vector<std::uint32_t> records_;  // empty with identity: row r is record r + 1
  bool identity_ = false;
  int rows_ = 0;
  bool editable_ = false;
  bool filtered_ = false;
  QColor filterColour_;
};

// --- Commands ----------------------------------------------------------------------------------

// Reopens the case table after a structure change and rebuilds the variable list and the case
// descriptor (the core steps of TDataDlg.ReopenDatafile).
void ReopenDataTable();

// Deletes the current case after asking once, naming it by its descriptor (right 2 needed);
// the table is packed. False when nothing was deleted.
bool DeleteCurrentCase();
// Deletes the cases with these physical record numbers and packs the table.
void DeleteCases(const std::vector<std::uint32_t>& records);

// "name TAB owner name" for every variable sharing another's labels.
QStringList RememberLabelSharing();
// Points each remembered sharer still present at its owner by name (-1 when the owner went).
void RestoreLabelSharing(const QStringList& lines);
// TDelVarDlg.Execute after the dialog: the fields go, the variable list is rebuilt with the
// sharing kept by name, saved, and the project marked modified; the filter switch is kept.
void DeleteVariables(const QStringList& names);

// The typed name of a document variable as the dialog keeps it: upper case, leading digits
// dropped, at most 10 characters, trimmed.
QString CleanDocumentVariableName(const QString& typed);

// The existing file a file-name text names (as given or relative to the package folder) when
// its extension is one of .DOCX .DOC .TXT .PDF .HTM .HTML .RTF and it is a regular file of at
// most 100 MB; empty otherwise.
QString IsDocumentFileName(const QString& text, const QString& packageFolder);
// The text stored for a document file; empty when the kind cannot be read here.
QString LoadDocumentFileText(const QString& path);
// Word-processor files (".DOCX", ".DOC") into the text stored as a document; the import library
// sets it when it is built in. Empty: such files stay unread. A reader may throw.
std::function<QString(const QString& path)>& wordDocumentReader();
// Fills the document variable `target` (added when missing) from the files named by `source`;
// the number of documents loaded.
int FilenamesToDocuments(const QString& source, const QString& target);

// TSelectValuesDlg: the items checked for a value list ("a;c"), and the result of the checks.
std::vector<bool> CheckedValueItems(const QStringList& items, const QString& values);
QString JoinCheckedValues(const QStringList& items, const std::vector<bool>& checked);

}  // namespace vx
