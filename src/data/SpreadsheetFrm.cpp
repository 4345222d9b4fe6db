/*
 * The spreadsheet editor dialog puts a table view over a SpreadsheetModel, with buttons and a
 * context menu for cut, copy, paste, alignment and Apply. The first show loads the model. Copy
 * records the copied rectangle and its type signature so that CheckButtons can judge whether the
 * clipboard fits at the current cell. Paste either pastes the clipboard as a block or repeats one
 * copied row into the selected rows. Apply writes the edits while a progress bar runs, and every
 * way of closing asks before pending changes are dropped.
 */
#include "data/SpreadsheetFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Drop-down lists for labelled and boolean columns; "<new value>" asks for a new label.
class ChoiceDelegate : public QStyledItemDelegate {
 public:
  ChoiceDelegate(SpreadsheetModel* model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}

  // A drop-down is built only for a column whose SheetColumn has choices; without a SheetColumn or
  // without choices, the default editor is used.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    const SheetColumn* c = model_->columnAt(index.column());
    if (!c || c->choices.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->addItems(c->choices);
    box->setMaxVisibleItems(30);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // findText gives -1 when the cell text is not one of the items, so the box then opens with
      // no item selected.
      box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) return QStyledItemDelegate::setModelData(editor, model, index);
    QString chosen = box->currentText();
    // Cancelling the query or entering only blanks leaves the cell as it was. Otherwise the
    // trimmed label is added to the column first, so that it is a known label when the cell takes
    // it.
    if (chosen == kNewValueItem) {
      const SheetColumn* c = model_->columnAt(index.column());
      QString label;
      if (!c ||
          !interaction().inputQuery(tr("Please enter value"), c->name + u':', label, false, 1) ||
          label.trimmed().isEmpty())
        return;  // the cell keeps its text
      model_->addLabel(index.column(), label.trimmed());
      chosen = label.trimmed();
    }
    model->setData(index, chosen, Qt::EditRole);
  }

 private:
  // The delegate has no Q_OBJECT of its own, so its texts are translated in the dialog's context.
  static QString tr(const char* text) {
    return QCoreApplication::translate("TSpreadsheetEditor", text);
  }
  SpreadsheetModel* model_;
};

}  // namespace

TSpreadsheetEditor::TSpreadsheetEditor(QWidget* parent) : QDialog(parent) {
  setObjectName("SpreadsheetEditor");
  setWindowTitle(tr("Spreadsheet Editor"));
  resize(800, 608);
  model_ = new SpreadsheetModel(this);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  // Each button shows its text also as its tooltip; Apply and Close get their own tooltips
  // afterwards.
  auto button = [&](const char* name, const QString& hint) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    b->setText(hint);
    b->setToolTip(hint);
    top->addWidget(b);
    return b;
  };
  SaveBtn2 = button("SaveBtn2", tr("Save table to disk"));
  PrintBtn2 = button("PrintBtn2", tr("Print table"));
  CutBtn = button("CutBtn", tr("Cut to clipboard"));
  CopyBtn = button("CopyBtn", tr("Copy to clipboard"));
  PasteBtn = button("PasteBtn", tr("Paste from clipboard"));
  top->addStretch();
  ApplyBtn = button("ApplyBtn", tr("Apply"));
  ApplyBtn->setToolTip(tr("Apply all changes"));
  BitBtn2 = button("BitBtn2", tr("Close"));
  BitBtn2->setToolTip(tr("Cancel all changes and exit"));
  layout->addLayout(top);

  AGrid = new QTableView(this);
  AGrid->setObjectName("AGrid");
  AGrid->setModel(model_);
  // The delegate is parented to the view, so it is deleted with it.
  AGrid->setItemDelegate(new ChoiceDelegate(model_, AGrid));
  AGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  AGrid->horizontalHeader()->setSectionsMovable(true);
  AGrid->horizontalHeader()->setDefaultSectionSize(100);
  AGrid->verticalHeader()->setDefaultSectionSize(20);
  AGrid->verticalHeader()->hide();
  // The view's own sorting stays off; header clicks go to the sectionClicked handler below, which
  // picks the order and sorts the model.
  AGrid->setSortingEnabled(false);
  AGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter routes the copy, cut and paste shortcuts to this dialog's handlers.
  AGrid->installEventFilter(this);
  layout->addWidget(AGrid, 1);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->hide();
  layout->addWidget(ProgressBar1);

  AdvPopupMenu1 = new QMenu(this);
  Cut1 = AdvPopupMenu1->addAction(tr("Cut"), this, &TSpreadsheetEditor::Cut1Click);
  Copy1 = AdvPopupMenu1->addAction(tr("Copy"), this, &TSpreadsheetEditor::Copy1Click);
  Paste1 = AdvPopupMenu1->addAction(tr("Paste"), this, &TSpreadsheetEditor::Paste1Click);
  QMenu* align = AdvPopupMenu1->addMenu(tr("Align"));
  // The model's alignment codes are 0 left, 1 right, 2 centre, so Center passes 2 and Right passes
  // 1.
  Left1 = align->addAction(tr("Left"), this, [this] { AlignSelected(0); });
  Center1 = align->addAction(tr("Center"), this, [this] { AlignSelected(2); });
  Right1 = align->addAction(tr("Right"), this, [this] { AlignSelected(1); });
  for (QAction* a : {Left1, Center1, Right1}) a->setCheckable(true);
  AdvPopupMenu1->addSeparator();
  Properties1 =
      AdvPopupMenu1->addAction(tr("Properties..."), this, &TSpreadsheetEditor::Properties1Click);
  Statistics1 = AdvPopupMenu1->addAction(tr("Statistics..."), this, [this] {
    // When the current column has no SheetColumn or no statistics hook is set, nothing happens.
    const SheetColumn* c = model_->columnAt(AGrid->currentIndex().column());
    if (c && dataWindowCommands().VariableStatistics)
      dataWindowCommands().VariableStatistics(c->name);
  });

  connect(AGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The buttons are checked first so the menu's actions match the current selection and
    // clipboard.
    CheckButtons();
    AdvPopupMenu1->popup(AGrid->viewport()->mapToGlobal(p));
  });
  connect(AGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    // A sort moves rows, not changes: the counter stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A second click on the ascending column sorts it descending; any other click sorts ascending.
    // For example, clicking column 3 three times gives ascending, descending, ascending.
    const Qt::SortOrder order =
        AGrid->horizontalHeader()->sortIndicatorSection() == column &&
                AGrid->horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    AGrid->horizontalHeader()->setSortIndicator(column, order);
    model_->sort(column, order);
    QApplication::restoreOverrideCursor();
  });
  connect(AGrid->horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int oldVisual, int newVisual) {
            // Copies are forgotten only when a column is carried into the copied range from before
            // its left edge or from after its right edge. Example: with columns 2..4 copied,
            // moving visual 1 to 3 forgets the copy, while moving 5 to 6 keeps it.
            if (copyLeft_ < 0) return;
            if ((oldVisual < copyLeft_ && newVisual >= copyLeft_) ||
                (oldVisual > copyRight_ && newVisual <= copyRight_))
              forgetCopy();
          });
  connect(SaveBtn2, &QPushButton::clicked, this, [this] {
    if (dataGridOutput().saveGrid) dataGridOutput().saveGrid(tr("Data table"), AGrid);
  });
  connect(PrintBtn2, &QPushButton::clicked, this, [this] {
    if (dataGridOutput().printGrid) dataGridOutput().printGrid(tr("Data table"), AGrid);
  });
  connect(CutBtn, &QPushButton::clicked, this, &TSpreadsheetEditor::Cut1Click);
  connect(CopyBtn, &QPushButton::clicked, this, &TSpreadsheetEditor::Copy1Click);
  connect(PasteBtn, &QPushButton::clicked, this, &TSpreadsheetEditor::Paste1Click);
  connect(ApplyBtn, &QPushButton::clicked, this, &TSpreadsheetEditor::ApplyBtnClick);
  connect(BitBtn2, &QPushButton::clicked, this, &TSpreadsheetEditor::BitBtn1Click);
  // The save and print buttons appear only when their output hooks are set.
  SaveBtn2->setVisible(bool(dataGridOutput().saveGrid));
  PrintBtn2->setVisible(bool(dataGridOutput().printGrid));
  Statistics1->setVisible(bool(dataWindowCommands().VariableStatistics));
  Properties1->setVisible(DataDlg() != nullptr);
}

void TSpreadsheetEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The cases are loaded on the first show only; later shows keep the model as it is.
  if (loadOnActivation_) {
    loadOnActivation_ = false;
    Loaddata();
  }
}

void TSpreadsheetEditor::Loaddata() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_->load();
  // Column 0 is the record number column.
  AGrid->setColumnWidth(0, 74);
  if (TDataDlg* window = DataDlg()) {
    // The widths the project window's grid shows, matched by field name.
    for (int c = 1; c < model_->columnCount(); ++c) {
      const int w = window->rememberedWidth(model_->columnAt(c)->name);
      if (w > 0) AGrid->setColumnWidth(c, w);
    }
  }
  const QFontMetrics metrics(AGrid->font());
  // A column with drop-down items is widened, never narrowed, to its widest item plus 12 pixels.
  // Example: a 90-pixel label in a 100-pixel column gives 102.
  for (int c = 1; c < model_->columnCount(); ++c) {
    int widest = 0;
    for (const QString& item : model_->columnAt(c)->choices)
      widest = std::max(widest, metrics.horizontalAdvance(item));
    if (widest > 0) AGrid->setColumnWidth(c, std::max(AGrid->columnWidth(c), widest + 12));
  }
  // UniqueConnection keeps repeated loads from connecting CheckButtons more than once.
  connect(AGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TSpreadsheetEditor::CheckButtons, Qt::UniqueConnection);
  QApplication::restoreOverrideCursor();
  CheckButtons();
}

// Gives the bounding rectangle of the selected cells, or of the current cell when nothing is
// selected, and returns false when there is neither. Example: selected cells (2,1) and (4,3) give
// top 2, bottom 4, left 1 and right 3.
bool TSpreadsheetEditor::selectionRect(int& top, int& left, int& bottom, int& right) const {
  const QModelIndexList cells =
      AGrid->selectionModel() ? AGrid->selectionModel()->selectedIndexes() : QModelIndexList();
  if (cells.isEmpty()) {
    const QModelIndex i = AGrid->currentIndex();
    if (!i.isValid()) return false;
    top = bottom = i.row();
    left = right = i.column();
    return true;
  }
  top = left = INT_MAX;
  bottom = right = -1;
  for (const QModelIndex& i : cells) {
    top = std::min(top, i.row());
    bottom = std::max(bottom, i.row());
    left = std::min(left, i.column());
    right = std::max(right, i.column());
  }
  return true;
}

void TSpreadsheetEditor::forgetCopy() {
  copyText_.clear();
  signature_.clear();
  // copyLeft_ at -1 means "no copy from this grid"; sectionMoved and Paste1Click test it.
  copyLeft_ = copyRight_ = copyTop_ = copyBottom_ = -1;
}

void TSpreadsheetEditor::Copy1Click() {
  int top, left, bottom, right;
  if (!selectionRect(top, left, bottom, right)) return;
  copyText_ = model_->copyText(top, left, bottom, right, &signature_);
  copyTop_ = top;
  copyBottom_ = bottom;
  copyLeft_ = left;
  copyRight_ = right;
  // The clipboard gets exactly copyText_, so CheckButtons can tell later whether it still holds
  // this copy.
  QApplication::clipboard()->setText(copyText_);
  CheckButtons();
}

void TSpreadsheetEditor::Cut1Click() {
  int top, left, bottom, right;
  if (!selectionRect(top, left, bottom, right)) return;
  // Stops when any column of the rectangle has no SheetColumn or is read-only.
  for (int c = left; c <= right; ++c) {
    const SheetColumn* col = model_->columnAt(c);
    if (!col || col->readOnly) return;  // "Cut" is off over read-only columns
  }
  // The copy comes first so the clipboard holds the cells' texts before they are emptied.
  Copy1Click();
  model_->cut(top, left, bottom, right);
}

void TSpreadsheetEditor::Paste1Click() {
  // CheckButtons may forget the copy when the clipboard has changed, and it sets Paste1's state.
  // The keyboard path reaches this handler without going through the menu.
  CheckButtons();
  if (!Paste1->isEnabled()) return;
  int top, left, bottom, right;
  if (!selectionRect(top, left, bottom, right)) return;
  const QString clip = QApplication::clipboard()->text();
  const bool single = top == bottom && left == right;
  const bool sameSize = copyLeft_ >= 0 && bottom - top == copyBottom_ - copyTop_ &&
                        right - left == copyRight_ - copyLeft_;
  QStringList refusedDates;
  // Repeating applies only when a single copied row from this grid meets a larger selection of
  // another size. repeatRow uses copyText_ rather than the clipboard, which CheckButtons has
  // ensured are equal; otherwise the copy was forgotten and the block path is taken.
  if (single || sameSize || copyLeft_ < 0 || copyTop_ != copyBottom_) {
    model_->pasteBlock(top, left, clip, &refusedDates);
  } else {
    // One copied row repeated into every selected row of its columns.
    QList<int> rows;
    // Only the rows whose cell in the copied row's first column is selected are filled.
    for (int r = top; r <= bottom; ++r)
      if (AGrid->selectionModel()->isSelected(model_->index(r, copyLeft_))) rows << r;
    model_->repeatRow(rows, copyLeft_, copyText_);
  }
  // Each refused date text is shown in its own message.
  for (const QString& text : refusedDates) ShowMessageText(text);
}

void TSpreadsheetEditor::CheckButtons() {
  int top = 0, left = 0, bottom = -1, right = -1;
  const bool selected = selectionRect(top, left, bottom, right);
  bool paste = true;
  // When the clipboard no longer matches the copy made here, its text came from elsewhere. Pasting
  // is then refused only if a column of the old copied range is read-only, and the old copy is
  // forgotten.
  if (!copyText_.isEmpty() && QApplication::clipboard()->text() != copyText_) {
    // Another program's text: paste unless a column copied from here was read-only.
    for (int c = copyLeft_; c <= copyRight_ && paste; ++c) {
      const SheetColumn* col = model_->columnAt(c);
      paste = !col || !col->readOnly;
    }
    forgetCopy();
  } else if (!copyText_.isEmpty()) {
    const QModelIndex current = AGrid->currentIndex();
    // For a copy made here, the block's row count comes from its rectangle; for example, rows 3..5
    // give 3, checked against the current cell. With no copy made here, pasting stays allowed.
    paste = current.isValid() &&
            IsPasteCompatible(signature_, copyBottom_ - copyTop_ + 1, current.row(),
                              current.column(), model_->rowCount(), model_->sheetColumns());
  }
  // With no selection, left 0 and right -1 skip the loop and Cut stays off; otherwise every column
  // needs a SheetColumn that is not read-only.
  bool cut = selected;
  for (int c = left; c <= right && cut; ++c) {
    const SheetColumn* col = model_->columnAt(c);
    cut = col && !col->readOnly;
  }
  Paste1->setEnabled(selected && paste);
  Cut1->setEnabled(cut);
  Copy1->setEnabled(selected);
  PasteBtn->setEnabled(Paste1->isEnabled());
  CutBtn->setEnabled(Cut1->isEnabled());
  CopyBtn->setEnabled(Copy1->isEnabled());
  const SheetColumn* col = model_->columnAt(AGrid->currentIndex().column());
  // Without a SheetColumn the check marks show centre, the model's default.
  const int a = col ? col->alignment : 2;
  Left1->setChecked(a == 0);
  Right1->setChecked(a == 1);
  Center1->setChecked(a == 2);
}

void TSpreadsheetEditor::AlignSelected(int alignment) {
  int top, left, bottom, right;
  if (!selectionRect(top, left, bottom, right)) return;
  // Every column of the selection rectangle gets the alignment, including columns outside the
  // selection's rows.
  for (int c = left; c <= right; ++c) model_->setAlignment(c, alignment);
  CheckButtons();
}

// Moves the project window's grid to the column whose field name matches the current column,
// keeping its current row, or row 0 when it has none.
void TSpreadsheetEditor::Properties1Click() {
  TDataDlg* window = DataDlg();
  const SheetColumn* col = model_->columnAt(AGrid->currentIndex().column());
  if (!window || !col || !window->gridModel()) return;
  DataGridModel* grid = window->gridModel();
  for (int c = 0; c < grid->columnCount(); ++c)
    if (grid->fieldName(c) == col->name) {
      const QModelIndex current = window->Datagrid->currentIndex();
      window->Datagrid->setCurrentIndex(grid->index(std::max(0, current.row()), c));
      return;
    }
}

void TSpreadsheetEditor::ApplyBtnClick() {
  ProgressBar1->setValue(0);
  ProgressBar1->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The share 0..1 becomes a percentage, and events are processed so that the bar repaints
    // during the write.
    model_->apply([this](double share) {
      ProgressBar1->setValue(int(share * 100));
      interaction().processEvents();
    });
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    ProgressBar1->hide();
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  QApplication::restoreOverrideCursor();
  ProgressBar1->hide();
  ShowFlashNotice(tr("Saved!"), 500);
}

bool TSpreadsheetEditor::confirmLosingChanges() {
  // True when nothing has changed or the user agrees to lose the changes.
  return model_->changeCount() == 0 || AskYesNo(tr("Do you want to lose all changes?"));
}

void TSpreadsheetEditor::BitBtn1Click() {
  if (!confirmLosingChanges()) return;
  // closing_ keeps the reject override from asking a second time once closing has begun.
  closing_ = true;
  QDialog::reject();
}

void TSpreadsheetEditor::reject() {
  // Escape and the title bar's close ask too: pending changes are never dropped silently.
  if (!closing_ && !confirmLosingChanges()) return;
  closing_ = true;
  QDialog::reject();
}

bool TSpreadsheetEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AGrid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy)) {
      Copy1Click();
      return true;
    }
    if (key->matches(QKeySequence::Cut)) {
      // Cut is only run when CheckButtons enables it; the key is consumed either way.
      CheckButtons();
      if (Cut1->isEnabled()) Cut1Click();
      return true;
    }
    if (key->matches(QKeySequence::Paste)) {
      Paste1Click();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void RunSpreadsheetEditor() {
  TDataDlg* window = DataDlg();
  // The current record is remembered and restored after the modal editor closes, only when its
  // number is positive.
  const int current = DM().GetRecordNum();
  TSpreadsheetEditor editor(window);
  editor.exec();
  if (current > 0) DM().GoToRecord(current);
}

}  // namespace vx
