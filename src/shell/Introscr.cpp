/*
 * Runs the splash window: it draws its own picture, shows a shortened version string, and offers a
 * context menu that opens program folders. Each show runs FormActivate. It chooses between two
 * pictures according to whether the second command-line argument names a .dta file, restyles the
 * version label to match, and resizes the window. The folder actions and the three-second wait go
 * through replaceable function members: openFolder forwards to the process-wide IntroFolderOpener,
 * and pause spins the event loop. SplashVersionText cuts a version to at most three parts and
 * drops trailing ".0" parts.
 */
#include "shell/Introscr.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/Folders.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/MainLifecycle.h"

namespace vx {
namespace {

constexpr Translator trIntroscr{"TIntro"};

// The program's picture: its name on a band of the page colours.
QPixmap introPicture(bool stata) {
  // The picture is drawn in code at 480x220; only the background colour depends on `stata`.
  QPixmap picture(480, 220);
  picture.fill(stata ? QColor(0x01, 0x70, 0x79) : QColor(0x1F, 0x4E, 0x79));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPointSize(36);
  font.setBold(true);
  painter.setFont(font);
  // The name is centred in the picture minus its bottom 40 pixels, which places it above the
  // subtitle.
  painter.drawText(picture.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter,
                   QStringLiteral("Verbolex"));
  font.setPointSize(11);
  font.setBold(false);
  painter.setFont(font);
  // The subtitle is centred in the area from 90 pixels down, below the name.
  painter.drawText(picture.rect().adjusted(0, 90, 0, 0), Qt::AlignCenter,
                   trIntroscr("Content analysis and text mining"));
  return picture;
}

}  // namespace

// A single function-local static that the wiring sets later; it stays empty until then, and an
// empty opener makes the folder actions do nothing.
std::function<void(const QString& folder)>& IntroFolderOpener() {
  static std::function<void(const QString&)> opener;
  return opener;
}

QString SplashVersionText(const QString& versionText) {
  QString v = versionText;
  int dots = 0;
  for (int i = 0; i < v.size(); ++i) {
    if (v[i] != u'.') continue;
    if (++dots == 3) {
      // When fewer than two characters follow the third dot, only what is there is removed.
      v.remove(i, 3);  // the dot and the two characters after it
      break;
    }
  }
  // At most two trailing ".0" parts are removed, so "5.0.0" becomes "5".
  for (int pass = 0; pass < 2; ++pass)
    if (v.endsWith(QLatin1String(".0"))) v.chop(2);
  return trIntroscr("Version %1").arg(v);
}

// The window is a frameless splash that stays on top of other windows.
TIntro::TIntro(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("Intro");
  setWindowTitle(QStringLiteral("Verbolex"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  outer->addWidget(Panel1);
  auto* layout = new QVBoxLayout(Panel1);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName("Image1");
  Image1->setPixmap(introPicture(false));
  Image2 = new QLabel(Panel1);
  Image2->setObjectName("Image2");
  Image2->setPixmap(introPicture(true));
  Image2->hide();
  // This text is replaced by SplashVersionText on every show.
  Label1 = new QLabel(QStringLiteral("Version 2023.0.1"), Panel1);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  // "aa" is the marker that FormActivate tests; while the text contains it, the label stays
  // hidden.
  ThankTranslator = new QLabel(QStringLiteral("aa"), Panel1);
  ThankTranslator->setObjectName("ThankTranslator");
  ThankTranslator->hide();
  TranslatorStr = new QLabel(QStringLiteral(" "), Panel1);
  TranslatorStr->setObjectName("TranslatorStr");
  LinkLbl = new QLabel(tr("Tarnwick Research Web Site"), Panel1);
  LinkLbl->setObjectName("LinkLbl");
  LinkLbl->setCursor(Qt::PointingHandCursor);
  LinkLbl->hide();
  Label2 = new QLabel(QStringLiteral("Build #102"), Panel1);
  Label2->setObjectName("Label2");
  Label2->hide();
  OkBtn = new QPushButton(tr("OK"), Panel1);
  OkBtn->setObjectName("OkBtn");
  OkBtn->hide();
  connect(OkBtn, &QPushButton::clicked, this, &TIntro::OkBtnClick);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // The folder is given as a pointer to member, so the path is read from programFolders() when the
  // action fires rather than when the menu is built.
  const auto folderItem = [this](const char* name, const QString& caption,
                                 QString ProgramFolders::*folder) {
    QAction* a = PopupMenu1->addAction(caption);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, [this, folder] {
      if (openFolder) openFolder(programFolders().*folder);
    });
    return a;
  };
  Programpath1 = folderItem("Programpath1", tr("Program path..."), &ProgramFolders::ProgramFolder);
  Configurationpath1 = folderItem("Configurationpath1", tr("User configuration path..."),
                                  &ProgramFolders::UserFolder);
  CommonApplicationFolder1 =
      folderItem("CommonApplicationFolder1", tr("Global configuration path..."),
                 &ProgramFolders::PublicMakerFolder);
  // The opener is looked up at call time, so it may be set after this window is created.
  openFolder = [](const QString& folder) {
    if (IntroFolderOpener()) IntroFolderOpener()(folder);
  };
  // Waits without blocking the interface: it keeps processing events, up to 50 ms per round, until
  // more than ms milliseconds have passed.
  pause = [](int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() <= ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  };
  for (QWidget* w : std::initializer_list<QWidget*>{Image1, Image2, Label1, ThankTranslator,
                                                    TranslatorStr, LinkLbl, Label2, OkBtn})
    layout->addWidget(w);
}

void TIntro::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormActivate();
}

void TIntro::FormActivate() {
  try {
    const QStringList& commandLine = programFolders().CommandLine;
    // value(1) gives an empty string when there is no second argument, so the test is false; the
    // match ignores case.
    const bool stata = commandLine.value(1).toLower().contains(QLatin1String(".dta"));
    Image1->setVisible(!stata);
    Image2->setVisible(stata);
    if (stata) {
      QPalette p = Label1->palette();
      p.setColor(QPalette::WindowText, QColor(0x01, 0x70, 0x79));
      Label1->setPalette(p);
      // With the .dta picture, the version is drawn in that picture's colour and aligned left.
      Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
      Label1->setAlignment(Qt::AlignCenter);
    }
    Label1->setText(SplashVersionText(GetVersionText()));
    // The label is shown only once something has replaced the "aa" placeholder text.
    ThankTranslator->setVisible(!ThankTranslator->text().contains(QLatin1String("aa")));
    // The window is resized to fit whichever picture and labels are now visible.
    adjustSize();
    interaction().processEvents();
  } catch (const std::exception&) {
    // Any std::exception during the update ends in a plain "Error " message, with the window still
    // shown.
    interaction().showPlainMessage(QStringLiteral("Error "));
  }
}

void TIntro::OkBtnClick() { close(); }

void TIntro::Show3seconds() {
  show();
  repaint();
  // The wait cursor covers the three-second pause and is restored after the window hides.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (pause) pause(3000);
  hide();
  QApplication::restoreOverrideCursor();
}

void TIntro::mousePressEvent(QMouseEvent* event) {
  // A left click shows the window for three seconds and then hides it; other buttons get the
  // default handling.
  if (event->button() == Qt::LeftButton) {
    Show3seconds();
    return;
  }
  QWidget::mousePressEvent(event);
}

// A right click opens the folder menu at the pointer.
void TIntro::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->popup(event->globalPos()); }

}  // namespace vx
