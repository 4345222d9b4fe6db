/*
 * Builds the model bar and binds its buttons to the free model-file commands, then plugs the bar
 * into the model-file, main-window and settings hook tables so those commands can refresh it.
 * InstallModelBar is the entry point: it creates the TModelBar at the top of the page, adds a
 * Merge/Import/Export/Print row above the tree side, and adds a Publish action to the first
 * menu-bar menu. The model list lives in modelFileState() and programState(); the combo box only
 * mirrors `models` and `selected`. The listChanged and modelShown hooks call showList and
 * showModel after a command changes that state; they capture the raw bar pointer.
 */
#include "shell/ModelBarFrm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ImportDictFrm.h"
#include "dictionaries/InfoDlgFrm.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/PrintTreeFrm.h"
#include "dictionaries/ProcessFile.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/MessageFrm.h"
#include "services/SystemServices.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/EntryDialogsFrm.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutput.h"
#include "shell/InterfaceLanguage.h"
#include "shell/ListEditingFrm.h"
#include "shell/MainHelpers.h"
#include "shell/MainLifecycle.h"
#include "shell/PageStateWiring.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Makes a text-only tool button with the given object name, caption and tooltip and appends it to
// the layout; the object name makes it reachable through findChild.
QToolButton* modelBarButton(QWidget* parent, QBoxLayout* layout, const char* name,
                            const QString& caption, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setToolTip(hint);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(b);
  return b;
}

}  // namespace

// The combo box gets stretch factor 1, so it takes the spare width of the margin-free row and the
// buttons keep their natural size.
TModelBar::TModelBar(TForm1* main, QWidget* parent) : QWidget(parent), main_(main) {
  setObjectName("DictionaryBar");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  CategorizationList = new QComboBox(this);
  CategorizationList->setObjectName("CategorizationList");
  CategorizationList->setMinimumContentsLength(24);
  row->addWidget(CategorizationList, 1);
  OpenCategorizationBtn = modelBarButton(this, row, "OpenCategorizationBtn", tr("Open"),
                                         tr("Open a categorization model"));
  // With MenuButtonPopup, a click on the button body runs Open, and only the arrow part shows the
  // recent-models menu.
  MRU2 = new QMenu(OpenCategorizationBtn);
  MRU2->setObjectName("MRU2");
  OpenCategorizationBtn->setMenu(MRU2);
  OpenCategorizationBtn->setPopupMode(QToolButton::MenuButtonPopup);
  SaveCategorizationDlg = modelBarButton(this, row, "SaveCategorizationDlg", tr("Save"),
                                         tr("Save the categorization model"));
  SaveCategorizationAsBtn = modelBarButton(this, row, "SaveCategorizationAsBtn", tr("Save as"),
                                           tr("Save the categorization model under another name"));
  NewCategorizationBtn = modelBarButton(this, row, "NewCategorizationBtn", tr("New"),
                                        tr("Start a new categorization model"));
  DeleteCategorizationDlg = modelBarButton(this, row, "DeleteCategorizationDlg", tr("Delete"),
                                           tr("Delete the categorization model"));
  DescribeBtn = modelBarButton(this, row, "DescribeBtn", tr("Options"),
                               tr("Description, version and editing locks of the model"));
  PublishBtn = modelBarButton(this, row, "PublishBtn", tr("Publish"),
                              tr("Publish the categorization model as a model archive"));

  // activated fires only on a user choice, not on setCurrentIndex. The index is stored in the
  // shared state before CategorizationListChange runs, so the command sees the new choice.
  connect(CategorizationList, &QComboBox::activated, this, [this](int index) {
    modelFileState().selected = index;
    CategorizationListChange();
  });
  connect(OpenCategorizationBtn, &QToolButton::clicked, this, [] { OpenCategorizationBtnClick(); });
  // Rebuilt on every aboutToShow, so the menu lists the recent models as they are at the moment it
  // opens.
  connect(MRU2, &QMenu::aboutToShow, this, [this] { rebuildRecentMenu(); });
  connect(SaveCategorizationDlg, &QToolButton::clicked, this, [] { SaveCategorizationDlgClick(); });
  connect(SaveCategorizationAsBtn, &QToolButton::clicked, this,
          [] { SaveCategorizationAsBtnClick(); });
  connect(NewCategorizationBtn, &QToolButton::clicked, this, [] { NewCategorizationBtnClick(); });
  connect(DeleteCategorizationDlg, &QToolButton::clicked, this,
          [] { DeleteCategorizationDlgClick(); });
  // Only the Options command needs the main window, so only this lambda captures it.
  connect(DescribeBtn, &QToolButton::clicked, this, [main] { DescribeBtnClick(main); });
  connect(PublishBtn, &QToolButton::clicked, this, [] { ContentAnalysisModel1Click(); });
  // A first build gives the menu its actions before it is ever opened.
  rebuildRecentMenu();
}

// The menu is cleared first so that repeated builds do not pile up entries. Empty recent entries
// are skipped. Each action shows only the file name and keeps the full path as its tooltip. Each
// action captures its path by value.
void TModelBar::rebuildRecentMenu() {
  MRU2->clear();
  for (const QString& file : RecentModels()) {
    if (file.isEmpty()) continue;
    QAction* a = MRU2->addAction(QFileInfo(file).fileName());
    a->setToolTip(file);
    connect(a, &QAction::triggered, this, [file] {
      // A changed model is offered for saving before a recent one replaces it.
      ProgramState& ps = programState();
      // A model counts as changed if either the program flag or the model's own modified state
      // says so.
      bool changed = ps.ModelChanged || currentModel().isModified();
      AskSaveCategorizationProcess(ps.CurrentModelFile, changed, ps.StartingUp,
                                   [](const QString& f) { SaveCategorizationProcess(f, false); });
      // The changed flag is reset here only when nothing was changed, just before the chosen file
      // opens.
      if (!changed) SetModelChanged(false);
      OpenModelFile(file);
    });
  }
  // The separator is added only after real recent entries, so an empty list does not begin with a
  // separator.
  if (!MRU2->isEmpty()) MRU2->addSeparator();
  QAction* models = MRU2->addAction(tr("Browse the models folder..."));
  models->setObjectName("MRU2Models");
  connect(models, &QAction::triggered, this,
          [] { OpenCategorizationBtnClick(modelFileState().InitialDictionariesFolder); });
  QAction* project = MRU2->addAction(tr("Browse the project's folder..."));
  project->setObjectName("MRU2Project");
  // With no data file shown (empty DataDisplayName), this falls back to the dictionaries folder.
  // Otherwise it uses the shown file's folder, e.g. "/projects/study/data.db" gives
  // "/projects/study".
  connect(project, &QAction::triggered, this, [] {
    const QString shown = mainState().DataDisplayName;
    OpenCategorizationBtnClick(shown.isEmpty() ? modelFileState().InitialDictionariesFolder
                                               : QFileInfo(shown).absolutePath());
  });
}

// The blocker keeps clear, addItems and setCurrentIndex from emitting the combo's signals while
// the list is refilled. The tooltip shows the full path of the current model file.
void TModelBar::showList() {
  const ModelFileState& s = modelFileState();
  const QSignalBlocker block(CategorizationList);
  CategorizationList->clear();
  CategorizationList->addItems(s.models);
  CategorizationList->setCurrentIndex(s.selected);
  CategorizationList->setToolTip(programState().CurrentModelFile);
}

// qobject_cast yields null when ListBox is not a category tree view, and then only the reload is
// skipped. The button refresh hook runs last, after the lists, combo and option controls show the
// model.
void TModelBar::showModel() {
  if (auto* tree = qobject_cast<TCategoryTreeView*>(main_->ListBox)) tree->reload();
  ShowDictionaryLists(main_);
  showList();
  main_->RefreshOptionControls();
  CallHook(mainWindowHooks().RefreshButtons);
}

// Returns without effect if the dialog form cannot be obtained. After the dialog returns, its
// fields are copied back into the model's information and the model is marked changed.
void DescribeBtnClick(TForm1* main) {
  auto* dialog = FormAs<TDictInfo>(QStringLiteral("DictInfo"));
  if (!dialog) return;
  ModelInformation& info = currentModel().info;
  dialog->FromInformation(info);
  // The page colour is applied to the dialog background only when one is set (valid).
  if (MainPageColor().isValid()) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, MainPageColor());
    dialog->setPalette(palette);
  }
  dialogRunner()(*dialog);
  dialog->ToInformation(info);
  SetModelChanged(true);
  // The page's own rules first, so that a lock taken off lets its controls go.
  CallHook(mainWindowHooks().RefreshButtons);
  // The list-editing panel is looked up by object name. If it is absent, its refresh is skipped,
  // but the model locks are still applied.
  if (auto* lists = main->findChild<TListEditing*>(QStringLiteral("ListEditing"))) {
    lists->ShowExclusionClick();
    lists->CheckSubButtons();
  }
  ApplyModelLocks(main);
}

// Precondition: page->layout() must be a QBoxLayout, since it is cast statically. The bar goes to
// index 0, the top. main->CategorizationList is pointed at the bar's combo, so the main window
// shares it.
TModelBar* InstallModelBar(TForm1* main, QWidget* page, QWidget* categorizationTab,
                           QBoxLayout* treeSide) {
  auto* bar = new TModelBar(main, page);
  static_cast<QBoxLayout*>(page->layout())->insertWidget(0, bar);
  main->CategorizationList = bar->CategorizationList;
  RegisterFormFactory("TDictInfo", [](QWidget* owner) { return new TDictInfo(owner); });

  auto* mergeRow = new QHBoxLayout;
  auto* merge = modelBarButton(categorizationTab, mergeRow, "MergeBtn", QObject::tr("Merge"),
                               QObject::tr("Merge another model, dictionary or codebook"));
  auto* import = modelBarButton(categorizationTab, mergeRow, "ImportCatBtn", QObject::tr("Import"),
                                QObject::tr("Import a dictionary"));
  auto* exportCat =
      modelBarButton(categorizationTab, mergeRow, "ExportCatBtn", QObject::tr("Export"),
                     QObject::tr("Export the dictionary as a .cat file or a table"));
  auto* printDict =
      modelBarButton(categorizationTab, mergeRow, "PrintDictBtn", QObject::tr("Print"),
                     QObject::tr("Print categorization dictionary"));
  mergeRow->addStretch();
  treeSide->insertLayout(0, mergeRow);
  QObject::connect(merge, &QToolButton::clicked, bar, [] { MergeBtnClick(); });
  // Merge and Import run the same command.
  QObject::connect(import, &QToolButton::clicked, bar, [] { MergeBtnClick(); });
  // The export starts in the folder of the current model file.
  QObject::connect(exportCat, &QToolButton::clicked, bar, [] {
    ExportDict(currentModel().tree, QFileInfo(programState().CurrentModelFile).absolutePath());
  });
  // Printing happens only when export is allowed. It uses the tree's font, or a default QFont when
  // there is no ListBox.
  QObject::connect(printDict, &QToolButton::clicked, bar, [main] {
    if (ExportAllowed())
      PrintDictionary(true, main->ListBox ? main->ListBox->font() : QFont(), main);
  });

  // The File menu is taken to be the first menu-bar action. With no actions, value(0) is null and
  // nothing is added. insertAction with the menu's first action puts Publish on top; on an empty
  // menu, a null "before" makes it append.
  if (QMenu* file =
          main->menuBar()->actions().value(0) ? main->menuBar()->actions()[0]->menu() : nullptr) {
    auto* publish = new QAction(QObject::tr("Publish categorization model..."), main);
    publish->setObjectName("Exportmodel1");
    file->insertAction(file->actions().value(0), publish);
    QObject::connect(publish, &QAction::triggered, bar, [] { ContentAnalysisModel1Click(); });
  }

  // Both the initial models folder and the lexicon folder start at the program's dictionaries
  // folder.
  ModelFileState& s = modelFileState();
  s.InitialDictionariesFolder = programFolders().DictionariesFolder;
  s.LexiconFolder = programFolders().DictionariesFolder;

  ModelFileHooks& h = modelFileHooks();
  h.listChanged = [bar] { bar->showList(); };
  h.modelShown = [bar] { bar->showModel(); };
  h.addToRecent = [] { AddModelToRecentList(); };
  h.exportAllowed = [] { return ExportAllowed(); };
  h.importTableFile = [main](const QString& file) {
    TImportDictDlg dialog(main);
    return dialog.ImportFromFile(file, programFolders().WorkFolder);
  };
  h.processDocuments = [] { CallHook(mainWindowHooks().ProcessDocumentsForAnalysis); };
  // The figures are copied from the last run: processed case count, token count, and for each
  // included item its entry paired with its column-2 value as an int.
  h.runFigures = [](CategorizationInfoInput& in) {
    const RunState& run = runState();
    in.lastCaseCount = run.ProcessedCaseCount;
    in.processedTokens = run.Counters.Tokens;
    for (int i = 0; i < run.IncludedItems.Count(); ++i)
      in.includedItems.emplace_back(run.IncludedItems[i],
                                    static_cast<int>(run.IncludedItems.GetValue(i, 2)));
  };
  // The signature and the description are both derived from the run's token counter.
  h.settingsSignature = [] { return GetSettingString(runState().Counters.Tokens); };
  h.settingsDescription = [] { return GetSettingString2(runState().Counters.Tokens); };

  MainWindowHooks& mw = mainWindowHooks();
  mw.FillCategorizationList = [](const QString& file) { FillCategorizationList(file); };
  // Unlike the combo's own signal, this hook reads the combo's current index itself.
  mw.CategorizationListChange = [bar] {
    modelFileState().selected = bar->CategorizationList->currentIndex();
    CategorizationListChange();
  };
  ProgramSettingsHooks& ps = programSettingsHooks();
  // The settings hooks reuse the same fill function object as the main-window hooks.
  ps.FillCategorizationList = mw.FillCategorizationList;
  // Settings read again after an interface-language switch keep the loaded model.
  ps.CategorizationListChange = [] {
    if (!LanguageSwitching()) CategorizationListChange();
  };
  ps.MergeCategorizationFiles = [](const QString& file) { MergeCategorizationFiles(file, true); };
  ps.SaveCategorizationDlgClick = [] { SaveCategorizationDlgClick(); };
  return bar;
}

}  // namespace vx
