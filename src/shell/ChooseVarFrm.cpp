/*
 * Runs the Choose Variables dialog, which has two checkable lists: text variables on the left and
 * independent variables on the right. Every check change sends the checked entries of both lists
 * to vx::SetVariables, and its result enables or disables the two action buttons. Each time the
 * dialog is shown, both lists are rebuilt and the stored choice is checked again. Run makes sure a
 * categorization exists, switches the main window to the Dictionaries page and closes; Explore
 * opens the configuration wizard and closes, and both save the choice first. InstallVariableChoice
 * registers the dialog factories, the main window hooks, the project window's Analyze command and
 * a File menu entry.
 */
#include "shell/ChooseVarFrm.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "crosstab/CrosstabFrm.h"
#include "data/DataDlgFrm.h"
#include "data/DataWindow.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "shell/ConfigurationWizardFrm.h"
#include "shell/FormRegistry.h"
#include "shell/MainCommandsFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"
#include "shell/VariableChoice.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

TChooseVarDlg* chooseVarDlg() { return FormAs<TChooseVarDlg>("ChooseVarDlg"); }

// Returns the names of the checked items in list order; a list with nothing checked gives an empty
// result.
QStringList checkedEntries(const QListWidget* list) {
  QStringList names;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) names << list->item(i)->text();
  return names;
}

// The blocker stops itemChanged, and with it SetVariables, from firing once per item while the
// list is rebuilt. Check marks match case-insensitively, so a stored name "age" checks an entry
// "Age".
void fillChecked(QListWidget* list, const QStringList& names, const QStringList& checked) {
  const QSignalBlocker block(list);
  list->clear();
  for (const QString& name : names) {
    auto* item = new QListWidgetItem(name, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked.contains(name, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
  }
}

// The first variable whose name matches case-insensitively gives its short description. No match
// gives an empty string, and the caller then keeps the default caption.
QString variableLabel(const QString& name) {
  for (const auto& item : variableList())
    if (item->Name.compare(name, Qt::CaseInsensitive) == 0) return item->ShortDesc;
  return {};
}

// Both lists rebuilt from the choice: the crosstab's and the dialog's.
void rebuildIndependentLists() {
  FillIndepList();
  if (TCrosstabDlg* crosstab = CrosstabDlg()) crosstab->ResetIndepLists();
}

// Nothing happens when no dialog is registered. An exception that escapes the modal run is shown
// as an error message instead of propagating.
void showChooseVariables() {
  TChooseVarDlg* dialog = chooseVarDlg();
  if (!dialog) return;
  try {
    dialog->exec();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace

TChooseVarDlg::TChooseVarDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChooseVarDlg"));
  setWindowTitle(tr("Choose Variables"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  // Builds one captioned list column. Check changes in the list re-run SetVariables, and hovering
  // an item names that variable in the caption.
  const auto column = [this, lists](const char* name, const QString& caption) {
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(caption, this));
    auto* list = new QListWidget(this);
    list->setObjectName(QLatin1String(name));
    // Mouse tracking is needed for itemEntered to fire while no mouse button is held.
    list->setMouseTracking(true);
    box->addWidget(list, 1);
    lists->addLayout(box, 1);
    connect(list, &QListWidget::itemChanged, this, [this] { SetVariables(); });
    connect(list, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { ShowVariableLabel(item ? item->text() : QString()); });
    return list;
  };
  DepVarListbox = column("DepVarListbox", tr("Text variables to analyze:"));
  IndepVarListbox = column("IndepVarListbox", tr("In relation with:"));
  layout->addLayout(lists, 1);
  ExploreBtn =
      new QPushButton(tr("EXPLORE  -  Extract most frequent words, phrases and topics."), this);
  ExploreBtn->setObjectName(QStringLiteral("ExploreBtn"));
  RunBtn = new QPushButton(
      tr("RUN EXPERT MODE  -  With dictionaries, crosstab, cooccurrence, etc."), this);
  RunBtn->setObjectName(QStringLiteral("RunBtn"));
  layout->addWidget(ExploreBtn);
  layout->addWidget(RunBtn);
  connect(ExploreBtn, &QPushButton::clicked, this, [this] { ExploreBtnClick(); });
  connect(RunBtn, &QPushButton::clicked, this, [this] { RunBtnClick(); });
  // Both buttons stay disabled until SetVariables reports a usable choice.
  ExploreBtn->setEnabled(false);
  RunBtn->setEnabled(false);
}

void TChooseVarDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The lists are rebuilt on every showing, so candidates added since the last opening appear.
  FormShow();
}

void TChooseVarDlg::FormShow() {
  // The text list starts unchecked; ResetVariableNames then checks the stored names.
  fillChecked(DepVarListbox, SplitVariableCandidates().text, {});
  FillIndepList();
  ResetVariableNames();
}

// Only adds check marks and never removes them, so the independent entries that FillIndepList
// checked from the program state stay checked. Signals are blocked while checking, and
// SetVariables runs once at the end to update the buttons.
void TChooseVarDlg::ResetVariableNames() {
  const StoredVariableChoice stored = ReadVariableNames();
  const auto check = [](QListWidget* list, const QStringList& names) {
    const QSignalBlocker block(list);
    for (int i = 0; i < list->count(); ++i)
      if (names.contains(list->item(i)->text(), Qt::CaseInsensitive))
        list->item(i)->setCheckState(Qt::Checked);
  };
  check(DepVarListbox, stored.text);
  check(IndepVarListbox, stored.independent);
  SetVariables();
}

void TChooseVarDlg::SetVariables() {
  const bool enabled =
      vx::SetVariables(checkedEntries(DepVarListbox), checkedEntries(IndepVarListbox));
  ExploreBtn->setEnabled(enabled);
  RunBtn->setEnabled(enabled);
}

void TChooseVarDlg::ShowVariableLabel(const QString& name) {
  const QString label = name.isEmpty() ? QString() : variableLabel(name);
  setWindowTitle(label.isEmpty() ? tr("Choose Variables") : label);
}

void TChooseVarDlg::RunBtnClick() {
  TForm1* main = Form1();
  // The choice counts as having no model when no model file is current and the main window has no
  // categorization selected, or has no list to select from.
  const bool noModel =
      programState().CurrentModelFile.isEmpty() &&
      (!main || !main->CategorizationList || main->CategorizationList->currentIndex() < 0);
  // The default categorization process is tried first. Only if that load fails are the process
  // options reset and the creation dialog offered.
  if (noModel && !LoadDefaultCategorizationProcess()) {
    ResetProcessOptions();
    // Without the Create Categorization dialog the choice goes on with no model.
    CallHook(programSettingsHooks().showCreateCategorization);
  }
  // The lists are rebuilt after the model step, whatever its outcome, so both this dialog and the
  // crosstab see the current candidates.
  rebuildIndependentLists();
  if (main) {
    main->RefreshTabs();
    main->setActivePage(PageDictionaries);
    main->SetExplorerMode(false);
  }
  // The choice is saved before the dialog closes, and the main window's buttons are refreshed only
  // after accept.
  SaveVariableNames();
  accept();
  CallHook(mainWindowHooks().RefreshButtons);
}

void TChooseVarDlg::ExploreBtnClick() {
  rebuildIndependentLists();
  SaveVariableNames();
  // The wizard is shown without blocking, and then this dialog closes. When no wizard is
  // registered, the dialog simply closes.
  if (auto* wizard = FormAs<TConfigurationWizardDlg>("ConfigurationWizardDlg")) {
    wizard->show();
    wizard->raise();
  }
  accept();
}

void FillIndepList() {
  const QStringList candidates = IndependentVariableCandidates();
  // The candidate count is recorded even when no dialog exists to fill.
  wizardState().IndependentCandidateCount = int(candidates.size());
  if (TChooseVarDlg* dialog = chooseVarDlg())
    fillChecked(dialog->IndepVarListbox, candidates, programState().ChosenIndependentVariables);
}

void InstallVariableChoice() {
  RegisterFormFactory("TChooseVarDlg", [](QWidget* main) { return new TChooseVarDlg(main); });
  RegisterFormFactory("TConfigurationWizardDlg",
                      [](QWidget* main) { return new TConfigurationWizardDlg(main); });
  MainWindowHooks& h = mainWindowHooks();
  // A hook already set (a test's) is kept.
  if (!h.FillIndepList) h.FillIndepList = [] { FillIndepList(); };
  // Explore reached through this hook only shows the wizard; ExploreBtnClick also rebuilds the
  // lists and saves the choice.
  if (!h.ExploreBtnClick)
    h.ExploreBtnClick = [] {
      if (auto* wizard = FormAs<TConfigurationWizardDlg>("ConfigurationWizardDlg")) wizard->show();
    };
  // Analyze is replaced on every call, whereas the two hooks above are set only when empty.
  dataWindowCommands().Analyze = [] { showChooseVariables(); };
  TForm1* main = Form1();
  QMenu* file = main ? main->findChild<QMenu*>(QStringLiteral("FileMenu")) : nullptr;
  // The object-name check keeps repeated installs from adding a second menu entry.
  if (file && !file->findChild<QAction*>(QStringLiteral("ChooseVariables1"))) {
    auto* action = new QAction(QObject::tr("Choose Variables..."), file);
    action->setObjectName(QStringLiteral("ChooseVariables1"));
    // The entry goes before the first existing action. On an empty menu, value(0) is null and the
    // action is appended instead.
    file->insertAction(file->actions().value(0), action);
    QObject::connect(action, &QAction::triggered, file, [] { showChooseVariables(); });
    // The enabled state is refreshed each time the menu opens, so it follows whether a project is
    // open.
    QObject::connect(file, &QMenu::aboutToShow, action,
                     [action] { action->setEnabled(ProjectIsOpen()); });
  }
}

}  // namespace vx
