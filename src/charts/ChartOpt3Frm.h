#pragma once
// "Chart options" of the frequency chart and variable chart windows: value-axis limits
// and grid, values above the bars, titles and their fonts, the 3D view settings, bar
// width, style, gradient and outline; every change acts on the bound chart at once.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <array>
#include <functional>

#include "charts/BarChartOptions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
QT_BEGIN_NAMESPACE
class QAbstractSeries;
class QChart;
QT_END_NAMESPACE

namespace vx {

// The chart's kind as the options read it ("tag" property of the chart): 1 vertical
// bars, 2 horizontal bars, 3 pie, 6 donut (the variable chart: 3 pie or donut,
// 4 histogram, 5 box plot).
int ChartTag(const QChart* chart);
void SetChartTag(QChart* chart, int tag);
// The bar style of a bar series (the style numbers of KitBarStyle). Bars are drawn flat
// whatever the style; the series carries it so that the options and later drawings
// keep it.
int SeriesBarStyle(const QAbstractSeries* series);
void SetSeriesBarStyle(QAbstractSeries* series, int style);

class TChartOptions3 : public QDialog {
  Q_OBJECT
 public:
  explicit TChartOptions3(QWidget* parent = nullptr);

  // Fills the dialog from the chart; the calling form's buttons "isHBar", "isPie" and
  // "isDonut" (found by name) tell a horizontal or round chart.
  void SetChartConfig(QWidget* form, QChart* chart);
  // The axis, marks and titles pages to the chart (only while shown and not filling).
  void ApplyChartConfig();
  // Marks, anchor lines and grid of the saved choices to the chart; with applyStyle the
  // bar style and gradient too.
  void ApplySavedOptions(QChart* chart, bool applyStyle);
  void SetSource(QChart* chart) { chart_ = chart; }
  void LoadOptions(const QString& iniFile);
  void SaveOptions(const QString& iniFile) const;
  BarChartOptions Options() const;
  bool ValuesAboveBars() const { return values_; }
  QChart* Chart() const { return chart_; }
  bool Horizontal() const { return horizontal_; }
  bool Round() const { return round_; }
  QColor OutlineColorValue() const { return outlineColor_; }
  // The calling window's outline settings, before SetChartConfig.
  void SetOutline(bool shown, const QColor& color);

  std::function<bool(QFont&)> chooseFont;
  std::function<bool(QColor&)> chooseColor;

  QTabWidget* Notebook = nullptr;
  QWidget *Page1 = nullptr, *Page2 = nullptr, *Page3 = nullptr, *Page4 = nullptr,
          *PageStyle = nullptr;
  QLineEdit *MinX = nullptr, *MaxX = nullptr, *GapX = nullptr;
  QCheckBox *VertGrid = nullptr, *isValues = nullptr, *isArrow = nullptr;
  QComboBox* GridStyleX = nullptr;
  QLineEdit *MinY = nullptr, *MaxY = nullptr, *IncY = nullptr;
  std::array<QRadioButton*, 4> Title{};        // Title1 … Title4: top, bottom, left, right
  std::array<QPlainTextEdit*, 4> TitleMemo{};  // TopTitle, BottomTitle, LeftTitle, RightTitle
  std::array<QPushButton*, 4> FontBtn{};
  QSlider *Zoom3D = nullptr, *Pct3D = nullptr, *Perspective3D = nullptr, *BarWidth = nullptr,
          *BarDepth = nullptr, *Rotation = nullptr, *Elevation = nullptr;
  QLabel *BarWidthLabel = nullptr, *BarDepthLabel = nullptr;
  QCheckBox *isOrthogonal = nullptr, *Dark3D = nullptr, *Enabled3D = nullptr;
  QComboBox *StyleList = nullptr, *GradientList = nullptr;
  QCheckBox* isOutline = nullptr;
  QPushButton* OutlineColor = nullptr;
  QPushButton* SpeedButton1 = nullptr;  // "Advanced chart editing"

 protected:
  void showEvent(QShowEvent* event) override;
  // With the histogram's classes shown, limits that make no classes keep it open.
  void done(int result) override;

 private:
  void firstActivation();
  void refreshEnabled();
  void titleChoice();
  void styleChanged();
  void gradientChanged();
  void outlineChanged();
  void barWidthChanged();
  void chooseTitleFont(int title);
  void showOutlineColor();
  bool barKind() const;
  QChart* chart_ = nullptr;
  bool updating_ = false;
  bool horizontal_ = false, round_ = false;
  bool values_ = false;
  bool activated_ = false;
  int kitStyle_ = 0;
  QColor outlineColor_ = QColor(0xC0, 0xC0, 0xC0);
};

}  // namespace vx
