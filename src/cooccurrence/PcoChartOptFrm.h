#pragma once
// TPcoChartOpt, "Chart Options": the look of one map of the correspondence
// analysis window (labels, walls and background, title, depth gradient colours),
// stored per map in the program settings file.
#include <QDialog>
#include <functional>

#include "cooccurrence/CorrespondenceWindow.h"

class QCheckBox;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QPushButton;

namespace vx {

class TPcoDLG;

class TPcoChartOpt : public QDialog {
  Q_OBJECT
 public:
  // `chart` is "Chart1" (2D map) or "Chart2" (3D map).
  TPcoChartOpt(TPcoDLG* window, const QString& chart, QWidget* parent = nullptr);
  ~TPcoChartOpt() override;

  void LoadChartSetting();
  // Applies the controls to the chart (not while loading).
  void SaveChartSetting();
  // Writes the edited chart's section and the gradient colours.
  void SaveSettings();
  void FormActivate();

  // Asks for a colour (the colour dialog unless a test replaces it); invalid = cancel.
  std::function<QColor(const QColor& current)> chooseColour;

  PcoChartSettings settings;
  PcoGradient gradient;
  QTabWidget* Pages;
  QCheckBox* MarksTransparent;
  QCheckBox* MarksFrame;
  QToolButton* MarksFont;
  QToolButton* MarksBackColor;
  QCheckBox* Marks2Transparent;
  QCheckBox* Marks2Frame;
  QToolButton* Marks2Font;
  QToolButton* Marks2BackColor;
  QCheckBox* WallsVisible;
  QCheckBox* WallsTransparent;
  QCheckBox* Dark3D;
  QToolButton* ChartColor;
  QCheckBox* ShowTitle;
  QToolButton* TitleFont;
  QPlainTextEdit* TitleText;
  QCheckBox* GradientEnabled;
  QToolButton* FromFront;
  QToolButton* ToFront;
  QToolButton* FromBack;
  QToolButton* ToBack;
  QPushButton* SaveChartSettingBtn;  // never shown
  QPushButton* AdvanceEditing;

 private:
  void pickColour(QToolButton* button, QColor& colour, bool gradientColour);
  void showColours();

  TPcoDLG* window_;
  QString chart_;
  bool loading_ = false;
};

}  // namespace vx
