/*
 * Shows a modal dialog with silhouette values for the dendrogram window's current cut: a painted
 * bar chart beside a six-column table, both rebuilt from one SilhouetteResult. Changing the
 * cluster count in the spin box or the reversed slider first calls back into the tree window, then
 * ComputeSilhouette fetches a new result and display() refills the chart and the table. The chart
 * widget keeps one Bar per item plus gap entries between clusters, and each Bar carries its table
 * row, so a click on a bar selects that row. The save, append and copy buttons each open a popup
 * menu with a chart entry and a table entry.
 */
#include "cooccurrence/SilhouetteFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "data/ReportStore.h"
#include "services/Messages.h"
#include "services/SystemServices.h"
#include "services/UserInteraction.h"

namespace vx {

// Horizontal bars from a zero line, one per item; a gap between two clusters.
class SilhouetteChart : public QWidget {
 public:
  // Label holds the item name, a tab and the nearest cluster number; only the part before the tab
  // is drawn or put in the caption.
  struct Bar {
    QString label;
    double value = 0;
    QColor color;
    int row = -1;        // table row; -1 for the gap
    QString alternates;  // of a negative silhouette: first items of the nearest cluster
  };
  // Vertical pixels per bar; barAt, paintOn and setBars all assume this pitch and a 4 px top
  // margin.
  static constexpr int kPitch = 14;
  explicit SilhouetteChart(QWidget* parent) : QWidget(parent) {
    setMinimumWidth(260);
    setMouseTracking(true);
  }
  // The window caption for the bar under a point.
  static QString caption(const Bar* bar) {
    QString text = TSilhouetteDlg::tr("Silhouette Analysis");
    if (!bar) return text;
    text += QStringLiteral(" - ") + bar->label.section(u'\t', 0, 0);
    if (bar->value < 0) text += QStringLiteral(" --> ") + bar->alternates;
    return text;
  }
  void setBars(std::vector<Bar> bars) {
    bars_ = std::move(bars);
    // The minimum height covers every bar plus margins, so the enclosing scroll area scrolls;
    // chartImage also uses it to size the full-length export.
    setMinimumHeight(int(bars_.size()) * kPitch + 8);
    update();
  }
  // The bar at a widget point, or nullptr.
  const Bar* barAt(const QPoint& p) const {
    // Example: y = 32 gives (32 - 4) / 14 = 2, the third entry. The y < 4 test is needed because
    // integer division rounds toward zero, so y = 0 would also give entry 0; gap entries (row -1)
    // return null too.
    const int k = (p.y() - 4) / kPitch;
    if (p.y() < 4 || k < 0 || k >= int(bars_.size()) || bars_[k].row < 0) return nullptr;
    return &bars_[k];
  }
  void paintOn(QPainter& p, const QSize& size) const {
    p.fillRect(QRect(QPoint(), size), Qt::white);
    // Labels take a third of the width, at most 160 px; the zero line sits midway through the
    // rest, and half is that half minus a 6 px margin. Example: width 600 gives labels 160, zero
    // 380 and half 214, so a value of -0.5 draws a 107 px bar from x 273 to 380.
    const int labels = std::min(160, size.width() / 3);
    const int zero = labels + (size.width() - labels) / 2;
    const double half = (size.width() - labels) / 2.0 - 6;
    p.setPen(Qt::black);
    for (std::size_t k = 0; k < bars_.size(); ++k) {
      const Bar& b = bars_[k];
      // Gap entries keep their slot, because k still advances, but draw nothing, which leaves the
      // blank between clusters.
      if (b.row < 0) continue;
      const int top = 4 + int(k) * kPitch;
      p.drawText(QRect(2, top, labels - 6, kPitch), Qt::AlignRight | Qt::AlignVCenter,
                 b.label.section(u'\t', 0, 0));
      const int length = int(std::lround(b.value * half));
      // A negative length is drawn leftward from the zero line by moving the left edge and using
      // the positive width.
      QRect bar = length >= 0 ? QRect(zero, top + 1, length, kPitch - 2)
                              : QRect(zero + length, top + 1, -length, kPitch - 2);
      p.fillRect(bar, b.color);
    }
    p.drawLine(zero, 0, zero, size.height());
  }
  const std::vector<Bar>& bars() const { return bars_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintOn(p, size());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Hovering retitles the dialog with the bar's item and, for a negative value, its alternate
    // items; over a gap or empty space the plain title returns.
    window()->setWindowTitle(caption(barAt(e->position().toPoint())));
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The click is passed up to the owning dialog, which maps it to a table row; in any other
    // window the click does nothing.
    if (auto* d = qobject_cast<TSilhouetteDlg*>(window())) d->ChartClick(e->position().toPoint());
  }

 private:
  std::vector<Bar> bars_;
};

namespace {

// Stored on each row's column 0 item with the cluster number, so the delegate can tell where a
// cluster starts.
constexpr int kClusterRole = Qt::UserRole + 1;

// Red text for misclassified rows; a black rule above the first row of a cluster.
class SilhouetteDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(p, option, index);
    // Every cell of a row reads the cluster from column 0, so the rule spans the whole row; row 0
    // never gets one.
    const QModelIndex first = index.siblingAtColumn(0);
    if (index.row() > 0 &&
        first.data(kClusterRole) != first.siblingAtRow(index.row() - 1).data(kClusterRole)) {
      p->save();
      p->setPen(QPen(Qt::black, 2));
      p->drawLine(option.rect.topLeft(), option.rect.topRight());
      p->restore();
    }
  }
};

// Object name, text and tooltip are set in one call; actions are attached later through
// chartOrTable or connect.
QToolButton* silhouetteButton(const QString& name, const QString& text, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(text);
  return b;
}

}  // namespace

TSilhouetteDlg::TSilhouetteDlg(int clusterCount, int maximum,
                               std::function<void(int)> setClusterCount, bool adjustedPhi,
                               QWidget* parent)
    : QDialog(parent), setClusterCount_(std::move(setClusterCount)), adjustedPhi_(adjustedPhi) {
  setObjectName(QStringLiteral("SilhouetteDlg"));
  setWindowTitle(tr("Silhouette Analysis"));
  resize(900, 600);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("No. clusters:"), this));
  NbCluster = new QSpinBox(this);
  NbCluster->setObjectName(QStringLiteral("NbCluster"));
  // Both bounds are held to at least 1, so a zero or negative maximum still gives a usable spin
  // box, and the starting count is clamped into that range.
  NbCluster->setRange(1, std::max(1, maximum));
  NbCluster->setValue(std::clamp(clusterCount, 1, std::max(1, maximum)));
  bar->addWidget(NbCluster);
  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  // The slider runs backward: its position is maximum minus the count. Example: maximum 20 and
  // count 5 put it at 15, so moving right lowers the count. These values are set before any
  // connect, so construction triggers no computation.
  TrackBar1->setRange(0, std::max(1, maximum));
  TrackBar1->setValue(TrackBar1->maximum() - NbCluster->value());
  bar->addWidget(TrackBar1, 1);
  SaveBtn = silhouetteButton(QStringLiteral("SaveBtn"), tr("Save to disk"), this);
  KeepBtn = silhouetteButton(QStringLiteral("KeepBtn"), tr("Append to report"), this);
  CopyChart = silhouetteButton(QStringLiteral("CopyChart"), tr("Copy"), this);
  BatchBtn = silhouetteButton(QStringLiteral("BatchBtn"), tr("Batch"), this);
  // Shown only in debug mode; the palette button stays hidden unless ShowSilhouetteWindow finds
  // the tree's palette action.
  BatchBtn->setVisible(DebugModeActive());
  PaletteBtn = silhouetteButton(QStringLiteral("PaletteBtn"), tr("Cluster palette"), this);
  PaletteBtn->setVisible(false);
  for (QToolButton* b : {SaveBtn, KeepBtn, CopyChart, PaletteBtn, BatchBtn}) bar->addWidget(b);
  layout->addLayout(bar);
  Title = new QLabel(this);
  Title->setObjectName(QStringLiteral("Title"));
  Title->setAlignment(Qt::AlignCenter);
  layout->addWidget(Title);
  auto* split = new QSplitter(this);
  auto* scroll = new QScrollArea(split);
  Chart1 = new SilhouetteChart(scroll);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  scroll->setWidget(Chart1);
  scroll->setWidgetResizable(true);
  SilGrid = new QTableWidget(0, 6, split);
  SilGrid->setObjectName(QStringLiteral("SilGrid"));
  SilGrid->setHorizontalHeaderLabels({tr("ITEM"), tr("CLUSTER"), tr("SILHOUETTE"), tr("ALTERNATE"),
                                      tr("SCORE"), tr("ALTERNATE ITEMS")});
  SilGrid->verticalHeader()->setVisible(false);
  SilGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SilGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SilGrid->setItemDelegate(new SilhouetteDelegate(SilGrid));
  layout->addWidget(split, 1);

  connect(NbCluster, &QSpinBox::valueChanged, this, [this](int k) { NbClusterChange(k); });
  // While dragging, valueChanged is ignored through isSliderDown and the count is applied once on
  // release, so each drag step does not recompute; clicks and keys move the slider without a drag
  // and apply at once.
  connect(TrackBar1, &QSlider::sliderReleased, this,
          [this] { NbCluster->setValue(TrackBar1->maximum() - TrackBar1->value()); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this](int position) {
    if (!TrackBar1->isSliderDown()) NbCluster->setValue(TrackBar1->maximum() - position);
  });
  // Each button opens a menu whose Chart entry works on the painted image and whose Table entry
  // works on tableText or the grid.
  chartOrTable(
      SaveBtn,
      [this] {
        const QString file = interaction().chooseSaveFile(tr("Save to disk"), QString(),
                                                          QStringLiteral("PNG (*.png)"));
        if (!file.isEmpty() && !chartImage().save(file, "PNG"))
          ShowErrorMessage(tr("The file cannot be written: ") + file);
      },
      [this] {
        // The grid saver is optional; when it is unset the Table entry does nothing.
        if (cooccurrenceLinks().saveGrid)
          cooccurrenceLinks().saveGrid(SilGrid, tr("Silhouette Analysis"));
      });
  chartOrTable(
      KeepBtn,
      [this] {
        try {
          reportStores().AddBitmapPage(tr("Silhouette Analysis"), QString(), false, chartImage());
        } catch (const std::exception& e) {
          ShowErrorMessage(QString::fromUtf8(e.what()));
        }
      },
      [this] {
        // Rows come back from the tab and CRLF text, header first; the report page has 6 columns
        // and at least 2 rows, even for an empty table.
        const QStringList rows = tableText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ReportGrid page(6, std::max<int>(2, rows.size()));
        for (int r = 0; r < rows.size(); ++r) {
          const QStringList cells = rows[r].split(u'\t');
          for (int c = 0; c < cells.size(); ++c) page.setText(c, r, cells[c]);
        }
        try {
          reportStores().AddGridPage(tr("Silhouette Analysis"), QString(), false, page);
        } catch (const std::exception& e) {
          ShowErrorMessage(QString::fromUtf8(e.what()));
        }
      });
  chartOrTable(
      CopyChart, [this] { QApplication::clipboard()->setImage(chartImage()); },
      [this] { QApplication::clipboard()->setText(tableText()); });
  connect(BatchBtn, &QToolButton::clicked, this, [this] {
    // Steps the count from 2 to 95 % of the item count (rounded), capped at the spin maximum; each
    // setValue runs a computation that appends to summary_. Example: 40 items give last 38, so
    // with maximum 20 the counts 2 to 20 are run. The collected lines go to the clipboard and to a
    // message.
    summary_.clear();
    const int n = cooccurrenceResults().itemNames.size();
    const int last = int(std::lround(0.95 * n));
    for (int k = 2; k <= std::min(last, NbCluster->maximum()); ++k) NbCluster->setValue(k);
    QApplication::clipboard()->setText(summary_.join(QStringLiteral("\r\n")));
    ShowMessageText(summary_.join(QStringLiteral("\r\n")));
  });
}

QMenu* TSilhouetteDlg::chartOrTable(QToolButton* b, const std::function<void()>& chart,
                                    const std::function<void()>& table) {
  auto* menu = new QMenu(b);
  menu->addAction(tr("Chart"), this, chart);
  menu->addAction(tr("Table"), this, table);
  b->setMenu(menu);
  // InstantPopup makes a click open the menu directly; the button itself has no default action.
  b->setPopupMode(QToolButton::InstantPopup);
  return menu;
}

void TSilhouetteDlg::NbClusterChange(int k) {
  // A count that arrives during a computation is dropped here and picked up by the recheck at the
  // end of ComputeSilhouette.
  if (running_) return;
  {
    // Blocking stops the slider's valueChanged from calling back into NbCluster->setValue.
    const QSignalBlocker block(TrackBar1);
    TrackBar1->setValue(TrackBar1->maximum() - k);
  }
  // The tree window's own count is updated before the silhouette is computed.
  if (setClusterCount_) setClusterCount_(k);
  ComputeSilhouette();
}

void TSilhouetteDlg::ComputeSilhouette() {
  if (running_) return;
  // running_ guards against re-entry from NbClusterChange; every exit path resets it.
  running_ = true;
  const int k = NbCluster->value();
  try {
    names_ = cooccurrenceResults().itemNames;
    result_ = SilhouetteOfCurrentCut(k, adjustedPhi_);
  } catch (const std::exception& e) {
    running_ = false;
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  computedFor_ = k;
  // Every successful computation adds a summary line, which the batch run collects.
  summary_ << SilhouetteSummaryLine(k, result_);
  // An out-of-range result is reported but still displayed.
  if (result_.outOfRange) ShowMessageText(QStringLiteral("Pas possible"));
  display();
  running_ = false;
  // A change of the count while computing is caught here.
  if (NbCluster->value() != computedFor_) ComputeSilhouette();
}

void TSilhouetteDlg::display() {
  // Clearing first drops the previous items and their cluster-role data before the rows are
  // refilled.
  SilGrid->setRowCount(0);
  std::vector<SilhouetteChart::Bar> bars;
  const auto means = SilhouetteClusterMeans(result_);
  // Uses the program's cluster colours when provided, else palette 0. ordinal counts clusters in
  // display order from 1, so colours follow the order shown, not the cluster numbers.
  const auto color = [](int ordinal) {
    return cooccurrenceLinks().clusterColor ? cooccurrenceLinks().clusterColor(ordinal)
                                            : PaletteColor(0, ordinal);
  };
  int ordinal = 0, previous = -1;
  SilGrid->setRowCount(int(result_.rows.size()));
  for (int r = 0; r < int(result_.rows.size()); ++r) {
    const SilhouetteRow& row = result_.rows[r];
    // Items are 1-based; QStringList::value gives an empty name for an index out of range.
    const QString name = names_.value(row.item - 1);
    // Rows arrive grouped by cluster. Example: clusters 3, 3, 1 give bars A, B, gap, C with rows
    // 0, 1, -1, 2, so the bar index and the table row differ after the first gap, hence Bar::row.
    // The score column gets the cluster mean only on a cluster's first row.
    if (row.cluster != previous) {
      if (previous != -1) bars.push_back({QString(), 0, Qt::white, -1, QString()});
      ++ordinal;
      previous = row.cluster;
      for (const auto& [c, m] : means)
        if (c == row.cluster)
          SilGrid->setItem(r, 4, new QTableWidgetItem(QString::number(m, 'f', 3)));
    }
    // The bar's alternates are trimmed for the title bar; the table keeps the untrimmed text.
    bars.push_back({name + u'\t' + QString::number(row.nearest), row.silhouette, color(ordinal), r,
                    row.silhouette < 0
                        ? SilhouetteAlternateItems(result_, names_, row.nearest).trimmed()
                        : QString()});
    const QStringList cells = {
        name,
        QString::number(row.cluster),
        QString::number(row.silhouette, 'f', 3),
        QString::number(row.nearest),
        QString(),
        row.silhouette < 0 ? SilhouetteAlternateItems(result_, names_, row.nearest) : QString()};
    for (int c = 0; c < 6; ++c) {
      // Column 4 is skipped so the cluster mean set above is not overwritten; on other rows that
      // cell stays empty.
      if (c == 4) continue;
      auto* item = new QTableWidgetItem(cells[c]);
      if (row.silhouette < 0) item->setForeground(Qt::red);
      SilGrid->setItem(r, c, item);
    }
    // The score cell turns red only when the first row of its cluster is negative.
    if (SilGrid->item(r, 4) && row.silhouette < 0) SilGrid->item(r, 4)->setForeground(Qt::red);
    SilGrid->item(r, 0)->setData(kClusterRole, row.cluster);
  }
  SilGrid->resizeColumnsToContents();
  // Padding after fitting: 20 px on the item column and 8 px on the alternates column, with floors
  // of 40 and 48.
  SilGrid->setColumnWidth(0, std::max(40, SilGrid->columnWidth(0) + 20));
  SilGrid->setColumnWidth(5, std::max(48, SilGrid->columnWidth(5) + 8));
  Chart1->setBars(std::move(bars));
  Title->setText(SilhouetteTitle(result_));
}

void TSilhouetteDlg::ChartClick(const QPoint& point) {
  const SilhouetteChart::Bar* bar = Chart1->barAt(point);
  if (!bar) return;
  // Uses bar->row rather than the bar index, because gap entries shift bar positions.
  SilGrid->selectRow(bar->row);
  SilGrid->scrollToItem(SilGrid->item(bar->row, 0), QAbstractItemView::PositionAtTop);
}

QImage TSilhouetteDlg::chartImage() const {
  // Sized from the chart's minimum height rather than its visible size, so the whole chart is
  // exported even when scrolled; the image is at least 400 px wide, with a 24 px strip on top for
  // the title.
  QImage image(std::max(400, Chart1->width()), Chart1->minimumHeight() + 24,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.drawText(QRect(0, 0, image.width(), 22), Qt::AlignCenter, Title->text());
  p.translate(0, 24);
  Chart1->paintOn(p, QSize(image.width(), image.height() - 24));
  return image;
}

QString TSilhouetteDlg::tableText() const {
  QString out;
  for (int c = 0; c < SilGrid->columnCount(); ++c)
    out += (c ? QStringLiteral("\t") : QString()) + SilGrid->horizontalHeaderItem(c)->text();
  out += QStringLiteral("\r\n");
  for (int r = 0; r < SilGrid->rowCount(); ++r) {
    for (int c = 0; c < SilGrid->columnCount(); ++c) {
      const QTableWidgetItem* item = SilGrid->item(r, c);
      out += (c ? QStringLiteral("\t") : QString()) + (item ? item->text() : QString());
    }
    out += QStringLiteral("\r\n");
  }
  return out;
}

namespace {
QPointer<TSilhouetteDlg>& shownDialog() {
  // QPointer becomes null by itself if the dialog is destroyed.
  static QPointer<TSilhouetteDlg> dialog;
  return dialog;
}
}  // namespace

TSilhouetteDlg* ShownSilhouetteDialog() { return shownDialog().data(); }

void ShowSilhouetteWindow(TDendrogram& window) {
  const DendrogramWindowState& w = dendrogramWindow();
  // Does nothing until the matrix has been computed and read.
  if (!cooccurrenceResults().MatrixComputed || !w.matrixRead) return;
  // The dialog lives on the stack for the modal exec, so the callback's reference to window stays
  // valid throughout; adjustedPhi is true only when the Coefficient combo is at index 2.
  TSilhouetteDlg dialog(
      window.NbCluster->value(), window.NbCluster->maximum(),
      [&window](int k) { window.NbCluster->setValue(k); }, window.Coefficient->currentIndex() == 2,
      &window);
  // The tree's own palette command, where the program has given it one.
  if (auto* palette = window.findChild<QAction*>(QStringLiteral("Changeclusterpalette1"))) {
    dialog.PaletteBtn->setVisible(true);
    QObject::connect(dialog.PaletteBtn, &QToolButton::clicked, palette, &QAction::trigger);
  }
  // The first computation runs explicitly because the constructor sets the count before any signal
  // is connected.
  dialog.ComputeSilhouette();
  // Set only while exec runs, so ShownSilhouetteDialog returns null before and after.
  shownDialog() = &dialog;
  dialog.exec();
  shownDialog() = nullptr;
}

}  // namespace vx
