/*
 * Connects the AI dialogs and queries to the shell. It registers the AI forms with the form
 * registry, fills the hooks of the AI hub and the AI environment with shell functions, and builds
 * the main window's AI menu and button. One MainAIMenu, reached through mainAIMenu, holds the menu
 * actions, the Tag set by the button that opened the menu, and the callbacks a suggestions panel
 * may lend; the handlers read Tag and those callbacks at the moment they run. WireAIDialogs is the
 * entry point: it calls WireQueryHub before InstallMainAICommands, which needs the main window for
 * its button. Dialogs are looked up by name through FormAs, and a handler stops quietly when its
 * dialog can't be had.
 */
#include "shell/AIWiring.h"

#include <QBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

#include "ai/AICustomQfrm.h"
#include "ai/AIDocTransformFrm.h"
#include "ai/AIEngines.h"
#include "ai/AIExtractFrm.h"
#include "ai/AIHub.h"
#include "ai/AIMenuFrm.h"
#include "ai/AIProjectSettingsFrm.h"
#include "ai/AIPromptFrm.h"
#include "ai/AIScriptSelectionFrm.h"
#include "ai/AISettings.h"
#include "ai/AIUsageFrm.h"
#include "ai/AIWordQueries.h"
#include "ai/APISettingsFrm.h"
#include "ai/TextEditor.h"
#include "data/DataDlgFrm.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainHelpers.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {

namespace {

// The query hub's window, the answer window and what the hub borrows from the shell.
void WireQueryHub() {
  RegisterFormFactory("TTextEditorDlg", [](QWidget* main) { return new TTextEditorDlg(main); });
  RegisterFormFactory("TAIQuestionsDlg", [](QWidget* main) { return new TAIQuestionsDlg(main); });
  // The hub lives as long as the prompt dialog: it is created before the dialog and destroyed from
  // the dialog's destroyed signal.
  RegisterFormFactory("TAIPromptDlg", [](QWidget* main) {
    aiHub().Create();
    auto* dlg = new TAIPromptDlg(main);
    QObject::connect(dlg, &QObject::destroyed, [] { aiHub().Destroy(); });
    return dlg;
  });
  AiHubHooks& hooks = aiHub().hooks;
  // Answers go to the shared text editor window, with panel 0 cleared and panel 1 set to the info
  // line before the editor runs.
  hooks.showText = [](const QString& text, const QString& info) {
    auto* editor = FormAs<TTextEditorDlg>(QStringLiteral("TextEditorDlg"));
    if (!editor) return;
    editor->Memo1->setPlainText(text);
    editor->SetPanel(0, QString());
    editor->SetPanel(1, info);
    editor->Execute();
  };
  hooks.internetConnected = [] { return IsInternetConnected(); };
  hooks.setIfEmpty = [] {
    if (auto* dlg = FormAs<TAIProjectSettingsDlg>(QStringLiteral("AIProjectSettingsDlg")))
      dlg->SetIfEmpty();
  };
  aiGridOutput().saveGrid = [](QTableView* grid, const QString& title) {
    SaveGridToDisk(title, grid);
  };
  aiGridOutput().printGrid = [](QTableView* grid, const QString& title) {
    // Printing is gated by ExportAllowed; saving to disk is not.
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
}

// Collects column 0 of every row of the main window's word grid, trimmed; the list is empty when
// the window, the grid or its model is absent.
QStringList wordGridItems() {
  QStringList items;
  TForm1* w = Form1();
  if (!w || !w->WordGrid || !w->WordGrid->model()) return items;
  const QAbstractItemModel* m = w->WordGrid->model();
  for (int r = 0; r < m->rowCount(); ++r) items << m->index(r, 0).data().toString().trimmed();
  return items;
}

}  // namespace

void ShowAIEngineSettings() {
  if (auto* dlg = FormAs<TAPIKeySettings>(QStringLiteral("APIKeySettings"))) dlg->exec();
}

void ShowAIProjectSettings() {
  auto* dlg = FormAs<TAIProjectSettingsDlg>(QStringLiteral("AIProjectSettingsDlg"));
  if (!dlg) return;
  // Loaded once per opened project, so that a cancelled edit is still there next time.
  static QString loadedFor;
  // loadedFor starts empty, so the first call loads the options; after that, only a change of
  // options file name reloads them.
  if (loadedFor != OptionsFileName()) {
    loadedFor = OptionsFileName();
    dlg->SetOptions();
  }
  dlg->Execute();
}

MainAIMenu& mainAIMenu() {
  static MainAIMenu menu;
  return menu;
}

void Askaquestion1Click() {
  MainAIMenu& m = mainAIMenu();
  auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
  if (!questions) return;
  questions->Label1->setText(QObject::tr("Question:"));
  // A cancelled question ends the command.
  if (!questions->Execute(QStringLiteral("Custom Word Question"))) return;
  QStringList items;
  // Tag 1 takes the frequency grid's words. Any other tag takes the suggestions that TakesPart
  // accepts; with no suggestions provider the list stays empty and the question is still sent.
  if (m.Tag == 1) {
    items = wordGridItems();
  } else if (m.suggestions) {
    const std::vector<SuggestionItem> tree = m.suggestions();
    for (int p = 0; p < int(tree.size()); ++p)
      if (TakesPart(tree, p)) items << SuggestionText(tree[p].text);
  }
  AskAboutWords(aiHub(), questions->Question(), items);
}

void AIMenuPopup() {
  MainAIMenu& m = mainAIMenu();
  // Only the query commands depend on a configured engine; the engine settings and usage entries
  // stay enabled.
  const bool engines = !aiEngineSettings().ConfiguredEngines.isEmpty();
  m.Askaquestion1->setEnabled(engines);
  m.ProjectOptionsMnu->setEnabled(engines);
  m.SelectItemsMnu->setEnabled(engines);
  // The suggestion commands need the suggestions panel (Tag 2).
  const bool suggestions = m.Tag == 2 && bool(m.suggestions);
  m.SelectItemsMnu->setVisible(suggestions);
  m.Selectrelateditems1->setVisible(suggestions);
  m.Explainrelationship1->setVisible(suggestions);
  bool checked = false;
  if (suggestions) {
    const std::vector<SuggestionItem> tree = m.suggestions();
    // The loop starts at index 2, so the first two entries never enable Explain relationship; one
    // checked entry that takes part is enough.
    for (int p = 2; p < int(tree.size()); ++p) checked |= TakesPart(tree, p) && tree[p].checked;
  }
  m.Explainrelationship1->setEnabled(checked);
}

void AiBtn2Click(int tag, QWidget* button) {
  if (!aiEngineSettings().CheckAIEngineConfigured()) return;
  MainAIMenu& m = mainAIMenu();
  // Tag is stored before the Internet check, so a refused click still changes which source the
  // next menu uses.
  m.Tag = tag;
  if (windowSettings().program.InternetDisabled) {
    interaction().showPlainMessage(QStringLiteral("Internet connection forbidden!"));
    return;
  }
  if (m.menu)
    m.menu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void InstallMainAICommands(TForm1* w) {
  MainAIMenu& m = mainAIMenu();
  // The menu is owned by the main window, and the actions are children of the menu or of its
  // Settings submenu.
  m.menu = new QMenu(w);
  m.menu->setObjectName(QStringLiteral("AIMenu"));
  const auto add = [&m](QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  m.Selectrelateditems1 =
      add(m.menu, "Selectrelateditems1", QObject::tr("Select related items..."));
  m.SelectItemsMnu = add(m.menu, "SelectItemsMnu", QObject::tr("Custom selection..."));
  m.Explainrelationship1 =
      add(m.menu, "Explainrelationship1", QObject::tr("Explain relationship..."));
  m.Askaquestion1 = add(m.menu, "Askaquestion1", QObject::tr("Ask a question..."));
  m.menu->addSeparator();
  QMenu* settings = m.menu->addMenu(QObject::tr("Settings"));
  m.AISettingsMnu = add(settings, "AISettingsMnu", QObject::tr("AI Engines..."));
  m.ProjectOptionsMnu = add(settings, "ProjectOptionsMnu", QObject::tr("Project options..."));
  m.UsageMnu = add(m.menu, "UsageMnu", QObject::tr("Usage..."));
  // The enabled and visible states are worked out again each time the menu opens, not when engines
  // or suggestions change.
  QObject::connect(m.menu, &QMenu::aboutToShow, m.menu, [] { AIMenuPopup(); });
  QObject::connect(m.Askaquestion1, &QAction::triggered, m.menu, [] { Askaquestion1Click(); });
  QObject::connect(m.AISettingsMnu, &QAction::triggered, m.menu, [] { ShowAIEngineSettings(); });
  QObject::connect(m.ProjectOptionsMnu, &QAction::triggered, m.menu,
                   [] { ShowAIProjectSettings(); });
  QObject::connect(m.UsageMnu, &QAction::triggered, m.menu, [] { ShowAIUsage(); });
  QObject::connect(m.SelectItemsMnu, &QAction::triggered, m.menu, [] {
    MainAIMenu& m = mainAIMenu();
    auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
    if (!questions || !m.suggestions) return;
    questions->Label1->setText(
        QStringLiteral("COMPLETE THE FOLLOWING SENTENCE: \"Please select from this list of "
                       "words and phrases...\""));
    if (!questions->Execute(QStringLiteral("Custom selection"))) return;
    std::vector<SuggestionItem> tree = m.suggestions();
    // The checks go back to the panel only when CustomSelection reports success and the panel lent
    // applyChecks; the edited copy of the tree is what gets passed.
    if (CustomSelection(aiHub(), questions->Question(), tree) && m.applyChecks) m.applyChecks(tree);
  });
  QObject::connect(m.Selectrelateditems1, &QAction::triggered, m.menu, [] {
    MainAIMenu& m = mainAIMenu();
    if (!m.suggestions) return;
    std::vector<SuggestionItem> tree = m.suggestions();
    // Without a selectedWord callback the query gets an empty word.
    if (SelectRelatedItems(aiHub(), m.selectedWord ? m.selectedWord() : QString(), tree) &&
        m.applyChecks)
      m.applyChecks(tree);
  });
  QObject::connect(m.Explainrelationship1, &QAction::triggered, m.menu, [] {
    MainAIMenu& m = mainAIMenu();
    if (!m.suggestions) return;
    // The user can edit the checked lines before they are sent; cancelling ends the command,
    // otherwise the edited text is what gets explained.
    QString kept = CheckedSuggestionLines(m.suggestions());
    if (!interaction().inputQuery(QObject::tr("Keep items needing explanation"),
                                  QObject::tr("Items"), kept, true, 10))
      return;
    ExplainRelationship(aiHub(), m.selectedWord ? m.selectedWord() : QString(), kept);
  });
  if (w && w->FrequencyBar) {
    m.AIBtn = new QToolButton(w->FrequencyBar);
    m.AIBtn->setObjectName(QStringLiteral("AIBtn"));
    m.AIBtn->setText(QObject::tr("AI"));
    m.AIBtn->setToolTip(QObject::tr("Peform AI queries on the table below"));
    if (auto* row = qobject_cast<QBoxLayout*>(w->FrequencyBar->layout()))
      row->insertWidget(row->indexOf(w->FrequencyBar->FGrid) + 1, m.AIBtn);
    QToolButton* button = m.AIBtn;
    // This button always opens the menu with Tag 1.
    QObject::connect(button, &QToolButton::clicked, button, [button] { AiBtn2Click(1, button); });
  }
}

void AIAssistant1Click() {
  AiHub& hub = aiHub();
  // Earlier AI data is deleted even when the engine check below then stops the command.
  hub.DeleteAIData();
  if (!aiEngineSettings().CheckAIEngineConfigured()) return;
  auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
  if (!questions) return;
  questions->Label1->setText(QObject::tr("Question:"));
  if (!questions->Execute(QStringLiteral("AI Assistant"))) return;
  RunAIAssistant(hub, questions->Question());
}

void ShowAIDocTransform() {
  if (!aiEngineSettings().CheckAIEngineConfigured()) return;
  // One dialog is kept for the run, parented to the main window. If it is destroyed the QPointer
  // turns null, and the next call makes a new one with fresh callbacks.
  static QPointer<TAIDocTransformDlg> dlg;
  if (!dlg) {
    dlg = new TAIDocTransformDlg(FormVariable(QStringLiteral("Form1")));
    dlg->askQuestion = [](QString& question) {
      auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
      if (!questions) return false;
      questions->Label1->setText(QObject::tr("Question:"));
      if (!questions->Execute(QStringLiteral("Custom transformation question"))) return false;
      question = questions->Question();
      return true;
    };
    dlg->currentVariable = [] {
      auto* data = FormAs<TDataDlg>(QStringLiteral("DataDlg"));
      return data ? data->currentVariable() : QString();
    };
  }
  dlg->Execute();
  // After the dialog closes, the data window's structure grid is filled again whenever that window
  // can be had.
  if (auto* data = FormAs<TDataDlg>(QStringLiteral("DataDlg"))) data->FillStructureGrid();
}

void ShowAIExtract() {
  if (!aiEngineSettings().CheckAIEngineConfigured()) return;
  static QPointer<TAIExtractDlg> dlg;
  if (!dlg) dlg = new TAIExtractDlg(FormVariable(QStringLiteral("Form1")));
  dlg->Execute();
  if (auto* data = FormAs<TDataDlg>(QStringLiteral("DataDlg"))) data->FillStructureGrid();
}

void ShowAIUsage() {
  // Each call makes a new modal dialog on the stack.
  TAIUsageDlg dlg(FormVariable(QStringLiteral("Form1")));
  dlg.Execute();
}

void WireAIDialogs() {
  WireQueryHub();
  InstallMainAICommands(Form1());
  mainWindowHooks().ShowAIAssistant = [] { AIAssistant1Click(); };
  RegisterFormFactory("TAITimeOut", [](QWidget* main) { return new TAITimeOut(main); });
  RegisterFormFactory("TAPIKeySettings", [](QWidget* main) { return new TAPIKeySettings(main); });
  RegisterFormFactory("TAIProjectSettingsDlg",
                      [](QWidget* main) { return new TAIProjectSettingsDlg(main); });
  AIEnvironment& env = aiEnvironment();
  // The setting is read at each call, so a change takes effect without rewiring.
  env.internetDisabled = [] { return windowSettings().program.InternetDisabled; };
  // The user's yes or no to the warning is what allowRemoteLocalServer returns for the given host.
  env.allowRemoteLocalServer = [](const QString& host) {
    return AskYesNo(QStringLiteral("The Ollama server at ") + host +
                    QStringLiteral(" is on another computer: documents will be sent to it "
                                   "unencrypted. Continue?"));
  };
  dataWindowCommands().AIAssistant = [] {
    if (windowSettings().program.InternetDisabled) {
      ShowMessageText(QStringLiteral("Internet connection forbidden!"));
      return;
    }
    // The menu is built once and parented to the data window; it is rebuilt only after that window
    // destroys it.
    static QPointer<QMenu> menu;
    if (!menu) {
      AIMenuCommands commands;
      commands.Engines = [] { ShowAIEngineSettings(); };
      commands.ProjectSettings = [] { ShowAIProjectSettings(); };
      commands.Usage = [] { ShowAIUsage(); };
      commands.Extract = [] { ShowAIExtract(); };
      commands.Transform = [] { ShowAIDocTransform(); };
      commands.Scripts = [] {
        TAIScriptSelectionDlg dlg(FormVariable(QStringLiteral("Form1")));
        dlg.Execute();
      };
      menu = CreateAIMenu(FormVariable(QStringLiteral("DataDlg")), commands);
    }
    menu->popup(QCursor::pos());
  };
}

}  // namespace vx
