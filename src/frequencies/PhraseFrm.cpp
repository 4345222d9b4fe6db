/*
 * Builds and runs the phrase-finder panel: a toolbar, a grid of found phrases, a narrow
 * dictionaries drop panel on the left, and a right notebook with comparison charts and a
 * suggestions tree. The rows live in the shared phraseSearch() object; ShowRows copies search.Rows
 * into the grid, and edits such as removal, hiding, pruning or sorting change search.Rows first
 * and then refill the grid. Features outside this panel are reached through the optional function
 * hooks of phraseWindowHost(); each hook is tested before use, and a button whose hook is unset
 * stays disabled. The constructor registers the search's runStateChanged and gridFilled callbacks
 * and the destructor clears them. Grid selection changes drive the comparison charts and the
 * suggestions tree, with the filling_, selectionGuard_ and lastBuild_ members deciding whether a
 * rebuild runs.
 */
#include "frequencies/PhraseFrm.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "data/DataModule.h"
#include "data/ReportStore.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/FilterPhraseFrm.h"
#include "frequencies/PhraseGrid.h"
#include "frequencies/PhraseOptions.h"
#include "frequencies/Phrases.h"
#include "services/ControlLayoutFrm.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/RotatedHeaderFrm.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

// Titles for the six base grid columns; column 0, which holds the phrase text, has an empty title,
// and ShowRows adds a seventh "CATEGORY" title when any row carries more than six values.
const char* const kHeadings[] = {"",        "FREQUENCY", "NO. CASES",
                                 "% CASES", "LENGTH",    "TF \u2022 IDF"};

// The threshold label opens its menu when clicked.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // Set by the window to open the threshold menu; while it is unset a click does nothing extra.
  std::function<void()> clicked;

 protected:
  // Fires only for the left button, then passes the event on so QLabel's own release handling
  // still runs.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && clicked) clicked();
    QLabel::mouseReleaseEvent(e);
  }
};

// Adds the button to bar's existing layout, so bar must already have a layout; the object name and
// tooltip are set before the button is returned.
QPushButton* phraseBarButton(QWidget* bar, const char* name, const QString& text,
                             const QString& hint) {
  auto* b = new QPushButton(text, bar);
  b->setObjectName(name);
  b->setToolTip(hint);
  bar->layout()->addWidget(b);
  return b;
}

// The grid drags its selected phrases to the dictionaries drop panel as text lines; a drop
// that took them (move) removes their rows.
class PhraseTable : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  // Returns the phrases to drag; the window's version reads them from the search model by selected
  // row index rather than from cell text.
  std::function<QStringList()> dragged;
  // Optional gate checked before each drag; when it returns false no drag starts.
  std::function<bool()> mayDrag;
  // Called only after a drop that the target accepted as a move.
  std::function<void()> moved;

 protected:
  // Ignores the actions Qt offers and always offers move and copy with move as the default;
  // nothing starts when no phrases are selected, and a copy-only drop leaves the rows in place.
  void startDrag(Qt::DropActions) override {
    if (!dragged || (mayDrag && !mayDrag())) return;
    const QStringList phrases = dragged();
    if (phrases.isEmpty()) return;
    auto* data = new QMimeData;
    data->setText(PhraseDragText(phrases));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    if (drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction) == Qt::MoveAction && moved)
      moved();
  }
};

// Set on each checkable leaf created in PhraseGridSelectionChanged, which tells suggestion leaves
// apart from the root and heading items.
const int kSuggestionRole = Qt::UserRole + 1;  // true on suggestion items

}  // namespace

// A function-local static, so one host is created on first use and is shared by every phrase
// window; callers test each hook before calling it.
PhraseWindowHost& phraseWindowHost() {
  static PhraseWindowHost host;
  return host;
}

// Builds the widgets in this order: toolbar, partial-results label, then a splitter with three
// children (drop panel, grid, right panel), then the menus, and only then the signal connections
// and the search callbacks, so no handler runs against a half-built window.
TPhraseDlg::TPhraseDlg(QWidget* parent) : QWidget(parent) {
  setObjectName("PhraseDlg");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  PhraseBar = new QWidget(this);
  PhraseBar->setObjectName("PhraseBar");
  auto* bar = new QHBoxLayout(PhraseBar);
  bar->setContentsMargins(4, 2, 4, 2);
  SettingsBtn =
      phraseBarButton(PhraseBar, "SettingsBtn", tr("Settings"), tr("Adjust extraction settings"));
  auto* label = new ClickLabel(tr("Min frequency:"), PhraseBar);
  label->setObjectName("MinCases");
  label->setCursor(Qt::PointingHandCursor);
  MinCases = label;
  bar->addWidget(MinCases);
  MinFreqPhrase = new QSpinBox(PhraseBar);
  MinFreqPhrase->setObjectName("MinFreqPhrase");
  // The threshold never goes below 2.
  MinFreqPhrase->setRange(2, 9999);
  bar->addWidget(MinFreqPhrase);
  FindPhrasesBtn = phraseBarButton(PhraseBar, "FindPhrasesBtn", tr("Search"), tr("Search"));
  AIBtn = phraseBarButton(PhraseBar, "AIBtn", tr("AI"), tr("AI"));
  AddPhraseToListBtn = phraseBarButton(PhraseBar, "AddPhraseToListBtn", tr("Lists"),
                                       tr("Add to / remove from a list"));
  FilterPhrasesBtn =
      phraseBarButton(PhraseBar, "FilterPhrasesBtn", tr("Filter"), tr("Filter phrases"));
  FilterPhrasesBtn->setCheckable(true);
  PGrid = phraseBarButton(PhraseBar, "PGrid", tr("Guidelines"), tr("Guidelines"));
  PGrid->setCheckable(true);
  PGrid->setChecked(true);
  isVertical2 = phraseBarButton(PhraseBar, "isVertical2", tr("Rotate"), tr("Rotate column labels"));
  isVertical2->setCheckable(true);
  ChartPhrasesBtn =
      phraseBarButton(PhraseBar, "ChartPhrasesBtn", tr("Chart"), tr("Chart selected rows"));
  RetrievePhrasesBtn =
      phraseBarButton(PhraseBar, "RetrievePhrasesBtn", tr("Retrieve"), tr("Keyword retrieval"));
  Dendro2Btn = phraseBarButton(PhraseBar, "Dendro2Btn", tr("Co-occurrences"),
                               tr("Perform cooccurrence analysis on phrases"));
  PCO2Btn =
      phraseBarButton(PhraseBar, "PCO2Btn", tr("Crosstab"), tr("Perform crosstab on phrases"));
  MappingBtn3 = phraseBarButton(PhraseBar, "MappingBtn3", tr("Map"), tr("Map selected items"));
  TableauBtn = phraseBarButton(PhraseBar, "TableauBtn", tr("Tableau"), tr("Send to Tableau"));
  ExportToPowerBI = phraseBarButton(PhraseBar, "ExportToPowerBI", tr("Power BI"),
                                    tr("Run Power BI on selected data..."));
  bar->addStretch(1);
  Panel14 = new QWidget(PhraseBar);
  Panel14->setObjectName("Panel14");
  auto* panel = new QHBoxLayout(Panel14);
  panel->setContentsMargins(0, 0, 0, 0);
  SavePhrasesBtn = phraseBarButton(Panel14, "SavePhrasesBtn", tr("Save"), tr("Save phrases"));
  PrintPhrasesBtn = phraseBarButton(Panel14, "PrintPhrasesBtn", tr("Print"), tr("Print phrases"));
  Keep3 = phraseBarButton(
      Panel14, "Keep3", tr("Report"),
      tr("Append table to report") + u'\n' + tr("Press SHIFT key to edit/enter description"));
  bar->addWidget(Panel14);
  layout->addWidget(ScrollingBar(PhraseBar, this));

  PartialLabel = new QLabel(this);
  PartialLabel->setObjectName("PartialLabel");
  PartialLabel->setVisible(false);
  layout->addWidget(PartialLabel);

  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("PhraseSplitter");
  DropPanel3 = new QWidget(Splitter);
  DropPanel3->setObjectName("DropPanel3");
  auto* drop = new QVBoxLayout(DropPanel3);
  drop->setContentsMargins(0, 0, 0, 0);
  DropPanel3->setMinimumWidth(25);
  OpenDropPanelBtn = new QPushButton(QStringLiteral("\u00bb"), DropPanel3);
  OpenDropPanelBtn->setObjectName("OpenDropPanelBtn");
  OpenDropPanelBtn->setFixedWidth(23);
  drop->addWidget(OpenDropPanelBtn);
  // The label takes the height so that a docked panel gets it when the label hides.
  drop->addWidget(new QLabel(tr("Dictionaries"), DropPanel3), 1, Qt::AlignTop);
  // Starts with no rows and six columns, matching kHeadings.
  auto* table = new PhraseTable(0, 6, Splitter);
  PhraseGrid = table;
  PhraseGrid->setObjectName("PhraseGrid");
  PhraseGrid->setHorizontalHeader(new RotatedHeaderView(PhraseGrid));
  QStringList headings;
  for (const char* h : kHeadings) headings << QString::fromUtf8(h);
  PhraseGrid->setHorizontalHeaderLabels(headings);
  PhraseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PhraseGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PhraseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Sorting stays off so that header clicks reach GridHeaderClick, which sorts search.Rows itself
  // and refills the grid.
  PhraseGrid->setSortingEnabled(false);
  PhraseGrid->setAlternatingRowColors(true);
  PhraseGrid->setDragEnabled(true);
  PhraseGrid->setDragDropMode(QAbstractItemView::DragOnly);
  PhraseGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  table->dragged = [this] { return PhrasesOfRows(phraseSearch(), selectedRows()); };
  table->mayDrag = [] { return PhraseModelRights().mayModifyModel; };
  // After a move drop, the dragged rows leave the search model; the suggestions tree and
  // lastBuild_ are cleared so the next selection builds the tree again, and the grid is refilled.
  table->moved = [this] {
    RemovePhraseRows(phraseSearch(), selectedRows());
    if (OverlapTree) OverlapTree->clear();
    lastBuild_.clear();
    ShowRows();
  };
  buildRightPanel();
  // Only the grid stretches when the window resizes; the sizes list follows the splitter's child
  // order: drop panel 25, grid 400, right panel at its hint width.
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({25, 400, RightPanel->sizeHint().width()});
  layout->addWidget(Splitter, 1);

  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  QAction* frequency = PopupMenu3->addAction(tr("Minimum frequency"));
  frequency->setObjectName("Frequency1");
  QAction* cases = PopupMenu3->addAction(tr("Minimum nb of cases"));
  cases->setObjectName("cases1");
  connect(frequency, &QAction::triggered, this, [this] { Frequency1Click(); });
  connect(cases, &QAction::triggered, this, [this] { cases1Click(); });
  // Opens the frequency/cases menu just below the label.
  label->clicked = [this] {
    PopupMenu3->popup(MinCases->mapToGlobal(QPoint(0, MinCases->height())));
  };

  SettingsMenu = new QMenu(this);
  SettingsMenu->setObjectName("PhraseSettingsMenu");
  QAction* extraction = SettingsMenu->addAction(tr("Extraction settings..."));
  extraction->setObjectName("ExtractionSettings1");
  connect(extraction, &QAction::triggered, this, [] { ShowExtractionSettings(PagePhrases); });
  SettingsBtn->setMenu(SettingsMenu);
  buildGridPopup();

  PhraseSearch& search = phraseSearch();
  // The value is set before valueChanged is connected, so construction does not trigger
  // MinFreqPhraseChange.
  MinFreqPhrase->setValue(search.MinFreqPhrase);
  connect(FindPhrasesBtn, &QPushButton::clicked, this, [this] { FindPhrasesBtnClick(); });
  connect(MinFreqPhrase, &QSpinBox::valueChanged, this, [this] { MinFreqPhraseChange(); });
  connect(FilterPhrasesBtn, &QPushButton::clicked, this, [this] { FilterPhrasesBtnClick(); });
  // The Guidelines toggle switches the grid's alternating row colours directly.
  connect(PGrid, &QPushButton::toggled, PhraseGrid, &QTableWidget::setAlternatingRowColors);
  connect(isVertical2, &QPushButton::clicked, this, [this] { isVertical2Click(); });
  // The Lists button shows the same grid popup as the context menu, with its actions re-enabled
  // for the current selection first.
  connect(AddPhraseToListBtn, &QPushButton::clicked, this, [this] {
    PhraseGridPopupPopup();
    PhraseGridPopup->popup(
        AddPhraseToListBtn->mapToGlobal(QPoint(0, AddPhraseToListBtn->height())));
  });
  connect(PhraseGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PhraseGridPopupPopup();
    PhraseGridPopup->popup(PhraseGrid->viewport()->mapToGlobal(at));
  });
  connect(PhraseGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { GridHeaderClick(column); });
  connect(PhraseGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { PhraseGridSelectionChanged(); });
  connect(RetrievePhrasesBtn, &QPushButton::clicked, this, [this] { KeywordRetrieval1Click(); });
  connect(ChartPhrasesBtn, &QPushButton::clicked, this, [this] { ChartPhrasesBtnClick(); });
  connect(SavePhrasesBtn, &QPushButton::clicked, this, [this] {
    if (phraseWindowHost().saveGrid)
      phraseWindowHost().saveGrid(PhraseGrid, tr("Save Phrase list"));
  });
  connect(PrintPhrasesBtn, &QPushButton::clicked, this, [this] {
    // Print titles indexed by SortPhraseBy, clamped to 0..4, so an out-of-range value such as 7
    // prints as "TF x IDF".
    static const char* const sorts[] = {"Phrases", "Frequency", "Case occurrence", "Phrase length",
                                        "TF x IDF"};
    const int sort = std::clamp(phraseSearch().SortPhraseBy, 0, 4);
    if (phraseWindowHost().printGrid)
      phraseWindowHost().printGrid(PhraseGrid,
                                   QStringLiteral("Phase list sorted by %1").arg(sorts[sort]));
  });
  connect(Keep3, &QPushButton::clicked, this, [this] { KeepClick(); });
  // The second argument tells the AI hook which button called it: 1 for this toolbar button, 2 for
  // AiBtn2 on the suggestions page.
  connect(AIBtn, &QPushButton::clicked, this, [this] {
    if (phraseWindowHost().aiMenu) phraseWindowHost().aiMenu(AIBtn, 1);
  });
  connect(Dendro2Btn, &QPushButton::clicked, this, [] {
    if (phraseWindowHost().cooccurrence) phraseWindowHost().cooccurrence();
  });
  connect(PCO2Btn, &QPushButton::clicked, this, [] {
    if (phraseWindowHost().crosstab) phraseWindowHost().crosstab();
  });
  connect(MappingBtn3, &QPushButton::clicked, this, [this] {
    const QStringList phrases = PhrasesOfRows(phraseSearch(), selectedRows());
    if (phrases.isEmpty()) {
      ShowMessageText(tr("Please select rows to chart"));
      return;
    }
    if (phraseWindowHost().map) phraseWindowHost().map(phrases);
  });
  connect(TableauBtn, &QPushButton::clicked, this, [] {
    if (phraseWindowHost().tableau) phraseWindowHost().tableau(false);
  });
  // Power BI goes through the same tableau hook as the Tableau button, with true in place of
  // false.
  connect(ExportToPowerBI, &QPushButton::clicked, this, [] {
    if (phraseWindowHost().tableau) phraseWindowHost().tableau(true);
  });
  // Both callbacks capture this, which is why the destructor clears them.
  search.runStateChanged = [this](bool running) { runStateChanged(running); };
  search.gridFilled = [this] { ShowRows(); };
  RefreshButtons();
}

// Clears the callbacks so that a later search run does not call into a destroyed window.
TPhraseDlg::~TPhraseDlg() {
  PhraseSearch& search = phraseSearch();
  search.runStateChanged = nullptr;
  search.gridFilled = nullptr;
}

// Each action gets an object name because PhraseGridPopupPopup finds the actions by name to enable
// or disable them.
void TPhraseDlg::buildGridPopup() {
  PhraseGridPopup = new QMenu(this);
  PhraseGridPopup->setObjectName("PhraseGridPopup");
  auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add(PhraseGridPopup, "ToExclusion2", tr("To exclusion list"), [this] { ToExclusion2Click(); });
  add(PhraseGridPopup, "Removetemporarily1", tr("To list of phrases to ignore"),
      [this] { Removetemporarily1Click(); });
  add(PhraseGridPopup, "ToCategorization2", tr("To categorization dictionary..."),
      [this] { ToCategorization2Click(); });
  PhraseGridPopup->addSeparator();
  add(PhraseGridPopup, "PhraseKwic", tr("Keyword-In-Context..."), [this] { PhraseKwicClick(); });
  add(PhraseGridPopup, "KeywordRetrieval1", tr("Keyword Retrieval..."),
      [this] { KeywordRetrieval1Click(); });
  PhraseGridPopup->addSeparator();
  QMenu* copy = PhraseGridPopup->addMenu(tr("Copy to clipboard"));
  copy->setObjectName("CopyToClipboard1");
  copy->menuAction()->setObjectName("CopyToClipboard1");
  add(copy, "TableAsText1", tr("Table as text"), [this] {
    if (phraseWindowHost().copyGrid) phraseWindowHost().copyGrid(PhraseGrid, 0);
  });
  add(copy, "TableAsHTML1", tr("Table as HTML"), [this] {
    if (phraseWindowHost().copyGrid) phraseWindowHost().copyGrid(PhraseGrid, 1);
  });
  add(copy, "TableAsBitmap1", tr("Table as bitmap"), [this] {
    if (phraseWindowHost().copyGrid) phraseWindowHost().copyGrid(PhraseGrid, 2);
  });
  add(copy, "SelectedRows1", tr("Selected rows"), [this] { CopySelectedRows(); });
  add(PhraseGridPopup, "Find1", tr("Find..."), [this] {
    if (phraseWindowHost().findInGrid) phraseWindowHost().findInGrid(PhraseGrid);
  });
}

// Builds the right side of the splitter: a header row with open and close buttons, and a notebook
// whose Comparison page gets an empty layout and whose Suggestions page holds the overlap tools
// and tree.
void TPhraseDlg::buildRightPanel() {
  RightPanel = new QWidget(Splitter);
  RightPanel->setObjectName("RightPanel");
  auto* right = new QVBoxLayout(RightPanel);
  right->setContentsMargins(0, 0, 0, 0);
  auto* head = new QHBoxLayout;
  OpenRightPanelBtn = new QPushButton(QStringLiteral("\u00AB"), RightPanel);
  OpenRightPanelBtn->setObjectName("OpenRightPanelBtn");
  CloseRightPanelBtn = new QPushButton(QStringLiteral("\u00BB"), RightPanel);
  CloseRightPanelBtn->setObjectName("CloseRightPanelBtn");
  head->addWidget(OpenRightPanelBtn);
  head->addWidget(new QLabel(tr("Comparisons / Overlaps"), RightPanel), 1);
  head->addWidget(CloseRightPanelBtn);
  right->addLayout(head);
  RightNotebook = new QTabWidget(RightPanel);
  RightNotebook->setObjectName("RightNotebook");
  // Created without a parent; addTab reparents both pages into the notebook.
  PageComparison = new QWidget;
  PageComparison->setObjectName("PageComparison");
  new QVBoxLayout(PageComparison);
  PageOverlap = new QWidget;
  PageOverlap->setObjectName("PageOverlap");
  RightNotebook->addTab(PageComparison, tr("Comparison"));
  RightNotebook->addTab(PageOverlap, tr("Suggestions"));
  right->addWidget(RightNotebook, 1);

  auto* page = new QVBoxLayout(PageOverlap);
  page->setContentsMargins(2, 2, 2, 2);
  auto* tools = new QHBoxLayout;
  Suggestmenubtn = new QPushButton(tr("Suggestions"), PageOverlap);
  Suggestmenubtn->setObjectName("Suggestmenubtn");
  AiBtn2 = new QPushButton(tr("AI"), PageOverlap);
  AiBtn2->setObjectName("AiBtn2");
  ConfidenceLevel = new QSlider(Qt::Horizontal, PageOverlap);
  ConfidenceLevel->setObjectName("ConfidenceLevel");
  // Similarity in percent; PhraseGridSelectionChanged divides it by 100, so the default 40 gives a
  // minimum r of 0.40.
  ConfidenceLevel->setRange(20, 90);
  ConfidenceLevel->setValue(40);
  MinSuggestion = new QSpinBox(PageOverlap);
  MinSuggestion->setObjectName("MinSuggestion");
  // A value of 1 shows every tree item; higher values hide suggestions below that count.
  MinSuggestion->setRange(1, 100);
  tools->addWidget(Suggestmenubtn);
  tools->addWidget(AiBtn2);
  tools->addWidget(new QLabel(tr("Similarity:"), PageOverlap));
  tools->addWidget(ConfidenceLevel, 1);
  tools->addWidget(new QLabel(tr("Min freq:"), PageOverlap));
  tools->addWidget(MinSuggestion);
  page->addLayout(tools);
  OverlapTree = new QTreeWidget(PageOverlap);
  OverlapTree->setObjectName("OverlapTree");
  OverlapTree->setHeaderHidden(true);
  OverlapTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  OverlapTree->setContextMenuPolicy(Qt::CustomContextMenu);
  page->addWidget(OverlapTree, 1);

  PhraseOverlapPopup = new QMenu(this);
  PhraseOverlapPopup->setObjectName("PhraseOverlapPopup");
  // Names each action so PhraseOverlapPopupPopup can find it by name.
  auto add = [this](const char* name, const QString& text, auto slot) {
    QAction* a = PhraseOverlapPopup->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
  };
  add("SuggestToCategorization", tr("To categorization dictionary..."),
      [this] { SuggestionsToCategorizationClick(); });
  add("RemoveFromList", tr("Remove from the list"), [this] { RemoveFromTheListClick(); });
  add("SuggestKwic", tr("Keyword-in-Context..."), [this] { SuggestionsKwicClick(); });
  add("CheckSelected", tr("Check selected items"), [this] { CheckSelectedItems(true); });
  add("UncheckSelected", tr("Unchecked selected items"), [this] { CheckSelectedItems(false); });
  connect(Suggestmenubtn, &QPushButton::clicked, this, [this] {
    PhraseOverlapPopupPopup();
    PhraseOverlapPopup->popup(Suggestmenubtn->mapToGlobal(QPoint(0, Suggestmenubtn->height())));
  });
  connect(OverlapTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PhraseOverlapPopupPopup();
    PhraseOverlapPopup->popup(OverlapTree->viewport()->mapToGlobal(at));
  });
  connect(MinSuggestion, &QSpinBox::valueChanged, this, [this] { MinSuggestionChange(); });
  connect(AiBtn2, &QPushButton::clicked, this, [this] {
    if (phraseWindowHost().aiMenu) phraseWindowHost().aiMenu(AiBtn2, 2);
  });

  // A slider move waits 1.5 s for the next one before the tree is built again.
  SimilarityTimer = new QTimer(this);
  SimilarityTimer->setObjectName("SimilarityTimer");
  SimilarityTimer->setSingleShot(true);
  SimilarityTimer->setInterval(1500);
  // Moves made while the timer is already running do not restart it, so the rebuild runs 1.5 s
  // after the first move of a burst and reads the slider value at that moment.
  connect(ConfidenceLevel, &QSlider::valueChanged, this, [this] {
    if (!SimilarityTimer->isActive()) SimilarityTimer->start();
  });
  // Clearing lastBuild_ forces the tree to be rebuilt even when the grid selection is unchanged.
  connect(SimilarityTimer, &QTimer::timeout, this, [this] {
    interaction().setBusyCursor(true);
    lastBuild_.clear();
    PhraseGridSelectionChanged();
    interaction().setBusyCursor(false);
  });
  connect(OpenRightPanelBtn, &QPushButton::clicked, this, [this] { OpenRightPanelBtnClick(); });
  connect(CloseRightPanelBtn, &QPushButton::clicked, this, [this] { CloseRightPanelBtnClick(); });
  // A tab switch refreshes the newly shown page, but only while phrase results are on screen.
  connect(RightNotebook, &QTabWidget::currentChanged, this, [this] {
    if (PhraseResultsShown()) PhraseGridSelectionChanged();
  });
}

// Moves the window into the host's dock page; it does nothing when there is no hook, the hook
// returns null, or the window is already there.
void TPhraseDlg::Attach() {
  QWidget* page = phraseWindowHost().dockPage ? phraseWindowHost().dockPage() : nullptr;
  if (!page || parentWidget() == page) return;
  if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
  setParent(page, Qt::Widget);
  if (page->layout()) page->layout()->addWidget(this);
  show();
  RefreshButtons();
}

// While a search runs, the toolbar and save panel are disabled, page changes are blocked, the
// filter is reset with every row unhidden, and the suggestions and lastBuild_ are dropped. When
// the search ends, column 0 fits its contents but is capped at half the window width and never
// below 30: at width 500 the cap is 250, and at width 40 it is 30.
void TPhraseDlg::runStateChanged(bool running) {
  PhraseBar->setEnabled(!running);
  Panel14->setEnabled(!running);
  if (phraseWindowHost().allowPageChange) phraseWindowHost().allowPageChange(!running);
  if (running) {
    FilterPhrasesBtn->setChecked(false);
    for (int r = 0; r < PhraseGrid->rowCount(); ++r) PhraseGrid->setRowHidden(r, false);
    if (OverlapTree) OverlapTree->clear();
    lastBuild_.clear();
  } else {
    RefreshButtons();
    PhraseGrid->resizeColumnToContents(0);
    PhraseGrid->setColumnWidth(0, std::min(PhraseGrid->columnWidth(0), std::max(30, width() / 2)));
  }
}

// The spin value is copied into the search before it runs; a thrown std::exception is shown as an
// error message rather than passed on.
void TPhraseDlg::FindPhrasesBtnClick() {
  PhraseSearch& search = phraseSearch();
  search.MinFreqPhrase = MinFreqPhrase->value();
  try {
    search.FindPhrasesBtnClick();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// filling_ stays true during the refill so that MinFreqPhraseChange and PhraseGridSelectionChanged
// return early; selectionGuard_ is saved, cleared and restored around the fill.
void TPhraseDlg::ShowRows() {
  const PhraseSearch& search = phraseSearch();
  filling_ = true;
  const bool guard = selectionGuard_;
  selectionGuard_ = false;
  PhraseGrid->setUpdatesEnabled(false);
  PhraseGrid->clearContents();
  // The column count is the larger of 6 and the longest row, so a row with 7 values gives 7
  // columns, and column 6 gets the CATEGORY heading.
  int columns = 6;
  for (const QStringList& row : search.Rows) columns = std::max(columns, int(row.size()));
  if (PhraseGrid->columnCount() != columns) {
    PhraseGrid->setColumnCount(columns);
    if (columns > 6)
      PhraseGrid->setHorizontalHeaderItem(6, new QTableWidgetItem(QStringLiteral("CATEGORY")));
  }
  PhraseGrid->setRowCount(int(search.Rows.size()));
  for (int r = 0; r < search.Rows.size(); ++r) {
    const QStringList& row = search.Rows[r];
    // A phrase found in the dictionary has every cell shown in bold italic; row.value returns an
    // empty string for any column the row lacks.
    const bool inDictionary = search.IsPhraseInDictionary(row.value(0));
    for (int c = 0; c < columns; ++c) {
      auto* item = new QTableWidgetItem(row.value(c));
      if (c > 0) item->setTextAlignment(Qt::AlignCenter);
      if (inDictionary) {
        QFont f = item->font();
        f.setBold(true);
        f.setItalic(true);
        item->setFont(f);
      }
      PhraseGrid->setItem(r, c, item);
    }
  }
  PhraseGrid->setUpdatesEnabled(true);
  PartialLabel->setText(search.Partial ? search.StatusText : QString());
  PartialLabel->setVisible(search.Partial);
  PhraseGrid->clearSelection();
  // Moves the current cell to the first row without selecting it, so the selection stays empty
  // after a refill.
  if (!search.Rows.isEmpty()) PhraseGrid->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
  filling_ = false;
  selectionGuard_ = guard;
  RefreshButtons();
  if (phraseWindowHost().checkButtons) phraseWindowHost().checkButtons();
  if (phraseWindowHost().phraseFrequencies) phraseWindowHost().phraseFrequencies();
}

// Empties the search model and the grid together, and resets the filter and the suggestions so
// neither refers to old rows.
void TPhraseDlg::ClearGrid() {
  phraseSearch().Clear();
  PhraseGrid->setRowCount(0);
  PartialLabel->setVisible(false);
  FilterPhrasesBtn->setChecked(false);
  if (OverlapTree) OverlapTree->clear();
  lastBuild_.clear();
  RefreshButtons();
}

void TPhraseDlg::RefreshButtons() {
  // Rows count as present only when the first cell exists and has text; an empty grid, or one
  // whose first phrase is blank, disables the row-dependent buttons.
  const bool rows = PhraseGrid->rowCount() > 0 && PhraseGrid->item(0, 0) &&
                    !PhraseGrid->item(0, 0)->text().isEmpty();
  const PhraseWindowHost& host = phraseWindowHost();
  FilterPhrasesBtn->setEnabled(rows);
  ChartPhrasesBtn->setEnabled(rows && bool(host.chartPhrases));
  MappingBtn3->setEnabled(rows && bool(host.map));
  Dendro2Btn->setEnabled(rows && bool(host.cooccurrence));
  PCO2Btn->setEnabled(rows && bool(host.crosstab));
  TableauBtn->setEnabled(rows && bool(host.tableau));
  ExportToPowerBI->setEnabled(rows && bool(host.tableau));
  AIBtn->setEnabled(rows && bool(host.aiMenu));
  AiBtn2->setEnabled(bool(host.aiMenu));
  // Retrieval also needs at least one selected row; PhraseGridSelectionChanged keeps this button
  // current as the selection changes.
  RetrievePhrasesBtn->setEnabled(rows && bool(host.keywordRetrieval) && !selectedRows().isEmpty());
  SavePhrasesBtn->setEnabled(bool(host.saveGrid));
  PrintPhrasesBtn->setEnabled(bool(host.printGrid));
  // The report button follows whether the data module has a report store open.
  Keep3->setEnabled(DM().ReportStoreOpen);
  AddPhraseToListBtn->setEnabled(true);
}

// Tag 0 makes the threshold a minimum frequency; unlike cases1Click it does not prune the rows at
// once.
void TPhraseDlg::Frequency1Click() {
  MinCases->setText(tr("Min frequency:"));
  phraseSearch().MinCasesTag = 0;
}

// Tag 1 makes the threshold a minimum number of cases, and the current rows are pruned against it
// at once.
void TPhraseDlg::cases1Click() {
  MinCases->setText(tr("Min cases:"));
  phraseSearch().MinCasesTag = 1;
  MinFreqPhraseChange();
}

// The value is stored even while the grid is filling or no results are shown, but pruning runs
// only outside those states, and the grid is refilled only when pruning removed rows.
void TPhraseDlg::MinFreqPhraseChange() {
  PhraseSearch& search = phraseSearch();
  search.MinFreqPhrase = MinFreqPhrase->value();
  if (filling_ || !PhraseResultsShown()) return;
  const qsizetype before = search.Rows.size();
  search.PruneByThreshold();
  if (search.Rows.size() != before) ShowRows();
}

// Checking the button asks for filter lines and hides every row whose phrase does not match;
// cancelling the dialog unchecks the button and shows every row, as does unchecking it.
void TPhraseDlg::FilterPhrasesBtnClick() {
  PhraseGrid->setUpdatesEnabled(false);
  if (FilterPhrasesBtn->isChecked()) {
    TFilterPhraseDlg dlg(this);
    if (dlg.exec() == QDialog::Accepted) {
      const QStringList lines = dlg.lines();
      const bool whole = dlg.wholeWord();
      for (int r = 0; r < PhraseGrid->rowCount(); ++r) {
        const QTableWidgetItem* item = PhraseGrid->item(r, 0);
        PhraseGrid->setRowHidden(
            r, !PhraseMatchesFilter(item ? item->text() : QString(), lines, whole));
      }
    } else {
      for (int r = 0; r < PhraseGrid->rowCount(); ++r) PhraseGrid->setRowHidden(r, false);
      FilterPhrasesBtn->setChecked(false);
    }
  } else {
    for (int r = 0; r < PhraseGrid->rowCount(); ++r) PhraseGrid->setRowHidden(r, false);
  }
  PhraseGrid->setUpdatesEnabled(true);
}

// --- Grid menu ---------------------------------------------------------------------------------

QList<int> TPhraseDlg::selectedRows() const {
  // A set removes the duplicate row numbers that come from selecting several cells of one row and
  // returns them in ascending order.
  std::set<int> rows;
  if (PhraseGrid->selectionModel())
    for (const QModelIndex& index : PhraseGrid->selectionModel()->selectedIndexes())
      rows.insert(index.row());
  return QList<int>(rows.begin(), rows.end());
}

// Grid phrases come first, followed by checked or selected suggestion phrases that are not already
// in the list.
QStringList TPhraseDlg::selectedItems() const {
  QStringList items = PhrasesOfRows(phraseSearch(), selectedRows());
  for (QTreeWidgetItem* item : suggestionItems(true, true)) {
    const QString phrase = SuggestionPhrase(item->text(0));
    if (!items.contains(phrase)) items << phrase;
  }
  return items;
}

// Takes the model rights, adds what the selection and the hooks allow, and lets PhraseGridMenu
// decide each action's state; the three copy actions depend only on the copyGrid hook.
void TPhraseDlg::PhraseGridPopupPopup() {
  PhraseGridMenuInputs in = PhraseModelRights();
  const PhraseWindowHost& host = phraseWindowHost();
  in.rowsSelected = !selectedRows().isEmpty();
  in.addWordsAvailable = bool(addWordsHooks().showAddWords);
  in.kwicAvailable = bool(host.keywordInContext);
  in.retrievalAvailable = bool(host.keywordRetrieval);
  const PhraseGridMenuState m = PhraseGridMenu(in);
  auto set = [this](const char* name, bool on) {
    if (QAction* a = PhraseGridPopup->findChild<QAction*>(name)) a->setEnabled(on);
  };
  set("ToExclusion2", m.ToExclusion);
  set("Removetemporarily1", m.ToIgnore);
  set("ToCategorization2", m.ToCategorization);
  set("PhraseKwic", m.Kwic);
  set("KeywordRetrieval1", m.Retrieval);
  set("SelectedRows1", m.SelectedRows);
  set("TableAsText1", bool(host.copyGrid));
  set("TableAsHTML1", bool(host.copyGrid));
  set("TableAsBitmap1", bool(host.copyGrid));
  set("Find1", m.Find && bool(host.findInGrid));
}

// Refreshes the grid after rows leave the model; exceptions from the drop-panel refresh are
// swallowed so the removal still completes.
void TPhraseDlg::afterRowsRemoved() {
  ShowRows();
  if (phraseWindowHost().refreshDropPanel) {
    try {
      phraseWindowHost().refreshDropPanel();
    } catch (...) {
    }
  }
}

void TPhraseDlg::ToExclusion2Click() {
  PhraseGridMenuInputs in = PhraseModelRights();
  const QList<int> rows = selectedRows();
  // Returns without action when nothing is selected, the exclusion list is locked, or the model
  // may not be changed; the grid is refreshed even when the move throws.
  if (rows.isEmpty() || in.lockExclusion || !in.mayModifyModel) return;
  try {
    PhrasesToExclusionList(phraseSearch(), rows);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  afterRowsRemoved();
}

void TPhraseDlg::Removetemporarily1Click() {
  // limit stays false when HidePhraseRows throws; when it returns true, the limit message follows
  // any error message.
  bool limit = false;
  try {
    limit = HidePhraseRows(phraseSearch(), selectedRows());
    afterRowsRemoved();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (limit) ShowMessageText(kHiddenPhrasesLimitMessage);
}

void TPhraseDlg::ToCategorization2Click() {
  PhraseGridMenuInputs in = PhraseModelRights();
  // A selection in the grid or a checked or selected suggestion both count as selected rows for
  // this action.
  in.rowsSelected = !selectedRows().isEmpty() || !suggestionItems(true, true).isEmpty();
  in.addWordsAvailable = bool(addWordsHooks().showAddWords);
  if (!PhraseGridMenu(in).ToCategorization) return;
  const TCategorizationModel& model = currentModel();
  AddWordsRequest request;
  // Each phrase is adjusted to the model's case sensitivity before it goes to the dialog.
  for (const QString& item : selectedItems()) request.items << model.ApplyCaseSensitivity(item);
  if (request.items.isEmpty()) return;
  PhraseGrid->setUpdatesEnabled(false);
  const bool taken = addWordsHooks().showAddWords(request);
  PhraseGrid->setUpdatesEnabled(true);
  // Rows are removed only when the dialog took the words, and only grid rows that are selected;
  // chosen suggestions stay in the model here.
  if (!taken) return;
  RemovePhraseRows(phraseSearch(), selectedRows());
  afterRowsRemoved();
}

// Grid and suggestion phrases are joined with semicolons into one query.
void TPhraseDlg::PhraseKwicClick() {
  const QStringList items = selectedItems();
  if (items.isEmpty() || !phraseWindowHost().keywordInContext) return;
  phraseWindowHost().keywordInContext(items.join(u';'));
}

void TPhraseDlg::KeywordRetrieval1Click() {
  const QStringList phrases = PhrasesOfRows(phraseSearch(), selectedRows());
  if (phrases.isEmpty() || !phraseWindowHost().keywordRetrieval) return;
  try {
    phraseWindowHost().keywordRetrieval(phrases);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// Copies a tab-separated heading line plus one line per selected row, each ending in CRLF, so two
// selected rows give three lines.
void TPhraseDlg::CopySelectedRows() {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty()) return;
  QStringList lines;
  QStringList heading;
  for (int c = 0; c < PhraseGrid->columnCount(); ++c)
    heading << (PhraseGrid->horizontalHeaderItem(c) ? PhraseGrid->horizontalHeaderItem(c)->text()
                                                    : QString());
  lines << heading.join(u'\t');
  for (int r : rows) {
    QStringList cells;
    for (int c = 0; c < PhraseGrid->columnCount(); ++c)
      cells << (PhraseGrid->item(r, c) ? PhraseGrid->item(r, c)->text() : QString());
    lines << cells.join(u'\t');
  }
  QApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

void TPhraseDlg::ChartPhrasesBtnClick() {
  const QStringList phrases = PhrasesOfRows(phraseSearch(), selectedRows());
  if (phrases.isEmpty()) {
    ShowMessageText(tr("Please select rows to chart"));
    return;
  }
  if (phraseWindowHost().chartPhrases) phraseWindowHost().chartPhrases(phrases);
}

// ReportGrid cells are addressed column first; row 0 holds the bold headings and grid row r goes
// to report row r + 1, filter-hidden rows included.
void TPhraseDlg::KeepClick() {
  ReportGrid page(PhraseGrid->columnCount(), PhraseGrid->rowCount() + 1);
  for (int c = 0; c < PhraseGrid->columnCount(); ++c) {
    page.setColumnWidth(c, PhraseGrid->columnWidth(c));
    page.cell(c, 0).text = PhraseGrid->horizontalHeaderItem(c)
                               ? PhraseGrid->horizontalHeaderItem(c)->text()
                               : QString();
    page.cell(c, 0).bold = true;
    for (int r = 0; r < PhraseGrid->rowCount(); ++r)
      page.cell(c, r + 1).text =
          PhraseGrid->item(r, c) ? PhraseGrid->item(r, c)->text() : QString();
  }
  try {
    reportStores().AddGridPage(tr("Phrase finder table"), QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// Clicking the same column flips the direction; a new column starts ascending only for column 0
// and descending for the numeric columns, so clicking column 1 sorts descending and a second click
// sorts ascending.
void TPhraseDlg::GridHeaderClick(int column) {
  sortAscending_ = column == sortColumn_ ? !sortAscending_ : column == 0;
  sortColumn_ = column;
  interaction().setBusyCursor(true);
  SortPhraseRows(phraseSearch(), column, sortAscending_, phraseComparisonOptions().HighClass);
  ShowRows();
  interaction().setBusyCursor(false);
}

// After rotating or restoring the headings, each column is fitted to its contents plus 6 pixels,
// capped at 400.
void TPhraseDlg::isVertical2Click() {
  SetRotatedHeadings(PhraseGrid, isVertical2->isChecked());
  PhraseGrid->resizeColumnsToContents();
  for (int c = 0; c < PhraseGrid->columnCount(); ++c)
    PhraseGrid->setColumnWidth(c, std::min(PhraseGrid->columnWidth(c) + 6, 400));
}

// --- Suggestions -------------------------------------------------------------------------------

QList<QTreeWidgetItem*> TPhraseDlg::suggestionItems(bool checked, bool selected) const {
  // Looks only under the first top-level item, through its headings to their children, and keeps
  // items whose text contains '('. The two flags are ORed: checked items, selected items, or both.
  QList<QTreeWidgetItem*> out;
  if (!OverlapTree || OverlapTree->topLevelItemCount() == 0) return out;
  QTreeWidgetItem* root = OverlapTree->topLevelItem(0);
  for (int h = 0; h < root->childCount(); ++h) {
    QTreeWidgetItem* heading = root->child(h);
    for (int i = 0; i < heading->childCount(); ++i) {
      QTreeWidgetItem* item = heading->child(i);
      if (!item->text(0).contains(u'(')) continue;
      if ((checked && item->checkState(0) == Qt::Checked) || (selected && item->isSelected()))
        out << item;
    }
  }
  return out;
}

// Keeps the retrieval button current on every selection change outside a refill; the chart and
// tree work below runs only while the notebook is visible and selectionGuard_ is true.
void TPhraseDlg::PhraseGridSelectionChanged() {
  if (filling_) return;
  RetrievePhrasesBtn->setEnabled(!selectedRows().isEmpty() &&
                                 bool(phraseWindowHost().keywordRetrieval));
  if (RightNotebook->isHidden()) return;
  if (!selectionGuard_) return;
  selectionGuard_ = false;
  // Sets the guard back to true on every exit, so a nested selection change caused by this work
  // cannot start the work again.
  struct Restore {
    bool& guard;
    ~Restore() { guard = true; }
  } restore{selectionGuard_};
  QString selection;
  // Each selected row adds character 31 followed by its phrase, so rows "a b" and "c" give "\x1Fa
  // b\x1Fc"; this string is also the cache key held in lastBuild_.
  for (int r : selectedRows())
    selection += QChar(31) + (PhraseGrid->item(r, 0) ? PhraseGrid->item(r, 0)->text() : QString());
  if (RightNotebook->currentWidget() == PageComparison && phraseWindowHost().comparisonCharts)
    phraseWindowHost().comparisonCharts(selection);
  // Charts refresh on every call on the comparison page, but the tree is rebuilt only when the
  // selection text differs from the last build.
  if (RightNotebook->currentWidget() != PageOverlap || selection == lastBuild_) return;
  try {
    const TExtractionSettings& e = extractionSettings();
    OverlapTree->clear();
    PhraseOverlapOptions options;
    options.partialOverlaps = e.isOverlap;
    options.minR = ConfidenceLevel->value() / 100.0;
    PhraseSectionIndex& index = phraseSectionIndex();
    // lastBuild_ is set before the index loads, so an empty selection or a failed load is not
    // retried for the same selection until lastBuild_ is cleared.
    lastBuild_ = selection;
    ++builds_;
    if (selection.isEmpty() ||
        !index.load(WorkFileNoCase(GetWorkFolder(), QStringLiteral("Hits.sec")),
                    std::max(1, e.NbMaxPhrases)))
      return;
    // Overlaps come from the section index lines loaded from Hits.sec in the work folder; the load
    // limit is at least 1.
    QStringList lines = GetPhraseOverlaps(selection, index.lines(), options);
    if (phraseWindowHost().relatedByWordVectors) {
      QStringList candidates;
      // Word-vector candidates are every grid phrase, hidden rows included, sorted without regard
      // to case.
      for (int r = 0; r < PhraseGrid->rowCount(); ++r)
        if (PhraseGrid->item(r, 0)) candidates << PhraseGrid->item(r, 0)->text();
      candidates.sort(Qt::CaseInsensitive);
      lines += phraseWindowHost().relatedByWordVectors(
          selection.split(QChar(31), Qt::SkipEmptyParts), candidates, index.lines(), options.minR);
    }
    const PhraseSearch& search = phraseSearch();
    const bool removeInDictionary = e.isRemoveSuggestions;
    // Ignored phrases are left out, and dictionary phrases are left out too when the extraction
    // settings ask for it.
    const SuggestionTree tree =
        BuildSuggestionTree(lines, search.IgnoredPhrases, [&](const QString& phrase) {
          return removeInDictionary && search.IsPhraseInDictionary(phrase);
        });
    if (tree.root.isEmpty()) return;
    auto bold = [](QTreeWidgetItem* item) {
      QFont f = item->font(0);
      f.setBold(true);
      item->setFont(0, f);
    };
    auto* root = new QTreeWidgetItem(OverlapTree, {tree.root});
    bold(root);
    for (const SuggestionGroup& group : tree.groups) {
      auto* heading = new QTreeWidgetItem(root, {group.heading});
      bold(heading);
      for (const QString& text : group.items) {
        // Only leaf items are checkable and carry kSuggestionRole; the root and headings are shown
        // in bold.
        auto* item = new QTreeWidgetItem(heading, {text});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, kSuggestionRole, true);
      }
    }
    OverlapTree->expandAll();
    // The new tree gets the current minimum-count filter at once.
    MinSuggestionChange();
  } catch (...) {
    // The tree stays as far as it got.
  }
}

// Walks the whole tree: a minimum of 1 unhides every item; otherwise items whose text has '(' hide
// when their SuggestionCount is below the minimum (a count of 2 hides at a minimum of 3). A
// negative count, or text without '(', leaves the item as it was.
void TPhraseDlg::MinSuggestionChange() {
  const int minimum = MinSuggestion->value();
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    if (minimum == 1) {
      item->setHidden(false);
    } else if (item->text(0).contains(u'(')) {
      const int n = SuggestionCount(item->text(0));
      if (n >= 0) item->setHidden(n < minimum);
    }
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i));
  };
  for (int i = 0; i < OverlapTree->topLevelItemCount(); ++i) walk(OverlapTree->topLevelItem(i));
}

// Enables the suggestion menu for the current marks; of Check and Uncheck only one is shown,
// Uncheck when some item is marked and every selected item is already checked.
void TPhraseDlg::PhraseOverlapPopupPopup() {
  const QList<QTreeWidgetItem*> marked = suggestionItems(true, true);
  const QList<QTreeWidgetItem*> selected = suggestionItems(false, true);
  bool allSelectedChecked = !selected.isEmpty();
  for (QTreeWidgetItem* item : selected)
    allSelectedChecked = allSelectedChecked && item->checkState(0) == Qt::Checked;
  PhraseGridMenuInputs in = PhraseModelRights();
  in.rowsSelected = !marked.isEmpty();
  in.addWordsAvailable = bool(addWordsHooks().showAddWords);
  auto set = [this](const char* name, bool enabled, bool visible = true) {
    if (QAction* a = PhraseOverlapPopup->findChild<QAction*>(name)) {
      a->setEnabled(enabled);
      a->setVisible(visible);
    }
  };
  // The dictionary takes suggestions only under the same rights and locks as the grid's.
  set("SuggestToCategorization", PhraseGridMenu(in).ToCategorization);
  set("RemoveFromList", !marked.isEmpty());
  set("SuggestKwic", !selected.isEmpty() && bool(phraseWindowHost().keywordInContext));
  const bool uncheck = !marked.isEmpty() && allSelectedChecked;
  set("UncheckSelected", true, uncheck);
  set("CheckSelected", true, !uncheck);
}

// Only child items that are user-checkable change; the root and heading items are skipped.
void TPhraseDlg::CheckSelectedItems(bool check) {
  for (QTreeWidgetItem* item : OverlapTree->selectedItems())
    if (item->parent() && item->flags().testFlag(Qt::ItemIsUserCheckable))
      item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
}

// Removes each marked suggestion's phrase from the search rows and deletes its tree item, going
// from the end of the list; each row index is looked up afresh, so earlier removals do not shift
// later lookups.
void TPhraseDlg::RemoveFromTheListClick() {
  const QList<QTreeWidgetItem*> items = suggestionItems(true, true);
  PhraseSearch& search = phraseSearch();
  bool removed = false;
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    const int row = PhraseRowOf(search, SuggestionPhrase(items[i]->text(0)));
    if (row >= 0) {
      search.Rows.removeAt(row);
      removed = true;
    }
    delete items[i];
  }
  if (removed) {
    // lastBuild_ is saved and restored around the refill, so the edited tree is kept rather than
    // rebuilt while the selection is unchanged.
    const QString last = lastBuild_;
    ShowRows();
    lastBuild_ = last;
  }
}

void TPhraseDlg::SuggestionsToCategorizationClick() {
  PhraseGridMenuInputs in = PhraseModelRights();
  // A checked or selected suggestion, or a selected grid row, counts as a selection; the same
  // rights checks as the grid menu apply.
  in.rowsSelected = !suggestionItems(true, true).isEmpty() || !selectedRows().isEmpty();
  in.addWordsAvailable = bool(addWordsHooks().showAddWords);
  if (!PhraseGridMenu(in).ToCategorization) return;
  const TCategorizationModel& model = currentModel();
  AddWordsRequest request;
  for (const QString& item : selectedItems()) request.items << model.ApplyCaseSensitivity(item);
  if (request.items.isEmpty() || !addWordsHooks().showAddWords(request)) return;
  PhraseSearch& search = phraseSearch();
  // Removes the selected grid rows and every row whose phrase matches a word sent to the dialog,
  // after case adjustment.
  QList<int> rows = selectedRows();
  for (const QString& item : request.items) {
    const int row = PhraseRowOf(search, item);
    if (row >= 0) rows << row;
  }
  RemovePhraseRows(search, rows);
  try {
    afterRowsRemoved();
  } catch (...) {
  }
}

// Uses only selected suggestions, not merely checked ones, joined with semicolons.
void TPhraseDlg::SuggestionsKwicClick() {
  QStringList names;
  for (QTreeWidgetItem* item : suggestionItems(false, true))
    names << SuggestionPhrase(item->text(0));
  if (names.isEmpty() || !phraseWindowHost().keywordInContext) return;
  phraseWindowHost().keywordInContext(names.join(u';'));
}

// Opens the right panel at the larger of 450 and the width it had when last closed, while leaving
// the grid at least 50 pixels: with a total of 1000 and a 25-pixel drop panel the sizes become 25,
// 525, 450, and with a total of 400 they become 25, 50, 325. Clearing lastBuild_ then forces the
// visible page to refresh.
void TPhraseDlg::OpenRightPanelBtnClick() {
  QList<int> sizes = Splitter->sizes();
  if (sizes.size() != 3) return;
  const int wanted = std::max(450, rightWidth_);
  const int total = sizes[0] + sizes[1] + sizes[2];
  sizes[2] = std::min(wanted, std::max(0, total - sizes[0] - 50));
  sizes[1] = total - sizes[0] - sizes[2];
  Splitter->setSizes(sizes);
  RightNotebook->show();
  lastBuild_.clear();
  PhraseGridSelectionChanged();
}

// Remembers the current width only when the panel is open wider than 25, gives the surplus to the
// grid and collapses the panel to 25: sizes 25, 500, 475 become 25, 950, 25 with 475 remembered.
void TPhraseDlg::CloseRightPanelBtnClick() {
  QList<int> sizes = Splitter->sizes();
  if (sizes.size() != 3) return;
  if (sizes[2] > 25) rightWidth_ = sizes[2];
  sizes[1] += sizes[2] - 25;
  sizes[2] = 25;
  Splitter->setSizes(sizes);
  RightNotebook->hide();
}

}  // namespace vx
