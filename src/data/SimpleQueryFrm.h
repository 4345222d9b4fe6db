#pragma once
// "Filter Cases": up to four criteria rows turned into the case filter's expression.
#include <QDialog>
#include <QListWidget>
#include <array>

#include "data/CaseFilter.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace vx {

// A list of labels with check boxes; its text is "[" + checked items joined by ";" + "]".
class TCheckListEdit : public QListWidget {
  Q_OBJECT
 public:
  explicit TCheckListEdit(QWidget* parent = nullptr);
  void setItems(const QStringList& items);
  QStringList items() const;
  QStringList checkedItems() const;
  QString text() const;
  // Checks exactly the items named in the text (whole items, not parts of them).
  void setText(const QString& text);

 Q_SIGNALS:
  void checkedChanged();
};

class TSimpleQuery : public QDialog {
  Q_OBJECT
 public:
  static constexpr int IgnoreResult = 5;

  explicit TSimpleQuery(QWidget* parent = nullptr);

  void FormActivate();
  void Var1Change(int n);
  void SetupRow(const QString& variable, int n);
  void OperatorSelected(const QString& op, int n);
  void Date1Change(int n);
  void ValueList1Change(int n);
  void DisplayControls(bool fromCriteria = false);
  void ShowCriteria();
  void RemoveCriteriaRow(int n);
  void ClearFilter();
  // Throws FilterCriteriaError for a value that does not fit its variable.
  QString GetFilterString();
  void SaveFilter();
  void LoadFilter();
  int LoadLogOptions();
  void CodeList1Change();
  void CodeList2Change();

  FilterDialogResult outcome() const { return outcome_; }

  // Row n from 1 to 4.
  struct Row {
    QComboBox* Var = nullptr;
    QComboBox* Operator = nullptr;
    QComboBox* Criteria = nullptr;
    TCheckListEdit* ValueList = nullptr;
    QDateEdit* Date = nullptr;
    QComboBox* Bool = nullptr;  // rows 2 to 4
    QToolButton* X = nullptr;
  };
  Row& row(int n) { return rows_[size_t(n - 1)]; }

  QPushButton* OKBtn = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* xBaseBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* LoadQueryBtn = nullptr;
  QPushButton* SaveQueryBtn = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QComboBox* CodeList1 = nullptr;
  QComboBox* CodeBoolean = nullptr;
  QComboBox* CodeList2 = nullptr;
  QRadioButton* Contains = nullptr;
  QRadioButton* DoNotContains = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OKBtnClick();
  void close(FilterDialogResult result, int code);
  FilterBackend backend() const;
  FilterRow rowValues(int n) const;
  void fillVariableLists();
  void refreshVariableLists();
  std::vector<std::pair<QString, QString>> controlTexts() const;

  std::array<Row, 4> rows_;
  FilterDialogResult outcome_ = FilterDialogResult::Cancel;
  bool loading_ = false;
};

}  // namespace vx
