#pragma once
// "Project properties": the project's description and, for an administrator,
// its users, their rights and whether they must log on.
#include <QDialog>
#include <array>
#include <vector>

#include "shell/ProjectUsers.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vx {

class TProjectProp : public QDialog {
  Q_OBJECT
 public:
  explicit TProjectProp(QWidget* parent = nullptr);

  // Fills the dialog from the options file.
  void LoadProperties(const QString& optionsFile);
  // "Ok": writes the description and the users; false when refused.
  bool SaveProperties();
  void FormActivate();
  void AddBtnClick();
  void EditBtnClick();
  void DeleteBtnClick();
  void SetAdminBtnClick();
  void RowSelected(int row);
  void RightClicked();

  const std::vector<UserRecord>& users() const { return users_; }

  QTabWidget* PageControl = nullptr;
  QPlainTextEdit* FileDesc = nullptr;
  QCheckBox* ShowDesc = nullptr;
  QCheckBox* UserLogon = nullptr;
  QTableWidget* CoderGrid = nullptr;
  QPushButton* AddBtn = nullptr;
  QPushButton* EditBtn = nullptr;
  QPushButton* DeleteBtn = nullptr;
  QPushButton* AdminBtn = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  // The right boxes: "Option" n stands for character n + 1 of the rights.
  struct RightBox {
    int character;
    QCheckBox* box;
  };
  std::vector<RightBox> Options;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fillGrid(int select);
  int selectedRow() const;
  void showRights(int row);
  QString optionsFile_;
  std::vector<UserRecord> users_;
  bool loading_ = false;
};

}  // namespace vx
