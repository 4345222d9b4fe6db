/*
 * Builds and runs the data window. It has a top row of project buttons with a reopen menu, and a
 * tab widget, hidden until a table is bound, that holds the case grid, a text panel for documents
 * beneath it, and the structure grid listing the variables. The structure grid's current row is
 * the variable that most commands act on, and the case grid's context menu moves that row to the
 * clicked column before the menu shows. Commands of other windows come from dataWindowCommands():
 * an unset command hides its button or menu item, and CallCommand turns their failures into
 * messages. Hooks in projectPackageHooks() and the data module let the package bind, unbind,
 * refresh and save through this window, and the destructor clears them. Edits in the document
 * panel are held in memory and written by StoreEditedDocument before cell changes, saves, closing
 * and structural commands.
 */
#include "data/DataDlgFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "data/CaseCountStatus.h"
#include "data/CaseDescriptor.h"
#include "data/CaseFilter.h"
#include "data/DataEditing.h"
#include "data/DataModule.h"
#include "data/DelMultipleFrm.h"
#include "data/DelVarFrm.h"
#include "data/FindDuplicatesFrm.h"
#include "data/JoinAddFrm.h"
#include "data/NewDocVarFrm.h"
#include "data/NewFileFrm.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/SpreadsheetFrm.h"
#include "data/TransformVarFrm.h"
#include "data/VarOrderFrm.h"
#include "data/VarPropertiesFrm.h"
#include "data/VarStatisticsFrm.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

QPointer<TDataDlg>& theDataDlg() {
  // A QPointer becomes null when the window is destroyed, so DataDlg() then returns nullptr rather
  // than a dangling pointer.
  static QPointer<TDataDlg> window;
  return window;
}

int tahomaWidth(const QString& text, bool bold, int pointSize) {
  // Handed to DataColumnWidth as its measuring function: the pixel width of the text in a Tahoma
  // font of the given size and weight.
  QFont font(QStringLiteral("Tahoma"), pointSize);
  font.setBold(bold);
  return QFontMetrics(font).horizontalAdvance(text);
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QAction* action(QMenu* menu, const QString& name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  return a;
}

// A labelled integer column edits through a drop-down of its labels.
class LabelDelegate : public QStyledItemDelegate {
 public:
  LabelDelegate(DataGridModel* model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const QString name = model_->fieldName(index.column());
    const int type = model_->fieldType(index.column());
    if ((type == ftInteger || type == ftSmallint) && VarHasOwnLabels(name)) {
      auto* box = new QComboBox(parent);
      box->setObjectName(QStringLiteral("LabelEditor"));
      QStringList labels;
      GetValueLabelList(name, labels, true);
      box->addItems(labels);
      // At most 30 labels are visible at once; the rest scroll.
      box->setMaxVisibleItems(30);
      return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // A cell text that matches no label gives index -1, which leaves the drop-down with no
      // selection.
      box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // The chosen label's text is written as the edit value, so the model receives text rather
      // than a coded number.
      model->setData(index, box->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  DataGridModel* model_;
};

// Runs a command of another window; its failure is reported, never passed on to the event loop.
template <class F, class... A>
void CallCommand(const F& command, A&&... args) {
  // An unset std::function is skipped, so a button whose command is missing does nothing.
  if (!command) return;
  // Only std::exception is caught; a throw of any other type still leaves the command.
  try {
    command(std::forward<A>(args)...);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace

DataGridOutput& dataGridOutput() {
  // Function-local statics, created on first use and shared by every caller.
  static DataGridOutput output;
  return output;
}

DataWindowCommands& dataWindowCommands() {
  static DataWindowCommands commands;
  return commands;
}

TDataDlg* DataDlg() { return theDataDlg().data(); }

TDataDlg::TDataDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DataDlg"));
  // Registered first, so that the commands installed below, which call DataDlg(), find this
  // window.
  theDataDlg() = this;
  openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // buildTopPanel must come before installHooks, because FillMRU uses MRU1 and ReopenBtn. Both
  // pages must come before buildMenus, whose actions click buttons on the two pages and whose
  // visibility pass touches all of them.
  buildTopPanel();
  layout->addWidget(Panel1);
  DataNotebook = new QTabWidget(this);
  DataNotebook->setObjectName(QStringLiteral("DataNotebook"));
  layout->addWidget(DataNotebook, 1);
  buildDataPage();
  buildStructurePage();
  buildMenus();
  DataNotebook->setCurrentIndex(0);
  // The notebook stays hidden until BindDataGrid shows it for an open table.
  DataNotebook->setVisible(false);
  installHooks();
  // The variable definition dialog belongs to this window's own commands.
  DataWindowCommands& commands = dataWindowCommands();
  // Each default is installed only when no command is set yet, so a command set earlier by another
  // part of the program is kept.
  if (!commands.NewVariables)
    commands.NewVariables = [] {
      TNewFileForm dialog(DataDlg());
      return dialog.exec() == QDialog::Accepted;
    };
  InstallDataExchangeCommands(commands);
  if (!commands.VariableProperties)
    commands.VariableProperties = [](const QString& variable) {
      TVarPropertiesDlg dialog(DataDlg());
      dialog.LoadLabels(variable);
      dialog.exec();
    };
  if (commands.Transforms.empty()) InstallTransformCommands();
  if (!commands.Duplicates) commands.Duplicates = RunDuplicateFinder;
  if (!commands.Spreadsheet) commands.Spreadsheet = RunSpreadsheetEditor;
  if (!commands.VariableStatistics) commands.VariableStatistics = RunVariableStatistics;
  // Visibility is applied again now that the defaults are in place.
  applyCommandVisibility();
  RefreshButtons();
}

TDataDlg::~TDataDlg() {
  // Cleared so that the project package and the data module stop calling into a destroyed window.
  ProjectPackageHooks& h = projectPackageHooks();
  h.BindDataGrid = nullptr;
  h.UnbindDataGrid = nullptr;
  h.FixAllColumnGrid = nullptr;
  h.RefreshButtons = nullptr;
  h.SaveOpenDocument = nullptr;
  h.FillMRU = nullptr;
  DM().ReopenDatafile = nullptr;
}

void TDataDlg::installHooks() {
  ProjectPackageHooks& h = projectPackageHooks();
  h.BindDataGrid = [this] { BindDataGrid(); };
  h.UnbindDataGrid = [this] { UnbindDataGrid(); };
  h.FixAllColumnGrid = [this] { FixAllColumnGrid(false); };
  h.RefreshButtons = [this] { RefreshButtons(); };
  h.SaveOpenDocument = [this] { StoreEditedDocument(); };
  h.FillMRU = [this] { FillMRU(); };
  DM().ReopenDatafile = [this] { ReopenDatafile(); };
  FillMRU();
}

void TDataDlg::FillMRU() {
  // Rebuilt from scratch. Each entry captures its path by value, so a later rebuild does not
  // change what an existing action opens.
  MRU1->clear();
  for (const QString& path : RecentProjectEntries()) {
    QAction* item = MRU1->addAction(path);
    connect(item, &QAction::triggered, this, [path] {
      try {
        ReopenFile(path);
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    });
  }
  // The reopen arrow is disabled while the list is empty.
  ReopenBtn->setEnabled(!MRU1->isEmpty());
}

void TDataDlg::buildTopPanel() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* row = new QHBoxLayout(Panel1);
  OpenFileBtn = button("OpenFileBtn", tr("Open"), Panel1);
  SaveFileBtn = button("SaveFileBtn", tr("Save"), Panel1);
  SaveAsBtn = button("SaveAsBtn", tr("Save as"), Panel1);
  NewFile = button("NewFile", tr("New"), Panel1);
  ExportBtn = button("ExportBtn", tr("Export"), Panel1);
  RunBtn = button("RunBtn", tr("Analyze"), Panel1);
  ProjectPropBtn = button("ProjectPropBtn", tr("Properties"), Panel1);
  ReopenBtn = new QToolButton(Panel1);
  ReopenBtn->setObjectName(QStringLiteral("ReopenBtn"));
  ReopenBtn->setToolTip(tr("Reopen"));
  ReopenBtn->setArrowType(Qt::DownArrow);
  ReopenBtn->setPopupMode(QToolButton::InstantPopup);
  MRU1 = new QMenu(ReopenBtn);
  MRU1->setObjectName(QStringLiteral("MRU1"));
  ReopenBtn->setMenu(MRU1);
  row->addWidget(OpenFileBtn);
  row->addWidget(ReopenBtn);
  for (QPushButton* b : {SaveFileBtn, SaveAsBtn, NewFile, ExportBtn, RunBtn, ProjectPropBtn})
    row->addWidget(b);
  row->addStretch(1);
  // Wraps a handler so that any std::exception is shown as an error instead of reaching the Qt
  // event loop.
  auto guarded = [](auto work) {
    return [work] {
      try {
        work();
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    };
  };
  connect(OpenFileBtn, &QPushButton::clicked, this, guarded([] { OpenFileBtnClick(); }));
  // The document panel's edits are written before saving, so the saved project includes them.
  connect(SaveFileBtn, &QPushButton::clicked, this, guarded([this] {
            StoreEditedDocument();
            SaveFileBtnClick();
          }));
  connect(SaveAsBtn, &QPushButton::clicked, this, guarded([this] {
            StoreEditedDocument();
            SaveAsBtnClick();
          }));
  connect(NewFile, &QPushButton::clicked, this, guarded([] { NewFileClick(); }));
  connect(RunBtn, &QPushButton::clicked, this, [] { CallCommand(dataWindowCommands().Analyze); });
  connect(ExportBtn, &QPushButton::clicked, this, [] { CallCommand(dataWindowCommands().Export); });
  connect(ProjectPropBtn, &QPushButton::clicked, this, [this] {
    CallCommand(dataWindowCommands().ProjectProperties);
    // Button states are recomputed after the properties command.
    RefreshButtons();
  });
}

void TDataDlg::buildDataPage() {
  PageData = new QWidget(DataNotebook);
  PageData->setObjectName(QStringLiteral("PageData"));
  DataNotebook->addTab(PageData, tr("Data Editor"));
  auto* layout = new QVBoxLayout(PageData);
  auto* row = new QHBoxLayout;
  AppendCasesBtn = button("AppendCasesBtn", tr("Append"), PageData);
  DeleteCasesBtn = button("DeleteCasesBtn", tr("Delete"), PageData);
  FindDuplicates = button("FindDuplicates", tr("Duplicates"), PageData);
  FilterBtn = button("FilterBtn", tr("Filter"), PageData);
  DescriptorBtn = button("DescriptorBtn", tr("Descriptor"), PageData);
  VarOperationBtn = button("VarOperationBtn", tr("Variables"), PageData);
  SpreadsheetBtn = button("SpreadsheetBtn", tr("Spreadsheet"), PageData);
  RunKolpandBtn = button("RunKolpandBtn", tr("Statistics"), PageData);
  isAllowEdit = new QCheckBox(tr("In-place editing"), PageData);
  isAllowEdit->setObjectName(QStringLiteral("isAllowEdit"));
  for (QWidget* w : std::initializer_list<QWidget*>{AppendCasesBtn, DeleteCasesBtn, FindDuplicates,
                                                    FilterBtn, DescriptorBtn, VarOperationBtn,
                                                    SpreadsheetBtn, RunKolpandBtn, isAllowEdit})
    row->addWidget(w);
  row->addStretch(1);
  layout->addLayout(row);

  Splitter1 = new QSplitter(Qt::Vertical, PageData);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  layout->addWidget(Splitter1, 1);
  Datagrid = new QTableView(Splitter1);
  Datagrid->setObjectName(QStringLiteral("Datagrid"));
  model_ = new DataGridModel(this);
  Datagrid->setModel(model_);
  Datagrid->setItemDelegate(new LabelDelegate(model_, Datagrid));
  // Any key starts editing, so the Ctrl+D deletion is caught in eventFilter before the grid sees
  // it.
  Datagrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  QFont gridFont = Datagrid->font();
  gridFont.setPointSize(9);
  Datagrid->setFont(gridFont);
  QFont headerFont = gridFont;
  headerFont.setBold(true);
  Datagrid->horizontalHeader()->setFont(headerFont);
  // Row height is the 9-point font's height plus 6 pixels of padding.
  Datagrid->verticalHeader()->setDefaultSectionSize(Datagrid->fontMetrics().height() + 6);
  WPPanel = new QWidget(Splitter1);
  WPPanel->setObjectName(QStringLiteral("WPPanel"));
  auto* panel = new QVBoxLayout(WPPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  WPToolbar1 = new QToolBar(WPPanel);
  WPToolbar1->setObjectName(QStringLiteral("WPToolbar1"));
  DBRichMemo1 = new QTextEdit(WPPanel);
  DBRichMemo1->setObjectName(QStringLiteral("DBRichMemo1"));
  DBRichMemo1->setReadOnly(true);
  DBRichMemo1->setLineWrapMode(QTextEdit::WidgetWidth);
  WPToolbar1->addAction(tr("Undo"), DBRichMemo1, &QTextEdit::undo);
  WPToolbar1->addAction(tr("Redo"), DBRichMemo1, &QTextEdit::redo);
  panel->addWidget(WPToolbar1);
  panel->addWidget(DBRichMemo1, 1);
  // The document panel starts collapsed, so the grid gets the whole height.
  Splitter1->setSizes({1, 0});
  // Single-shot, 100 ms. It is started when the cell moves off a document column and stopped when
  // the cell moves onto a blob one, so passing across a column neither closes nor reopens the
  // panel.
  DelayedCloseMemoEdit = new QTimer(this);
  DelayedCloseMemoEdit->setObjectName(QStringLiteral("DelayedCloseMemoEdit"));
  DelayedCloseMemoEdit->setSingleShot(true);
  DelayedCloseMemoEdit->setInterval(100);
  connect(DelayedCloseMemoEdit, &QTimer::timeout, this, [this] { closeDocumentEditor(); });

  connect(DBRichMemo1, &QTextEdit::textChanged, this, [this] {
    // loadingDocument_ is set while code replaces the panel's text, so only the user's typing
    // marks the document as edited.
    if (!loadingDocument_) documentEdited_ = true;
  });
  connect(Datagrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            currentCellChanged(current, previous);
          });
  connect(Datagrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // Ctrl+click on a cell tries to open the cell's text as a web link.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) openCellLink(index);
  });
  connect(Datagrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int column) { sortByColumn(column); });
  connect(Datagrid->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int size) {
            // A column the user sized keeps its width until the widths are reset (the
            // window's own sizing blocks this signal).
            widths_[model_->fieldName(column)] = size;
          });
  // Toggling in-place editing recomputes the model's editability and the document panel's
  // read-only state.
  connect(isAllowEdit, &QCheckBox::toggled, this, [this](bool) { RefreshButtons(); });

  // Both filters serve eventFilter: key events come from the view itself and mouse releases from
  // its viewport.
  Datagrid->installEventFilter(this);
  Datagrid->viewport()->installEventFilter(this);

  connect(FilterBtn, &QPushButton::clicked, this, [this] {
    // After a filter change the grid is reloaded, and results, phrases and word vectors are marked
    // for recomputation.
    CallCommand(dataWindowCommands().Filter);
    FullRefreshDataGrid();
    ProgramState& p = programState();
    p.ResultsOutOfDate = true;
    p.PhrasesExtracted = false;
    p.WordVectorsOutOfDate = true;
  });
  connect(DescriptorBtn, &QPushButton::clicked, this,
          [] { CallCommand(dataWindowCommands().Descriptor); });
  connect(SpreadsheetBtn, &QPushButton::clicked, this, [this] {
    CallCommand(dataWindowCommands().Spreadsheet);
    FullRefreshDataGrid();
  });
  connect(RunKolpandBtn, &QPushButton::clicked, this,
          [] { CallCommand(dataWindowCommands().HandOverStatistics); });
  connect(FindDuplicates, &QPushButton::clicked, this, [this] {
    // The grid is reloaded after the duplicates command; the remembered column widths are kept.
    CallCommand(dataWindowCommands().Duplicates);
    FixAllColumnGrid(false);
    programState().ResultsOutOfDate = true;
  });
}

void TDataDlg::buildStructurePage() {
  PageStructure = new QWidget(DataNotebook);
  PageStructure->setObjectName(QStringLiteral("PageStructure"));
  DataNotebook->addTab(PageStructure, tr("Structure"));
  auto* layout = new QVBoxLayout(PageStructure);
  auto* row = new QHBoxLayout;
  RemoveBtn = button("RemoveBtn", tr("Delete"), PageStructure);
  VarPropertiesBtn = button("VarPropertiesBtn", tr("Properties"), PageStructure);
  TransformBtn = button("TransformBtn", tr("Transform"), PageStructure);
  StatisticsBtn = button("StatisticsBtn", tr("Statistics"), PageStructure);
  AddVarBtn = button("AddVarBtn", tr("Add"), PageStructure);
  ReorderBtn = button("ReorderBtn", tr("Reorder"), PageStructure);
  ClassifyBtn = button("ClassifyBtn", tr("Classify"), PageStructure);
  AIAssistant2 = button("AIAssistant2", tr("AI Assistant"), PageStructure);
  for (QPushButton* b : {RemoveBtn, VarPropertiesBtn, TransformBtn, StatisticsBtn, AddVarBtn,
                         ReorderBtn, ClassifyBtn, AIAssistant2})
    row->addWidget(b);
  row->addStretch(1);
  layout->addLayout(row);
  // Five columns filled by FillStructureGrid; the grid is read-only and selects one whole row at a
  // time.
  StructureGrid = new QTableWidget(0, 5, PageStructure);
  StructureGrid->setObjectName(QStringLiteral("StructureGrid"));
  StructureGrid->setHorizontalHeaderLabels(
      {tr("Name"), tr("Type"), tr("Description"), tr("Missing Values"), tr("Values")});
  StructureGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  StructureGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  StructureGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StructureGrid->verticalHeader()->setVisible(false);
  QFont font = StructureGrid->font();
  font.setPointSize(9);
  StructureGrid->setFont(font);
  layout->addWidget(StructureGrid, 1);
  // The button states depend on the selected variable's type.
  connect(StructureGrid, &QTableWidget::currentCellChanged, this, [this] { RefreshButtons(); });

  connect(RemoveBtn, &QPushButton::clicked, this, [this] { RemoveBtnClick(); });
  connect(ReorderBtn, &QPushButton::clicked, this, [this] { ReorderBtnClick(); });
  connect(VarPropertiesBtn, &QPushButton::clicked, this, [this] {
    const QString variable = currentVariable();
    if (variable.isEmpty()) return;
    CallCommand(dataWindowCommands().VariableProperties, variable);
    ProgramState& p = programState();
    // After the properties command, names no longer found as variables drop out of the chosen
    // independent and text variables.
    for (QStringList* chosen : {&p.ChosenIndependentVariables, &p.ChosenTextVariables})
      chosen->removeIf([](const QString& name) { return FindVariableIndex(name) < 0; });
    FillStructureGrid();
    FixAllColumnGrid(false);
    p.ProjectModified = true;
    p.ResultsOutOfDate = true;
  });
  connect(StatisticsBtn, &QPushButton::clicked, this, [this] {
    const QString variable = currentVariable();
    if (!variable.isEmpty()) CallCommand(dataWindowCommands().VariableStatistics, variable);
    HideRecordID();
  });
  auto refused = [] {
    ShowMessageText(QStringLiteral("Variable transformation and creation not allowed!"));
  };
  connect(ClassifyBtn, &QPushButton::clicked, this, [refused] {
    // Classification needs both right 3 and right 15. The data grid menu enables its item with
    // either right, but that item clicks this button and so still meets this check.
    if (UserHasRight(3) && UserHasRight(15))
      CallCommand(dataWindowCommands().Classify);
    else
      refused();
  });
  connect(AIAssistant2, &QPushButton::clicked, this, [refused] {
    if (UserHasRight(3) && UserHasRight(15))
      CallCommand(dataWindowCommands().AIAssistant);
    else
      refused();
  });
}

void TDataDlg::buildMenus() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  connect(action(PopupMenu1, "Documents1", tr("Documents...")), &QAction::triggered, this,
          [this] { Documents1Click(); });
  connect(action(PopupMenu1, "Fromadatafile1", tr("From a data file...")), &QAction::triggered,
          this, [] {
            CallCommand(dataWindowCommands().AppendFromDataFile);
            programState().ResultsOutOfDate = true;
          });
  connect(action(PopupMenu1, "Monitoring1", tr("Monitoring...")), &QAction::triggered, this, [] {
    CallCommand(dataWindowCommands().Monitoring);
    programState().ProjectModified = true;
  });

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  // Kept as a member so that RefreshButtons can enable it together with the delete button.
  currentCaseAction_ = action(PopupMenu2, "Current1", tr("Current Case"));
  currentCaseAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  // A widget-context shortcut on a menu action; in the grid itself, Ctrl+D is handled by
  // eventFilter.
  currentCaseAction_->setShortcutContext(Qt::WidgetShortcut);
  connect(currentCaseAction_, &QAction::triggered, this, [this] { Current1Click(); });
  connect(action(PopupMenu2, "Multiplecases1", tr("Multiple cases...")), &QAction::triggered, this,
          [this] { DeleteMultiple(); });

  AddVarPopup = new QMenu(this);
  AddVarPopup->setObjectName(QStringLiteral("AddVarPopup"));
  connect(action(AddVarPopup, "Newvariables1", tr("New variables...")), &QAction::triggered, this,
          [this] { AddNewVariables(); });
  connect(action(AddVarPopup, "Append1", tr("Append from a file...")), &QAction::triggered, this,
          [] { CallCommand(dataWindowCommands().AppendVariables); });

  TransformPopup = new QMenu(this);
  TransformPopup->setObjectName(QStringLiteral("TransformPopup"));
  connect(TransformPopup, &QMenu::aboutToShow, this, [this] { fillTransformPopup(); });

  DatagridMenu = new QMenu(this);
  DatagridMenu->setObjectName(QStringLiteral("DatagridMenu"));
  // The menu's Properties, Statistics, Spreadsheet, Classify and AI items click the matching
  // buttons, so they share those buttons' checks and refreshes.
  connect(action(DatagridMenu, "Properties1", tr("Properties...")), &QAction::triggered,
          VarPropertiesBtn, &QPushButton::click);
  connect(action(DatagridMenu, "Statistics1", tr("Statistics...")), &QAction::triggered,
          StatisticsBtn, &QPushButton::click);
  QAction* transform = action(DatagridMenu, "Transform1", tr("Transform..."));
  transform->setMenu(TransformPopup);
  connect(action(DatagridMenu, "FilenameDocuments1", tr("Filename -> Document")),
          &QAction::triggered, this, [this] { FilenameDocuments1Click(); });
  connect(action(DatagridMenu, "Spreadsheeteditor1", tr("Spreadsheet editor...")),
          &QAction::triggered, SpreadsheetBtn, &QPushButton::click);
  connect(action(DatagridMenu, "Classify1", tr("Classify...")), &QAction::triggered, ClassifyBtn,
          &QPushButton::click);
  connect(action(DatagridMenu, "AIAssistant1", tr("AI Assistant")), &QAction::triggered,
          AIAssistant2, &QPushButton::click);
  connect(DatagridMenu, &QMenu::aboutToShow, this, [this] {
    // On the data page the Structure grid follows the grid's column.
    if (DataNotebook->currentWidget() == PageData) {
      // Matching by name makes currentVariable(), which reads the structure grid, name the clicked
      // column's variable. The menu's commands and the type check below then act on that variable.
      const QString field = model_->fieldName(Datagrid->currentIndex().column());
      for (int r = 0; r < StructureGrid->rowCount(); ++r)
        if (StructureGrid->item(r, 0) && StructureGrid->item(r, 0)->text() == field)
          StructureGrid->setCurrentCell(r, 0);
    }
    // The Transform, AI and Classify items are enabled with either right 3 or right 15.
    const bool allowed = UserHasRight(3) || UserHasRight(15);
    for (const char* name : {"Transform1", "AIAssistant1", "Classify1"})
      if (auto* a = DatagridMenu->findChild<QAction*>(name)) a->setEnabled(allowed);
    if (auto* a = DatagridMenu->findChild<QAction*>("FilenameDocuments1")) {
      const int type = DM().GetFieldType(currentVariable());
      // Filename -> Document needs right 3 and a string or wide string variable.
      a->setEnabled(UserHasRight(3) && (type == ftString || type == ftWideString));
    }
  });
  Datagrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu opens at the click, mapped from viewport to screen coordinates.
  connect(Datagrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { DatagridMenu->popup(Datagrid->viewport()->mapToGlobal(at)); });

  connect(AppendCasesBtn, &QPushButton::clicked, this,
          [this] { dropDown(AppendCasesBtn, PopupMenu1); });
  connect(DeleteCasesBtn, &QPushButton::clicked, this, [this] {
    programState().LastWorkTableSignature.clear();
    dropDown(DeleteCasesBtn, PopupMenu2);
  });
  connect(AddVarBtn, &QPushButton::clicked, this, [this] { dropDown(AddVarBtn, AddVarPopup); });
  connect(VarOperationBtn, &QPushButton::clicked, this,
          [this] { dropDown(VarOperationBtn, DatagridMenu); });
  connect(TransformBtn, &QPushButton::clicked, this, [this] {
    // popup() returns at once, so the grid refresh below runs as the menu opens rather than after
    // a transform; the transform actions refresh on their own.
    dropDown(TransformBtn, TransformPopup);
    programState().LastWorkTableSignature.clear();
    FixAllColumnGrid(false);
  });
  applyCommandVisibility();
}

void TDataDlg::dropDown(QPushButton* b, QMenu* menu) {
  // The menu opens at the button's top-right corner.
  menu->popup(b->mapToGlobal(QPoint(b->width(), 0)));
}

void TDataDlg::applyCommandVisibility() {
  const DataWindowCommands& c = dataWindowCommands();
  // Each button or menu item shows only when its command is set.
  RunBtn->setVisible(bool(c.Analyze));
  ExportBtn->setVisible(bool(c.Export));
  ProjectPropBtn->setVisible(bool(c.ProjectProperties));
  FilterBtn->setVisible(bool(c.Filter));
  DescriptorBtn->setVisible(bool(c.Descriptor));
  SpreadsheetBtn->setVisible(bool(c.Spreadsheet));
  RunKolpandBtn->setVisible(bool(c.HandOverStatistics));
  FindDuplicates->setVisible(bool(c.Duplicates));
  VarPropertiesBtn->setVisible(bool(c.VariableProperties));
  StatisticsBtn->setVisible(bool(c.VariableStatistics));
  ClassifyBtn->setVisible(bool(c.Classify));
  AIAssistant2->setVisible(bool(c.AIAssistant));
  const auto show = [](QMenu* menu, const char* name, bool visible) {
    if (auto* a = menu->findChild<QAction*>(name)) a->setVisible(visible);
  };
  show(PopupMenu1, "Documents1", bool(c.AddDocuments));
  show(PopupMenu1, "Fromadatafile1", bool(c.AppendFromDataFile));
  show(PopupMenu1, "Monitoring1", bool(c.Monitoring));
  // The Append and Add buttons show when any item of their menus has a command.
  AppendCasesBtn->setVisible(c.AddDocuments || c.AppendFromDataFile || c.Monitoring);
  show(AddVarPopup, "Newvariables1", bool(c.NewVariables));
  show(AddVarPopup, "Append1", bool(c.AppendVariables));
  AddVarBtn->setVisible(c.NewVariables || c.AppendVariables);
  show(DatagridMenu, "Properties1", bool(c.VariableProperties));
  show(DatagridMenu, "Statistics1", bool(c.VariableStatistics));
  show(DatagridMenu, "Transform1", !c.Transforms.empty());
  show(DatagridMenu, "Spreadsheeteditor1", bool(c.Spreadsheet));
  show(DatagridMenu, "Classify1", bool(c.Classify));
  show(DatagridMenu, "AIAssistant1", bool(c.AIAssistant));
  TransformBtn->setVisible(!c.Transforms.empty());
}

void TDataDlg::fillTransformPopup() {
  // Rebuilt each time the menu opens, for the variable selected in the structure grid; with no
  // such variable the menu stays empty.
  TransformPopup->clear();
  const QString variable = currentVariable();
  const int index = FindVariableIndex(variable);
  if (index < 0) return;
  const TransformMenu menu =
      TransformItemsFor(variableList()[index].FieldType, VarHasLabels(index));
  const DataWindowCommands& c = dataWindowCommands();
  for (const QString& caption : menu.items) {
    // Items offered for the variable's type but without an installed command are left out.
    const auto command = c.Transforms.find(caption);
    if (command == c.Transforms.end()) continue;
    QAction* a = TransformPopup->addAction(caption);
    const int code = TransformItemCode(caption);
    // Captures a copy of the command, the variable name and the item's code, so the action works
    // independently of later rebuilds. After it runs, the columns are resized and the project and
    // results are marked as changed.
    connect(a, &QAction::triggered, this, [this, command = command->second, variable, code] {
      CallCommand(command, variable, code);
      FixAllColumnGrid(false);
      FixColumnAlignments();
      programState().ProjectModified = true;
      programState().ResultsOutOfDate = true;
    });
  }
  // Recode is added whenever its command exists. It is enabled only when the menu allows it, is
  // called with code -1, and is followed by no grid refresh here.
  if (const auto recode = c.Transforms.find(QStringLiteral("Recode..."));
      recode != c.Transforms.end()) {
    QAction* a = TransformPopup->addAction(QStringLiteral("Recode..."));
    a->setEnabled(menu.recodeEnabled);
    connect(a, &QAction::triggered, this,
            [command = recode->second, variable] { CallCommand(command, variable, -1); });
  }
}

// --- State ---------------------------------------------------------------------------------------

bool TDataDlg::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+D in the grid deletes the current case.
  if (watched == Datagrid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true consumes the key, so the grid, which edits on any key, does not start an edit
    // with D.
    if (key->key() == Qt::Key_D && (key->modifiers() & Qt::ControlModifier)) {
      Current1Click();
      return true;
    }
  }
  // After a click or a key in the grid the status bar names the current case.
  if ((watched == Datagrid && event->type() == QEvent::KeyRelease) ||
      (watched == Datagrid->viewport() && event->type() == QEvent::MouseButtonRelease))
    ShowRecordPosition();
  return QWidget::eventFilter(watched, event);
}

void TDataDlg::Attach(QWidget* page) {
  if (!page) return;
  // A page without a layout gets one with no margins, so the window fills the page.
  if (!page->layout()) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  setParent(page);
  // Plain widget flags make this a child inside the page rather than a top-level window.
  setWindowFlags(Qt::Widget);
  page->layout()->addWidget(this);
  setAutoFillBackground(true);
  setPalette(page->palette());
  show();
  applyCommandVisibility();
}

QString TDataDlg::currentVariable() const {
  // An empty string when no row is current; callers take that as no variable.
  const int row = StructureGrid->currentRow();
  const QTableWidgetItem* item = row >= 0 ? StructureGrid->item(row, 0) : nullptr;
  return item ? item->text() : QString();
}

void TDataDlg::RefreshButtons() {
  const int index = FindVariableIndex(currentVariable());
  // With no variable selected, the states are computed for type 0.
  const int type = index >= 0 ? variableList()[index].FieldType : 0;
  const DataDlgButtonStates s = DataDlgButtonStatesFor(type);
  SaveFileBtn->setEnabled(s.SaveFileBtn);
  SaveAsBtn->setEnabled(s.SaveAsBtn);
  ExportBtn->setEnabled(s.ExportBtn);
  FilterBtn->setEnabled(s.FilterBtn);
  RunBtn->setEnabled(s.RunBtn);
  ProjectPropBtn->setEnabled(s.ProjectPropBtn);
  DescriptorBtn->setEnabled(s.DescriptorBtn);
  VarPropertiesBtn->setEnabled(s.VarPropertiesBtn);
  StatisticsBtn->setEnabled(s.StatisticsBtn);
  AddVarBtn->setEnabled(s.AddVarBtn);
  RemoveBtn->setEnabled(s.RemoveBtn);
  ReorderBtn->setEnabled(s.ReorderBtn);
  TransformBtn->setEnabled(s.TransformBtn);
  AppendCasesBtn->setEnabled(s.AppendCasesBtn);
  DeleteCasesBtn->setEnabled(s.DeleteCasesBtn);
  FindDuplicates->setEnabled(s.FindDuplicates);
  SpreadsheetBtn->setEnabled(s.SpreadsheetBtn);
  RunKolpandBtn->setEnabled(s.RunKolpandBtn);
  currentCaseAction_->setEnabled(s.DeleteCasesBtn);
  isAllowEdit->setEnabled(s.isAllowEdit);
  // When editing is not allowed the box is also unchecked, so the model and the document panel
  // below become read-only.
  if (!s.isAllowEdit) isAllowEdit->setChecked(false);
  model_->setEditable(isAllowEdit->isChecked());
  // The document panel is writable only when the states allow document editing and in-place
  // editing is on; its toolbar is shown only then.
  const bool documents = s.documentEditing && isAllowEdit->isChecked();
  DBRichMemo1->setReadOnly(!documents);
  WPToolbar1->setVisible(documents);
  HideRecordID();
}

void TDataDlg::BindDataGrid() {
  DataNotebook->setVisible(true);
  FillStructureGrid();
  // Binding a table forgets every remembered column width.
  FixAllColumnGrid(true);
  RefreshButtons();
}

void TDataDlg::UnbindDataGrid() {
  // The edited document is written before the panel closes and the model is cleared, while its
  // field and record still exist.
  StoreEditedDocument();
  closeDocumentEditor();
  model_->clear();
  StructureGrid->setRowCount(0);
  DataNotebook->setVisible(false);
  RefreshButtons();
}

void TDataDlg::FillStructureGrid() {
  const QString previous = currentVariable();
  const std::vector<StructureRow> rows = BuildStructureRows();
  // Signals are blocked while the rows are replaced, so RefreshButtons runs once at the end rather
  // than for each row.
  const QSignalBlocker block(StructureGrid);
  StructureGrid->setRowCount(int(rows.size()));
  // The previously selected variable stays selected when it still exists; otherwise the first row
  // is selected, or none when the list is empty.
  int current = rows.empty() ? -1 : 0;
  for (int r = 0; r < int(rows.size()); ++r) {
    const StructureRow& row = rows[size_t(r)];
    const QString texts[] = {row.name, row.type, row.description, row.missing, row.values};
    for (int c = 0; c < 5; ++c) StructureGrid->setItem(r, c, new QTableWidgetItem(texts[c]));
    if (row.name == previous) current = r;
  }
  StructureGrid->resizeColumnsToContents();
  // Columns sized to their contents are capped at 400 pixels.
  for (int c = 0; c < 5; ++c)
    if (StructureGrid->columnWidth(c) > 400) StructureGrid->setColumnWidth(c, 400);
  if (current >= 0) StructureGrid->setCurrentCell(current, 0);
  RefreshButtons();
}

int TDataDlg::rememberedWidth(const QString& field) const {
  const auto it = widths_.find(field);
  // 0 means no remembered width.
  return it == widths_.end() ? 0 : it->second;
}

void TDataDlg::FixColumnSize(int column) {
  ColumnSizeInput in;
  in.fieldName = model_->fieldName(column);
  in.fieldType = model_->fieldType(column);
  in.fieldSize = model_->fieldSize(column);
  in.remembered = rememberedWidth(in.fieldName);
  // Labelled numeric variables pass their label texts so that the column can fit the widest label.
  if (IsNumericFieldType(in.fieldType) && VarHasOwnLabels(in.fieldName))
    GetValueLabelList(in.fieldName, in.labels, true);
  const int width = DataColumnWidth(in, tahomaWidth);
  // The header's signals are blocked so that this sizing is not recorded as a user's resize. The
  // computed width is remembered anyway and is passed back as `remembered` next time.
  const QSignalBlocker block(Datagrid->horizontalHeader());
  Datagrid->setColumnWidth(column, width);
  widths_[in.fieldName] = width;
}

void TDataDlg::FixColumnGrid(int column) { FixColumnSize(column); }

void TDataDlg::FixColumnAlignments() { Datagrid->viewport()->update(); }

void TDataDlg::HideRecordID() {
  // The model never offers R3C_N0: nothing to hide here.
}

void TDataDlg::FixAllColumnGrid(bool resetWidths) {
  if (!ProjectIsOpen()) return;
  try {
    // resetWidths forgets the user's column sizes before the columns are sized again.
    if (resetWidths) widths_.clear();
    // The filter colour is the palette highlight at 180% brightness. It is handed to the model,
    // and it tints the whole grid while a non-empty filter is active.
    QColor filter = palette().color(QPalette::Highlight).lighter(180);
    model_->setFilterColour(filter);
    model_->reload();
    for (int c = 0; c < model_->columnCount(); ++c) FixColumnGrid(c);
    QPalette p = Datagrid->palette();
    const bool filtered = DM().Table1.filtered() && !DM().Table1.filter().isEmpty();
    p.setColor(QPalette::Base, filtered ? filter : QColor(Qt::white));
    Datagrid->setPalette(p);
    ShowCaseCount();
  } catch (const std::exception&) {
    // The grid stays as it was.
  }
}

void TDataDlg::FullRefreshDataGrid() {
  // The current case is kept by physical record number across the reload, because its row may move
  // after filtering or sorting; the column is kept too.
  const std::uint32_t record = currentRecord();
  FixAllColumnGrid(false);
  const int row = model_->rowOfRecord(record);
  if (row >= 0)
    Datagrid->setCurrentIndex(model_->index(row, std::max(0, Datagrid->currentIndex().column())));
}

void TDataDlg::ReopenDatafile() {
  ReopenDataTable();
  FillStructureGrid();
  FixAllColumnGrid(false);
}

std::uint32_t TDataDlg::currentRecord() const {
  const QModelIndex current = Datagrid->currentIndex();
  // 0 stands for no current cell; the callers that restore a position or delete a case test for
  // it.
  return current.isValid() ? model_->recordAt(current.row()) : 0;
}

// --- Document editor -----------------------------------------------------------------------------

void TDataDlg::currentCellChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Any move to another cell first writes the edited document, while documentRecord_ still names
  // that document's record.
  if (current.row() != previous.row() || current.column() != previous.column())
    StoreEditedDocument();
  if (!current.isValid()) return;
  const std::uint32_t record = model_->recordAt(current.row());
  if (record > 0 && DM().Table1.active()) {
    try {
      // The data module's cursor follows the grid; a failure to move it is ignored.
      DM().GoToRecord(int(record));
    } catch (const std::exception&) {
    }
  }
  const int type = model_->fieldType(current.column());
  // A blob column opens the document panel, a memo column leaves the panel as it is, and any other
  // column closes it once the delay timer runs out.
  if (type == ftBlob) {
    DelayedCloseMemoEdit->stop();
    openDocumentEditor(current.column());
  } else if (type != ftMemo) {
    DelayedCloseMemoEdit->start();
  }
}

void TDataDlg::openDocumentEditor(int column) {
  const QString field = model_->fieldName(column);
  // For a field holding images, no text is loaded and documentField_ stays as it was; the panel
  // still opens.
  const bool pictures = FieldHoldsImages(DM().Table1, field);
  if (!pictures) {
    // Writability comes from the button states for type 0 and the in-place editing box, in the
    // same way as in RefreshButtons.
    const DataDlgButtonStates s = DataDlgButtonStatesFor(0);
    const bool writable = s.documentEditing && isAllowEdit->isChecked();
    WPToolbar1->setVisible(writable);
    DBRichMemo1->setReadOnly(!writable);
    // The flag stops textChanged from marking the freshly loaded text as edited.
    loadingDocument_ = true;
    try {
      DBRichMemo1->setPlainText(ReadDocumentForEditing(field).text);
    } catch (const std::exception&) {
      // A read failure leaves the panel empty rather than showing the previous document.
      DBRichMemo1->clear();
    }
    loadingDocument_ = false;
    documentEdited_ = false;
    documentField_ = field;
    // The field and record are remembered so that the text is later written to this case, even
    // after the cursor has moved elsewhere.
    documentRecord_ = currentRecord();
  }
  // The panel takes 300 pixels; total is at least 303, so the grid keeps at least 3. Example: a
  // splitter 500 pixels high gives {200, 300}.
  const int total = std::max(Splitter1->height(), 303);
  Splitter1->setSizes({total - 300, 300});
}

void TDataDlg::closeDocumentEditor() {
  // Pending edits are written before the field and record are forgotten.
  StoreEditedDocument();
  documentField_.clear();
  documentRecord_ = 0;
  loadingDocument_ = true;
  DBRichMemo1->clear();
  loadingDocument_ = false;
  documentEdited_ = false;
  // The grid takes the whole height again, which collapses the panel.
  Splitter1->setSizes({std::max(1, Splitter1->height()), 0});
}

void TDataDlg::StoreEditedDocument() {
  // Written only when the panel is open (its splitter size is above 0) and its toolbar is visible,
  // which is the case only when the panel is writable.
  const bool open = Splitter1 && Splitter1->sizes().value(1) > 0 && WPToolbar1->isVisible();
  if (documentEdited_ && open && !documentField_.isEmpty() && documentRecord_ > 0) {
    try {
      // The cursor goes back to the document's own record, because the grid may already be on
      // another case.
      DM().GoToRecord(int(documentRecord_));
      vx::StoreEditedDocument(documentField_, DBRichMemo1->toPlainText());
      programState().ProjectModified = true;
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  // The edited flag is cleared in every case, including after a failed write.
  documentEdited_ = false;
}

// --- Grid events ---------------------------------------------------------------------------------

void TDataDlg::openCellLink(const QModelIndex& index) {
  const QString text = model_->cellText(index.row(), index.column()).trimmed();
  // Only texts starting with "http", in any letter case, are considered.
  if (!text.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return;
  // Only a well-formed web address goes to the system's handler; nothing runs a command.
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // StrictMode parsing, together with the host and scheme checks, lets through only an address
  // with a host and an http or https scheme.
  if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return;
  // openUrl is the opener set in the constructor; when it is unset, nothing opens.
  if (openUrl) openUrl(url);
}

void TDataDlg::sortByColumn(int column) {
  const int type = model_->fieldType(column);
  // Document columns cannot be sorted.
  if (IsDocumentFieldType(type) || column < 0) return;
  CaseFilterState& filter = caseFilter();
  const QString name = model_->fieldName(column);
  // Double-clicking the sorted column again flips the direction, while a new column starts
  // ascending. Example: two double-clicks on AGE sort it ascending and then descending.
  if (filter.SortVariable == name)
    filter.SortAscending = !filter.SortAscending;
  else
    filter.SortAscending = true;
  filter.SortVariable = name;
  try {
    ApplySortIndex();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // The grid is refreshed, keeping the current case, even when sorting failed.
  FullRefreshDataGrid();
}

// --- Commands ------------------------------------------------------------------------------------

void TDataDlg::Current1Click() {
  // Deleting a case needs right 2 and a current case.
  if (!UserHasRight(2)) return;
  const std::uint32_t record = currentRecord();
  if (record == 0) return;
  StoreEditedDocument();
  const int row = Datagrid->currentIndex().row();
  const int column = std::max(0, Datagrid->currentIndex().column());
  try {
    DM().GoToRecord(int(record));
    // When DeleteCurrentCase returns false, nothing was deleted and the grid is left as it is.
    if (!DeleteCurrentCase()) return;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  FixAllColumnGrid(false);
  // The cursor stays on the same row number, or on the last row when the deleted case was the last
  // one; the column is kept.
  if (model_->rowCount() > 0)
    Datagrid->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), column));
}

void TDataDlg::DeleteMultiple() {
  StoreEditedDocument();
  TDelMultipleDlg dialog(this);
  dialog.FillOnActivate = true;
  if (dialog.exec() == QDialog::Accepted) {
    try {
      DeleteCases(dialog.checkedRecords());
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    FixAllColumnGrid(false);
  }
  // Results are marked out of date even when the dialog is cancelled.
  programState().ResultsOutOfDate = true;
}

void TDataDlg::RemoveBtnClick() {
  StoreEditedDocument();
  // The panel is closed before any variables are deleted, since the field it shows could be among
  // them.
  closeDocumentEditor();
  TDelVarDlg dialog(this);
  try {
    dialog.Execute();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  programState().ResultsOutOfDate = true;
  FillStructureGrid();
  FixAllColumnGrid(false);
}

void TDataDlg::ReorderBtnClick() {
  StoreEditedDocument();
  closeDocumentEditor();
  QStringList names;
  DM().GetFieldNames(names);
  // R3C_N0 is left out of the list the dialog reorders.
  names.removeAll(QStringLiteral("R3C_N0"));
  TVarOrderDlg dialog(this);
  dialog.setVariables(names);
  if (dialog.exec() != QDialog::Accepted) return;
  // The case is taken after the dialog closes and found again by record number once the table has
  // been reopened.
  const std::uint32_t record = currentRecord();
  try {
    ApplyVariableOrder(dialog.variables());
    ReopenDatafile();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  const int row = model_->rowOfRecord(record);
  if (row >= 0) Datagrid->setCurrentIndex(model_->index(row, 0));
}

void TDataDlg::AddNewVariables() {
  const std::uint32_t record = currentRecord();
  bool ok = false;
  // Only a command that returns true leads to the refresh below; a missing command, a refusal or
  // an exception leaves everything as it was.
  if (dataWindowCommands().NewVariables) {
    try {
      ok = dataWindowCommands().NewVariables();
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  if (!ok) return;
  FillStructureGrid();
  FixAllColumnGrid(false);
  const int row = model_->rowOfRecord(record);
  if (row >= 0) Datagrid->setCurrentIndex(model_->index(row, 0));
  DM().EnableDataControls();
  programState().ResultsOutOfDate = true;
}

void TDataDlg::Documents1Click() {
  if (!dataWindowCommands().AddDocuments) return;
  StoreEditedDocument();
  TDM& dm = DM();
  // The table's beforePost handler is swapped for the duration of the command, so each record it
  // posts gets a record id from the data module. The previous handler is restored afterwards, also
  // after an exception.
  const auto previous = dm.Table1.beforePost;
  dm.Table1.beforePost = [](XbaseTable& table) { DM().AssignRecordId(table); };
  bool added = false;
  try {
    added = dataWindowCommands().AddDocuments();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  dm.Table1.beforePost = previous;
  // The project is marked modified only when the command reports documents added; the grid is
  // refreshed in every case.
  if (added) {
    programState().ProjectModified = true;
    programState().ResultsOutOfDate = true;
  }
  FixAllColumnGrid(false);
}

void TDataDlg::FilenameDocuments1Click() {
  // The source is the variable selected in the structure grid; without one, nothing happens.
  const QString source = currentVariable();
  if (source.isEmpty()) return;
  StoreEditedDocument();
  closeDocumentEditor();
  TNewDocVarDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString target = dialog.variableName();
  try {
    // The message gives the number of documents loaded and the target's name.
    const int loaded = FilenamesToDocuments(source, target);
    ShowMessageText(QStringLiteral("%1 document(s) loaded into %2").arg(loaded).arg(target));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // Both grids are refreshed after success and failure alike.
  FillStructureGrid();
  FixAllColumnGrid(false);
}

}  // namespace vx
