#pragma once
// "AI Engine Usage": tokens and costs from the usage log, by engine and model.
#include <QDialog>
#include <functional>

class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace vx {

// Saving and printing grids belong to the shell; it lends them here.
struct AIGridOutput {
  std::function<void(QTableView*grid, const QString&title)> saveGrid, printGrid;
};
AIGridOutput& aiGridOutput();

class TAIUsageDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAIUsageDlg(QWidget* parent = nullptr);
  // Fills the summary from the log; `modal` false leaves it to the caller to show.
  void Execute(bool modal = true);
  void ShowLog(bool fullList);
  void ShowSummary();
  QString UsageViewTitle() const;
  QTableWidget* CurrentGrid() const;

  QTableWidget *AGrid = nullptr, *BGrid = nullptr;
  QRadioButton *rbSummary = nullptr, *rbProjectLog = nullptr, *rbFullLog = nullptr;
  QPushButton *SavePhrasesBtn = nullptr, *PrintPhrasesBtn = nullptr, *Keep3 = nullptr;

 private:
  void KeepClick();
};

}  // namespace vx
