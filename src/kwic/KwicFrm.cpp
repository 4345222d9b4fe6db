/*
 * Builds and drives the keyword-in-context window. A toolbar picks the keyword list, context
 * delimiter and sort order, and a search fills the shared KWIC table through RunKwicSearch. The
 * grid shows that table through the row filter `rows_`, so every view row is mapped back with
 * `sourceRow` before it indexes `table().rows`. Choosing a grid row loads its document into the
 * memo and selects the occurrence whose context agrees with the row. A side outline tree groups
 * rows by the sort column, and choosing a node hides the other rows by setting each row's `hidden`
 * flag and refreshing the filter. The window can dock into a host page or float; `kwicHost()`
 * hooks decide which actions appear, and the `searching_`, `adjusting_` and `selectingNode_` flags
 * hold off reentrant updates.
 */
#include "kwic/KwicFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "data/DataModule.h"
#include "data/FieldEditor.h"
#include "data/ReportStore.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "frequencies/WordFrequencies.h"
#include "kwic/FieldEdFrm.h"
#include "kwic/KwicFilterFrm.h"
#include "kwic/KwicOutline.h"
#include "kwic/KwicPane.h"
#include "kwic/KwicSearch.h"
#include "kwic/KwicWin.h"
#include "kwic/TargetFrm.h"
#include "kwic/TargetValue.h"
#include "platform/HtmlCellDelegate.h"
#include "platform/KeywordMemo.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/GridHelpers.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Runs an optional bool hook, or returns `fallback` (false by default) when the hook is empty, so
// an unset host hook reads as "no" without a separate null check.
bool call(const std::function<bool()>& f, bool fallback = false) { return f ? f() : fallback; }

// Makes a stay-on-top floating window a normal one while a modal dialog shows.
class NormalWhileModal {
 public:
  // Reads the on-top flag before changing anything, so the destructor restores exactly the earlier
  // state; a window that was not on top is never touched. Used as a scoped guard around `exec()`
  // calls so the modal dialog does not open behind the floating window.
  explicit NormalWhileModal(QWidget* w)
      : w_(w), onTop_(w->windowFlags() & Qt::WindowStaysOnTopHint) {
    if (onTop_) setOnTop(false);
  }
  ~NormalWhileModal() {
    if (onTop_) setOnTop(true);
  }

 private:
  // In Qt, changing a window flag hides a visible top-level widget, so the window is shown again
  // only when it was visible before; a hidden window stays hidden.
  void setOnTop(bool on) {
    const bool visible = w_->isVisible();
    w_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) w_->show();
  }
  QWidget* w_;
  bool onTop_;
};

}  // namespace

// A function-local static gives one `KwicHost` shared by every caller and created on first use.
// Its members are hooks filled in from outside, and each use in this file checks a hook before
// calling it.
KwicHost& kwicHost() {
  static KwicHost host;
  return host;
}

// The order of construction matters: the model and row filter exist before the grid uses them, and
// `Splitter` gets its grid and memo before `buildOutline` moves it into the outline splitter.
TKwicDlg::TKwicDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("KwicDlg"));
  setWindowTitle(tr("Keyword-in-Context"));
  model_ = new KwicTableModel(this);
  // The grid shows `rows_`, not `model_`, so hidden or filtered rows drop out of the view and view
  // row numbers differ from table indexes.
  rows_ = new KwicRowFilter(model_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  buildBar();
  layout->addWidget(ScrollingBar(KwicBar, this));

  Splitter = new QSplitter(Qt::Vertical, this);
  KwicGrid = new QTableView(Splitter);
  KwicGrid->setObjectName(QStringLiteral("KwicGrid"));
  KwicGrid->setModel(rows_);
  // Cells carry HTML under `KwicHtmlRole`, which the delegate renders, so highlighted words keep
  // their markup in the grid.
  KwicGrid->setItemDelegate(new HtmlCellDelegate(KwicGrid, KwicHtmlRole));
  KwicGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  KwicGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  KwicGrid->setWordWrap(false);
  KwicGrid->verticalHeader()->setVisible(false);
  KwicGrid->verticalHeader()->setDefaultSectionSize(KwicGrid->fontMetrics().height() + 6);
  KwicGrid->horizontalHeader()->setStretchLastSection(false);
  connect(KwicGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { KwicGridSelectCell(current.row()); });
  connect(KwicGrid, &QTableView::doubleClicked, this,
          [this](const QModelIndex& index) { EditRowDocument(index.row()); });
  KwicMemo = new KeywordMemo(Splitter);
  KwicMemo->setObjectName(QStringLiteral("KwicMemo"));
  KwicMemo->setReadOnly(true);
  Splitter->addWidget(KwicGrid);
  Splitter->addWidget(KwicMemo);
  Splitter->setStretchFactor(0, 1);
  // The grid gets about 400 pixels and the memo 75, and stretch factor 1 gives any extra height to
  // the grid.
  Splitter->setSizes({400, 75});
  // Must run after both splitter children are added, because `buildOutline` reparents the whole
  // `Splitter` beside the outline tree.
  buildOutline(layout);

  KwicMemoPopup = new QMenu(this);
  KwicMemoPopup->setObjectName(QStringLiteral("KwicMemoPopup"));
  QAction* cut = KwicMemoPopup->addAction(tr("Cu&t"), KwicMemo, &QPlainTextEdit::copy);
  cut->setObjectName(QStringLiteral("Cut1"));
  QAction* copy = KwicMemoPopup->addAction(tr("&Copy"), KwicMemo, &QPlainTextEdit::copy);
  copy->setObjectName(QStringLiteral("Copy1"));
  QAction* paste = KwicMemoPopup->addAction(tr("&Paste"), KwicMemo, &QPlainTextEdit::paste);
  paste->setObjectName(QStringLiteral("Paste1"));
  KwicMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  // Enable states are recomputed each time the menu opens: the copy-type actions need a text
  // selection, and paste needs a writable memo, which stays disabled while the memo is read-only
  // as set above.
  connect(KwicMemo, &QWidget::customContextMenuRequested, this, [this, cut, copy, paste](QPoint p) {
    const bool selection = KwicMemo->textCursor().hasSelection();
    cut->setEnabled(selection);
    copy->setEnabled(selection);
    paste->setEnabled(!KwicMemo->isReadOnly());
    KwicMemoPopup->popup(KwicMemo->mapToGlobal(p));
  });

  KwicGridPopup = new QMenu(this);
  KwicGridPopup->setObjectName(QStringLiteral("KwicGridPopup"));
  ViewEdit1 = KwicGridPopup->addMenu(tr("View/Edit"));
  ViewEdit1->setObjectName(QStringLiteral("ViewEdit1"));
  RemoveMnu = KwicGridPopup->addAction(tr("Remove"), this, [this] { RemoveMnuClick(); });
  RemoveMnu->setObjectName(QStringLiteral("RemoveMnu"));
  EditMnu = KwicGridPopup->addAction(tr("Edit"), this, [this] { EditMnuClick(); });
  EditMnu->setObjectName(QStringLiteral("EditMnu"));
  KwicGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(KwicGrid, &QWidget::customContextMenuRequested, this, [this](QPoint p) {
    // A right click first makes the clicked row current, so `KwicGridPopupPopup` builds its
    // entries for that row; a click on empty space keeps the earlier current row.
    if (const QModelIndex at = KwicGrid->indexAt(p); at.isValid()) KwicGrid->setCurrentIndex(at);
    KwicGridPopupPopup();
    KwicGridPopup->popup(KwicGrid->viewport()->mapToGlobal(p));
  });
  // Kept before `showCaptionSummary` can overwrite the window title with a summary.
  baseCaption_ = windowTitle();

  // The order matters: `AdjustKwicGridAndList` fills the `KWICSort` items, so the sort index can
  // only be set after it, and `KWICListChange` then loads the keyword combo for list 0.
  KWICList->setCurrentIndex(0);
  ContextDelimitor->setCurrentIndex(ContextParagraph);
  AdjustKwicGridAndList();
  KWICSort->setCurrentIndex(1);
  KWICListChange();
  AttachBtn->setVisible(true);
  DetachBtn->setVisible(false);
  CheckIfButtonsAvailable();
}

TKwicDlg::~TKwicDlg() = default;

void TKwicDlg::buildBar() {
  KwicBar = new QWidget(this);
  KwicBar->setObjectName(QStringLiteral("KwicBar"));
  auto* bar = new QHBoxLayout(KwicBar);
  bar->setContentsMargins(0, 0, 0, 0);
  // Creates a push button, named so it can be found by `objectName`, with an optional checkable
  // state, and appends it to the bar, so the call order is the toolbar order.
  const auto button = [this, bar](const char* name, const QString& text, const QString& hint,
                                  bool toggle = false) {
    auto* b = new QPushButton(text, KwicBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setCheckable(toggle);
    bar->addWidget(b);
    return b;
  };
  KWICList = new QComboBox(KwicBar);
  KWICList->setObjectName(QStringLiteral("KWICList"));
  // Indexes 0, 1 and 2 are tested elsewhere as the included list, the leftover list and the
  // user-typed pattern (`list == 0`, `list == 2`).
  KWICList->addItems({tr("Included"), tr("Leftover"), tr("User defined")});
  bar->addWidget(KWICList);
  Label12 = new QLabel(tr("Key&word:"), KwicBar);
  Label12->setObjectName(QStringLiteral("Label12"));
  bar->addWidget(Label12);
  KWICWord = new QComboBox(KwicBar);
  KWICWord->setObjectName(QStringLiteral("KWICWord"));
  KWICWord->setEditable(true);
  KWICWord->setMinimumWidth(160);
  // Typed text is not added to the list; searches read it back through `currentText()`.
  KWICWord->setInsertPolicy(QComboBox::NoInsert);
  bar->addWidget(KWICWord);
  Label12->setBuddy(KWICWord);
  KwicUserWord = new QLineEdit(KwicBar);
  KwicUserWord->setObjectName(QStringLiteral("KwicUserWord"));
  KwicUserWord->setMinimumWidth(160);
  bar->addWidget(KwicUserWord);
  GetKwic = button("GetKwic", tr("Search"), tr("Search text for keywords"));
  KWICSort = new QComboBox(KwicBar);
  KWICSort->setObjectName(QStringLiteral("KWICSort"));
  bar->addWidget(KWICSort);
  ContextDelimitor = new QComboBox(KwicBar);
  ContextDelimitor->setObjectName(QStringLiteral("ContextDelimitor"));
  // `currentIndex()` of this combo is compared with `ContextNone`, `ContextParagraph` and
  // `ContextWindow`, so those constants follow the order of this list.
  ContextDelimitor->addItems(
      {tr("None"), tr("Paragraph"), tr("Sentences"), tr("Window of n words")});
  bar->addWidget(ContextDelimitor);
  HilightBtn = button("HilightBtn", tr("Highlight"), tr("Highlight words and phrases"), true);
  FilterKwicBtn = button("FilterKwicBtn", tr("Filter"), tr("Filter rows"), true);
  bar->addStretch();
  CopyBtn = button("CopyBtn", tr("Copy"), tr("Copy to clipboard"));
  CopyPopup = new QMenu(this);
  CopyPopup->setObjectName(QStringLiteral("CopyPopup"));
  // Each item passes its kind (0 text, 1 HTML, 2 bitmap) to the host's `copyGrid`; with no hook
  // the action does nothing, and an exception becomes a message instead of leaving the Qt slot.
  const auto copyItem = [this](const QString& text, const char* name, int kind) {
    CopyPopup
        ->addAction(text, this,
                    [this, kind] {
                      if (!kwicHost().copyGrid) return;
                      try {
                        kwicHost().copyGrid(KwicGrid, kind);
                      } catch (const std::exception& e) {
                        ShowErrorMessage(QString::fromUtf8(e.what()));
                      }
                    })
        ->setObjectName(QString::fromLatin1(name));
  };
  copyItem(tr("Table as text"), "TableAsText1", 0);
  copyItem(tr("Table as HTML"), "TableAsHtml1", 1);
  copyItem(tr("Table as bitmap"), "TableAsBitmap1", 2);
  CopyBtn->setMenu(CopyPopup);
  WordCloudBtn = button("WordCloudBtn", tr("Words"), tr("Word frequencies and word cloud"));
  WordCloudPopup = new QMenu(this);
  WordCloudPopup->setObjectName(QStringLiteral("WordCloudPopup"));
  const auto cloudItem = [this](const QString& text, const char* name, const QString& column,
                                const QString& second) {
    WordCloudPopup
        ->addAction(text, this,
                    [this, column, second] {
                      WordFrequenciesOfGridColumn(*KwicGrid->model(), column, second);
                    })
        ->setObjectName(QString::fromLatin1(name));
  };
  // Column 1 holds the words before the keyword, column 3 those after it.
  cloudItem(tr("Before and after"), "BeforeAndAfter1", QStringLiteral("1"), QStringLiteral("3"));
  // An empty second column means the frequencies count one side of the keyword only.
  cloudItem(tr("Before only"), "BeforeOnly1", QStringLiteral("1"), QString());
  cloudItem(tr("After only"), "AfterOnly1", QStringLiteral("3"), QString());
  WordCloudBtn->setMenu(WordCloudPopup);
  SaveKWICBtn = button("SaveKWICBtn", tr("Save"), tr("Save KWIC list"));
  PrintKwicBtn = button("PrintKwicBtn", tr("Print"), tr("Print KWIC list"));
  ReportBTN = button("ReportBTN", tr("Report"), tr("Create keywords out of context report "));
  Keep1 = button("Keep1", tr("Keep"), tr("Append to report"));
  AttachBtn = button("AttachBtn", tr("Dock"), tr("Dock the window"));
  DetachBtn = button("DetachBtn", tr("Float"), tr("Float the window"));

  connect(KWICList, &QComboBox::activated, this, [this](int) { KWICListChange(); });
  connect(KWICWord, &QComboBox::activated, this, [this](int) { KWICWordChange(); });
  // Enter in either input starts a search directly, while picking an item from the list goes
  // through `KWICWordChange`.
  connect(KWICWord->lineEdit(), &QLineEdit::returnPressed, this, [this] { GetKwicClick(); });
  connect(KwicUserWord, &QLineEdit::returnPressed, this, [this] { GetKwicClick(); });
  // `textEdited` fires only for user typing, not for `setText`, so the rewrite does not loop.
  // Example: typing "new york" while case-insensitive becomes "NEW_YORK"; the length is unchanged,
  // so the saved cursor position stays valid.
  connect(KwicUserWord, &QLineEdit::textEdited, this, [this](const QString& text) {
    // A typed blank joins the words of a phrase; typed words follow the dictionaries' case.
    QString shown = QString(text).replace(u' ', u'_');
    // The early return when nothing changed keeps the cursor from being reset on every keystroke.
    if (!textSettings().CaseSensitive) shown = shown.toUpper();
    if (shown == text) return;
    const int at = KwicUserWord->cursorPosition();
    KwicUserWord->setText(shown);
    KwicUserWord->setCursorPosition(at);
  });
  connect(GetKwic, &QPushButton::clicked, this, [this] { GetKwicClick(); });
  connect(KWICSort, &QComboBox::activated, this, [this](int) { KWICSortChange(); });
  connect(ContextDelimitor, &QComboBox::activated, this, [this](int) { ContextDelimitorChange(); });
  connect(HilightBtn, &QPushButton::clicked, this, [this] { HilightBtnClick(true); });
  connect(FilterKwicBtn, &QPushButton::clicked, this, [this] { FilterKwicBtnClick(); });
  // Save and print run only when the host supplies a hook; `CheckIfButtonsAvailable` also hides
  // the buttons when the hooks are missing.
  connect(SaveKWICBtn, &QPushButton::clicked, this, [this] {
    if (kwicHost().saveGrid) kwicHost().saveGrid(KwicGrid, tr("Save KWIC list"));
  });
  connect(PrintKwicBtn, &QPushButton::clicked, this, [this] {
    if (kwicHost().printGrid)
      kwicHost().printGrid(KwicGrid, tr("KWIC List - ") + KWICWord->currentText());
  });
  connect(ReportBTN, &QPushButton::clicked, this, [this] { ReportBTNClick(); });
  // Builds a report page from what the grid shows: row 0 holds the bold headings and each visible
  // proxy row follows, so hidden or filtered rows are left out. Cells are addressed as (column,
  // row). Column 1 gets alignment code 1, column 3 gets code 0, and every other cell, headings
  // included, gets code 2.
  connect(Keep1, &QPushButton::clicked, this, [this] {
    const int columns = rows_->columnCount();
    ReportGrid page(columns, rows_->rowCount() + 1);
    for (int c = 0; c < columns; ++c) {
      page.setColumnWidth(c, KwicGrid->columnWidth(c));
      ReportGridCell& heading = page.cell(c, 0);
      heading.text = rows_->headerData(c, Qt::Horizontal).toString();
      heading.alignment = 2;
      heading.bold = true;
      for (int r = 0; r < rows_->rowCount(); ++r) {
        ReportGridCell& cell = page.cell(c, r + 1);
        cell.text = rows_->index(r, c).data().toString();
        cell.alignment = c == 1 ? 1 : c == 3 ? 0 : 2;
      }
    }
    try {
      reportStores().AddGridPage(tr("KWIC List - ") + KWICWord->currentText(), QString(), false,
                                 page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
  connect(AttachBtn, &QPushButton::clicked, this, [this] { Attach(); });
  connect(DetachBtn, &QPushButton::clicked, this, [this] { Detach(); });
}

// Combines the current delimiter index with the window-of-words settings that
// `ContextDelimitorChange` stored, the host's paragraph-marks answer (false without a hook) and
// the case setting.
KwicContextOptions TKwicDlg::contextOptions() const {
  KwicContextOptions o;
  o.mode = ContextDelimitor->currentIndex();
  const KwicWindowOptions& w = kwicWindowOptions();
  o.nWords = w.nWords;
  o.withinSentence = w.withinSentence;
  o.sameSegment = w.sameSegment;
  o.paragraphMarks = call(kwicHost().paragraphMarks);
  o.caseSensitive = textSettings().CaseSensitive;
  return o;
}

void TKwicDlg::setBarEnabled(bool on) { KwicBar->setEnabled(on); }

// Resets the filter, highlighting and hidden rows, reprocesses stale results, then runs the search
// into the shared table and sorts, sizes and selects the result.
void TKwicDlg::GetKwicClick() {
  rows_->setFilterOn(false);
  FilterKwicBtn->setChecked(false);
  // While this is true, `KwicGridSelectCell` and `EditRowDocument` return at once, so no row is
  // read while the table is rebuilt.
  searching_ = true;
  HilightBtn->setChecked(false);
  model_->setHighlightItems({});
  // Its destructor runs on every return path below, early returns and error returns included, so
  // the bar, busy cursor, `quiet` flag and button states are always restored.
  struct Finish {
    TKwicDlg* dlg;
    ~Finish() {
      dlg->searching_ = false;
      dlg->quiet = false;
      dlg->setBarEnabled(true);
      dlg->CheckIfButtonsAvailable();
      interaction().setBusyCursor(false);
    }
  } finish{this};
  try {
    // Stale analysis results are recomputed before searching; if that throws, the search stops
    // after the message.
    if (programState().ResultsOutOfDate) ProcessDocumentsForAnalysis();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  // Clears row hiding left by an earlier outline selection so the new search does not start with
  // hidden rows.
  for (KwicRow& r : table().rows) r.hidden = false;
  rows_->refresh();
  const int list = KWICList->currentIndex();
  // Only the user-typed pattern is checked for blanks; the keyword lists search whatever word the
  // combo holds.
  if (list == 2 && KwicUserWord->text().trimmed().isEmpty()) {
    ShowMessageText(tr("The word pattern to search cannot be blank."));
    return;
  }
  KwicSearchRequest request;
  request.listKind = list;
  request.keyword = KWICWord->currentText();
  request.userWords = KwicUserWord->text();
  request.context = contextOptions();
  request.showProgress = true;
  request.quiet = quiet || call(kwicHost().topicsPageShown);
  setBarEnabled(false);
  interaction().setBusyCursor(true);
  KwicSearchResult result;
  // `beginChange` and `endChange` bracket the rewrite of the table, and the error path also calls
  // `endChange` before showing the message, so the model never stays inside a change.
  model_->beginChange();
  try {
    result = RunKwicSearch(request, table());
  } catch (const std::exception& e) {
    model_->endChange();
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  model_->endChange();
  // Sorts only when the search found rows and was not skipped; `SortKwicTable` also rebuilds the
  // outline.
  if (!result.noHit && !result.skipped) SortKwicTable();
  sizeColumns();
  SetProgressText(tr("Number of items: %1").arg(rows_->rowCount()));
  // Cleared before row 0 is selected so that `KwicGridSelectCell` loads the memo; the guard clears
  // it again on exit.
  searching_ = false;
  if (rows_->rowCount() > 0) {
    KwicGrid->selectRow(0);
    KwicGridSelectCell(0);
  }
  // For the included list, the highlight list is rebuilt from the keywords found in the table,
  // passed through the model's case rule.
  if (list == 0)
    KwicHighlightList() = KwicKeywordList(
        table(), [](const QString& w) { return currentModel().ApplyCaseSensitivity(w); });
}

// Shows the combo for lists 0 and 1 or the free-text field for list 2, and moves the label's buddy
// so its shortcut focuses the visible input. The combo is reloaded with the chosen list sorted; if
// that list is empty, the previously typed word is put back, so switching to an empty leftover
// list keeps "HOUSE" in the field.
void TKwicDlg::KWICListChange() {
  const int list = KWICList->currentIndex();
  Label12->setText(list == 0 ? tr("Key&word:") : tr("&Word:"));
  KWICWord->setVisible(list != 2);
  KwicUserWord->setVisible(list == 2);
  Label12->setBuddy(list == 2 ? static_cast<QWidget*>(KwicUserWord) : KWICWord);
  const QString previous = KWICWord->currentText();
  KWICWord->clear();
  if (list != 2) {
    const FastStringList& source = list == 0 ? runState().IncludedItems : runState().LeftoverWords;
    QStringList words;
    words.reserve(source.Count());
    for (int i = 0; i < source.Count(); ++i) words << source[i];
    words.sort();
    KWICWord->addItems(words);
    KWICWord->setCurrentIndex(words.isEmpty() ? -1 : 0);
    if (words.isEmpty()) KWICWord->setEditText(previous);
  }
  CheckIfButtonsAvailable();
}

// Picking a word from the list starts a search at once.
void TKwicDlg::KWICWordChange() { GetKwicClick(); }

void TKwicDlg::KWICSortChange() {
  SortKwicTable();
  KwicGrid->setFocus();
}

// Only the window-of-words choice opens the settings dialog. Its values are stored in
// `kwicWindowOptions` after it closes, for `contextOptions` to read at the next search.
void TKwicDlg::ContextDelimitorChange() {
  if (ContextDelimitor->currentIndex() == ContextWindow) {
    TKWICwindow dialog(this);
    KwicWindowOptions& w = kwicWindowOptions();
    dialog.NbWords->setValue(w.nWords);
    dialog.WithinSentence->setChecked(w.withinSentence);
    dialog.isSegment->setChecked(w.sameSegment);
    // `window()` is the top-level window, which is the host's window when docked and this widget
    // itself when floating.
    NormalWhileModal normal(window());
    dialog.exec();
    w.nWords = dialog.NbWords->value();
    w.withinSentence = dialog.WithinSentence->isChecked();
    w.sameSegment = dialog.isSegment->isChecked();
  }
  CheckIfButtonsAvailable();
}

// Empties the table and rebuilds its layout from the program state: the chosen independent
// variables, and a source column only when more than one text variable is chosen. The sort choices
// depend on that layout, so the earlier index is kept when still in range and replaced by 1
// otherwise. Columns from 4 on are the added ones: the source column gets 57 pixels and each
// variable column 45.
void TKwicDlg::AdjustKwicGridAndList() {
  const ProgramState& state = programState();
  const int sort = KWICSort->currentIndex();
  model_->beginChange();
  table().rows.clear();
  table().layout.variables = state.ChosenIndependentVariables;
  table().layout.sourceColumn = state.ChosenTextVariables.size() > 1;
  model_->endChange();
  const QStringList items = KwicSortItems(table().layout);
  KWICSort->clear();
  KWICSort->addItems(items);
  KWICSort->setCurrentIndex(sort >= 0 && sort < items.size() ? sort : 1);
  for (int c = 4; c < rows_->columnCount(); ++c)
    KwicGrid->setColumnWidth(c, c == table().sourceColumnIndex() ? 57 : 45);
}

// The tree's signals are blocked while it is cleared so that `ETreeAfterSelectionChange` does not
// fire on half-cleared state; `entryIds_` is cleared because it refers to the old rows.
void TKwicDlg::ClearResults() {
  model_->beginChange();
  table().rows.clear();
  model_->endChange();
  KwicMemo->clear();
  if (ETree) {
    const QSignalBlocker block(ETree);
    ETree->clear();
  }
  entryIds_.clear();
  CheckIfButtonsAvailable();
}

// Sorts the table by the current sort choice and rebuilds the outline, which groups rows by the
// same column. An empty table returns before the outline is touched. The filter state is saved and
// restored around the model change, a progress note appears above 200 rows, and an index of -1 is
// clamped to 0. A failed sort shows a message, but `endChange` still runs.
void TKwicDlg::SortKwicTable() {
  if (table().rows.empty()) return;
  const bool filtered = rows_->filterOn();
  interaction().setBusyCursor(true);
  if (table().rows.size() > 200) interaction().showProgress(tr("Sorting (wait)"), false, 0);
  model_->beginChange();
  try {
    SortKwicRows(table(), std::max(0, KWICSort->currentIndex()));
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  model_->endChange();
  rows_->setFilterOn(filtered);
  if (table().rows.size() > 200) interaction().showProgress(QString(), false, 0);
  interaction().setBusyCursor(false);
  KwicGridResize();
  ShowOutline();
}

// The click has already toggled the button. When it is now checked, the filter dialog opens, and a
// cancel unchecks it again; when it is unchecked, the filter proxy is turned off. The inner scope
// ends the on-top guard before the filter is applied.
void TKwicDlg::FilterKwicBtnClick() {
  if (FilterKwicBtn->isChecked()) {
    bool applied = false;
    {
      NormalWhileModal normal(window());
      TKwicFilterDlg dialog(table(), this);
      applied = dialog.exec() == QDialog::Accepted;
    }
    FilterKwicBtn->setChecked(applied);
    if (applied) ApplyTheCurrentFilter();
  } else {
    rows_->setFilterOn(false);
  }
  SetProgressText(tr("Number of items: %1").arg(rows_->rowCount()));
}

// The proxy filter is switched off first so the marks are computed over every table row;
// `rowsMarksChanged` then tells the model that the marks changed, and the filter is switched back
// on over the new marks.
void TKwicDlg::ApplyTheCurrentFilter() {
  rows_->setFilterOn(false);
  const KwicFilterState& state = kwicFilterState();
  ApplyKwicFilter(table(), state.rows, state.matchAll);
  model_->rowsMarksChanged();
  rows_->setFilterOn(true);
  rows_->refresh();
}

// An unchecked button clears the highlighting. From the button, the stored semicolon list is
// edited one item per line: "a; b;;c" shows as three lines and is stored back as "a;b;c", with
// blank lines dropped. If the query is cancelled, the old list is still applied.
void TKwicDlg::HilightBtnClick(bool fromButton) {
  if (!HilightBtn->isChecked()) {
    model_->setHighlightItems({});
    return;
  }
  if (fromButton) {
    QStringList items;
    for (const QString& part : KwicHighlightList().split(u';')) {
      const QString item = part.trimmed();
      if (!item.isEmpty()) items << item;
    }
    QString text = items.join(u'\n');
    NormalWhileModal normal(window());
    if (interaction().inputQuery(tr("Words and phrases to highlight"), tr("Items to hilight"), text,
                                 true, 10)) {
      QStringList edited;
      for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty()) edited << line.trimmed();
      KwicHighlightList() = edited.join(u';');
    }
  }
  interaction().setBusyCursor(true);
  model_->setHighlightItems(KwicHighlightItems(KwicHighlightList()));
  interaction().setBusyCursor(false);
}

// Does nothing when already docked or when the host gives no page. `adjusting_` stops
// `KwicGridResize` during the reparent, and the floating geometry is saved for `Detach`.
// `setParent` hides the widget, so it is shown again in the page.
void TKwicDlg::Attach() {
  if (docked_) return;
  QWidget* page = kwicHost().dockPage ? kwicHost().dockPage() : nullptr;
  if (!page) return;
  adjusting_ = true;
  hide();
  floatingGeometry_ = geometry();
  setParent(page, Qt::Widget);
  if (page->layout()) page->layout()->addWidget(this);
  show();
  AttachBtn->setVisible(false);
  DetachBtn->setVisible(true);
  if (kwicHost().setPageTabVisible) kwicHost().setPageTabVisible(true);
  docked_ = true;
  adjusting_ = false;
  CheckIfButtonsAvailable();
}

// When docked: the host leaves this page if it is active, the widget leaves the page layout,
// becomes a top-level window, gets back its saved geometry and is given a height of the main
// window's height minus 50, but at least 300 (900 gives 850, 250 gives 300). `KWICListChange` runs
// even when already floating, which reloads the word list.
void TKwicDlg::Detach() {
  if (docked_) {
    adjusting_ = true;
    if (call(kwicHost().pageIsActive) && kwicHost().showFrequencyPage)
      kwicHost().showFrequencyPage();
    if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
    QWidget* main = MainForm();
    setParent(nullptr, Qt::Window);
    if (floatingGeometry_.isValid()) setGeometry(floatingGeometry_);
    if (main) resize(width(), std::max(300, main->height() - 50));
    PlaceFormOnScreen(this, true);
    show();
    AttachBtn->setVisible(true);
    DetachBtn->setVisible(false);
    if (kwicHost().setPageTabVisible) kwicHost().setPageTabVisible(false);
    docked_ = false;
    if (KWICSort->currentIndex() < 0) KWICSort->setCurrentIndex(1);
    adjusting_ = false;
  }
  KWICListChange();
  CheckIfButtonsAvailable();
}

// Visibility follows which host hooks exist, and enabling follows whether the table has rows. Keep
// shows only while the report store is open.
void TKwicDlg::CheckIfButtonsAvailable() {
  const bool rows = !table().rows.empty();
  const KwicHost& host = kwicHost();
  SaveKWICBtn->setVisible(bool(host.saveGrid));
  PrintKwicBtn->setVisible(bool(host.printGrid));
  CopyBtn->setVisible(bool(host.copyGrid));
  ReportBTN->setVisible(bool(host.showReport));
  ReportBTN->setEnabled(rows);
  SaveKWICBtn->setEnabled(rows);
  PrintKwicBtn->setEnabled(rows);
  CopyBtn->setEnabled(rows);
  WordCloudBtn->setEnabled(rows && bool(wordFrequencyHooks().show));
  Keep1->setEnabled(rows);
  Keep1->setVisible(DM().ReportStoreOpen);
}

// Builds the report pieces from the table with a word-character test, resets the status progress
// on both the success and the error path, and hands the pieces to the host only after the busy
// cursor is cleared.
void TKwicDlg::ReportBTNClick() {
  if (!kwicHost().showReport || table().rows.empty()) return;
  interaction().setBusyCursor(true);
  std::vector<KwicReportPiece> pieces;
  try {
    const CharacterSets sets = currentModel().BuildValidCharSets();
    // Only code points below 256 are checked against the two bit sets; any higher character (such
    // as U+0416) counts as a non-word character.
    const auto isWordChar = [&sets](QChar c) {
      return c.unicode() < 256 &&
             (sets.letters.test(c.unicode()) || sets.wordChars.test(c.unicode()));
    };
    pieces =
        BuildKwicReport(table(), ContextDelimitor->currentIndex() == ContextNone, KwicRowDocument,
                        isWordChar, [](int percent) { ShowStatusProgress(percent); });
  } catch (const std::exception& e) {
    ShowStatusProgress(0);
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  ShowStatusProgress(0);
  interaction().setBusyCursor(false);
  NormalWhileModal normal(window());
  kwicHost().showReport(pieces);
}

// Does nothing on an empty result. Fits the left column and the keyword column (plus 4 pixels for
// the keyword), then the variable columns, and finally lets `KwicGridResize` share the remaining
// width between the context columns.
void TKwicDlg::sizeColumns() {
  if (rows_->rowCount() == 0) return;
  AutoSizeGridColumn(KwicGrid, 0, 4, 0);
  AutoSizeGridColumn(KwicGrid, 2, 4, 0);
  KwicGrid->setColumnWidth(2, KwicGrid->columnWidth(2) + 4);
  for (int c = 4; c < 4 + table().variableCount(); ++c) AutoSizeGridColumn(KwicGrid, c, 4, 200);
  KwicGridResize();
}

// Columns 1 and 3 (the words before and after the keyword) share whatever width the other columns
// leave, with at least 60 pixels each. Example: viewport 800, column 0 at 50, column 2 at 90 and
// one variable column at 45 leave 800-50-90-4-47 = 609, so each side gets 304. Returns during
// docking changes, when `adjusting_` is set.
void TKwicDlg::KwicGridResize() {
  if (adjusting_ || !KwicGrid) return;
  const int scroll = KwicGrid->verticalScrollBar()->isVisible() ? 18 : 0;
  int rest = KwicGrid->viewport()->width() + scroll -
             (KwicGrid->columnWidth(0) + KwicGrid->columnWidth(2) + 4 + scroll);
  for (int c = 4; c < rows_->columnCount(); ++c) rest -= KwicGrid->columnWidth(c) + 2;
  const int half = std::max(60, rest / 2);
  KwicGrid->setColumnWidth(1, half);
  KwicGrid->setColumnWidth(3, half);
}

void TKwicDlg::closeEvent(QCloseEvent* event) {
  // The floating window goes back to its page instead of closing.
  if (!docked_ && kwicHost().dockPage && kwicHost().dockPage()) {
    event->ignore();
    Attach();
    return;
  }
  // With no host page to return to, the window closes normally.
  QWidget::closeEvent(event);
}

void TKwicDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizing the window re-splits the free width between the two context columns.
  KwicGridResize();
}

// Keep's visibility is refreshed because the report store may open or close while the window is
// hidden. A floating window is moved so its left edge is at least 10 pixels right of the main
// window's left edge: with the main window at x 100, a window at x 50 moves to 110.
void TKwicDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Keep1->setVisible(DM().ReportStoreOpen);
  if (!docked_) {
    if (QWidget* main = MainForm(); main && x() < main->x() + 10) move(main->x() + 10, y());
  }
}

}  // namespace vx

namespace vx {

// Returns during a search. The memo is cleared first, so a row that is out of range leaves it
// empty. The row's document is loaded, the keyword is marked, every match is collected, and
// `AgreeingOccurrence` picks the one whose surroundings agree with the row's left and right
// context. Example: "BANK" found at 10 and 200 gives {(10,4),(200,4)}, and a chosen index of 1
// selects characters 200 to 204.
void TKwicDlg::KwicGridSelectCell(int viewRow) {
  if (searching_) return;
  const int row = rows_->sourceRow(viewRow);
  KwicMemo->clear();
  if (row < 0 || row >= int(table().rows.size())) return;
  const KwicRow& r = table().rows[size_t(row)];
  try {
    interaction().setBusyCursor(true);
    KwicMemo->setPlainText(KwicRowDocument(r));
    interaction().setBusyCursor(false);
    // Words run on through the accepted characters, as in the analysis.
    static const QString defaults = KwicMemo->delimiters();
    QString delimiters = defaults;
    for (const QChar c : textSettings().ValidChar3 + textSettings().ValidChar2)
      delimiters.remove(c);
    KwicMemo->setDelimiters(delimiters);
    KwicMemo->clearKeywords();
    MemoKeyword keyword;
    keyword.text = r.keyword;
    KwicMemo->addKeyword(keyword);
    KwicMemo->applyKeywords();
    std::vector<std::pair<int, int>> found;
    for (int from = 0;;) {
      const int at = KwicMemo->findKeyword(keyword, from);
      if (at < 0) break;
      found.push_back({at, int(r.keyword.size())});
      // The search resumes one character past each match, so overlapping matches are also found.
      from = at + 1;
    }
    const int chosen = AgreeingOccurrence(KwicMemo->toPlainText(), found, r.left, r.right);
    if (chosen >= 0) {
      QTextCursor cursor(KwicMemo->document());
      cursor.setPosition(found[size_t(chosen)].first);
      cursor.setPosition(found[size_t(chosen)].first + found[size_t(chosen)].second,
                         QTextCursor::KeepAnchor);
      KwicMemo->setTextCursor(cursor);
      KwicMemo->ensureCursorVisible();
    }
  } catch (...) {
    // The pane shows what it could; a missing record or field leaves it empty.
    interaction().setBusyCursor(false);
  }
}

}  // namespace vx

namespace vx {

namespace {
constexpr char kShowAll[] = "SHOW ALL ITEMS";
// The numeric count is kept in its own role so that sorting and the minimum filter compare
// numbers, not text where "10" would sort before "9".
constexpr int kCountRole = Qt::UserRole + 1;
}  // namespace

// Puts the target button and outline tree beside the grid-and-memo splitter, and builds the tree's
// context menu. The tree's key presses go through `eventFilter` for the caption shortcut.
void TKwicDlg::buildOutline(QBoxLayout* layout) {
  auto* outer = new QSplitter(Qt::Horizontal, this);
  outer->setObjectName(QStringLiteral("OutlineSplitter"));
  auto* side = new QWidget(outer);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  TargetBtn = new QPushButton(tr("Target..."), side);
  TargetBtn->setObjectName(QStringLiteral("TargetBtn"));
  TargetBtn->setToolTip(tr("Select a target value to predict"));
  TargetBtn->setCheckable(true);
  sideLayout->addWidget(TargetBtn);
  connect(TargetBtn, &QPushButton::clicked, this, [this] { TargetBtnClick(); });
  ETree = new QTreeWidget(side);
  sideLayout->addWidget(ETree, 1);
  ETree->setObjectName(QStringLiteral("ETree"));
  ETree->setColumnCount(2);
  ETree->setHeaderLabels({tr("Word"), tr("Count")});
  ETree->setContextMenuPolicy(Qt::CustomContextMenu);
  ETree->installEventFilter(this);
  outer->addWidget(side);
  outer->addWidget(Splitter);
  outer->setStretchFactor(1, 1);
  outer->setSizes({220, 800});
  layout->addWidget(outer, 1);
  connect(ETree, &QTreeWidget::itemSelectionChanged, this, [this] { ETreeAfterSelectionChange(); });

  ETreePopup = new QMenu(this);
  ETreePopup->setObjectName(QStringLiteral("ETreePopup"));
  // Each entry raises the minimum count by its tag; it is found again by the object name
  // "Plus<tag>" when the menu opens, to show the minimum it leads to.
  for (const int tag : {1, 2, 3, 4, 5, 10}) {
    QAction* a = ETreePopup->addAction(tr("+ %1").arg(tag));
    a->setObjectName(QStringLiteral("Plus%1").arg(tag));
    connect(a, &QAction::triggered, this, [this, tag] { AdjustETreeMin(tag); });
  }
  QAction* reset = ETreePopup->addAction(tr("Reset to 1"));
  reset->setObjectName(QStringLiteral("Resetto11"));
  connect(reset, &QAction::triggered, this, [this] { AdjustETreeMin(0); });
  QAction* asDefault = ETreePopup->addAction(QString());
  asDefault->setObjectName(QStringLiteral("Setasdefault1"));
  connect(asDefault, &QAction::triggered, this, [this] { Setasdefault1Click(); });
  ETreePopup->addSeparator();
  QMenu* sort = ETreePopup->addMenu(tr("Sort"));
  QAction* word = sort->addAction(tr("Word"));
  word->setObjectName(QStringLiteral("Alphametically1"));
  connect(word, &QAction::triggered, this, [this] { SortETree(0); });
  QAction* frequency = sort->addAction(tr("Frequency"));
  frequency->setObjectName(QStringLiteral("Frequency1"));
  connect(frequency, &QAction::triggered, this, [this] { SortETree(1); });
  QAction* byTarget = sort->addAction(tr("Target"));
  byTarget->setObjectName(QStringLiteral("Target1"));
  // The target sort stays hidden until a target is chosen, because only then does the tree have a
  // target column to sort on.
  byTarget->setVisible(false);
  connect(byTarget, &QAction::triggered, this, [this] { SortETree(2); });
  QAction* expand = ETreePopup->addAction(tr("Expand all"));
  expand->setObjectName(QStringLiteral("Expandall1"));
  connect(expand, &QAction::triggered, ETree, &QTreeWidget::expandAll);
  QAction* collapse = ETreePopup->addAction(tr("Collapse all"));
  collapse->setObjectName(QStringLiteral("Collapseall1"));
  connect(collapse, &QAction::triggered, ETree, &QTreeWidget::collapseAll);
  // ETreePopupPopup: the captions name the minimum they lead to.
  connect(ETreePopup, &QMenu::aboutToShow, this, [this] {
    for (const int tag : {1, 2, 3, 4, 5, 10})
      if (auto* a = ETreePopup->findChild<QAction*>(QStringLiteral("Plus%1").arg(tag)))
        a->setText(tr("to %1").arg(minimum_ + tag));
    if (auto* a = ETreePopup->findChild<QAction*>(QStringLiteral("Setasdefault1"))) {
      a->setText(tr("Set %1 as default").arg(minimum_));
      a->setEnabled(minimum_ > 1);
    }
    if (auto* a = ETreePopup->findChild<QAction*>(QStringLiteral("Resetto11")))
      a->setEnabled(minimum_ > 1);
  });
  connect(ETree, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ETreePopup->popup(ETree->viewport()->mapToGlobal(at)); });
}

// Rebuilds the outline from the sorted table. All rows are unhidden first, and the tree stays
// empty when there is no sort choice or no rows. The minimum goes back to the stored default. A
// target column is shown only when the target button is checked and `GetTargetPosition` set a
// column above 0. The "SHOW ALL ITEMS" node goes first with count -1, so `applyMinimum` never
// hides it.
void TKwicDlg::ShowOutline() {
  if (!ETree) return;
  const int sortIndex = KWICSort->currentIndex();
  const QSignalBlocker block(ETree);
  ETree->clear();
  for (KwicRow& r : table().rows) r.hidden = false;
  rows_->refresh();
  if (sortIndex < 0 || table().rows.empty()) return;
  interaction().setBusyCursor(true);
  minimum_ = defaultMinimum_;
  TargetState& target = targetState();
  const bool withTarget = TargetBtn && TargetBtn->isChecked();
  if (withTarget) {
    TTargetDlg::GetTargetPosition(table());
  } else {
    target.TargetColumn = 0;
    target.TargetValue.clear();
  }
  const bool targetColumn = withTarget && target.TargetColumn > 0;
  ETree->setColumnCount(targetColumn ? 3 : 2);
  if (targetColumn) ETree->setHeaderLabels({tr("Word"), tr("Count"), target.TargetVariable});
  const KwicOutline outline = BuildKwicOutline(
      table(), sortIndex, targetColumn ? target.TargetColumn : 0, target.TargetValue);
  // Adds node `n` under `parent`, or at the top level when `parent` is null, then its children in
  // outline order.
  const std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* parent, int n) {
    const OutlineNode& node = outline.nodes[size_t(n)];
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ETree);
    item->setText(0, node.text);
    item->setText(1, QString::number(node.count));
    item->setData(1, kCountRole, node.count);
    if (targetColumn && node.count > 0) {
      // The share is target hits over the node's count, so 3 of 12 gives 0.250 before correction.
      const double observed = double(node.targetCount) / node.count;
      const double corrected = CorrectProportion(observed);
      // Without a base rate (a value of no case, or of every case) the share is shown
      // uncorrected and marked.
      const bool defined = !std::isnan(corrected);
      const double shown = defined ? corrected : observed;
      item->setText(2,
                    QString::number(shown, 'f', 3) + (defined ? QString() : QStringLiteral("*")));
      // Stored as thousandths for the target sort: 0.4567 is kept as 457.
      item->setData(2, kCountRole, std::llround(shown * 1000));
    }
    for (const int child : node.children) add(item, child);
  };
  for (const int n : outline.top) add(nullptr, n);
  auto* root = new QTreeWidgetItem;
  root->setText(0, QString::fromLatin1(kShowAll));
  root->setData(1, kCountRole, -1);
  ETree->insertTopLevelItem(0, root);
  ETree->collapseAll();
  // When fewer than three real top-level nodes exist (the show-all node is not counted), the whole
  // tree is expanded.
  if (ETree->topLevelItemCount() - 1 < 3) ETree->expandAll();
  applyMinimum();
  interaction().setBusyCursor(false);
}

// Hides every node whose count is below the minimum and walks all children, hidden or not. With a
// minimum of 3, a count of 2 is hidden and a count of 3 shown; the show-all node's -1 is never
// hidden.
void TKwicDlg::applyMinimum() {
  const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    const int count = item->data(1, kCountRole).toInt();
    item->setHidden(count >= 0 && count < minimum_);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < ETree->topLevelItemCount(); ++i) walk(ETree->topLevelItem(i));
}

// Tag 0 resets both the current minimum and the default to 1; any other tag raises the current
// minimum only. Only node visibility changes; the tree is not rebuilt.
void TKwicDlg::AdjustETreeMin(int tag) {
  if (tag == 0) {
    minimum_ = 1;
    defaultMinimum_ = 1;
  } else {
    minimum_ += tag;
  }
  applyMinimum();
}

// The stored default is applied by the next `ShowOutline`.
void TKwicDlg::Setasdefault1Click() { defaultMinimum_ = minimum_; }

// The show-all node is taken out so it stays first. Mode 0 sorts by word ascending, mode 2 by
// target share ascending, and any other mode by count descending. The stable sort keeps the
// earlier order among equal keys, and each level is sorted recursively.
void TKwicDlg::SortETree(int by) {
  const QSignalBlocker block(ETree);
  QTreeWidgetItem* root = ETree->takeTopLevelItem(0);
  const std::function<void(QTreeWidgetItem*)> sortChildren = [&](QTreeWidgetItem* item) {
    QList<QTreeWidgetItem*> children = item->takeChildren();
    std::stable_sort(children.begin(), children.end(), [by](auto* a, auto* b) {
      if (by == 0) return a->text(0) < b->text(0);
      if (by == 2) return a->data(2, kCountRole).toInt() < b->data(2, kCountRole).toInt();
      return a->data(1, kCountRole).toInt() > b->data(1, kCountRole).toInt();
    });
    item->addChildren(children);
    for (QTreeWidgetItem* child : children) sortChildren(child);
  };
  sortChildren(ETree->invisibleRootItem());
  if (root) ETree->insertTopLevelItem(0, root);
}

// `selectingNode_` stops reentry while the rows change. Every row is unhidden, and then the rows
// outside the chosen node are hidden, so the show-all node leaves every row visible. The first
// visible row is loaded into the memo.
void TKwicDlg::ETreeAfterSelectionChange() {
  if (selectingNode_) return;
  const QList<QTreeWidgetItem*> selected = ETree->selectedItems();
  if (selected.isEmpty()) return;
  selectingNode_ = true;
  for (KwicRow& r : table().rows) r.hidden = false;
  const QString text = selected.first()->text(0);
  if (text != QLatin1String(kShowAll))
    for (const int r : RowsOutsideNode(table(), KWICSort->currentIndex(), text))
      table().rows[size_t(r)].hidden = true;
  rows_->refresh();
  if (rows_->rowCount() > 0) KwicGridSelectCell(0);
  // `captionSummary` is set by Ctrl+Alt+P on the tree in `eventFilter`.
  if (captionSummary && text != QLatin1String(kShowAll)) showCaptionSummary();
  selectingNode_ = false;
}

// Collects the table indexes of the visible rows in view order and puts their summary in the
// window title.
void TKwicDlg::showCaptionSummary() {
  std::vector<int> visible;
  for (int v = 0; v < rows_->rowCount(); ++v) visible.push_back(rows_->sourceRow(v));
  setWindowTitle(KwicCaptionSummary(table(), visible));
}

bool TKwicDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ETree && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    // Both Control and Alt must be held; other modifiers are not checked. The key is consumed, so
    // the tree does not also handle P.
    if (key->key() == Qt::Key_P && (key->modifiers() & both) == both) {
      captionSummary = true;
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Rebuilds the row menu each time it opens. View/Edit gets the document and one entry per layout
// variable, bound to the current row. Model entries are looked up only for the included list with
// a keyword, a chosen row, active categorization and the host's permission, and their ids are kept
// in `entryIds_` for Remove and Edit.
void TKwicDlg::KwicGridPopupPopup() {
  const int viewRow = KwicGrid->currentIndex().row();
  ViewEdit1->clear();
  QAction* document =
      ViewEdit1->addAction(tr("Document"), this, [this, viewRow] { EditRowDocument(viewRow); });
  document->setObjectName(QStringLiteral("Document1"));
  const bool rowChosen = viewRow >= 0 && viewRow < rows_->rowCount();
  document->setEnabled(rowChosen);
  for (const QString& variable : table().layout.variables) {
    QAction* a = ViewEdit1->addAction(variable, this, [this, variable] { EditValue(variable); });
    a->setEnabled(rowChosen);
  }

  const KwicHost& host = kwicHost();
  RemoveMnu->setVisible(bool(host.removeModelEntries));
  EditMnu->setVisible(bool(host.editModelEntries));
  entryIds_.clear();
  KwicModelEntries found;
  const bool editable = KWICList->currentIndex() == 0 && !KWICWord->currentText().isEmpty() &&
                        rowChosen && textSettings().CategorizationActive && call(host.mayEditModel);
  if (editable) {
    const KwicRow& row = table().rows[size_t(rows_->sourceRow(viewRow))];
    found = FindKwicModelEntries(
        currentModel().tree, KWICWord->currentText(), row.keyword,
        [](const QString& w) { return currentModel().ApplyCaseSensitivity(w); });
  }
  if (found.entries.empty()) {
    RemoveMnu->setText(tr("Remove "));
    EditMnu->setText(tr("Edit"));
  } else {
    for (const CategoryItem* e : found.entries) entryIds_.push_back(e->id());
    // A TAB in a menu caption starts its shortcut column: the entries are listed with commas.
    const QString entries = found.entryText().replace(u'\t', QStringLiteral(", "));
    RemoveMnu->setText(tr("Remove %1 from %2").arg(entries, found.category));
    EditMnu->setText(tr("Edit %1 in %2").arg(entries, found.category));
  }
  RemoveMnu->setEnabled(!entryIds_.empty());
  EditMnu->setEnabled(!entryIds_.empty());
}

void TKwicDlg::RemoveMnuClick() {
  if (!kwicHost().removeModelEntries) return;
  // An empty id list and a hook that returns false both show "Not found!"; the ids are cleared
  // only after a successful removal.
  if (entryIds_.empty() || !kwicHost().removeModelEntries(entryIds_)) {
    ShowMessageText(tr("Not found!"));
    return;
  }
  entryIds_.clear();
}

void TKwicDlg::EditMnuClick() {
  if (!kwicHost().editModelEntries || entryIds_.empty()) return;
  kwicHost().editModelEntries(entryIds_);
  entryIds_.clear();
}

// Columns below 4 are the fixed columns and cannot be edited. The row's case text must parse as a
// record number from 1 to the record count. After the edit, every row of the same case gets the
// new value, because one case can yield several KWIC rows. Column 5 maps to `values[1]`, and the
// whole column is reported changed.
void TKwicDlg::EditValue(const QString& variable) {
  const int column = table().columnOfHeading(variable);
  const int row = rows_->sourceRow(KwicGrid->currentIndex().row());
  if (column < 4 || row < 0 || row >= int(table().rows.size())) return;
  const QString caseText = table().rows[size_t(row)].caseText;
  bool ok = false;
  const int record = caseText.toInt(&ok);
  if (!ok || record < 1 || record > DM().GetRecordCount()) return;
  QString result;
  try {
    DM().GoToRecord(record);
    NormalWhileModal normal(window());
    if (!EditVar(variable, table().cell(row, column), result, this)) return;
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  const int v = column - 4;
  for (KwicRow& r : table().rows)
    if (r.caseText == caseText && v < r.values.size()) r.values[v] = result;
  const QModelIndex top = model_->index(0, column);
  const QModelIndex bottom = model_->index(model_->rowCount() - 1, column);
  Q_EMIT model_->dataChanged(top, bottom);
}

}  // namespace vx

namespace vx {

// Clears the target state, unchecks the button, hides the target sort and rebuilds the outline
// without the target column.
void TKwicDlg::clearTarget() {
  TargetState& t = targetState();
  t.TargetColumn = 0;
  t.TargetValue.clear();
  TargetBtn->setChecked(false);
  if (auto* a = ETreePopup->findChild<QAction*>(QStringLiteral("Target1"))) a->setVisible(false);
  ShowOutline();
}

// Unchecking clears the target. A Ctrl-click copies the visible outline nodes to the clipboard,
// one CRLF-ended line each, without choosing a target. Otherwise the target dialog runs: a failure
// clears the target, and a success shows the target sort, rebuilds the outline and sorts it by
// target share.
void TKwicDlg::TargetBtnClick() {
  if (!TargetBtn->isChecked()) {
    clearTarget();
    return;
  }
  if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
    // The visible nodes as TAB-separated lines: text, count and the target share.
    QStringList lines;
    const std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
      if (item->isHidden()) return;
      if (item->text(0) != QLatin1String(kShowAll)) {
        QStringList fields{item->text(0), item->text(1)};
        if (ETree->columnCount() > 2) fields << item->text(2);
        lines << fields.join(u'\t');
      }
      for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
    };
    for (int i = 0; i < ETree->topLevelItemCount(); ++i) walk(ETree->topLevelItem(i));
    QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
    return;
  }
  bool ok = false;
  {
    NormalWhileModal normal(window());
    ok = TargetDlg(this)->ExecuteForKwic(table());
  }
  if (!ok) {
    clearTarget();
    return;
  }
  if (auto* a = ETreePopup->findChild<QAction*>(QStringLiteral("Target1"))) a->setVisible(true);
  ShowOutline();
  SortETree(2);
}

// Returns false for a row out of range, for a table whose first row has no case text, or for case
// text that is not a positive integer. With one chosen text variable, or no source on the row, the
// first chosen variable is used (empty if none is chosen); otherwise the row's own source is used.
bool TKwicDlg::RowDocumentRequest(int viewRow, DocumentViewerRequest& request) const {
  const int row = rows_->sourceRow(viewRow);
  if (row < 0 || row >= int(table().rows.size()) || table().rows.front().caseText.isEmpty())
    return false;
  const KwicRow& r = table().rows[size_t(row)];
  bool ok = false;
  DocumentViewerRequest out;
  out.record = r.caseText.toInt(&ok);
  if (!ok || out.record < 1) return false;
  const QStringList& chosen = programState().ChosenTextVariables;
  out.variable = chosen.size() == 1 || r.source.isEmpty() ? chosen.value(0) : r.source;
  out.keyword = r.keyword;
  out.rightContext = r.right;
  // The Included list's keyword is a category of the viewer.
  out.category = KWICList->currentIndex() == 0 ? KWICWord->currentText() : QString();
  request = out;
  return true;
}

void TKwicDlg::EditRowDocument(int viewRow) {
  // Documents are edited in the project's own table only.
  if (searching_ || DM().DataBackend != 1) return;
  DocumentViewerRequest request;
  if (!RowDocumentRequest(viewRow, request)) return;
  const DocumentViewerHooks& h = documentViewerHooks();
  // The viewer allows editing only when the viewer hook exists and returns true.
  ShowDocumentViewer(this, h.mayEditDocuments && h.mayEditDocuments(), request);
}

}  // namespace vx
