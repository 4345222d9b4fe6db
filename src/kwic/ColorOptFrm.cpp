/*
 * The colour dialog edits the shared item list in place: each grid row shows one item's name,
 * painted with the background and text colour codes stored in that item's columns. Picking a row
 * copies the cell's colours onto the FColor and BColor buttons. Choosing a colour on either button
 * writes the code into the current row, repaints it and reloads the buttons. Because edits go
 * straight into the list, they stay there even when the dialog is cancelled; OK only hands the
 * list to the save hook.
 */
#include "kwic/ColorOptFrm.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <cmath>
#include <exception>

#include "kwic/WordHighlight.h"
#include "services/F_StrLst.h"
#include "services/Messages.h"

namespace vx {
namespace {

// The "no colour" codes of the colour columns, and the window colour older files hold.
constexpr double kNoBackgroundColor = -1;
constexpr double kNoTextColor = 0;
constexpr double kWindowSystemColor = -16777211;
// Black is kept outside the RGB range, since 0 means "no text colour".
constexpr double kBlackTextColor = 16777216.0;

// Black has code 0, which would read as "no text colour", so it is written as kBlackTextColor;
// every other code is stored as it is, e.g. 255 stays 255.0.
double TextColorToColumn(int code) { return code == 0 ? kBlackTextColor : double(code); }
// Returns false and leaves `code` untouched for 0; kBlackTextColor turns back into 0, and any
// other value is rounded to the nearest integer.
bool TextColorFromColumn(double column, int& code) {
  if (column == kNoTextColor) return false;
  code = column == kBlackTextColor ? 0 : int(std::llround(column));
  return true;
}

// Packs red into the low byte, green into the next and blue into the third, e.g. (0, 0, 255) gives
// 16711680.
int toCode(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace

// One chooser is shared by every dialog for the program's life; while it is empty, the colour
// dialog is shown instead.
std::function<QColor(const QColor&)>& TColorDlg::colourChooser() {
  static std::function<QColor(const QColor&)> chooser;
  return chooser;
}

TColorDlg::TColorDlg(FastStringList& items, QWidget* parent) : QDialog(parent), items_(items) {
  setObjectName(QStringLiteral("ColorDlg"));
  setWindowTitle(tr("Color codes"));
  setSizeGripEnabled(true);
  auto* layout = new QGridLayout(this);
  ColorGrid = new QTableWidget(items.Count(), 1, this);
  ColorGrid->setObjectName(QStringLiteral("ColorGrid"));
  ColorGrid->horizontalHeader()->hide();
  ColorGrid->verticalHeader()->hide();
  ColorGrid->horizontalHeader()->setStretchLastSection(true);
  ColorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ColorGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  QFont bold(QStringLiteral("Arial"));
  bold.setBold(true);
  ColorGrid->setFont(bold);
  for (int row = 0; row < items.Count(); ++row) {
    ColorGrid->setItem(row, 0, new QTableWidgetItem(items[row]));
    paintRow(row);
  }
  layout->addWidget(ColorGrid, 0, 0, 4, 1);
  layout->addWidget(new QLabel(tr("Font:"), this), 0, 1);
  FColor = new QPushButton(tr("&Other"), this);
  FColor->setObjectName(QStringLiteral("FColor"));
  layout->addWidget(FColor, 0, 2);
  layout->addWidget(new QLabel(tr("Background:"), this), 1, 1);
  BColor = new QPushButton(tr("&Other"), this);
  BColor->setObjectName(QStringLiteral("BColor"));
  layout->addWidget(BColor, 1, 2);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton(tr("OK"), this);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  ClearBtn = new QPushButton(tr("Clear"), this);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(ClearBtn);
  layout->addLayout(buttons, 4, 0, 1, 3);

  const auto choose = [](const QColor& current) {
    if (colourChooser()) return colourChooser()(current);
    return QColorDialog::getColor(current);
  };
  // A cancelled choice comes back invalid and leaves the row as it was.
  connect(FColor, &QPushButton::clicked, this, [this, choose] {
    const QColor c = choose(FColor->palette().color(QPalette::ButtonText));
    if (c.isValid()) SetTextColour(c);
  });
  connect(BColor, &QPushButton::clicked, this, [this, choose] {
    const QColor c = choose(BColor->palette().color(QPalette::Button));
    if (c.isValid()) SetBackgroundColour(c);
  });
  connect(ColorGrid, &QTableWidget::currentCellChanged, this, [this] { loadButtons(); });
  connect(OkBtn, &QPushButton::clicked, this, &TColorDlg::OkBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(ClearBtn, &QPushButton::clicked, this, &TColorDlg::ClearBtnClick);
  resize(RememberedWidth() > 256 ? RememberedWidth() : 257, 400);
}

int& TColorDlg::RememberedWidth() {
  static int width = 257;
  return width;
}

// Every close goes through here, OK or Cancel, so the width is kept either way.
void TColorDlg::done(int result) {
  RememberedWidth() = width();
  QDialog::done(result);
}

void TColorDlg::paintRow(int row) {
  QTableWidgetItem* cell = ColorGrid->item(row, 0);
  if (!cell) return;
  const QColor window = ColorGrid->palette().color(QPalette::Base);
  const double background = items_.GetValue(row, kItemBackgroundColumn);
  // Older files hold the window colour for "no background".
  int text = 0;
  const bool hasText = TextColorFromColumn(items_.GetValue(row, kItemTextColumn), text);
  // A background of -1 or the window colour both show as the grid's base colour; a missing text
  // colour shows as black.
  cell->setBackground(background == kNoBackgroundColor || background == kWindowSystemColor
                          ? window
                          : ColourFromCode(int(std::llround(background)), window));
  cell->setForeground(hasText ? ColourFromCode(text, window) : QColor(Qt::black));
}

void TColorDlg::loadButtons() {
  const int row = ColorGrid->currentRow();
  if (row < 0) return;
  // Set while the buttons are repainted, so SetTextColour and SetBackgroundColour return without
  // writing anything during the reload.
  loading_ = true;
  QPalette p = FColor->palette();
  p.setColor(QPalette::ButtonText, ColorGrid->item(row, 0)->foreground().color());
  FColor->setPalette(p);
  p = BColor->palette();
  p.setColor(QPalette::Button, ColorGrid->item(row, 0)->background().color());
  BColor->setPalette(p);
  loading_ = false;
}

void TColorDlg::SetTextColour(const QColor& colour) {
  const int row = ColorGrid->currentRow();
  if (loading_ || row < 0) return;
  items_.SetValue(row, kItemTextColumn, TextColorToColumn(toCode(colour)));
  paintRow(row);
  loadButtons();
}

void TColorDlg::SetBackgroundColour(const QColor& colour) {
  const int row = ColorGrid->currentRow();
  if (loading_ || row < 0) return;
  // Backgrounds use -1 for "none", so a black background can be stored directly as code 0, unlike
  // text.
  items_.SetValue(row, kItemBackgroundColumn, toCode(colour));
  paintRow(row);
  loadButtons();
}

void TColorDlg::ClearBtnClick() {
  // Clears every row; the buttons keep the colours they showed until another row is chosen.
  for (int row = 0; row < items_.Count(); ++row) {
    items_.SetValue(row, kItemBackgroundColumn, kNoBackgroundColor);
    items_.SetValue(row, kItemTextColumn, kNoTextColor);
    paintRow(row);
  }
}

void TColorDlg::OkBtnClick() {
  try {
    // Without a save hook, OK closes without saving; a failing save shows its message and keeps
    // the dialog open.
    if (wordColourHooks().save) wordColourHooks().save(items_);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    return;
  }
  accept();
}

}  // namespace vx
