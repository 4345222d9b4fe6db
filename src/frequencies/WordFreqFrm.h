#pragma once
// "Word frequency analysis" (TWordFreqDlg): the words of a result grid's text
// column as a word cloud and as a frequency table, with removal of words and
// the outputs of both pages.
#include <QDialog>
#include <functional>

#include "frequencies/WordFrequencies.h"

class QMenu;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;

namespace vx {

class TWordCloudWindow;
class TtwWordCloudView;

// Outputs of the table; an empty member disables its button.
struct WordFreqWindowHost {
  std::function<void(QTableView*grid, const QString&title)> saveGrid, printGrid, appendToReport;
  std::function<void(QTableView* grid, bool selectionOnly)> copyGrid;
};
WordFreqWindowHost& wordFreqWindowHost();

class TWordFreqDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TWordFreqDlg(QWidget* parent = nullptr);

  QTabWidget* Notebook = nullptr;
  TWordCloudWindow* CloudPage = nullptr;  // the "Word Cloud" page with its tool bar
  TtwWordCloudView* WCloud = nullptr;
  QToolButton* ExcludeBtn = nullptr;
  QToolButton* ElGraphicButton1 = nullptr;  // "Print chart"
  QToolButton* ElGraphicButton2 = nullptr;  // "Save chart"
  QToolButton* ElGraphicButton3 = nullptr;  // "Append chart to report"
  QToolButton* RemoveWords = nullptr;
  QTableWidget* WGrid = nullptr;
  QMenu* PopupMenu = nullptr;

  // Counts a column of the grid and shows the result (WordFrequenciesOfGridColumn).
  void CountColumn(const QAbstractItemModel& grid, const QString& column,
                   const QString& secondColumn);
  // Fills the table and the cloud, then shows the window (modal unless visible).
  void ShowWordCounts(const WordFrequencies& counts);
  // "Remove and redraw", "Remove words" and "Remove && Redraw".
  void RemoveAndRedraw();
  void RefreshButtons();
  // The window's own modal loop; tests replace it.
  static std::function<void(TWordFreqDlg*)>& showModal();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void fillTable(const WordFrequencies& counts);
  void pageChanged(int page);
  void closed();
  bool cloudStale_ = false;
  QString lastClicked_;
};

}  // namespace vx
