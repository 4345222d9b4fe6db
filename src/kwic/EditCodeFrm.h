#pragma once
// "Code definition": a new code of the Haldemir codebook, under an existing
// category or a new path of categories.
#include <QDialog>
#include <functional>

#include "kwic/Codebook.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace vx {

// What the dialog reaches outside its subsystem; an empty member disables its command.
struct CodingHooks {
  // The "Create Subcategory" category picker below a point; true and the chosen path on OK.
  std::function<bool(QPoint below, QString& path)> chooseCategory;
};
CodingHooks& codingHooks();

class TEditCodeDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEditCodeDlg(QWidget* parent = nullptr);

  QLineEdit* CodeName = nullptr;
  QComboBox* CatList = nullptr;       // the categories, as a tree by indentation
  QLineEdit* CategoryName = nullptr;  // "Under:"
  QToolButton* TreeBtn = nullptr;
  QPlainTextEdit* Description = nullptr;
  QPushButton* ColorBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  QStringList CatList2;   // full paths of all categories
  QStringList ItemNames;  // every item's name, upper case
  QStringList CodeNames;

  void Initialize();
  void LoadCats();
  // Adds the code of the fields; an error box and false when it cannot.
  bool AddCode();
  int colour() const { return colour_; }  // BGR
  void setColour(int bgr);
  QString addedCode() const { return added_; }
  void CheckOK();

 private:
  void catListChosen(int index);
  void treeBtnClick();
  Codebook book_;
  int colour_ = 255;
  QString added_;
};

}  // namespace vx
