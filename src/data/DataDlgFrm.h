#pragma once
// TDataDlg, the project window docked in the main window's Data page: the project commands on
// top, the "Data Editor" page (the grid of the cases with the document editor below it) and the
// "Structure" page (the grid of the variables with the variable commands).
//
// Commands whose windows belong to other parts of the program come through dataWindowCommands();
// a command left empty is hidden, never shown dead.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

#include "data/DataWindow.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QTextEdit;
class QTimer;
class QToolBar;
class QUrl;

namespace vx {

// Commands of the project window that other windows provide.
struct DataWindowCommands {
  std::function<void()> Analyze;             // the main window's variable choice
  std::function<void()> Export;              // project data export
  std::function<void()> ProjectProperties;   // project properties dialog
  std::function<void()> Filter;              // the main window's case filter command
  std::function<void()> Descriptor;          // the case descriptor dialog
  std::function<void()> Spreadsheet;         // spreadsheet editor
  std::function<void()> HandOverStatistics;  // the data to the statistics program
  std::function<void()> Duplicates;          // duplicate finder
  // "Append" > "Documents...": new cases from document files; true when cases were added.
  std::function<bool()> AddDocuments;
  std::function<void()> AppendFromDataFile;
  std::function<void()> Monitoring;
  std::function<bool()> NewVariables;     // variable definition dialog; true on OK
  std::function<void()> AppendVariables;  // variables from another file, matched by key
  std::function<void(const QString& variable)> VariableProperties;
  std::function<void(const QString& variable)> VariableStatistics;
  std::function<void()> Classify;
  std::function<void()> AIAssistant;
  // Transform items by caption: the variable and the item's code (TransformItemCode).
  std::map<QString, std::function<void(const QString& variable, int code)>> Transforms;
};
DataWindowCommands& dataWindowCommands();

// Saving and printing the grids of the project window's tools; the shared grid output lives
// above this library. A button whose service is empty stays hidden.
struct DataGridOutput {
  std::function<bool(const QString& title, QTableView* grid)> saveGrid;
  std::function<bool(const QString& title, QTableView* grid)> printGrid;
};
DataGridOutput& dataGridOutput();

class TDataDlg : public QWidget {
  Q_OBJECT
 public:
  explicit TDataDlg(QWidget* parent = nullptr);
  ~TDataDlg() override;

  // Docks the window into a page of the main window (filling it).
  void Attach(QWidget* page);
  void RefreshButtons();
  void FillStructureGrid();
  void FixAllColumnGrid(bool resetWidths);
  void FixColumnGrid(int column);
  void FixColumnSize(int column);
  void FixColumnAlignments();
  void HideRecordID();
  void FullRefreshDataGrid();
  void ReopenDatafile();
  void StoreEditedDocument();
  // The page control shows the open project; UnbindDataGrid hides it.
  void BindDataGrid();
  void UnbindDataGrid();

  // Handlers.
  void Current1Click();
  void DeleteMultiple();
  void RemoveBtnClick();
  void ReorderBtnClick();
  void FilenameDocuments1Click();
  void Documents1Click();
  void AddNewVariables();
  void openCellLink(const QModelIndex& index);
  void sortByColumn(int column);

  // The variable of the Structure grid's current row (empty when none).
  QString currentVariable() const;
  DataGridModel* gridModel() const { return model_; }
  int rememberedWidth(const QString& field) const;

  // Opens a link of a cell (QDesktopServices by default).
  std::function<void(const QUrl&)> openUrl;

  QWidget* Panel1 = nullptr;
  QPushButton *OpenFileBtn = nullptr, *SaveFileBtn = nullptr, *SaveAsBtn = nullptr,
              *NewFile = nullptr, *RunBtn = nullptr, *ExportBtn = nullptr,
              *ProjectPropBtn = nullptr;
  // The recent projects, under the small button beside "Open".
  QToolButton* ReopenBtn = nullptr;
  QMenu* MRU1 = nullptr;
  void FillMRU();
  QTabWidget* DataNotebook = nullptr;
  QWidget* PageData = nullptr;
  QWidget* PageStructure = nullptr;
  QPushButton *AppendCasesBtn = nullptr, *DeleteCasesBtn = nullptr, *FindDuplicates = nullptr,
              *FilterBtn = nullptr, *DescriptorBtn = nullptr, *VarOperationBtn = nullptr,
              *SpreadsheetBtn = nullptr, *RunKolpandBtn = nullptr;
  QCheckBox* isAllowEdit = nullptr;
  QTableView* Datagrid = nullptr;
  QSplitter* Splitter1 = nullptr;
  QWidget* WPPanel = nullptr;
  QToolBar* WPToolbar1 = nullptr;
  QTextEdit* DBRichMemo1 = nullptr;
  QPushButton *RemoveBtn = nullptr, *VarPropertiesBtn = nullptr, *TransformBtn = nullptr,
              *StatisticsBtn = nullptr, *AddVarBtn = nullptr, *ReorderBtn = nullptr,
              *ClassifyBtn = nullptr, *AIAssistant2 = nullptr;
  QTableWidget* StructureGrid = nullptr;
  QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr, *DatagridMenu = nullptr,
        *AddVarPopup = nullptr, *TransformPopup = nullptr;
  QTimer* DelayedCloseMemoEdit = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildTopPanel();
  void buildDataPage();
  void buildStructurePage();
  void buildMenus();
  void installHooks();
  void dropDown(QPushButton* button, QMenu* menu);
  void fillTransformPopup();
  void currentCellChanged(const QModelIndex& current, const QModelIndex& previous);
  void openDocumentEditor(int column);
  void closeDocumentEditor();
  void applyCommandVisibility();
  std::uint32_t currentRecord() const;

  DataGridModel* model_ = nullptr;
  std::map<QString, int> widths_;  // remembered column widths (the columns' Tag)
  bool documentEdited_ = false;
  bool loadingDocument_ = false;
  QString documentField_;
  std::uint32_t documentRecord_ = 0;
  QAction* currentCaseAction_ = nullptr;
};

// The project window of this run (null before it is created).
TDataDlg* DataDlg();

}  // namespace vx
