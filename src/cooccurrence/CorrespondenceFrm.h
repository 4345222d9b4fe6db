#pragma once
// TPcoDLG, "Correspondence Analysis": the correspondence analysis of the crosstab
// on screen, on a 2D map, a rotatable 3D map and a Statistics page, with the
// keyword filter, the point menu, label spreading, depth gradients and the video
// of the rotating map.
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "cooccurrence/CooccurrenceMaps.h"
#include "cooccurrence/CorrespondenceWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSlider;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vx {

class TMapChart;
class MapVideoWriter;

// What the window reaches outside its subsystem; an empty member leaves its
// command disabled or hidden.
struct PcoWindowHooks {
  std::function<void(const QString& keyword)> keywordInContext;
  std::function<void(const QString& keyword)> retrieve;
  // The crosstab's chart of the row whose item is `keyword`.
  std::function<void(const QString& keyword)> plot;
  // The user's right to modify the categorization model.
  std::function<bool()> canEditModel;
  // After an exclusion: the Recount buttons and the dictionary lists refreshed.
  std::function<void()> enableRecount;
  std::function<void()> dictionaryListsChanged;
  std::function<bool()> projectStoreOpen;
};
PcoWindowHooks& pcoWindowHooks();

// The filter type (1 frequency, 2 distance), kept from one opening to the next.
int& PcoFilterType();
// The four depth gradient colours, loaded from section "PCO" at start-up.
PcoGradient& PcoGradientColours();
void LoadPcoGradientColours();

class TPcoDLG : public QDialog {
  Q_OBJECT
 public:
  explicit TPcoDLG(PcoSource source, QWidget* parent = nullptr);
  ~TPcoDLG() override;

  // First activation (also run by showEvent): the analysis and both maps.
  void Activate();
  void ComputePCO(bool draw);
  void Redraw2D(bool fromSlider = false);
  void Redraw3D(bool fromSlider = false);
  void FilterPctChange(bool ctrl = false);
  void SetFilterType(int type);
  // The point menu at a 2D map position (pixels); false when no point is there.
  bool ShowPointMenu(const QPoint& at);
  void RemoveClick(const QString& text);
  void KeywordInContextClick(const QString& text);
  void KeywordRetrievalClick(const QString& text);
  void PlotItemClick(const QString& text);
  void ToDictionaryClick(const QString& text);
  void ExcludeItemClick(const QString& text);
  // Labels under a 2D map position.
  void FindPointsUnderCursor(const QPoint& at, QStringList& groups, QStringList& keywords) const;
  void UpdatePointsList(const QPoint& at);
  void SpreadOverlappingLabels(bool threeD);
  void ApplyDepthGradient2D();
  void ApplyDepthGradient3D();
  void AnimateClick();
  void Timer1Timer();
  void VideoBtnClick();
  void CopyChart(bool threeD);
  void SaveChart(bool threeD, const QString& fileName);
  void AppendChartToReport(bool threeD);
  void ToggleFullScreen();
  QString videoFile() const;
  // "Edit chart": the chart options dialog on the map's chart.
  void EditChartClick(bool threeD);
  PcoChartSettings chartSettings(bool threeD) const { return threeD ? look3D_ : look2D_; }
  void applyChartSettings(bool threeD, const PcoChartSettings& settings);

  PcoAnalysis& analysis() { return analysis_; }
  // The series of the maps as last drawn (axis units; 3D scaled by 100).
  std::vector<PcoPoint> keywords2D, groups2D, keywords3D, groups3D;
  QStringList visibleKeywords;
  // Replaceable in tests: the random choice of the animation, the video's name.
  std::function<bool()> coin;
  std::function<QString()> chooseVideoFile;
  // Shows the point menu (exec unless a test replaces it).
  std::function<void(QMenu& menu, const QPoint& global)> execMenu;
  // Runs a modal dialog of the window (exec unless a test replaces it).
  std::function<int(QDialog& dialog)> showModal;

  QTabWidget* PageControl;
  TMapChart* Chart1;
  TMapChart* Chart2;
  QComboBox* AxisPair;
  QLabel* PlotLabel;
  QCheckBox* Keywords2D;
  QCheckBox* Groups2D;
  QCheckBox* Keywords3D;
  QCheckBox* Groups3D;
  QSlider* GroupSlider2D;
  QSlider* GroupSlider3D;
  QSlider* FilterSlider2D;
  QSlider* FilterSlider3D;
  QToolButton* FilterLabel;
  QToolButton* FilterLabel3D;
  QToolButton* Zoom2D;
  QToolButton* ZoomReset2D;
  QToolButton* Spread2D;
  QToolButton* Gradient2D;
  QToolButton* ShowList;
  QToolButton* Copy2D;
  QToolButton* Print2D;
  QToolButton* Save2D;
  QToolButton* Keep2D;
  QToolButton* EditChart1;
  QListWidget* ItemsList;
  QToolButton* Rotate3D;
  QToolButton* Zoom3D;
  QToolButton* ZoomReset3D;
  QToolButton* ShowWalls;
  QToolButton* BaseLine;
  QToolButton* Animate;
  QToolButton* VideoBtn;
  QToolButton* Spread3D;
  QToolButton* Gradient3D;
  QToolButton* Copy3D;
  QToolButton* Print3D;
  QToolButton* Save3D;
  QToolButton* Keep3D;
  QToolButton* EditChart2;
  QPlainTextEdit* Memo;
  QToolButton* PrintMemo;
  QToolButton* CloseBtn;
  QMenu* PointMenu;
  QTimer* Timer1;
  QTimer* Timer2;
  QTimer* Timer3;
  bool cancelSpreading = false;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillScene2D();
  void fillScene3D();
  void stopVideo(bool save);
  void loadSettings();
  void saveSettings();
  void captureFrame();

  PcoAnalysis analysis_;
  bool activated_ = false;
  QStringList groupsUnderCursor_, keywordsUnderCursor_;
  QPoint lastMouse_;
  RockingAnimation rocking_;
  QString savedCaption_;
  std::unique_ptr<MapVideoWriter> video_;
  bool fullScreen_ = false;
  PcoChartSettings look2D_, look3D_;
};

}  // namespace vx
