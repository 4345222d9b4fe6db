#pragma once
// The three palette dialogs: the chart palette (charts and word clouds), the
// cluster palette of the co-occurrence window, and "Custom Palette", which edits
// the named lists of up to 20 colours. Each is created once at start-up.
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

#include "charts/Palettes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vx {

class TtwWordCloudView;

// A chart as the palette dialog changes it.
class ChartPaletteTarget {
 public:
  virtual ~ChartPaletteTarget() = default;
  virtual int PaletteIndex() const = 0;  // 0: the custom colours
  virtual void SetPaletteIndex(int index) = 0;
  virtual bool ColorEachPoint() const = 0;
  virtual void SetColorEachPoint(bool on) = 0;
  virtual void Repaint() = 0;
};

// One pie slice per colour of a palette.
class PalettePreview : public QWidget {
 public:
  explicit PalettePreview(QWidget* parent = nullptr);
  void SetColors(std::vector<TColor> colors);
  int SliceCount() const { return static_cast<int>(colors_.size()); }
  QSize sizeHint() const override { return {180, 180}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<TColor> colors_;
};

class TCustomPaletteDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCustomPaletteDlg(QWidget* parent = nullptr);

  // Loads the names, saving the built-in colours as "Custom" when it is missing.
  void LoadNames();
  void LoadPalette();  // the selected name into the panels
  void SaveClick();
  void NewClick();
  void DeleteClick();
  void ApplyClick();
  void PanelClick(int i);
  void NbColorsChange();
  std::vector<TColor> PanelColors() const;  // the first NbColors
  bool Modified() const { return modified_; }

  std::function<bool(TColor&)> chooseColor;

  QComboBox* CustomName = nullptr;
  QSpinBox* NbColors = nullptr;
  std::array<QPushButton*, kMaxCustomColors> Color{};
  std::array<QLabel*, kMaxCustomColors> ColorLabel{};
  QPushButton* ApplyBtn = nullptr;
  QPushButton* NewBtn = nullptr;
  QPushButton* SaveBtn = nullptr;
  QPushButton* DeleteBtn = nullptr;

 protected:
  void done(int result) override;

 private:
  void showPanels();
  CustomPanels panels_{};
  QString editing_;
  bool modified_ = false;
  bool loading_ = false;
};

class TColorPaletteDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TColorPaletteDlg(QWidget* parent = nullptr);
  // Chooses the chart's palette; the code tells the caller (1 the frequency chart
  // window, which shows "Color each" only while no pie is shown; 4 to 7 others that
  // offer it).
  int SetPalette(ChartPaletteTarget* chart, int contextCode, bool pieShown = false);
  void SetWordClouldPalette(TtwWordCloudView* cloud);
  // The list's choice applied to the preview and the target.
  void ApplyChoice();
  void SelectCustomBtnClick();
  int PreviewPaletteIndex() const { return previewIndex_; }
  // Modal shows; replaceable so that tests answer without a window loop.
  std::function<int(QDialog&)> showModal;

  QComboBox* ColorPalette = nullptr;
  QPushButton* SelectCustomBtn = nullptr;
  QCheckBox* isColorEach = nullptr;
  PalettePreview* Chart1 = nullptr;

 private:
  ChartPaletteTarget* target_ = nullptr;
  int contextCode_ = 0;
  int previewIndex_ = 1;
};

// What the cluster palette repaints in the co-occurrence window.
struct ClusterPaletteHooks {
  std::function<bool()> windowExists;
  std::function<void()> redrawDendrogram;
  std::function<void()> recolourMaps;
  std::function<bool()> silhouetteVisible;
  std::function<void()> recomputeSilhouette;
};
ClusterPaletteHooks& clusterPaletteHooks();

class TClusterPaletteDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TClusterPaletteDlg(QWidget* parent = nullptr);
  ~TClusterPaletteDlg() override;
  // Shows the index, lets the user choose and returns the final choice in `index`.
  void SetPalette(int& index);
  void ApplyChoice();
  void SelectCustomBtnClick();
  std::function<int(QDialog&)> showModal;

  QComboBox* ColorPalette = nullptr;
  QPushButton* SelectCustomBtn = nullptr;
  PalettePreview* Chart1 = nullptr;
};

TColorPaletteDlg* ColorPaletteDlg();
TClusterPaletteDlg* ClusterPaletteDlg();
TCustomPaletteDlg* CustomPaletteDlg();

}  // namespace vx
