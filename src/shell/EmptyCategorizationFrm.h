#pragma once
// "Create Categorization" (TEmptyCategorizationDlg), shown when a project has
// no model of its own, and the "Keep items in:" question (TNewProcessDlg) of
// the model bar's New. Their rules are in dictionaries/NewModel.h.
#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vx {

class CaseTextSource;
struct KeepItemsChoice;

// The project's cases for the exclusion list guess; tests put a fake here.
std::function<std::unique_ptr<CaseTextSource>()>& caseTextSourceFactory();
// Shows "Create Categorization" modally; tests answer it in place.
std::function<int(QDialog&)>& createCategorizationRunner();

class TEmptyCategorizationDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TEmptyCategorizationDlg(QWidget* parent = nullptr);

  QLabel* Label1 = nullptr;
  QRadioButton* isExisting = nullptr;
  QRadioButton* isNew = nullptr;
  QComboBox* ProcessList = nullptr;
  QPushButton* OpenCategorizationBtn = nullptr;
  QComboBox* DefaultExclusion = nullptr;
  QPushButton* OpenExclusionBtn = nullptr;
  QPushButton* OkBtn = nullptr;

  void FormActivate();
  void GuessDefaultExclusionList();
  void RefreshButtons();
  void OkBtnClick();
  // Closing without OK; true when the dialog may close.
  bool FormCloseQuery();
  void OpenCategorizationBtnClick();
  void OpenExclusionBtnClick();

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fillExclusionLists();
  QString chosenListFile() const;
  bool firstActivation_ = true;
};

class TNewProcessDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TNewProcessDlg(QWidget* parent = nullptr);
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QCheckBox* isExclusion = nullptr;
  QCheckBox* isSubstitution = nullptr;
  QCheckBox* isCategorization = nullptr;
};

// The "Keep items in:" question on the counts of `choice`; false on Cancel.
// Skipped (true, nothing kept) when every list is empty.
bool AskKeepItems(KeepItemsChoice& choice);
// Shows "Create Categorization" modally.
void ShowCreateCategorization();

// Fills the hooks that start a model: the project's Create Categorization and
// the model bar's "Keep items in:".
void WireNewModel();

}  // namespace vx
