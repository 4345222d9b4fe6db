/*
 * Gives the main window its File menu, the popup behind the corner button and the extra frequency
 * bar buttons, and lends its services through shared hook tables. Menu actions are connected to
 * TMainCommands slots, which mostly pass the work on to free functions in vx or to hooks that
 * other windows fill in. Items are enabled only when their menu opens, from the project's state
 * and from which hooks are set. connectServices installs closures into the run hooks, the main
 * window hooks, the status bar sink, the project package hooks and the data window commands, and
 * disconnectServices sets a part of them back to null. buildFileMenu has to run before
 * buildMainPopup, because the popup reuses the File menu's actions.
 */
#include "shell/MainCommandsFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/GridOutput.h"
#include "shell/MainCommands.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPopup.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"
#include "shell/ProjectPropFrm.h"
#include "shell/PreprocessingRoutinesFrm.h"
#include "shell/ProjectUsers.h"
#include "shell/SettingsFrm.h"
#include "shell/TextProcessingOptionsFrm.h"
#include "shell/UserLogFrm.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

// The value an entry of a settings-bound combo box stands for, when it is not
// its text ("None" of the weight list stands for no weighting).
constexpr int kSettingsValueRole = Qt::UserRole + 1;

}  // namespace

// A null box is ignored. Signals are blocked during the refill, so listeners see neither the
// cleared box nor each added entry. Each entry shows the routine's file name and carries its image
// as item data.
void FillPreprocessingRoutineBox(QComboBox* box) {
  if (!box) return;
  const QSignalBlocker block(box);
  box->clear();
  for (const PreprocessingRoutineEntry& entry : ListPreprocessingRoutines())
    box->addItem(entry.fileName, entry.image);
}

// The window is the Qt parent, so this object is deleted with it.
TMainCommands::TMainCommands(TForm1* window) : QObject(window), window_(window) {}

TMainCommands::~TMainCommands() = default;

void TMainCommands::buildFileMenu(QMenuBar* bar) {
  FileMenu = bar->addMenu(tr("&File"));
  FileMenu->setObjectName("FileMenu");
  // Creates a named action in the given menu, connects its triggered signal to a member slot and
  // returns it, so the caller can keep the pointer for enabling later.
  auto add = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  FilterCases =
      add(FileMenu, "FilterCases", tr("Filter Cases..."), &TMainCommands::FilterButtonClick);
  Editcasedescriptor1 = add(FileMenu, "Editcasedescriptor1", tr("Edit Case Descriptors"),
                            &TMainCommands::CaseDescBtnClick);
  Reportdesk1 = FileMenu->addMenu(tr("Reportdesk"));
  Reportdesk1->setObjectName("Reportdesk1");
  CurrentSessionMnu = add(Reportdesk1, "CurrentSessionMnu", tr("Current session..."),
                          &TMainCommands::CurrentSessionMnuClick);
  FileMenu->addSeparator();
  ImportSettings1 = add(FileMenu, "ImportSettings1", tr("Import Settings..."),
                        &TMainCommands::ImportSettings1Click);
  Programsettings1 = add(FileMenu, "Programsettings1", tr("Program Settings..."),
                         &TMainCommands::Programsettings1Click);
  FileMenu->addSeparator();
  CloseBtn = add(FileMenu, "CloseBtn", tr("Exit"), &TMainCommands::CloseBtnClick);
  connect(FileMenu, &QMenu::aboutToShow, this, &TMainCommands::FileMenuAboutToShow);
  // Called once here so the items have their enabling before the menu is first opened.
  FileMenuAboutToShow();
}

void TMainCommands::buildMainPopup(QMenuBar* bar) {
  Image1 = new QToolButton(bar);
  Image1->setObjectName("Image1");
  Image1->setText(QStringLiteral("\u2630"));
  Image1->setAutoRaise(true);
  bar->setCornerWidget(Image1, Qt::TopLeftCorner);
  connect(Image1, &QToolButton::clicked, this, &TMainCommands::Image1Click);

  MainPopup = new QMenu(window_);
  MainPopup->setObjectName("MainPopup");
  auto add = [this](const char* name, const QString& caption, auto handler) {
    QAction* action = MainPopup->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  Editdocument1 = add("Editdocument1", tr("Edit Document..."), &TMainCommands::Editdocument1Click);
  // These actions belong to the File menu and are added a second time here; they are null if
  // buildFileMenu has not run.
  MainPopup->addAction(Editcasedescriptor1);
  MainPopup->addAction(FilterCases);
  Geocoding1 = add("Geocoding1", tr("Geocoding..."), &TMainCommands::Geocoding1Click);
  MainPopup->addMenu(Reportdesk1);
  // Saved reports goes into the Reportdesk submenu shared with the File menu, so it appears there
  // too, but only once the popup has been built.
  Projectreportdata1 = Reportdesk1->addAction(tr("Saved reports..."));
  Projectreportdata1->setObjectName("Projectreportdata1");
  connect(Projectreportdata1, &QAction::triggered, this, [] { ReportBtnClick(); });
  MainPopup->addAction(ImportSettings1);
  MainPopup->addAction(Programsettings1);
  ProjectProperties1 = add("ProjectProperties1", tr("Project properties..."),
                           &TMainCommands::ProjectProperties1Click);
  MainPopup->addSeparator();
  Mode1 = MainPopup->addMenu(tr("Mode"));
  Mode1->setObjectName("Mode1");
  Mode1->addAction(window_->Expert1);
  Mode1->addAction(window_->Explorer1);
  if (window_->LanguageMnu) MainPopup->addMenu(window_->LanguageMnu);
  MainPopup->addSeparator();
  MainPopup->addAction(CloseBtn);
  connect(MainPopup, &QMenu::aboutToShow, this, &TMainCommands::MainPopupPopup);
}

void TMainCommands::Image1Click() {
  // Opens just below the button, at its bottom-left corner mapped to screen coordinates.
  MainPopup->popup(Image1->mapToGlobal(QPoint(0, Image1->height())));
}

void TMainCommands::MainPopupPopup() {
  const MainWindowHooks& h = mainWindowHooks();
  MainPopupInputs in;
  in.projectOpen = ProjectIsOpen();
  in.textVariableChosen = !programState().ChosenTextVariables.isEmpty();
  in.rights = currentUser().flags;
  in.sessionStoreExists = QFileInfo::exists(DM().SessionFileName);
  in.internetDisabled = windowSettings().dialog.DisableInternet;
  in.frequencyTabVisible = window_->isPageVisible(PageFrequency);
  // A hook that is set stands for a window that has been built. MainPopupEnabling turns these
  // inputs into the enabled state of each item.
  in.documentEditorBuilt = bool(h.EditDocument);
  in.geocodingBuilt = bool(h.ShowGeocoding);
  in.reportProgramInstalled = !ReportProgramFile().isEmpty();
  const MainPopupState s = MainPopupEnabling(in);
  Editdocument1->setEnabled(s.Editdocument1);
  Editcasedescriptor1->setEnabled(s.Editcasedescriptor1);
  FilterCases->setEnabled(s.FilterCases);
  Geocoding1->setEnabled(s.Geocoding1);
  Reportdesk1->setEnabled(s.Reportdesk1);
  CurrentSessionMnu->setEnabled(s.CurrentSessionMnu);
  Projectreportdata1->setEnabled(s.Projectreportdata1);
  ProjectProperties1->setEnabled(s.ProjectProperties1);
  Mode1->setEnabled(s.Mode1);
}

void TMainCommands::Editdocument1Click() { CallHook(mainWindowHooks().EditDocument); }

void TMainCommands::Geocoding1Click() {
  if (windowSettings().program.InternetDisabled) {
    ShowMessageText(tr("Internet connection forbidden!"));
    return;
  }
  CallHook(mainWindowHooks().ShowGeocoding);
}

void TMainCommands::ProjectProperties1Click() {
  if (!ProjectIsOpen()) return;
  // The registered ProjectProp form is used when there is one; otherwise a dialog owned by own is
  // made and destroyed when the method returns. Any std::exception from loading or from the dialog
  // is shown as an error instead of passing on.
  auto* dialog = FormAs<TProjectProp>("ProjectProp");
  std::unique_ptr<TProjectProp> own;
  if (!dialog) {
    own = std::make_unique<TProjectProp>(window_);
    dialog = own.get();
  }
  try {
    dialog->LoadProperties(OptionsFileName());
    dialog->exec();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TMainCommands::MappingBtnClick() { CallHook(mainWindowHooks().ShowMapping); }

void TMainCommands::ExportToTableauBtnClick(bool powerBi) {
  // Nothing happens unless the export check passes. powerBi is handed to the same hook, so Tableau
  // and Power BI share one hook.
  if (!ExportAllowed()) return;
  CallHook(mainWindowHooks().ShowTableauExport, powerBi);
}

void TMainCommands::ScriptBtnClick() { CallHook(mainWindowHooks().ShowScripts); }

void TMainCommands::FileMenuAboutToShow() {
  // The File menu works out its own enabling here, separately from the popup. The session item
  // needs an open project, the report program and an existing session store file.
  const bool open = ProjectIsOpen();
  FilterCases->setEnabled(open);
  Editcasedescriptor1->setEnabled(open);
  Reportdesk1->setEnabled(open);
  // The report program is the maker's own; without it there is nothing to open.
  CurrentSessionMnu->setEnabled(open && !ReportProgramFile().isEmpty() &&
                                QFileInfo::exists(DM().SessionFileName));
}

void TMainCommands::connectServices() {
  RunHooks& run = runHooks();
  run.applyRunOutcome = [this](const RunOutcome& outcome) { applyRunOutcome(outcome); };

  MainWindowHooks& h = mainWindowHooks();
  h.GetWeightVarList = [this] { GetWeightVarList(); };
  h.LoadPreprocessinglist = [this] { LoadPreprocessinglist(QString()); };
  h.RestoreDropPanelWidths = [this] { RestoreDropPanelWidths(); };

  // The sink is copied, two entries are set and the copy is installed again, so the sink's other
  // entries keep their values.
  StatusBarSink sink = statusBarSink();
  sink.HideRecomputeButtons = [this] {
    // Both closures leave the buttons alone when the frequency bar does not exist.
    if (!window_->FrequencyBar) return;
    window_->FrequencyBar->Recount->hide();
    window_->FrequencyBar->InfoBtn->hide();
  };
  sink.ShowRecomputeButtons = [this] {
    if (window_->FrequencyBar) {
      window_->FrequencyBar->Recount->show();
      window_->FrequencyBar->InfoBtn->show();
    }
    interaction().processEvents();
    SetStatusText(QString());
  };
  setStatusBarSink(sink);

  // Project users: log-on, rights and the export right.
  ProjectPackageHooks& p = projectPackageHooks();
  // A cancelled dialog returns the default-constructed result. An accepted one gives the user name
  // and the rights padded by PadRights to 30.
  p.Logon = [this] {
    LogonResult result;
    TUserLogDlg dialog(OptionsFileName(), window_);
    if (dialog.exec() != QDialog::Accepted) return result;
    result.ok = true;
    result.userName = dialog.LogonUserName;
    result.rights = PadRights(dialog.LogonRights, 30);
    return result;
  };
  p.LoadProperties = [] {
    if (auto* dialog = FormAs<TProjectProp>("ProjectProp"))
      dialog->LoadProperties(OptionsFileName());
  };
  ExportAllowedCheck() = [] { return ExportAllowedForUser(); };
  dataWindowCommands().ProjectProperties = [this] { ProjectProperties1Click(); };
  // The word grid's closure reads the current user's CanModifyModel flag; it is set only when the
  // word grid exists.
  if (window_->WordGrid)
    window_->WordGrid->context.mayModifyModel = [] { return currentUser().flags.CanModifyModel; };

  // Frequency bar buttons of windows that land later: offered once their hook is there.
  if (auto* row = window_->FrequencyBar
                      ? qobject_cast<QHBoxLayout*>(window_->FrequencyBar->layout())
                      : nullptr) {
    // The four buttons are made only when the frequency bar exists and its layout is a horizontal
    // box. Each one shows its hint both as text and as tooltip and is added at the end of the row.
    auto button = [this, row](const char* name, const QString& hint) {
      auto* b = new QToolButton(window_->FrequencyBar);
      b->setObjectName(QLatin1String(name));
      b->setText(hint);
      b->setToolTip(hint);
      row->addWidget(b);
      return b;
    };
    MappingBtn2 = button("MappingBtn2", tr("Map selected items"));
    ExportToTableauBtn = button("ExportToTableauBtn", tr("Run Tableau on selected data..."));
    ExportToPowerBI = button("ExportToPowerBI", tr("Run Power BI on selected data..."));
    ScriptBtn = button("ScriptBtn", tr("Edit or run Python or R scripts"));
    connect(MappingBtn2, &QToolButton::clicked, this, &TMainCommands::MappingBtnClick);
    connect(ExportToTableauBtn, &QToolButton::clicked, this,
            [this] { ExportToTableauBtnClick(false); });
    connect(ExportToPowerBI, &QToolButton::clicked, this,
            [this] { ExportToTableauBtnClick(true); });
    connect(ScriptBtn, &QToolButton::clicked, this, &TMainCommands::ScriptBtnClick);
  }
  // Buttons whose hook is not yet set stay disabled until refreshWindowButtons runs again.
  refreshWindowButtons();
  // The routine buttons are installed only on the first call. Their callback reloads the routine
  // list with the chosen name selected.
  if (!routineButtons_)
    routineButtons_ = InstallPreprocessingButtons(
        window_, [this](const QString& name) { LoadPreprocessinglist(name); });
}

void TMainCommands::refreshWindowButtons() {
  const MainWindowHooks& h = mainWindowHooks();
  if (MappingBtn2) MappingBtn2->setEnabled(bool(h.ShowMapping));
  if (ExportToTableauBtn) ExportToTableauBtn->setEnabled(bool(h.ShowTableauExport));
  if (ExportToPowerBI) ExportToPowerBI->setEnabled(bool(h.ShowTableauExport));
  if (ScriptBtn) ScriptBtn->setEnabled(bool(h.ShowScripts));
}

// Clears the run outcome, the three window hooks set by connectServices, the log-on hook and the
// project properties command. The status bar sink, LoadProperties, the export check and the word
// grid closure keep their values.
void TMainCommands::disconnectServices() {
  RunHooks& run = runHooks();
  run.applyRunOutcome = nullptr;
  MainWindowHooks& h = mainWindowHooks();
  h.GetWeightVarList = nullptr;
  h.LoadPreprocessinglist = nullptr;
  h.RestoreDropPanelWidths = nullptr;
  projectPackageHooks().Logon = nullptr;
  dataWindowCommands().ProjectProperties = nullptr;
}

// --- Commands -------------------------------------------------------------------

void TMainCommands::ImportSettings1Click() {
  // Option controls are refreshed only when the import reports success.
  if (vx::ImportSettings1Click()) window_->RefreshOptionControls();
}

void TMainCommands::Programsettings1Click() {
  // As with Project properties, a registered dialog is preferred; otherwise one lives on the stack
  // for this call only.
  if (auto* dialog = FormAs<TProgramSettingsDlg>("ProgramSettingsDlg")) {
    vx::Programsettings1Click(*dialog);
  } else {
    TProgramSettingsDlg own(window_);
    vx::Programsettings1Click(own);
  }
}

void TMainCommands::FilterButtonClick() {
  if (!ProjectIsOpen()) return;
  vx::FilterButtonClick(window_, window_->activePage());
}

void TMainCommands::CaseDescBtnClick() {
  if (!ProjectIsOpen()) return;
  vx::CaseDescBtnClick(window_);
}

void TMainCommands::CurrentSessionMnuClick() { vx::CurrentSessionMnuClick(); }

void TMainCommands::CloseBtnClick() {
  try {
    PrepareExit();
  } catch (const std::exception& e) {
    // The settings could not be written; the user may still leave.
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  window_->close();
}

// --- Services -------------------------------------------------------------------

void TMainCommands::applyRunOutcome(const RunOutcome& outcome) {
  // An outcome with nothingIncluded switches Notebook to its second page. If leaveDendroPage is
  // set while the dendrogram page is shown, the frequency page becomes active. The two tabs then
  // take the outcome's flags, and the frequency bar is enabled and repainted. Missing widgets are
  // skipped.
  TForm1* w = window_;
  if (outcome.nothingIncluded && w->Notebook) w->Notebook->setCurrentIndex(1);
  if (outcome.leaveDendroPage && w->activePage() == PageDendro) w->setActivePage(PageFrequency);
  if (w->MainNotebook) {
    w->MainNotebook->setTabEnabled(PageDendro, outcome.dendroTabEnabled);
    w->MainNotebook->setTabEnabled(PageClassification, outcome.classificationTabEnabled);
  }
  if (w->FrequencyBar) {
    w->FrequencyBar->setEnabled(true);
    w->FrequencyBar->update();
  }
}

// Entry 0 is None, with an empty value under kSettingsValueRole; each numeric variable follows
// with its label as tooltip.
void TMainCommands::GetWeightVarList() {
  auto* list = window_->control<QComboBox>("WeightVarList");
  if (!list) return;
  {
    const QSignalBlocker block(list);
    list->clear();
    list->addItem(tr("None"));
    list->setItemData(0, QString(), kSettingsValueRole);
    for (const QString& name : WeightVariableNames()) {
      list->addItem(name);
      list->setItemData(list->count() - 1, GetVariableLabel(name, true), Qt::ToolTipRole);
    }
    // Signals are still blocked here, so choosing None reaches no handler; the setting is cleared
    // explicitly below.
    list->setCurrentIndex(0);
  }
  // "None" is chosen: the cases are not weighted.
  textSettings().WeightVarList.clear();
}

// If routines a.py and b.R are found and name is c.py, findText gives -1 and a.py is chosen. With
// no routines, the Active box is disabled and the setting is switched off and cleared. The option
// controls and routine buttons are refreshed either way, but a missing PreprocessingList box stops
// everything before the refill.
void TMainCommands::LoadPreprocessinglist(const QString& name) {
  auto* list = window_->control<QComboBox>("PreprocessingList");
  auto* active = window_->control<QCheckBox>("PreprocessingActive");
  if (!list) return;
  FillPreprocessingRoutineBox(list);
  TextProcessingSettings& t = textSettings();
  if (list->count() == 0) {
    t.PreprocessingActive = false;
    t.PreprocessingList.clear();
    if (active) active->setEnabled(false);
  } else {
    const int found = list->findText(name);
    t.PreprocessingList = list->itemText(found >= 0 ? found : 0);
    if (active) active->setEnabled(true);
  }
  window_->RefreshOptionControls();
  if (routineButtons_) routineButtons_->refresh();
}

void TMainCommands::RestoreDropPanelWidths() {
  // Only the frequency width is used. The first pane gets that width, never below
  // kCollapsedPanelWidth, and the second takes the rest of their joint size, never negative: sizes
  // 200 and 800 with a width of 150 become 150 and 850.
  const DropPanelWidths widths = ReadDropPanelWidths();
  QSplitter* splitter = window_->FrequencySplitter;
  if (!splitter || !window_->DropPanel) return;
  QList<int> sizes = splitter->sizes();
  if (sizes.size() < 2) return;
  const int width = std::max(widths.frequency, kCollapsedPanelWidth);
  sizes[1] = std::max(0, sizes[1] + sizes[0] - width);
  sizes[0] = width;
  splitter->setSizes(sizes);
  FixDropPanelWidth(window_->DropPanel, splitter);
}

}  // namespace vx
