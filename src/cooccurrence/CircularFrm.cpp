/*
 * Draws a circular dendrogram as an image, lets a click on it pick a cluster, and offers a small
 * dialog for the tree length and connection style. TCircularView holds the TCircularDendrogram
 * model. Each Redraw turns the model into a CircularDrawing and a QImage, and paintEvent paints
 * that image. Draw must run first because it builds the model. The options dialog fills its
 * controls from the settings when built and writes them back when destroyed, so every dialog
 * instance carries the saved options.
 */
#include "cooccurrence/CircularFrm.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "cooccurrence/DendrogramLayout.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {
TCircularDendrogramDlg::TCircularDendrogramDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CircularDendrogramDlg"));
  setWindowTitle(tr("Circular dendrogram"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Length of tree:"), this));
  TrackBar1 = new QSlider(Qt::Horizontal, this);
  TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
  TrackBar1->setRange(0, 100);
  layout->addWidget(TrackBar1);
  auto* group = new QGroupBox(tr("Connection:"), this);
  auto* g = new QVBoxLayout(group);
  Straight = new QRadioButton(tr("Straight"), group);
  Straight->setObjectName(QStringLiteral("Straight"));
  Curved = new QRadioButton(tr("Curved"), group);
  Curved->setObjectName(QStringLiteral("Curved"));
  CurvedToCenter = new QRadioButton(tr("Curved to center"), group);
  CurvedToCenter->setObjectName(QStringLiteral("CurvedToCenter"));
  for (QRadioButton* b : {Straight, Curved, CurvedToCenter}) g->addWidget(b);
  layout->addWidget(group);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  Straight->setChecked(true);
  // Straight is checked before the read, so with no stored value the read falls back to the
  // straight style. A false stored value selects Curved and never CurvedToCenter.
  TrackBar1->setValue(ReadIniInteger(QStringLiteral("DENDROGRAM"), QStringLiteral("Center"), 50));
  const bool straight = ReadIniBool(QStringLiteral("DENDOGRAM"), QStringLiteral("Circular type"),
                                    Straight->isChecked());
  (straight ? Straight : Curved)->setChecked(true);
}

TCircularDendrogramDlg::~TCircularDendrogramDlg() {
  try {
    WriteIniInteger(QStringLiteral("DENDROGRAM"), QStringLiteral("Center"), TrackBar1->value());
    WriteIniBool(QStringLiteral("DENDOGRAM"), QStringLiteral("Circular type"),
                 Straight->isChecked());
  } catch (const std::exception&) {
    // A settings file that cannot be written loses the options.
  }
}

// Straight maps to mode 1 with both flags off. Curved and CurvedToCenter both map to mode 2 with
// both flags on. The slider value, 0 to 100, is passed unchanged.
void TCircularDendrogramDlg::AdjustCircularOptions(TCircularDendrogram& d) const {
  if (Straight->isChecked())
    d.SetOptions(1, TrackBar1->value(), false, false);
  else
    d.SetOptions(2, TrackBar1->value(), true, true);
}

TCircularView::TCircularView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CircularImage"));
  setMinimumSize(200, 200);
  // A temporary dialog reads the stored options into its controls, so the first drawing already
  // uses them. Its destructor writes the same values back.
  TCircularDendrogramDlg options;
  options.AdjustCircularOptions(dendrogram_);
}

void TCircularView::Draw(const QStringList& clusterFile, const QStringList& mergeList, int clusters,
                         int minItems, const QString& selection) {
  dendrogram_.Create(clusterFile, mergeList, clusters, minItems,
                     [](const QString& line) { ShowMessageText(line); });
  // An empty selection is stored as the single character QChar(31), which SelectAt later reports
  // as no selection.
  dendrogram_.selection = selection.isEmpty() ? QString(QChar(31)) : selection;
  Redraw();
}

void TCircularView::Redraw() {
  try {
    // On any std::exception the previous image stays and a message is shown. update() runs in
    // either case.
    drawing_ = dendrogram_.Redraw(size(), FontDendrogramMetrics(), palette);
    image_ = RenderCircularDendrogram(drawing_);
  } catch (const std::exception&) {
    ShowMessageText(QStringLiteral("DrawCircular"));
  }
  update();
}

void TCircularView::ShowOptions() {
  TCircularDendrogramDlg dialog(this);
  // When showModal is set it replaces exec(), so a test can answer the dialog. Any result other
  // than Accepted leaves the model unchanged.
  const int result = showModal ? showModal(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return;
  dialog.AdjustCircularOptions(dendrogram_);
  Redraw();
}

void TCircularView::SelectAt(const QPoint& point) {
  dendrogram_.SelectCluster(point.x(), point.y());
  Redraw();
  // A selection of one character, such as the lone QChar(31) set by Draw, counts as none and is
  // sent as an empty string.
  const QString s = dendrogram_.selection.size() > 1 ? dendrogram_.selection : QString();
  if (selectionChanged) selectionChanged(s);
}

void TCircularView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!image_.isNull()) p.drawImage(0, 0, image_);
}

void TCircularView::resizeEvent(QResizeEvent*) {
  // CircleItems stays empty until Draw has built the model, so a resize before that paints only
  // the white background.
  if (!dendrogram_.CircleItems.isEmpty()) Redraw();
}

void TCircularView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) SelectAt(event->position().toPoint());
}

}  // namespace vx
