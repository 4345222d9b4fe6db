#pragma once
// "Chart options" of the table and variable chart windows (titles, fonts, value axis
// limits and grid, value marks, legend, label sizes, bar width, radar fill, the
// histogram's classes), acting on the window's chart as the controls change; and the
// series-order dialog that moves series or values of a chart up and down.
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

#include "charts/FontText.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vx {

// What the options dialog edits of a chart window.
struct ChartOptionsState {
  enum Title { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
  std::array<QString, 4> titles;
  std::array<bool, 4> titleVisible{true, true, true, true};
  std::array<FontSpec, 4> titleFonts;
  double minimum = 0, maximum = 0, increment = 0;
  bool grid = true;
  int gridStyle = 0;  // solid, dashed, dotted, dash dot, dash dot dot
  bool marks = false, arrow = false;
  int legendPosition = 3;  // 0 left, 1 right, 2 top, 3 bottom
  int legendTop = 11;
  bool legendCheckboxes = false;
  bool legendOffered = true;
  int barWidth = 70;
  bool bars = true;  // vertical or horizontal bars: the bar width applies
  bool horizontal = false;
  bool radar = false;
  bool radarFill = true;
  int radarTransparency = 50;
  int labelOrientation = 0;  // 0 horizontal, 1 alternate, 45, 90
  int leftFontSize = 10, leftSeparation = 1, leftMargin = 1;
  int bottomFontSize = 10, bottomSeparation = 1, bottomMargin = 1;
  int marksFontSize = 10, marksDistance = 1;
  // The histogram's classes ("Bottom Axis" page of the variable chart window).
  bool classesShown = false;
  double classLower = 0, classUpper = 0, classWidth = 0;
};

class ChartOptionsTarget {
 public:
  virtual ~ChartOptionsTarget() = default;
  virtual ChartOptionsState ReadChartOptions() const = 0;
  virtual void ApplyChartOptions(const ChartOptionsState& state) = 0;
};

// Limits of the histogram's classes as the user typed them: refused with a width of 0 or
// less, or an upper limit not above the lower one.
bool ValidClassLimits(double lower, double upper, double width);

class TChartOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TChartOptions(QWidget* parent = nullptr);

  // Fills the controls from the chart; nothing is applied while filling.
  void SetChartConfig(ChartOptionsTarget* target);
  // The controls to the chart (every change of a control).
  void ApplyChartConfig();
  ChartOptionsState State() const;
  bool Filling() const { return filling_; }

  std::function<bool(FontSpec&)> chooseFont;

  QTabWidget* Notebook = nullptr;
  QWidget *PageLeftAxis = nullptr, *Page2 = nullptr, *PageLegend = nullptr, *PageLabels = nullptr,
          *PageTitles = nullptr, *Page3DView = nullptr, *RadarPage = nullptr,
          *LabelsPanel = nullptr;
  QLineEdit *MinX = nullptr, *MaxX = nullptr, *GapX = nullptr;
  QSpinBox* DecX = nullptr;  // shown nowhere: the axis formats are the window's
  QCheckBox *VertGrid = nullptr, *isValues = nullptr, *isArrow = nullptr;
  QComboBox* GridStyleX = nullptr;
  QLineEdit *MinY = nullptr, *MaxY = nullptr, *IncY = nullptr;
  QRadioButton *Location_Right = nullptr, *Location_Top = nullptr, *Location_Left = nullptr,
               *Location_Bottom = nullptr;
  QLabel* Label3 = nullptr;
  QSpinBox* TopPos = nullptr;
  QCheckBox* LegendCheckbox = nullptr;
  QComboBox* BarOverlap = nullptr;
  std::array<QRadioButton*, 4> Title{};
  std::array<QPlainTextEdit*, 4> TitleMemo{};  // TopTitle, BottomTitle, LeftTitle, RightTitle
  std::array<QPushButton*, 4> SB{};            // the font buttons
  QCheckBox* isVisible = nullptr;
  QSlider* BarWidth = nullptr;
  QCheckBox* IsAreafill = nullptr;
  QSpinBox* AreaTransparency = nullptr;
  QPushButton* SpeedButton1 = nullptr;  // "Advanced chart editing"
  QSpinBox *LeftAxisFontSize = nullptr, *LeftAxisSeparation = nullptr, *LeftAxisSize = nullptr,
           *BottomAxisFontSize = nullptr, *BottomAxisSeparation = nullptr,
           *BottomAxisSize = nullptr, *MarksFontSize = nullptr, *MarksDistance = nullptr;

 protected:
  void done(int result) override;

 private:
  void titleChoice();
  void legendLocation();
  void refreshEnabled();
  int chosenTitle() const;
  ChartOptionsTarget* target_ = nullptr;
  ChartOptionsState state_;
  bool filling_ = false;
};

// A chart as the series-order dialog moves its series and values.
class SeriesOrderTarget {
 public:
  virtual ~SeriesOrderTarget() = default;
  virtual QStringList SeriesTitles() const = 0;
  virtual QStringList ValueLabels() const = 0;
  virtual void MoveSeries(int from, int to) = 0;
  virtual void SwapValues(int from, int to) = 0;
};

class TOrderSeriesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOrderSeriesDlg(QWidget* parent = nullptr);
  // Fills the lists; the caller shows the dialog. Changes act on the chart at once.
  void Reorder(SeriesOrderTarget* target);
  void UpBtnClick();
  void DownBtnClick();
  void refreshButtons();

  QRadioButton *isValues = nullptr, *isSeries = nullptr;
  QListWidget *ValuesList = nullptr, *SeriesList = nullptr;
  QToolButton *UpBtn = nullptr, *DownBtn = nullptr;

 private:
  void move(int step);
  SeriesOrderTarget* target_ = nullptr;
};

}  // namespace vx
