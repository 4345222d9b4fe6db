#pragma once
// The word cloud on screen: a thin widget that shows the cloud's last image and
// hands clicks and size changes to it, and the window that shows a list of words
// as a cloud with its tool bar (options, copies, report page, picture file, print).
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "charts/WordCloud.h"

class QMenu;
class QToolButton;

namespace vx {

class TtwWordCloudView : public QWidget {
  Q_OBJECT
 public:
  explicit TtwWordCloudView(QWidget* parent = nullptr);
  TtwWordCloud& cloud() { return cloud_; }
  const TtwWordCloud& cloud() const { return cloud_; }
  // Lays the cloud out under the busy cursor, with progress at most every 500 ms
  // and the Stop button honoured; true when every word found a place.
  bool Generate(bool resetPositions);
  // Colours and selection changed: draw again without a new layout.
  void Repaint();
  QSize sizeHint() const override { return {640, 420}; }

 Q_SIGNALS:
  void wordClicked(const QString& word, int button, QPoint position);
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TtwWordCloud cloud_;
};

// What the window needs of the program above it; empty members disable their button.
struct WordCloudWindowHooks {
  std::function<void(const QImage&)> saveBitmap;   // SaveChartBitmap
  std::function<void(const QImage&)> printBitmap;  // PrintChartBitmap
  // The program's chart file service, given the cloud's view; saveBitmap without it.
  std::function<void(QWidget* chart)> saveChart;
};
WordCloudWindowHooks& wordCloudWindowHooks();

class TWordCloudWindow : public QDialog {
  Q_OBJECT
 public:
  explicit TWordCloudWindow(QWidget* parent = nullptr);
  // The cloud of these words weighted by their counts (the heaviest 200 at most),
  // styled by "Tag Cloud Options".
  void ShowWords(const QStringList& words, const std::vector<int>& weights);

  TtwWordCloudView* WCloud = nullptr;
  QToolButton* PaletteBtn = nullptr;    // "Choose color palette"
  QToolButton* SpeedButton1 = nullptr;  // "Edit word cloud"
  QToolButton* CopyChart = nullptr;     // "Copy to clipboard"
  QToolButton* AppendChart2 = nullptr;  // "Append word cloud to report"
  QToolButton* SaveChart = nullptr;     // "Save word cloud"
  QToolButton* Printbtn = nullptr;      // "Print word cloud"
  QToolButton* ExcludeBtn = nullptr;    // "Remove and redraw"
  QAction* CopyAsBitmap = nullptr;
  QAction* CopyAsMetafile = nullptr;

  void PaletteBtnClick();
  void SpeedButton1Click();
  void AppendChart2Click();
  void ExcludeBtnClick();
  void CopyAsBitmapClick();
  void CopyAsMetafileClick();

 private:
  void refreshButtons();
  QTimer relayout_;
};

}  // namespace vx
