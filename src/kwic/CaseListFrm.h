#pragma once
// "List of cases": one tab per case holding its documents as formatted text, the
// checked variables' values above them.
#include <QDialog>
#include <functional>

#include "kwic/CaseList.h"

class QListWidget;
class QPushButton;
class QTabWidget;

namespace vx {

class TCaseListDlg : public QDialog {
  Q_OBJECT
 public:
  // `recordOf` gives the record of a case name (the labels of the clustered cases); a name
  // it does not know (record 0 or less) is left out.
  explicit TCaseListDlg(std::function<int(const QString&)> recordOf, QWidget* parent = nullptr);

  QListWidget* VarList = nullptr;  // "Add variables:"
  QPushButton* CloseBtn = nullptr;
  QTabWidget* PageControl1 = nullptr;

  // Fills the variables and the cases (names joined by character 31), shows them, then
  // shows the dialog modally.
  void RetrieveCases(const QString& s);
  // The same without showing the dialog.
  void PrepareCases(const QString& s);
  void ShowCases();
  const std::vector<ListedCase>& cases() const { return cases_; }

 private:
  QStringList checkedVariables() const;
  std::function<int(const QString&)> recordOf_;
  std::vector<ListedCase> cases_;
};

// The list of the cases whose records are joined by character 31; tab captions from `labels`
// (label, record), else "#record".
void ShowCaseListForRecords(const QString& records,
                            const std::vector<std::pair<QString, int>>& labels, QWidget* parent);

}  // namespace vx
