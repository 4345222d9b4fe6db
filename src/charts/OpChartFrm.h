#pragma once
// "Chart Options": the look of the co-occurrence window's 2D and 3D maps and of the
// topic map (points, bubbles, labels, walls, title), applied to the stored styles
// at start-up and kept in the program settings file.
#include <QDialog>
#include <QString>
#include <functional>

#include "charts/MapChartStyle.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace vx {

class TOpChartDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOpChartDlg(QWidget* parent = nullptr);

  // Copies the chart's look into the controls; the caller then shows the dialog.
  void LoadChartSetting(const QString& chart);
  // Controls to the current chart (every change).
  void SaveChartSettings();
  // Labels changed: applied, and the topic map redrawn.
  void SaveAndUpdate();
  void BubbleSizeChange();
  // "Save chart setting", also when the dialog closes.
  void BitBtn2Click();
  QString CurrentChart() const { return chart_; }
  int CurrentSeries() const { return series_; }

  std::function<bool(FontSpec&)> chooseFont;
  std::function<bool(TColor&)> chooseColor;

  QTabWidget* Pages = nullptr;
  QCheckBox* PointsVisible = nullptr;
  QComboBox* PointStyle = nullptr;
  QCheckBox* Dark3D = nullptr;
  QSpinBox* PointerSize = nullptr;
  QSpinBox* BubbleSize = nullptr;
  QLabel* TransparencyLabel = nullptr;
  QSpinBox* Transparency = nullptr;
  QCheckBox* isGradient = nullptr;
  QCheckBox* MarksTransparent = nullptr;
  QCheckBox* MarksFrameVisible = nullptr;
  QPushButton* MarksFontBtn = nullptr;
  QPushButton* MarksBackColor = nullptr;
  QSpinBox* MarkLength = nullptr;
  QCheckBox* WallVisible = nullptr;
  QCheckBox* WallTransparent = nullptr;
  QCheckBox* WallDark3D = nullptr;
  QPushButton* FrameColor = nullptr;
  QCheckBox* ShowTitle = nullptr;
  QLineEdit* TitleText = nullptr;
  QPushButton* TitleFontBtn = nullptr;
  QPushButton* Button1 = nullptr;  // "Advanced chart editing"
  QPushButton* BitBtn2 = nullptr;  // "Save chart setting"

 protected:
  void done(int result) override;

 private:
  void showSwatches();
  QString chart_;
  int series_ = 0;
  bool loading_ = false;
  TColor marksBack_ = clWhite, frame_ = clWhite;
  FontSpec marksFont_, titleFont_;
};

TOpChartDlg* OpChartDlg();

}  // namespace vx
