/*
 * Shows the topic map. TTopicMDS loads the topic correlations from the work folder, and ComputeMDS
 * turns them into 2D coordinates; nothing is drawn before ComputeMDS runs. TopicMapCanvas paints
 * those coordinates, passed through RotatePoint with the dial's angle, as points or as bubbles
 * sized by a chosen statistic, with the first links of TopicLinkList drawn behind them. Clicking a
 * point or double-clicking a similarity row selects a topic: it turns red, its row is selected in
 * the topic window, and the grid lists its closest topics. Every control change only triggers a
 * repaint through DisplayMDS. The chosen statistic is saved to the ini file when the window is
 * destroyed.
 */
#include "topics/TopicMDSFrm.h"

#include <QCheckBox>
#include <QDial>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "charts/MapChartStyle.h"
#include "charts/OpChartFrm.h"
#include "services/Settings.h"
#include "topics/Enrichment.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"
#include "topics/TopicRun.h"

namespace vx {

// The map itself: axes -21..21 by -23..23, points or bubbles, links behind them.
class TopicMapCanvas : public QWidget {
 public:
  // The white window palette covers the area until paintEvent fills it with the style's
  // background.
  explicit TopicMapCanvas(TTopicMDS* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QStringLiteral("TopicChart1"));
    setMinimumSize(300, 300);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  // Maps x in -21..21 and y in -23..23 onto the widget with a 10-pixel margin, y pointing up. For
  // example, with a width of 400, x = 21 lands at 200 + 190 = 390.
  QPointF toScreen(double x, double y) const {
    return {width() / 2.0 + x / 21.0 * (width() / 2.0 - 10),
            height() / 2.0 - y / 23.0 * (height() / 2.0 - 10)};
  }
  // Point i corresponds to Correl.names index i and topic number i + 1.
  std::vector<QPointF> points() const {
    std::vector<QPointF> out;
    for (const auto& [x, y] : owner_->MapCoords) {
      const auto [rx, ry] = RotatePoint(x, y, owner_->Wheel1->value());
      out.push_back(toScreen(rx, ry));
    }
    return out;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The look kept by "Chart Options" for this map.
    const MapChartStyle& style = MapChartStyleOf(QStringLiteral("TopicChart1"));
    p.fillRect(rect(), ColorOf(style.background));
    if (style.showTitle && !style.title.isEmpty()) {
      p.setFont(style.titleFont.qfont());
      p.setPen(Qt::black);
      p.drawText(rect().adjusted(0, 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop, style.title);
    }
    const std::vector<QPointF> pts = points();
    // Links are drawn only while the Links button is on, and before the points, so they lie behind
    // them.
    if (owner_->LinkBtn->isChecked()) {
      const std::vector<TopicLink> links = TopicLinkList(owner_->Correl);
      const int drawn = LinksDrawn(owner_->LinkMin->value(), int(links.size()));
      for (int k = 0; k < drawn; ++k) {
        const TopicLink& l = links[size_t(k)];
        // A link whose j endpoint has no point is skipped; the i endpoint is not checked.
        if (size_t(l.j) >= pts.size()) continue;
        // Width comes from integer division: a weight of 2500 gives 3 pixels, and "Thin lines"
        // forces 1.
        const int width = owner_->isThinLines->isChecked() ? 1 : l.weight / 1000 + 1;
        p.setPen(QPen(QColor(0x9D, 0x9D, 0x9D), width));
        p.drawLine(pts[size_t(l.i)], pts[size_t(l.j)]);
      }
    }
    const bool bubbles = owner_->isBubble3D->isChecked();
    const MapSeriesStyle& series = style.series[bubbles ? 1 : 0];
    // Converts the transparency percentage to alpha: 0 gives 255, 100 gives 0, and values outside
    // 0..100 are clamped. Alpha is applied to bubbles only.
    const int alpha = std::clamp(255 * (100 - series.transparency) / 100, 0, 255);
    const QString& stats = topicEnrichment().TopicStatsText;
    for (size_t i = 0; i < pts.size(); ++i) {
      const QString name = owner_->Correl.names.value(int(i));
      // Selection is matched by name, so every point sharing the selected name is highlighted.
      const bool selected = !owner_->SelectedLabel.isEmpty() && name == owner_->SelectedLabel;
      const QColor colour = selected ? QColor(255, 0, 0) : QColor(0x1F, 0x77, 0xB4);
      // Plain points get a radius of at least 1 pixel.
      double radius = std::max(1, series.pointSize);
      if (bubbles) {
        // BubbleSize takes the 1-based topic number. width / 42 is roughly the pixels per axis
        // unit across -21..21, and the result is kept at least 2 pixels.
        radius = BubbleSize(stats, owner_->StatField, int(i) + 1) * owner_->BubbleScale * 10 *
                 (width() / 42.0);
        radius = std::max(radius, 2.0);
      }
      if (series.pointVisible) {
        p.setPen(colour);
        p.setBrush(QColor(colour.red(), colour.green(), colour.blue(), bubbles ? alpha : 255));
        p.drawEllipse(pts[i], radius, radius);
      }
      QFont f = series.marksFont.qfont();
      f.setBold(selected);
      p.setFont(f);
      p.setPen(selected ? QColor(255, 0, 0) : Qt::black);
      // The label is drawn beside the point even when the style hides the points.
      p.drawText(pts[i] + QPointF(radius + 2, -2), name);
    }
  }
  // The position is widget-local, the same coordinates points() returns.
  void mousePressEvent(QMouseEvent* e) override { owner_->SelectAt(e->position()); }

 private:
  TTopicMDS* owner_;
};

namespace {
// The QPointer becomes null when the map is destroyed, so LastTopicMap then returns null.
QPointer<TTopicMDS>& lastTopicMap() {
  static QPointer<TTopicMDS> map;
  return map;
}
}  // namespace

TTopicMDS* LastTopicMap() { return lastTopicMap(); }

TTopicMDS::TTopicMDS(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TopicMDS"));
  lastTopicMap() = this;
  // The style stores the bubble size as a percentage; 0.01 turns it into a factor.
  BubbleScale = MapChartStyleOf(QStringLiteral("TopicChart1")).bubbleSize * 0.01;
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  auto* bar = new QHBoxLayout;
  Wheel1 = new QDial(left);
  Wheel1->setObjectName(QStringLiteral("Wheel1"));
  // A wrapping dial over 0..359 that starts at 180.
  Wheel1->setRange(0, 359);
  Wheel1->setWrapping(true);
  Wheel1->setValue(180);
  Wheel1->setFixedSize(48, 48);
  isBubble3D = new QToolButton(left);
  isBubble3D->setObjectName(QStringLiteral("isBubble3D"));
  isBubble3D->setCheckable(true);
  isBubble3D->setText(tr("Bubbles"));
  isBubble3D->setToolTip(tr("Bubble plot"));
  // The placeholder text "StatLabel" marks that no statistic has been chosen; initialize and the
  // destructor both test for it.
  StatLabel = new QLabel(QStringLiteral("StatLabel"), left);
  StatLabel->setObjectName(QStringLiteral("StatLabel"));
  StatLabel->hide();
  LinkBtn = new QToolButton(left);
  LinkBtn->setObjectName(QStringLiteral("LinkBtn"));
  LinkBtn->setCheckable(true);
  LinkBtn->setText(tr("Links"));
  LinkBtn->setToolTip(tr("Show link strengths"));
  LinkPanel = new QWidget(left);
  auto* linkLayout = new QHBoxLayout(LinkPanel);
  linkLayout->addWidget(new QLabel(tr("Link Strength:"), LinkPanel));
  LinkMin = new QSlider(Qt::Horizontal, LinkPanel);
  LinkMin->setObjectName(QStringLiteral("LinkMin"));
  LinkMin->setRange(0, 500);
  // ComputeMDS later caps the slider at the number of positive correlations.
  LinkMin->setValue(50);
  isThinLines = new QCheckBox(tr("Thin lines"), LinkPanel);
  isThinLines->setObjectName(QStringLiteral("isThinLines"));
  linkLayout->addWidget(LinkMin);
  linkLayout->addWidget(isThinLines);
  LinkPanel->hide();
  bar->addWidget(Wheel1);
  bar->addWidget(isBubble3D);
  bar->addWidget(StatLabel);
  bar->addWidget(LinkBtn);
  bar->addWidget(LinkPanel);
  bar->addStretch(1);
  EditBtn = new QToolButton(left);
  EditBtn->setObjectName(QStringLiteral("EditBtn"));
  EditBtn->setText(tr("Chart options"));
  EditBtn->setToolTip(tr("Chart options"));
  bar->addWidget(EditBtn);
  leftLayout->addLayout(bar);
  canvas_ = new TopicMapCanvas(this);
  TopicChart1 = canvas_;
  leftLayout->addWidget(TopicChart1, 1);

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(tr("Topics:"), right));
  isPositive = new QRadioButton(tr("Positive"), right);
  isPositive->setObjectName(QStringLiteral("isPositive"));
  isPositive->setChecked(true);
  isAll = new QRadioButton(tr("All"), right);
  isAll->setObjectName(QStringLiteral("isAll"));
  filter->addWidget(isPositive);
  filter->addWidget(isAll);
  filter->addStretch(1);
  rightLayout->addLayout(filter);
  SimGrid = new QTableWidget(2, 3, right);
  SimGrid->setObjectName(QStringLiteral("SimGrid"));
  SimGrid->setHorizontalHeaderLabels({tr("No"), tr("Topic"), tr("Correlation")});
  SimGrid->setToolTip(tr("Double click on a row to select a new target topic"));
  SimGrid->verticalHeader()->hide();
  SimGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rightLayout->addWidget(SimGrid, 1);
  splitter->addWidget(left);
  splitter->addWidget(right);
  splitter->setStretchFactor(0, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  PopupMenu1 = new QMenu(this);
  connect(Wheel1, &QDial::valueChanged, this, [this] { DisplayMDS(); });
  connect(isBubble3D, &QToolButton::toggled, this, [this](bool on) {
    StatLabel->setVisible(on);
    DisplayMDS();
  });
  connect(LinkBtn, &QToolButton::toggled, this, [this](bool on) {
    LinkPanel->setVisible(on);
    DisplayMDS();
  });
  connect(LinkMin, &QSlider::valueChanged, this, [this] { DisplayMDS(); });
  connect(isThinLines, &QCheckBox::toggled, this, [this] { DisplayMDS(); });
  connect(EditBtn, &QToolButton::clicked, this, [this] { EditBtnClick(); });
  connect(isPositive, &QRadioButton::toggled, this, [this] { ShowClosestTopics(); });
  // Column 0 holds the 1-based topic number that SelectTopic expects.
  connect(SimGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    if (auto* item = SimGrid->item(row, 0)) SelectTopic(item->text().toInt());
  });
  // Runs last because choosing a statistic writes to StatLabel, which must already exist.
  initialize();
}

TTopicMDS::~TTopicMDS() {
  // Saves only when a statistic field was chosen and the label is no longer the placeholder.
  // Failures are swallowed so the destructor never throws.
  if (StatField > 0 && StatLabel->text() != QLatin1String("StatLabel")) {
    try {
      WriteIniString(QStringLiteral("TOPIC MODELING"), QStringLiteral("Statistics"),
                     StatLabel->text());
    } catch (...) {
    }
  }
}

// Rebuilds the statistic menu with one action per caption/field pair. The saved caption, "EST.
// FREQ" by default, is chosen when present. Otherwise, with at least two items and the label still
// at the placeholder, the second-to-last item is chosen. A choice repaints only once the map has
// been computed.
void TTopicMDS::initialize() {
  PopupMenu1->clear();
  const QString saved = ReadIniString(QStringLiteral("TOPIC MODELING"),
                                      QStringLiteral("Statistics"), QStringLiteral("EST. FREQ"));
  const auto items = BubbleStatistics(topicEnrichment().TopicStatsText, topicRunState().IsNmfRun);
  const auto choose = [this](const QString& caption, int field) {
    StatLabel->setText(caption);
    StatField = field;
    if (MDSComputed) DisplayMDS();
  };
  for (const auto& [caption, field] : items) {
    QAction* a = PopupMenu1->addAction(caption);
    connect(a, &QAction::triggered, this, [choose, caption, field] { choose(caption, field); });
    if (caption == saved) choose(caption, field);
  }
  if (StatLabel->text() == QLatin1String("StatLabel") && items.size() >= 2)
    choose(items[items.size() - 2].first, items[items.size() - 2].second);
}

void TTopicMDS::ComputeMDS() {
  const QDir work(TopicWorkFolder());
  Correl = LoadTopicCorrelations(work.filePath(QStringLiteral("topics.cor")),
                                 work.filePath(QStringLiteral("topics.name")));
  int positive = 0;
  // Only the count of positive correlations is used here; it caps the link slider.
  StrongestCorrelation(Correl, &positive);
  LinkMin->setMaximum(positive);
  MapCoords = ComputeTopicMap(Correl);
  MDSComputed = true;
  DisplayMDS();
}

// update() only schedules a repaint, and paintEvent reads all current state when it runs.
void TTopicMDS::DisplayMDS() { TopicChart1->update(); }

// Reuses the shared chart options dialog or creates one on the top-level window, and marks this
// map as the last one before loading the TopicChart1 settings. The bubble scale is re-read after
// the dialog closes.
void TTopicMDS::EditBtnClick() {
  TOpChartDlg* dialog = OpChartDlg();
  if (!dialog) dialog = new TOpChartDlg(window());
  lastTopicMap() = this;
  dialog->LoadChartSetting(QStringLiteral("TopicChart1"));
  dialog->Pages->setCurrentIndex(0);
  dialog->exec();
  BubbleScale = MapChartStyleOf(QStringLiteral("TopicChart1")).bubbleSize * 0.01;
  DisplayMDS();
}

void TTopicMDS::SelectAt(const QPointF& position) {
  const std::vector<QPointF> pts = canvas_->points();
  SelectedLabel.clear();
  // The hit radius is 8 pixels. When several points are that close, the last one in order wins; a
  // click on empty space clears the selection.
  for (size_t i = 0; i < pts.size(); ++i)
    if (QLineF(pts[i], position).length() <= 8) SelectedLabel = Correl.names.value(int(i));
  SelectedTopic = -1;
  // SelectedTopic becomes the 1-based index of the last name equal to the label, or stays -1.
  for (int i = 0; i < Correl.count(); ++i)
    if (!SelectedLabel.isEmpty() && Correl.names[i] == SelectedLabel) SelectedTopic = i + 1;
  if (SelectedTopic > 0) {
    if (TTopicModelingDlg* w = topicModelingWindow()) {
      const TopicGrid& g = topicRunState().Grid;
      for (int r = 0; r < g.rowCount(); ++r)
        if (g.cell(r, QStringLiteral("NO")).split(u' ').contains(QString::number(SelectedTopic))) {
          w->TopicGrid->selectRow(r);
          break;
        }
    }
    // The closest-topics grid is refreshed only on a hit; a miss clears the highlight but leaves
    // the grid as it was.
    ShowClosestTopics();
  }
  DisplayMDS();
}

void TTopicMDS::SelectTopic(int topic) {
  // Numbers outside 1..count are ignored and leave the current selection in place.
  if (topic < 1 || topic > Correl.count()) return;
  SelectedTopic = topic;
  SelectedLabel = Correl.names[topic - 1];
  DisplayMDS();
  ShowClosestTopics();
}

void TTopicMDS::ShowClosestTopics() {
  const std::vector<ClosestTopic> rows = ClosestTopics(Correl, SelectedTopic, isAll->isChecked());
  // With no rows the grid shrinks to one blank row, and the header and MapTableTitle keep their
  // previous text.
  if (rows.empty()) {
    SimGrid->setRowCount(1);
    for (int c = 0; c < 3; ++c) SimGrid->setItem(0, c, new QTableWidgetItem);
    return;
  }
  const QString name = Correl.names.value(SelectedTopic - 1);
  // Column 1's header shows the name of the selected topic.
  SimGrid->horizontalHeaderItem(1)->setText(name);
  MapTableTitle = QStringLiteral("Topics relation to %1").arg(name);
  SimGrid->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    auto* no = new QTableWidgetItem(QString::number(rows[size_t(r)].number));
    no->setTextAlignment(Qt::AlignCenter);
    auto* value = new QTableWidgetItem(rows[size_t(r)].correlation);
    value->setTextAlignment(Qt::AlignCenter);
    SimGrid->setItem(r, 0, no);
    SimGrid->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].name));
    SimGrid->setItem(r, 2, value);
  }
  SimGrid->resizeColumnsToContents();
}

}  // namespace vx
