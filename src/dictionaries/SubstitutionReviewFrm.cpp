/*
 * Builds the substitution review dialog and the small entry dialog it opens. The first tab shows
 * the engine's replacements parsed from the constructor's text; its context menu writes lexicon
 * exceptions, and its buttons pass the grid to the hooks for saving, printing, finding and
 * appending to the report. The second tab lists the lexicon file's lines and edits them through
 * AddLemmaException and the substitution editor. Lexicon edits go through only while mayEdit is
 * unset or returns true, and the list is first loaded on the first show, which FormActivate limits
 * to once per dialog.
 */
#include "dictionaries/SubstitutionReviewFrm.h"

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

#include "dictionaries/ChangeJournal.h"
#include "dictionaries/SubstitutionEdits.h"
#include "dictionaries/SubstitutionReview.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Refuses a typed blank.
class NoBlank : public QObject {
 public:
  using QObject::QObject;
  // Swallows each key press whose text is a single space, so neither word field takes a typed
  // blank; every other event goes on to the default handling.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == u" ")
      return true;
    return QObject::eventFilter(watched, event);
  }
};

QPushButton* substitutionReviewButton(QWidget* parent, QBoxLayout* row, const char* name,
                                      const QString& caption) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Auto-default is off so that Enter in a field does not press a button just because it has
  // focus.
  b->setAutoDefault(false);
  row->addWidget(b);
  return b;
}

}  // namespace

SubstitutionReviewHooks& substitutionReviewHooks() {
  static SubstitutionReviewHooks hooks;
  return hooks;
}

// A replaceable function-local runner that by default runs the dialog modally with exec; AddEntry
// calls through it, so the answer can be given without a modal loop.
std::function<int(QDialog&)>& exceptionDialogRunner() {
  static std::function<int(QDialog&)> run = [](QDialog& d) { return d.exec(); };
  return run;
}

TEnterExceptionDlg::TEnterExceptionDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("EnterExceptionDlg");
  setWindowTitle(tr("Add Substitution"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Original:"), this));
  FromS = new QLineEdit(this);
  FromS->setObjectName("FromS");
  layout->addWidget(FromS);
  layout->addWidget(new QLabel(tr("Replace with:"), this));
  ToS = new QLineEdit(this);
  ToS->setObjectName("ToS");
  layout->addWidget(ToS);
  auto* filter = new NoBlank(this);
  FromS->installEventFilter(filter);
  ToS->installEventFilter(filter);
  auto* row = new QHBoxLayout;
  row->addStretch();
  OKBtn = substitutionReviewButton(this, row, "OKBtn", tr("OK"));
  CancelBtn = substitutionReviewButton(this, row, "CancelBtn", tr("Cancel"));
  layout->addLayout(row);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TTestLemDLG::TTestLemDLG(const QString& transformations, QWidget* parent) : QDialog(parent) {
  setObjectName("TestLemDLG");
  setWindowTitle(tr("Substitutions"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  Pages->setObjectName("Pages");
  layout->addWidget(Pages);

  auto* first = new QWidget(Pages);
  auto* firstLayout = new QVBoxLayout(first);
  Grid1 = new QTableWidget(first);
  // The name the find window's search target 5 looks for.
  Grid1->setObjectName("TestGrid");
  Grid1->setColumnCount(5);
  Grid1->setHorizontalHeaderLabels(
      {tr("Original"), tr("Substituted"), tr("Length"), tr("Freq"), tr("Inverted")});
  Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Sorting stays off so each row index set while filling is the row the item stays in.
  Grid1->setSortingEnabled(false);
  const std::vector<TransformationRow> rows = TransformationRows(transformations);
  Grid1->setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const TransformationRow& r = rows[i];
    // The five cells for "RAN=RUN<TAB>3" read RAN, RUN, 3, 3 and NAR; length is the character
    // count of the original word.
    const QString cells[] = {r.original, r.substituted, QString::number(r.length), r.freq,
                             r.inverted};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == 2 || c == 3) item->setTextAlignment(Qt::AlignCenter);
      Grid1->setItem(i, c, item);
    }
  }
  Grid1->resizeColumnsToContents();
  // Fitting to content can give very wide columns for long words, so each one is capped at 600
  // pixels.
  for (int c = 0; c < 5; ++c) Grid1->setColumnWidth(c, std::min(Grid1->columnWidth(c), 600));
  Grid1->setContextMenuPolicy(Qt::CustomContextMenu);
  GridPopup = new QMenu(Grid1);
  QAction* keep = GridPopup->addAction(tr("Keep invariant"));
  keep->setObjectName("KeepInvariant1");
  QAction* substitute = GridPopup->addAction(tr("Substitute with..."));
  substitute->setObjectName("Substitutewith1");
  connect(keep, &QAction::triggered, this, &TTestLemDLG::KeepInvariantClick);
  connect(substitute, &QAction::triggered, this, &TTestLemDLG::SubstituteClick);
  GridPopup->addSeparator();
  QAction* find = GridPopup->addAction(tr("Find..."));
  find->setObjectName("Find1");
  connect(find, &QAction::triggered, this, &TTestLemDLG::FindClick);
  // Enabled states are worked out each time the menu opens: keep and substitute need a current row
  // and edit permission, and find needs the showFind hook.
  connect(GridPopup, &QMenu::aboutToShow, this, [this, keep, substitute, find] {
    const bool on = Grid1->currentRow() >= 0 && editable();
    keep->setEnabled(on);
    substitute->setEnabled(on);
    find->setEnabled(bool(substitutionReviewHooks().showFind));
  });
  connect(Grid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { GridPopup->popup(Grid1->viewport()->mapToGlobal(p)); });
  firstLayout->addWidget(Grid1);
  auto* firstButtons = new QHBoxLayout;
  SaveTableBtn = substitutionReviewButton(first, firstButtons, "SaveTableBtn", tr("Save table"));
  PrintTableBtn = substitutionReviewButton(first, firstButtons, "PrintTableBtn", tr("Print table"));
  KeepBtn = substitutionReviewButton(first, firstButtons, "KeepBtn", tr("Append table to report"));
  KeepBtn->setToolTip(tr("Append table to report") + '\n' +
                      tr("Press SHIFT key to edit/enter description"));
  connect(SaveTableBtn, &QPushButton::clicked, this, &TTestLemDLG::SaveTableClick);
  // A lambda calls it with the default null printer, since the bool argument of clicked does not
  // fit the QPrinter pointer parameter.
  connect(PrintTableBtn, &QPushButton::clicked, this, [this] { PrintTableClick(); });
  connect(KeepBtn, &QPushButton::clicked, this, &TTestLemDLG::KeepClick);
  firstButtons->addStretch();
  connect(substitutionReviewButton(first, firstButtons, "CloseBtn1", tr("Close editor")),
          &QPushButton::clicked, this, &QDialog::accept);
  firstLayout->addLayout(firstButtons);
  Pages->addTab(first, tr("Substituted Words"));
  // The replacement tab is disabled when the engine text held no non-blank line, and the second
  // tab is then shown first.
  Pages->setTabEnabled(0, !rows.empty());

  auto* second = new QWidget(Pages);
  auto* secondLayout = new QVBoxLayout(second);
  secondLayout->addWidget(new QLabel(tr("Manual Substitutions:"), second));
  ExList = new QListWidget(second);
  ExList->setObjectName("ExList");
  ExList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  secondLayout->addWidget(ExList);
  auto* secondButtons = new QHBoxLayout;
  AddBtn = substitutionReviewButton(second, secondButtons, "AddBtn", tr(" Add"));
  RemoveBtn = substitutionReviewButton(second, secondButtons, "RemoveBtn", tr(" Remove"));
  RemoveBtn->setToolTip(tr("Remove a substitution"));
  UndoBtn = substitutionReviewButton(second, secondButtons, "UndoBtn", tr("Undo"));
  UndoBtn->setToolTip(tr("Undo prior changes"));
  secondButtons->addStretch();
  connect(substitutionReviewButton(second, secondButtons, "CloseBtn2", tr("Close editor")),
          &QPushButton::clicked, this, &QDialog::accept);
  secondLayout->addLayout(secondButtons);
  InternalProcess = new QGroupBox(tr("Internal process:"), second);
  InternalProcess->setObjectName("InternalProcess");
  auto* process = new QVBoxLayout(InternalProcess);
  auto* processText = new QLabel(
      tr("A manual substitution overrides the lemmatization list. The texts are processed "
         "again with it at the next run of the analysis."),
      InternalProcess);
  processText->setWordWrap(true);
  process->addWidget(processText);
  secondLayout->addWidget(InternalProcess);
  Pages->addTab(second, tr("Substitution Process"));
  Pages->setCurrentIndex(rows.empty() ? 1 : 0);

  connect(AddBtn, &QPushButton::clicked, this, [this] { AddEntry(QString()); });
  connect(RemoveBtn, &QPushButton::clicked, this, &TTestLemDLG::RemoveClick);
  connect(UndoBtn, &QPushButton::clicked, this, &TTestLemDLG::UndoClick);
  // Remove needs a selected or current line, so each selection change re-evaluates the buttons.
  connect(ExList, &QListWidget::itemSelectionChanged, this, &TTestLemDLG::ResetButtons);
}

// FormActivate runs before the base handler, so the list is filled before the dialog appears.
void TTestLemDLG::showEvent(QShowEvent* event) {
  FormActivate();
  QDialog::showEvent(event);
}

// The body runs once per dialog: it loads the lexicon list, and the report button shows only when
// an append hook exists and reportOpen is set and returns true.
void TTestLemDLG::FormActivate() {
  if (activated_) return;
  activated_ = true;
  LoadList();
  const SubstitutionReviewHooks& hooks = substitutionReviewHooks();
  KeepBtn->setVisible(hooks.appendToReport && hooks.reportOpen && hooks.reportOpen());
}

void TTestLemDLG::LoadList() {
  ExList->clear();
  ExList->addItems(LoadLexiconLines());
  ResetButtons();
}

// Save and print follow whether their hooks are set. Add, Remove and Undo also need edit
// permission; Remove needs a selected or current line, and Undo needs a journal entry whose code
// ends in S.
void TTestLemDLG::ResetButtons() {
  const SubstitutionReviewHooks& hooks = substitutionReviewHooks();
  SaveTableBtn->setEnabled(bool(hooks.saveTable));
  PrintTableBtn->setEnabled(bool(hooks.printTable));
  const bool edit = editable();
  AddBtn->setEnabled(edit);
  RemoveBtn->setEnabled(edit && (!ExList->selectedItems().isEmpty() || ExList->currentRow() >= 0));
  UndoBtn->setEnabled(edit && CanUndoSubstitutions(changeJournal()));
}

QString TTestLemDLG::currentWord() const {
  const int row = Grid1->currentRow();
  return row >= 0 && Grid1->item(row, 0) ? Grid1->item(row, 0)->text() : QString();
}

// The word is upper-cased into the original field, and focus moves to the replacement when a word
// is given. A cancelled dialog or a blank original word stores nothing and returns false, while an
// empty replacement is stored as it is. The list is reloaded only after the first show, because
// FormActivate loads it then.
bool TTestLemDLG::AddEntry(const QString& word) {
  if (!editable()) return false;
  TEnterExceptionDlg entry(this);
  entry.FromS->setText(word.toUpper());
  if (!word.isEmpty()) entry.ToS->setFocus();
  if (exceptionDialogRunner()(entry) != QDialog::Accepted) return false;
  const QString from = entry.FromS->text().trimmed();
  const QString to = entry.ToS->text().trimmed();
  if (from.isEmpty()) return false;
  AddLemmaException(from, to);
  if (activated_) LoadList();
  return true;
}

// Stores the current grid word as its own replacement, then reloads the list so the new line
// appears.
void TTestLemDLG::KeepInvariantClick() {
  const QString word = currentWord();
  if (word.isEmpty() || !editable()) return;
  KeepWordInvariant(word);
  LoadList();
}

void TTestLemDLG::SubstituteClick() {
  const QString word = currentWord();
  if (!word.isEmpty()) AddEntry(word);
}

// Without a selection, only the current line is removed. Lines are handled from the last row up;
// the word before '=' is taken before each item is deleted, and all lexicon lines of that word are
// then removed and journaled as DS entries. A second line with the same word then finds nothing,
// and the false result is ignored.
void TTestLemDLG::RemoveClick() {
  if (!editable()) return;
  QList<QListWidgetItem*> chosen = ExList->selectedItems();
  if (chosen.isEmpty() && ExList->currentItem()) chosen << ExList->currentItem();
  std::sort(chosen.begin(), chosen.end(), [this](QListWidgetItem* a, QListWidgetItem* b) {
    return ExList->row(a) > ExList->row(b);
  });
  for (QListWidgetItem* item : chosen) {
    const QString word = LexiconWord(item->text());
    delete item;
    substitutionEditor().RemoveLemmaException(word, true);
  }
  ResetButtons();
}

// Shows the change list through showUndo when it is set, then reloads the lexicon lines that an
// undo may have changed.
void TTestLemDLG::UndoClick() {
  if (showUndo) showUndo();
  LoadList();
}

// Search target 5 of the find window: the lemmatization test grid.
void TTestLemDLG::FindClick() {
  if (const auto& show = substitutionReviewHooks().showFind) show(5);
}

void TTestLemDLG::SaveTableClick() {
  if (const auto& save = substitutionReviewHooks().saveTable)
    save(tr("Save lemmatization table"), Grid1);
}

// Returns false when no print hook is set; otherwise it returns the hook's own result.
bool TTestLemDLG::PrintTableClick(QPrinter* printer) {
  const auto& print = substitutionReviewHooks().printTable;
  return print && print(tr("Lemmatization table"), Grid1, printer);
}

void TTestLemDLG::KeepClick() {
  if (const auto& append = substitutionReviewHooks().appendToReport)
    append(tr("Lemmatization table"), Grid1);
}

}  // namespace vx
