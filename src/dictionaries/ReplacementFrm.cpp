/*
 * Edits the automatic-replacement list, pairs of a misspelled form and its replacement, in a
 * two-column grid that holds the working list. FormActivate loads the list from the autocorrect
 * file. Adds, edits, deletions, imports and transfers change only the grid and set modified_, and
 * only Save writes the file. Prompts for a pair, permission to change the model and the hand-over
 * to substitutions come through the shared ReplacementHost's callbacks, any of which may be unset.
 * Selected rows are taken in ascending order and removed from the bottom up, so indices stay
 * valid.
 */
#include "dictionaries/ReplacementFrm.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

const QString kFilter = QStringLiteral(
    "Automatic Replacement file (*.vprl)|*.vprl|Tab delimited file (*.tab;*.tsv)|*.tab;*.tsv");

// Makes a grid cell with centred text. appendRow gives every row both cells, which the readers
// below rely on.
QTableWidgetItem* centred(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

}  // namespace

// Created empty on first use and shared by every dialog.
ReplacementHost& replacementHost() {
  static ReplacementHost host;
  return host;
}

TReplacementDlg::TReplacementDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ReplacementDlg"));
  setWindowTitle(tr("Automatic Replacements"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  RGrid = new QTableWidget(0, 2, this);
  RGrid->setObjectName(QStringLiteral("RGrid"));
  RGrid->setHorizontalHeaderLabels({tr("MISSPELLED FORM"), tr("REPLACED WITH")});
  RGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  RGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  RGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RGrid->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(RGrid);
  auto* row = new QHBoxLayout;
  const auto button = [&](const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
  };
  AddBtn = button(tr("Add"), "AddBtn");
  EditBtn = button(tr("Edit"), "EditBtn");
  DeleteBtn = button(tr("Delete"), "DeleteBtn");
  ImportBtn = button(tr("Import..."), "ImportBtn");
  ExportBtn = button(tr("Export..."), "ExportBtn");
  SubstitutionBtn = button(tr("To Substitution"), "SubstitutionBtn");
  SaveBtn = button(tr("Save"), "SaveBtn");
  CloseBtn = button(tr("Close"), "CloseBtn");
  layout->addLayout(row);
  resize(640, 420);

  connect(RGrid, &QTableWidget::itemSelectionChanged, this, &TReplacementDlg::RefreshButtons);
  connect(AddBtn, &QPushButton::clicked, this, &TReplacementDlg::AddBtnClick);
  connect(EditBtn, &QPushButton::clicked, this, &TReplacementDlg::EditBtnClick);
  connect(DeleteBtn, &QPushButton::clicked, this, &TReplacementDlg::DeleteBtnClick);
  connect(ImportBtn, &QPushButton::clicked, this, &TReplacementDlg::ImportBtnClick);
  connect(ExportBtn, &QPushButton::clicked, this, &TReplacementDlg::ExportBtnClick);
  connect(SubstitutionBtn, &QPushButton::clicked, this, &TReplacementDlg::SubstitutionBtnClick);
  connect(SaveBtn, &QPushButton::clicked, this, &TReplacementDlg::SaveBtnClick);
  connect(CloseBtn, &QPushButton::clicked, this, &TReplacementDlg::CloseBtnClick);
}

void TReplacementDlg::FormActivate() {
  // Reloading the file discards any grid edits that were not saved.
  setRows(ReplacementRowsOf(ReadReplacementLines(AutocorrectFileName())));
  RGrid->resizeColumnsToContents();
  // Each column gets 24 pixels beyond its content, capped at 600.
  for (int c = 0; c < 2; ++c) RGrid->setColumnWidth(c, std::min(RGrid->columnWidth(c) + 24, 600));
  modified_ = false;
  RefreshButtons();
}

std::vector<ReplacementRow> TReplacementDlg::Rows() const {
  std::vector<ReplacementRow> rows;
  for (int r = 0; r < RGrid->rowCount(); ++r)
    rows.push_back({RGrid->item(r, 0)->text(), RGrid->item(r, 1)->text()});
  return rows;
}

void TReplacementDlg::setRows(const std::vector<ReplacementRow>& rows) {
  RGrid->setRowCount(0);
  for (const ReplacementRow& r : rows) appendRow(r.form, r.replacement);
}

void TReplacementDlg::appendRow(const QString& form, const QString& replacement) {
  const int r = RGrid->rowCount();
  RGrid->insertRow(r);
  RGrid->setItem(r, 0, centred(form));
  RGrid->setItem(r, 1, centred(replacement));
}

// Returns the first row whose form matches exactly, case included, or -1 when there is none.
int TReplacementDlg::rowOf(const QString& form) const {
  for (int r = 0; r < RGrid->rowCount(); ++r)
    if (RGrid->item(r, 0)->text() == form) return r;
  return -1;
}

std::vector<int> TReplacementDlg::selectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : RGrid->selectionModel()->selectedRows())
    rows.push_back(index.row());
  // Sorted ascending, so callers can remove rows from the back without shifting the indices still
  // to come.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TReplacementDlg::changed() {
  modified_ = true;
  RefreshButtons();
}

void TReplacementDlg::RefreshButtons() {
  const size_t selected = selectedRows().size();
  SaveBtn->setEnabled(modified_);
  AddBtn->setEnabled(true);
  DeleteBtn->setEnabled(selected > 0);
  EditBtn->setEnabled(selected == 1);
  // A missing permission callback counts as permission. The transfer also needs an addSubstitution
  // callback and a selection.
  const bool mayModify = !replacementHost().mayModifyModel || replacementHost().mayModifyModel();
  SubstitutionBtn->setEnabled(selected > 0 && mayModify && replacementHost().addSubstitution);
}

void TReplacementDlg::AddBtnClick() {
  QString from, to;
  // Without an askPair callback, or when the prompt is cancelled, nothing happens.
  if (!replacementHost().askPair || !replacementHost().askPair(from, to)) return;
  from = from.trimmed();
  to = to.trimmed();
  if (from.isEmpty()) return;
  // A new form is appended. An existing form with the same replacement is reported, and one with a
  // different replacement may be overwritten, e.g. "teh" -> "the" becoming "teh" -> "ten".
  const int existing = rowOf(from);
  if (existing < 0) {
    appendRow(from, to);
    changed();
    return;
  }
  const QString current = RGrid->item(existing, 1)->text();
  if (current == to) {
    ShowMessageText(tr("Substitution already exists!"));
    return;
  }
  if (AskYesNo(
          tr("Do you want to replace the following substitution: %1 -> %2").arg(from, current))) {
    RGrid->item(existing, 1)->setText(to);
    changed();
  }
}

void TReplacementDlg::EditBtnClick() {
  const std::vector<int> rows = selectedRows();
  if (rows.size() != 1) return;
  const int row = rows.front();
  QString from = RGrid->item(row, 0)->text();
  QString to = RGrid->item(row, 1)->text();
  if (!replacementHost().askPair || !replacementHost().askPair(from, to)) return;
  from = from.trimmed();
  to = to.trimmed();
  if (from.isEmpty()) return;
  const int other = rowOf(from);
  // Keeping the form, or renaming it to an unused one, edits the row in place. Renaming onto
  // another row's form overwrites that row's replacement and leaves the edited row as it was.
  if (other < 0 || other == row) {
    RGrid->item(row, 0)->setText(from);
    RGrid->item(row, 1)->setText(to);
    changed();
    return;
  }
  const QString current = RGrid->item(other, 1)->text();
  if (current == to) {
    ShowMessageText(tr("A substitution already exists!"));
    return;
  }
  if (AskYesNo(
          tr("Do you want to replace the following substitution: %1 -> %2").arg(from, current))) {
    RGrid->item(other, 1)->setText(to);
    changed();
  }
}

void TReplacementDlg::DeleteBtnClick() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty()) return;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) RGrid->removeRow(*it);
  changed();
}

void TReplacementDlg::ImportBtnClick() {
  const QString file = interaction().chooseOpenFile(tr("Import"), QString(), kFilter);
  if (file.isEmpty()) return;
  std::vector<ReplacementRow> rows = Rows();
  // The merge works on a copy of the rows, which then replaces the grid. Conflict row numbers
  // refer to that copy, which setRows lays out in the same order.
  const ReplacementImport outcome = MergeReplacementLines(rows, ReadReplacementLines(file));
  setRows(rows);
  // Only new items mark the list modified; a conflict does so only when the user accepts it below.
  if (outcome.added > 0) changed();
  ShowMessageText(tr("Importation resulted in %1 new item(s), %2 duplicate(s), and %3 conflicting "
                     "replacement(s)")
                      .arg(outcome.added)
                      .arg(outcome.duplicates)
                      .arg(outcome.conflicts.size()));
  if (outcome.conflicts.empty() || !AskYesNo(tr("Do you want to review conflicting replacements?")))
    return;
  for (const auto& [row, replacement] : outcome.conflicts) {
    const QString form = RGrid->item(row, 0)->text();
    const QString current = RGrid->item(row, 1)->text();
    if (AskYesNo(u'"' + form + u'"' + tr(" is currently being replaced by ") + u'"' + current +
                 u'"' + tr(". Do you want to replace it with ") + u'"' + replacement + u'"' +
                 tr(" instead?"))) {
      RGrid->item(row, 1)->setText(replacement);
      changed();
    }
  }
}

void TReplacementDlg::ExportBtnClick() {
  int entry = 1;
  QString file = interaction().chooseSaveFileEntry(tr("Export"), QString(), kFilter, entry);
  if (file.isEmpty()) return;
  // Passes 2 for the second filter entry (tab delimited) and 1 for any other choice.
  file = ReplacementExportName(file, entry == 2 ? 2 : 1);
  try {
    // Write failures arrive as exceptions and are only shown, and the grid stays as it is.
    WriteReplacementLines(file, ReplacementLinesOf(Rows()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TReplacementDlg::SubstitutionBtnClick() {
  ReplacementHost& host = replacementHost();
  if (!host.addSubstitution || (host.mayModifyModel && !host.mayModifyModel())) return;
  const std::vector<int> rows = selectedRows();
  if (rows.empty()) return;
  // Every selected pair is handed to the host before any row is removed, so the indices stay
  // valid. The pairs leave the autocorrect file only once it is saved.
  for (int row : rows)
    host.addSubstitution(RGrid->item(row, 0)->text(), RGrid->item(row, 1)->text());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) RGrid->removeRow(*it);
  changed();
}

void TReplacementDlg::SaveBtnClick() {
  try {
    WriteReplacementLines(AutocorrectFileName(), ReplacementLinesOf(Rows()));
    // modified_ is cleared only when the write succeeded.
    modified_ = false;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  RefreshButtons();
}

void TReplacementDlg::CloseBtnClick() {
  if (modified_ && AskYesNo(tr("Do you want to save changes?"))) SaveBtnClick();
  // Cleared even when saving failed or was declined, so the dialog closes without asking again.
  modified_ = false;
  accept();
}

}  // namespace vx
