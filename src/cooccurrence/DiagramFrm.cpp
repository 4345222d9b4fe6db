/*
 * Draws and edits the link-analysis diagram, and hosts the dialogs that tune it and export it as a
 * network. TDiagramDlg keeps a LinkDiagram model and rebuilds a QGraphicsScene from it in
 * redraw(); selection made in the scene is copied back with readSelection(). Most edits follow the
 * same order: save an undo snapshot, change the model, redraw, then run the chosen layout with
 * selectGraph(). One kept TDiagramDlg is reused, docked either full size on the Link page or
 * compact in a panel. TDualListDlg, TEditBlocksDlg, TEditBlockDlg and TSizingDlg write straight
 * into the diagram's model. TNetworkDlg loads network data from the work folder and writes a GEXF
 * or VNA file.
 */
#include "cooccurrence/DiagramFrm.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "data/ReportStore.h"
#include "run/RunState.h"
#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// A function-local static QPointer, so it turns null by itself when the kept diagram widget is
// destroyed. ShowLinkPage and ShowLinkPanel then create a new one on demand.
QPointer<TDiagramDlg>& keptDiagram() {
  static QPointer<TDiagramDlg> d;
  return d;
}

// Makes a tool button whose text and tooltip are both the hint, so it shows a readable label even
// without an icon.
QToolButton* tool(const char* name, const QString& hint, QWidget* parent, bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(hint);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  return b;
}

// The list order matches the block shape numbers BlockItem::paint draws: 0 square (the default
// branch), 1 circle, 2 diamond, 3 rounded square.
QStringList shapeTexts() {
  return {QObject::tr("Square"), QObject::tr("Circle"), QObject::tr("Diamond"),
          QObject::tr("Round Square")};
}
QStringList lineStyleTexts() {
  return {QObject::tr("Solid"), QObject::tr("Dash"), QObject::tr("Dot"), QObject::tr("Dash Dot"),
          QObject::tr("Dash Dot Dot")};
}
// Maps a position in lineStyleTexts to a Qt pen style. Any index outside 1..4, including a
// negative one, falls back to a solid line.
Qt::PenStyle penStyleOf(int k) {
  switch (k) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    default:
      return Qt::SolidLine;
  }
}

// kKind and kIndex are keys of QGraphicsItem::setData, while kBlock and kLink are values stored
// under kKind. kIndex and kBlock both equal 1, but one is always a key and the other always a
// value, so they never clash.
constexpr int kKind = 0, kIndex = 1, kBlock = 1, kLink = 2;

// A block: its shape with a white-to-colour gradient and its text.
class BlockItem : public QGraphicsItem {
 public:
  // ItemSendsGeometryChanges is needed for itemChange to receive ItemPositionHasChanged when the
  // user drags the block. Z value 1 keeps blocks above link lines, which keep the default z of 0.
  BlockItem(TDiagramDlg* dlg, int index) : dlg_(dlg), index_(index) {
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setData(kKind, kBlock);
    setData(kIndex, index);
    setZValue(1);
  }
  // Reads the live model entry on every call, so index_ must stay valid. Any change to the blocks
  // vector has to be followed by redraw(), which rebuilds every item.
  const DiagramBlock& block() const { return dlg_->model.blocks[std::size_t(index_)]; }
  // Widens the area to the text when the text is wider than the shape, keeping it centred on the
  // shape. Example: width 40 and a text advance of 80 give w = 84, a left edge of 20 - 42 - 2 =
  // -24 and a width of 88. The 2-pixel margin covers the 2-pixel selection pen.
  QRectF boundingRect() const override {
    const DiagramBlock& b = block();
    const QFontMetricsF fm(b.font);
    const double w = std::max(b.width, fm.horizontalAdvance(b.text) + 4);
    return QRectF(b.width / 2 - w / 2 - 2, -2, w + 4, std::max(b.height, fm.height()) + 4);
  }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    const DiagramBlock& b = block();
    const QRectF r(0, 0, b.width, b.height);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, b.color);
    p->setBrush(g);
    // A selected block gets a blue 2-pixel outline; otherwise a 1-pixel silver outline.
    p->setPen(QPen(isSelected() ? QColor(Qt::blue) : SilverColor(), isSelected() ? 2 : 1));
    switch (b.shape) {
      case 1:
        p->drawEllipse(r);
        break;
      case 2:
        p->drawPolygon(
            QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        break;
      case 3:
        p->drawRoundedRect(r, b.width / 5, b.height / 5);
        break;
      default:
        p->drawRect(r);
    }
    p->setFont(b.font);
    p->setPen(b.fontColor);
    const QRectF t = boundingRect();
    // The text is centred over the shape's height but across the wider bounding width, so a long
    // label spreads past the shape instead of being clipped.
    p->drawText(QRectF(t.left(), 0, t.width(), b.height), Qt::AlignCenter, b.text);
  }
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override {
    // After a drag, writes the new position into the model and moves every link line that ends at
    // this block. Every scene item is scanned, so each move costs time in proportion to the item
    // count. In redraw the blocks are positioned before any line exists, so this loop finds
    // nothing to update then.
    if (change == ItemPositionHasChanged && dlg_) {
      DiagramBlock& b = dlg_->model.blocks[std::size_t(index_)];
      b.left = pos().x();
      b.top = pos().y();
      for (QGraphicsItem* item : scene()->items())
        if (item->data(kKind).toInt() == kLink) {
          const DiagramLink& l = dlg_->model.links[std::size_t(item->data(kIndex).toInt())];
          if (l.source == index_ || l.target == index_)
            static_cast<QGraphicsLineItem*>(item)->setLine(lineOf(l));
        }
    }
    return QGraphicsItem::itemChange(change, value);
  }
  // Centre-to-centre line, the same geometry as lineBetween, so dragged and freshly drawn links
  // agree.
  QLineF lineOf(const DiagramLink& l) const {
    const DiagramBlock& s = dlg_->model.blocks[std::size_t(l.source)];
    const DiagramBlock& t = dlg_->model.blocks[std::size_t(l.target)];
    return QLineF(s.left + s.width / 2, s.top + s.height / 2, t.left + t.width / 2,
                  t.top + t.height / 2);
  }

 private:
  TDiagramDlg* dlg_;
  int index_;
};

// Centre-to-centre line between the link's source and target blocks, used when redraw creates the
// line items.
QLineF lineBetween(const LinkDiagram& m, const DiagramLink& l) {
  const DiagramBlock& s = m.blocks[std::size_t(l.source)];
  const DiagramBlock& t = m.blocks[std::size_t(l.target)];
  return QLineF(s.left + s.width / 2, s.top + s.height / 2, t.left + t.width / 2,
                t.top + t.height / 2);
}

// Link values are shown with three decimals in the user's locale.
QString linkText(double v) { return QLocale().toString(v, 'f', 3); }

// The window the diagram is docked in (the kept window when it floats).
TDendrogram* hostWindow(QWidget* w) {
  // Walks up the parent chain to the TDendrogram that holds this widget. When none is found, it
  // falls back to Dendrogram(), which may be null.
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* d = qobject_cast<TDendrogram*>(p)) return d;
  return Dendrogram();
}

// The targets of a new diagram: the selection, else the first item.
QStringList diagramTargets() {
  // When nothing is selected, word mode takes the first included item. Otherwise the first matrix
  // item name is used. The result is empty when both lists are empty.
  DendrogramWindowState& w = dendrogramWindow();
  QStringList targets = w.selectedNames();
  if (targets.isEmpty()) {
    if (!w.options.caseMode && runState().IncludedItems.Count() > 0)
      targets << runState().IncludedItems.Strings(0);
    else if (!w.ItemNames.isEmpty())
      targets << w.ItemNames.first();
  }
  return targets;
}

// Rebuilds read the window's matrix, which a new computation may have emptied meanwhile.
template <typename F>
bool guarded(F&& f) {
  // Runs f and reports any std::exception as an error message instead of letting it escape a slot.
  // Callers go on to redraw whatever state the model was left in.
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
}

void buildAround(TDiagramDlg* d) {
  // More than five targets give level 0 (targets only); five or fewer give level 1, adding the
  // targets' direct links. Example: six selected names draw just those six; three draw the three
  // plus their neighbours. The diagram keeps a pointer to the window's SimilarityMatrix.
  DendrogramWindowState& w = dendrogramWindow();
  const QStringList targets = diagramTargets();
  d->CreateDiagram(&w.SimilarityMatrix, w.ItemNames, targets.size() > 5 ? 0 : 1, targets);
}

}  // namespace

// May return null when no diagram has been created yet or the kept one has been destroyed.
TDiagramDlg* DiagramDlg() { return keptDiagram(); }

void ShowLinkPage(QWidget* page) {
  // Created without a parent; DockFull then reparents it into the page.
  if (!keptDiagram()) keptDiagram() = new TDiagramDlg;
  TDiagramDlg* d = keptDiagram();
  d->DockFull(page);
  buildAround(d);
}

// Same as ShowLinkPage, but docked in compact form with the small bar.
void ShowLinkPanel(QWidget* panel) {
  if (!keptDiagram()) keptDiagram() = new TDiagramDlg;
  TDiagramDlg* d = keptDiagram();
  d->DockCompact(panel);
  buildAround(d);
}

void OpenInGephi(const QString& file) {
  // Looks for an executable named gephi on the search path. When none is found, the file is only
  // reported as saved.
  const QString gephi = QStandardPaths::findExecutable(QStringLiteral("gephi"));
  if (gephi.isEmpty()) {
    ShowMessageText(QObject::tr("Gephi program file not found!") + u'\n' +
                    QObject::tr("The network was saved as %1").arg(file));
    return;
  }
  RunProgram(gephi, {file}, QFileInfo(file).absolutePath(), false, false, true);
}

// ---- TDiagramDlg -------------------------------------------------------------------------

TDiagramDlg::TDiagramDlg(QWidget* parent) : QWidget(parent) {
  // MainBar, CompactBar and Canvas are stacked in that order, and only the canvas stretches.
  // buildBars must run before RefreshButtons, which touches the bar buttons.
  setObjectName(QStringLiteral("DiagramDlg"));
  setWindowTitle(tr("Link Analysis"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  buildBars();
  layout->addWidget(MainBar);
  layout->addWidget(CompactBar);
  scene_ = new QGraphicsScene(this);
  Canvas = new QGraphicsView(scene_, this);
  Canvas->setObjectName(QStringLiteral("Canvas"));
  Canvas->setRenderHint(QPainter::Antialiasing);
  Canvas->setDragMode(QGraphicsView::RubberBandDrag);
  // The viewport filter receives the mouse events and the Canvas filter the key presses; both are
  // handled in eventFilter.
  Canvas->viewport()->installEventFilter(this);
  Canvas->installEventFilter(this);
  layout->addWidget(Canvas, 1);
  // A child of Canvas, so it floats over the drawing while a force layout runs. ApplyForceClick
  // positions and shows it.
  StopBtn = new QToolButton(Canvas);
  StopBtn->setObjectName(QStringLiteral("StopBtn"));
  StopBtn->setText(tr("Stop"));
  StopBtn->hide();
  // Sets LayoutStop, which control.stopped reads during RunForceLayout. processEvents lets the
  // hide take effect while the layout loop keeps control.
  connect(StopBtn, &QToolButton::clicked, this, [this] {
    LayoutStop = true;
    StopBtn->hide();
    interaction().processEvents();
  });
  connect(scene_, &QGraphicsScene::selectionChanged, this, [this] {
    // redraw clears the scene and restores selection item by item. Reading the selection during
    // that would overwrite the model's selected flags with partial state, so those signals are
    // ignored.
    if (redrawing_) return;
    readSelection();
    RefreshButtons();
  });

  // The context menu shared by blocks and links. eventFilter enables or disables the Add and
  // Replace entries by what was clicked.
  BlockMenu = new QMenu(this);
  QMenu* add = BlockMenu->addMenu(tr("Add"));
  AddOne = add->addAction(tr("One level"), this, [this] { AddLinkLevel(1); });
  AddTwo = add->addAction(tr("Two levels"), this, [this] { AddLinkLevel(2); });
  QMenu* replace = BlockMenu->addMenu(tr("Replace"));
  ReplaceOne = replace->addAction(tr("One level"), this, [this] { ReplaceClick(1); });
  ReplaceTwo = replace->addAction(tr("Two Levels"), this, [this] { ReplaceClick(2); });
  DeleteItem = BlockMenu->addAction(tr("Delete"), this, [this] { DeleteClick(); });
  NeighborsItem = BlockMenu->addAction(tr("Get Neighbors"), this, [this] { GetNeighborsClick(); });
  RetrieveItem = BlockMenu->addAction(tr("Retrieve..."), this, [this] { RetrieveClick(); });
  EditItem = BlockMenu->addAction(tr("Edit..."), this, [this] { EditSelectedClick(); });

  // Node and text sizes come from the saved settings, and block and link styles from the program's
  // ini file.
  DiagramSizes sizes;
  sizes.read();
  model.NodeSize = sizes.nodeSize;
  model.NodeTextSize = sizes.nodeTextSize;
  model.LinkTextSize = sizes.linkTextSize;
  model.styles.ReadSettings(programFolders().ProgramIniFile);
  // Starts in full mode; DockCompact swaps the bars.
  CompactBar->hide();
  RefreshButtons();
}

// UndoBtn is already built at this point, so ClearBuffer can still update the buttons.
TDiagramDlg::~TDiagramDlg() { ClearBuffer(); }

void TDiagramDlg::buildBars() {
  MainBar = new QWidget(this);
  MainBar->setObjectName(QStringLiteral("MainBar"));
  auto* bar = new QHBoxLayout(MainBar);
  bar->setContentsMargins(2, 2, 2, 2);
  SelectItemsBtn = tool("SelectItemsBtn", tr("Select Items"), MainBar);
  ForceBtn = tool("ForceBtn", tr("Force based diagram"), MainBar, true);
  MdsBtn = tool("MdsBtn", tr("Multidimensional Scaling Chart"), MainBar, true);
  CircleBtn = tool("CircleBtn", tr("Circular graph"), MainBar, true);
  // The three layout buttons act as a radio group; the saved chart type below then picks the
  // pressed one.
  for (QToolButton* b : {ForceBtn, MdsBtn, CircleBtn}) b->setAutoExclusive(true);
  MdsBtn->setChecked(true);
  Strength = new QSlider(Qt::Horizontal, MainBar);
  Strength->setObjectName(QStringLiteral("Strength"));
  Strength->setToolTip(tr("Select association strengths"));
  // A placeholder range; redraw sets the real range from the model's sliderMaximum.
  Strength->setRange(1, 1);
  AddLinksBtn = tool("AddLinksBtn", tr("Add more links"), MainBar);
  UpdateBtn =
      tool("UpdateBtn", tr("Update display (remove hidden links and unconnected nodes)"), MainBar);
  FilterBtn = tool("FilterBtn", tr("Filter out links and blocks"), MainBar);
  UndoBtn = tool("UndoBtn", tr("Previous diagram"), MainBar);
  RedoBtn = tool("RedoBtn", tr("Next diagram"), MainBar);
  FitBtn = tool("FitBtn", tr("Fit in window"), MainBar);
  ZoomInBtn = tool("ZoomInBtn", tr("Zoom In"), MainBar);
  ZoomOutBtn = tool("ZoomOutBtn", tr("Zoom out"), MainBar);
  ZoomRegionBtn = tool("ZoomRegionBtn", tr("Zoom to a selected region"), MainBar);
  PanBtn = tool("PanBtn", tr("Move image"), MainBar);
  SelectToolBtn = tool("SelectToolBtn", tr("Selection tool"), MainBar);
  DeleteBtn = tool("DeleteBtn", tr("Delete selected items"), MainBar);
  EditBtn = tool("EditBtn", tr("Edit selected items"), MainBar);
  RetrieveBtn = tool("RetrieveBtn", tr("Keyword retrieval"), MainBar);
  ValuesBtn = tool("ValuesBtn", tr("Show association strengths"), MainBar, true);
  ValuesBtn->setChecked(true);
  GlobalBtn = tool("GlobalBtn", tr("Global Settings"), MainBar);
  SizingBtn = tool("SizingBtn", tr("Edit size of nodes, links, and texts"), MainBar);
  CopyBtn = tool("CopyBtn", tr("Copy to clipboard"), MainBar);
  SaveBtn = tool("SaveBtn", tr("Save diagram to disk"), MainBar);
  PrintBtn = tool("PrintBtn", tr("Print Diagram"), MainBar);
  ReportBtn = tool("ReportBtn", tr("Save to Reportdesk"), MainBar);
  HideMenusBtn = tool("HideMenusBtn", tr("Hide menus"), MainBar);
  // Only the Strength slider gets stretch, so it takes the spare width of the bar.
  for (QWidget* w : std::initializer_list<QWidget*>{
           SelectItemsBtn, ForceBtn,      MdsBtn,      CircleBtn,     Strength,  AddLinksBtn,
           UpdateBtn,      FilterBtn,     UndoBtn,     RedoBtn,       FitBtn,    ZoomInBtn,
           ZoomOutBtn,     ZoomRegionBtn, PanBtn,      SelectToolBtn, DeleteBtn, EditBtn,
           RetrieveBtn,    ValuesBtn,     GlobalBtn,   SizingBtn,     CopyBtn,   SaveBtn,
           PrintBtn,       ReportBtn,     HideMenusBtn})
    bar->addWidget(w, w == Strength ? 1 : 0);

  CompactBar = new QWidget(this);
  CompactBar->setObjectName(QStringLiteral("CompactBar"));
  auto* small = new QHBoxLayout(CompactBar);
  small->setContentsMargins(2, 2, 2, 2);
  CompactAddLinks = tool("CompactAddLinks", tr("Add more links"), CompactBar);
  CompactFilter = tool("CompactFilter", tr("Filter out links and blocks"), CompactBar);
  CompactFit = tool("CompactFit", tr("Fit in window"), CompactBar);
  CompactZoomIn = tool("CompactZoomIn", tr("Zoom In"), CompactBar);
  CompactZoomOut = tool("CompactZoomOut", tr("Zoom out"), CompactBar);
  GoToPageBtn = tool("GoToPageBtn", tr("Go to Link Analysis page"), CompactBar);
  CompactStrength = new QSlider(Qt::Horizontal, CompactBar);
  CompactStrength->setObjectName(QStringLiteral("CompactStrength"));
  CompactStrength->setToolTip(tr("Select association strengths"));
  for (QWidget* w :
       std::initializer_list<QWidget*>{CompactAddLinks, CompactFilter, CompactFit, CompactZoomIn,
                                       CompactZoomOut, GoToPageBtn, CompactStrength})
    small->addWidget(w, w == CompactStrength ? 1 : 0);

  auto* copyMenu = new QMenu(CopyBtn);
  copyMenu->addAction(tr("Copy as bitmap"), this,
                      [this] { QApplication::clipboard()->setImage(picture()); });
  // Exports the scene as SVG under the image/svg+xml type. The view box starts at 0,0 with the
  // size of the items' bounding rectangle, and render maps that rectangle onto it.
  copyMenu->addAction(tr("Copy as metafile"), this, [this] {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    const QRectF r = scene_->itemsBoundingRect();
    svg.setSize(r.size().toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), r.size()));
    QPainter p(&svg);
    scene_->render(&p, QRectF(QPointF(0, 0), r.size()), r);
    p.end();
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), buffer.data());
    QApplication::clipboard()->setMimeData(mime);
  });
  CopyBtn->setMenu(copyMenu);
  CopyBtn->setPopupMode(QToolButton::InstantPopup);

  // The pressed layout button is kept ("Link chart": 1 scaling, 2 force, 3 circular).
  const int chartType =
      ReadIniInteger(QStringLiteral("Link chart"), QStringLiteral("Chart type"), 1);
  (chartType == 2 ? ForceBtn : chartType == 3 ? CircleBtn : MdsBtn)->setChecked(true);
  // The saved chart type is only a preference, so a failed ini write is ignored and the layout
  // still runs.
  auto keepChartType = [](int type) {
    try {
      WriteIniInteger(QStringLiteral("Link chart"), QStringLiteral("Chart type"), type);
    } catch (const std::exception&) {
      // the choice is only a convenience
    }
  };
  // Each layout button stores its chart type (2 force, 1 scaling, 3 circular), then runs its
  // layout.
  connect(ForceBtn, &QToolButton::clicked, this, [this, keepChartType] {
    keepChartType(2);
    ApplyForceClick(true);
  });
  connect(MdsBtn, &QToolButton::clicked, this, [this, keepChartType] {
    keepChartType(1);
    isMDSClick();
  });
  connect(CircleBtn, &QToolButton::clicked, this, [this, keepChartType] {
    keepChartType(3);
    CircleLinkClick(true);
  });
  // Both sliders end up in StrengthChanged: the compact one only forwards its value to Strength,
  // whose valueChanged does the work.
  connect(Strength, &QSlider::valueChanged, this, [this](int v) { StrengthChanged(v); });
  connect(CompactStrength, &QSlider::valueChanged, this, [this](int v) { Strength->setValue(v); });
  for (QToolButton* b : {AddLinksBtn, CompactAddLinks})
    connect(b, &QToolButton::clicked, this, [this] { AddMoreLinksClick(); });
  for (QToolButton* b : {UpdateBtn, FilterBtn, CompactFilter})
    connect(b, &QToolButton::clicked, this, [this] { UpdateDisplayClick(); });
  connect(UndoBtn, &QToolButton::clicked, this, [this] { UndoBtnClick(); });
  connect(RedoBtn, &QToolButton::clicked, this, [this] { RedoBtnClick(); });
  for (QToolButton* b : {FitBtn, CompactFit})
    connect(b, &QToolButton::clicked, this, [this] { FitToCenter(); });
  for (QToolButton* b : {ZoomInBtn, CompactZoomIn})
    connect(b, &QToolButton::clicked, this, [this] { Zoom(1.1); });
  for (QToolButton* b : {ZoomOutBtn, CompactZoomOut})
    connect(b, &QToolButton::clicked, this, [this] { Zoom(0.9); });
  // Arms the region zoom. The next left-button release in eventFilter fits the view to the rubber
  // band and then disarms it.
  connect(ZoomRegionBtn, &QToolButton::clicked, this, [this] {
    Canvas->setCursor(Qt::CrossCursor);
    Canvas->setDragMode(QGraphicsView::RubberBandDrag);
    zoomRegion_ = true;
  });
  // Clears the selection and switches the view to hand dragging, so drags pan instead of
  // selecting.
  connect(PanBtn, &QToolButton::clicked, this, [this] {
    scene_->clearSelection();
    Canvas->setDragMode(QGraphicsView::ScrollHandDrag);
  });
  // Back to rubber-band selection, which also cancels a pending region zoom.
  connect(SelectToolBtn, &QToolButton::clicked, this, [this] {
    Canvas->unsetCursor();
    zoomRegion_ = false;
    Canvas->setDragMode(QGraphicsView::RubberBandDrag);
  });
  connect(DeleteBtn, &QToolButton::clicked, this, [this] { DeleteClick(); });
  connect(EditBtn, &QToolButton::clicked, this, [this] { EditSelectedClick(); });
  connect(RetrieveBtn, &QToolButton::clicked, this, [this] { RetrieveClick(); });
  // Connected to toggled rather than clicked, so a programmatic setChecked also shows or hides the
  // link values.
  connect(ValuesBtn, &QToolButton::toggled, this, [this](bool on) { ShowValues(on); });
  connect(GlobalBtn, &QToolButton::clicked, this, [this] { GlobalSettingsClick(); });
  connect(SizingBtn, &QToolButton::clicked, this, [this] { SizingClick(); });
  connect(SelectItemsBtn, &QToolButton::clicked, this, [this] { SelectItemsClick(); });
  connect(SaveBtn, &QToolButton::clicked, this, [this] { SaveDiagramClick(); });
  connect(ReportBtn, &QToolButton::clicked, this, [this] { ReportClick(); });
  // Renders the whole scene onto the printer's page after the user accepts the print dialog.
  connect(PrintBtn, &QToolButton::clicked, this, [this] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter p(&printer);
    scene_->render(&p);
  });
  // Switches the host window's notebook to its Link page, when that page exists.
  connect(GoToPageBtn, &QToolButton::clicked, this, [this] {
    TDendrogram* d = hostWindow(this);
    if (d && d->LinkPage) d->DendroNotebook->setCurrentWidget(d->LinkPage);
  });
  connect(HideMenusBtn, &QToolButton::clicked, this, [this] {
    if (TDendrogram* d = hostWindow(this)) d->FullScreenView();
  });
  // A double-click on the bar's empty area opens the global settings (see eventFilter).
  MainBar->installEventFilter(this);
}

void TDiagramDlg::DockFull(QWidget* page) {
  // Reparents only when the page differs, so repeated calls do not add the widget to the layout
  // twice. A page without a layout gets a vertical one.
  if (parentWidget() != page) {
    setParent(page);
    if (!page->layout()) new QVBoxLayout(page);
    page->layout()->setContentsMargins(0, 0, 0, 0);
    page->layout()->addWidget(this);
  }
  compact_ = false;
  MainBar->show();
  CompactBar->hide();
  // Clicking the selection tool restores rubber-band dragging and cancels a pending region zoom,
  // which DockCompact may have replaced with panning.
  SelectToolBtn->click();
  // The fit margin is 50 scene units around the items in full mode and 10 in the compact panel.
  FitMargin = 50;
  show();
}

void TDiagramDlg::DockCompact(QWidget* panel) {
  // Same docking steps as DockFull. The compact panel pans instead of selecting, and selectGraph
  // always uses the force layout here.
  if (parentWidget() != panel) {
    setParent(panel);
    if (!panel->layout()) new QVBoxLayout(panel);
    panel->layout()->setContentsMargins(0, 0, 0, 0);
    panel->layout()->addWidget(this);
  }
  compact_ = true;
  MainBar->hide();
  CompactBar->show();
  Canvas->setDragMode(QGraphicsView::ScrollHandDrag);
  FitMargin = 10;
  show();
}

void TDiagramDlg::CreateDiagram(const SquareMatrix* matrix, const QStringList& items, int level,
                                const QStringList& targets) {
  // On the very first build, pending events are processed once before the busy cursor appears.
  if (firstBuild_) {
    interaction().processEvents();
    firstBuild_ = false;
  }
  interaction().setBusyCursor(true);
  // The model receives a callback that redraws and runs the chosen layout. Failure is reported,
  // but the scene is still rebuilt from whatever the model holds.
  const bool ok = model.CreateDiagram(matrix, items, level, targets, [this] {
    redraw();
    selectGraph();
  });
  interaction().setBusyCursor(false);
  if (!ok) ShowMessageText(tr("Error creating link"));
  redraw();
  RefreshButtons();
  // An open selection dialog is refilled so its lists match the new diagram.
  if (dualList_) dualList_->FillLists();
  FitToCenter();
}

// Rebuilds the whole scene from the model. Blocks are added first, so link lines drawn later can
// be positioned from the block coordinates. Each link gets a pen at least 1 pixel wide and a value
// label as a child item at its midpoint, visible only while values are shown. Items hold indices
// into the model vectors, so the vectors must not change without another redraw.
void TDiagramDlg::redraw() {
  redrawing_ = true;
  scene_->clear();
  for (std::size_t k = 0; k < model.blocks.size(); ++k) {
    auto* item = new BlockItem(this, int(k));
    scene_->addItem(item);
    item->setPos(model.blocks[k].left, model.blocks[k].top);
    item->setSelected(model.blocks[k].selected);
  }
  for (std::size_t k = 0; k < model.links.size(); ++k) {
    const DiagramLink& l = model.links[k];
    QPen pen(l.color, std::max(1.0, l.width));
    pen.setStyle(penStyleOf(l.penStyle));
    auto* line = scene_->addLine(lineBetween(model, l), pen);
    line->setFlag(QGraphicsItem::ItemIsSelectable);
    line->setData(kKind, kLink);
    line->setData(kIndex, int(k));
    line->setVisible(l.visible);
    line->setSelected(l.selected);
    auto* label = new QGraphicsSimpleTextItem(linkText(l.value), line);
    QFont f = l.font;
    f.setPointSize(std::max(1, l.fontSize));
    label->setFont(f);
    label->setPos(line->line().center());
    label->setVisible(valuesShown_);
  }
  redrawing_ = false;
  // Range and value are set with signals blocked, so StrengthChanged and model.SetStrength are not
  // called back. Strength gets its previous blocked state back; CompactStrength is always
  // unblocked. The minimum is min(1, maximum): a maximum of 0 gives the range 0..0, any larger
  // maximum gives 1..maximum.
  const bool keep = Strength->signalsBlocked();
  Strength->blockSignals(true);
  CompactStrength->blockSignals(true);
  Strength->setRange(std::min(1, model.sliderMaximum), model.sliderMaximum);
  CompactStrength->setRange(std::min(1, model.sliderMaximum), model.sliderMaximum);
  Strength->setValue(model.sliderPosition);
  CompactStrength->setValue(model.sliderPosition);
  Strength->blockSignals(keep);
  CompactStrength->blockSignals(false);
}

// Clears every selected flag in the model, then sets them from the scene's selected items. Indices
// beyond the current vectors are skipped.
void TDiagramDlg::readSelection() {
  for (DiagramBlock& b : model.blocks) b.selected = false;
  for (DiagramLink& l : model.links) l.selected = false;
  for (QGraphicsItem* item : scene_->selectedItems()) {
    const int k = item->data(kIndex).toInt();
    if (item->data(kKind).toInt() == kBlock && k < int(model.blocks.size()))
      model.blocks[std::size_t(k)].selected = true;
    else if (item->data(kKind).toInt() == kLink && k < int(model.links.size()))
      model.links[std::size_t(k)].selected = true;
  }
}

void TDiagramDlg::RefreshButtons() {
  // Scaling needs more than 4 rows in the distance matrix and the circle more than 2. At the
  // slider's maximum only adding links is offered; below it only filtering is. Example: position
  // 10 of maximum 10 enables Add more links and disables the filter buttons.
  const bool selected = model.anySelected();
  DeleteBtn->setEnabled(selected);
  EditBtn->setEnabled(selected);
  // Retrieval also needs the retrieveCodes hook to be set.
  RetrieveBtn->setEnabled(selected && bool(cooccurrenceLinks().retrieveCodes));
  MdsBtn->setEnabled(model.DistanceMatrix.n > 4);
  CircleBtn->setEnabled(model.DistanceMatrix.n > 2);
  const bool atMaximum = model.sliderPosition >= model.sliderMaximum;
  AddLinksBtn->setEnabled(atMaximum);
  CompactAddLinks->setEnabled(atMaximum);
  UpdateBtn->setEnabled(!atMaximum);
  FilterBtn->setEnabled(!atMaximum);
  CompactFilter->setEnabled(!atMaximum);
  UndoBtn->setVisible(true);
  RedoBtn->setVisible(true);
  CheckUndoButtons();
}

// The model decides which links pass at this strength; only their visibility changes here, without
// a rebuild. Value labels are child items, so they hide along with their lines.
void TDiagramDlg::StrengthChanged(int position) {
  model.SetStrength(position);
  if (CompactStrength->value() != position) {
    QSignalBlocker block(CompactStrength);
    CompactStrength->setValue(position);
  }
  for (QGraphicsItem* item : scene_->items())
    if (item->data(kKind).toInt() == kLink)
      item->setVisible(model.links[std::size_t(item->data(kIndex).toInt())].visible);
  RefreshButtons();
}

void TDiagramDlg::UpdateDisplayClick() {
  // Hidden links are dropped from the model, so the scene has to be rebuilt and laid out again.
  guarded([&] { model.RemoveHiddenLinks(); });
  redraw();
  selectGraph();
  RefreshButtons();
}

void TDiagramDlg::AddMoreLinksClick() {
  guarded([&] { model.AddMoreLinks(); });
  redraw();
  RefreshButtons();
}

// ---- Layouts ---------------------------------------------------------------------------------

void TDiagramDlg::selectGraph() {
  // The small panel under the cluster charts always shows the force-based drawing.
  if (compact_) {
    // The compact panel always uses the force layout, whatever button is pressed.
    ApplyForceClick(true);
    return;
  }
  // Uses the chosen layout only when there are enough blocks (more than 4 for scaling, more than 2
  // for the circle). Otherwise it falls back to force and presses its button. Example: scaling
  // chosen with 4 blocks gives the force layout.
  if (MdsBtn->isChecked() && model.blocks.size() > 4)
    isMDSClick();
  else if (CircleBtn->isChecked() && model.blocks.size() > 2)
    CircleLinkClick(true);
  else {
    ForceBtn->setChecked(true);
    ApplyForceClick(true);
  }
}

void TDiagramDlg::ApplyForceClick(bool click) {
  // Does nothing while the model's StopPressed flag or a global stop request is set.
  if (model.StopPressed || StopRequested()) return;
  LayoutStop = false;
  // The clock restarts on a click or on first use; otherwise elapsedMs keeps counting from the
  // earlier start.
  if (click || !forceClock_.isValid()) forceClock_.restart();
  interaction().processEvents();
  // A progress display is shown only for diagrams of more than 200 blocks.
  if (model.blocks.size() > 200) ShowProgress(tr("Computing force based graph"), true, 0);
  StopBtn->move((Canvas->width() - StopBtn->width()) / 2, Canvas->height() / 2);
  ForceRunControl control;
  control.elapsedMs = [this] { return forceClock_.elapsed(); };
  control.stopped = [this] { return LayoutStop || StopRequested(); };
  // After each step the scene is redrawn and the Stop button shown, and events are processed so
  // the user can press it.
  control.step = [this](ForceLayout&) {
    redraw();
    StopBtn->show();
    interaction().processEvents();
  };
  // Hook through which the force layout can ask for circle positions refined with
  // OptimiseCircle(2).
  control.circle = [this] {
    model.CirclePositions(0, 0);
    model.OptimiseCircle(2);
  };
  interaction().setBusyCursor(true);
  RunForceLayout(model, control);
  interaction().setBusyCursor(false);
  if (model.blocks.size() > 200) ShowProgress(QString(), false, 0);
  StopBtn->hide();
  redraw();
  RefreshButtons();
  FitToCenter();
}

void TDiagramDlg::isMDSClick() {
  // A visible Stop button means a force layout is still running; it is told to stop before
  // scaling.
  if (StopBtn->isVisible()) {
    LayoutStop = true;
    StopBtn->hide();
  }
  interaction().processEvents();
  QString error;
  if (!model.MdsLayout(&error)) {
    // Model errors starting with "Cannot" mean too few blocks and get a message box; any other
    // error goes to the status bar.
    if (error.startsWith(QLatin1String("Cannot")))
      ShowMessageText(tr("Cannot generate MDS with less than 5 words"));
    else
      showStatus(error);
    return;
  }
  redraw();
  FitToCenter();
  RefreshButtons();
}

void TDiagramDlg::CircleLinkClick(bool click) {
  if (StopBtn->isVisible()) {
    LayoutStop = true;
    StopBtn->hide();
  }
  interaction().processEvents();
  // Places the blocks on a circle and then refines it. A click passes 3 instead of 2 and records
  // LayoutMode 3.
  model.CirclePositions(0, 0);
  model.OptimiseCircle(click ? 3 : 2, [] { interaction().processEvents(); });
  if (click) model.LayoutMode = 3;
  redraw();
  RefreshButtons();
  FitToCenter();
}

void TDiagramDlg::FitToCenter() {
  // Does nothing without blocks. Otherwise the scene rect becomes the items' bounds plus FitMargin
  // on every side, and the view fits it keeping the aspect ratio.
  if (model.blocks.empty()) return;
  const QRectF r =
      scene_->itemsBoundingRect().adjusted(-FitMargin, -FitMargin, FitMargin, FitMargin);
  scene_->setSceneRect(r);
  Canvas->fitInView(r, Qt::KeepAspectRatio);
  Canvas->centerOn(r.center());
}

void TDiagramDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitToCenter();
}

void TDiagramDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FitToCenter();
}

// Scales the current view, so zooms add up: in then out gives 1.1 × 0.9 = 0.99, not the original
// size.
void TDiagramDlg::Zoom(double factor) { Canvas->scale(factor, factor); }

void TDiagramDlg::showStatus(const QString& text) {
  // Status text goes to the host window, when there is one.
  if (TDendrogram* d = hostWindow(this)) d->SetStatusText(text);
}

// ---- Undo -------------------------------------------------------------------------------------

void TDiagramDlg::SaveToBuffer() {
  // The scene selection is copied into the model first, so the snapshot records it.
  readSelection();
  undo.SaveToBuffer(model);
  CheckUndoButtons();
}

void TDiagramDlg::UndoBtnClick() {
  // The model is replaced by what the undo buffer returns for the current model, then the scene is
  // rebuilt.
  readSelection();
  model = undo.Undo(model);
  redraw();
  RefreshButtons();
}

void TDiagramDlg::RedoBtnClick() {
  readSelection();
  model = undo.Redo(model);
  redraw();
  RefreshButtons();
}

void TDiagramDlg::ClearBuffer() {
  // Also called from the destructor; the UndoBtn check guards the button update.
  undo.ClearBuffer();
  if (UndoBtn) CheckUndoButtons();
}

void TDiagramDlg::CheckUndoButtons() {
  UndoBtn->setEnabled(undo.canUndo());
  RedoBtn->setEnabled(undo.canRedo());
}

// ---- Editing ------------------------------------------------------------------------------------

void TDiagramDlg::AddLinkLevel(int level) {
  // The snapshot is taken before the change, so Undo returns to the diagram as it was before this
  // level was added.
  SaveToBuffer();
  guarded([&] { model.AddLinkLevel(level); });
  redraw();
  selectGraph();
  RefreshButtons();
}

void TDiagramDlg::ReplaceClick(int level) {
  SaveToBuffer();
  guarded([&] { model.ReplaceTargets(level); });
  redraw();
  selectGraph();
  RefreshButtons();
}

void TDiagramDlg::BlockDoubleClick(int block, bool shift) {
  SaveToBuffer();
  // Shift is passed on to the model. Errors get an "Error on " message, and the scene is still
  // rebuilt and laid out.
  try {
    model.Recentre(block, shift);
  } catch (const std::exception& e) {
    ShowMessageText(tr("Error on ") + QString::fromUtf8(e.what()));
  }
  redraw();
  selectGraph();
  RefreshButtons();
  FitToCenter();
}

void TDiagramDlg::DeleteClick() {
  readSelection();
  // Returns before taking a snapshot when nothing is selected, so no empty undo step is stored.
  if (!model.anySelected()) return;
  SaveToBuffer();
  guarded([&] { model.DeleteSelected(); });
  redraw();
  RefreshButtons();
}

void TDiagramDlg::GetNeighborsClick() {
  SaveToBuffer();
  model.GetNeighbors();
  redraw();
  RefreshButtons();
}

void TDiagramDlg::RetrieveClick() {
  readSelection();
  const QStringList names = model.selectedTexts();
  // Needs selected blocks and a retrieveCodes hook.
  if (names.isEmpty() || !cooccurrenceLinks().retrieveCodes) return;
  // The names are joined with character 31 on both ends, the same form as
  // DendrogramWindowState::selection. Example: A and B give 31 A 31 B 31. The retrieval unit
  // follows the window's occurrence option.
  const QChar unit(31);
  cooccurrenceLinks().retrieveCodes(unit + names.join(unit) + unit,
                                    RetrievalUnit(dendrogramWindow().options.occurrence));
}

void TDiagramDlg::ShowValues(bool shown) {
  // The flag is stored so the next redraw keeps the choice, and every existing link label is shown
  // or hidden now.
  valuesShown_ = shown;
  for (QGraphicsItem* item : scene_->items())
    if (item->data(kKind).toInt() == kLink)
      for (QGraphicsItem* child : item->childItems()) child->setVisible(shown);
}

QImage TDiagramDlg::picture() {
  // Adds a 10-unit margin, and keeps the image at least 1×1 so an empty scene still yields a valid
  // white image.
  const QRectF r = scene_->itemsBoundingRect().adjusted(-10, -10, 10, 10);
  QImage image(r.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  scene_->render(&p, QRectF(QPointF(0, 0), r.size()), r);
  return image;
}

void TDiagramDlg::SaveDiagramClick() {
  const QString file = interaction().chooseSaveFile(
      tr("Save diagram to disk"), programFolders().WorkFolder,
      QStringLiteral(
          "Portable Network Graphic (*.png)|*.png|Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg"));
  if (file.isEmpty()) return;
  // QImage::save picks the format from the file suffix; a failed write is reported.
  if (!picture().save(file)) ShowErrorMessage(tr("Unable to write to %1").arg(file));
}

void TDiagramDlg::ReportClick() {
  try {
    // Adds the current picture as a bitmap page to the report store; errors are shown.
    reportStores().AddBitmapPage(tr("Link Analysis"), QString(), false, picture());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

TDualListDlg* TDiagramDlg::dualList() {
  // The selection, style and sizing dialogs are created on first use as children of this widget
  // and reused afterwards.
  if (!dualList_) dualList_ = new TDualListDlg(this);
  return dualList_;
}

TEditBlocksDlg* TDiagramDlg::editBlocks() {
  if (!editBlocks_) editBlocks_ = new TEditBlocksDlg(this);
  return editBlocks_;
}

TSizingDlg* TDiagramDlg::sizing() {
  if (!sizing_) sizing_ = new TSizingDlg(this);
  return sizing_;
}

void TDiagramDlg::SelectItemsClick() {
  // Lists and thresholds are refreshed from the model each time the dialog opens modally.
  TDualListDlg* d = dualList();
  d->FillLists();
  d->FormActivate();
  d->exec();
}

void TDiagramDlg::GlobalSettingsClick() {
  TEditBlocksDlg* d = editBlocks();
  d->exec();
}

void TDiagramDlg::SizingClick() {
  TSizingDlg* d = sizing();
  // The sizing popup opens just below its button.
  d->move(SizingBtn->mapToGlobal(QPoint(0, SizingBtn->height())));
  d->exec();
}

void TDiagramDlg::EditSelectedClick() {
  // TEditBlockDlg reads the model's selected flags in its constructor, so the scene selection is
  // copied first.
  readSelection();
  TEditBlockDlg d(this);
  d.exec();
}

bool TDiagramDlg::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on the main bar opens the global block and link styles.
  if (watched == MainBar && event->type() == QEvent::MouseButtonDblClick) {
    GlobalSettingsClick();
    return true;
  }
  if (watched == Canvas->viewport()) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      auto* e = static_cast<QMouseEvent*>(event);
      // Climbs to the top item, so a click on a link's value label counts as the link itself. Only
      // blocks react to a double-click, which recentres the diagram on them.
      QGraphicsItem* item = Canvas->itemAt(e->position().toPoint());
      while (item && item->parentItem()) item = item->parentItem();
      if (item && item->data(kKind).toInt() == kBlock) {
        BlockDoubleClick(item->data(kIndex).toInt(), e->modifiers() & Qt::ShiftModifier);
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* e = static_cast<QMouseEvent*>(event);
      QGraphicsItem* item = Canvas->itemAt(e->position().toPoint());
      while (item && item->parentItem()) item = item->parentItem();
      // The filter sees the release before the view handles it, so rubberBandRect still holds the
      // dragged area. The zoom is disarmed after one use.
      if (zoomRegion_ && e->button() == Qt::LeftButton) {
        const QRect band = Canvas->rubberBandRect();
        if (!band.isEmpty())
          Canvas->fitInView(Canvas->mapToScene(band).boundingRect(), Qt::KeepAspectRatio);
        zoomRegion_ = false;
        Canvas->unsetCursor();
      } else if (e->button() == Qt::RightButton) {
        // A right click on a block adds it to the selection and offers the whole menu, including
        // Add and Replace.
        readSelection();
        if (item && item->data(kKind).toInt() == kBlock) {
          item->setSelected(true);
          readSelection();
          AddOne->setEnabled(true);
          AddTwo->setEnabled(true);
          ReplaceOne->setEnabled(true);
          ReplaceTwo->setEnabled(true);
          BlockMenu->popup(e->globalPosition().toPoint());
          return true;
        }
        // On a link only Delete, neighbours, retrieval and edit stay enabled.
        if (item && item->data(kKind).toInt() == kLink) {
          for (QAction* a : {AddOne, AddTwo, ReplaceOne, ReplaceTwo}) a->setEnabled(false);
          BlockMenu->popup(e->globalPosition().toPoint());
          return true;
        }
        // A right click on empty space with nothing selected opens the copy menu. With a selection
        // it falls through to the view's default handling.
        if (!model.anySelected()) {
          CopyBtn->showMenu();
          return true;
        }
      } else if (e->modifiers() & Qt::AltModifier) {
        // Alt with another button fetches neighbours, and the release still reaches the view.
        GetNeighborsClick();
      }
    } else if (event->type() == QEvent::Wheel) {
      // The wheel zooms by 10% per notch direction and is consumed, so the view does not scroll.
      Zoom(static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 ? 1.1 : 0.9);
      return true;
    }
  }
  // Delete and F11 are handled on the canvas itself, which receives the key presses.
  if (watched == Canvas && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Delete) {
      DeleteClick();
      return true;
    }
    if (k->key() == Qt::Key_F11 && hostWindow(this)) {
      hostWindow(this)->FullScreenView();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- TDualListDlg -----------------------------------------------------------------------------

TDualListDlg::TDualListDlg(TDiagramDlg* diagram) : QDialog(diagram), diagram_(diagram) {
  setObjectName(QStringLiteral("DualListDlg"));
  setWindowTitle(tr("Selection dialog"));
  setMinimumSize(490, 466);
  setMaximumWidth(500);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr("Source List:"), this), 0, 0);
  grid->addWidget(new QLabel(tr("Destination List:"), this), 0, 2);
  // The source list sorts itself; the destination keeps the order items arrive in.
  SourceList = new QListWidget(this);
  SourceList->setObjectName(QStringLiteral("SourceList"));
  SourceList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SourceList->setSortingEnabled(true);
  DestList = new QListWidget(this);
  DestList->setObjectName(QStringLiteral("DestList"));
  DestList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(SourceList, 1, 0, 3, 1);
  grid->addWidget(DestList, 1, 2, 3, 1);
  IncludeBtn = tool("IncludeBtn", QStringLiteral(">"), this);
  ExcludeBtn = tool("ExcludeBtn", QStringLiteral("<"), this);
  grid->addWidget(IncludeBtn, 1, 1);
  grid->addWidget(ExcludeBtn, 2, 1);
  ShortTargets = new QCheckBox(tr("Short Target Items Only"), this);
  ShortTargets->setObjectName(QStringLiteral("ShortTargets"));
  ShortTargets->setChecked(true);
  grid->addWidget(ShortTargets, 4, 2);
  SearchBox = new QLineEdit(this);
  SearchBox->setObjectName(QStringLiteral("SearchBox"));
  SearchBox->setPlaceholderText(tr("Search"));
  grid->addWidget(SearchBox, 4, 0);

  auto* nodes = new QGroupBox(tr("Node Selection:"), this);
  NodeGroup = nodes;
  auto* nl = new QGridLayout(nodes);
  nl->addWidget(new QLabel(tr("Number of Nodes:"), nodes), 0, 0);
  NodeCountSpin = new QSpinBox(nodes);
  NodeCountSpin->setObjectName(QStringLiteral("NodeCountSpin"));
  // Node count runs from 1 to 100000 and starts at 5.
  NodeCountSpin->setRange(1, 100000);
  NodeCountSpin->setValue(5);
  nl->addWidget(NodeCountSpin, 0, 1);
  nl->addWidget(new QLabel(tr("Similarity:"), nodes), 1, 0);
  // The similarity spins run 0..1 with three decimals, and their sliders 0..1000, so one slider
  // step equals 0.001.
  NodeSim = new QDoubleSpinBox(nodes);
  NodeSim->setObjectName(QStringLiteral("NodeSim"));
  NodeSim->setRange(0, 1);
  NodeSim->setDecimals(3);
  NodeSim->setSingleStep(0.001);
  nl->addWidget(NodeSim, 1, 1);
  NodeBar = new QSlider(Qt::Horizontal, nodes);
  NodeBar->setObjectName(QStringLiteral("NodeBar"));
  NodeBar->setRange(0, 1000);
  nl->addWidget(NodeBar, 2, 0, 1, 2);
  grid->addWidget(nodes, 5, 0);

  auto* linksBox = new QGroupBox(tr("Link Selection:"), this);
  auto* ll = new QGridLayout(linksBox);
  ll->addWidget(new QLabel(tr("Similarity:"), linksBox), 0, 0);
  LinkSim = new QDoubleSpinBox(linksBox);
  LinkSim->setObjectName(QStringLiteral("LinkSim"));
  LinkSim->setRange(0, 1);
  LinkSim->setDecimals(3);
  LinkSim->setSingleStep(0.001);
  ll->addWidget(LinkSim, 0, 1);
  LinkBar = new QSlider(Qt::Horizontal, linksBox);
  LinkBar->setObjectName(QStringLiteral("LinkBar"));
  LinkBar->setRange(0, 1000);
  ll->addWidget(LinkBar, 1, 0, 1, 2);
  ll->addWidget(new QLabel(tr("Number of Links:"), linksBox), 2, 0);
  LinkCountSpin = new QSpinBox(linksBox);
  LinkCountSpin->setObjectName(QStringLiteral("LinkCountSpin"));
  LinkCountSpin->setRange(0, 10000000);
  ll->addWidget(LinkCountSpin, 2, 1);
  grid->addWidget(linksBox, 5, 2);

  auto* levelBox = new QGroupBox(tr("Selection Level:"), this);
  auto* lv = new QVBoxLayout(levelBox);
  TargetOnly = new QRadioButton(tr("Target Only"), levelBox);
  PrimaryLinks = new QRadioButton(tr("Primary Links"), levelBox);
  SecondaryLinks = new QRadioButton(tr("Secondary Links"), levelBox);
  DirectOnly = new QCheckBox(tr("Direct Links Only"), levelBox);
  TargetOnly->setObjectName(QStringLiteral("TargetOnly"));
  PrimaryLinks->setObjectName(QStringLiteral("PrimaryLinks"));
  SecondaryLinks->setObjectName(QStringLiteral("SecondaryLinks"));
  DirectOnly->setObjectName(QStringLiteral("DirectOnly"));
  PrimaryLinks->setChecked(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{TargetOnly, PrimaryLinks, SecondaryLinks, DirectOnly})
    lv->addWidget(w);
  grid->addWidget(levelBox, 6, 0, 1, 3);
  ApplyBtn = new QPushButton(tr("Apply"), this);
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  CloseBtn = new QPushButton(tr("&Close"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ApplyBtn);
  buttons->addWidget(CloseBtn);
  grid->addLayout(buttons, 7, 0, 1, 3);

  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(IncludeBtn, &QToolButton::clicked, this, [this] { IncludeClick(); });
  connect(ExcludeBtn, &QToolButton::clicked, this, [this] { ExcludeClick(); });
  connect(SourceList, &QListWidget::itemDoubleClicked, this, [this] { IncludeClick(); });
  connect(DestList, &QListWidget::itemDoubleClicked, this, [this] { ExcludeClick(); });
  connect(SourceList, &QListWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
  connect(DestList, &QListWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
  // The short-target choice changes which names count as destination, so the lists are refilled
  // before recounting.
  connect(ShortTargets, &QCheckBox::toggled, this, [this] {
    FillLists();
    UpdateInfo(Option);
  });
  for (QRadioButton* r : {TargetOnly, PrimaryLinks, SecondaryLinks})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (!on) return;
      RefreshButtons();
      UpdateInfo(Option);
    });
  connect(DirectOnly, &QCheckBox::toggled, this, [this] {
    RefreshButtons();
    UpdateInfo(Option);
  });
  connect(NodeSim, &QDoubleSpinBox::valueChanged, this, [this] { UpdateInfo(NodeSimilarity); });
  connect(LinkSim, &QDoubleSpinBox::valueChanged, this, [this] { UpdateInfo(LinkSimilarity); });
  connect(NodeBar, &QSlider::valueChanged, this, [this] { UpdateInfo(NodeBarMoved); });
  connect(LinkBar, &QSlider::valueChanged, this, [this] { UpdateInfo(LinkBarMoved); });
  connect(NodeCountSpin, &QSpinBox::valueChanged, this, [this] { UpdateInfo(NodeCount); });
  connect(LinkCountSpin, &QSpinBox::valueChanged, this, [this] { UpdateInfo(LinkCount); });
  connect(SearchBox, &QLineEdit::returnPressed, this, [this] { SearchEntered(); });
  // Uppercases only ASCII a-z as the user types and keeps the cursor in place. textEdited is not
  // emitted by setText, so this does not call itself.
  connect(SearchBox, &QLineEdit::textEdited, this, [this](const QString& t) {
    QString upper = t;
    for (QChar& c : upper)
      if (c >= u'a' && c <= u'z') c = c.toUpper();
    if (upper != t) {
      const int cursor = SearchBox->cursorPosition();
      SearchBox->setText(upper);
      SearchBox->setCursorPosition(cursor);
    }
  });
}

void TDualListDlg::FillLists() {
  const LinkDiagram& m = diagram_->model;
  // The destination is the targets only, or every diagram item. The source is every item not in
  // the destination.
  const QStringList dest = ShortTargets->isChecked() ? m.Targets.names() : m.DiagramItems.names();
  SourceList->clear();
  DestList->clear();
  for (const QString& item : m.AllItems)
    if (!dest.contains(item)) SourceList->addItem(item);
  DestList->addItems(dest);
  // updating_ stops the spin and slider signals from recounting while the thresholds are loaded;
  // its previous value is restored.
  const bool was = updating_;
  updating_ = true;
  NodeSim->setValue(m.NodeThreshold);
  NodeBar->setValue(int(std::nearbyint(m.NodeThreshold * 1000)));
  LinkSim->setValue(m.LinkThreshold);
  LinkBar->setValue(int(std::nearbyint(m.LinkThreshold * 1000)));
  updating_ = was;
  RefreshButtons();
}

void TDualListDlg::FormActivate() {
  // Syncs the node spin with the node slider and recounts for the current lists.
  UpdateInfo(NodeBarMoved);
  if (NodeBar->isEnabled()) NodeBar->setFocus();
  RefreshButtons();
}

int TDualListDlg::level() const {
  // 0 target only, 2 secondary links, and 1 primary links otherwise.
  return TargetOnly->isChecked() ? 0 : SecondaryLinks->isChecked() ? 2 : 1;
}

int TDualListDlg::directRule() const {
  // 0 unless Direct Links Only is ticked; then 1 for primary and 2 for secondary links, and 0 for
  // target only.
  if (!DirectOnly->isChecked()) return 0;
  return PrimaryLinks->isChecked() ? 1 : SecondaryLinks->isChecked() ? 2 : 0;
}

QStringList TDualListDlg::destination() const {
  QStringList out;
  for (int k = 0; k < DestList->count(); ++k) out << DestList->item(k)->text();
  return out;
}

void TDualListDlg::RefreshButtons() {
  const int lvl = level();
  // Also writes the chosen level into the model as a side effect. Target only needs at least two
  // destination items; the other levels need one. Node controls and DirectOnly are disabled at
  // level 0.
  diagram_->model.DiagramLevel = lvl;
  ApplyBtn->setEnabled(lvl == 0 ? DestList->count() > 1 : DestList->count() >= 1);
  for (QWidget* w :
       std::initializer_list<QWidget*>{NodeGroup, NodeCountSpin, NodeSim, NodeBar, DirectOnly})
    w->setEnabled(lvl != 0);
  IncludeBtn->setEnabled(SourceList->count() > 0 && !SourceList->selectedItems().isEmpty());
  ExcludeBtn->setEnabled(DestList->count() > 0 && !DestList->selectedItems().isEmpty());
}

void TDualListDlg::UpdateInfo(Changed changed) {
  // Setting spins and sliders inside updateInfo emits valueChanged, which calls back here; the
  // flag drops those calls.
  if (updating_) return;
  updating_ = true;
  guarded([&] { updateInfo(changed); });
  updating_ = false;
}

// Keeps each spin and its slider in step and keeps the link threshold no higher than the node
// threshold, then recounts nodes and links. Example: link slider at 500 and the node spin set to
// 0.3 make the node slider 300, and the link threshold drops to 0.3. The count cases work
// backwards: a wanted count is turned into a threshold by search.
void TDualListDlg::updateInfo(Changed changed) {
  const LinkDiagram& m = diagram_->model;
  const QStringList dest = destination();
  const int lvl = level();
  const bool direct = DirectOnly->isChecked() && lvl > 0;
  auto setNode = [&](double v) {
    NodeSim->setValue(v);
    NodeBar->setValue(int(std::nearbyint(v * 1000)));
  };
  auto setLink = [&](double v) {
    LinkSim->setValue(v);
    LinkBar->setValue(int(std::nearbyint(v * 1000)));
  };
  auto recount = [&] {
    NodeCountSpin->setValue(SelectBlocks(m, dest, lvl, NodeSim->value()));
    LinkCountSpin->setValue(SelectLinks(m, dest, lvl, direct, NodeSim->value(), LinkSim->value()));
  };
  switch (changed) {
    case NodeSimilarity:
      // Rounds the spin value onto the slider scale; 0.235 gives 235.
      NodeBar->setValue(int(std::nearbyint(NodeSim->value() * 1000)));
      if (LinkBar->value() > NodeBar->value()) setLink(NodeBar->value() / 1000.0);
      recount();
      break;
    case LinkSimilarity:
      LinkBar->setValue(int(std::nearbyint(LinkSim->value() * 1000)));
      if (LinkBar->value() > NodeBar->value()) setNode(LinkBar->value() / 1000.0);
      recount();
      break;
    case NodeBarMoved:
      NodeSim->setValue(NodeBar->value() / 1000.0);
      if (NodeBar->value() < LinkBar->value()) setLink(NodeBar->value() / 1000.0);
      recount();
      break;
    case LinkBarMoved:
      LinkSim->setValue(LinkBar->value() / 1000.0);
      if (LinkBar->value() > NodeBar->value()) setNode(LinkBar->value() / 1000.0);
      recount();
      break;
    case LinkCount: {
      setLink(SearchLinkThreshold(m, dest, LinkCountSpin->value(), lvl, NodeSim->value()));
      NodeCountSpin->setValue(SelectBlocks(m, dest, lvl, NodeSim->value()));
      break;
    }
    case NodeCount: {
      // The node threshold that yields the wanted node count; the link count is recomputed at it,
      // and the link threshold is lowered to it when higher.
      const double t = SearchNodeThreshold(m, dest, NodeCountSpin->value(), lvl);
      LinkCountSpin->setValue(SelectLinks(m, dest, lvl, direct, t, LinkSim->value()));
      setNode(t);
      if (LinkSim->value() > t) setLink(t);
      break;
    }
    case Option:
      recount();
      break;
  }
}

// Walks backwards so takeItem does not shift rows still to be visited; moved items are therefore
// appended in reverse order. first ends as the lowest selected row, and the item now at that row
// (or the last one) is selected. Example: rows 2 and 5 of 7 move as 5 then 2, and row 2 of the
// remaining 5 is selected.
void TDualListDlg::moveSelected(QListWidget* from, QListWidget* to) {
  int first = -1;
  for (int k = from->count() - 1; k >= 0; --k)
    if (from->item(k)->isSelected()) {
      first = k;
      to->addItem(from->takeItem(k));
    }
  if (first < 0) return;
  from->setFocus();
  from->clearSelection();
  if (from->count() > 0) from->item(std::min(first, from->count() - 1))->setSelected(true);
  RefreshButtons();
}

void TDualListDlg::IncludeClick() {
  moveSelected(SourceList, DestList);
  UpdateInfo(Option);
}

void TDualListDlg::ExcludeClick() {
  moveSelected(DestList, SourceList);
  UpdateInfo(Option);
}

void TDualListDlg::SearchEntered() {
  // An exact match after trimming, ignoring case. Only the first match is selected in the source,
  // but every match in the destination.
  const QString wanted = SearchBox->text().trimmed().toUpper();
  if (QListWidgetItem* i = SourceList->currentItem()) i->setSelected(false);
  if (QListWidgetItem* i = DestList->currentItem()) i->setSelected(false);
  for (int k = 0; k < SourceList->count(); ++k)
    if (SourceList->item(k)->text().toUpper() == wanted) {
      SourceList->item(k)->setSelected(true);
      SourceList->setCurrentRow(k, QItemSelectionModel::NoUpdate);
      break;
    }
  for (int k = 0; k < DestList->count(); ++k)
    if (DestList->item(k)->text().toUpper() == wanted) DestList->item(k)->setSelected(true);
  SearchBox->clear();
}

void TDualListDlg::ApplyClick() {
  // The model picks the new words from the destination, level, direct rule and both thresholds.
  // The diagram is rebuilt and laid out, and the dialog stays open.
  guarded([&] {
    diagram_->model.SelectNewWords(destination(), level(), directRule(), NodeSim->value(),
                                   LinkSim->value());
  });
  diagram_->redraw();
  diagram_->selectGraph();
  diagram_->RefreshButtons();
}

// ---- TEditBlocksDlg ----------------------------------------------------------------------------

TEditBlocksDlg::TEditBlocksDlg(TDiagramDlg* diagram) : QDialog(diagram), diagram_(diagram) {
  setObjectName(QStringLiteral("EditBlocksDlg"));
  setWindowTitle(tr("Edit blocks and links"));
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  auto* blocksPage = new QWidget;
  auto* grid = new QGridLayout(blocksPage);
  const QString titles[] = {tr("Targets"), tr("Level 1"), tr("Level 2")};
  // One group each for targets, level 1 and level 2 blocks. A new colour waits for Apply, while a
  // new font is applied at once.
  for (int g = 0; g < 3; ++g) {
    auto* box = new QGroupBox(titles[g], blocksPage);
    auto* bl = new QHBoxLayout(box);
    ColorBtn[g] = tool("ColorBtn", tr("Color"), box);
    ColorBtn[g]->setObjectName(QStringLiteral("ColorBtn%1").arg(g));
    Shape[g] = new QComboBox(box);
    Shape[g]->setObjectName(QStringLiteral("Shape%1").arg(g));
    Shape[g]->addItems(shapeTexts());
    Size[g] = new QSpinBox(box);
    Size[g]->setObjectName(QStringLiteral("Size%1").arg(g));
    Size[g]->setRange(1, 300);
    auto* font = tool("FontBtn", tr("Font"), box);
    bl->addWidget(ColorBtn[g]);
    bl->addWidget(Shape[g]);
    bl->addWidget(Size[g]);
    bl->addWidget(font);
    grid->addWidget(box, g, 0);
    connect(ColorBtn[g], &QToolButton::clicked, this, [this, g] {
      BlockStyle* s[] = {&styles().targets, &styles().level1, &styles().level2};
      const QColor c = QColorDialog::getColor(s[g]->color, this);
      if (c.isValid()) s[g]->color = c;
    });
    connect(font, &QToolButton::clicked, this, [this, g] {
      BlockStyle* s[] = {&styles().targets, &styles().level1, &styles().level2};
      bool ok = false;
      const QFont f = QFontDialog::getFont(&ok, s[g]->font(), this);
      if (ok) s[g]->setFont(f);
      ApplyChanges();
    });
  }
  tabs->addTab(blocksPage, tr("Edit Blocks"));
  auto* linksPage = new QWidget;
  auto* ll = new QHBoxLayout(linksPage);
  SampleFont = new QLabel(tr("Sample font"), linksPage);
  LinkStyle = new QComboBox(linksPage);
  LinkStyle->setObjectName(QStringLiteral("LinkStyle"));
  LinkStyle->addItems(lineStyleTexts());
  auto* linkFont = tool("LinkFontBtn", tr("Font"), linksPage);
  ll->addWidget(SampleFont);
  ll->addWidget(LinkStyle);
  ll->addWidget(linkFont);
  tabs->addTab(linksPage, tr("Edit Links"));
  layout->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton(tr("Apply"), this);
  apply->setObjectName(QStringLiteral("ApplyBtn"));
  auto* close = new QPushButton(tr("Close"), this);
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(linkFont, &QToolButton::clicked, this, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, SampleFont->font(), this);
    if (ok) {
      SampleFont->setFont(f);
      styles().links.setFont(f);
    }
    ApplyChanges();
  });
  connect(apply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
  connect(close, &QPushButton::clicked, this, [this] { accept(); });
  toControls();
}

TEditBlocksDlg::~TEditBlocksDlg() {
  // The styles are saved when the dialog is destroyed; a settings file that fails to write is
  // ignored.
  try {
    styles().SaveSettings(programFolders().ProgramIniFile);
  } catch (const std::exception&) {
    // a settings file that cannot be written keeps the old styles
  }
}

DiagramStyles& TEditBlocksDlg::styles() { return diagram_->model.styles; }

// Loads the shape, size, link style and link font of the current styles into the controls.
void TEditBlocksDlg::toControls() {
  const BlockStyle* s[] = {&styles().targets, &styles().level1, &styles().level2};
  for (int g = 0; g < 3; ++g) {
    Shape[g]->setCurrentIndex(s[g]->shape);
    Size[g]->setValue(s[g]->size);
  }
  LinkStyle->setCurrentIndex(styles().linkStyle);
  SampleFont->setFont(styles().links.font());
}

void TEditBlocksDlg::ApplyChanges() {
  // Copies the controls into the styles, then restyles each block by the first group its text
  // belongs to (targets before level 1 before level 2). Blocks in no group keep their look. Shapes
  // 0, 2 and 3 are kept and any other becomes the circle. Every link gets the link font, size and
  // style.
  BlockStyle* s[] = {&styles().targets, &styles().level1, &styles().level2};
  for (int g = 0; g < 3; ++g) {
    s[g]->shape = Shape[g]->currentIndex();
    s[g]->size = Size[g]->value();
  }
  styles().linkStyle = LinkStyle->currentIndex();
  LinkDiagram& m = diagram_->model;
  for (DiagramBlock& b : m.blocks) {
    const int g = m.Targets.contains(b.text)       ? 0
                  : m.Level1Items.contains(b.text) ? 1
                  : m.Level2Items.contains(b.text) ? 2
                                                   : -1;
    if (g < 0) continue;
    b.width = b.height = s[g]->size;
    b.shape = s[g]->shape == 0 || s[g]->shape == 2 || s[g]->shape == 3 ? s[g]->shape : 1;
    b.color = s[g]->color;
    b.font = s[g]->font();
    b.fontColor = s[g]->fontColor;
  }
  for (DiagramLink& l : m.links) {
    l.font = styles().links.font();
    l.fontSize = styles().links.fontSize;
    l.penStyle = styles().linkStyle;
  }
  diagram_->redraw();
}

// ---- TEditBlockDlg -----------------------------------------------------------------------------

TEditBlockDlg::TEditBlockDlg(TDiagramDlg* diagram) : QDialog(diagram), diagram_(diagram) {
  setObjectName(QStringLiteral("EditBlockDlg"));
  setWindowTitle(tr("Edit selected items"));
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  auto* nodes = new QWidget;
  auto* nl = new QHBoxLayout(nodes);
  nl->addWidget(new QLabel(tr("Size:"), nodes));
  NodeSize = new QSpinBox(nodes);
  NodeSize->setObjectName(QStringLiteral("NodeSize"));
  NodeSize->setRange(1, 300);
  nl->addWidget(NodeSize);
  NodeShape = new QComboBox(nodes);
  NodeShape->setObjectName(QStringLiteral("NodeShape"));
  NodeShape->addItems(shapeTexts());
  nl->addWidget(NodeShape);
  NodeColor = tool("NodeColor", tr("Color:"), nodes);
  nl->addWidget(NodeColor);
  auto* nodeFontBtn = tool("NodeFont", tr("Font"), nodes);
  nl->addWidget(nodeFontBtn);
  Pages->addTab(nodes, tr("Nodes"));
  auto* linksPage = new QWidget;
  auto* ll = new QHBoxLayout(linksPage);
  ll->addWidget(new QLabel(tr("Size:"), linksPage));
  LinkSize = new QSpinBox(linksPage);
  LinkSize->setObjectName(QStringLiteral("LinkSize"));
  LinkSize->setRange(1, 40);
  ll->addWidget(LinkSize);
  LinkColor = tool("LinkColor", tr("Color:"), linksPage);
  ll->addWidget(LinkColor);
  ll->addWidget(new QLabel(tr("Style:"), linksPage));
  LinkStyle = new QComboBox(linksPage);
  LinkStyle->setObjectName(QStringLiteral("LinkStyle"));
  LinkStyle->addItems(lineStyleTexts());
  ll->addWidget(LinkStyle);
  auto* linkFontBtn = tool("LinkFont", tr("Font"), linksPage);
  ll->addWidget(linkFontBtn);
  Pages->addTab(linksPage, tr("Links"));
  layout->addWidget(Pages);
  auto* close = new QPushButton(tr("Close"), this);
  layout->addWidget(close);
  connect(close, &QPushButton::clicked, this, [this] { accept(); });

  // Opening: the last selected block and link give the values.
  const LinkDiagram& m = diagram->model;
  bool anyBlock = false, anyLink = false;
  for (const DiagramBlock& b : m.blocks)
    if (b.selected) {
      anyBlock = true;
      NodeSize->setValue(int(std::nearbyint(b.width)));
      NodeShape->setCurrentIndex(b.shape);
      nodeColor = b.color;
      nodeFont = b.font;
    }
  for (std::size_t k = 0; k < m.links.size(); ++k)
    if (m.links[k].selected) {
      anyLink = true;
      LinkSize->setValue(int(std::nearbyint(m.links[k].width)));
      linkColor = m.links[k].color;
      linkFont = m.links[k].font;
      LinkStyle->setCurrentIndex(m.links[k].penStyle);
      recordedLinks.push_back(int(k));
    }
  // A tab is disabled when nothing of its kind is selected, and the dialog opens on the nodes tab
  // when a block is selected.
  Pages->setTabEnabled(0, anyBlock);
  Pages->setTabEnabled(1, anyLink);
  Pages->setCurrentIndex(anyBlock ? 0 : 1);
  // The recorded links are unselected so that their colour shows.
  for (int k : recordedLinks) diagram->model.links[std::size_t(k)].selected = false;
  // Set only after the controls are filled, so ApplyChanges ignores any change made while loading
  // them.
  ready_ = true;

  connect(NodeSize, &QSpinBox::valueChanged, this, [this] { ApplyChanges(); });
  connect(NodeShape, &QComboBox::currentIndexChanged, this, [this] { ApplyChanges(); });
  connect(LinkSize, &QSpinBox::valueChanged, this, [this] { ApplyChanges(); });
  connect(LinkStyle, &QComboBox::currentIndexChanged, this, [this] { ApplyChanges(); });
  connect(NodeColor, &QToolButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(nodeColor, this);
    if (c.isValid()) nodeColor = c;
    ApplyChanges();
  });
  connect(LinkColor, &QToolButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(linkColor, this);
    if (c.isValid()) linkColor = c;
    ApplyChanges();
  });
  connect(nodeFontBtn, &QToolButton::clicked, this, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, nodeFont, this);
    if (ok) nodeFont = f;
    ApplyChanges();
  });
  connect(linkFontBtn, &QToolButton::clicked, this, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, linkFont, this);
    if (ok) linkFont = f;
    ApplyChanges();
  });
}

// Blocks still flagged selected get every node value. Links come from recordedLinks, because they
// were unselected on opening. nodeColor and linkColor stay invalid when nothing of their kind was
// selected, and an invalid colour is never applied. A font without a point size keeps the link's
// old font size.
void TEditBlockDlg::ApplyChanges() {
  if (!ready_) return;
  LinkDiagram& m = diagram_->model;
  for (DiagramBlock& b : m.blocks)
    if (b.selected) {
      b.width = b.height = NodeSize->value();
      b.shape = NodeShape->currentIndex();
      if (nodeColor.isValid()) b.color = nodeColor;
      b.font = nodeFont;
    }
  for (int k : recordedLinks) {
    DiagramLink& l = m.links[std::size_t(k)];
    l.width = LinkSize->value();
    if (linkColor.isValid()) l.color = linkColor;
    l.font = linkFont;
    l.fontSize = linkFont.pointSize() > 0 ? linkFont.pointSize() : l.fontSize;
    l.penStyle = LinkStyle->currentIndex();
  }
  diagram_->redraw();
}

// ---- TSizingDlg --------------------------------------------------------------------------------

TSizingDlg::TSizingDlg(TDiagramDlg* diagram) : QDialog(diagram), diagram_(diagram) {
  setObjectName(QStringLiteral("SizingDlg"));
  // A frameless popup, which Qt closes when the user clicks outside it.
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  auto* grid = new QGridLayout(this);
  auto slider = [&](const char* name, const QString& label, int lo, int hi, int value, int row) {
    grid->addWidget(new QLabel(label, this), row, 0);
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setValue(value);
    grid->addWidget(s, row, 1);
    return s;
  };
  const LinkDiagram& m = diagram->model;
  NodeSlider = slider("NodeSlider", tr("Node:"), 1, 100, m.NodeSize, 0);
  NodeTextSlider = slider("NodeTextSlider", tr("Node Text:"), 3, 30, m.NodeTextSize, 1);
  LinkTextSlider = slider("LinkTextSlider", tr("Link Text:"), 3, 30, m.LinkTextSize, 2);
  // The link slider starts at 10, a width factor of 1.0, rather than at a saved value.
  LinkSlider = slider("LinkSlider", tr("Link:"), 1, 40, 10, 3);
  auto* close = tool("CloseBtn", QStringLiteral("X"), this);
  grid->addWidget(close, 0, 2);
  connect(close, &QToolButton::clicked, this, [this] { CloseClick(); });
  for (QSlider* s : {NodeSlider, NodeTextSlider, LinkTextSlider, LinkSlider})
    connect(s, &QSlider::valueChanged, this, [this, s] { SliderChanged(s); });
}

// All four values are copied into the model each time, but only the moved slider's property is
// applied to the blocks or links.
void TSizingDlg::SliderChanged(QSlider* changed) {
  LinkDiagram& m = diagram_->model;
  m.NodeSize = NodeSlider->value();
  m.NodeTextSize = NodeTextSlider->value();
  m.LinkTextSize = LinkTextSlider->value();
  m.LinkWidthFactor = LinkSlider->value() / 10.0;
  if (changed == NodeSlider) {
    for (DiagramBlock& b : m.blocks) {
      b.width = b.height = m.NodeSize;
      b.font.setPointSize(m.NodeTextSize);
    }
  } else if (changed == NodeTextSlider) {
    for (DiagramBlock& b : m.blocks) b.font.setPointSize(m.NodeTextSize);
  } else if (changed == LinkTextSlider) {
    for (DiagramLink& l : m.links) l.fontSize = m.LinkTextSize;
  } else if (changed == LinkSlider) {
    // Link widths are recomputed from the value rounded to three decimals, for example 0.12345 to
    // 0.123. A width of 0 becomes 1 and silver; any other width is drawn gray.
    for (DiagramLink& l : m.links) {
      l.width = m.GetEdgeSize(std::round(l.value * 1000) / 1000);
      if (l.width == 0) {
        l.width = 1;
        l.color = SilverColor();
      } else {
        l.color = GrayColor();
      }
    }
  }
  diagram_->redraw();
}

void TSizingDlg::CloseClick() {
  // Only the node, node text and link text sizes are saved; the link width factor is not.
  DiagramSizes s;
  s.nodeSize = NodeSlider->value();
  s.nodeTextSize = NodeTextSlider->value();
  s.linkTextSize = LinkTextSlider->value();
  try {
    s.write();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  accept();
}

// ---- TNetworkDlg --------------------------------------------------------------------------------

TNetworkDlg::TNetworkDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NetworkDlg"));
  setWindowTitle(tr("Network analysis"));
  settings_.read();
  auto* layout = new QVBoxLayout(this);
  MinimumLabel = new QLabel(this);
  MinimumLabel->setObjectName(QStringLiteral("MinimumLabel"));
  MinimumSlider = new QSlider(Qt::Horizontal, this);
  MinimumSlider->setObjectName(QStringLiteral("MinimumSlider"));
  // Range 0..500 with a page step of 2; NetworkData::SetPosition turns the position into
  // thresholds.
  MinimumSlider->setRange(0, 500);
  MinimumSlider->setPageStep(2);
  EdgeLabel = new QLabel(this);
  EdgeLabel->setObjectName(QStringLiteral("EdgeLabel"));
  layout->addWidget(MinimumLabel);
  layout->addWidget(MinimumSlider);
  layout->addWidget(EdgeLabel);
  RemoveIsolated = new QCheckBox(tr("Remove isolated nodes"), this);
  RemoveIsolated->setObjectName(QStringLiteral("RemoveIsolated"));
  RemoveIsolated->setChecked(settings_.removeIsolated);
  VisibleOnly = new QCheckBox(tr("Remove unclustered item (not visible in the dendrogram)"), this);
  VisibleOnly->setObjectName(QStringLiteral("VisibleOnly"));
  VisibleOnly->setChecked(settings_.visibleOnly);
  layout->addWidget(RemoveIsolated);
  layout->addWidget(VisibleOnly);
  auto* keywords = new QGroupBox(tr("Network of Keywords"), this);
  KeywordGroup = keywords;
  auto* kl = new QVBoxLayout(keywords);
  FrequencyWeight = new QRadioButton(tr("Frequency"), keywords);
  SimilarityWeight = new QRadioButton(tr("Similarity measure"), keywords);
  BothWeights = new QRadioButton(tr("Both"), keywords);
  FrequencyWeight->setObjectName(QStringLiteral("FrequencyWeight"));
  SimilarityWeight->setObjectName(QStringLiteral("SimilarityWeight"));
  BothWeights->setObjectName(QStringLiteral("BothWeights"));
  for (QRadioButton* r : {FrequencyWeight, SimilarityWeight, BothWeights}) kl->addWidget(r);
  (settings_.weight == 2   ? SimilarityWeight
   : settings_.weight == 3 ? BothWeights
                           : FrequencyWeight)
      ->setChecked(true);
  layout->addWidget(keywords);
  auto* cases = new QGroupBox(tr("Network of Cases"), this);
  CaseGroup = cases;
  auto* cl = new QVBoxLayout(cases);
  Attributes = new QListWidget(cases);
  Attributes->setObjectName(QStringLiteral("Attributes"));
  cl->addWidget(Attributes);
  layout->addWidget(cases);
  auto* buttons = new QHBoxLayout;
  RunBtn = new QPushButton(tr("Run"), this);
  RunBtn->setObjectName(QStringLiteral("RunBtn"));
  SaveBtn = new QPushButton(tr("Save"), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch();
  for (QPushButton* b : {RunBtn, SaveBtn, CancelBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // The result codes 1 run, 2 save and 0 cancel are what RunNetwork reads after exec.
  connect(RunBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(SaveBtn, &QPushButton::clicked, this, [this] { done(2); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(0); });
  connect(MinimumSlider, &QSlider::valueChanged, this, [this](int v) { SliderChanged(v); });
}

// Settings are saved when the dialog is destroyed. Ticked attributes are stored as a bracketed
// comma list such as [Age,Sex], but only when the list has entries.
TNetworkDlg::~TNetworkDlg() {
  settings_.removeIsolated = RemoveIsolated->isChecked();
  settings_.visibleOnly = VisibleOnly->isChecked();
  settings_.weight = SimilarityWeight->isChecked() ? 2 : BothWeights->isChecked() ? 3 : 1;
  settings_.position = MinimumSlider->value();
  QStringList ticked;
  for (int k = 0; k < Attributes->count(); ++k)
    if (Attributes->item(k)->checkState() == Qt::Checked) ticked << Attributes->item(k)->text();
  if (Attributes->count() > 0) settings_.variables = u'[' + ticked.join(u',') + u']';
  settings_.write();
}

void TNetworkDlg::fillAttributes() {
  // Strips the brackets and wraps the list in commas, so only whole names match. Example:
  // [Age,Sex] becomes ,Age,Sex, which contains ,Sex, but not ,Se,. A remembered name is ticked
  // only when some independent variables are chosen; chosen ones are ticked regardless of case.
  QString remembered = settings_.variables;
  if (remembered.size() >= 2) remembered = remembered.mid(1, remembered.size() - 2);
  remembered = u',' + remembered + u',';
  Attributes->clear();
  const QStringList& independent = programState().ChosenIndependentVariables;
  for (const QString& name : NetworkAttributeVariables()) {
    auto* item = new QListWidgetItem(name, Attributes);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool ticked = independent.contains(name, Qt::CaseInsensitive) ||
                        (!independent.isEmpty() && remembered.contains(u',' + name + u','));
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
  }
}

void TNetworkDlg::FormActivate() {
  // Shows the keyword or the case options by mode. Removing unclustered items needs single
  // clusters to be removed in the window.
  const bool caseMode = dendrogramWindow().options.caseMode;
  KeywordGroup->setVisible(!caseMode);
  CaseGroup->setVisible(caseMode);
  VisibleOnly->setEnabled(dendrogramWindow().removeSingleClusters);
  if (caseMode) fillAttributes();
  try {
    // A failed load is reported and leaves empty data, which disables Run and Save.
    data.Load(programFolders().WorkFolder);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    data = NetworkData{};
  }
  {
    // The value is set with signals blocked, then SliderChanged is called once, so the labels
    // refresh even when the value does not change.
    QSignalBlocker block(MinimumSlider);
    MinimumSlider->setValue(settings_.position);
  }
  SliderChanged(MinimumSlider->value());
}

void TNetworkDlg::SliderChanged(int position) {
  // Without network items nothing can be run or saved.
  if (data.n == 0) {
    RunBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
    return;
  }
  data.SetPosition(position);
  MinimumLabel->setText(data.MinimumText());
  EdgeLabel->setText(data.EdgeText());
  RunBtn->setEnabled(data.CanRun());
  SaveBtn->setEnabled(data.CanRun());
}

void TNetworkDlg::RunNetwork(int programId) {
  FormActivate();
  const int result = exec();
  // lastFile changes only after Run or Save; a failed write makes it empty.
  if (result == 1 || result == 2) lastFile = Write(programId, result == 2);
}

QString TNetworkDlg::Write(int programId, bool save) {
  // Only program 1 (Gephi, GEXF) and program 4 (NetDraw, VNA) are written.
  if (programId != 1 && programId != 4) {
    ShowMessageText(tr("Not available yet"));
    return {};
  }
  const bool gephi = programId == 1;
  QString file;
  // Save asks for a file and forces the right extension; Run writes a fixed file name in the work
  // folder.
  if (save) {
    file = interaction().chooseSaveFile(
        tr("Save"), programFolders().WorkFolder,
        gephi ? QStringLiteral("Gephi (*.gexf)|*.gexf") : QStringLiteral("Netdraw (*.vna)|*.vna"));
    if (file.isEmpty()) return {};
    file = WithExtension(file, gephi ? QStringLiteral(".gexf") : QStringLiteral(".vna"));
    if (gephi) WriteIniInteger(QStringLiteral("SNA"), QStringLiteral("Application"), 1);
  } else {
    file = programFolders().WorkFolder +
           (gephi ? QStringLiteral("Network.gexf") : QStringLiteral("network.vna"));
  }
  DendrogramWindowState& w = dendrogramWindow();
  NetworkWriteInput in;
  in.caseMode = w.options.caseMode;
  // Keyword networks can carry frequency, similarity or both; case networks always carry
  // similarity and never frequency.
  in.frequency = !in.caseMode && (FrequencyWeight->isChecked() || BothWeights->isChecked());
  in.similarity = in.caseMode || SimilarityWeight->isChecked() || BothWeights->isChecked();
  if (in.caseMode) {
    QStringList ticked;
    for (int k = 0; k < Attributes->count(); ++k)
      if (Attributes->item(k)->checkState() == Qt::Checked) ticked << Attributes->item(k)->text();
    in.variables = NetworkCaseVariables(ticked);
    const auto variables = in.variables;
    in.caseValues = [variables](const QString& label) {
      return NetworkCaseValues(variables, label);
    };
  } else {
    // In word mode each included item, trimmed, maps to three of its stored values, used as node
    // details in the network file.
    const FastStringList& items = runState().IncludedItems;
    for (int k = 0; k < items.Count(); ++k)
      in.itemInfo.insert(items.Strings(k).trimmed(),
                         {items.GetValue(k, 1), items.GetValue(k, 2), items.GetValue(k, 5)});
  }
  // ItemCluster is 1-based; item s of CROSSDAT.1 at [s - 1] here.
  for (int s = 1; s <= data.n; ++s)
    in.itemCluster.push_back(s < int(w.ItemCluster.size()) ? w.ItemCluster[std::size_t(s)] : 0);
  // Uses the program's cluster colour hook when set; otherwise a hue spaced by 47 degrees, so
  // cluster 3 gets hue 141.
  in.clusterColor = [](int c) {
    return cooccurrenceLinks().clusterColor ? cooccurrenceLinks().clusterColor(c)
                                            : QColor::fromHsv((c * 47) % 360, 200, 220);
  };
  QStringList removed;
  // Items of single-item clusters are dropped only when unclustered items are to be removed and
  // the window removes single clusters. Isolated nodes are dropped when their edge count is 0. The
  // list is sorted before it is handed to the writer.
  if (VisibleOnly->isChecked() && w.removeSingleClusters)
    removed += SingleClusterItems(data.NetworkItems, in.itemCluster);
  if (RemoveIsolated->isChecked())
    for (int s = 0; s < data.n; ++s)
      if (data.edgeCounts[std::size_t(s)] == 0) removed << data.NetworkItems[s];
  std::sort(removed.begin(), removed.end());
  in.removed = removed;
  try {
    // After writing a GEXF file, Gephi is started on it or its location is reported; a VNA file is
    // only reported. Write errors are shown and give an empty result.
    if (gephi) {
      WriteGexf(data, in, file);
      OpenInGephi(file);
    } else {
      WriteVna(data, in, file);
      ShowMessageText(tr("NetDraw runs on Windows only; the network was saved as %1").arg(file));
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return {};
  }
  return file;
}

}  // namespace vx
