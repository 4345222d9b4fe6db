#pragma once
// The frequency chart window: the chosen rows of a result list as vertical or
// horizontal bars, a pie, a donut or a word cloud of one statistic, with copies,
// the picture file, the printer, the report and the palette.
#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>

#include "charts/BarChartData.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QMenu;
class QTimer;
class QToolButton;

namespace vx {

class TChartOptions3;
class TtwWordCloudView;
class ChartPaletteTarget;

// What the window needs of the program above it.
struct BarChartHooks {
  std::function<void(const QImage&)> saveBitmap;
  // The program's chart file service, given the shown chart widget; saveBitmap without it.
  std::function<void(QWidget* chart)> saveChart;
  std::function<void(const QImage&)> printBitmap;
  // Jumps from the current item: its keyword-in-context, its keyword retrieval (phrases
  // from source 2, words otherwise).
  std::function<void(const QString& item)> keywordInContext;
  std::function<void(const QString& item, int source)> keywordRetrieval;
  // Whether words may be retrieved now (the main window's frequency page shows its first tab).
  std::function<bool()> retrievalAllowed;
};
BarChartHooks& barChartHooks();

// Fits a bar chart's category labels to its plot area, 8 points down to 4: the left labels
// of horizontal bars, else the bottom labels. False while the chart is not laid out on
// screen.
bool FitCategoryLabels(QChartView* view, bool left);

class TBarChartDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TBarChartDlg(QWidget* parent = nullptr);
  ~TBarChartDlg() override;

  // The rows of the source list (cells joined by TABs) and the chosen ones; the
  // word grid's column count decides whether "Deviation" and "Z value" are offered.
  void GetDataAndChart(int source, const QStringList& allRows, const QStringList& chosenRows,
                       int gridColumns);
  // Builds the chart again from the rows read last (statistic or kind changed).
  void ShowChartFromWithin();
  void SetKind(int kind);
  // The kind the next chart takes, drawn with the next rows.
  void PressKind(int kind);
  // Docked, filling `panel`, without border and tool buttons; or a window of its own.
  void Attach(QWidget* panel);
  void Detach();
  bool Docked() const { return docked_; }
  const BarChartData& Data() const { return data_; }
  int Kind() const { return data_.kind; }
  int PaletteIndex() const { return paletteIndex_; }
  QImage Picture() const;
  void Keep1Click();
  // The rows read last, to be put back after another analysis borrowed the window;
  // putting them back draws them again.
  struct Rows {
    int source = kSourceWords;
    QStringList all, chosen;
    int columns = 0;
  };
  Rows ChartedRows() const { return {source_, allRows_, chosenRows_, gridColumns_}; }
  void RestoreChartedRows(const Rows& rows);
  // "Edit chart": the tag cloud options for the cloud, else the chart options (and the
  // chart editor when they close through "Advanced chart editing").
  void SpeedButton1Click();
  TChartOptions3* Options() const { return options_; }
  // A click on bar or slice `index`: a first left click selects it, a second one or a right
  // click opens the item menu at `at`.
  void ChartClickSeries(int index, bool rightButton, const QPoint& at);
  // A click on a cloud word, likewise.
  void CloudClickWord(const QString& word, bool rightButton, const QPoint& at);
  const QString& CurrentItem() const { return currentItem_; }
  int SelectedIndex() const { return selected_; }
  // "Full screen" (F11): the chart alone on the screen, or back.
  void FullScreenClick();
  bool FullScreen() const { return fullScreen_; }
  // The tab-separated table of the chart's points under its title.
  QString TextTable() const;
  // Lays a resized cloud out again, and fits the bar labels, once the left mouse button
  // is up.
  void Timer1Timer();
  // Fits the category labels of the bar kinds to the axis when a fit is pending: the font
  // from 8 points down to 4 (left labels of horizontal bars, bottom labels of vertical
  // bars); after a new drawing, cut bottom labels also turn to 45 or 90 degrees.
  void ResizeLabels();
  bool LabelFitPending() const { return fitPending_; }
  // White window and chart area, the tool bar in the main window's page colour; the first
  // activation also places the window on the screen and gives the chart the stored chart
  // options.
  void FormActivate();
  // Opens a menu; tests replace it.
  std::function<void(QMenu* menu, const QPoint& at)> popupMenu;

  QToolButton* isWordCloud2 = nullptr;
  QToolButton* isVbar = nullptr;
  QToolButton* isHBar = nullptr;
  QToolButton* isPie = nullptr;
  QToolButton* isDonut = nullptr;
  QComboBox* TheLeftAxis = nullptr;
  QComboBox* TheLeftAxis2 = nullptr;
  QComboBox* TheLeftAxis3 = nullptr;
  QCheckBox* isOthers = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "Edit chart"
  QToolButton* PaletteBtn = nullptr;
  QToolButton* CopyChart = nullptr;
  QToolButton* Keep1 = nullptr;
  QToolButton* HelpBtn = nullptr;  // "Print chart"
  QToolButton* SaveChart = nullptr;
  TtwWordCloudView* twWordCloud1 = nullptr;
  QWidget* BarChart = nullptr;  // the chart view
  QWidget* Panel1 = nullptr;    // the tool bar
  QWidget* Panel2 = nullptr;    // holds the cloud and the chart
  QMenu* PopupMenu1 = nullptr;  // copies of the chart
  QMenu* PopupMenu3 = nullptr;  // the clicked item
  QToolButton* MenuBtn = nullptr;
  QMenu* AdvPopupMenu2 = nullptr;  // the menu button's, and the clicked item's while docked
  QAction* Keywordincontext2 = nullptr;
  QAction* KeywordRetrieval2 = nullptr;
  QToolButton* ReorderBtn = nullptr;  // the order of the points
  QToolButton* SortBtn = nullptr;     // "Sort Chart"; no kind offers it
  // Sorts the shown points (the "Sort Chart" dialog's choice) and draws them again.
  void SortPoints(bool byLabel, bool ascending);
  // Shows a dialog modally; tests replace it.
  std::function<int(QDialog& dialog)> showModal;
  QToolButton* isVertical = nullptr;  // the bottom-axis labels of vertical bars
  QMenu* AdvPopupMenu1 = nullptr;
  // 0 horizontal, 1 alternate, 45 or 90 degrees.
  int LabelMode() const { return labelMode_; }
  void SetLabelMode(int mode);
  QAction* Keywordincontext1 = nullptr;
  QAction* KeywordRetrieval1 = nullptr;
  QAction* Explode1 = nullptr;
  QAction* RemoveRedraw1 = nullptr;
  QAction* FullScreenSeparator = nullptr;
  QAction* FullScreen1 = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Palette;
  class PointOrder;
  void drawChart();
  // The place of point i among the bars (and back): horizontal bars run bottom up.
  int barPlace(int i) const;
  void buildCloud();
  QComboBox* statisticList() const;
  QString statisticName() const;
  int statisticItem() const;
  int source_ = kSourceWords;
  QStringList allRows_, chosenRows_;
  int gridColumns_ = 0;
  BarChartData data_;
  int requestedKind_ = kWordCloudChart;
  int paletteIndex_ = 2;
  bool colorEach_ = true;
  std::unique_ptr<ChartPaletteTarget> palette_;
  TChartOptions3* options_ = nullptr;
  bool optionsLoaded_ = false;
  // The bar settings every drawing gives the bars.
  int barWidth_ = 70;  // percent of a bar's place
  bool outline_ = false;
  QColor outlineColor_ = QColor(0xC0, 0xC0, 0xC0);
  int barStyle_ = 0;
  void loadChartOptions();
  bool docked_ = false;
  QWidget* floatingParent_ = nullptr;
  void buildMenus();
  void preparePopupMenu3();
  void restoreSelectedColor();
  QString currentItem_, lastCloudWord_;
  int selected_ = -1;
  int hovered_ = -1;
  QColor selectedColor_;
  bool fullScreen_ = false;
  bool regenerate_ = false;
  int labelMode_ = 0;
  bool fitPending_ = false;
  bool modeCheckPending_ = false;
  bool activated_ = false;
  void prepareAdvPopupMenu2();
};

// "Sort Chart": a click on any of its choices sorts the window's points at once.
class TSortChartDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSortChartDlg(TBarChartDlg* window);
  void Sort();

  QRadioButton* isFrequency = nullptr;
  QRadioButton* isLabel = nullptr;
  QRadioButton* IsAscending = nullptr;
  QRadioButton* isDescending = nullptr;

 private:
  TBarChartDlg* window_;
};

}  // namespace vx
