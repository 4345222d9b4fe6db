#pragma once
// The dialogs of the matrix comparison: the choice of a comparison, the two groups
// of cases, the two group labels, the statistic filter of the result table and the
// comparison options.
#include <QDialog>
#include <QToolButton>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vx {

// A drop-down list of check boxes; the caption shows the checked texts in brackets.
class CheckListButton : public QToolButton {
  Q_OBJECT
 public:
  explicit CheckListButton(QWidget* parent = nullptr);
  void clearItems();
  void addItem(const QString& text, const QString& code);
  int count() const;
  QString itemText(int i) const;
  QString itemCode(int i) const;
  bool isChecked(int i) const;
  void setChecked(int i, bool on);
  int checkedCount() const;
  QMenu* list() const { return menu_; }
  // The list closes (as a click outside it does).
  void closeUp();

 Q_SIGNALS:
  void closedUp();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshCaption();
  QMenu* menu_;
};

class TGroupLabelDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TGroupLabelDlg(QWidget* parent = nullptr);
  QLineEdit* GroupLabel1;
  QLineEdit* GroupLabel2;
  QPushButton* OKBtn;
};

class TDefineComparisonDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TDefineComparisonDlg(QWidget* parent = nullptr);
  // Variables, values and the previous definition (first activation).
  void FirstActivation();
  void VariableListChange();
  void CriteriaCloseUp(int list);  // 1 or 2
  void UpdateOK();
  void OKClick();

  QComboBox* VariableList;
  CheckListButton* Criteria1;
  CheckListButton* Criteria2;
  QLineEdit* GroupLabel1;
  QLineEdit* GroupLabel2;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool activated_ = false;
  bool accepting_ = false;
};

class TFilterStatDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFilterStatDlg(QWidget* parent = nullptr);
  ~TFilterStatDlg() override;  // writes the thresholds and the statistic
  void OKClick();

  QCheckBox* isFilter;
  QRadioButton* Stat1;
  QRadioButton* Stat2;
  QRadioButton* Stat3;
  QDoubleSpinBox* Criteria1;
  QDoubleSpinBox* Criteria2;
  QDoubleSpinBox* Criteria3;
  QPushButton* OKBtn;
};

class TContrastOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TContrastOptionsDlg(QWidget* parent = nullptr);
  QSpinBox* MinFreq;
  QSpinBox* NbTopCells;
  QPushButton* OKBtn;
};

class TMatrixComparisonDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TMatrixComparisonDlg(QWidget* parent = nullptr);
  void RefreshButtons();
  // "Compare subgroups...": the group dialog; true when a comparison was made.
  bool SubgroupClick();
  // "Compare with a saved matrix file...": the file chosen through the interaction.
  bool CompareFileClick();
  // "Save to an external matrix file...".
  void SaveFileClick();

  QToolButton* SubgroupBtn;
  QToolButton* CompareFileBtn;
  QToolButton* SaveFileBtn;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The comparison choice kept for the run (made on first use).
TMatrixComparisonDlg* MatrixComparisonDlg();
// The group dialog, then the subgroup comparison; true when it was computed.
bool RunSubgroupDialog(QWidget* parent);
// The saved-file comparison and the save of the current matrix, for a chosen file.
bool CompareWithSavedMatrix(const QString& fileName, QWidget* parent);
void SaveMatrixToFile(const QString& fileName);
// The filter dialog; true on OK.
bool ShowFilterDialog(QWidget* parent);
// The options dialog; on OK the options are stored and the item comparison rerun.
bool GetOptions(QWidget* parent);

}  // namespace vx
