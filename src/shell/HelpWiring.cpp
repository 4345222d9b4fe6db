/*
 * Builds the main window's Help menu and sets the hooks the update check and start screen use.
 * WireHelpCommands installs default URL opening and network probing only where none is set. It
 * then adds the actions to the shared HelpMenuItems and connects each to a web address, the local
 * help page, the assistant, the update check or About1Click. Web commands pass through
 * internetRefused and WebAddress, so a disabled Internet setting or a missing address stops them.
 */
#include "shell/HelpWiring.h"

#include <QAction>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkInformation>
#include <QPushButton>
#include <QTimer>

#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"
#include "shell/AIWiring.h"
#include "shell/FormRegistry.h"
#include "shell/IntroFrm.h"
#include "shell/Introscr.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"
#include "shell/UpdateCheck.h"
#include "shell/Verbole2.h"

namespace vx {

namespace {

// Tells the user and returns true when Internet access is off in the settings, so every caller
// stops before opening anything.
bool internetRefused() {
  if (!windowSettings().program.InternetDisabled) return false;
  ShowMessageText(QStringLiteral("Internet connection forbidden!"));
  return true;
}

void openWeb(const QString& key, const QString& suffix = {}) {
  if (internetRefused()) return;
  const QString address = WebAddress(key);
  if (address.isEmpty()) return;
  // The suffix is appended to the address as text before the URL is built, as with the link from
  // ReadInfoLink.
  if (updateEnvironment().openUrl) updateEnvironment().openUrl(QUrl(address + suffix));
}

void MenuItem4Click() {
  const QString file = programFolders().ProgramFolder + QStringLiteral("verbolex.html");
  // Reports the help file's path and then whether it exists; it is opened only when it does.
  interaction().showPlainMessage(file);
  const bool exists = QFileInfo::exists(file);
  interaction().showPlainMessage(exists ? QStringLiteral("Exists")
                                        : QStringLiteral("Does not exist"));
  if (exists && updateEnvironment().openUrl) updateEnvironment().openUrl(QUrl::fromLocalFile(file));
}

int networkReported() {
  // Loads the default backend on first use; no backend, no reachability support or any state but
  // Online gives 0.
  if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend()) return 0;
  const QNetworkInformation* info = QNetworkInformation::instance();
  if (!info || !info->supports(QNetworkInformation::Feature::Reachability)) return 0;
  return info->reachability() == QNetworkInformation::Reachability::Online ? 1 : 0;
}

}  // namespace

HelpMenuItems& helpMenu() {
  // One set of menu pointers per program; they stay null until WireHelpCommands finds a main
  // window.
  static HelpMenuItems items;
  return items;
}

void About1Click() {
  auto* intro = FormAs<TIntro>(QStringLiteral("Intro"));
  if (!intro) return;
  // The splash window is made after the menus: its link is connected on first use.
  if (!intro->LinkLbl->property("vxLinked").toBool()) {
    intro->LinkLbl->setProperty("vxLinked", true);
    intro->LinkLbl->setText(QStringLiteral("<a href=\"site\">") + intro->LinkLbl->text() +
                            QStringLiteral("</a>"));
    QObject::connect(intro->LinkLbl, &QLabel::linkActivated, intro,
                     [] { openWeb(QStringLiteral("Maker page"), ReadInfoLink()); });
  }
  intro->OkBtn->show();
  const bool link = !WebAddress(QStringLiteral("Maker page")).isEmpty();
  intro->LinkLbl->setVisible(link);
  intro->setWindowModality(Qt::ApplicationModal);
  // Showing the window already lets events run, so OK may come before the loop starts;
  // the close box ends it too.
  bool done = false;
  QEventLoop loop;
  // OK sets done before quitting, so a click handled while show() runs still keeps the loop from
  // starting.
  const auto ok = QObject::connect(intro->OkBtn, &QPushButton::clicked, &loop, [&] {
    done = true;
    loop.quit();
  });
  QTimer poll;
  // Polling every 200 ms catches the close box, which hides the window without any signal
  // connected here.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!intro->isVisible()) loop.quit();
  });
  intro->show();
  poll.start(200);
  if (!done && intro->isVisible()) loop.exec();
  // Both lambdas capture locals by reference; dropping the OK connection keeps a later click from
  // reaching them after return, and the timer's connection ends when it is destroyed.
  QObject::disconnect(ok);
  intro->hide();
  intro->OkBtn->hide();
  intro->LinkLbl->hide();
  intro->setWindowModality(Qt::NonModal);
}

void WireHelpCommands() {
  WireStartScreen();
  UpdateEnvironment& env = updateEnvironment();
  // Defaults go in only when nothing is set yet, while closeMainWindow is always replaced.
  if (!env.openUrl) env.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  if (!env.network) env.network = networkReported;
  env.closeMainWindow = [] {
    if (TForm1* w = Form1()) w->close();
  };
  mainWindowHooks().AutoCheckForUpdates = [] { AutoCheckForUpdates(); };
  IntroFolderOpener() = [](const QString& folder) {
    if (!folder.isEmpty() && updateEnvironment().openUrl)
      updateEnvironment().openUrl(QUrl::fromLocalFile(folder));
  };
  TForm1* w = Form1();
  // Without a main window the hooks above stay in place but no menu is built.
  if (!w) return;
  HelpMenuItems& h = helpMenu();
  h.HelpMenu = w->menuBar()->addMenu(QObject::tr("&Help"));
  h.HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
  const auto add = [&h](const char* name, const QString& text) {
    QAction* a = h.HelpMenu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  h.MenuItem4 = add("MenuItem4", QObject::tr("Table of Content..."));
  h.AIAssistant1 = add("AIAssistant1", QObject::tr("AI Assistant..."));
  h.AIAssistant1->setShortcut(QKeySequence(Qt::Key_F4));
  h.AIAssistant1->setShortcutContext(Qt::WidgetShortcut);  // F4 itself is the window's key
  h.HelpMenu->addSeparator();
  h.VerbolexHomePage1 = add("VerbolexHomePage1", QObject::tr("Verbolex Home Page"));
  h.MenuItem6 = add("MenuItem6", QObject::tr("Tarnwick Research Home Page"));
  h.HelpMenu->addSeparator();
  h.Whatsnewinv601 = add("Whatsnewinv601", QObject::tr("What's new in v2025?"));
  h.EmailTarnwickResearch1 = add("EmailTarnwickResearch1", QObject::tr("Email Tarnwick Research"));
  h.CheckforUpdates1 = add("CheckforUpdates1", QObject::tr("Check for Updates..."));
  h.HelpMenu->addSeparator();
  h.MenuItem8 = add("MenuItem8", QObject::tr("About..."));

  // Runs each time the menu opens, so an address set or removed later takes effect without
  // rewiring.
  QObject::connect(h.HelpMenu, &QMenu::aboutToShow, h.HelpMenu, [] {
    // A command without its address is off.
    const HelpMenuItems& h = helpMenu();
    const auto has = [](const char* key) { return !WebAddress(QLatin1String(key)).isEmpty(); };
    h.VerbolexHomePage1->setEnabled(has("Home page"));
    h.MenuItem6->setEnabled(has("Maker page"));
    h.Whatsnewinv601->setEnabled(has("What's new"));
    h.EmailTarnwickResearch1->setEnabled(has("Support address"));
    h.CheckforUpdates1->setEnabled(has("Update address"));
  });
  QObject::connect(h.MenuItem4, &QAction::triggered, h.HelpMenu, [] { MenuItem4Click(); });
  QObject::connect(h.AIAssistant1, &QAction::triggered, h.HelpMenu, [] { AIAssistant1Click(); });
  QObject::connect(h.VerbolexHomePage1, &QAction::triggered, h.HelpMenu,
                   [] { openWeb(QStringLiteral("Home page")); });
  QObject::connect(h.MenuItem6, &QAction::triggered, h.HelpMenu,
                   [] { openWeb(QStringLiteral("Maker page")); });
  QObject::connect(h.Whatsnewinv601, &QAction::triggered, h.HelpMenu,
                   [] { openWeb(QStringLiteral("What's new"), ReadInfoLink()); });
  // Support mail passes the same Internet and address checks as the web links, with a mailto: URL.
  QObject::connect(h.EmailTarnwickResearch1, &QAction::triggered, h.HelpMenu, [] {
    if (internetRefused()) return;
    const QString address = WebAddress(QStringLiteral("Support address"));
    if (!address.isEmpty() && updateEnvironment().openUrl)
      updateEnvironment().openUrl(QUrl(QStringLiteral("mailto:") + address));
  });
  QObject::connect(h.CheckforUpdates1, &QAction::triggered, h.HelpMenu,
                   [] { CheckforUpdates1Click(); });
  QObject::connect(h.MenuItem8, &QAction::triggered, h.HelpMenu, [] { About1Click(); });
}

}  // namespace vx
