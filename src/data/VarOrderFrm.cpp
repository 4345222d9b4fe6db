/*
 * Shows the variable names in a list that the user reorders. Up, Down and a drop on another item
 * all go through moveItem, which moves one item and keeps it current, so repeated clicks keep
 * moving the same variable. The caller fills the list with setVariables before exec and reads the
 * order back with variables() after an accepted close.
 */
#include "data/VarOrderFrm.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {
namespace {

// A list whose drops move the dragged item onto the item under the mouse, and nowhere else.
class OrderList final : public QListWidget {
 public:
  explicit OrderList(TVarOrderDlg* owner) : QListWidget(owner), owner_(owner) {
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
  }

 protected:
  // The drop is marked ignored so Qt's InternalMove does not move the item a second time; moveItem
  // does the move instead. from is the current row, which is the dragged item in this
  // single-selection list. A drop on empty space has no target and changes nothing.
  void dropEvent(QDropEvent* event) override {
    const int from = currentRow();
    QListWidgetItem* target = itemAt(event->position().toPoint());
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (target && from >= 0) owner_->moveItem(from, row(target));
  }

 private:
  TVarOrderDlg* owner_;
};

}  // namespace

TVarOrderDlg::TVarOrderDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Variable order"));
  setObjectName(QStringLiteral("VarOrderDlg"));
  setMinimumSize(260, 350);
  setSizeGripEnabled(true);

  ListOfCharts = new OrderList(this);
  ListOfCharts->setObjectName(QStringLiteral("ListOfCharts"));
  UpBtn = new QPushButton(tr("Up"), this);
  UpBtn->setObjectName(QStringLiteral("UpBtn"));
  DownBtn = new QPushButton(tr("Down"), this);
  DownBtn->setObjectName(QStringLiteral("DownBtn"));
  OKBtn = new QPushButton(tr("OK"), this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  HelpBtn = new QPushButton(tr("Help"), this);

  auto* side = new QVBoxLayout;
  side->addWidget(UpBtn);
  side->addWidget(DownBtn);
  side->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(ListOfCharts, 1);
  top->addLayout(side);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  connect(UpBtn, &QPushButton::clicked, this, &TVarOrderDlg::UpBtnClick);
  connect(DownBtn, &QPushButton::clicked, this, &TVarOrderDlg::DownBtnClick);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TVarOrderDlg::setVariables(const QStringList& names) {
  ListOfCharts->clear();
  ListOfCharts->addItems(names);
}

QStringList TVarOrderDlg::variables() const {
  QStringList names;
  for (int i = 0; i < ListOfCharts->count(); ++i) names << ListOfCharts->item(i)->text();
  return names;
}

void TVarOrderDlg::setPageColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
  // Without this, the palette's Window colour would not be painted as the dialog's background.
  setAutoFillBackground(true);
}

// The moved item always ends at row to. With A, B, C, moveItem(0, 2) takes A, which leaves B, C,
// and inserts it at 2, giving B, C, A. Rows out of range do nothing.
void TVarOrderDlg::moveItem(int from, int to) {
  if (from < 0 || to < 0 || from >= ListOfCharts->count() || to >= ListOfCharts->count()) return;
  if (from != to) ListOfCharts->insertItem(to, ListOfCharts->takeItem(from));
  ListOfCharts->setCurrentRow(to);
}

void TVarOrderDlg::UpBtnClick() {
  const int row = ListOfCharts->currentRow();
  // Moves only when the current item is also selected, so a current row that has been deselected
  // stays put.
  if (row > 0 && ListOfCharts->currentItem()->isSelected()) moveItem(row, row - 1);
}

void TVarOrderDlg::DownBtnClick() {
  const int row = ListOfCharts->currentRow();
  if (row >= 0 && row < ListOfCharts->count() - 1 && ListOfCharts->currentItem()->isSelected())
    moveItem(row, row + 1);
}

}  // namespace vx
