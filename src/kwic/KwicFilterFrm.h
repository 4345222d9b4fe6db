#pragma once
// "Filter KWIC table": up to three rows (column, operation, criteria) over the
// keyword-in-context table and the choice of matching all or any row. The
// dialog only stores the rows (kwicFilterState()); the window applies them.
#include <QDialog>

#include "kwic/KwicTable.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vx {

class TKwicFilterDlg : public QDialog {
  Q_OBJECT
 public:
  // `table`: the rows whose columns and values the lists offer.
  explicit TKwicFilterDlg(const KwicTable& table, QWidget* parent = nullptr);

  QComboBox* Column[3] = {nullptr, nullptr, nullptr};
  QComboBox* Operator[3] = {nullptr, nullptr, nullptr};
  QLineEdit* Edit[3] = {nullptr, nullptr, nullptr};
  QListWidget* CriteriaList[3] = {nullptr, nullptr, nullptr};
  QRadioButton* MatchAll = nullptr;
  QRadioButton* MatchAny = nullptr;
  QPushButton* ApplyBtn = nullptr;
  QPushButton* BitBtn1 = nullptr;  // "Clear"
  QPushButton* CancelBtn = nullptr;

  void Column1Click(int row);
  void UpdateButtons();
  void SaveFilter();
  void ApplyBtnClick();
  void BitBtn1Click();
  // The stored text of one row as SaveFilter writes it.
  QString rowText(int row) const;

 private:
  void setupRow(int row);
  void restoreRows();
  QStringList checkedValues(int row) const;

  const KwicTable& table_;
  bool settling_ = false;
};

}  // namespace vx
