#pragma once
// "Tag Cloud Options": the one options dialog of every word cloud. It edits the
// target cloud live, remembers the choices in "TAG CLOUD" and gives them to a
// cloud on request (ReadSettings). One instance lives for the run.
#include <QDialog>
#include <QPointer>
#include <functional>

#include "charts/TagCloudSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace vx {

class TtwWordCloudView;

class TTagOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TTagOptionsDlg(QWidget* parent = nullptr);
  ~TTagOptionsDlg() override;

  // Shows the dialog modally for the cloud; the cloud stays the target afterwards.
  int Execute(TtwWordCloudView* cloud);
  // The remembered options given to the cloud, which is laid out once.
  void ReadSettings(TtwWordCloudView* cloud);
  void SetTarget(TtwWordCloudView* cloud) { target_ = cloud; }
  // The choices as the controls hold them.
  TagCloudSettings Settings() const;
  // Writes the section; run when the dialog is destroyed at program exit.
  void WriteSettings() const;

  // Choosers, replaceable so that tests answer them.
  std::function<bool(FontSpec&)> chooseFont;
  std::function<bool(TColor&)> chooseColor;

  QTabWidget* Pages = nullptr;
  QRadioButton* isColorEach = nullptr;
  QComboBox* ColorPalette = nullptr;
  QRadioButton* isGradient = nullptr;
  QComboBox* ColorScheme = nullptr;
  QPushButton* oEndColor = nullptr;
  QCheckBox* IsMiddle = nullptr;
  QPushButton* oMiddleColor = nullptr;
  QPushButton* oStartColor = nullptr;
  QPushButton* ChangeFont = nullptr;
  QLabel* Label3 = nullptr;
  QSpinBox* ShadowSize = nullptr;
  QCheckBox* isShadow = nullptr;
  QRadioButton* isRectangular = nullptr;
  QRadioButton* isEllipse = nullptr;
  QRadioButton* isFromCenter = nullptr;
  QRadioButton* isRandom = nullptr;
  QPushButton* MoreOptionsBtn = nullptr;

  void isColorEachClick();
  void isGradientClick();
  void ColorPaletteChange();
  void ColorSchemeChange();
  void ColorChanged();
  void ChangeFontClick();
  void isShadowClick();
  void UpdateWordCloud();
  void ColorButtonClick(QPushButton* button);

 private:
  void loadControls(const TagCloudSettings& s);
  void showColors();
  void describeFont();
  void repaintTarget();
  void applyGradient();

  QPointer<TtwWordCloudView> target_;
  TColor endColor_ = 0x829643, midColor_ = clNone, startColor_ = 0x0000AE;
  FontSpec font_;  // the font dialog's font
  bool loading_ = false;
};

// The instance created at start-up, or none.
TTagOptionsDlg* TagOptionsDlg();

}  // namespace vx
