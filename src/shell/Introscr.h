#pragma once
// TIntro: the splash window shown while the forms are created (and, with its
// OK button and web link, the About window).
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace vx {

class TIntro : public QWidget {
  Q_OBJECT
 public:
  explicit TIntro(QWidget* parent = nullptr);

  void FormActivate();
  void OkBtnClick();
  // Shown for three seconds (a click on the window), then hidden.
  void Show3seconds();

  // "Program path...", "User configuration path...", "Global configuration path...".
  QMenu* PopupMenu1 = nullptr;
  QAction *Programpath1 = nullptr, *Configurationpath1 = nullptr,
          *CommonApplicationFolder1 = nullptr;
  // Opens a folder in the desktop's file manager.
  std::function<void(const QString& folder)> openFolder;
  // Lets events run for the given milliseconds.
  std::function<void(int ms)> pause;

  QWidget* Panel1 = nullptr;
  QLabel* Image1 = nullptr;  // the normal picture
  QLabel* Image2 = nullptr;  // the picture of a start on Stata data
  QLabel* Label1 = nullptr;  // version
  QLabel* ThankTranslator = nullptr;
  QLabel* TranslatorStr = nullptr;
  QLabel* LinkLbl = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* OkBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// How the splash windows open a folder (set by the help commands' wiring).
std::function<void(const QString& folder)>& IntroFolderOpener();

// "Version 2026.1" from "2026.1.0": a fourth part and trailing ".0" parts go.
QString SplashVersionText(const QString& versionText);

}  // namespace vx
