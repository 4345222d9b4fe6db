/*
 * Connects the named-entity and word-frequency windows to the rest of the program by filling their
 * host hook tables with copy, save, print, report, context and AI actions. The named-entity window
 * is created lazily by namedEntityWindow() and held in a QPointer, which reads null again once the
 * widget is destroyed. NamedEntityDlg() only returns that pointer and never creates the window.
 * WireNamedEntityWindow chains onto the existing FNotebookChange and CloseThefile hooks, calling
 * the earlier function first, so anything installed before it keeps running. Print and report
 * actions, and the word-frequency copy, check ExportAllowed first.
 */
#include "shell/NamedEntityWiring.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

#include "ai/AICustomQfrm.h"
#include "ai/AIEngines.h"
#include "ai/AIHub.h"
#include "ai/AISettings.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "frequencies/NamedEntities.h"
#include "frequencies/NamedEntityAI.h"
#include "frequencies/NamedEntityFrm.h"
#include "frequencies/WordFreqFrm.h"
#include "frequencies/WordFrequencies.h"
#include "kwic/KwicFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"
#include "shell/AIWiring.h"
#include "shell/AddWordsWiring.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Page 2 of the Extraction pager.
constexpr int kNamedEntityTab = 2;

QPointer<TNamedEntityDlg> namedEntityWiringWindow;

// The window is created only when Form1 exists. Its parent is the child named PageNER, or null if
// there is none. The connections use the drop panel host as context, so they end when it is
// destroyed.
TNamedEntityDlg* namedEntityWindow() {
  if (!namedEntityWiringWindow && Form1()) {
    namedEntityWiringWindow =
        new TNamedEntityDlg(Form1()->findChild<QWidget*>(QStringLiteral("PageNER")));
    QWidget* host = namedEntityWiringWindow->DropPanel5;
    QObject::connect(namedEntityWiringWindow->SpeedButton2, &QPushButton::clicked, host,
                     [host] { OpenDropPanelIn(host); });
    // Snapping on splitter moves is wired only when the drop panel's parent really is a QSplitter.
    if (auto* splitter = qobject_cast<QSplitter*>(host->parentWidget()))
      QObject::connect(splitter, &QSplitter::splitterMoved, host,
                       [host] { SnapDropPanelHost(host); });
  }
  return namedEntityWiringWindow;
}

// Maps grid column 0 to 0 and every other column to 2.
ReportGrid reportGridOf(const QTableView* view) {
  return ReportGridOfView(view, [](int column) { return column == 0 ? 0 : 2; });
}

// AIMenu of the window; items follow the configured engines and the usage log.
void showAIMenu(QWidget* anchor) {
  // Returns silently when there is no window or no configured engine. A disabled internet
  // connection gets a message instead of the menu.
  if (!namedEntityWiringWindow || !aiEngineSettings().CheckAIEngineConfigured()) return;
  if (aiEnvironment().internetDisabled()) {
    ShowMessageText(QStringLiteral("Internet connection forbidden!"));
    return;
  }
  // The menu is built once and parented to the window. If the window is deleted, the menu goes
  // with it, the QPointer turns null and the menu is rebuilt on the next call.
  static QPointer<QMenu> menu;
  if (!menu) {
    menu = new QMenu(namedEntityWiringWindow);
    menu->setObjectName(QStringLiteral("AIMenu"));
    // Each action gets an object name so the enabling code below can find it with findChild.
    const auto add = [](QMenu* m, const char* name, const QString& text) {
      QAction* a = m->addAction(text);
      a->setObjectName(QString::fromLatin1(name));
      return a;
    };
    QObject::connect(
        add(menu, "NameTopicsMnu", QObject::tr("Categorize extracted entities...")),
        &QAction::triggered, menu, [] {
          if (!namedEntityWiringWindow) return;
          QMap<int, QString> categories;
          // AI errors are caught and shown, so they do not escape the Qt slot.
          try {
            if (CategorizeEntities(aiHub(), namedEntityWiringWindow->EntityTexts(), categories))
              namedEntityWiringWindow->ShowCategories(categories);
          } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromUtf8(e.what()));
          }
        });
    QObject::connect(
        add(menu, "Askaquestion1", QObject::tr("Ask a question...")), &QAction::triggered, menu,
        [] {
          auto* questions = FormAs<TAIQuestionsDlg>(QStringLiteral("AIQuestionsDlg"));
          // The window is checked again because it may have been destroyed after the menu was
          // built.
          if (!namedEntityWiringWindow || !questions) return;
          questions->Label1->setText(QObject::tr("Question:"));
          if (!questions->Execute(QStringLiteral("Custom NER question"))) return;
          QString answer;
          try {
            // The answer is shown only when the call succeeds and a showText hook is installed.
            if (AskAboutEntities(aiHub(), questions->Question(),
                                 namedEntityWiringWindow->EntityTexts(), answer) &&
                aiHub().hooks.showText)
              aiHub().hooks.showText(answer, aiHub().QueryInfo(true));
          } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromUtf8(e.what()));
          }
        });
    QMenu* settings = menu->addMenu(QObject::tr("Settings"));
    settings->setObjectName(QStringLiteral("Settings1"));
    QObject::connect(add(settings, "AIEngines1", QObject::tr("AI Engines...")), &QAction::triggered,
                     menu, [] { ShowAIEngineSettings(); });
    QObject::connect(add(settings, "ProjectOptions1", QObject::tr("Project options...")),
                     &QAction::triggered, menu, [] { ShowAIProjectSettings(); });
    QObject::connect(add(menu, "Usage1", QObject::tr("Usage...")), &QAction::triggered, menu,
                     [] { ShowAIUsage(); });
  }
  // Enabling is recomputed on every popup. The three engine-dependent items need at least one
  // configured engine, and Usage needs an existing AI log file. These names must match those given
  // when the menu was built.
  const bool engines = !aiEngineSettings().ConfiguredEngines.isEmpty();
  for (const char* name : {"NameTopicsMnu", "Askaquestion1", "ProjectOptions1"})
    menu->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(engines);
  menu->findChild<QAction*>(QStringLiteral("Usage1"))
      ->setEnabled(QFile::exists(programFolders().AILogFile));
  // The point (0, height) in anchor coordinates is its bottom-left corner, so the menu opens just
  // below the anchor.
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace

TNamedEntityDlg* NamedEntityDlg() { return namedEntityWiringWindow; }

void WireNamedEntityWindow() {
  NamedEntityWindowHost& host = namedEntityWindowHost();
  host.dockPage = []() -> QWidget* {
    return Form1() ? Form1()->findChild<QWidget*>(QStringLiteral("PageNER")) : nullptr;
  };
  host.showInContext = [](const QString& items) {
    auto* kwic = FormAs<TKwicDlg>(QStringLiteral("KwicDlg"));
    if (!kwic) return;
    // The KWIC list choice is set and its change handler run before the search text is filled in,
    // then the window is detached and the search started.
    kwic->KWICList->setCurrentIndex(2);
    kwic->KWICListChange();
    kwic->KwicUserWord->setText(items);
    kwic->Detach();
    kwic->GetKwicClick();
  };
  host.copyGrid = CopyGridByKind;
  host.saveGrid = [](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); };
  host.printGrid = [](QTableView* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  host.appendToReport = [](QTableView* grid, const QString& title) {
    if (!ExportAllowed()) return;
    ReportGrid page = reportGridOf(grid);
    try {
      reportStores().AddGridPage(title, QString(), false, page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  host.showFind = [] { CallHook(mainWindowHooks().ShowFindDialog, 8); };
  host.mayModifyModel = [] { return UserHasRight(18); };
  host.showAIMenu = showAIMenu;

  MainWindowHooks& h = mainWindowHooks();
  h.Attach[QStringLiteral("NamedEntityDlg")] = [] {
    if (TNamedEntityDlg* dlg = namedEntityWindow()) dlg->ATtach();
  };
  // The earlier handler is kept and called first, so other pages still react to notebook changes.
  std::function<void(int)> previous = h.FNotebookChange;
  h.FNotebookChange = [previous](int page) {
    if (previous) previous(page);
    // The attach action is looked up by name on each call, so replacing the map entry changes what
    // happens here.
    if (page != kNamedEntityTab) return;
    auto& attach = mainWindowHooks().Attach;
    if (auto it = attach.find(QStringLiteral("NamedEntityDlg")); it != attach.end())
      CallHook(it->second);
    if (namedEntityWiringWindow) DockDropPanelIn(namedEntityWiringWindow->DropPanel5);
  };
  std::function<void()> close = h.CloseThefile;
  // After the earlier close logic runs, the entity list is emptied and the window, if it exists,
  // redraws its now-empty rows.
  h.CloseThefile = [close] {
    if (close) close();
    namedEntities().Clear();
    if (namedEntityWiringWindow) namedEntityWiringWindow->ShowRows();
  };
}

void WireWordFrequencyWindow() {
  RegisterFormFactory("TWordFreqDlg", [](QWidget* main) { return new TWordFreqDlg(main); });
  wordFrequencyHooks().show = [](const QAbstractItemModel& grid, const QString& column,
                                 const QString& second) {
    // Nothing is shown if the word-frequency form cannot be obtained.
    if (auto* dlg = FormAs<TWordFreqDlg>(QStringLiteral("WordFreqDlg")))
      dlg->CountColumn(grid, column, second);
  };
  WordFreqWindowHost& host = wordFreqWindowHost();
  host.copyGrid = [](QTableView* grid, bool selectionOnly) {
    if (!ExportAllowed()) return;
    // selectionOnly copies the selected rows; otherwise the whole grid is copied as HTML.
    if (selectionOnly)
      CopySelectedRows(grid);
    else
      CopyGridAsHtml(grid);
  };
  host.saveGrid = [](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); };
  host.printGrid = [](QTableView* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  host.appendToReport = [](QTableView* grid, const QString& description) {
    if (!ExportAllowed()) return;
    ReportGrid page = reportGridOf(grid);
    try {
      // Unlike the named-entity report, the text here goes in as the page description, with an
      // empty title.
      reportStores().AddGridPage(QString(), description, false, page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
}

}  // namespace vx
