/*
 * Builds the Frequencies tool bar over a word grid and wires the page into the program's shared
 * hook tables, then answers the bar's buttons, the norm menu and the sort list. The constructor
 * makes the controls, names them so that other code can find them with findChild, and connects
 * them to the handlers. install must come after construction: it stores the main window, notebook
 * and page getter, and fills the run, frequency, main-window, project, text-option and
 * grid-context hooks with lambdas that call back into this page or the main window. The handlers
 * work on the shared word-grid model and the program settings rather than on state of their own.
 * FindDialog1Find sends the find window's searches to a grid, tree or list that it finds by name
 * among the top-level windows.
 */
#include "shell/FrequencyPageFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "engine/TextFilter.h"
#include "engine/TextFilterFrm.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/FindFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainHelpers.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/Norms.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

// The six word-sort choices; entries 0 and 4 follow the shown list.
const char* const kSortChoices[] = {"Word",   "Frequency",   "No. cases",
                                    "TF*IDF", "Word ending", "Dictionary order"};

// ValidChar2KeyPress / ValidChar3KeyPress on the two character fields.
class ValidCharFilter : public QObject {
 public:
  // `other` is the companion character field; its text goes to the key check so each field is
  // judged against the other.
  ValidCharFilter(QLineEdit* other, QObject* parent) : QObject(parent), other_(other) {}

 protected:
  // Lets through everything but single printable characters typed without Ctrl or Alt; only those
  // go to ValidCharKeyPress.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().size() != 1 || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
      return false;
    QChar c = key->text().front();
    if (c.unicode() < 32) return false;
    ValidCharKeyPress(c, other_ ? other_->text() : QString());
    // The event is swallowed only when the character reads zero after the check; any other key
    // passes on to the field.
    return c.unicode() == 0;  // a refused key types nothing
  }

 private:
  QLineEdit* other_;
};

// A flat tool button with text beside a standard style icon; the object name lets other code find
// it by name.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                        QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  return b;
}

template <class T>
T* child(QWidget* root, const char* name) {
  // A null root gives null, so callers may pass a main window that is not set.
  return root ? root->findChild<T*>(QLatin1String(name)) : nullptr;
}

// The pager beside the word grid. The phrase and topic windows docked in the main window
// have pagers of the same name, so the one holding the Suggestions page is taken.
QTabWidget* frequencyRightNotebook(QWidget* mainWindow) {
  if (!mainWindow) return nullptr;
  for (QTabWidget* pager : mainWindow->findChildren<QTabWidget*>(QStringLiteral("RightNotebook")))
    if (pager->findChild<QWidget*>(QStringLiteral("PageSuggestions"))) return pager;
  return nullptr;
}

// The named control among the program's windows.
template <class T>
T* programControl(const char* name) {
  // The first top-level window, in QApplication's order, that has a child of that type and name
  // wins.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (T* found = top->findChild<T*>(QLatin1String(name))) return found;
  return nullptr;
}

}  // namespace

void FindDialog1Find(const TFindDialog* dialog) {
  if (!dialog) return;
  try {
    const FindTarget target = FindTargetOf(dialog->Tag);
    const QString text = dialog->SearchText();
    // A case-sensitive search needs both the dialog's box and the program's case-sensitive text
    // setting.
    const bool caseSensitive = dialog->isCaseSensitive->isChecked() && textSettings().CaseSensitive;
    findOptions().startOfString = dialog->isStartOfString->isChecked();
    findOptions().wholeWord = dialog->isWholeWord->isChecked();
    switch (target.kind) {
      case FindTargetKind::Grid: {
        auto* grid = programControl<QTableView>(target.control);
        if (!grid || !grid->model()) return;
        const QModelIndex current = grid->currentIndex();
        // The search starts after the current row, or from -1 when the grid has no current cell.
        const int row = FindNextInGrid(text, *grid->model(), current.isValid() ? current.row() : -1,
                                       caseSensitive, target.allColumns);
        if (row < 0) return;
        // The found row keeps the current column, or column 0 when nothing was current; the whole
        // row becomes the only selection.
        const QModelIndex found =
            grid->model()->index(row, current.isValid() ? current.column() : 0);
        grid->selectionModel()->setCurrentIndex(
            found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(found, QAbstractItemView::PositionAtCenter);
        // A word grid also gets its own selection handling, as if the user had selected that
        // single row.
        if (auto* words = qobject_cast<TWordGrid*>(grid)) words->WordGridSelectionChanged(row, row);
        break;
      }
      case FindTargetKind::Tree: {
        auto* tree = programControl<QTreeView>(target.control);
        if (!tree || !tree->model()) return;
        QList<QModelIndex> items;
        QStringList texts;
        // Flattens the tree depth-first, each parent before its children, taking the text of
        // column 0, so that list positions match `items`.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
          for (int r = 0; r < tree->model()->rowCount(parent); ++r) {
            const QModelIndex i = tree->model()->index(r, 0, parent);
            items << i;
            texts << i.data().toString();
            walk(i);
          }
        };
        walk({});
        const int found =
            FindNextInTexts(text, texts, int(items.indexOf(tree->currentIndex())), caseSensitive);
        if (found < 0) return;
        tree->clearSelection();
        tree->setCurrentIndex(items[found]);
        tree->selectionModel()->select(items[found], QItemSelectionModel::Select);
        tree->scrollTo(items[found]);
        break;
      }
      case FindTargetKind::ListBox: {
        auto* list = programControl<QListWidget>(target.control);
        if (!list) return;
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        const int found = FindNextInTexts(text, texts, list->currentRow(), caseSensitive);
        if (found < 0) return;
        list->clearSelection();
        list->setCurrentRow(found);
        break;
      }
      case FindTargetKind::None:
        break;
    }
  } catch (...) {
    // A failed search changes nothing.
  }
}

// Builds the controls in bar order; the sort list starts on "Frequency" (index 1), the order a new
// count is shown in.
TFrequencyPage::TFrequencyPage(TWordGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
  setObjectName(QStringLiteral("FrequencyBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  Recount = toolButton(this, "Recount", tr("Recompute"), tr("Recompute statistics"),
                       QStyle::SP_BrowserReload);
  InfoBtn = toolButton(this, "InfoBtn", tr("Info"), tr("Get detailed information about processing"),
                       QStyle::SP_MessageBoxInformation);
  PrintWordBtn = toolButton(this, "PrintWordBtn", tr("Print"), tr("Print word count table"),
                            QStyle::SP_FileDialogDetailedView);
  SaveWordBtn = toolButton(this, "SaveWordBtn", tr("Save"), tr("Save word count table to disk"),
                           QStyle::SP_DialogSaveButton);
  FGrid =
      toolButton(this, "FGrid", tr("Guidelines"), tr("Guidelines"), QStyle::SP_FileDialogListView);
  FGrid->setCheckable(true);
  SortWordList = new QComboBox(this);
  SortWordList->setObjectName(QStringLiteral("SortWordList"));
  for (const char* choice : kSortChoices) SortWordList->addItem(tr(choice));
  SortWordList->setCurrentIndex(1);
  Button2 = new QPushButton(tr("Menu"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  SaveNormsBtn = toolButton(this, "SaveNormsBtn", tr("Norms"), tr("Norm creation or comparison"),
                            QStyle::SP_FileDialogContentsView);
  // The norm and autocode buttons show their icon only; the other buttons keep their text.
  SaveNormsBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);  // the bar is wide enough already
  AutocodeBtn = toolButton(this, "AutocodeBtn", tr("Autocode"),
                           tr("Apply Haldemir codes to text segments using all content categories"),
                           QStyle::SP_FileDialogInfoView);
  AutocodeBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
  NormPopupMenu = new QMenu(this);
  NormPopupMenu->setObjectName(QStringLiteral("NormPopupMenu"));
  // Each menu action gets an object name so it can be found by name like the buttons.
  auto normItem = [this](const char* name, const QString& caption) {
    QAction* a = NormPopupMenu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  SaveNorms = normItem("SaveNorms", tr("Save as a norm file..."));
  SaveFrequencies = normItem("SaveFrequencies", tr("Save as word frequencies..."));
  NormPopupMenu->addSeparator()->setObjectName(QStringLiteral("N4"));
  CompareNorm = normItem("CompareNorm", tr("Compare to norm file..."));
  CompareFrequencies = normItem("CompareFrequencies", tr("Compare to word frequencies..."));
  N5 = NormPopupMenu->addSeparator();
  N5->setObjectName(QStringLiteral("N5"));
  Removenorms = normItem("Removenorms", tr("Remove norm statistics"));
  row->addWidget(Recount);
  row->addWidget(InfoBtn);
  row->addWidget(PrintWordBtn);
  row->addWidget(SaveWordBtn);
  row->addWidget(SaveNormsBtn);
  row->addWidget(FGrid);
  row->addWidget(AutocodeBtn);
  row->addSpacing(12);
  row->addWidget(SortWordList);
  row->addWidget(Button2);
  row->addStretch();

  connect(Recount, &QToolButton::clicked, this, [this] { RecountClick(); });
  connect(InfoBtn, &QToolButton::clicked, this, [this] { InfoBtnClick(); });
  connect(PrintWordBtn, &QToolButton::clicked, this, [this] { PrintWordBtnClick(); });
  connect(SaveWordBtn, &QToolButton::clicked, this, [this] { SaveWordBtnClick(); });
  // `toggled` fires for each change of the checked state, so the guidelines follow the button both
  // ways.
  connect(FGrid, &QToolButton::toggled, this, [this] { FGridClick(); });
  // The autocode hook may be unset; a click then does nothing.
  connect(AutocodeBtn, &QToolButton::clicked, this, [] {
    if (frequencyHooks().autocode) frequencyHooks().autocode();
  });
  // `activated` fires only for the user's choices, so setCurrentIndex elsewhere does not sort the
  // grid again.
  connect(SortWordList, &QComboBox::activated, this, [this](int i) { SortWordListChange(i); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  // Enables the menu items before showing the menu under the button; aboutToShow runs the same
  // update for any other way the menu opens.
  connect(SaveNormsBtn, &QToolButton::clicked, this, [this] {
    NormPopupMenuPopup();
    NormPopupMenu->popup(SaveNormsBtn->mapToGlobal(QPoint(0, SaveNormsBtn->height())));
  });
  connect(NormPopupMenu, &QMenu::aboutToShow, this, [this] { NormPopupMenuPopup(); });
  connect(SaveNorms, &QAction::triggered, this, [this] { SaveNormClick(); });
  connect(SaveFrequencies, &QAction::triggered, this, [this] { SaveFrequenciesClick(); });
  connect(CompareNorm, &QAction::triggered, this, [this] { CompareNormClick(); });
  connect(CompareFrequencies, &QAction::triggered, this, [this] { CompareFrequenciesClick(); });
  connect(Removenorms, &QAction::triggered, this, [this] { RemovenormsClick(); });
  // A reset or removal of rows in the grid's model updates the buttons that depend on the grid
  // having rows.
  connect(grid_->model(), &QAbstractItemModel::modelReset, this,
          [this] { CheckIfButtonsAvailable(); });
  connect(grid_->model(), &QAbstractItemModel::rowsRemoved, this,
          [this] { CheckIfButtonsAvailable(); });
  CheckIfButtonsAvailable();
}

// The hooks set here capture `this`, `mainWindow` or the grid, so the page must be constructed
// over its grid before this call.
void TFrequencyPage::install(QWidget* mainWindow, QTabWidget* notebook,
                             std::function<int()> activePage) {
  mainWindow_ = mainWindow;
  notebook_ = notebook;
  activePage_ = std::move(activePage);
  InstallFrequencyResults();
  InstallTextOptionHandlers();

  RunHooks& run = runHooks();
  // The run greys or restores the grid through markStale.
  run.markWordGridStale = [this](bool stale) { markStale(stale); };

  FrequencyHooks& f = frequencyHooks();
  // Guarded: the hook outlives a page that is closed with its window.
  f.reapplyNormsAndFrequencies = [self = QPointer<TFrequencyPage>(this)] {
    ReapplyNormsAndFrequencies();
    if (self) self->SyncNormSortChoices();
  };
  // Runs the main window's own analysis hook when it has one, and the built-in processing
  // otherwise.
  f.runAnalysis = [] {
    const MainWindowHooks& h = mainWindowHooks();
    if (h.ProcessDocumentsForAnalysis)
      h.ProcessDocumentsForAnalysis();
    else
      ProcessDocumentsForAnalysis();
  };
  f.activePage = activePage_;
  f.resultsShown = [this] { resultsShown(); };
  f.selectionChanged = [this](int top, int bottom) {
    grid_->WordGridSelectionChanged(top, bottom);
  };
  f.updateSortListCaptions = [this] { UpdateSortListCaptions(); };
  f.refreshButtons = [] { CallHook(mainWindowHooks().RefreshButtons); };

  MainWindowHooks& h = mainWindowHooks();
  // Each main-window hook is filled only when it is still empty, so the main window's own hooks
  // win.
  if (!h.ProcessDocumentsForAnalysis)
    h.ProcessDocumentsForAnalysis = [] { ProcessDocumentsForAnalysis(); };
  if (!h.PipelineRunning) h.PipelineRunning = [] { return runState().PipelineBusy; };
  if (!h.IncludedItemCount) h.IncludedItemCount = [] { return runState().IncludedItems.Count(); };
  if (!h.ClearAllResults) h.ClearAllResults = [] { ClearAllResults(); };
  if (!h.OptionChanged) h.OptionChanged = [](const QString& name) { TextOptionChanged(name); };
  if (!h.NotebookChange)
    h.NotebookChange = [](int page, bool) {
      // Notebook page 0 shows the included list; every other page shows the leftover list.
      ShowLstChange(page == 0 ? ShowIncluded : ShowLeftover);
    };

  // A project that opens brings its analysis settings and the variables last
  // chosen for analysis, so that its pages can show at once.
  ProjectPackageHooks& project = projectPackageHooks();
  if (!project.LoadProjectSettings)
    project.LoadProjectSettings = [] {
      LoadProjectSettings(false, false);
      RestoreVariableChoice();
      // The filter words are the new project's, never the previous one's.
      RefreshTextFilter();
    };

  TextOptionHooks& o = textOptionHooks();
  // Any option change that calls this hook enables Recompute.
  o.enableRecount = [this] { Recount->setEnabled(true); };
  // The categorization list's tooltip shows the model file's full path; the short name is not used
  // here.
  o.showModelFile = [mainWindow](const QString&, const QString& fullPath) {
    if (auto* list = child<QComboBox>(mainWindow, "CategorizationList")) list->setToolTip(fullPath);
  };
  o.refreshEnabledStates = [mainWindow] {
    if (auto* w = child<QWidget>(mainWindow, "LeaveZero")) w->setEnabled(LeaveZeroEnabled());
    if (auto* w = child<QWidget>(mainWindow, "StripToParagraph"))
      w->setEnabled(StripToParagraphEnabled());
  };
  o.setPreprocessingHint = [mainWindow](const QString& hint) {
    if (auto* list = child<QWidget>(mainWindow, "PreprocessingList")) list->setToolTip(hint);
  };
  o.showTextFilterDialog = [mainWindow] {
    TTextFilterDlg dialog(mainWindow);
    dialog.exec();
  };
  o.textFilterDescription = [] {
    RefreshTextFilter();
    return textSettings().TextFilterLbl;
  };
  o.refreshStatusText = [] { CallHook(mainWindowHooks().RefreshButtons); };

  // Each character field's filter is given the other field, and is parented to the field it
  // watches, so it is freed with that field.
  auto* embedded = child<QLineEdit>(mainWindow, "ValidChar2");
  auto* anywhere = child<QLineEdit>(mainWindow, "ValidChar3");
  if (embedded) embedded->installEventFilter(new ValidCharFilter(anywhere, embedded));
  if (anywhere) anywhere->installEventFilter(new ValidCharFilter(embedded, anywhere));

  grid_->context.includedPageShown = [this] {
    // Without a notebook, the included page counts as shown.
    return !notebook_ || notebook_->currentIndex() == 0;
  };
  // A page change counts as under way until the program reports itself ready.
  grid_->context.pageChangeInProgress = [] { return !mainState().ProgramReady; };
  // An empty caption gives the window its own back (the program and the project's name).
  grid_->context.setCaption = [mainWindow](const QString& caption) {
    if (mainWindow)
      mainWindow->setWindowTitle(caption.isEmpty() ? mainState().MainCaption : caption);
  };
  // Greys the sort list's text; the next sort choice or a new display gives it back the default
  // palette.
  grid_->context.sorted = [this] {
    QPalette p = SortWordList->palette();
    p.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    SortWordList->setPalette(p);
  };
  grid_->context.mayExport = [] { return ExportAllowed(); };
  // The right-hand pages follow the selection: comparison charts, or the
  // suggestions for the words (selected categories stand for their members).
  grid_->context.selectionHandled = [mainWindow](const QStringList& words) {
    // Nothing is done unless the pager that holds Suggestions is visible and has a current page.
    QTabWidget* right = frequencyRightNotebook(mainWindow);
    if (!right || !right->isVisible() || !right->currentWidget()) return;
    const FrequencyHooks& hooks = frequencyHooks();
    const QString page = right->currentWidget()->objectName();
    if (page == QLatin1String("PageComparisons")) {
      if (hooks.showComparisonCharts) hooks.showComparisonCharts();
    } else if (page == QLatin1String("PageSuggestions")) {
      // Categories are expanded into their members only while categorization is active and the
      // included list is shown.
      const bool expand =
          textSettings().CategorizationActive && frequencyPage().shownList == ShowIncluded;
      SuggestionItems() = SuggestionWords(words, expand, programState().ResultsOutOfDate);
      if (hooks.showSuggestions) hooks.showSuggestions(SuggestionItems());
    }
  };
  // The find window's searches go through the page that opened it last.
  disconnect(findConnection_);
  // The previous connection is dropped first, so each search reaches one page only.
  findConnection_ = connect(FindDialog(), &TFindDialog::findRequested, this,
                            [](TFindDialog* dialog) { FindDialog1Find(dialog); });
  connect(grid_->Keep1, &QAction::triggered, this, [this] { Keep1Click(); });
  connect(grid_->Find1, &QAction::triggered, this,
          [] { CallHook(mainWindowHooks().ShowFindDialog, 1); });
  // The open button is clicked only when the action turns on; turning it off does nothing here.
  connect(grid_->Dictionarypanel1, &QAction::toggled, this, [mainWindow](bool on) {
    // Shows or hides the dictionaries panel beside the grid.
    if (auto* open = child<QPushButton>(mainWindow, "OpenLeftPanelBtn"); open && on) open->click();
  });
  // The first two sort captions start out matching the shown list.
  UpdateSortListCaptions();
}

void TFrequencyPage::RecountClick() {
  // Without a page getter, the recount is for the Frequencies page.
  const int page = activePage_ ? activePage_() : PageFrequency;
  try {
    vx::RecountClick(page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TFrequencyPage::InfoBtnClick() { vx::InfoBtnClick(); }

bool TFrequencyPage::PrintWordBtnClick(QPrinter* printer) {
  if (!ExportAllowed()) return false;
  const FrequencyTableModel& m = wordGridModel();
  // A sort column of 0 or below gives an empty heading in the title; a higher column gives its
  // header text.
  const QString heading =
      m.sortColumn() > 0 ? m.headerData(m.sortColumn(), Qt::Horizontal, Qt::DisplayRole).toString()
                         : QString();
  return PrintGridWithTitle(
      WordGridPrintTitle(frequencyPage().shownList, heading, SortWordList->currentText()), grid_,
      printer);
}

void TFrequencyPage::SaveWordBtnClick() { SaveGridToDisk(tr("Save Word count table"), grid_); }

void TFrequencyPage::Keep1Click() {
  if (!ExportAllowed()) return;
  const FrequencyTableModel& m = wordGridModel();
  // One column per model column and one extra row for the headings; for example, 3 columns of 100
  // words give a 3 by 101 page. Cells are addressed column first.
  ReportGrid page(m.columnCount(), m.rowCount() + 1);
  for (int c = 0; c < m.columnCount(); ++c) {
    page.setColumnWidth(c, grid_->columnWidth(c));
    ReportGridCell& heading = page.cell(c, 0);
    heading.text = m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    heading.alignment = 2;
    heading.bold = true;
    for (int r = 0; r < m.rowCount(); ++r) {
      ReportGridCell& cell = page.cell(c, r + 1);
      cell.text = m.cellText(r, c);
      // Data cells in column 0 get alignment 0; the other columns use 2, like the headings.
      cell.alignment = c == 0 ? 0 : 2;
    }
  }
  try {
    reportStores().AddGridPage(tr("Frequency table"), QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TFrequencyPage::FGridClick() {
  grid_->setGuidelines(FGrid->isChecked());
  grid_->viewport()->update();
}

void TFrequencyPage::SortWordListChange(int index) {
  // The choice's colour turns black again once it is used.
  SortWordList->setPalette(QPalette());
  FrequencyTableModel& m = wordGridModel();
  switch (index) {
    case 0:
      // Only the word choice sets the model's word order mode before sorting; the other column
      // sorts leave it as it is.
      m.setWordOrderMode(OrderText);
      m.sort(ColItem, Qt::AscendingOrder);
      break;
    case 1:
      m.sort(ColFrequency, Qt::DescendingOrder);
      break;
    case 2:
      m.sort(ColCases, Qt::DescendingOrder);
      break;
    case 3:
      m.sort(ColTfIdf, Qt::DescendingOrder);
      break;
    case 4:
      // Word ending and dictionary order are sorted by the grid itself and return before the sort
      // indicator is hidden.
      grid_->Wordending1Click();
      return;
    case 5:
      grid_->Dictionaryorder1Click();
      return;
    case 6:
    case 7:
    case 8:
    case 9:
      // Choices 6 to 9 exist only while the grid has comparison columns; they map to consecutive
      // columns from ColExpected. For example, choice 7 (Deviation) sorts ColExpected + 1
      // descending, and choice 9 (P value) sorts ascending.
      if (!m.normColumns()) return;
      m.sort(ColExpected + (index - 6), index == 9 ? Qt::AscendingOrder : Qt::DescendingOrder);
      break;
    default:
      return;
  }
  grid_->horizontalHeader()->setSortIndicatorShown(false);
}

void TFrequencyPage::NormPopupMenuPopup() {
  const bool categorization = textSettings().CategorizationActive;
  const bool mayExport = ExportAllowed();
  // Frequency lists are saved only without categorization and norms only with it; both need export
  // permission. Comparing to a frequency list is always offered.
  SaveFrequencies->setEnabled(!categorization && mayExport);
  SaveNorms->setEnabled(categorization && mayExport);
  CompareNorm->setEnabled(SaveNorms->isEnabled());
  CompareFrequencies->setEnabled(true);
  const bool columns = wordGridModel().normColumns();
  // The remove item and the separator before it are shown only while the grid has comparison
  // columns.
  Removenorms->setVisible(columns);
  N5->setVisible(columns);
}

void TFrequencyPage::SaveNormClick() {
  const QFileInfo model(programState().CurrentModelFile);
  // Proposes the model file's folder and base name with ".vnorm"; for example, "/m/food.cat" gives
  // "/m/food.vnorm". Without a model file nothing is proposed.
  const QString proposed = programState().CurrentModelFile.isEmpty()
                               ? QString()
                               : model.path() + u'/' + model.completeBaseName() + ".vnorm";
  QString file =
      interaction().chooseSaveFile(tr("Save as a norm file"), proposed, tr("Word norms (*.vnorm)"));
  if (file.isEmpty()) return;
  // The extension is added only when the chosen name has none: "report" becomes "report.vnorm",
  // while "report.txt" is kept.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".vnorm");
  try {
    SaveNormFile(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TFrequencyPage::SaveFrequenciesClick() {
  const QString name = QFileInfo(programState().CurrentModelFile).completeBaseName();
  QString file = interaction().chooseSaveFile(
      tr("Save as word frequencies"),
      programFolders().ModelsFolder + (name.isEmpty() ? QString() : name + ".vfreq"),
      tr("Frequency List (*.vfreq)"));
  if (file.isEmpty()) return;
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".vfreq");
  try {
    SaveFrequencyList(file);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TFrequencyPage::CompareNormClick() {
  const QString file = interaction().chooseOpenFile(
      tr("Compare to norm file"), programFolders().ModelsFolder, tr("Word norms (*.vnorm)"));
  if (file.isEmpty()) return;
  // A norm file and a frequency list exclude each other; choosing one clears the other.
  normState().normFile = file;
  normState().frequencyFile.clear();
  try {
    ApplyNorms(true);
  } catch (const std::exception& e) {
    // A failed comparison removes any norm statistics, so the grid does not keep a partly applied
    // comparison.
    RemoveNorms();
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  SyncNormSortChoices();
}

void TFrequencyPage::CompareFrequenciesClick() {
  // Pending events are handled before the open dialog is shown.
  interaction().processEvents();
  const QString file =
      interaction().chooseOpenFile(tr("Compare to word frequencies"), programFolders().ModelsFolder,
                                   tr("Frequency list (*.vfreq *.vfl)"));
  if (file.isEmpty()) return;
  normState().frequencyFile = file;
  normState().normFile.clear();
  try {
    ApplyFrequencies(true);
  } catch (const std::exception& e) {
    RemoveNorms();
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  SyncNormSortChoices();
}

void TFrequencyPage::RemovenormsClick() {
  RemoveNorms();
  SyncNormSortChoices();
}

void TFrequencyPage::SyncNormSortChoices() {
  // Signals are blocked so that adding or removing items does not count as a sort choice.
  const QSignalBlocker block(SortWordList);
  if (wordGridModel().normColumns()) {
    // The four comparison choices are added only when exactly the six base choices are present, so
    // repeated calls never add them twice.
    if (SortWordList->count() == 6)
      for (const QString& choice :
           {tr("Expected frequency"), tr("Deviation"), tr("Z value"), tr("P value")})
        SortWordList->addItem(choice);
  } else {
    while (SortWordList->count() > 6) SortWordList->removeItem(SortWordList->count() - 1);
  }
  // Columns are fitted again because the comparison columns may have come or gone.
  grid_->resizeColumnsToContents();
}

void TFrequencyPage::Button2Click() {
  grid_->PopupMenu1Popup();
  grid_->PopupMenu1->popup(Button2->mapToGlobal(QPoint(0, Button2->height())));
}

void TFrequencyPage::CheckIfButtonsAvailable() {
  // The grid counts as having rows only when row 0 has text in column 1; an empty first row
  // disables saving, printing and keeping.
  const bool rows = wordGridModel().rowCount() > 0 && !wordGridModel().cellText(0, 1).isEmpty();
  SaveWordBtn->setEnabled(rows);
  PrintWordBtn->setEnabled(rows);
  grid_->Keep1->setEnabled(rows);
  const FrequencyHooks& h = frequencyHooks();
  // The autocode button shows only when an autocode hook exists, and is enabled only when there
  // are rows and the availability hook exists and answers true.
  AutocodeBtn->setVisible(bool(h.autocode));
  AutocodeBtn->setEnabled(h.autocode && rows && h.autocodeAvailable && h.autocodeAvailable());
}

void TFrequencyPage::UpdateSortListCaptions() {
  const int chosen = SortWordList->currentIndex();
  // SortListCaptions must give at least two captions: the first goes to choice 0 and the second to
  // choice 4.
  const QStringList captions = SortListCaptions(frequencyPage().shownList);
  SortWordList->setItemText(0, captions[0]);
  SortWordList->setItemText(4, captions[1]);
  // The chosen index is set back after the captions change.
  SortWordList->setCurrentIndex(chosen);
}

void TFrequencyPage::markStale(bool stale) {
  QPalette p = grid_->palette();
  p.setColor(QPalette::Text, stale ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black));
  grid_->setPalette(p);
  // repaint draws at once rather than waiting for the event loop, so the new colour shows even
  // while a run keeps the program busy.
  grid_->viewport()->repaint();
}

void TFrequencyPage::resultsShown() {
  // Columns 6 pixels wider than their contents; column 0 at most 600 pixels
  // and at most half the grid.
  QHeaderView* header = grid_->horizontalHeader();
  const QFontMetrics metrics(grid_->font());
  const FrequencyTableModel& m = wordGridModel();
  // At most the first 2000 rows are measured, so large grids are sized quickly; later, longer
  // cells may be cut off.
  const int sample = std::min(m.rowCount(), 2000);
  for (int c = 0; c < m.columnCount(); ++c) {
    int w = header->sectionSizeHint(c);
    for (int r = 0; r < sample; ++r)
      w = std::max(w, metrics.horizontalAdvance(m.cellText(r, c)) + 10);
    grid_->setColumnWidth(c, w + 6);
  }
  // For example, in a grid 900 pixels wide, a column 0 of 550 pixels becomes 560, which is over
  // half the grid, so it is set to 450.
  int first = std::min(grid_->columnWidth(0) + 10, 600);
  if (first > grid_->width() / 2 && grid_->width() > 0) first = grid_->width() / 2;
  grid_->setColumnWidth(0, first);
  // Every column stays in view at the window's size: wider contents narrow the columns
  // rather than push some behind a scroll bar.
  const int available = grid_->viewport()->width();
  int total = 0;
  for (int c = 0; c < m.columnCount(); ++c) total += grid_->columnWidth(c);
  // Widths shrink by one factor, to at least 24 pixels each. For example, with 800 pixels free and
  // 1000 in use, the factor is 0.8, so a 100-pixel column becomes 80 and a 25-pixel column becomes
  // 24 instead of 20.
  if (available > 0 && total > available) {
    const double scale = double(available) / total;
    for (int c = 0; c < m.columnCount(); ++c)
      grid_->setColumnWidth(c, std::max(24, int(grid_->columnWidth(c) * scale)));
  }
  // A new count is ordered by frequency; the sort list says so.
  {
    // Signals are blocked so this reset does not sort the grid again.
    const QSignalBlocker block(SortWordList);
    SortWordList->setCurrentIndex(1);
    SortWordList->setPalette(QPalette());
  }
  // Current column 1 of the first row, without selecting it.
  if (m.rowCount() > 0)
    grid_->selectionModel()->setCurrentIndex(m.index(0, 1), QItemSelectionModel::NoUpdate);
  // Focus is taken only when the grid is visible and accepts focus.
  if (grid_->isVisible() && grid_->focusPolicy() != Qt::NoFocus) grid_->setFocus();
  // Italic marks words moved since the last run; a new display is current.
  QFont f = grid_->font();
  f.setItalic(false);
  grid_->setFont(f);
  // Buttons are refreshed last, once the new rows are in place.
  CheckIfButtonsAvailable();
}

}  // namespace vx
