#pragma once
// "Bubble Chart": a table shown as a grid of circles whose areas follow the cell
// values, with flipping, colours, removal, retrieval of the chosen cells and the
// picture for the clipboard, a file, the printer and the report.
#include <QDialog>
#include <QFont>
#include <functional>

#include "charts/BubblePlot.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QToolButton;

namespace vx {

// What the window needs of the program above it.
struct BubblePlotHooks {
  std::function<void(const QImage&)> saveBitmap;
  std::function<void(const QImage&)> printBitmap;
  // Retrieval for the chosen cells: row labels are items, column labels values.
  std::function<void(const QStringList& items, const QStringList& values, int unit)> retrieve;
  // "%s" and "%s" of the report page title "Bubble plot of %s for %s".
  std::function<QStringList()> reportTitleParts;
};
BubblePlotHooks& bubblePlotHooks();

class TBubblePlotDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TBubblePlotDlg(QWidget* parent = nullptr);
  // The table to show; `shrinkTitle` as for the co-occurrence matrix.
  void LoadTable(const BubbleTable& table, bool shrinkTitle = false);
  const BubbleTable& Table() const { return table_; }
  int CellSize() const { return cellSize_; }
  double Largest() const { return largest_; }
  int BubbleOf(int row, int column) const;

  void FontSizeChanging(int size);
  void FlipAxesClick();
  void SetColor(const QColor& color);  // for the chosen cells
  void RemoveRowsClick();
  void Removecolumns1Click();
  void RetrieveClick(int unit);
  QImage PrintBtnClick();  // the picture
  void AppendChart2Click();
  void CopyChartClick();

  std::function<bool(QColor&)> chooseColor;
  std::function<bool(QFont&)> chooseFont;

  QToolButton* FlipAxes = nullptr;
  QToolButton* AppendChart2 = nullptr;
  QToolButton* CopyChart = nullptr;
  QToolButton* SaveBtn = nullptr;
  QToolButton* PrintBtn = nullptr;
  QPushButton* OKBtn = nullptr;
  QSlider* FontSize = nullptr;
  QPushButton* TitleFontBtn = nullptr;
  QPushButton* LabelFontBtn = nullptr;
  QLabel* FontStr1 = nullptr;
  QLabel* FontStr2 = nullptr;
  QPlainTextEdit* TitleBox = nullptr;
  QTableWidget* BGrid = nullptr;
  QAction* Setcolor1 = nullptr;
  QAction* RemoveColumns = nullptr;
  QAction* RemoveRows = nullptr;
  QAction* Documents1 = nullptr;
  QAction* Paragraphs1 = nullptr;
  QAction* Sentences1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillGrid();
  void describeFonts();
  void selectedSpan(int& firstRow, int& lastRow, int& firstColumn, int& lastColumn) const;
  BubbleTable table_;
  BubblePictureLayout layout_;
  BubbleThresholds thresholds_{};
  int cellSize_ = 40;
  double largest_ = 0;
};

// " name ", "Bold ", "Italic ", "Underline ", then the size in points.
QString BubbleFontDescription(const QFont& font);

}  // namespace vx
