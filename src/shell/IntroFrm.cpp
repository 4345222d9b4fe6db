/*
 * Runs the modal start screen that offers to create, open or reopen a project, or to close. A
 * checkbox turns the screen off for later starts and is written to the program's ini file. A
 * function-local QPointer holds the live instance, so other code can close it through
 * IntroScreen() and gets null once it is destroyed. Ctrl+1 and Ctrl+2 move the screen and the main
 * window to a monitor, using StartScreenMonitorMove on the areas that monitors() returns.
 * WireStartScreen installs the hooks that show and close it.
 */
#include "shell/IntroFrm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"

namespace vx {

namespace {
// The QPointer resets itself when the dialog is deleted, which is how IntroScreen() returns null
// after the screen closes.
QPointer<TIntroScreen>& current() {
  static QPointer<TIntroScreen> screen;
  return screen;
}
}  // namespace

TIntroScreen* IntroScreen() { return current(); }

TIntroScreen::TIntroScreen(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("IntroScreen"));
  setWindowTitle(tr("Verbolex"));
  CreateBtn = new QPushButton(tr("Create a new project"), this);
  CreateBtn->setObjectName(QStringLiteral("CreateBtn"));
  OpenBtn = new QPushButton(tr("Open an existing project"), this);
  OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
  ReopenBtn = new QPushButton(tr("Re-open a recently opened project"), this);
  ReopenBtn->setObjectName(QStringLiteral("ReopenBtn"));
  ElPopupButton2 = new QPushButton(tr("Close"), this);
  ElPopupButton2->setObjectName(QStringLiteral("ElPopupButton2"));
  Show = new QCheckBox(tr("Don't show this dialog in the future"), this);
  Show->setObjectName(QStringLiteral("Show"));
  RecentMenu = new QMenu(this);
  RecentMenu->setObjectName(QStringLiteral("RecentMenu"));
  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : std::initializer_list<QWidget*>{CreateBtn, OpenBtn, ReopenBtn, ElPopupButton2})
    layout->addWidget(w);
  layout->addSpacing(8);
  layout->addWidget(Show);
  // The checkbox is the inverse of DisplayStartup: ticked means the screen is not shown.
  Show->setChecked(!windowSettings().dialog.DisplayStartup);
  connect(CreateBtn, &QPushButton::clicked, this, [this] { CreateBtnClick(); });
  connect(OpenBtn, &QPushButton::clicked, this, [this] { OpenBtnClick(); });
  connect(ReopenBtn, &QPushButton::clicked, this, [this] { ReopenBtnClick(); });
  connect(ElPopupButton2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Show, &QCheckBox::clicked, this, [this] { ShowClick(); });
  // Kept as a replaceable function, so the monitor list can come from somewhere other than the
  // real screens.
  monitors = [] {
    QList<QRect> areas;
    // The primary screen counts as the first monitor.
    if (QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->geometry();
    for (QScreen* s : QGuiApplication::screens())
      if (s != QGuiApplication::primaryScreen()) areas << s->geometry();
    return areas;
  };
  current() = this;
}

TIntroScreen::~TIntroScreen() = default;

void TIntroScreen::showEvent(QShowEvent* event) {
  // The recent list is rebuilt on every show, so it reflects projects opened since the screen was
  // built.
  FillMRU();
  QDialog::showEvent(event);
}

void TIntroScreen::FillMRU() {
  RecentMenu->clear();
  for (const QString& path : packageState().RecentProjects) {
    QAction* a = RecentMenu->addAction(path);
    // The path is captured by value. The screen closes only if the reopen actually left a project
    // open.
    connect(a, &QAction::triggered, this, [this, path] {
      ReopenFile(path);
      if (ProjectIsOpen()) accept();
    });
  }
  // With no recent projects the reopen button is disabled, because its menu would be empty.
  ReopenBtn->setEnabled(!RecentMenu->isEmpty());
}

void TIntroScreen::CreateBtnClick() {
  // The screen closes whatever NewFileClick did.
  NewFileClick();
  accept();
}

void TIntroScreen::OpenBtnClick() {
  OpenFileBtnClick();
  // A cancelled Open leaves the screen where it was.
  if (ProjectIsOpen()) accept();
}

void TIntroScreen::ReopenBtnClick() {
  // The menu opens just below the button's bottom-left corner.
  RecentMenu->popup(ReopenBtn->mapToGlobal(QPoint(0, ReopenBtn->height())));
}

void TIntroScreen::ShowClick() {
  // The in-memory setting changes first. If writing the ini file throws, the error is shown but
  // the change stays for this session.
  const bool display = !Show->isChecked();
  windowSettings().dialog.DisplayStartup = display;
  try {
    TIniFile ini(programFolders().ProgramIniFile);
    ini.WriteBool(QStringLiteral("OPTIONS"), QStringLiteral("Display startup"), display);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// Example: monitors {(0,0,1920x1080), (1920,0,1280x1024)}, monitor 2 and a 400x300 screen. The
// main window goes to (1930,0). The area's center is (2559,511), so the screen goes to (2359,361).
MonitorMove StartScreenMonitorMove(int monitor, const QList<QRect>& monitors, QSize screenSize) {
  MonitorMove m;
  if (monitors.size() < 2 || monitor < 1 || monitor > 2) return m;
  const QRect area = monitors.at(monitor - 1);
  m.valid = true;
  // On monitor 1 the main window's x is fixed at 1 instead of the area's left edge plus 10.
  m.mainWindowAt = QPoint(monitor == 1 ? 1 : area.left() + 10, area.top());
  m.screenAt = area.center() - QPoint(screenSize.width() / 2, screenSize.height() / 2);
  return m;
}

bool TIntroScreen::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // A lone Alt only repaints the screen and is not consumed.
  if (key == Qt::Key_Alt) {
    update();
    return false;
  }
  // Only Ctrl with 1 or 2 and no other modifier is handled; anything else goes on to QDialog.
  if (modifiers != Qt::ControlModifier || (key != Qt::Key_1 && key != Qt::Key_2)) return false;
  const MonitorMove m = StartScreenMonitorMove(key == Qt::Key_1 ? 1 : 2,
                                               monitors ? monitors() : QList<QRect>(), size());
  if (!m.valid) return false;
  move(m.screenAt);
  if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
    // The window is first made normal so that the move takes effect, and is then maximized on the
    // new monitor.
    main->setWindowState(main->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    main->move(m.mainWindowAt);
    main->setWindowState(main->windowState() | Qt::WindowMaximized);
    main->update();
  }
  raise();
  activateWindow();
  return true;
}

void TIntroScreen::keyPressEvent(QKeyEvent* event) {
  // The keypad flag is removed, so Ctrl with keypad 1 or 2 works like the main keys.
  if (FormKeyDown(event->key(), event->modifiers() & ~Qt::KeypadModifier)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void WireStartScreen() {
  // A screen the caller put there first stays.
  if (!mainWindowHooks().ShowStartScreen)
    mainWindowHooks().ShowStartScreen = [] {
      // The dialog lives on the stack for the exec() call, so IntroScreen() becomes null again
      // when exec() returns.
      TIntroScreen screen(Form1());
      screen.exec();
    };
  projectPackageHooks().CloseStartScreen = [] {
    // Accepting ends the modal loop; a screen that is hidden or already gone is left alone.
    if (TIntroScreen* screen = IntroScreen(); screen && screen->isVisible()) screen->accept();
  };
}

}  // namespace vx
