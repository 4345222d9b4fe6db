/*
 * Edits up to three filter rows for a KWIC table, each a column, an operation and criteria, and
 * keeps them in the shared kwicFilterState so the next dialog opens with them. A row on a context
 * column takes free text under contains or does not contain; a row on a table column takes checked
 * values of that column under equals or does not equal. UpdateButtons resets any used row below an
 * unused one, shows the criteria widget that fits the column, and enables Apply only when every
 * used row is complete. The settling_ flag silences the change signals caused by setupRow, Clear
 * and restoreRows, so UpdateButtons does its work once afterwards.
 */
#include "kwic/KwicFilterFrm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vx {
namespace {

// Column list entries: 0 "<none>", 1..3 the contexts, 4.. the table's columns.
constexpr int kFirstTableColumn = 4;

}  // namespace

TKwicFilterDlg::TKwicFilterDlg(const KwicTable& table, QWidget* parent)
    : QDialog(parent), table_(table) {
  setObjectName(QStringLiteral("KwicFilterDlg"));
  setWindowTitle(tr("Filter KWIC table"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Column"), this), 0, 0);
  grid->addWidget(new QLabel(tr("Operation"), this), 0, 1);
  grid->addWidget(new QLabel(tr("Criteria"), this), 0, 2);
  QStringList columns{tr("<none>")};
  columns << KwicFilterContextEntries();
  // Table headings follow the context entries with the flag column left out, so a heading's combo
  // index need not equal its table column; setupRow therefore looks the column up by heading text.
  for (int c = 4; c < table_.columnCount(); ++c)
    if (c != table_.flagColumn()) columns << table_.heading(c);
  for (int r = 0; r < 3; ++r) {
    const QString n = QString::number(r + 1);
    Column[r] = new QComboBox(this);
    Column[r]->setObjectName("Column" + n);
    Column[r]->addItems(columns);
    Operator[r] = new QComboBox(this);
    Operator[r]->setObjectName("Operator" + n);
    Operator[r]->addItems({tr("Contains"), tr("Does not contain")});
    // No operation is chosen at first; UpdateButtons later picks the first entry.
    Operator[r]->setCurrentIndex(-1);
    Edit[r] = new QLineEdit(this);
    Edit[r]->setObjectName("Edit" + n);
    CriteriaList[r] = new QListWidget(this);
    CriteriaList[r]->setObjectName("CriteriaList" + n);
    CriteriaList[r]->setMaximumHeight(90);
    CriteriaList[r]->setVisible(false);
    auto* criteria = new QVBoxLayout;
    criteria->addWidget(Edit[r]);
    criteria->addWidget(CriteriaList[r]);
    grid->addWidget(Column[r], r + 1, 0);
    grid->addWidget(Operator[r], r + 1, 1);
    grid->addLayout(criteria, r + 1, 2);
    // activated fires only on a user choice, not on setCurrentIndex, so code that changes the
    // column calls setupRow itself.
    connect(Column[r], &QComboBox::activated, this, [this, r](int) { Column1Click(r); });
    connect(Operator[r], &QComboBox::currentIndexChanged, this, [this](int) { UpdateButtons(); });
    connect(Edit[r], &QLineEdit::textChanged, this, [this](const QString&) { UpdateButtons(); });
    connect(CriteriaList[r], &QListWidget::itemChanged, this,
            [this](QListWidgetItem*) { UpdateButtons(); });
  }
  layout->addLayout(grid);
  auto* match = new QHBoxLayout;
  MatchAll = new QRadioButton(tr("Match all"), this);
  MatchAll->setObjectName(QStringLiteral("MatchAll"));
  MatchAny = new QRadioButton(tr("Match Any"), this);
  MatchAny->setObjectName(QStringLiteral("MatchAny"));
  match->addWidget(MatchAll);
  match->addWidget(MatchAny);
  match->addStretch();
  layout->addLayout(match);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(tr("Clear"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  ApplyBtn = new QPushButton(tr("Apply"), this);
  ApplyBtn->setObjectName(QStringLiteral("ApplyBtn"));
  ApplyBtn->setDefault(true);
  CancelBtn = new QPushButton(tr("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addWidget(BitBtn1);
  buttons->addStretch();
  buttons->addWidget(ApplyBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(ApplyBtn, &QPushButton::clicked, this, &TKwicFilterDlg::ApplyBtnClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TKwicFilterDlg::BitBtn1Click);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  // What the first activation does: the stored rows back, "Match all" chosen.
  restoreRows();
  MatchAll->setChecked(true);
  UpdateButtons();
}

void TKwicFilterDlg::setupRow(int r) {
  // The caller's flag is restored at the end, so calls made while Clear or restoreRows hold
  // settling_ leave it set; meanwhile the signals from clearing and refilling reach UpdateButtons
  // and return at once.
  const bool settling = settling_;
  settling_ = true;
  CriteriaList[r]->clear();
  Operator[r]->clear();
  const int column = Column[r]->currentIndex();
  if (column >= kFirstTableColumn) {
    Operator[r]->addItems({tr("equals"), tr("does not equal")});
    // A heading not found gives -1 and leaves the value list empty, so that row can never make
    // Apply valid.
    const int tableColumn = table_.columnOfHeading(Column[r]->currentText());
    if (tableColumn >= 0)
      for (const QString& value : KwicColumnValues(table_, tableColumn)) {
        auto* item = new QListWidgetItem(value, CriteriaList[r]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
      }
  } else {
    Operator[r]->addItems({tr("contains"), tr("does not contain")});
  }
  // Reset to no operation, since the two operator lists differ in meaning.
  Operator[r]->setCurrentIndex(-1);
  settling_ = settling;
}

void TKwicFilterDlg::Column1Click(int row) {
  setupRow(row);
  UpdateButtons();
}

void TKwicFilterDlg::UpdateButtons() {
  if (settling_) return;
  settling_ = true;
  for (int r = 0; r < 2; ++r)
    if (Column[r]->currentIndex() <= 0 && Column[r + 1]->currentIndex() > 0) {
      Column[r + 1]->setCurrentIndex(0);
      setupRow(r + 1);
    }
  bool valid = true;
  for (int r = 0; r < 3; ++r) {
    const int column = Column[r]->currentIndex();
    const bool on = column > 0;
    Operator[r]->setEnabled(on);
    Edit[r]->setEnabled(on);
    CriteriaList[r]->setEnabled(on);
    Edit[r]->setVisible(column < kFirstTableColumn);
    CriteriaList[r]->setVisible(column >= kFirstTableColumn);
    // Picks the first operation for any row with none chosen, while settling_ still blocks the
    // resulting signal.
    if (Operator[r]->currentIndex() < 0 && Operator[r]->count() > 0)
      Operator[r]->setCurrentIndex(0);
    // Unused rows never block Apply; with all three unused Apply stays enabled, and ApplyBtnClick
    // then rejects.
    if (!on) continue;
    if (Operator[r]->currentIndex() < 0) valid = false;
    if (column < kFirstTableColumn && Edit[r]->text().trimmed().isEmpty()) valid = false;
    if (column >= kFirstTableColumn && checkedValues(r).isEmpty()) valid = false;
  }
  ApplyBtn->setEnabled(valid);
  settling_ = false;
}

QStringList TKwicFilterDlg::checkedValues(int r) const {
  QStringList values;
  for (int i = 0; i < CriteriaList[r]->count(); ++i)
    if (CriteriaList[r]->item(i)->checkState() == Qt::Checked)
      values << CriteriaList[r]->item(i)->text();
  return values;
}

QString TKwicFilterDlg::rowText(int r) const {
  const int column = Column[r]->currentIndex();
  // An unused row gives an empty string; otherwise heading TAB operation index TAB criteria, with
  // an unchosen operation (-1) stored as 0.
  if (column <= 0) return QString();
  const QString criteria =
      column >= kFirstTableColumn ? FormatKwicCriteriaList(checkedValues(r)) : Edit[r]->text();
  return Column[r]->currentText() + u'\t' +
         QString::number(std::max(0, Operator[r]->currentIndex())) + u'\t' + criteria;
}

void TKwicFilterDlg::SaveFilter() {
  KwicFilterState& state = kwicFilterState();
  // Unused rows are stored as empty strings, which restoreRows skips.
  for (int r = 0; r < 3; ++r) state.rows[r] = rowText(r);
  state.matchAll = MatchAll->isChecked();
}

void TKwicFilterDlg::ApplyBtnClick() {
  SaveFilter();
  // Because later rows are reset when an earlier one is unused, an unused first row means no row
  // is used, so the dialog is rejected after storing the empty rows.
  if (Column[0]->currentIndex() <= 0)
    reject();
  else
    accept();
}

void TKwicFilterDlg::BitBtn1Click() {
  settling_ = true;
  for (int r = 0; r < 3; ++r) {
    Column[r]->setCurrentIndex(0);
    setupRow(r);
    Edit[r]->clear();
    // The stored rows are cleared at once, so they stay cleared even if the dialog is then
    // cancelled.
    kwicFilterState().rows[r].clear();
  }
  settling_ = false;
  UpdateButtons();
}

void TKwicFilterDlg::restoreRows() {
  settling_ = true;
  const KwicFilterState& state = kwicFilterState();
  for (int r = 0; r < 3; ++r) {
    const QString& stored = state.rows[r];
    if (stored.isEmpty()) continue;
    const QString target = stored.section(u'\t', 0, 0);
    const int op = stored.section(u'\t', 1, 1).toInt();
    // section from 2 keeps everything after the second tab, so criteria holding tabs come back
    // whole.
    const QString criteria = stored.section(u'\t', 2);
    const int column = Column[r]->findText(target, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (column <= 0) continue;
    Column[r]->setCurrentIndex(column);
    setupRow(r);
    if (column < kFirstTableColumn) {
      Edit[r]->setText(criteria);
    } else {
      QString inner = criteria;
      // A leading '[' is dropped together with the last character before the values are parsed.
      if (inner.startsWith(u'[')) inner = inner.mid(1, inner.size() - 2);
      const QStringList values = ParseKwicCriteriaList(inner);
      for (int i = 0; i < CriteriaList[r]->count(); ++i)
        if (values.contains(CriteriaList[r]->item(i)->text()))
          CriteriaList[r]->item(i)->setCheckState(Qt::Checked);
    }
    // An out-of-range index leaves no operation chosen until UpdateButtons picks the first.
    if (op >= 0 && op < Operator[r]->count()) Operator[r]->setCurrentIndex(op);
  }
  settling_ = false;
}

}  // namespace vx
