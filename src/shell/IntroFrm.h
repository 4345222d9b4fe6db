#pragma once
// The start screen: create, open or reopen a project, or close; it can turn itself off.
#include <QDialog>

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

 protected:
  void showEvent(QShowEvent* event) override;
};

// The screen shown modally once, when the main window asks for it.
void WireStartScreen();
// The screen while it is shown, else null.
TIntroScreen* IntroScreen();

}  // namespace vx
