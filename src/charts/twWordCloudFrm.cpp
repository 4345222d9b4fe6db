/*
 * Shows a word cloud in a widget and drives it from a dialog with a tool bar. TtwWordCloudView
 * owns the TtwWordCloud, keeps its size in step with the widget, paints the cloud's last image,
 * forwards mouse presses and turns the cloud's word clicks into the wordClicked signal. Generate
 * runs the layout under a busy cursor, with throttled progress and the shared stop flag.
 * TWordCloudWindow loads words through ShowWords and wires its buttons to cloud operations and to
 * the process-wide hooks. A single-shot timer lays the cloud out again once resizing has settled,
 * and refreshButtons re-enables buttons after each change.
 */
#include "charts/twWordCloudFrm.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "charts/PaletteFrm.h"
#include "charts/TagOptionsFrm.h"
#include "data/ReportStore.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {

TtwWordCloudView::TtwWordCloudView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("WCloud"));
  // With this attribute Qt does not clear the background before painting, so paintEvent has to
  // cover the widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(120, 80);
  // The cloud reports the button as MouseDown received it: 1 for the right button and 0 for any
  // other.
  cloud_.OnClickWord = [this](TtwWord& word, int button, int x, int y) {
    Q_EMIT wordClicked(word.Text(), button, QPoint(x, y));
  };
}

bool TtwWordCloudView::Generate(bool resetPositions) {
  // A widget not yet shown has had no resize event.
  cloud_.SetControlSize(width(), height());
  UserInteraction& ui = interaction();
  // The timer starts here, so the first progress message appears only once a layout has run for
  // 500 ms, and later ones at most every 500 ms after that.
  QElapsedTimer shown;
  shown.start();
  bool progressShown = false;
  // Clears the stop flag first, so a Stop left over from an earlier job does not cancel this
  // layout at once.
  stopFlag() = false;
  // The lambda captures locals by reference, so OnProgress must be reset to nullptr before this
  // method returns by either path.
  cloud_.OnProgress = [&](int percent, bool& cancel) {
    if (shown.elapsed() >= 500) {
      ShowProgress(tr("Drawing the word cloud..."), true, percent);
      progressShown = true;
      shown.restart();
    }
    if (StopRequested()) cancel = true;
  };
  ui.setBusyCursor(true);
  bool complete = false;
  try {
    complete = cloud_.GenerateCloud(resetPositions);
  } catch (...) {
    cloud_.OnProgress = nullptr;
    ui.setBusyCursor(false);
    if (progressShown) ShowProgress(QString(), false, 0);
    throw;
  }
  cloud_.OnProgress = nullptr;
  ui.setBusyCursor(false);
  if (progressShown) ShowProgress(QString(), false, 0);
  // Cleared again so that a Stop honoured by this layout does not carry over to the next one.
  stopFlag() = false;
  update();
  return complete;
}

void TtwWordCloudView::Repaint() {
  // Redraw rebuilds the image from the current positions. update() then schedules a paint that
  // shows it.
  cloud_.Redraw();
  update();
}

void TtwWordCloudView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Before any image exists, the widget is filled with the cloud's background colour.
  if (cloud_.Image().isNull())
    p.fillRect(rect(), ColorOf(cloud_.BackgroundColor()));
  else
    p.drawImage(0, 0, cloud_.Image());
}

void TtwWordCloudView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The resized signal is what the window's relayout timer listens to.
  cloud_.SetControlSize(width(), height());
  Q_EMIT resized();
}

void TtwWordCloudView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // MouseDown may change the selected word, so update() repaints to show the new selection.
  cloud_.MouseDown(event->button() == Qt::RightButton ? 1 : 0, p.x(), p.y());
  update();
  QWidget::mousePressEvent(event);
}

WordCloudWindowHooks& wordCloudWindowHooks() {
  // A function-local static, created on first use: every window reads the same hooks, so a hook
  // set once applies to all of them.
  static WordCloudWindowHooks hooks;
  return hooks;
}

namespace {

QToolButton* twWordCloudToolButton(QWidget* parent, const char* name, const QString& hint,
                                   QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(hint);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  return b;
}

// The cloud as a report page writes its XML form.
class CloudPage : public StreamablePage {
 public:
  // Holds only a reference, so a page must not outlive its cloud. AppendChart2Click uses it as a
  // temporary for that reason.
  explicit CloudPage(const TtwWordCloud& cloud) : cloud_(cloud) {}
  void SaveToStream(QIODevice& stream) const override { cloud_.SaveToStream(stream); }

 private:
  const TtwWordCloud& cloud_;
};

}  // namespace

TWordCloudWindow::TWordCloudWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("WordCloudWindow"));
  setWindowTitle(tr("Word cloud"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  PaletteBtn =
      twWordCloudToolButton(this, "PaletteBtn", tr("Choose color palette"), QStyle::SP_DesktopIcon);
  SpeedButton1 = twWordCloudToolButton(this, "SpeedButton1", tr("Edit word cloud"),
                                       QStyle::SP_FileDialogDetailedView);
  CopyChart = twWordCloudToolButton(this, "CopyChart", tr("Copy to clipboard"),
                                    QStyle::SP_DialogApplyButton);
  AppendChart2 = twWordCloudToolButton(
      this, "AppendChart2",
      tr("Append word cloud to report\r\nPress SHIFT key to edit/enter description"),
      QStyle::SP_FileDialogNewFolder);
  SaveChart =
      twWordCloudToolButton(this, "SaveChart", tr("Save word cloud"), QStyle::SP_DialogSaveButton);
  Printbtn = twWordCloudToolButton(this, "Printbtn", tr("Print word cloud"),
                                   QStyle::SP_FileDialogContentsView);
  ExcludeBtn =
      twWordCloudToolButton(this, "ExcludeBtn", tr("Remove and redraw"), QStyle::SP_TrashIcon);
  // With InstantPopup, pressing CopyChart opens this menu rather than emitting clicked. The two
  // actions do the copying.
  auto* copyMenu = new QMenu(CopyChart);
  CopyAsBitmap = copyMenu->addAction(tr("Copy as Bitmap"));
  CopyAsBitmap->setObjectName(QStringLiteral("CopyAsBitmap"));
  CopyAsMetafile = copyMenu->addAction(tr("Copy as Metafile"));
  CopyAsMetafile->setObjectName(QStringLiteral("CopyAsMetafile"));
  CopyChart->setMenu(copyMenu);
  CopyChart->setPopupMode(QToolButton::InstantPopup);
  for (QToolButton* b :
       {PaletteBtn, SpeedButton1, CopyChart, AppendChart2, SaveChart, Printbtn, ExcludeBtn})
    bar->addWidget(b);
  bar->addStretch();
  layout->addLayout(bar);
  WCloud = new TtwWordCloudView(this);
  layout->addWidget(WCloud, 1);
  resize(720, 520);

  // Default style for every new window: an ellipse shape, the cpOpera palette and 90 coverage,
  // with coverage resized automatically.
  TtwWordCloud& cloud = WCloud->cloud();
  cloud.CloudShape = csEllipse;
  cloud.Palette = cpOpera;
  cloud.AutoResizeCoverage = true;
  cloud.SetCoverage(90);

  connect(PaletteBtn, &QToolButton::clicked, this, [this] { PaletteBtnClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(AppendChart2, &QToolButton::clicked, this, [this] { AppendChart2Click(); });
  connect(ExcludeBtn, &QToolButton::clicked, this, [this] { ExcludeBtnClick(); });
  connect(CopyAsBitmap, &QAction::triggered, this, [this] { CopyAsBitmapClick(); });
  connect(CopyAsMetafile, &QAction::triggered, this, [this] { CopyAsMetafileClick(); });
  // saveChart is preferred over saveBitmap. When neither is set nothing happens, and
  // refreshButtons keeps the button disabled.
  connect(SaveChart, &QToolButton::clicked, this, [this] {
    const WordCloudWindowHooks& h = wordCloudWindowHooks();
    if (h.saveChart)
      h.saveChart(WCloud);
    else if (h.saveBitmap)
      h.saveBitmap(WCloud->cloud().SaveToBitmap());
  });
  connect(Printbtn, &QToolButton::clicked, this, [this] {
    if (wordCloudWindowHooks().printBitmap)
      wordCloudWindowHooks().printBitmap(WCloud->cloud().SaveToBitmap());
  });
  // A click can select or deselect a word, which changes whether ExcludeBtn is enabled.
  connect(WCloud, &TtwWordCloudView::wordClicked, this, [this] { refreshButtons(); });
  // A new layout once the size has settled; until then the boxes are only rescaled.
  relayout_.setSingleShot(true);
  relayout_.setInterval(200);
  connect(WCloud, &TtwWordCloudView::resized, this, [this] {
    // Each resize restarts the timer, so it fires 200 ms after the last resize only. An empty
    // cloud or a hidden window never triggers a layout.
    if (WCloud->cloud().WordCount() > 0 && isVisible()) relayout_.start();
  });
  connect(&relayout_, &QTimer::timeout, this, [this] {
    // While the left button is held, for example during a border drag, the timer is re-armed
    // instead of laying out.
    if (QApplication::mouseButtons() & Qt::LeftButton) {
      relayout_.start();
      return;
    }
    try {
      WCloud->Generate(true);
    } catch (const std::exception& e) {
      // Errors are shown here because nothing above a timer slot could catch them.
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
  refreshButtons();
}

void TWordCloudWindow::refreshButtons() {
  const bool hasWords = WCloud->cloud().WordCount() > 0;
  // Remove needs a selected word. Copy and report need at least one word. Save and print also need
  // a matching hook, and options and palette need their dialogs to exist.
  ExcludeBtn->setEnabled(WCloud->cloud().SelectedWord() != nullptr);
  for (QToolButton* b : {CopyChart, AppendChart2}) b->setEnabled(hasWords);
  SaveChart->setEnabled(hasWords &&
                        (wordCloudWindowHooks().saveChart || wordCloudWindowHooks().saveBitmap));
  Printbtn->setEnabled(hasWords && bool(wordCloudWindowHooks().printBitmap));
  SpeedButton1->setEnabled(TagOptionsDlg() != nullptr);
  PaletteBtn->setEnabled(ColorPaletteDlg() != nullptr);
}

void TWordCloudWindow::ShowWords(const QStringList& words, const std::vector<int>& weights) {
  TtwWordCloud& cloud = WCloud->cloud();
  // Both the word list and the canvas are emptied, so the old cloud is gone even when no new word
  // qualifies.
  cloud.ClearWords();
  cloud.ClearCanvas();
  // The heaviest 200 words.
  std::vector<int> order;
  // Pairs words and weights by index up to the shorter list, and drops words with a weight of zero
  // or less and empty words.
  for (int i = 0; i < words.size() && i < int(weights.size()); ++i)
    if (weights[i] > 0 && !words[i].isEmpty()) order.push_back(i);
  // stable_sort keeps the input order among equal weights. For example, weights {3, 5, 3} give the
  // order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return weights[a] > weights[b]; });
  if (order.size() > 200) order.resize(200);
  for (int i : order) cloud.AddWord(words[i], weights[i]);
  try {
    // When the options dialog exists it takes over through ReadSettings. Otherwise the cloud is
    // laid out here with fresh positions.
    if (TTagOptionsDlg* options = TagOptionsDlg())
      options->ReadSettings(WCloud);
    else
      WCloud->Generate(true);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  refreshButtons();
}

void TWordCloudWindow::PaletteBtnClick() {
  if (TColorPaletteDlg* palette = ColorPaletteDlg()) palette->SetWordClouldPalette(WCloud);
}

void TWordCloudWindow::SpeedButton1Click() {
  // Redraws the current cloud before the options dialog opens on it.
  WCloud->Repaint();
  if (TTagOptionsDlg* options = TagOptionsDlg()) options->Execute(WCloud);
}

void TWordCloudWindow::AppendChart2Click() {
  try {
    // The page gets empty title and description strings. The CloudPage temporary lives only for
    // this call.
    reportStores().AddWordCloudPage(QString(), QString(), CloudPage(WCloud->cloud()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TWordCloudWindow::ExcludeBtnClick() {
  TtwWord* selected = WCloud->cloud().SelectedWord();
  if (!selected) return;
  // Removed by text, so the word goes out of the word list itself. The layout then restarts with
  // fresh positions.
  WCloud->cloud().RemoveWord(selected->Text());
  try {
    WCloud->Generate(true);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  refreshButtons();
}

void TWordCloudWindow::CopyAsBitmapClick() {
  QGuiApplication::clipboard()->setImage(WCloud->cloud().SaveToBitmap());
}

void TWordCloudWindow::CopyAsMetafileClick() {
  // The vector copy is SVG, with the picture beside it for programs that take no SVG.
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/svg+xml"), WCloud->cloud().SaveToSvg());
  data->setImageData(WCloud->cloud().SaveToBitmap());
  // The clipboard takes ownership of the QMimeData, which is why it is allocated with new and
  // never deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace vx
