/*
 * Shows a table of values as a grid whose cells carry a filled circle under a white number, in a
 * resizable dialog. LoadTable copies a BubbleTable into table_ and fillGrid mirrors it into BGrid.
 * FontSizeChanging then recomputes largest_ and thresholds_, and the grid's BubbleDelegate reads
 * them back through BubbleOf on every paint. Each editing command (flip, remove rows or columns,
 * colour) changes table_ first, then refills the grid and reruns FontSizeChanging so sizes and
 * thresholds match the new data. The picture for the clipboard, file, printer and report is built
 * by PrintBtnClick from table_ and layout_. Save, print, retrieval and report title text go
 * through the process-wide bubblePlotHooks.
 */
#include "charts/BubblePlotFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "data/ReportStore.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Column labels turned by 90 degrees.
class TurnedHeader : public QHeaderView {
 public:
  explicit TurnedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

 protected:
  // Draws the section frame through the base class with logical index -1, so it paints no label of
  // its own, then draws the header text itself, rotated to read bottom to top.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    painter->save();
    QHeaderView::paintSection(painter, rect, -1);
    const QString text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    // After moving the origin to the bottom-left corner and rotating by -90 degrees, x runs up the
    // section and y runs across it. The text box is therefore the section's height minus 4 pixels
    // long, starting 2 pixels above the bottom edge.
    painter->translate(rect.left(), rect.bottom());
    painter->rotate(-90);
    painter->drawText(QRect(2, 0, rect.height() - 4, rect.width()), Qt::AlignVCenter, text);
    painter->restore();
  }
  // Makes the header tall enough for the longest rotated label: if the widest label is 80 pixels
  // in the header font, the height becomes 92. With no model the height is just the 12-pixel
  // margin.
  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    int longest = 0;
    if (model())
      for (int c = 0; c < model()->columnCount(); ++c)
        longest = std::max(longest, fontMetrics().horizontalAdvance(
                                        model()->headerData(c, Qt::Horizontal).toString()));
    s.setHeight(longest + 12);
    return s;
  }
};

// A bubble under the white number of each cell.
class BubbleDelegate : public QStyledItemDelegate {
 public:
  explicit BubbleDelegate(TBubblePlotDlg* window) : QStyledItemDelegate(window), window_(window) {}
  // Fills the cell with white, or with the highlight colour when it is selected. A positive bubble
  // number from the dialog adds a bubble, drawn on an off-screen image of the cell's size in the
  // cell's own colour and then copied into place. The cell text is painted last, right-aligned 2
  // pixels from the edge, so it always lies over the bubble.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const QColor background =
        selected ? option.palette.color(QPalette::Highlight) : QColor(Qt::white);
    painter->fillRect(option.rect, background);
    const int bubble = window_->BubbleOf(index.row(), index.column());
    if (bubble > 0) {
      QImage square(option.rect.size(), QImage::Format_RGB32);
      square.fill(background);
      // The bubble is laid out in the image's own coordinates, origin at 0,0, not in the view's
      // coordinates.
      const QRect cell(0, 0, option.rect.width(), option.rect.height());
      DrawBubble(square, BubbleRect(cell, window_->CellSize(), bubble),
                 window_->Table().cellColor(index.row(), index.column()), background);
      painter->drawImage(option.rect.topLeft(), square);
    }
    painter->setPen(Qt::white);
    painter->drawText(option.rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter,
                      index.data().toString());
  }

 private:
  // The owning dialog, which is also the delegate's QObject parent, so it outlives the delegate.
  TBubblePlotDlg* window_;
};

// Makes a flat, auto-raised tool button with an object name, a tooltip and an icon from the
// parent's style.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint,
                        QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(hint);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// One hooks object for the whole process, made on first use and shared by every bubble dialog. Any
// member left empty turns its command into a no-op.
BubblePlotHooks& bubblePlotHooks() {
  static BubblePlotHooks hooks;
  return hooks;
}

// For example, bold Arial at 12 points gives " Arial Bold 12".
QString BubbleFontDescription(const QFont& font) {
  QString text = QLatin1Char(' ') + font.family() + QLatin1Char(' ');
  if (font.bold()) text += QStringLiteral("Bold ");
  if (font.italic()) text += QStringLiteral("Italic ");
  if (font.underline()) text += QStringLiteral("Underline ");
  return text + QString::number(font.pointSize());
}

// Builds the toolbar row, the title editor and the grid, then wires every control. The slider's
// starting value of 40 matches the cellSize_ default, so both agree before the first LoadTable.
TBubblePlotDlg::TBubblePlotDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BubblePlotDlg"));
  setWindowTitle(tr("Bubble Chart"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  FlipAxes = toolButton(this, "FlipAxes", tr("Flip axes"), QStyle::SP_BrowserReload);
  AppendChart2 =
      toolButton(this, "AppendChart2",
                 tr("Append chart to report\r\nPress SHIFT key to edit/enter description"),
                 QStyle::SP_FileDialogNewFolder);
  CopyChart = toolButton(this, "CopyChart", tr("Copy to clipboard"), QStyle::SP_DialogApplyButton);
  SaveBtn = toolButton(this, "SaveBtn", tr("Save chart"), QStyle::SP_DialogSaveButton);
  PrintBtn = toolButton(this, "PrintBtn", tr("Print chart"), QStyle::SP_FileDialogContentsView);
  OKBtn = new QPushButton(tr("Close"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  for (QToolButton* b : {FlipAxes, AppendChart2, CopyChart, SaveBtn, PrintBtn}) top->addWidget(b);
  auto* bubbles = new QGroupBox(tr("Bubbles"), this);
  auto* bubblesLayout = new QHBoxLayout(bubbles);
  FontSize = new QSlider(Qt::Horizontal, bubbles);
  FontSize->setObjectName(QStringLiteral("FontSize"));
  FontSize->setRange(20, 150);
  FontSize->setValue(40);
  bubblesLayout->addWidget(new QLabel(tr("Size:"), bubbles));
  bubblesLayout->addWidget(FontSize);
  auto* fonts = new QGroupBox(tr("Fonts"), this);
  auto* fontsLayout = new QHBoxLayout(fonts);
  TitleFontBtn = new QPushButton(tr("Change..."), fonts);
  TitleFontBtn->setObjectName(QStringLiteral("TitleFontBtn"));
  LabelFontBtn = new QPushButton(tr("Change..."), fonts);
  LabelFontBtn->setObjectName(QStringLiteral("LabelFontBtn"));
  FontStr1 = new QLabel(fonts);
  FontStr1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  FontStr2 = new QLabel(fonts);
  FontStr2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  fontsLayout->addWidget(new QLabel(tr("Title:"), fonts));
  fontsLayout->addWidget(TitleFontBtn);
  fontsLayout->addWidget(FontStr1);
  fontsLayout->addWidget(new QLabel(tr("Labels:"), fonts));
  fontsLayout->addWidget(LabelFontBtn);
  fontsLayout->addWidget(FontStr2);
  top->addWidget(bubbles);
  top->addWidget(fonts);
  top->addStretch();
  top->addWidget(OKBtn);
  layout->addLayout(top);

  TitleBox = new QPlainTextEdit(this);
  TitleBox->setObjectName(QStringLiteral("TitleBox"));
  TitleBox->setFrameStyle(QFrame::NoFrame);
  TitleBox->setMaximumHeight(60);
  layout->addWidget(TitleBox);
  BGrid = new QTableWidget(this);
  BGrid->setObjectName(QStringLiteral("BGrid"));
  // The grid takes ownership of the header, which replaces the stock horizontal header.
  BGrid->setHorizontalHeader(new TurnedHeader(BGrid));
  BGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BGrid->setItemDelegate(new BubbleDelegate(this));
  BGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(BGrid, 1);

  layout_.labelFont = QFont(QStringLiteral("Arial"));
  layout_.labelFont.setPixelSize(13);
  layout_.labelFont.setBold(true);
  layout_.titleFont = QFont(QStringLiteral("Arial"), 12);
  BGrid->horizontalHeader()->setFont(layout_.labelFont);
  BGrid->verticalHeader()->setFont(layout_.labelFont);
  BGrid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* menu = new QMenu(BGrid);
  Setcolor1 = menu->addAction(tr("Set color..."));
  Setcolor1->setObjectName(QStringLiteral("Setcolor1"));
  QMenu* remove = menu->addMenu(tr("Remove"));
  RemoveColumns = remove->addAction(tr("Selected column(s)"));
  RemoveColumns->setObjectName(QStringLiteral("Removecolumns1"));
  RemoveRows = remove->addAction(tr("Selected row(s)"));
  RemoveRows->setObjectName(QStringLiteral("RemoveRows"));
  QMenu* retrieve = menu->addMenu(tr("Retrieve"));
  retrieve->setObjectName(QStringLiteral("Retrieve1"));
  Documents1 = retrieve->addAction(tr("Documents..."));
  Paragraphs1 = retrieve->addAction(tr("Paragraphs..."));
  Sentences1 = retrieve->addAction(tr("Sentences..."));
  // The Retrieve submenu is enabled afresh each time the menu opens. It is available only for
  // tables that come from a crosstab and only while a retrieve hook is set.
  connect(BGrid, &QWidget::customContextMenuRequested, this, [this, menu, retrieve](QPoint p) {
    retrieve->setEnabled(table_.fromCrosstab && bool(bubblePlotHooks().retrieve));
    menu->popup(BGrid->viewport()->mapToGlobal(p));
  });

  // These two default pickers are public members, so other code can replace them. Each returns
  // false and leaves its argument untouched when the user cancels.
  chooseColor = [this](QColor& color) {
    const QColor chosen = QColorDialog::getColor(color, this);
    if (!chosen.isValid()) return false;
    color = chosen;
    return true;
  };
  chooseFont = [this](QFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, this);
    if (ok) font = chosen;
    return ok;
  };

  connect(FontSize, &QSlider::valueChanged, this, [this](int v) { FontSizeChanging(v); });
  connect(FlipAxes, &QToolButton::clicked, this, [this] { FlipAxesClick(); });
  connect(AppendChart2, &QToolButton::clicked, this, [this] { AppendChart2Click(); });
  connect(CopyChart, &QToolButton::clicked, this, [this] { CopyChartClick(); });
  // Saving and printing both use the same rendered picture and pass it to the hook, which does
  // nothing when no hook is set.
  connect(SaveBtn, &QToolButton::clicked, this, [this] {
    if (bubblePlotHooks().saveBitmap) bubblePlotHooks().saveBitmap(PrintBtnClick());
  });
  connect(PrintBtn, &QToolButton::clicked, this, [this] {
    if (bubblePlotHooks().printBitmap) bubblePlotHooks().printBitmap(PrintBtnClick());
  });
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Setcolor1, &QAction::triggered, this, [this] {
    // The colour dialog always opens on this fixed light blue, not on the current colour of the
    // selected cells.
    QColor color(166, 202, 240);
    if (chooseColor && chooseColor(color)) SetColor(color);
  });
  connect(RemoveColumns, &QAction::triggered, this, [this] { Removecolumns1Click(); });
  connect(RemoveRows, &QAction::triggered, this, [this] { RemoveRowsClick(); });
  connect(Documents1, &QAction::triggered, this, [this] { RetrieveClick(0); });
  connect(Paragraphs1, &QAction::triggered, this, [this] { RetrieveClick(1); });
  connect(Sentences1, &QAction::triggered, this, [this] { RetrieveClick(2); });
  // A group box emits no click unless it is checkable: its frame is watched instead.
  bubbles->setObjectName(QStringLiteral("GroupBox1"));
  bubbles->installEventFilter(this);
  connect(TitleFontBtn, &QPushButton::clicked, this, [this] {
    QFont font = layout_.titleFont;
    if (!chooseFont || !chooseFont(font)) return;
    layout_.titleFont = font;
    TitleBox->setFont(font);
    describeFonts();
  });
  // Besides restyling both headers, this reruns FontSizeChanging so section sizes and bubble
  // thresholds are set up again for the new label font.
  connect(LabelFontBtn, &QPushButton::clicked, this, [this] {
    QFont font = layout_.labelFont;
    if (!chooseFont || !chooseFont(font)) return;
    layout_.labelFont = font;
    BGrid->horizontalHeader()->setFont(font);
    BGrid->verticalHeader()->setFont(font);
    FontSizeChanging(cellSize_);
    describeFonts();
  });
  // Keeps table_.title in step with every edit, so PrintBtnClick and the report page always use
  // the text as it is shown.
  connect(TitleBox, &QPlainTextEdit::textChanged, this,
          [this] { table_.title = TitleBox->toPlainText(); });
  resize(760, 560);
}

// table_ is replaced before the title is put into TitleBox, so the textChanged write-back stores
// the same title again. With shrinkTitle, the title font may be reduced to suit the new title
// before it is shown. The sizes and thresholds are recomputed from the slider's current value.
void TBubblePlotDlg::LoadTable(const BubbleTable& table, bool shrinkTitle) {
  table_ = table;
  if (shrinkTitle) layout_.titleFont = ShrinkBubbleTitleFont(table_.title, layout_.titleFont);
  TitleBox->setFont(layout_.titleFont);
  TitleBox->setPlainText(table_.title);
  fillGrid();
  FontSizeChanging(FontSize->value());
  describeFonts();
}

// Rebuilds every grid item from table_. Column labels get a leading space and row labels a
// trailing space as padding in the headers only, and table_ itself keeps the bare labels. A row
// shorter than the column count leaves its missing cells empty, because QStringList::value returns
// an empty string out of range.
void TBubblePlotDlg::fillGrid() {
  BGrid->clear();
  BGrid->setRowCount(table_.rowCount());
  BGrid->setColumnCount(table_.columnCount());
  QStringList columns;
  for (const QString& c : table_.columnLabels) columns << u' ' + c;
  BGrid->setHorizontalHeaderLabels(columns);
  QStringList rows;
  for (const QString& r : table_.rowLabels) rows << r + u' ';
  BGrid->setVerticalHeaderLabels(rows);
  for (int r = 0; r < table_.rowCount(); ++r)
    for (int c = 0; c < table_.columnCount(); ++c)
      BGrid->setItem(r, c, new QTableWidgetItem(table_.cells[size_t(r)].value(c)));
  largest_ = LargestBubbleValue(table_);
}

// Applies one cell size to both axes and recomputes the thresholds from it and from a fresh
// largest value. It then repaints the viewport so every bubble is redrawn. The minimum section
// size is at most 20, so smaller sizes passed in directly are still honoured.
void TBubblePlotDlg::FontSizeChanging(int size) {
  cellSize_ = size;
  layout_.cellSize = size;
  BGrid->horizontalHeader()->setDefaultSectionSize(size);
  BGrid->verticalHeader()->setDefaultSectionSize(size);
  BGrid->horizontalHeader()->setMinimumSectionSize(std::min(size, 20));
  BGrid->verticalHeader()->setMinimumSectionSize(std::min(size, 20));
  BGrid->horizontalHeader()->updateGeometry();
  largest_ = LargestBubbleValue(table_);
  thresholds_ = ComputeBubbleThresholds(size, largest_);
  BGrid->viewport()->update();
}

// Gives 0, meaning no bubble, for a row outside the table, for a table whose largest value is not
// positive, and for a cell that does not parse as a number. A column past the end of its row reads
// as an empty string.
int TBubblePlotDlg::BubbleOf(int row, int column) const {
  if (row < 0 || row >= table_.rowCount() || largest_ <= 0) return 0;
  bool ok = false;
  const double v = BubbleCellValue(table_.cells[size_t(row)].value(column), &ok);
  return ok ? BubbleNumber(v, thresholds_) : 0;
}

void TBubblePlotDlg::describeFonts() {
  FontStr1->setText(BubbleFontDescription(layout_.titleFont));
  FontStr2->setText(BubbleFontDescription(layout_.labelFont));
}

// The table is flipped in table_ and the grid rebuilt, keeping the current cell size.
void TBubblePlotDlg::FlipAxesClick() {
  FlipBubbleTable(table_);
  fillGrid();
  FontSizeChanging(cellSize_);
}

// Gives the bounding box of all selected cells. With nothing selected the first values stay
// INT_MAX and the last stay -1, which callers test for. Selecting rows 1 and 4 only yields the
// span 1 to 4.
void TBubblePlotDlg::selectedSpan(int& firstRow, int& lastRow, int& firstColumn,
                                  int& lastColumn) const {
  firstRow = firstColumn = INT_MAX;
  lastRow = lastColumn = -1;
  for (const QModelIndex& i : BGrid->selectionModel()->selectedIndexes()) {
    firstRow = std::min(firstRow, i.row());
    lastRow = std::max(lastRow, i.row());
    firstColumn = std::min(firstColumn, i.column());
    lastColumn = std::max(lastColumn, i.column());
  }
}

// Colours are stored by row and column label pair, not by grid position, and in the settings-file
// colour form. Only a repaint follows, because no threshold depends on colour.
void TBubblePlotDlg::SetColor(const QColor& color) {
  for (const QModelIndex& i : BGrid->selectionModel()->selectedIndexes())
    table_.colors[BubbleTable::colorKey(table_.rowLabels.value(i.row()),
                                        table_.columnLabels.value(i.column()))] = ColorValue(color);
  BGrid->viewport()->update();
}

// Nothing happens when no cell is selected. Otherwise the whole selected row span is passed on.
void TBubblePlotDlg::RemoveRowsClick() {
  int r0, r1, c0, c1;
  selectedSpan(r0, r1, c0, c1);
  if (r1 < 0) return;
  RemoveBubbleRows(table_, r0, r1);
  fillGrid();
  FontSizeChanging(cellSize_);
}

void TBubblePlotDlg::Removecolumns1Click() {
  int r0, r1, c0, c1;
  selectedSpan(r0, r1, c0, c1);
  if (c1 < 0) return;
  RemoveBubbleColumns(table_, c0, c1);
  fillGrid();
  FontSizeChanging(cellSize_);
}

// Collects the distinct labels of the selected cells in order of first appearance. With 3 cells in
// one row, one item is sent along with up to 3 values. The unit is 0, 1 or 2, from the Documents,
// Paragraphs and Sentences commands. No call is made when nothing is selected.
void TBubblePlotDlg::RetrieveClick(int unit) {
  if (!table_.fromCrosstab || !bubblePlotHooks().retrieve) return;
  // Items are the crosstab's rows and values its columns, whichever way the plot is turned.
  QStringList items, values;
  for (const QModelIndex& i : BGrid->selectionModel()->selectedIndexes()) {
    QString item = table_.rowLabels.value(i.row()).trimmed();
    QString value = table_.columnLabels.value(i.column()).trimmed();
    if (table_.flipped) std::swap(item, value);
    if (!items.contains(item)) items << item;
    if (!values.contains(value)) values << value;
  }
  if (!items.isEmpty()) bubblePlotHooks().retrieve(items, values, unit);
}

// Works on a copy of layout_, adding label column width and label row height measured with the
// label font. The dialog's own layout_ is left unchanged.
QImage TBubblePlotDlg::PrintBtnClick() {
  BubblePictureLayout layout = layout_;
  layout.labelColumnWidth = BubbleLabelColumnWidth(table_, layout_.labelFont);
  layout.labelRowHeight = BubbleLabelRowHeight(table_, layout_.labelFont);
  return BubblePicture(table_, layout);
}

void TBubblePlotDlg::CopyChartClick() { QGuiApplication::clipboard()->setImage(PrintBtnClick()); }

// The group box is looked up by its object name on every event. The event is always passed on to
// QDialog, so it is never consumed here.
bool TBubblePlotDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      watched == findChild<QGroupBox*>(QStringLiteral("GroupBox1")))
    RemoveRowsClick();
  return QDialog::eventFilter(watched, event);
}

// The title parts are padded with empty strings to at least two, so both placeholders are filled
// even without a hook. A std::exception thrown while adding the page is reported in a message
// instead of leaving the handler.
void TBubblePlotDlg::AppendChart2Click() {
  QStringList parts =
      bubblePlotHooks().reportTitleParts ? bubblePlotHooks().reportTitleParts() : QStringList();
  while (parts.size() < 2) parts << QString();
  try {
    reportStores().AddBitmapPage(tr("Bubble plot of %1 for %2").arg(parts[0], parts[1]), QString(),
                                 false, PrintBtnClick());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace vx
