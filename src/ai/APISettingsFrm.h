#pragma once
// "AI Engine Settings": API keys of the online services and the local server's state.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vx {

class TAPIKeySettings : public QDialog {
  Q_OBJECT
 public:
  explicit TAPIKeySettings(QWidget* parent = nullptr);
  // Rebuilds the engine list (core) and the tree's second column.
  void CheckInstalledServices();
  void RefreshButtons();

  QTreeWidget* ServiceTree = nullptr;
  QLabel *Label1 = nullptr, *label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
         *Label6 = nullptr;
  QLineEdit* strAPIKey = nullptr;
  QPushButton *SaveBtn = nullptr, *HelpBtn = nullptr, *OKBtn = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void strAPIKeyChange();
  void SaveBtnClick();
  void LabelClick(const QString& address);
  bool SelectedHasKey = false;
};

}  // namespace vx
