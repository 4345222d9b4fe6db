/*
 * Builds and drives the cooccurrence window: a tab notebook with options, dendrogram, mapping,
 * link analysis, proximity, statistics, cooccurrence matrix and contrast pages. Every option
 * control writes into the shared dendrogramWindow() state through OptionsChanged, which
 * invalidates earlier results when the options really change. Switching to a result page goes
 * through prepareResults, which computes what the page needs, and then the page is shown; the
 * dendrogram itself is laid out from that state by Button1Click and shown as an image in a
 * graphics scene. Services outside this window are reached through the optional
 * cooccurrenceLinks() hooks, and each command checks that its hook is set. The flags
 * updatingControls_ and painting_ stop control signals from starting recomputation while the
 * window itself is setting values or drawing.
 */
#include "cooccurrence/DendrogramFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QSvgGenerator>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <mutex>
#include <thread>

#include "cooccurrence/CircularFrm.h"
#include "cooccurrence/ClusterChartsFrm.h"
#include "cooccurrence/ClusterDialogsFrm.h"
#include "cooccurrence/ClusterNaming.h"
#include "cooccurrence/ClusterQuality.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/CompareMatrixFrm.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/DiagramFrm.h"
#include "cooccurrence/MapPageFrm.h"
#include "cooccurrence/NetworkExport.h"
#include "cooccurrence/PairStatisticsFrm.h"
#include "cooccurrence/ProximityFrm.h"
#include "cooccurrence/SilhouetteFrm.h"
#include "cooccurrence/StatisticsTables.h"
#include "cooccurrence/WorkFiles.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ProcessFile.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/SystemServices.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Unit separator used to delimit the case record numbers handed to listCases.
constexpr QChar kUnit(31);
QPointer<TDendrogram>& dendrogramKeptWindow() {
  // A QPointer becomes null when the window is destroyed, so Dendrogram() never returns a deleted
  // window.
  static QPointer<TDendrogram> w;
  return w;
}

QToolButton* dendrogramToolButton(const QString& name, const QString& text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(text);
  return b;
}

// The whole model as TAB-separated text with its heading row.
QString modelText(const QAbstractItemModel& m) {
  QString out;
  // Row headings are written only when the vertical header is not Qt's default numbering, that is,
  // when row 0's heading is not "1". In that case the heading row also starts with an empty cell,
  // so the columns stay aligned.
  const bool rowHeads =
      m.headerData(0, Qt::Vertical, Qt::DisplayRole).toString() != QString::number(1);
  if (rowHeads) out += u'\t';
  for (int c = 0; c < m.columnCount(); ++c) {
    if (c) out += u'\t';
    out += m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  out += QStringLiteral("\r\n");
  for (int r = 0; r < m.rowCount(); ++r) {
    if (rowHeads) out += m.headerData(r, Qt::Vertical, Qt::DisplayRole).toString() + u'\t';
    for (int c = 0; c < m.columnCount(); ++c) {
      if (c) out += u'\t';
      out += m.data(m.index(r, c), Qt::DisplayRole).toString();
    }
    out += QStringLiteral("\r\n");
  }
  return out;
}

QString modelHtml(const QAbstractItemModel& m) {
  QString out = QStringLiteral("<table border=1>");
  // This reuses the TAB/CRLF text and splits it back into cells. Empty lines are skipped, and each
  // cell is HTML-escaped.
  const QStringList rows = modelText(m).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (const QString& row : rows) {
    out += QStringLiteral("<tr>");
    for (const QString& cell : row.split(u'\t'))
      out += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
    out += QStringLiteral("</tr>");
  }
  return out + QStringLiteral("</table>");
}

}  // namespace

CooccurrenceLinks& cooccurrenceLinks() {
  static CooccurrenceLinks links;
  return links;
}

TDendrogram* Dendrogram() { return dendrogramKeptWindow(); }

// Runs the work on a separate thread while this thread keeps the interface responsive. Every 50 ms
// the loop shows the latest progress text and processes events. Progress text, percent and notices
// are shared under one mutex; the finished flag is atomic. After join, queued notices are shown
// (at most 20), and then any exception from the work is rethrown on the caller's thread.
void RunOnWorker(const std::function<void(const WorkControl&)>& work) {
  struct Shared {
    std::mutex mutex;
    QString text;
    double percent = 0;
    QStringList notices;
    std::atomic<bool> done{false};
    std::exception_ptr failure;
  };
  // The shared block is reference-counted, so the progress and notice callbacks inside the copied
  // WorkControl can never reach freed memory.
  auto shared = std::make_shared<Shared>();
  WorkControl control;
  control.progress = [shared](const QString& text, double percent) {
    std::lock_guard lock(shared->mutex);
    shared->text = text;
    shared->percent = percent;
  };
  control.stop = [] { return StopRequested(); };
  control.notice = [shared](const QString& text) {
    std::lock_guard lock(shared->mutex);
    if (shared->notices.size() < 20) shared->notices << text;
  };
  // Capturing work by reference is valid because the thread is joined before this function
  // returns.
  std::thread worker([shared, control, &work] {
    try {
      work(control);
    } catch (...) {
      shared->failure = std::current_exception();
    }
    shared->done = true;
  });
  // The interface stays alive (Escape, Stop) while the worker computes.
  while (!shared->done) {
    {
      std::lock_guard lock(shared->mutex);
      // Nothing is shown until the work has reported at least one progress text.
      if (!shared->text.isEmpty()) ShowProgress(shared->text, true, shared->percent);
    }
    interaction().processEvents();
    QThread::msleep(50);
  }
  worker.join();
  for (const QString& n : shared->notices) ShowMessageText(n);
  if (shared->failure) std::rethrow_exception(shared->failure);
}

TDendrogram::TDendrogram(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Dendrogram"));
  setWindowTitle(tr("Cooccurrences"));
  setMinimumSize(560, 400);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  DendroNotebook = new QTabWidget(this);
  DendroNotebook->setObjectName(QStringLiteral("DendroNotebook"));
  layout->addWidget(DendroNotebook);
  StatusBar = new QStatusBar(this);
  layout->addWidget(StatusBar);
  buildOptionsPage();
  buildDendrogramPage();
  Mapping = new TMapPage(this);
  DendroNotebook->addTab(Mapping, tr("Mapping"));
  LinkPage = new QWidget;
  LinkPage->setObjectName(QStringLiteral("LinkAnalysisPage"));
  DendroNotebook->addTab(LinkPage, tr("Link Analysis"));
  // The mapping page's scaling options sit on the Options page, in column 4, spanning eight rows.
  if (auto* options = qobject_cast<QGridLayout*>(DendroNotebook->widget(0)->layout()))
    options->addWidget(Mapping->ScalingOptions, 0, 4, 8, 1);
  buildStatisticsPage();
  auto* proximityPage = new QWidget;
  proximityPage->setObjectName(QStringLiteral("ProximityPage"));
  // The Proximity page goes in front of Statistics, so the tab order becomes Options, Dendrogram,
  // Mapping, Link Analysis, Proximity, Statistics, Cooccurrence Matrix, Contrast.
  DendroNotebook->insertTab(DendroNotebook->indexOf(StatSheets->parentWidget()), proximityPage,
                            tr("Proximity Plot "));
  auto* matrixPage = new QWidget;
  matrixPage->setObjectName(QStringLiteral("CoocMatrixPage"));
  DendroNotebook->addTab(matrixPage, tr("Cooccurrence Matrix"));
  ContrastPage = new QWidget;
  ContrastPage->setObjectName(QStringLiteral("ContrastPage"));
  DendroNotebook->addTab(ContrastPage, tr(" Contrast"));
  connect(DendroNotebook, &QTabWidget::currentChanged, this,
          [this](int index) { DendroNotebookChange(index); });
  DendrogramWindowState& w = dendrogramWindow();
  // The loadSettings hook sets control values, which fire signals that call storeSettings.
  // settingsLoaded_ is raised only afterwards, so those calls cannot store a half-loaded state.
  if (cooccurrenceLinks().loadSettings) cooccurrenceLinks().loadSettings(*this);
  settingsLoaded_ = true;
  // Coefficient codes are 1-based, while the combo index is 0-based.
  w.options.coefficientCode = Coefficient->currentIndex() + 1;
  OptionsChanged();
  // Result pages do nothing until FormActivate has run.
  w.activated = false;
  updateModeControls();
}

TDendrogram::~TDendrogram() { storeSettings(); }

void TDendrogram::storeSettings() const {
  if (settingsLoaded_ && cooccurrenceLinks().storeSettings)
    cooccurrenceLinks().storeSettings(*this);
}

void TDendrogram::buildOptionsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("OptionsPage"));
  auto* grid = new QGridLayout(page);
  auto* mode = new QGroupBox(tr("Cluster"), page);
  ClusterWord = new QRadioButton(tr("Keywords/Categories"), mode);
  ClusterWord->setObjectName(QStringLiteral("ClusterWord"));
  ClusterRecords = new QRadioButton(tr("Cases/Documents"), mode);
  ClusterRecords->setObjectName(QStringLiteral("ClusterRecords"));
  ClusterWord->setChecked(true);
  auto* modeLayout = new QVBoxLayout(mode);
  modeLayout->addWidget(ClusterWord);
  modeLayout->addWidget(ClusterRecords);
  grid->addWidget(mode, 0, 0, 1, 3);

  grid->addWidget(new QLabel(tr("Occurrence:"), page), 1, 0);
  OccIndicator = new QComboBox(page);
  OccIndicator->setObjectName(QStringLiteral("OccIndicator"));
  OccIndicator->addItems(OccurrenceTexts());
  // The engine's default occurrence unit; FormActivate switches to same-document only when no unit
  // is selected.
  OccIndicator->setCurrentIndex(kSameParagraph);
  grid->addWidget(OccIndicator, 1, 1);
  WindowWordLabel = new QLabel(tr("Number of words:"), page);
  WindowWord = new QSpinBox(page);
  WindowWord->setObjectName(QStringLiteral("WindowWord"));
  WindowWord->setRange(2, 999);
  WindowWord->setValue(5);
  WindowLimit = new QComboBox(page);
  WindowLimit->setObjectName(QStringLiteral("WindowLimit"));
  WindowLimit->addItems(WindowLimitTexts());
  grid->addWidget(WindowWordLabel, 2, 0);
  grid->addWidget(WindowWord, 2, 1);
  grid->addWidget(WindowLimit, 2, 2);

  CoefficientLabel = new QLabel(tr("Index:"), page);
  Coefficient = new QComboBox(page);
  Coefficient->setObjectName(QStringLiteral("Coefficient"));
  Coefficient->addItems(CoefficientTexts());
  Coefficient->setCurrentIndex(5);
  grid->addWidget(CoefficientLabel, 3, 0);
  grid->addWidget(Coefficient, 3, 1, 1, 2);
  ClusterOrderLabel = new QLabel(tr("Type:"), page);
  ClusterOrder = new QComboBox(page);
  ClusterOrder->setObjectName(QStringLiteral("ClusterOrder"));
  ClusterOrder->addItems(OrderTexts());
  grid->addWidget(ClusterOrderLabel, 4, 0);
  grid->addWidget(ClusterOrder, 4, 1, 1, 2);
  Reduce = new QCheckBox(tr("Remove single word clusters"), page);
  Reduce->setObjectName(QStringLiteral("Reduce"));
  Reduce->setChecked(true);
  grid->addWidget(Reduce, 5, 0, 1, 3);
  Probabilistic = new QCheckBox(tr("Probabilistic"), page);
  Probabilistic->setObjectName(QStringLiteral("Probabilistic"));
  Probabilistic->setVisible(false);
  grid->addWidget(Probabilistic, 6, 0, 1, 3);
  AnchorBtn = new QPushButton(tr("Anchored clustering"), page);
  AnchorBtn->setObjectName(QStringLiteral("AnchorBtn"));
  grid->addWidget(AnchorBtn, 7, 0);
  grid->setRowStretch(8, 1);
  grid->setColumnStretch(3, 1);
  DendroNotebook->addTab(page, tr("Options "));

  const auto changed = [this] { OptionsChanged(); };
  connect(ClusterWord, &QRadioButton::toggled, this, changed);
  connect(OccIndicator, &QComboBox::currentIndexChanged, this, changed);
  connect(WindowWord, &QSpinBox::valueChanged, this, changed);
  connect(WindowLimit, &QComboBox::currentIndexChanged, this, changed);
  connect(Coefficient, &QComboBox::currentIndexChanged, this, changed);
  connect(ClusterOrder, &QComboBox::currentIndexChanged, this, changed);
  connect(Probabilistic, &QCheckBox::toggled, this, changed);
  connect(AnchorBtn, &QPushButton::clicked, this, [this] { AnchorBtnClick(); });
  // The cluster maximum depends on whether single-item clusters are removed, so it is recomputed
  // first. The tree is redrawn only when a computed matrix has already been read.
  connect(Reduce, &QCheckBox::toggled, this, [this](bool on) {
    dendrogramWindow().removeSingleClusters = on;
    storeSettings();
    refreshClusterMaximum();
    if (cooccurrenceResults().MatrixComputed && dendrogramWindow().matrixRead) Button1Click();
  });
}

void TDendrogram::buildDendrogramPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("DendrogramPage"));
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("No. clusters:"), page));
  NbCluster = new QSpinBox(page);
  NbCluster->setObjectName(QStringLiteral("NbCluster"));
  // These placeholder ranges are replaced by refreshClusterMaximum once results exist.
  NbCluster->setRange(1, 1);
  bar->addWidget(NbCluster);
  TrackBar1 = new QSlider(Qt::Horizontal, page);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(0, 0);
  bar->addWidget(TrackBar1, 1);
  bar->addWidget(new QLabel(tr("Display:"), page));
  DisplayType = new QComboBox(page);
  DisplayType->setObjectName(QStringLiteral("DisplayType"));
  DisplayType->addItems({tr("Agglomeration Order"), tr("Similarity Index")});
  bar->addWidget(DisplayType);
  FontSize = new QSpinBox(page);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setRange(4, 30);
  FontSize->setValue(8);
  bar->addWidget(FontSize);
  ZoomIn = dendrogramToolButton(QStringLiteral("ZoomIn"), QStringLiteral("+"), page);
  ZoomOut = dendrogramToolButton(QStringLiteral("ZoomOut"), QStringLiteral("-"), page);
  bar->addWidget(ZoomIn);
  bar->addWidget(ZoomOut);
  DendroBar =
      dendrogramToolButton(QStringLiteral("DendroBar"), tr("Display dendrogram of keywords"), page);
  DendroBar->setCheckable(true);
  DendroBar->setChecked(true);
  SearchDendro =
      dendrogramToolButton(QStringLiteral("SearchDendro"), tr("Seach text for keywords"), page);
  SaveClusterBtn = dendrogramToolButton(QStringLiteral("SaveClusterBtn"),
                                        tr("Save cluster as dictionary"), page);
  SaveCaseClusterBtn = dendrogramToolButton(QStringLiteral("SaveCaseClusterBtn"),
                                            tr("Save cluster number in a variable"), page);
  PrintDendo = dendrogramToolButton(QStringLiteral("PrintDendo"), tr("Print"), page);
  SaveDendro = dendrogramToolButton(QStringLiteral("SaveDendro"), tr("Save to disk"), page);
  KeepDendro =
      dendrogramToolButton(QStringLiteral("KeepDendro"), tr("Append table to report"), page);
  SilhouetteBtn =
      dendrogramToolButton(QStringLiteral("SilhouetteBtn"), tr("Silhouette analysis"), page);
  CrosstabBtn = dendrogramToolButton(QStringLiteral("CrosstabBtn"),
                                     tr("Perform crosstab on cluster solution"), page);
  CircularBtn =
      dendrogramToolButton(QStringLiteral("CircularBtn"), tr("Circular dendrogram"), page);
  CircularBtn->setCheckable(true);
  CircularOptionsBtn =
      dendrogramToolButton(QStringLiteral("CircularOptionsBtn"), tr("Options"), page);
  CircularOptionsBtn->setVisible(false);
  NetworkBtn = dendrogramToolButton(QStringLiteral("NetworkBtn"), tr("Gephi"), page);
  auto* networkMenu = new QMenu(NetworkBtn);
  GephiItem = networkMenu->addAction(tr("Gephi"), this, [this] { GephiClick(1); });
  networkMenu->addAction(tr("UCINet"), this, [this] { GephiClick(2); })->setVisible(false);
  networkMenu->addAction(tr("Payek"), this, [this] { GephiClick(3); })->setVisible(false);
  NetDrawItem = networkMenu->addAction(tr("NetDraw"), this, [this] { GephiClick(4); });
  networkMenu->addAction(tr("NetMiner"), this, [this] { GephiClick(5); })->setVisible(false);
  NetworkBtn->setMenu(networkMenu);
  NetworkBtn->setPopupMode(QToolButton::MenuButtonPopup);
  // Setting SNA/Application picks the default network program. Code 4 shows "NetDraw" on the
  // button; values below 1 fall back to 1 (Gephi).
  networkProgram = ReadIniInteger(QStringLiteral("SNA"), QStringLiteral("Application"), 1);
  if (networkProgram == 4)
    NetworkBtn->setText(tr("NetDraw"));
  else if (networkProgram < 1)
    networkProgram = 1;
  connect(NetworkBtn, &QToolButton::clicked, this, [this] { NetworkBtnClick(); });
  // Every button is added to one bar; ScrollingBar wraps it so that a narrow window can scroll the
  // bar.
  for (QToolButton* b :
       {DendroBar, SearchDendro, SaveClusterBtn, SaveCaseClusterBtn, PrintDendo, SaveDendro,
        KeepDendro, CrosstabBtn, SilhouetteBtn, CircularBtn, CircularOptionsBtn, NetworkBtn})
    bar->addWidget(b);
  auto* barWidget = new QWidget(page);
  barWidget->setObjectName(QStringLiteral("DendrogramBar"));
  barWidget->setLayout(bar);
  dendroBarPanel_ = ScrollingBar(barWidget, page);
  layout->addWidget(dendroBarPanel_);
  WTree = new QGraphicsView(page);
  WTree->setObjectName(QStringLiteral("WTree"));
  scene_ = new QGraphicsScene(WTree);
  WTree->setScene(scene_);
  WTree->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The filter catches left clicks on the tree so that they select a cluster (see eventFilter).
  WTree->viewport()->installEventFilter(this);
  WTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Tree or circle on the left, the selected cluster's charts on the right.
  auto* split = new QSplitter(page);
  auto* treeSide = new QWidget(split);
  auto* treeLayout = new QVBoxLayout(treeSide);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  WTree->setParent(treeSide);
  treeLayout->addWidget(WTree, 1);
  auto* charts = new TClusterCharts(split);
  split->addWidget(treeSide);
  split->addWidget(charts);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  CircularImage = new TCircularView(treeSide);
  CircularImage->setVisible(false);
  CircularImage->palette = [](int cluster) {
    return cooccurrenceLinks().clusterColor ? cooccurrenceLinks().clusterColor(cluster)
                                            : PaletteColor(0, cluster);
  };
  // Clicking in the circular view selects a cluster there, and the tree is redrawn so that it
  // shows the same selection.
  CircularImage->selectionChanged = [this](const QString& selection) {
    dendrogramWindow().selection = selection;
    Button1Click();
  };
  treeLayout->addWidget(CircularImage, 1);

  TreeMenu = new QMenu(this);
  CopyImage = TreeMenu->addAction(tr("Copy Image to Clipboard"), this, [this] { CopyPicture(); });
  SaveImage = TreeMenu->addAction(tr("Save Image to Disk..."), this, [this] {
    const QString file =
        interaction().chooseSaveFile(tr("Save Image to Disk..."), CooccurrenceWorkFolder(),
                                     QStringLiteral("PNG (*.png);;SVG (*.svg);;PDF (*.pdf)"));
    if (!file.isEmpty()) SavePicture(file);
  });
  PrintImage = TreeMenu->addAction(tr("Print Image..."), this, [this] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter p(&printer);
    const QRect page = p.viewport();
    // The tree bitmap is scaled to fit the printer page while keeping its aspect ratio.
    QImage img = image_.scaled(page.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage(0, 0, img);
  });
  KwicItem =
      TreeMenu->addAction(tr("Keyword-in-context..."), this, [this] { KeywordInContextClick(); });
  RetrievalItem =
      TreeMenu->addAction(tr("Keyword Retrieval..."), this, [this] { SearchDendroClick(); });
  ToCategorization = TreeMenu->addAction(tr("Save Cluster into a Category..."), this,
                                         [this] { ToCategorizationClick(); });
  // Selection-dependent commands are re-enabled just before the menu opens, so they match the
  // current selection.
  connect(WTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    updateSelectionCommands();
    TreeMenu->popup(WTree->viewport()->mapToGlobal(p));
  });

  connect(NbCluster, &QSpinBox::valueChanged, this, [this] {
    if (!updatingControls_) PaintDendrogram(true);
  });
  // The slider runs the other way from the spin box. With a maximum of 10, position 8 gives 10 − 8
  // + 1 = 3 clusters, and dragging to the right means fewer clusters.
  connect(TrackBar1, &QSlider::valueChanged, this, [this](int position) {
    if (updatingControls_) return;
    NbCluster->setValue(TrackBar1->maximum() - position + 1);
  });
  connect(DisplayType, &QComboBox::currentIndexChanged, this, [this] { Button1Click(); });
  connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
    // The zoom buttons step the font size and are disabled at the 4 and 30 limits of FontSize.
    ZoomIn->setEnabled(size < 30);
    ZoomOut->setEnabled(size > 4);
    storeSettings();
    if (isVisible()) Button1Click();
  });
  connect(ZoomIn, &QToolButton::clicked, this,
          [this] { FontSize->setValue(FontSize->value() + 1); });
  connect(ZoomOut, &QToolButton::clicked, this,
          [this] { FontSize->setValue(FontSize->value() - 1); });
  connect(DendroBar, &QToolButton::toggled, this, [this] {
    storeSettings();
    Button1Click();
  });
  connect(SearchDendro, &QToolButton::clicked, this, [this] { SearchDendroClick(); });
  connect(SaveClusterBtn, &QToolButton::clicked, this, [this] { SaveClusterBtnClick(); });
  connect(SaveCaseClusterBtn, &QToolButton::clicked, this, [this] { SaveCaseClusterBtnClick(); });
  connect(PrintDendo, &QToolButton::clicked, PrintImage, &QAction::trigger);
  connect(SaveDendro, &QToolButton::clicked, SaveImage, &QAction::trigger);
  connect(KeepDendro, &QToolButton::clicked, this, [this] { AppendPictureToReport(); });
  connect(CrosstabBtn, &QToolButton::clicked, this, [this] { CrosstabBtnClick(); });
  connect(SilhouetteBtn, &QToolButton::clicked, this, [this] { ShowSilhouetteWindow(*this); });
  // Circular mode swaps the tree view for the circular image and hides the zoom buttons, which
  // only scale the tree font.
  connect(CircularBtn, &QToolButton::toggled, this, [this](bool on) {
    WTree->setVisible(!on);
    ZoomIn->setVisible(!on);
    ZoomOut->setVisible(!on);
    CircularImage->setVisible(on);
    CircularOptionsBtn->setVisible(on);
    Button1Click();
  });
  connect(CircularOptionsBtn, &QToolButton::clicked, this,
          [this] { CircularImage->ShowOptions(); });
  DendroNotebook->addTab(page, tr("Dendrogram "));
}

void TDendrogram::buildStatisticsPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("StatisticsPage"));
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  FullMatrix = new QCheckBox(tr("Full Matrix"), page);
  FullMatrix->setObjectName(QStringLiteral("FullMatrix"));
  PrintStat = dendrogramToolButton(QStringLiteral("PrintStat"), tr("Print statistics"), page);
  SaveStat = dendrogramToolButton(QStringLiteral("SaveStat"), tr("Save statistics to disk"), page);
  CopyStat = dendrogramToolButton(QStringLiteral("CopyStat"), tr("Copy"), page);
  KeepStat = dendrogramToolButton(QStringLiteral("KeepStat"), tr("Append table to report"), page);
  DecimalPlaces = dendrogramToolButton(QStringLiteral("DecimalPlaces"), tr("Decimal places"), page);
  SaveNetworkBtn =
      dendrogramToolButton(QStringLiteral("SaveNetworkBtn"), tr("Save network data file"), page);
  bar->addWidget(FullMatrix);
  bar->addStretch();
  for (QToolButton* b : {PrintStat, SaveStat, CopyStat, KeepStat, DecimalPlaces, SaveNetworkBtn})
    bar->addWidget(b);
  layout->addLayout(bar);
  StatSheets = new QTabWidget(page);
  StatSheets->setObjectName(QStringLiteral("StatSheets"));
  countModel_ = new PairGridModel(PairGridModel::Counts, this);
  similarityModel_ = new PairGridModel(PairGridModel::Similarities, this);
  agglomerationModel_ = new AgglomerationModel(this);
  CountGrid = new QTableView;
  CountGrid->setObjectName(QStringLiteral("CountGrid"));
  CountGrid->setModel(countModel_);
  SimilarityGrid = new QTableView;
  SimilarityGrid->setObjectName(QStringLiteral("SimilarityGrid"));
  SimilarityGrid->setModel(similarityModel_);
  AgglomerationGrid = new QTableView;
  AgglomerationGrid->setObjectName(QStringLiteral("AgglomerationGrid"));
  AgglomerationGrid->setModel(agglomerationModel_);
  AgglomerationGrid->verticalHeader()->setVisible(false);
  StatSheets->addTab(CountGrid, tr("Cooccurrences"));
  StatSheets->addTab(SimilarityGrid, tr("Similarity"));
  StatSheets->addTab(AgglomerationGrid, tr("Agglomeration"));
  PairStatistics = new TPairStatistics;
  StatSheets->addTab(PairStatistics, tr("Statistics"));
  layout->addWidget(StatSheets, 1);
  DendroNotebook->addTab(page, tr("Statistics "));

  auto* copyMenu = new QMenu(CopyStat);
  copyMenu->addAction(tr("Table as text"), this,
                      [this] { QApplication::clipboard()->setText(CurrentSheetText()); });
  copyMenu->addAction(tr("Table as HTML"), this, [this] {
    auto* grid = qobject_cast<QTableView*>(StatSheets->currentWidget());
    if (grid) QApplication::clipboard()->setText(modelHtml(*grid->model()));
  });
  copyMenu->addAction(tr("Table as bitmap"), this, [this] {
    if (QWidget* grid = StatSheets->currentWidget())
      QApplication::clipboard()->setImage(grid->grab().toImage());
  });
  copyMenu->addAction(tr("Selected cells"), this, [this] {
    auto* grid = qobject_cast<QTableView*>(StatSheets->currentWidget());
    if (!grid) return;
    QModelIndexList cells = grid->selectionModel()->selectedIndexes();
    // QModelIndex ordering is row first and then column, so cells come out in reading order. A TAB
    // goes between cells of the same row and a newline when the row changes.
    std::sort(cells.begin(), cells.end());
    QString text;
    int row = -1;
    for (const QModelIndex& i : cells) {
      if (row != -1) text += i.row() == row ? u'\t' : u'\n';
      row = i.row();
      text += i.data().toString();
    }
    QApplication::clipboard()->setText(text);
  });
  CopyStat->setMenu(copyMenu);
  CopyStat->setPopupMode(QToolButton::InstantPopup);
  auto* decimalMenu = new QMenu(DecimalPlaces);
  Increase = decimalMenu->addAction(tr("Increase"), this, [this] { ChangeDecimals(1); });
  Decrease = decimalMenu->addAction(tr("Decrease"), this, [this] { ChangeDecimals(-1); });
  DecimalPlaces->setMenu(decimalMenu);
  DecimalPlaces->setPopupMode(QToolButton::InstantPopup);
  connect(FullMatrix, &QCheckBox::toggled, this, [this](bool on) {
    storeSettings();
    countModel_->setFullMatrix(on);
    similarityModel_->setFullMatrix(on);
  });
  connect(SaveNetworkBtn, &QToolButton::clicked, this, [this] { SaveNetworkBtnClick(); });
  connect(StatSheets, &QTabWidget::currentChanged, this, [this](int sheet) {
    // Sheets 0 and 1 (cooccurrences and similarity) are pair grids. Only they offer the
    // full-matrix view and network export, and only the similarity sheet has adjustable decimals.
    FullMatrix->setVisible(sheet < 2);
    SaveNetworkBtn->setVisible(sheet < 2);
    DecimalPlaces->setVisible(StatSheets->widget(sheet) == SimilarityGrid);
  });
  connect(SaveStat, &QToolButton::clicked, this, [this] {
    auto* grid = qobject_cast<QTableView*>(StatSheets->currentWidget());
    if (grid && cooccurrenceLinks().saveGrid)
      cooccurrenceLinks().saveGrid(grid, tr("Save statistics to disk"));
  });
  // Saving a grid is only possible when the saveGrid hook is set.
  SaveStat->setEnabled(bool(cooccurrenceLinks().saveGrid));
  connect(PrintStat, &QToolButton::clicked, this, [this] {
    auto* grid = qobject_cast<QTableView*>(StatSheets->currentWidget());
    if (!grid) return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QTextDocument doc;
    doc.setHtml(modelHtml(*grid->model()));
    doc.print(&printer);
  });
  connect(KeepStat, &QToolButton::clicked, this, [this] { AppendStatisticsToReport(); });
  // A zero delta does not change the decimals; it only sets the Increase/Decrease enabled states.
  ChangeDecimals(0);
}

// ---- Frame -----------------------------------------------------------------------------

void TDendrogram::Attach() {
  // Docking needs a host from the dockHost hook; without one the window stays as it is.
  QWidget* host = cooccurrenceLinks().dockHost ? cooccurrenceLinks().dockHost() : nullptr;
  if (!host) return;
  // The floating geometry is saved only when leaving the floating state, so a repeated Attach
  // keeps it.
  if (!docked_) floatingGeometry_ = geometry();
  setWindowFlags(Qt::Widget);
  setParent(host);
  if (!host->layout()) new QVBoxLayout(host);
  host->layout()->setContentsMargins(0, 0, 0, 0);
  host->layout()->addWidget(this);
  // While docked, the window's own status bar is hidden and SetStatusText writes to the program's
  // status panel instead.
  StatusBar->setVisible(false);
  docked_ = true;
  show();
}

void TDendrogram::Detach() {
  if (docked_ && cooccurrenceLinks().leaveDockPage) cooccurrenceLinks().leaveDockPage();
  QWidget* main = cooccurrenceLinks().mainWindow ? cooccurrenceLinks().mainWindow() : nullptr;
  setParent(main, Qt::Window);
  if (main) {
    const QRect g = main->geometry();
    // A detached window opens 30 px inside the main window and is never smaller than the 560×400
    // minimum.
    setGeometry(g.x() + 30, g.y() + 30, std::max(560, g.width() - 60),
                std::max(400, g.height() - 60));
  }
  StatusBar->setVisible(true);
  docked_ = false;
  show();
}

bool TDendrogram::CloseWindow() {
  DendrogramWindowState& w = dendrogramWindow();
  // The window cannot close while a computation runs. Otherwise the matrices are released before
  // closing.
  if (w.running) {
    QApplication::beep();
    return false;
  }
  w.freeMatrices();
  return true;
}

void TDendrogram::closeEvent(QCloseEvent* event) {
  if (!CloseWindow()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TDendrogram::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_D &&
      event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && Mapping) {
    DendroNotebook->setCurrentWidget(Mapping);
    if (dendrogramWindow().matrixRead) Mapping->ShowcaseView();
    return;
  }
  if (event->key() == Qt::Key_F11) {
    FullScreenView();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // Escape stops the running engine and both scaling runs of the mapping page.
    RequestStop();
    if (Mapping) {
      Mapping->Scaling2D.StopFlag = true;
      Mapping->Scaling3D.StopFlag = true;
    }
    return;
  }
  QWidget::keyPressEvent(event);
}

void TDendrogram::FullScreenView() {
  fullScreen_ = !fullScreen_;
  const bool shown = !fullScreen_;
  // Updates are held back while several bars are hidden or shown. When docked, the main window's
  // tab bar, status bar and frame are toggled as well.
  setUpdatesEnabled(false);
  dendroBarPanel_->setVisible(shown);
  if (Mapping) Mapping->SetBarsVisible(shown);
  DendroNotebook->tabBar()->setVisible(shown);
  QWidget* main = cooccurrenceLinks().mainWindow ? cooccurrenceLinks().mainWindow() : nullptr;
  if (main && docked_) {
    if (auto* notebook = main->findChild<QTabWidget*>(QStringLiteral("MainNotebook")))
      notebook->tabBar()->setVisible(shown);
    if (auto* frame = qobject_cast<QMainWindow*>(main)) frame->statusBar()->setVisible(shown);
    main->setWindowFlag(Qt::FramelessWindowHint, fullScreen_);
    // Changing window flags hides a widget in Qt, so the main window has to be shown again.
    main->show();
  }
  setUpdatesEnabled(true);
}

void TDendrogram::SetStatusText(const QString& text) {
  if (StatusBar->isVisible())
    StatusBar->showMessage(text);
  else
    SetStatusPanelText(text, 0);
}

void TDendrogram::FormActivate() {
  DendrogramWindowState& w = dendrogramWindow();
  // Which clustering modes are allowed follows from the counts of included items and processed
  // cases. A forced mode overrides the user's choice.
  const AllowedModes modes =
      DecideAllowedModes(runState().IncludedItems.Count(), runState().ProcessedCaseCount);
  // The programmatic setChecked calls must not each trigger OptionsChanged; a single
  // OptionsChanged call follows once all controls are set.
  updatingControls_ = true;
  ClusterWord->setEnabled(modes.wordMode);
  ClusterRecords->setEnabled(modes.caseMode);
  if (modes.forceCaseMode && modes.caseMode) ClusterRecords->setChecked(true);
  if (modes.forceWordMode) ClusterWord->setChecked(true);
  if (OccIndicator->currentIndex() < 0) OccIndicator->setCurrentIndex(kSameDocument);
  updatingControls_ = false;
  OptionsChanged();
  Probabilistic->setVisible(false);
  w.activated = true;
  updateModeControls();
}

void TDendrogram::OptionsChanged() {
  if (updatingControls_) return;
  DendrogramWindowState& w = dendrogramWindow();
  CooccurrenceOptions o = w.options;
  o.caseMode = ClusterRecords->isChecked();
  o.occurrence = OccIndicator->currentIndex();
  o.windowSize = WindowWord->value();
  o.windowLimit = WindowLimit->currentIndex();
  o.coefficientCode = Coefficient->currentIndex() + 1;
  o.secondOrder = ClusterOrder->currentIndex() == 1;
  o.profileRescale = Probabilistic->isChecked() ? 2 : 1;
  // Results are invalidated only when an option really differs. A switch between keyword and case
  // mode also clears the selection, because the selected names belong to the other mode.
  if (!(o == w.options)) {
    if (o.caseMode != w.options.caseMode) w.selection.clear();
    w.options = o;
    // The program-wide coefficient code is kept in step with the window's options.
    CoefficientCode() = o.coefficientCode;
    w.invalidate();
  }
  updateModeControls();
  storeSettings();
}

void TDendrogram::updateModeControls() {
  const DendrogramWindowState& w = dendrogramWindow();
  const bool word = !w.options.caseMode;
  // The window-size controls apply only to the window-of-words occurrence unit, and only in
  // keyword mode.
  const bool window = w.options.occurrence == kWindowOfWords;
  for (QWidget* c : {static_cast<QWidget*>(OccIndicator), static_cast<QWidget*>(CoefficientLabel),
                     static_cast<QWidget*>(Coefficient), static_cast<QWidget*>(ClusterOrderLabel),
                     static_cast<QWidget*>(ClusterOrder)})
    c->setVisible(word);
  WindowWordLabel->setVisible(word && window);
  WindowWord->setVisible(word && window);
  WindowLimit->setVisible(word && window);
  DendroBar->setEnabled(word);
  SaveClusterBtn->setVisible(word);
  CrosstabBtn->setVisible(word);
  SaveCaseClusterBtn->setVisible(!word);
  // The Contrast page exists only for first-order clustering of keywords.
  DendroNotebook->setTabVisible(DendroNotebook->indexOf(ContrastPage),
                                word && !w.options.secondOrder);
  StatSheets->setTabVisible(0, w.countSheetVisible());
  StatSheets->setTabVisible(3, w.countSheetVisible());
  updateSelectionCommands();
}

void TDendrogram::updateSelectionCommands() {
  const DendrogramWindowState& w = dendrogramWindow();
  const bool selection = !w.selection.isEmpty();
  const CooccurrenceLinks& links = cooccurrenceLinks();
  const bool word = !w.options.caseMode;
  // Retrieval needs a selection and, for the current mode, the matching hook: retrieveCodes for
  // keywords, listCases for cases.
  SearchDendro->setEnabled(selection && (word ? bool(links.retrieveCodes) : bool(links.listCases)));
  RetrievalItem->setEnabled(SearchDendro->isEnabled());
  KwicItem->setEnabled(selection && word && bool(links.keywordInContext));
  CrosstabBtn->setEnabled(word && bool(links.crosstabClusters));
  const TCategorizationModel& model = currentModel();
  // A cluster can become a category only when the model's inclusion list is not locked.
  ToCategorization->setEnabled(selection && word && !model.info.lock(ModelLock::Inclusion));
}

void TDendrogram::refreshClusterMaximum() {
  DendrogramWindowState& w = dendrogramWindow();
  const int max = w.maximumClusterCount();
  updatingControls_ = true;
  NbCluster->setRange(1, max);
  TrackBar1->setRange(1, max);
  // The current cluster count is clamped into 1..max, and the slider position is mirrored. With a
  // maximum of 8 and a count of 12, the count becomes 8 and the slider goes to position 1.
  w.clusterCount = std::clamp(w.clusterCount, 1, max);
  NbCluster->setValue(w.clusterCount);
  TrackBar1->setValue(max - w.clusterCount + 1);
  updatingControls_ = false;
}

// ---- Page change -------------------------------------------------------------------------

void TDendrogram::DendroNotebookChange(int page) {
  DendrogramWindowState& w = dendrogramWindow();
  // While a run is going, the page switch is undone. The blocker keeps the undo from re-entering
  // this handler.
  if (w.running) {
    // Refused: back to the page the run works for.
    QSignalBlocker block(DendroNotebook);
    DendroNotebook->setCurrentIndex(lastPage_);
    return;
  }
  // The Options page, and any page before FormActivate has run, only records the page index.
  if (!w.activated || page == 0) {
    lastPage_ = page;
    return;
  }
  QWidget* shown = DendroNotebook->widget(page);
  const QString pageName = shown ? shown->objectName() : QString();
  // Pages are told apart by widget identity or object name, not by tab index, because the tab
  // order is not fixed. Any page that does not match is treated as the Statistics page.
  const int logical = shown == Mapping                                ? DendroMapping
                      : pageName == QLatin1String("DendrogramPage")   ? DendroTree
                      : pageName == QLatin1String("CoocMatrixPage")   ? DendroMatrix
                      : pageName == QLatin1String("ProximityPage")    ? DendroProximity
                      : pageName == QLatin1String("LinkAnalysisPage") ? DendroLink
                      : pageName == QLatin1String("ContrastPage")     ? DendroContrast
                                                                      : DendroStatistics;
  lastPage_ = page;
  // If preparation fails, is stopped or is refused, nothing is drawn; the page stays as it was.
  if (!prepareResults(logical)) return;
  if (logical == DendroTree) {
    refreshClusterMaximum();
    Button1Click();
  } else if (logical == DendroMapping) {
    refreshClusterMaximum();
    Mapping->ShowMaps();
  } else if (logical == DendroLink) {
    ShowLinkPage(shown);
  } else if (logical == DendroProximity) {
    ShowProximityPage(shown);
  } else if (logical == DendroMatrix) {
    ShowCoocMatrixPage(shown, w.selection);
  } else if (logical == DendroContrast) {
    ShowContrastPage(shown);
  } else {
    MatrixTypeChange();
  }
}

bool TDendrogram::prepareResults(int logical) {
  DendrogramWindowState& w = dendrogramWindow();
  // Any scaling still running on the mapping page is stopped before the engine recomputes.
  if (Mapping) {
    Mapping->Scaling2D.StopFlag = true;
    Mapping->Scaling3D.StopFlag = true;
  }
  // These values are taken before the run, so the code below can tell whether this call produced a
  // new matrix or read it for the first time.
  const bool wasRead = w.matrixRead;
  QString error;
  DendrogramWindowState::PageRun result = DendrogramWindowState::PageRun::Shown;
  const bool wasComputed = cooccurrenceResults().MatrixComputed;
  try {
    result = w.prepareResultPage(logical);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!error.isEmpty()) {
    ShowErrorMessage(error);
    return false;
  }
  // Any outcome other than Shown shows nothing; errors were already reported above.
  if (result != DendrogramWindowState::PageRun::Shown) return false;
  // Work below is done once per new computation: merge lines for the agglomeration sheet, the
  // cophenetic text for the status bar, and the new cluster maximum.
  if (!wasComputed) {
    if (TDiagramDlg* diagram = DiagramDlg()) diagram->ClearBuffer();
    agglomerationModel_->setMergeLines(cooccurrenceResults().mergeList);
    try {
      copheneticText_ =
          CopheneticText(CurrentCopheneticCorrelation(Coefficient->currentIndex() == 2));
    } catch (const std::exception&) {
      copheneticText_.clear();
    }
    refreshClusterMaximum();
  }
  // The mapping page learns of the matrix only the first time it is read.
  if (!wasRead && Mapping) Mapping->MatrixRead();
  return true;
}

void TDendrogram::AnchorBtnClick() {
  const DendrogramWindowState& w = dendrogramWindow();
  if (!w.activated || w.running || cooccurrenceResults().MatrixComputed) return;
  // The same computation as the dendrogram page's, whose page is not shown.
  prepareResults(DendroTree);
}

// ---- Dendrogram page -------------------------------------------------------------------

void TDendrogram::Button1Click() {
  DendrogramWindowState& w = dendrogramWindow();
  const CooccurrenceResults& r = cooccurrenceResults();
  // painting_ stops re-entry from control signals fired while drawing. Nothing is drawn until a
  // computed matrix has been read and has items.
  if (painting_ || !r.MatrixComputed || !w.matrixRead || w.ItemNames.isEmpty()) return;
  painting_ = true;
  const bool word = !w.options.caseMode;
  DendrogramInput in;
  in.displayList = r.clusterFile;
  in.mergeLines = r.mergeList;
  // The leaf names are the first ItemNames.size() entries of the combined list. ItemCluster is
  // 1-based, so its unused element 0 is skipped.
  in.itemNames = w.ItemNamesAndMerges.mid(0, w.ItemNames.size());
  in.itemClusters.assign(w.ItemCluster.begin() + (w.ItemCluster.empty() ? 0 : 1),
                         w.ItemCluster.end());
  QString title = DisplayType->currentText() + QStringLiteral(": ") +
                  (word ? Coefficient->currentText() : QStringLiteral("COSINE"));
  title = title.toUpper();
  if (Probabilistic->isVisible() && Probabilistic->isChecked())
    title += QStringLiteral(" Probabilistic");
  in.title = title;
  // Frequency bars are drawn only in keyword mode with the bars button checked. A name missing
  // from the included items gets frequency 0.
  in.barsMode = DendroBar->isChecked() && DendroBar->isEnabled() && word ? 1 : 0;
  if (in.barsMode) {
    const FastStringList& included = runState().IncludedItems;
    for (const QString& name : in.itemNames) {
      const int k = included.IndexOf(name);
      in.frequencies.push_back(k >= 0 ? included.GetValue(k, 1) : 0);
    }
    in.largestFrequency = w.largestFrequency;
  }
  in.cutMode = Reduce->isChecked();
  in.selection = w.selection;
  in.similarityScale = DisplayType->currentIndex() == 1;
  in.fontSize = FontSize->value();
  in.clusterCount = NbCluster->value();
  in.controlWidth = std::max(300, WTree->viewport()->width());
  in.clusterColor = cooccurrenceLinks().clusterColor
                        ? cooccurrenceLinks().clusterColor
                        : std::function<QColor(int)>([](int n) { return PaletteColor(0, n); });
  if (CircularBtn->isChecked())
    CircularImage->Draw(r.clusterFile, r.mergeList, in.clusterCount, in.cutMode ? 2 : 1,
                        w.selection);
  // The vertical scroll position is kept across the rebuild of the scene, while the horizontal
  // position returns to the left edge.
  const int scroll = WTree->verticalScrollBar()->value();
  drawing_ = LayoutDendrogram(in, FontDendrogramMetrics());
  image_ = RenderDendrogram(drawing_);
  scene_->clear();
  pixmapItem_ = scene_->addPixmap(QPixmap::fromImage(image_));
  scene_->setSceneRect(image_.rect());
  WTree->verticalScrollBar()->setValue(scroll);
  WTree->horizontalScrollBar()->setValue(0);
  if (auto* charts = findChild<TClusterCharts*>()) {
    charts->setVisible(word);
    if (word) charts->SetItems(w.selectedNames());
  }
  updateSelectionCommands();
  SetStatusText(copheneticText_);
  painting_ = false;
}

void TDendrogram::PaintDendrogram(bool fromSpin) {
  DendrogramWindowState& w = dendrogramWindow();
  if (painting_) return;
  // From the spin box, the spin value becomes the state's cluster count; otherwise the state's
  // count is pushed into the spin box.
  if (fromSpin)
    w.clusterCount = NbCluster->value();
  else
    NbCluster->setValue(w.clusterCount);
  cooccurrenceResults().NumberOfClusters = w.clusterCount;
  updatingControls_ = true;
  // The slider is set under updatingControls_, so its valueChanged handler does not write back
  // into the spin box.
  TrackBar1->setValue(TrackBar1->maximum() - w.clusterCount + 1);
  updatingControls_ = false;
  if (!w.matrixRead) return;
  w.computeItemClusters();
  Button1Click();
}

bool TDendrogram::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WTree->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) {
      // The click is mapped to picture y, which is what DendrogramLeafAt expects. Left presses are
      // consumed here, so the view does not handle them as well.
      WTreeMouseDown(qRound(WTree->mapToScene(mouse->position().toPoint()).y()));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TDendrogram::WTreeMouseDown(int pictureY) {
  DendrogramWindowState& w = dendrogramWindow();
  if (w.ItemCluster.empty()) return;
  const QString name = DendrogramLeafAt(drawing_, pictureY);
  // A click that misses every leaf clears the selection.
  w.selection = name.isEmpty() ? QString() : w.selectionForLeaf(name);
  Button1Click();
  // The force-based diagram under the cluster charts follows the selection.
  auto* charts = findChild<TClusterCharts*>();
  // In keyword mode, the link panel under the cluster charts follows a new selection.
  if (!w.selection.isEmpty() && !w.options.caseMode && charts && charts->LinkPanel)
    ShowLinkPanel(charts->LinkPanel);
}

void TDendrogram::GephiClick(int program) {
  networkProgram = program;
  NetworkBtn->setText(program == 4 ? tr("NetDraw") : tr("Gephi"));
  try {
    // The choice is stored as the default network program, even if the export that follows fails.
    WriteIniInteger(QStringLiteral("SNA"), QStringLiteral("Application"), program);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  NetworkBtnClick();
}

void TDendrogram::NetworkBtnClick() {
  if (!cooccurrenceResults().MatrixComputed) {
    ShowMessageText(tr("Matrix is empty."));
    return;
  }
  TNetworkDlg dialog(this);
  dialog.RunNetwork(networkProgram);
}

void TDendrogram::SaveNetworkBtnClick() {
  int entry = 1;
  const QString file = interaction().chooseSaveFileEntry(
      tr("Save network data file"), CooccurrenceWorkFolder(), NetworkFileFilter(), entry);
  if (file.isEmpty()) return;
  SaveNetworkFile(file, entry);
}

void TDendrogram::SaveNetworkFile(const QString& fileName, int filterEntry) {
  // Filter entries 1..4 map to formats 0..3; out-of-range entries are clamped.
  const auto format = NetworkFileFormat(std::clamp(filterEntry, 1, 4) - 1);
  const int sheet = StatSheets->currentIndex();
  // Only the similarity sheet exports similarities; every other sheet exports counts. Pair output
  // is used only for the two pair sheets.
  PairGridModel* model = sheet == 1 ? similarityModel_ : countModel_;
  NetworkGrid grid;
  grid.labels = countModel_->names().isEmpty() ? similarityModel_->names() : countModel_->names();
  grid.pairs = sheet < 2;
  grid.decimals = model->kind() == PairGridModel::Counts ? 0 : model->decimals();
  grid.value = [model](int i, int j) { return model->pairValue(i, j); };
  try {
    WriteNetworkFile(WithExtension(fileName, NetworkFileExtension(format)), format, grid,
                     QFileInfo(projectState().ProjectFileName).completeBaseName());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TDendrogram::SearchDendroClick() {
  const DendrogramWindowState& w = dendrogramWindow();
  if (w.selection.isEmpty()) return;
  const CooccurrenceLinks& links = cooccurrenceLinks();
  if (w.options.caseMode) {
    // The record numbers of the selected cases.
    QString cases(kUnit);
    const auto& labels = cooccurrenceResults().caseLabels;
    for (const QString& name : w.selectedNames())
      for (const auto& [label, record] : labels)
        if (label == name) cases += QString::number(record) + kUnit;
    if (links.listCases) links.listCases(cases);
  } else if (links.retrieveCodes) {
    links.retrieveCodes(w.selection, RetrievalUnit(w.options.occurrence));
  }
}

void TDendrogram::KeywordInContextClick() {
  const DendrogramWindowState& w = dendrogramWindow();
  if (w.selection.isEmpty() || !cooccurrenceLinks().keywordInContext) return;
  cooccurrenceLinks().keywordInContext(w.selectedNames().join(u';'));
}

void TDendrogram::ToCategorizationClick() {
  const DendrogramWindowState& w = dendrogramWindow();
  TCategorizationModel& model = currentModel();
  // User right 18 is needed to change the categorization model, and the inclusion list must not be
  // locked.
  if (model.info.lock(ModelLock::Inclusion) || !UserHasRight(18)) {
    ShowMessageText(tr("The categorization model cannot be changed."));
    return;
  }
  QStringList existing;
  for (const CategoryItem* item : model.tree.items())
    existing << item->text.section(QStringLiteral(" ("), 0, 0);
  QStringList fresh;
  for (const QString& name : w.selectedNames()) {
    const QString word = model.ApplyCaseSensitivity(name);
    if (!existing.contains(word)) fresh << word;
  }
  if (fresh.isEmpty()) {
    ShowMessageText(tr("No new items to categorize"));
    return;
  }
  QString category = QStringLiteral("CLUSTER");
  if (!interaction().inputQuery(tr("Add Words / Categories"), tr("New category:"), category, false,
                                1) ||
      category.trimmed().isEmpty())
    return;
  // The new category is appended as an unindented line, with one TAB-indented line per new word,
  // and the tree is rebuilt from the whole text.
  QStringList lines = model.tree.toTabLines();
  lines << model.ApplyCaseSensitivity(category.trimmed());
  for (const QString& word : fresh) lines << u'\t' + word;
  model.tree.fromTabLines(lines);
  model.NotifyDictionaryChanged();
}

void TDendrogram::SaveClusterBtnClick() {
  DendrogramWindowState& w = dendrogramWindow();
  if (!w.matrixRead) return;
  TCategorizationModel& model = currentModel();
  if (!UserHasRight(18) || model.info.lock(ModelLock::Inclusion)) {
    ShowMessageText(tr("The categorization model cannot be changed."));
    return;
  }
  bool changed = model.isModified();
  // The user is asked first whether to save the current model. The model stays marked modified
  // only if it was modified before and still is after that step.
  AskSaveCategorizationProcess(programState().CurrentModelFile, changed, false,
                               [](const QString& file) { SaveCategorizationProcess(file, false); });
  model.setModified(changed && model.isModified());
  // ItemCluster is 1-based; element 0 is left out.
  std::vector<int> clusters(w.ItemCluster.begin() + 1, w.ItemCluster.end());
  TSaveClusterDlg dialog(clusters, NbCluster->value(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  const QString current = programState().CurrentModelFile;
  QString file = interaction().chooseSaveFile(
      tr("Save cluster as dictionary"),
      current.isEmpty() ? programFolders().DictionariesFolder : QFileInfo(current).absolutePath(),
      tr("Categorization model (*.vmodel)"));
  if (file.isEmpty()) return;
  // A missing extension is added, and the check ignores case.
  if (!file.endsWith(QStringLiteral(".vmodel"), Qt::CaseInsensitive))
    file += QStringLiteral(".vmodel");
  QStringList lines;
  try {
    lines = ClusterDictionaryLines(dialog.MinItems->value());
    model.tree.fromTabLines(lines);
    model.NotifyDictionaryChanged();
    if (SaveCategorizationProcess(file, false)) {
      programState().CurrentModelFile = file;
      if (cooccurrenceLinks().modelSaved) cooccurrenceLinks().modelSaved(file);
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

QStringList TDendrogram::ClusterDictionaryLines(int minItems) {
  const DendrogramWindowState& w = dendrogramWindow();
  const TCategorizationModel& model = currentModel();
  ClusterDictionaryInput in;
  in.itemNames = w.ItemNamesAndMerges.mid(0, w.ItemNames.size());
  in.itemCluster.assign(w.ItemCluster.begin() + 1, w.ItemCluster.end());
  in.clusterCount = NbCluster->value();
  in.minItems = minItems;
  in.isCategory = [&model](const QString& item) { return model.IsCategoryName(item); };
  const int occurrence = w.options.occurrence;
  const ClusterNameSource names = EngineClusterNameSource(textSettings().CaseSensitive);
  in.clusterName = [&](const QStringList& members) {
    // The member list is wrapped in separators at both ends, so every member, including the first
    // and last, is delimited on both sides.
    return FindClusterName(QChar(31) + members.join(QChar(31)) + QChar(31), occurrence, names);
  };
  return BuildClusterCategories(in);
}

void TDendrogram::CrosstabBtnClick() {
  DendrogramWindowState& w = dendrogramWindow();
  if (!w.matrixRead || w.options.caseMode || !cooccurrenceLinks().crosstabClusters) return;
  std::vector<int> clusters(w.ItemCluster.begin() + 1, w.ItemCluster.end());
  TSaveClusterDlg dialog(clusters, NbCluster->value(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  const int clusterCount = NbCluster->value();
  // The crosstab runs on its own engine instance; the tree's cut comes back afterwards.
  struct Restore {
    TDendrogram* window;
    int count;
    ~Restore() {
      window->ClusterWord->setChecked(true);
      if (window->NbCluster->value() == count) return;
      window->NbCluster->setValue(count);
      window->PaintDendrogram(true);
    }
  } restore{this, clusterCount};
  try {
    const QStringList dictionary =
        ClusterCrosstabDictionary(ClusterDictionaryLines(dialog.MinItems->value()));
    if (dictionary.isEmpty()) return;
    cooccurrenceLinks().crosstabClusters(dictionary);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TDendrogram::SaveCaseClusterBtnClick() {
  DendrogramWindowState& w = dendrogramWindow();
  if (!w.matrixRead || !w.options.caseMode) return;
  // Right 3 is needed to add a variable and right 15 to overwrite one that exists, and overwriting
  // also needs the user's confirmation.
  if (!UserHasRight(3)) {
    ShowMessageText(tr("You are not allowed to add variables."));
    return;
  }
  TSaveCaseClusterDlg dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  QString name = dialog.VarName->text();
  TDM& dm = DM();
  if (dm.FieldExists(name)) {
    if (!UserHasRight(15)) {
      ShowMessageText(tr("You are not allowed to modify existing variables."));
      return;
    }
    if (!AskYesNo(tr("Variable name already exists!") + QStringLiteral("\r\n") +
                  tr("Do you want to overwrite ") + name))
      return;
  }
  try {
    // A nonzero result from AddTargetVariable ends the save without touching any records.
    if (dm.AddTargetVariable(QString(), name, false, QStringLiteral("Integer,4,NULL")) != 0) return;
    dm.DisableDataControls();
    // Each clustered case by its record number, whatever filter or sample chose the cases.
    for (const auto& [record, cluster] :
         CaseClusterAssignments(cooccurrenceResults().caseLabels, w.ItemCluster)) {
      dm.GoToRecord(record);
      dm.EditRecord();
      dm.SetFieldAsInteger(name, cluster);
      dm.PostRecord();
    }
    dm.EnableDataControls();
  } catch (const std::exception& e) {
    // Data controls are turned back on whether the loop finished or threw.
    dm.EnableDataControls();
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TDendrogram::SavePicture(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  try {
    // SVG and PDF are painted again as vectors from the layout. Every other suffix saves the
    // bitmap as PNG.
    if (suffix == QStringLiteral("svg")) {
      QSvgGenerator svg;
      svg.setFileName(fileName);
      svg.setSize(QSize(drawing_.width, drawing_.height));
      svg.setViewBox(QRect(0, 0, drawing_.width, drawing_.height));
      QPainter p(&svg);
      vx::PaintDendrogram(p, drawing_);
    } else if (suffix == QStringLiteral("pdf")) {
      QPdfWriter pdf(fileName);
      pdf.setResolution(96);
      pdf.setPageSize(QPageSize(QSizeF(drawing_.width, drawing_.height), QPageSize::Point));
      pdf.setPageMargins(QMarginsF());
      QPainter p(&pdf);
      vx::PaintDendrogram(p, drawing_);
    } else {
      // The PNG is written to a ".part" file first, so an older file is removed only after the new
      // image has been written.
      const QString temp = fileName + QStringLiteral(".part");
      if (!image_.save(temp, "PNG")) throw std::runtime_error("cannot write the picture");
      QFile::remove(fileName);
      if (!QFile::rename(temp, fileName)) throw std::runtime_error("cannot write the picture");
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()) + QStringLiteral(": ") + fileName);
  }
}

void TDendrogram::CopyPicture() { QApplication::clipboard()->setImage(image_); }

void TDendrogram::AppendPictureToReport() {
  if (image_.isNull()) return;
  try {
    reportStores().AddBitmapPage(tr(" Dendrogram"), QString(), false, image_);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// ---- Statistics page -------------------------------------------------------------------

void TDendrogram::MatrixTypeChange() {
  DendrogramWindowState& w = dendrogramWindow();
  // The grids are filled once per result; tablesFilled keeps later visits from reading the work
  // files again.
  if (w.tablesFilled) return;
  StatSheets->setTabVisible(0, w.countSheetVisible());
  StatSheets->setTabVisible(3, w.countSheetVisible());
  StatSheets->setCurrentIndex(w.countSheetVisible() ? 0 : 1);
  if (!cooccurrenceResults().MatrixComputed) return;
  try {
    auto files = std::make_shared<PairTableFiles>(ReadPairTableFiles(CooccurrenceWorkFolder()));
    // Both grid models share one table. The aliasing shared_ptr keeps the whole PairTableFiles
    // object alive for as long as either model holds the table.
    std::shared_ptr<const TCrossArray> table(files, &files->table);
    countModel_->setTable(table, files->names);
    similarityModel_->setTable(table, files->names);
    QString base = CooccurrenceWorkFolder();
    if (!base.endsWith(u'/')) base += u'/';
    agglomerationModel_->setMergeLines(ReadUtf8LinesFile(base + QString::fromLatin1(kMergeFile)));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  for (QTableView* grid : {CountGrid, SimilarityGrid}) {
    grid->resizeColumnToContents(0);
    // The width needed by the label column, clamped to 50..300 px, becomes the default width of
    // every column.
    const int width = std::clamp(grid->columnWidth(0), 50, 300);
    grid->horizontalHeader()->setDefaultSectionSize(width);
  }
  AgglomerationGrid->resizeColumnsToContents();
  w.tablesFilled = true;
}

void TDendrogram::ChangeDecimals(int delta) {
  similarityModel_->setDecimals(similarityModel_->decimals() + delta);
  // The actions are enabled only inside 1..6 decimals, which keeps the menu within that range.
  Increase->setEnabled(similarityModel_->decimals() < 6);
  Decrease->setEnabled(similarityModel_->decimals() > 1);
}

QString TDendrogram::CurrentSheetText() const {
  auto* grid = qobject_cast<QTableView*>(StatSheets->currentWidget());
  return grid ? modelText(*grid->model()) : QString();
}

void TDendrogram::AppendStatisticsToReport() {
  auto* grid = qobject_cast<QTableView*>(StatSheets->currentWidget());
  if (!grid) return;
  static const char* const titles[] = {"Cooccurrence Matrix", "Similarity Matrix",
                                       "Cluster Analysis Statistics"};
  const QStringList rows =
      modelText(*grid->model()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  int columns = 1;
  // The report grid is as wide as the widest row and at least two rows tall.
  for (const QString& r : rows) columns = std::max<int>(columns, r.count(u'\t') + 1);
  ReportGrid page(columns, std::max<int>(2, rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    const QStringList cells = rows[r].split(u'\t');
    for (int c = 0; c < cells.size(); ++c) page.setText(c, r, cells[c]);
  }
  try {
    // The sheet index picks the title; indexes above 2 get the third title.
    reportStores().AddGridPage(tr(titles[std::clamp(StatSheets->currentIndex(), 0, 2)]), QString(),
                               false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// The worker runner is installed for the dendrogram engine, which runs its computations through
// RunOnWorker.
void RegisterCooccurrenceForms() { dendrogramHooks().runWork = RunOnWorker; }

TDendrogram* CreateDendrogramWindow(QWidget* parent) {
  auto* w = new TDendrogram(parent);
  // The new window is remembered, so that Dendrogram() can reach it until it is destroyed.
  dendrogramKeptWindow() = w;
  return w;
}

}  // namespace vx
