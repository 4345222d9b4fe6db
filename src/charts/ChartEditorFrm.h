#pragma once
// TChartEditor: the interactive editor of a live Qt Charts chart (title, legend,
// background and plot colours, each series, each axis). Every change shows on the
// chart at once; Cancel puts back what the chart had when the editor opened.
#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace vx {

// The modal result of the chart option dialogs' "Advanced chart editing": the caller
// then opens the chart editor on the chart.
constexpr int kAdvancedChartEditing = 12;

struct ChartSeriesLook {
  QString name;
  bool visible = true;
  bool hasColor = false;  // pies and multi-set bar series colour per slice or set
  QColor color;
  bool labels = false;
  bool operator==(const ChartSeriesLook&) const = default;
};

struct ChartAxisLook {
  QString title;
  bool visible = true;
  bool grid = true;
  bool hasRange = false;  // value axes only; category and date axes keep theirs
  double minimum = 0, maximum = 0;
  bool operator==(const ChartAxisLook&) const = default;
};

// What the editor shows and changes of a chart; series and axes in the chart's order.
struct ChartLook {
  QString title;
  bool legendVisible = true;
  Qt::Alignment legendAlignment = Qt::AlignBottom;
  QBrush background, plotArea;  // brushes, so gradients come back on Cancel
  bool plotAreaVisible = false;
  std::vector<ChartSeriesLook> series;
  std::vector<ChartAxisLook> axes;
  bool operator==(const ChartLook&) const = default;
};

ChartLook ReadChartLook(const QChart& chart);
// Writes to the chart only what differs between `wanted` and `current` (the look the
// chart has now), so properties the editor never touched keep the chart's own state
// (per-bar colours, fonts, label formats). A range with the maximum not above the
// minimum is left as it is.
void ApplyChartLook(QChart& chart, const ChartLook& wanted, const ChartLook& current);
// Puts a command of a chart into the chart's own popup menu (a menu owned by the view),
// or, for a chart without one, into a context menu of the view's actions.
void AddChartMenuCommand(QChartView* view, QAction* action);
// "Left axis", "Bottom axis", ... after the axis' place.
QString AxisCaption(Qt::Alignment alignment, int index);

class TChartEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TChartEditor(QWidget* parent = nullptr);

  // Opens the editor of the chart modally with the title as caption; true on OK.
  bool Execute(const QString& title, QChart* chart);
  // Opens the editor for the chart of a view, owned by the view's window.
  static bool Edit(const QString& title, QChartView* view);

  // Binds the chart without showing the dialog (the controls follow its look).
  void SetChart(QChart* chart);
  // Binds a look kept outside Qt Charts (a painted map): `read` gives the look it has,
  // `write` takes the wanted one. Without a legend or plot area of its own
  // (`legendAndPlot` false) those controls are disabled.
  void SetLookTarget(std::function<ChartLook()> read, std::function<void(const ChartLook&)> write,
                     bool legendAndPlot);
  bool ExecuteLook(const QString& title, std::function<ChartLook()> read,
                   std::function<void(const ChartLook&)> write, bool legendAndPlot);
  QChart* Chart() const { return chart_; }
  ChartLook Look() const { return look_; }
  ChartLook Original() const { return original_; }

  std::function<bool(QColor&)> chooseColor;

  QTabWidget* Pages = nullptr;
  QLineEdit* TitleEdit = nullptr;
  QCheckBox* LegendVisible = nullptr;
  QComboBox* LegendAlignment = nullptr;
  QPushButton *BackColor = nullptr, *PlotColor = nullptr;
  QListWidget* SeriesList = nullptr;
  QLineEdit* SeriesName = nullptr;
  QCheckBox *SeriesVisible = nullptr, *SeriesLabels = nullptr;
  QPushButton* SeriesColor = nullptr;
  QListWidget* AxisList = nullptr;
  QLineEdit* AxisTitle = nullptr;
  QCheckBox *AxisVisible = nullptr, *AxisGrid = nullptr;
  QDoubleSpinBox *AxisMin = nullptr, *AxisMax = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr;

 protected:
  void done(int result) override;

 private:
  void fill();
  void showSeries();
  void showAxis();
  void apply(const ChartLook& wanted);
  void changed();
  bool pickColor(QColor& color);
  void showSwatch(QPushButton* button, const QColor& color);
  bool bound() const { return chart_ || writeLook_; }
  ChartLook current() const;
  QChart* chart_ = nullptr;
  std::function<ChartLook()> readLook_;
  std::function<void(const ChartLook&)> writeLook_;
  ChartLook original_, look_;
  bool filling_ = false;
};

}  // namespace vx
