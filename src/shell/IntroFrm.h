#pragma once
// The start screen: create, open or reopen a project, or close; it can turn itself off.
#include <QDialog>
#include <QList>
#include <QRect>
#include <functional>

class QCheckBox;
class QMenu;
class QPushButton;

namespace vx {

class TIntroScreen : public QDialog {
  Q_OBJECT
 public:
  explicit TIntroScreen(QWidget* parent = nullptr);
  ~TIntroScreen() override;

  QCheckBox* Show = nullptr;
  QPushButton *CreateBtn = nullptr, *OpenBtn = nullptr, *ReopenBtn = nullptr,
              *ElPopupButton2 = nullptr;
  QMenu* RecentMenu = nullptr;

  void FillMRU();
  void CreateBtnClick();
  void OpenBtnClick();
  void ReopenBtnClick();
  void ShowClick();
  // Ctrl+1 and Ctrl+2 bring the main window and this screen to the first or second monitor.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // The monitors' areas, the first monitor first.
  std::function<QList<QRect>()> monitors;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// Where Ctrl+1 or Ctrl+2 puts the windows: the main window's left edge on the chosen monitor
// (it is then maximized there) and the screen's top left corner, centred on that monitor.
// Not valid with fewer than two monitors or another monitor number.
struct MonitorMove {
  bool valid = false;
  QPoint mainWindowAt;
  QPoint screenAt;
};
MonitorMove StartScreenMonitorMove(int monitor, const QList<QRect>& monitors, QSize screenSize);

// The screen shown modally once, when the main window asks for it.
void WireStartScreen();
// The screen while it is shown, else null.
TIntroScreen* IntroScreen();

}  // namespace vx
