/*
 * Shows one text variable of the current case in a dialog that pages through cases, highlights the
 * words of dictionary categories, searches and replaces across cases, spell checks, prints and
 * moves documents to and from files. LoadCase reads the document of the chosen variable for the
 * data module's current record. Plain text goes into Fmemo; rich text becomes a QTextDocument held
 * in rich_, which RichMemo edits and FMemo2 mirrors as plain text for highlighting. StoreCase
 * writes an edited document back and runs before each step that leaves the case: moving records,
 * searching other cases, editing the grid, and closing with OK or the keyword-in-context result.
 * ShowDocumentViewer positions the data module, runs the dialog modally and, on the
 * keyword-in-context result, hands the chosen word on.
 */
#include "kwic/FieldEdFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "data/DataEditing.h"
#include "data/DataModule.h"
#include "data/FieldEditor.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SpellCheckScan.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/twSpellCheckerFrm.h"
#include "engine/TW_Common_Interface.h"
#include "kwic/ColorOptFrm.h"
#include "kwic/DocumentViewer.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "kwic/RetrievalModel.h"
#include "kwic/WordHighlight.h"
#include "platform/KeywordMemo.h"
#include "platform/RichText.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/StringRoutines.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// The category chosen at the last use: -1 none yet, 0 "<all categories>", 1 another.
int& lastCategoryChoice() {
  // Static, so the choice outlives each viewer: done() writes it and the next constructor reads it
  // to pick the starting category.
  static int choice = -1;
  return choice;
}

// The button is only created and named; each caller adds it to its own layout and connects it.
QPushButton* newButton(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

}  // namespace

// Shared by all viewers. When set, readyPrinter calls it and returns true, skipping both the
// default-printer check and the print dialog.
std::function<void(QPrinter&)>& TFieldEditor::printerSetup() {
  static std::function<void(QPrinter&)> setup;
  return setup;
}

TFieldEditor::TFieldEditor(bool mayEdit, QWidget* parent)
    : QDialog(parent), mayEdit_(mayEdit && DM().DataBackend == 1) {
  setObjectName(QStringLiteral("FieldEditor"));
  setSizeGripEnabled(true);
  resize(800, 600);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* fieldLabel = new QLabel(tr("&Field:"), this);
  VarNames = new QComboBox(this);
  VarNames->setObjectName(QStringLiteral("VarNames"));
  VarNames->addItems(programState().ChosenTextVariables);
  fieldLabel->setBuddy(VarNames);
  // The field picker and its label appear only when more than one text variable is chosen.
  const bool several = VarNames->count() > 1;
  fieldLabel->setVisible(several);
  VarNames->setVisible(several);
  top->addWidget(fieldLabel);
  top->addWidget(VarNames);

  DBNavigator1 = new QWidget(this);
  auto* nav = new QHBoxLayout(DBNavigator1);
  nav->setContentsMargins(0, 0, 0, 0);
  // Steps follow MoveTo's convention: -2 first, -1 prior, 1 next, and 2 last, which MoveTo handles
  // in its default branch.
  const auto navButton = [this, nav](const char* name, const QString& text, const QString& tip,
                                     int step) {
    auto* b = new QToolButton(DBNavigator1);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    nav->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, step] { MoveTo(step); });
    return b;
  };
  FirstBtn = navButton("FirstBtn", QStringLiteral("|<"), tr("First case"), -2);
  PriorBtn = navButton("PriorBtn", QStringLiteral("<"), tr("Prior case"), -1);
  NextBtn = navButton("NextBtn", QStringLiteral(">"), tr("Next case"), 1);
  LastBtn = navButton("LastBtn", QStringLiteral(">|"), tr("Last case"), 2);
  top->addWidget(DBNavigator1);
  Panel10 = new QLabel(this);
  Panel10->setObjectName(QStringLiteral("Panel10"));
  top->addWidget(Panel10);
  auto* categoryLabel = new QLabel(tr("&Category:"), this);
  CategoryBox = new QComboBox(this);
  CategoryBox->setObjectName(QStringLiteral("CategoryBox"));
  categoryLabel->setBuddy(CategoryBox);
  // Filled before the currentIndexChanged connection further down, so the first fill never
  // triggers highlighting.
  refreshCategories();
  ColorBtn = new QPushButton(tr("Color codes"), this);
  ColorBtn->setObjectName(QStringLiteral("ColorBtn"));
  connect(ColorBtn, &QPushButton::clicked, this, &TFieldEditor::ColorBtnClick);
  top->addStretch();
  top->addWidget(categoryLabel);
  top->addWidget(CategoryBox);
  top->addWidget(ColorBtn);
  layout->addLayout(top);

  auto* search = new QHBoxLayout;
  FindText = new QLineEdit(this);
  FindText->setObjectName(QStringLiteral("FindText"));
  FindText->setPlaceholderText(tr("Search for text"));
  ReplaceText = new QLineEdit(this);
  ReplaceText->setObjectName(QStringLiteral("ReplaceText"));
  ReplaceText->setPlaceholderText(tr("Replace with"));
  MatchCase = new QCheckBox(tr("Match case"), this);
  WholeWord = new QCheckBox(tr("Whole word"), this);
  FindBtn = new QPushButton(tr("Find next"), this);
  ReplaceBtn = new QPushButton(tr("Replace"), this);
  ReplaceAllBtn = new QPushButton(tr("Replace All"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{FindText, ReplaceText, MatchCase, WholeWord,
                                                    FindBtn, ReplaceBtn, ReplaceAllBtn})
    search->addWidget(w);
  // Replacing rewrites documents: only for users who may edit them.
  ReplaceText->setEnabled(mayEdit_);
  ReplaceBtn->setEnabled(mayEdit_);
  ReplaceAllBtn->setEnabled(mayEdit_);
  connect(FindBtn, &QPushButton::clicked, this, &TFieldEditor::FindNext);
  connect(ReplaceBtn, &QPushButton::clicked, this, &TFieldEditor::ReplaceOne);
  connect(ReplaceAllBtn, &QPushButton::clicked, this, &TFieldEditor::ReplaceAll);
  layout->addLayout(search);

  auto* tools = new QHBoxLayout;
  const auto tool = [this, tools](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    tools->addWidget(b);
    return b;
  };
  ShowRecord = new QCheckBox(tr("Show all variables"), this);
  ShowRecord->setObjectName(QStringLiteral("ShowRecord"));
  tools->addWidget(ShowRecord);
  connect(ShowRecord, &QCheckBox::toggled, this, [this](bool on) {
    DataGrid->setVisible(on);
    if (!on) return;
    // At least 300 pixels, at most half the window.
    const int w = std::max(300, std::min(DataGrid->width(), width() / 2));
    GridSplitter->setSizes({std::max(0, GridSplitter->width() - w), w});
    RefreshVariables();
  });
  ListBtn = tool("ListBtn", tr("List"));
  ListBtn->setToolTip(tr("Add to / remove from a list"));
  SpellCheckBtn = tool("SpellCheckBtn", tr("Spell check current document"));
  SpellCheckAllBtn = tool("SpellCheckAllBtn", tr("Spell check this variable for all cases"));
  tools->addStretch();
  // The memo commands on a row of their own, so the window keeps its width of 800.
  auto* edits = new QHBoxLayout;
  SaveBtn = newButton(this, "SaveBtn", tr("Save"));
  OpenBtn = newButton(this, "OpenBtn", tr("Open"));
  PrintBtn = newButton(this, "PrintBtn", tr("Print"));
  CutBtn = newButton(this, "CutBtn", tr("Cut"));
  CopyBtn = newButton(this, "CopyBtn", tr("Copy"));
  PasteBtn = newButton(this, "PasteBtn", tr("Paste"));
  UndoBtn = newButton(this, "UndoBtn", tr("Undo"));
  SearchBtn = newButton(this, "SearchBtn", tr("Search for text"));
  connect(SearchBtn, &QPushButton::clicked, this, &TFieldEditor::SearchForTextClick);
  for (QWidget* w : std::initializer_list<QWidget*>{SaveBtn, OpenBtn, PrintBtn, CutBtn, CopyBtn,
                                                    PasteBtn, UndoBtn, SearchBtn})
    edits->addWidget(w);
  edits->addStretch();
  // Corrections of the check are stored like any edit: only for users who may edit.
  SpellCheckBtn->setEnabled(mayEdit_);
  SpellCheckAllBtn->setEnabled(mayEdit_);
  OpenBtn->setEnabled(mayEdit_);
  connect(SpellCheckBtn, &QPushButton::clicked, this, &TFieldEditor::SpellCheckCurrent);
  connect(SpellCheckAllBtn, &QPushButton::clicked, this, &TFieldEditor::SpellCheckAllCases);
  connect(SaveBtn, &QPushButton::clicked, this, &TFieldEditor::SaveClick);
  connect(OpenBtn, &QPushButton::clicked, this, &TFieldEditor::OpenClick);
  connect(PrintBtn, &QPushButton::clicked, this, &TFieldEditor::PrintMemo);
  connect(CutBtn, &QPushButton::clicked, this, &TFieldEditor::CutClick);
  connect(CopyBtn, &QPushButton::clicked, this, &TFieldEditor::CopyClick);
  connect(PasteBtn, &QPushButton::clicked, this, &TFieldEditor::PasteClick);
  connect(UndoBtn, &QPushButton::clicked, this, &TFieldEditor::UndoClick);
  layout->addLayout(tools);
  layout->addLayout(edits);

  Notebook = new QTabWidget(this);
  PageHighlight = new QWidget(Notebook);
  auto* hl = new QVBoxLayout(PageHighlight);
  // Fmemo holds plain documents. FMemo2 is a read-only plain copy of a rich document, used only
  // for highlighting and searching.
  Fmemo = new KeywordMemo(PageHighlight);
  Fmemo->setObjectName(QStringLiteral("Fmemo"));
  FMemo2 = new KeywordMemo(PageHighlight);
  FMemo2->setObjectName(QStringLiteral("FMemo2"));
  FMemo2->setReadOnly(true);
  Fmemo->setReadOnly(!mayEdit_);
  hl->addWidget(Fmemo);
  hl->addWidget(FMemo2);
  PageEdit = new QWidget(Notebook);
  auto* el = new QVBoxLayout(PageEdit);
  EditToolBar = new QWidget(PageEdit);
  EditToolBar->setObjectName(QStringLiteral("EditToolBar"));
  auto* bar = new QHBoxLayout(EditToolBar);
  bar->setContentsMargins(0, 0, 0, 0);
  RichPrintBtn = newButton(EditToolBar, "RichPrintBtn", tr("Print"));
  ImportBtn = newButton(EditToolBar, "ImportBtn", tr("Import a document from a file"));
  ExportBtn = newButton(EditToolBar, "ExportBtn", tr("Export a document to a file"));
  for (QWidget* w : std::initializer_list<QWidget*>{RichPrintBtn, ImportBtn, ExportBtn})
    bar->addWidget(w);
  bar->addStretch();
  // An imported document replaces the stored one: only for users who may edit.
  ImportBtn->setEnabled(mayEdit_);
  connect(RichPrintBtn, &QPushButton::clicked, this, &TFieldEditor::PrintRichText);
  connect(ImportBtn, &QPushButton::clicked, this, &TFieldEditor::ImportDocument);
  connect(ExportBtn, &QPushButton::clicked, this, &TFieldEditor::ExportDocument);
  el->addWidget(EditToolBar);
  RichMemo = new QTextEdit(PageEdit);
  RichMemo->setObjectName(QStringLiteral("RichMemo"));
  RichMemo->setReadOnly(!mayEdit_);
  el->addWidget(RichMemo);
  Notebook->addTab(PageHighlight, tr(" Edit / Highlight "));
  Notebook->addTab(PageEdit, tr("Edit"));
  // Cells cannot be edited in place. Double-click and F2 both go through EditGridRow, which uses
  // the EditVar dialog and keeps the shown document in step.
  DataGrid = new QTableWidget(0, 2, this);
  DataGrid->setObjectName(QStringLiteral("DataGrid"));
  DataGrid->setToolTip(tr("Press F2 or double-click on a cell to edit it"));
  DataGrid->horizontalHeader()->hide();
  DataGrid->verticalHeader()->hide();
  DataGrid->horizontalHeader()->setStretchLastSection(true);
  DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DataGrid->setWordWrap(true);
  DataGrid->setVisible(false);
  connect(DataGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditGridRow(row); });
  auto* f2 = new QAction(DataGrid);
  f2->setShortcut(Qt::Key_F2);
  // WidgetShortcut makes F2 act only while the grid has focus, so F2 in the memos is left alone.
  f2->setShortcutContext(Qt::WidgetShortcut);
  DataGrid->addAction(f2);
  connect(f2, &QAction::triggered, this, [this] { EditGridRow(DataGrid->currentRow()); });
  GridSplitter = new QSplitter(this);
  GridSplitter->addWidget(Notebook);
  GridSplitter->addWidget(DataGrid);
  layout->addWidget(GridSplitter, 1);
  // The highlight memo of a rich document shows the editor's text as it stands.
  connect(Notebook, &QTabWidget::currentChanged, this, [this] {
    if (rich_) FMemo2->setPlainText(rich_->toPlainText());
    updateEditButtons();
  });
  connect(Fmemo, &QPlainTextEdit::undoAvailable, this, &TFieldEditor::updateEditButtons);
  connect(RichMemo, &QTextEdit::undoAvailable, this, &TFieldEditor::updateEditButtons);
  // The filter handles F3, Ctrl+PageUp/PageDown and typed characters for all three memos; see
  // eventFilter.
  for (QWidget* memo : std::initializer_list<QWidget*>{Fmemo, FMemo2, RichMemo})
    memo->installEventFilter(this);

  PopupMenu1 = new QMenu(this);
  ToCategories = PopupMenu1->addAction(tr("To &Categorization dictionary..."));
  ToExclusion = PopupMenu1->addAction(tr("To &Exclusion list..."));
  KeyWordInContext = PopupMenu1->addAction(tr("&Key-Word-In-Context"));
  PopupMenu1->addSeparator();
  connect(ToCategories, &QAction::triggered, this, &TFieldEditor::ToCategoriesClick);
  connect(ToExclusion, &QAction::triggered, this, &TFieldEditor::ToExclusionClick);
  connect(KeyWordInContext, &QAction::triggered, this, &TFieldEditor::KeyWordInContextClick);
  Braces = PopupMenu1->addAction(tr("Put within &Braces { }"));
  Brackets = PopupMenu1->addAction(tr("Put withing Brackets [ ]"));
  JoinHyphens = PopupMenu1->addAction(tr("Join words with hyphens"));
  connect(Braces, &QAction::triggered, this, [this] { WrapSelection("{", "}"); });
  connect(Brackets, &QAction::triggered, this, [this] { WrapSelection("[", "]"); });
  connect(JoinHyphens, &QAction::triggered, this, &TFieldEditor::JoinSelection);
  // Checked each time the menu opens. An empty hook disables its command. A missing "may" hook
  // counts as permission.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
    const KwicHost& h = kwicHost();
    ToCategories->setEnabled(bool(addWordsHooks().showAddWords) &&
                             (!h.mayAddToCategories || h.mayAddToCategories()));
    ToExclusion->setEnabled(h.addToExclusion && (!h.mayAddToExclusion || h.mayAddToExclusion()));
    KeyWordInContext->setEnabled(bool(h.showWordInContext));
    // The text marks act in the text memo and on the Edit page only.
    const bool marks = mayEdit_ && (!rich_ || Notebook->currentWidget() == PageEdit);
    for (QAction* a : {Braces, Brackets, JoinHyphens}) a->setEnabled(marks);
  });
  // Right-clicking any of the three memos opens the same menu at the click point. WordUnderCaret
  // then decides which memo's caret the commands use.
  for (QWidget* memo : std::initializer_list<QWidget*>{Fmemo, FMemo2, RichMemo}) {
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this, memo](const QPoint& p) { PopupMenu1->popup(memo->mapToGlobal(p)); });
  }
  connect(ListBtn, &QPushButton::clicked, this,
          [this] { PopupMenu1->popup(ListBtn->mapToGlobal(QPoint(0, ListBtn->height()))); });

  StatusBar2 = new QStatusBar(this);
  layout->addWidget(StatusBar2);
  connect(Fmemo, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    const QTextCursor c = Fmemo->textCursor();
    // Line and paragraph both come from the block number, so the status bar shows the same number
    // twice.
    showCaret(c.blockNumber() + 1, c.positionInBlock() + 1, c.blockNumber() + 1);
  });
  connect(RichMemo, &QTextEdit::cursorPositionChanged, this, [this] {
    const QTextCursor c = RichMemo->textCursor();
    showCaret(c.blockNumber() + 1, c.positionInBlock() + 1, c.blockNumber() + 1);
  });

  auto* buttons = new QDialogButtonBox(this);
  OkBtn = buttons->addButton(QDialogButtonBox::Ok);
  CancelBtn = buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // The first category, unless the last use chose all of them or retrieval words are shown.
  const TKeywordRetrieveDlg* retrieval = KeywordRetrieveDlg();
  // Index 1 is the first real category; index 0 is "<all categories>". A first use (-1) also
  // starts at index 1. A visible retrieval dialog keeps index 0.
  if (CategoryBox->count() > 1 && lastCategoryChoice() != 0 &&
      !(retrieval && retrieval->isVisible()))
    CategoryBox->setCurrentIndex(1);
  // Connected only after the starting index is set, so HighLightWords runs first from LoadCase at
  // the end of construction.
  connect(CategoryBox, &QComboBox::currentIndexChanged, this, &TFieldEditor::HighLightWords);
  connect(VarNames, &QComboBox::currentIndexChanged, this, [this] {
    StoreCase();
    LoadCase();
  });
  // Placement is applied before the first LoadCase so the window has its stored size when the
  // document loads.
  applyPlacement();
  LoadCase();
}

// rich_ owns the document RichMemo may be showing. Swapping in a document owned by RichMemo keeps
// the editor from pointing at rich_ when rich_ is destroyed.
TFieldEditor::~TFieldEditor() {
  // The editor must let go of the document before it goes.
  if (RichMemo) RichMemo->setDocument(new QTextDocument(RichMemo));
}

// Keeps the previous choice by its text, falling back to index 0 when that category is gone.
// Signals are blocked, so refilling never triggers HighLightWords. Categories are sorted
// case-insensitively after the fixed "<all categories>" entry.
void TFieldEditor::refreshCategories() {
  const QString chosen = CategoryBox->currentText();
  const QSignalBlocker quiet(CategoryBox);
  CategoryBox->clear();
  CategoryBox->addItem(tr("<all categories>"));
  QStringList items;
  const FastStringList& included = runState().IncludedItems;
  for (int i = 0; i < included.Count(); ++i) items << included[i];
  items.sort(Qt::CaseInsensitive);
  CategoryBox->addItems(items);
  const int at = CategoryBox->findText(chosen);
  CategoryBox->setCurrentIndex(at < 0 ? 0 : at);
}

QString TFieldEditor::currentVariable() const { return VarNames->currentText(); }

void TFieldEditor::refreshPosition() {
  // Shows the current case as "number / count" from the data module.
  Panel10->setText(QString::number(DM().GetRecordNum()) + QStringLiteral(" / ") +
                   QString::number(DM().GetRecordCount()));
}

void TFieldEditor::RefreshVariables() {
  // Skipped while the grid is hidden, so paging with the grid off does not read every variable.
  if (!DataGrid->isVisibleTo(this)) return;
  const std::vector<CaseVariableRow> rows = CurrentCaseVariables();
  DataGrid->setRowCount(int(rows.size()));
  QFont bold = DataGrid->font();
  bold.setBold(true);
  for (int r = 0; r < int(rows.size()); ++r) {
    // The shown name gets a colon. The bare name goes in UserRole, and EditGridRow reads it from
    // there to compare with the current variable.
    auto* name = new QTableWidgetItem(rows[size_t(r)].name + QLatin1Char(':'));
    name->setFont(bold);
    name->setData(Qt::UserRole, rows[size_t(r)].name);
    DataGrid->setItem(r, 0, name);
    DataGrid->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].value));
  }
  DataGrid->resizeColumnToContents(0);
  DataGrid->resizeRowsToContents();
  // Each row is capped at 120 pixels so one long value cannot fill the grid.
  for (int r = 0; r < DataGrid->rowCount(); ++r)
    if (DataGrid->rowHeight(r) > 120) DataGrid->setRowHeight(r, 120);
}

void TFieldEditor::EditGridRow(int row) {
  QTableWidgetItem* name = DataGrid->item(row, 0);
  QTableWidgetItem* value = DataGrid->item(row, 1);
  // currentRow() is -1 when nothing is selected, which gives null items, so F2 with no selection
  // does nothing.
  if (!name || !value) return;
  const QString variable = name->data(Qt::UserRole).toString();
  // The shown document goes first, so the dialog edits what the viewer shows.
  if (variable == currentVariable()) StoreCase();
  QString result;
  // If EditVar returns false, the memo and the grid stay as they are.
  if (!EditVar(variable, value->text(), result, this)) return;
  // A change to the shown variable reloads the whole case so the memo shows the new value; other
  // variables only need the grid refreshed.
  if (variable == currentVariable())
    LoadCase();
  else
    RefreshVariables();
}

void TFieldEditor::LoadCase() {
  // Position and grid refresh before the document is read, so they are current even when reading
  // throws.
  refreshPosition();
  RefreshVariables();
  const QString name = currentVariable();
  if (name.isEmpty()) return;
  EditableDocument document;
  try {
    // On a read error the message is shown and the memos keep the previous case's contents and
    // state.
    document = ReadDocumentForEditing(name);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
    return;
  }
  original_ = document.text;
  originalRtf_ = document.rtf;
  cannotHold_ = document.cannotHold;
  // RichMemo is moved off the old rich_ before reset() destroys it.
  RichMemo->setDocument(new QTextDocument(RichMemo));
  rich_.reset();
  if (document.richText) {
    rich_ = RtfToTextDocument(document.rtf);
    RichMemo->setDocument(rich_.get());
    // Cleared so StoreCase does not write back a document the user has not touched.
    rich_->setModified(false);
    FMemo2->setPlainText(rich_->toPlainText());
  } else {
    Fmemo->setPlainText(document.text);
    Fmemo->document()->setModified(false);
  }
  const bool rich = richDocument();
  Fmemo->setVisible(!rich);
  FMemo2->setVisible(rich);
  Notebook->setTabVisible(Notebook->indexOf(PageEdit), rich);
  Notebook->setTabText(Notebook->indexOf(PageHighlight),
                       rich ? tr(" Highlight ") : tr(" Edit / Highlight "));
  // An editable rich document opens on its Edit page; anything else opens on the Highlight page.
  if (rich && mayEdit_)
    Notebook->setCurrentWidget(PageEdit);
  else
    Notebook->setCurrentWidget(PageHighlight);
  updateEditButtons();
  HighLightWords();
}

// Highlighting, plain Copy, Save and Print go to whichever memo holds the shown text: FMemo2 for
// rich documents, Fmemo for plain ones.
KeywordMemo* TFieldEditor::visibleMemo() const { return rich_ ? FMemo2 : Fmemo; }

// Highlights nothing while the only entry is "<all categories>". The request holds every model
// entry, every included and leftover word, and the colour pair of each included item. It is
// narrowed to one category unless index 0 is chosen; retrieval words are added while the retrieval
// dialog is visible.
void TFieldEditor::HighLightWords() {
  if (CategoryBox->count() <= 1) return;
  KeywordMemo* memo = visibleMemo();
  if (CategoryBox->currentIndex() <= 0) {
    try {
      // For all categories, the hook reloads the colours of the included items first, so colour
      // choices made since the last load take effect.
      if (wordColourHooks().load) wordColourHooks().load(runState().IncludedItems);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromStdString(e.what()));
    }
  }
  HighlightRequest request;
  for (const ModelItem& item : activeModel().ModelItemList)
    request.entries.push_back({item.expression, item.category});
  const FastStringList& included = runState().IncludedItems;
  const FastStringList& leftover = runState().LeftoverWords;
  for (int i = 0; i < included.Count(); ++i) {
    request.analysedWords << included[i];
    request.colours[included[i]] = {included.GetValue(i, kItemBackgroundColumn),
                                    included.GetValue(i, kItemTextColumn)};
  }
  for (int i = 0; i < leftover.Count(); ++i) request.analysedWords << leftover[i];
  if (textSettings().LemmatizationActive || textSettings().SubstitutionActive) {
    const QString list = textSettings().LemmatizationList;
    // With lemmatization or substitution on, words are compared by lemma. A word with no lemma
    // (empty result) compares as itself.
    request.comparisonForm = [list](const QString& w) {
      const QString lemma = twCommon_ContentAnalysis_Lemmatize(w, list, 0);
      return lemma.isEmpty() ? w : lemma;
    };
  }
  const bool all = CategoryBox->currentIndex() <= 0;
  if (!all) request.category = CategoryBox->currentText();
  if (const TKeywordRetrieveDlg* retrieval = KeywordRetrieveDlg();
      retrieval && retrieval->isVisible())
    request.retrievalWords = retrieval->model()->highlightWords();

  // Colour codes belong to the all-categories view, so the button works only there.
  ColorBtn->setEnabled(all);
  // An accepted character (a hyphen, an apostrophe) belongs to the word, as in the analysis.
  static const QString defaults = memo->delimiters();
  QString delimiters = defaults;
  for (const QChar c : textSettings().ValidChar3 + textSettings().ValidChar2) delimiters.remove(c);
  memo->setDelimiters(delimiters);
  const QColor window = memo->palette().color(QPalette::Base);
  // Cleared first, so marks from the previous category or document do not remain.
  memo->clearKeywords();
  for (const HighlightMark& mark : HighlightMarks(request)) {
    MemoKeyword k;
    k.text = mark.text;
    k.foreground = ColourFromCode(mark.foreground, window);
    k.background = ColourFromCode(mark.background, window);
    memo->addKeyword(k);
  }
  memo->applyKeywords();
}

// Does nothing without edit rights, without a variable, or when the document is unmodified.
// Because setModified(false) runs only after a successful store, a failed store keeps the flag set
// and is tried again when the case is next left.
void TFieldEditor::StoreCase() {
  if (!mayEdit_) return;
  const QString name = currentVariable();
  if (name.isEmpty()) return;
  try {
    if (rich_) {
      if (!rich_->isModified()) return;
      // Answering No leaves the document modified, so the same question comes back at the next
      // StoreCase.
      if (!cannotHold_.isEmpty() &&
          !AskYesNo(tr("This document holds %1, which the editor cannot keep. Stored from here "
                       "it loses them.\r\n\r\nStore the changes?")
                        .arg(cannotHold_.join(QStringLiteral(", ")))))
        return;
      StoreEditedRichDocument(name, *rich_);
      rich_->setModified(false);
    } else {
      if (!Fmemo->document()->isModified()) return;
      const QString text = Fmemo->toPlainText();
      // Text edited and then edited back to the stored text is not written, but the flag is still
      // cleared.
      if (text != original_) StoreEditedDocument(name, text);
      original_ = text;
      Fmemo->document()->setModified(false);
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
}

void TFieldEditor::MoveTo(int step) {
  // Edits are stored before moving, because StoreCase writes to whichever record the data module
  // is on.
  StoreCase();
  TDM& dm = DM();
  switch (step) {
    case -2:
      dm.FirstRecord();
      break;
    case -1:
      // The bounds checks make Prior on the first case and Next on the last case reload the same
      // case.
      if (dm.GetRecordNum() > 1) dm.PriorRecord();
      break;
    case 1:
      if (dm.GetRecordNum() < dm.GetRecordCount()) dm.NextRecord();
      break;
    default:
      dm.GoToRecord(dm.GetRecordCount());
      break;
  }
  LoadCase();
}

void TFieldEditor::done(int result) {
  // Only OK and the keyword-in-context result store edits; Cancel and closing the window discard
  // them.
  if (result == QDialog::Accepted || result == kKwicResult) StoreCase();
  storePlacement();
  // Remembered only when real categories exist, as 0 for all categories and 1 for any single one.
  if (CategoryBox->count() > 1) lastCategoryChoice() = CategoryBox->currentIndex() <= 0 ? 0 : 1;
  // The find dialog is a non-modal child and would otherwise stay open after the viewer closes.
  if (FindDialog2) FindDialog2->hide();
  QDialog::done(result);
}

QString TFieldEditor::shownText() const {
  return rich_ ? rich_->toPlainText() : Fmemo->toPlainText();
}

// at and length count characters of shownText(), the same text FindInText and
// HandedKeywordPosition search. For a rich document the selection is set in the editor and FMemo2
// is reloaded from it.
void TFieldEditor::selectInShown(int at, int length) {
  if (rich_) {
    QTextCursor c(rich_.get());
    c.setPosition(at);
    c.setPosition(at + length, QTextCursor::KeepAnchor);
    RichMemo->setTextCursor(c);
    FMemo2->setPlainText(rich_->toPlainText());
  } else {
    QTextCursor c = Fmemo->textCursor();
    c.setPosition(at);
    c.setPosition(at + length, QTextCursor::KeepAnchor);
    Fmemo->setTextCursor(c);
  }
}

void TFieldEditor::FindNext() {
  TextSearchOptions options;
  options.caseSensitive = MatchCase->isChecked();
  options.wholeWord = WholeWord->isChecked();
  // Direction is whatever TextSearchOptions holds by default; only the find dialog sets it.
  SearchFor(FindText->text(), options);
}

// F3 repeats the last search with its options. Before any search, lastSearch_ is empty and
// SearchFor returns at once.
void TFieldEditor::RepeatSearch() { SearchFor(lastSearch_, lastOptions_); }

void TFieldEditor::SearchFor(const QString& what, const TextSearchOptions& options) {
  if (what.isEmpty()) return;
  lastSearch_ = what;
  lastOptions_ = options;
  const QTextCursor c = rich_ ? RichMemo->textCursor() : Fmemo->textCursor();
  // Searching forward starts at the selection end, so a match just selected is not found again;
  // searching backward starts at the selection start.
  int at = FindInText(shownText(), what, options.forward ? c.selectionEnd() : c.selectionStart(),
                      options);
  if (at < 0) {
    // The current case is stored before other cases are searched. On a hit, LoadCase reloads the
    // viewer before the returned position is selected.
    StoreCase();
    at = FindInOtherCases(currentVariable(), what, options);
    if (at < 0) {
      ShowMessageText(tr("Search string not found!"));
      return;
    }
    LoadCase();
  }
  selectInShown(at, int(what.size()));
}

void TFieldEditor::ReplaceOne() {
  if (!mayEdit_) return;
  QTextCursor c = rich_ ? RichMemo->textCursor() : Fmemo->textCursor();
  // Only a selection is replaced, normally the match from the last search; without one this just
  // finds the next match.
  if (c.hasSelection()) c.insertText(ReplaceText->text());
  if (rich_)
    RichMemo->setTextCursor(c);
  else
    Fmemo->setTextCursor(c);
  FindNext();
}

void TFieldEditor::ReplaceAll() {
  if (!mayEdit_) return;
  const QString what = FindText->text();
  if (what.isEmpty()) return;
  TextSearchOptions options;
  options.caseSensitive = MatchCase->isChecked();
  options.wholeWord = WholeWord->isChecked();
  const QString with = ReplaceText->text();
  int count = 0;
  // The shown document is replaced in the editor, so the edit stays undoable until stored.
  QTextDocument* shown = rich_ ? rich_.get() : Fmemo->document();
  const QTextDocument::FindFlags flags =
      (options.caseSensitive ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags()) |
      (options.wholeWord ? QTextDocument::FindWholeWords : QTextDocument::FindFlags());
  QTextCursor edit(shown);
  // One edit block makes all replacements in the shown document a single undo step.
  edit.beginEditBlock();
  // Each search starts at the end of the text just inserted, so replacements are never searched
  // again. Example: replacing "a" with "aa" in "a b" finds position 0 and gives "aa b"; the next
  // search starts at 2 and finds nothing.
  for (QTextCursor c = shown->find(what, 0, flags); !c.isNull(); c = shown->find(what, c, flags)) {
    c.insertText(with);
    ++count;
  }
  edit.endEditBlock();
  // The edited shown document is stored before the following cases are changed on disk.
  StoreCase();
  try {
    // If this throws, the error is shown and the count so far is still reported.
    count += ReplaceAllInFollowingCases(currentVariable(), what, with, options);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
  if (rich_) FMemo2->setPlainText(rich_->toPlainText());
  ShowMessageText(ReplacementReport(count));
}

void TFieldEditor::WrapSelection(const QString& open, const QString& close) {
  if (!mayEdit_) return;
  // A rich document is changed only through its editor on the Edit page; from the Highlight page
  // this does nothing.
  const bool edit = rich_ && Notebook->currentWidget() == PageEdit;
  if (rich_ && !edit) return;
  QTextCursor c = edit ? RichMemo->textCursor() : Fmemo->textCursor();
  // With no selection, the open and close marks are inserted together at the caret.
  c.insertText(open + c.selectedText() + close);
}

void TFieldEditor::JoinSelection() {
  if (!mayEdit_) return;
  const bool edit = rich_ && Notebook->currentWidget() == PageEdit;
  if (rich_ && !edit) return;
  QTextCursor c = edit ? RichMemo->textCursor() : Fmemo->textCursor();
  QString text = c.selectedText();
  // If JoinWordsWithHyphens rejects the text, the selection is left untouched and only a beep
  // sounds.
  if (!JoinWordsWithHyphens(text)) {
    QApplication::beep();
    return;
  }
  c.insertText(text);
}

QString TFieldEditor::WordUnderCaret() const {
  const auto isWordChar = [](QChar c) {
    // AcceptedChars is looked up only for character codes below 256; above that, only IsWordChar
    // decides.
    return IsWordChar(c) || (c.unicode() < 256 && wordCharacterSets().AcceptedChars[c.unicode()]);
  };
  const bool edit = rich_ && Notebook->currentWidget() == PageEdit;
  const QTextCursor c = edit ? RichMemo->textCursor() : visibleMemo()->textCursor();
  const QString text = edit ? rich_->toPlainText() : visibleMemo()->toPlainText();
  // On the Edit page a longer selection is taken as it stands.
  if (edit && c.selectionEnd() - c.selectionStart() > 1) return c.selectedText();
  // Otherwise the word around the selection or caret is taken from the text of the memo in use,
  // using the same word characters as above.
  return WordAtSelection(text, c.selectionStart(), c.selectionEnd(), isWordChar);
}

void TFieldEditor::ToCategoriesClick() {
  const AddWordsHooks& hooks = addWordsHooks();
  const QString word = WordUnderCaret().trimmed();
  if (word.isEmpty() || !hooks.showAddWords) return;
  AddWordsRequest request;
  QString entry = word;
  // Spaces become underscores, so a multi-word selection becomes one entry, e.g. "ice cream"
  // becomes "ice_cream".
  entry.replace(QLatin1Char(' '), QLatin1Char('_'));
  request.items << currentModel().ApplyCaseSensitivity(entry);
  // After the dialog is accepted, the category list is refreshed, since a new category may now
  // exist, and the text is highlighted again.
  if (!hooks.showAddWords(request)) return;
  currentModel().NotifyDictionaryChanged();
  refreshCategories();
  HighLightWords();
}

void TFieldEditor::ToExclusionClick() {
  const KwicHost& h = kwicHost();
  QString word = WordUnderCaret().trimmed();
  if (word.isEmpty() || !h.addToExclusion) return;
  // Same space-to-underscore rule as for categories, so a phrase is excluded as one entry.
  word.replace(QLatin1Char(' '), QLatin1Char('_'));
  h.addToExclusion(currentModel().ApplyCaseSensitivity(word));
  HighLightWords();
}

void TFieldEditor::KeyWordInContextClick() {
  kwicWord_ = WordUnderCaret().trimmed();
  if (kwicWord_.isEmpty()) return;
  // Closes with kKwicResult: done() stores edits, and ShowDocumentViewer opens the
  // keyword-in-context window once exec returns.
  done(kKwicResult);
}

void TFieldEditor::ColorBtnClick() {
  int& width = TColorDlg::RememberedWidth();
  // The remembered width takes the category box's width only while it still holds 257 and the box
  // is wider.
  if (width == 257 && CategoryBox->width() > width) width = CategoryBox->width();
  TColorDlg dialog(runState().IncludedItems, this);
  if (dialog.exec() == QDialog::Accepted) HighLightWords();
}

// release is passed through to the checker. A false return stops the case loop in
// SpellCheckAllCases.
bool TFieldEditor::spellCheckShown(bool release) {
  TTwSpeller& speller = ReadySpeller();
  speller.SetPhoneticSuggestions(true);
  TSpellCheckDlg& dialog = SpellCheckDlg();
  const bool upper = dialog.IsIgnoreUpCase->isChecked();
  const bool numbers = dialog.isIgnoreNumber->isChecked();
  if (rich_) return SpellCheckRichEdit(speller, RichMemo, release, upper, numbers);
  return SpellCheckPlusMemo(speller, Fmemo, release, upper, numbers);
}

void TFieldEditor::SpellCheckCurrent() {
  if (!mayEdit_) return;
  spellCheckShown(true);
  // Corrections go into the rich editor, so its plain copy is reloaded for highlighting.
  if (rich_) FMemo2->setPlainText(rich_->toPlainText());
  FreeSpellCheckLists();
}

void TFieldEditor::SpellCheckAllCases() {
  if (!mayEdit_) return;
  // Starts from the first case whatever the current one is, and stores each case after checking
  // it.
  StoreCase();
  TDM& dm = DM();
  dm.FirstRecord();
  LoadCase();
  for (;;) {
    const bool goOn = spellCheckShown(false);
    StoreCase();
    // Stops after the last case, or when the check asks to stop; the viewer stays on the last
    // checked case.
    if (!goOn || dm.GetRecordNum() >= dm.GetRecordCount()) break;
    dm.NextRecord();
    LoadCase();
  }
  if (rich_) FMemo2->setPlainText(rich_->toPlainText());
  ShowMessageText(tr("Finished"));
  FreeSpellCheckLists();
}

void TFieldEditor::SaveClick() {
  const QString file =
      interaction().chooseSaveFile(tr("Save"), QString(), tr("ANSI document|*.TXT"));
  if (file.isEmpty()) return;
  QString name = file;
  // With no suffix, ".TXT" is added, e.g. "notes" is saved as "notes.TXT".
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".TXT");
  QFile out(name);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    ShowErrorMessage(tr("Unable to write to %1").arg(name));
    return;
  }
  // Only the plain text of the visible memo is written, in the local 8-bit encoding. Save works
  // even without edit rights.
  out.write(visibleMemo()->toPlainText().toLocal8Bit());
  if (!out.flush()) ShowErrorMessage(tr("Unable to write to %1").arg(name));
}

void TFieldEditor::OpenClick() {
  if (!mayEdit_) return;
  const QString file =
      interaction().chooseOpenFile(tr("Open"), QString(), tr("ANSI document|*.TXT"));
  if (file.isEmpty()) return;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
    ShowErrorMessage(tr("Unable to read %1").arg(file));
    return;
  }
  // Replacing through a cursor keeps the change undoable and marks the document modified, so it is
  // stored when the case is left.
  const QString text = QString::fromLocal8Bit(in.readAll());
  if (rich_) {
    QTextCursor all(rich_.get());
    all.select(QTextCursor::Document);
    all.insertText(text);
    FMemo2->setPlainText(text);
  } else {
    QTextCursor all(Fmemo->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
  }
  HighLightWords();
}

bool TFieldEditor::onEditPage() const { return rich_ && Notebook->currentWidget() == PageEdit; }

void TFieldEditor::updateEditButtons() {
  const bool edit = onEditPage();
  // Cut, Paste and Undo change text, so they need edit rights and the memo that can be edited:
  // Fmemo for plain documents, RichMemo on the Edit page. Copy stays enabled everywhere.
  const bool changeable = mayEdit_ && (edit || !rich_);
  CutBtn->setEnabled(changeable);
  PasteBtn->setEnabled(changeable);
  UndoBtn->setEnabled(changeable &&
                      (edit ? rich_->isUndoAvailable() : Fmemo->document()->isUndoAvailable()));
}

void TFieldEditor::CutClick() {
  // The enabled check keeps FMemo2 and read-only viewers from being cut, since a click can still
  // arrive here.
  if (!CutBtn->isEnabled()) return;
  if (onEditPage())
    RichMemo->cut();
  else
    Fmemo->cut();
}

void TFieldEditor::CopyClick() {
  // Copy also works from FMemo2 on the Highlight page of a rich document.
  if (onEditPage())
    RichMemo->copy();
  else
    visibleMemo()->copy();
}

void TFieldEditor::PasteClick() {
  if (!PasteBtn->isEnabled()) return;
  if (onEditPage())
    RichMemo->paste();
  else
    Fmemo->paste();
}

void TFieldEditor::UndoClick() {
  if (!UndoBtn->isEnabled()) return;
  if (onEditPage())
    RichMemo->undo();
  else
    Fmemo->undo();
  // The Undo button's state can change after an undo, so it is checked again.
  updateEditButtons();
}

void TFieldEditor::showCaret(int line, int column, int paragraph) {
  StatusBar2->showMessage(
      QStringLiteral("  Line: %1   Col: %2   Par: %3").arg(line).arg(column).arg(paragraph));
}

bool TFieldEditor::readyPrinter(QPrinter& printer) {
  // The document name is the program name plus the current variable.
  printer.setDocName(QStringLiteral("Verbolex - ") + currentVariable());
  if (printerSetup()) {
    printerSetup()(printer);
    return true;
  }
  // With a default printer, printing goes there directly. Otherwise the dialog decides, and Cancel
  // stops the printing.
  if (!QPrinterInfo::defaultPrinter().isNull()) return true;
  // Without a default printer the user picks one (or a file).
  QPrintDialog dialog(&printer, this);
  return dialog.exec() == QDialog::Accepted;
}

void TFieldEditor::PrintMemo() {
  QPrinter printer(QPrinter::HighResolution);
  if (!readyPrinter(printer)) return;
  // Prints the memo holding the shown text; the printer state afterwards shows whether printing
  // could start.
  visibleMemo()->print(&printer);
  if (printer.printerState() == QPrinter::Error)
    ShowErrorMessage(tr("The printer could not be started."));
}

void TFieldEditor::PrintRichText() {
  // The Print button on the Edit page only matters for rich documents, whose formatting only
  // RichMemo holds.
  if (!rich_) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!readyPrinter(printer)) return;
  RichMemo->print(&printer);
  if (printer.printerState() == QPrinter::Error)
    ShowErrorMessage(tr("The printer could not be started."));
}

void TFieldEditor::ImportDocument() {
  if (!mayEdit_ || !rich_) return;
  const QString file =
      interaction().chooseOpenFile(tr("Import a document from a file"), QString(),
                                   tr("Rich Text files (*.rtf)|*.rtf|Text files (*.txt)|*.txt"));
  if (file.isEmpty()) return;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    ShowErrorMessage(tr("Unable to read %1").arg(file));
    return;
  }
  const QByteArray bytes = in.readAll();
  std::unique_ptr<QTextDocument> imported;
  QStringList cannotHold;
  // RTF is detected by its leading "{\rtf" bytes, whatever the file's extension. Anything else is
  // read as UTF-8 plain text.
  if (bytes.startsWith("{\\rtf")) {
    imported = RtfToTextDocument(bytes);
    cannotHold = RtfContentEditorCannotHold(bytes);
  } else {
    imported = std::make_unique<QTextDocument>();
    imported->setPlainText(QString::fromUtf8(bytes));
  }
  // RichMemo is given the new document before rich_ takes it over, so the old document is
  // destroyed only after the editor has let go of it.
  RichMemo->setDocument(imported.get());
  rich_ = std::move(imported);
  // Stored on leaving the case like any edit.
  rich_->setModified(true);
  // Replaced as well: plain text gives an empty list, so StoreCase does not ask before storing it.
  cannotHold_ = cannotHold;
  FMemo2->setPlainText(rich_->toPlainText());
  updateEditButtons();
  HighLightWords();
}

void TFieldEditor::ExportDocument() {
  if (!rich_) return;
  QString file =
      interaction().chooseSaveFile(tr("Export a document to a file"), QString(),
                                   tr("Rich Text files (*.rtf)|*.rtf|Text files (*.txt)|*.txt"));
  if (file.isEmpty()) return;
  const QString suffix = QFileInfo(file).suffix().toLower();
  // Without a suffix, ".rtf" is added and RTF is written. Any suffix other than "txt", e.g. "doc",
  // also gets RTF content.
  if (suffix.isEmpty()) file += QStringLiteral(".rtf");
  QByteArray bytes;
  if (suffix == QLatin1String("txt"))
    bytes = rich_->toPlainText().toUtf8();
  else if (!rich_->isModified() && !originalRtf_.isEmpty())
    bytes = originalRtf_;  // unchanged: as stored, with whatever the editor cannot show
  else
    bytes = TextDocumentToRtf(*rich_);
  QFile out(file);
  // A short write or a failed flush gets the same message as a failed open.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
      !out.flush())
    ShowErrorMessage(tr("Unable to write to %1").arg(file));
}

void TFieldEditor::SearchForTextClick() {
  // Built once on first use and kept as a non-modal child, so its options stay as set between
  // uses.
  if (!FindDialog2) {
    FindDialog2 = new QDialog(this);
    FindDialog2->setObjectName(QStringLiteral("FindDialog2"));
    FindDialog2->setWindowTitle(tr("Search for text"));
    auto* layout = new QVBoxLayout(FindDialog2);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("Fi&nd what:"), FindDialog2);
    FindWhat2 = new QLineEdit(FindDialog2);
    FindWhat2->setObjectName(QStringLiteral("FindWhat2"));
    label->setBuddy(FindWhat2);
    FindNext2 = newButton(FindDialog2, "FindNext2", tr("&Find Next"));
    FindNext2->setDefault(true);
    row->addWidget(label);
    row->addWidget(FindWhat2, 1);
    row->addWidget(FindNext2);
    layout->addLayout(row);
    auto* options = new QHBoxLayout;
    MatchCase2 = new QCheckBox(tr("Match &case"), FindDialog2);
    WholeWord2 = new QCheckBox(tr("Match &whole word only"), FindDialog2);
    SearchUp2 = new QRadioButton(tr("&Up"), FindDialog2);
    auto* down = new QRadioButton(tr("&Down"), FindDialog2);
    down->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{WholeWord2, MatchCase2, SearchUp2, down})
      options->addWidget(w);
    layout->addLayout(options);
    connect(FindNext2, &QPushButton::clicked, this, [this] {
      TextSearchOptions o;
      o.caseSensitive = MatchCase2->isChecked();
      o.wholeWord = WholeWord2->isChecked();
      // Up searches backward from the selection start, as SearchFor reads forward.
      o.forward = !SearchUp2->isChecked();
      SearchFor(FindWhat2->text(), o);
    });
  }
  // Each opening takes the search bar's text into the dialog.
  FindWhat2->setText(FindText->text());
  FindDialog2->show();
  FindDialog2->raise();
  FindWhat2->setFocus();
}

void TFieldEditor::SetHandedKeyword(const QString& keyword, const QString& rightContext) {
  // Kept until showEvent, when the window is shown and the document is loaded.
  handedKeyword_ = keyword;
  handedRight_ = rightContext;
}

void TFieldEditor::SearchHandedKeyword() {
  if (handedKeyword_.isEmpty()) return;
  try {
    // The keyword is matched together with its right context, to find the occurrence the caller
    // had in view.
    const int at = HandedKeywordPosition(shownText(), handedKeyword_, handedRight_);
    if (at >= 0) selectInShown(at, int(handedKeyword_.size()));
  } catch (const std::exception&) {
    // the viewer opens without a selection
  }
}

void TFieldEditor::applyPlacement() {
  if (!documentViewerHooks().placement) return;
  const DocumentViewerPlacement p = documentViewerHooks().placement();
  // Size is at least 200 by 150. A window is moved to its stored position only when both left and
  // top are positive; otherwise it is centred on the primary screen, e.g. left 0 with top 50
  // centres it.
  resize(std::max(200, p.width), std::max(150, p.height));
  if (p.left > 0 && p.top > 0) {
    move(p.left, p.top);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
}

void TFieldEditor::storePlacement() {
  if (!documentViewerHooks().setPlacement) return;
  DocumentViewerPlacement p;
  // Starts from the stored placement so any fields not set here keep their values.
  if (documentViewerHooks().placement) p = documentViewerHooks().placement();
  p.left = x();
  p.top = y();
  p.width = width();
  p.height = height();
  p.showRecord = ShowRecord->isChecked();
  // The grid width is stored only while the grid is shown, so hiding the grid keeps the last
  // width.
  if (DataGrid->isVisible()) p.recordWidth = DataGrid->width();
  documentViewerHooks().setPlacement(p);
}

void TFieldEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs once per viewer, on the first show.
  if (shown_) return;
  shown_ = true;
  if (documentViewerHooks().placement) {
    const DocumentViewerPlacement p = documentViewerHooks().placement();
    if (p.showRecord) {
      // The grid is sized before the box is checked, because the toggle handler bases the splitter
      // sizes on the grid's width.
      DataGrid->resize(p.recordWidth, DataGrid->height());
      ShowRecord->setChecked(true);
    }
  }
  // The handed keyword is searched only after the window has been shown.
  SearchHandedKeyword();
}

bool TFieldEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // The keypad modifier is ignored, so keypad PageUp/PageDown act like the main keys.
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_F3 && mods == Qt::NoModifier) {
    RepeatSearch();
    return true;
  }
  if (mods == Qt::ControlModifier &&
      (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
    // Ctrl+PageDown goes to the next case, Ctrl+PageUp to the prior one, storing edits as MoveTo
    // does.
    MoveTo(key->key() == Qt::Key_PageDown ? 1 : -1);
    return true;
  }
  // Typing changes the documents the results came from.
  const bool editable = (watched == Fmemo && !Fmemo->isReadOnly()) ||
                        (watched == RichMemo && !RichMemo->isReadOnly());
  // Only printable text typed without Ctrl or Alt into an editable memo counts. The key still
  // reaches the memo.
  if (editable && !key->text().isEmpty() && key->text().at(0).isPrint() &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier)))
    currentModel().NotifyDictionaryChanged();
  return QDialog::eventFilter(watched, event);
}

void ShowDocumentViewer(QWidget* parent, bool mayEdit, const DocumentViewerRequest& request) {
  // Nothing opens when no text variable is chosen.
  if (programState().ChosenTextVariables.isEmpty()) return;
  TDM& dm = DM();
  // A record of 0 or less keeps the current case; a record past the count shows a message and
  // opens nothing.
  if (request.record > 0) {
    if (request.record > dm.GetRecordCount()) {
      ShowMessageText(QObject::tr("Case #%1 not found!").arg(request.record));
      return;
    }
    dm.GoToRecord(request.record);
  }
  TFieldEditor viewer(mayEdit, parent);
  if (!request.variable.isEmpty()) {
    // Selecting the variable and category goes through the connected signals, so the case reloads
    // and highlighting updates. Names not in the lists are ignored.
    const int at = viewer.VarNames->findText(request.variable);
    if (at >= 0) viewer.VarNames->setCurrentIndex(at);
  }
  if (!request.category.isEmpty()) {
    const int at = viewer.CategoryBox->findText(request.category);
    if (at >= 0) viewer.CategoryBox->setCurrentIndex(at);
  }
  viewer.SetHandedKeyword(request.keyword, request.rightContext);
  if (viewer.exec() != TFieldEditor::kKwicResult) return;
  // The keyword-in-context window searches the word after the viewer has gone.
  const KwicHost& h = kwicHost();
  // Needs a parent; the window is placed 20 pixels right and down from the parent's top-left
  // corner.
  if (h.showWordInContext && parent)
    h.showWordInContext(viewer.kwicWord(), parent->frameGeometry().topLeft() + QPoint(20, 20));
}

}  // namespace vx
