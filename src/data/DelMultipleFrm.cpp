/*
 * A dialog lists every case of the data module as a checkable item and returns the record numbers
 * of the checked ones. The list is filled when the dialog is shown with FillOnActivate set.
 * Filling walks the records, builds each case's description afterwards and checks the case that
 * was current. CheckButtons keeps OK enabled only while a case is checked and puts the count in
 * the title.
 */
#include "data/DelMultipleFrm.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "data/CaseDescriptor.h"
#include "data/DataModule.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {
// Items that stand for a case carry this mark (the image index of the case items).
constexpr int kCaseItem = 3;
// Each item keeps its record number under kRecordRole and kCaseItem under kKindRole; only items of
// that kind are counted or returned.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
}  // namespace

TDelMultipleDlg::TDelMultipleDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DelMultipleDlg"));
  setWindowTitle(tr("Delete Cases"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  RecordList = new QTreeWidget(this);
  RecordList->setObjectName(QStringLiteral("RecordList"));
  RecordList->setHeaderHidden(true);
  RecordList->setRootIsDecorated(false);
  RecordList->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* all = new QAction(tr("Select all"), RecordList);
  all->setObjectName(QStringLiteral("Selectall1"));
  auto* none = new QAction(tr("Unselect all"), RecordList);
  none->setObjectName(QStringLiteral("Unselectall1"));
  RecordList->addAction(all);
  RecordList->addAction(none);
  connect(all, &QAction::triggered, this, [this] { SelectAll(true); });
  connect(none, &QAction::triggered, this, [this] { SelectAll(false); });
  layout->addWidget(RecordList, 1);
  auto* row = new QHBoxLayout;
  OkBtn = new QPushButton(tr("Ok"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  row->addStretch(1);
  row->addWidget(OkBtn);
  row->addWidget(CancelBtn);
  layout->addLayout(row);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(RecordList, &QTreeWidget::itemChanged, this, [this] { CheckButtons(); });
  connect(RecordList, &QTreeWidget::currentItemChanged, this, [this] { CheckButtons(); });
}

void TDelMultipleDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FillOnActivate) FillRecordList();
}

void TDelMultipleDlg::FillRecordList() {
  // Cleared first, so later shows keep the user's checks rather than refilling the list.
  FillOnActivate = false;
  interaction().setBusyCursor(true);
  TDM& dm = DM();
  // Blocks itemChanged while items are made and checked, so CheckButtons runs once at the end
  // instead of once per item.
  const QSignalBlocker block(RecordList);
  RecordList->clear();
  const int current = dm.GetRecordNum();
  // At least 1, so an empty table does not divide by zero in the progress; for example, 50 of 200
  // cases shows 25 %.
  const int total = std::max(1, dm.GetRecordCount());
  dm.DisableDataControls();
  QElapsedTimer sinceProgress;
  sinceProgress.start();
  int count = 0;
  std::vector<std::pair<int, QString>> cases;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    ++count;
    // Progress is shown at most once every 200 ms, not for each record.
    if (sinceProgress.elapsed() > 200) {
      interaction().showProgress(QStringLiteral("Reading"), false,
                                 int(std::lround(count * 100.0 / total)));
      sinceProgress.restart();
    }
    cases.emplace_back(dm.GetRecordNum(), QString());
  }
  // The descriptor moves the data module, so it is read once the walk is over.
  for (auto& [record, text] : cases) text = caseDescriptor().GetDesc(record, true);
  for (const auto& [record, text] : cases) {
    auto* item = new QTreeWidgetItem(RecordList, {text});
    item->setData(0, kRecordRole, record);
    item->setData(0, kKindRole, kCaseItem);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The case that was current before the walk starts out checked.
    item->setCheckState(0, record == current ? Qt::Checked : Qt::Unchecked);
  }
  interaction().showProgress(QStringLiteral("Creating record lists"), false, 100);
  // The walk and the descriptor move the cursor, so the case that was current is made current
  // again when its number is above 0.
  if (current > 0) dm.GoToRecord(current);
  dm.EnableDataControls();
  if (RecordList->topLevelItemCount() > 0) {
    RecordList->setCurrentItem(RecordList->topLevelItem(0));
    RecordList->scrollToItem(RecordList->topLevelItem(0));
  }
  CheckButtons();
  interaction().setBusyCursor(false);
  interaction().showProgress(QString(), false, 0);
}

void TDelMultipleDlg::CheckButtons() {
  int count = 0;
  for (int i = 0; i < RecordList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = RecordList->topLevelItem(i);
    if (item->data(0, kKindRole).toInt() == kCaseItem && item->checkState(0) == Qt::Checked)
      ++count;
  }
  // OK needs at least one checked case, and the title counts them, for example "Delete 3 case(s)".
  OkBtn->setEnabled(count > 0);
  setWindowTitle(QStringLiteral("Delete ") + QString::number(count) + QStringLiteral(" case(s)"));
}

void TDelMultipleDlg::SelectAll(bool checked) {
  {
    const QSignalBlocker block(RecordList);
    // The checks are set with signals off; the block ends with the inner scope, before the single
    // CheckButtons call.
    for (int i = 0; i < RecordList->topLevelItemCount(); ++i)
      RecordList->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
  CheckButtons();
}

// Returns the record numbers of the checked case items in list order, which is the order of the
// record walk.
std::vector<std::uint32_t> TDelMultipleDlg::checkedRecords() const {
  std::vector<std::uint32_t> records;
  for (int i = 0; i < RecordList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = RecordList->topLevelItem(i);
    if (item->data(0, kKindRole).toInt() == kCaseItem && item->checkState(0) == Qt::Checked)
      records.push_back(item->data(0, kRecordRole).toUInt());
  }
  return records;
}

}  // namespace vx
