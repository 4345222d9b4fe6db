/*
 * Builds the docked topic-modeling window and keeps it in step with the shared topic-run, modeling
 * and enrichment state. A run, edit, merge or delete changes that state, then ShowGrid rebuilds
 * the table from the run's grid and CheckButtons re-derives which buttons work. Selecting a row
 * calls TopicGridSelectCell, which fills only the right-hand page on show: the word cloud and
 * charts, the sample text, or the suggestion tree. The suggestion tree is a view of suggestions_,
 * whose flat node indexes are stored on each tree item, and the filling_ flag keeps its own
 * signals from writing back while it is rebuilt. The AI menus hand the selected row and
 * suggestions_ to the AI hub and redraw the tree afterwards.
 */
#include "topics/TopicModelingFrm.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ai/AIHub.h"
#include "ai/AISettings.h"
#include "charts/twWordCloudFrm.h"
#include "data/ProjectPackage.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "run/RunState.h"
#include "services/ControlLayoutFrm.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/QueryFrm.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"
#include "topics/Enrichment.h"
#include "topics/MultipleTopicsFrm.h"
#include "topics/TextViewFrm.h"
#include "topics/TopicAi.h"
#include "topics/TopicAskFrm.h"
#include "topics/TopicEditFrm.h"
#include "topics/TopicModeling.h"
#include "topics/TopicViews.h"

namespace vx {
namespace {
// Holds the one window that topicModelingWindow() hands out; it is null before construction and
// again after the window is destroyed.
TTopicModelingDlg*& current() {
  static TTopicModelingDlg* dlg = nullptr;
  return dlg;
}
}  // namespace

TTopicModelingDlg* topicModelingWindow() { return current(); }

TopicWindowHooks& topicWindowHooks() {
  static TopicWindowHooks hooks;
  return hooks;
}

std::function<QWidget*()>& TTopicModelingDlg::dockPage() {
  static std::function<QWidget*()> page;
  return page;
}

TTopicModelingDlg::TTopicModelingDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TopicModelingDlg"));
  setWindowTitle(tr("Topic Modeling"));
  // Registered here and cleared by the destroyed signal, so callers of topicModelingWindow() get
  // null rather than a dangling pointer.
  current() = this;
  connect(this, &QObject::destroyed, [] { current() = nullptr; });
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  Label2 = new QLabel(tr("No. topics:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  NbTopics = new QSpinBox(this);
  NbTopics->setObjectName(QStringLiteral("NbTopics"));
  // 300 is only the starting ceiling; Prepare lowers or raises it to suit the number of included
  // items.
  NbTopics->setRange(1, 300);
  NbTopics->setValue(30);
  FindTopics = new QPushButton(tr("Run"), this);
  FindTopics->setObjectName(QStringLiteral("FindTopics"));
  FindTopics->setToolTip(tr("Perform topic modeling"));
  DeleteFactorBtn = new QPushButton(tr("Delete"), this);
  DeleteFactorBtn->setObjectName(QStringLiteral("DeleteFactorBtn"));
  DeleteFactorBtn->setToolTip(tr("Remove selected topic"));
  EditTopicBtn = new QPushButton(tr("Edit"), this);
  EditTopicBtn->setObjectName(QStringLiteral("EditTopicBtn"));
  EditTopicBtn->setToolTip(tr("Edit the selected topic"));
  MergeFactorBtn = new QPushButton(tr("Merge"), this);
  MergeFactorBtn->setObjectName(QStringLiteral("MergeFactorBtn"));
  MergeFactorBtn->setToolTip(tr("Merge this topic into another one"));
  SaveDictBtn = new QPushButton(tr("Save"), this);
  SaveDictBtn->setObjectName(QStringLiteral("SaveDictBtn"));
  SaveDictBtn->setToolTip(tr("Store topics in a dictionary"));
  SettingsBtn = new QPushButton(tr("Settings..."), this);
  SettingsBtn->setObjectName(QStringLiteral("TopicSettingsBtn"));
  AIBtn = new QPushButton(tr("AI"), this);
  AIBtn->setObjectName(QStringLiteral("AIBtn"));
  AIBtn->setToolTip(tr("Run AI scripts on topic modeling results"));
  DetailsBtn = new QPushButton(tr("Details"), this);
  DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
  DetailsBtn->setToolTip(tr("Get detailed results"));
  MultipleBtn = new QPushButton(tr("Series"), this);
  MultipleBtn->setObjectName(QStringLiteral("MultipleBtn"));
  MultipleBtn->setToolTip(tr("Run multiple topic modeling"));
  bar->addWidget(Label2);
  bar->addWidget(NbTopics);
  bar->addSpacing(10);
  bar->addWidget(FindTopics);
  bar->addWidget(EditTopicBtn);
  bar->addWidget(MergeFactorBtn);
  bar->addWidget(DeleteFactorBtn);
  bar->addWidget(SaveDictBtn);
  bar->addWidget(SettingsBtn);
  bar->addWidget(AIBtn);
  bar->addWidget(DetailsBtn);
  bar->addWidget(MultipleBtn);
  // The analysis buttons join the same bar before the stretch, so they line up after "Series".
  buildAnalysisButtons(bar);
  bar->addStretch(1);
  // A long bar scrolls rather than widening the main window it docks into.
  auto* barStrip = new QWidget(this);
  barStrip->setObjectName(QStringLiteral("TopicBar"));
  barStrip->setLayout(bar);
  layout->addWidget(ScrollingBar(barStrip, this));
  TopicGrid = new QTableWidget(this);
  TopicGrid->setObjectName(QStringLiteral("TopicGrid"));
  TopicGrid->setColumnCount(int(TopicColumns().size()));
  TopicGrid->setHorizontalHeaderLabels(TopicColumns());
  TopicGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TopicGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  TopicGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  TopicGrid->setWordWrap(true);
  TopicGrid->verticalHeader()->hide();
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->addWidget(TopicGrid);
  RightNotebook = new QTabWidget(splitter);
  RightNotebook->setObjectName(QStringLiteral("RightNotebook"));
  splitter->addWidget(RightNotebook);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);
  ComparisonsPage = new QWidget(RightNotebook);
  ComparisonsPage->setObjectName(QStringLiteral("ComparisonsPage"));
  twWordCloud1 = new TtwWordCloudView(ComparisonsPage);
  twWordCloud1->setObjectName(QStringLiteral("twWordCloud1"));
  (new QVBoxLayout(ComparisonsPage))->addWidget(twWordCloud1);
  RightNotebook->addTab(ComparisonsPage, tr("Comparisons"));
  // The suggestions page must exist before buildMenus, which connects SuggestMenuBtn and
  // SuggestTree and would otherwise dereference null pointers.
  buildSuggestionsPage();
  buildMenus();
  buildPanels(splitter);
  SummaryLabel = new QLabel(this);
  SummaryLabel->setObjectName(QStringLiteral("ModelSummary"));
  layout->addWidget(SummaryLabel);

  connect(FindTopics, &QPushButton::clicked, this, [this] { FindTopicsClick(); });
  connect(DeleteFactorBtn, &QPushButton::clicked, this, [this] { DeleteFactorBtnClick(); });
  connect(SaveDictBtn, &QPushButton::clicked, this, [this] { SaveDictBtnClick(); });
  connect(EditTopicBtn, &QPushButton::clicked, this, [this] { EditTopicClick(); });
  connect(MergeFactorBtn, &QPushButton::clicked, this, [this] { MergeFactorBtnClick(); });
  connect(SettingsBtn, &QPushButton::clicked, this, [] { ShowExtractionSettings(PageTopics); });
  connect(AIBtn, &QPushButton::clicked, this, [this] { AIBtnClick(); });
  connect(DetailsBtn, &QPushButton::clicked, this, [this] { DetailsBtnClick(); });
  connect(MultipleBtn, &QPushButton::clicked, this, [this] { MultipleBtnClick(); });
  // Only a change of row matters; moving between columns of the same row would otherwise refill
  // the right-hand page for nothing.
  connect(TopicGrid, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previous, int) {
            if (row != previous) TopicGridSelectCell(row);
          });
  // Forgetting the last row defeats the same-row check in TopicGridSelectCell, so the newly shown
  // page is filled for the row already selected.
  connect(RightNotebook, &QTabWidget::currentChanged, this, [this] {
    topicModelingState().LastTopicRow = -1;
    TopicGridSelectCell(selectedRow());
  });
  // The AI handlers can outlive this window, so the callback holds a guarded pointer and does
  // nothing once the window is gone.
  QPointer<TTopicModelingDlg> self(this);
  RegisterTopicAiHandlers(aiHub(), [self] {
    if (!self) return;
    const int row = self->selectedRow();
    // ShowGrid selects row 0, so the row chosen before the AI result arrived is saved first and
    // selected again when it still exists.
    self->ShowGrid();
    if (row >= 0 && row < self->TopicGrid->rowCount()) self->TopicGrid->selectRow(row);
  });
  ShowGrid();
  // CheckButtons dereferences every button, KeywordRetrievalBtn included, so it runs only after
  // all builders have created them.
  CheckButtons();
}

void TTopicModelingDlg::Attach() {
  // Without a host page (no factory set, or the factory returns null) the window stays where it
  // is.
  QWidget* page = dockPage() ? dockPage()() : nullptr;
  if (!page) return;
  // The floating size and position are kept only while the window is a visible top-level window;
  // after reparenting it no longer is.
  if (isWindow() && isVisible()) floatingGeometry_ = geometry();
  setParent(page);
  // A page without a layout gets a vertical one, so the window fills it.
  if (!page->layout()) new QVBoxLayout(page);
  page->layout()->addWidget(this);
  show();
  docked_ = true;
  if (topicPanelHooks().dockedChanged) topicPanelHooks().dockedChanged(true);
}

void TTopicModelingDlg::Prepare() {
  PrepareTopicData();
  // The floor of 1 keeps the spin box range valid when no items are included: a maximum of 0 from
  // MaxNbTopics still gives the range 1 to 1.
  const int maximum = std::max(1, MaxNbTopics(runState().IncludedItems.Count()));
  NbTopics->setMaximum(maximum);
}

void TTopicModelingDlg::FindTopicsClick() {
  // Forgetting the drawn topic makes ShowTopicCloud redraw even when the new run reuses the same
  // topic number.
  cloudTopic_.clear();
  TopicGrid->setRowCount(0);
  SummaryLabel->clear();
  // Run stays disabled during the call; CheckButtons turns it on again unless the run-in-progress
  // flag is still set.
  FindTopics->setEnabled(false);
  try {
    Prepare();
    vx::FindTopics(NbTopics->value());
  } catch (const std::exception& e) {
    // A failed run is reported, and the grid, summary and buttons are still refreshed from
    // whatever state the run left.
    interaction().showErrorBox(QString::fromStdString(e.what()));
  }
  SummaryLabel->setText(topicModelingState().ModelSummary);
  ShowGrid();
  CheckButtons();
}

void TTopicModelingDlg::ClearGrid() {
  TopicGrid->setRowCount(0);
  RightNotebook->setCurrentIndex(0);
}

void TTopicModelingDlg::ShowGrid() {
  const vx::TopicGrid& g = topicRunState().Grid;
  // A THEME column may have joined the fixed ones.
  const QStringList& columns = g.headers;
  TopicGrid->setColumnCount(int(columns.size()));
  TopicGrid->setHorizontalHeaderLabels(columns);
  TopicGrid->setRowCount(g.rowCount());
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < columns.size(); ++c)
      TopicGrid->setItem(r, c, new QTableWidgetItem(g.cell(r, columns[c])));
  // When no COHERENCE column exists indexOf gives -1, no header item is found and the label is
  // left alone.
  auto header = TopicGrid->horizontalHeaderItem(int(columns.indexOf(QStringLiteral("COHERENCE"))));
  // The header text follows the coherence metric chosen in the extraction settings.
  if (header) header->setText(CoherenceHeader(extractionSettings().CoherenceMetrix));
  // Columns without text anywhere stay out of sight.
  for (int c = 0; c < columns.size(); ++c) {
    bool any = false;
    for (int r = 0; r < g.rowCount() && !any; ++r) any = !g.cell(r, columns[c]).isEmpty();
    // NO, KEYWORDS and COHERENCE stay visible even when empty; for example a THEME column appears
    // only once some row has a theme.
    const bool always = columns[c] == QLatin1String("NO") ||
                        columns[c] == QLatin1String("KEYWORDS") ||
                        columns[c] == QLatin1String("COHERENCE");
    TopicGrid->setColumnHidden(c, !(any || always));
  }
  TopicGrid->resizeRowsToContents();
  // The rows were rebuilt, so the remembered sample row no longer applies.
  sampleRow_ = -1;
  // Selecting row 0 fires currentCellChanged, which fills the right-hand page for that row when it
  // differs from the previous row.
  if (g.rowCount() > 0) TopicGrid->selectRow(0);
}

void TTopicModelingDlg::DeleteFactorBtnClick() {
  const int row = TopicGrid->currentRow();
  // -1 means no row is current, so nothing is deleted.
  if (row < 0) return;
  DeleteTopic(row);
  ShowGrid();
  CheckButtons();
}

void TTopicModelingDlg::SaveDictBtnClick() {
  const QString file = interaction().chooseSaveFile(tr("Save topics into a dictionary"),
                                                    programFolders().DictionariesFolder,
                                                    tr("Categorization model (*.vmodel)"));
  // An empty name means the file dialog was cancelled.
  if (file.isEmpty()) return;
  try {
    SaveTopicsAsModel(file);
  } catch (const std::exception& e) {
    interaction().showErrorBox(QString::fromStdString(e.what()));
  }
}

void TTopicModelingDlg::MergeFactorBtnClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0) return;
  TMergeFactorDlg dlg(row, this);
  // Cancelling, or accepting with no target topic chosen in the list, leaves the topics untouched.
  if (dlg.exec() != QDialog::Accepted || !dlg.FactorList->currentItem()) return;
  // The target is given by the text of the chosen list entry; a negative result means nothing was
  // merged, so frequencies are re-estimated only after a merge.
  const int target = MergeTopic(row, dlg.FactorList->currentItem()->text());
  if (target >= 0 && topicRunnerHooks().estimateFrequencies)
    topicRunnerHooks().estimateFrequencies();
  ShowGrid();
  // The merged topic's row is selected instead of the row 0 that ShowGrid picks.
  if (target >= 0) TopicGrid->selectRow(target);
  CheckButtons();
}

void TTopicModelingDlg::EditTopicClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0) return;
  TEditTopicDlg dlg(row, this);
  dlg.exec();
  // Frequencies are re-estimated whatever the edit dialog returned.
  if (topicRunnerHooks().estimateFrequencies) topicRunnerHooks().estimateFrequencies();
  ShowGrid();
  // The edited row is selected again because ShowGrid moved the selection to row 0.
  TopicGrid->selectRow(row);
  CheckButtons();
}

void TTopicModelingDlg::CheckButtons() {
  const vx::TopicGrid& g = topicRunState().Grid;
  const bool running = topicModelingState().TopicRunInProgress;
  // Results count as ready only when there is a first row with keywords and no run is active; for
  // example an empty grid or a run in progress disables every topic command.
  const bool ready =
      g.rowCount() > 0 && !g.cell(0, QStringLiteral("KEYWORDS")).isEmpty() && !running;
  DeleteFactorBtn->setEnabled(ready);
  EditTopicBtn->setEnabled(ready);
  // Merging needs a second topic to merge into, so a single-row grid keeps Merge disabled.
  MergeFactorBtn->setEnabled(ready && g.rowCount() > 1);
  // Saving changes the categorization model: the user's right is needed.
  SaveDictBtn->setEnabled(ready && UserHasRight(18));
  FindTopics->setEnabled(!running);
  DetailsBtn->setEnabled(ready);
  checkAnalysisButtons(ready);
  KeywordRetrievalBtn->setEnabled(ready);
}

void TTopicModelingDlg::MultipleBtnClick() {
  // A series starts with no remembered segment unit and no pending stop request.
  topicRunState().PreviousSegmentUnit.clear();
  topicRunState().RunStopRequested = false;
  TMultipleTopicsDlg dlg(this, this);
  // Both bounds of the series share the ceiling Prepare set on NbTopics.
  dlg.MinTopics->setMaximum(NbTopics->maximum());
  dlg.MaxTopics->setMaximum(NbTopics->maximum());
  dlg.exec();
}

void TTopicModelingDlg::ShowTopicCloud(int row) {
  const QString no = topicRunState().Grid.cell(row, QStringLiteral("NO"));
  // The cloud is keyed by the topic's NO cell, so selecting the row of the topic already drawn
  // costs nothing.
  if (no == cloudTopic_) return;
  cloudTopic_ = no;
  TtwWordCloud& cloud = twWordCloud1->cloud();
  cloud.ClearWords();
  cloud.ClearCanvas();
  for (const ScoredItem& w : TopicCloudItems(no)) cloud.AddWord(w.text, w.score);
  twWordCloud1->Generate(true);
}

void TTopicModelingDlg::ShowHitsForItem(const QString& text) {
  // Without the hook the hit grid stays hidden, as set when the page was built.
  if (!topicWindowHooks().kwicHits) return;
  HitGrid->show();
  // Only the part before "_=_" names the item; for example "heat_wave_=_x" looks up "heat_wave",
  // and a text without the marker is used whole.
  const QString item = text.section(QStringLiteral("_=_"), 0, 0);
  // Asking again for the item already shown keeps the grid as it is; TopicGridSelectCell clears
  // hitItem_ so a new topic reloads it.
  if (item == hitItem_) return;
  int row = topicModelingState().LastTopicRow;
  // A reset LastTopicRow falls back to the selected row and is stored, so later items use the same
  // topic.
  if (row < 0) row = topicModelingState().LastTopicRow = selectedRow();
  hitItem_ = item;
  QStringList keywords;
  // The KEYWORDS cell holds lines of "; "-separated keywords; "a; b\nc" yields a, b and c, and
  // empty pieces are dropped.
  for (const QString& line :
       topicRunState().Grid.cell(row, QStringLiteral("KEYWORDS")).split(u'\n'))
    keywords << line.split(QStringLiteral("; "), Qt::SkipEmptyParts);
  const QList<QStringList> hits = topicWindowHooks().kwicHits(item);
  HitGrid->setRowCount(int(hits.size()));
  for (int r = 0; r < hits.size(); ++r) {
    // Each hit is left context, keyword and right context joined by single spaces; a missing part
    // reads as empty.
    QString line = hits[r].value(0) + u' ' + hits[r].value(1) + u' ' + hits[r].value(2);
    while (line.endsWith(u'\r') || line.endsWith(u'\n')) line.chop(1);
    // The hit's keyword and the topic's keywords are marked in the line.
    const QString marked = HighlightHitLine(line, hits[r].value(1), keywords);
    HitGrid->setItem(r, 0, new QTableWidgetItem(marked));
    // The label shows the marked line as rich text, which a plain table item would show with its
    // tags.
    auto* cell = new QLabel(marked, HitGrid);
    cell->setAutoFillBackground(true);  // over the cell's plain text
    cell->setTextFormat(Qt::RichText);
    cell->setWordWrap(true);
    HitGrid->setCellWidget(r, 0, cell);
  }
  HitGrid->resizeRowsToContents();
}

void TTopicModelingDlg::DetailsBtnClick() {
  TTextView view(this);
  // The static flag is set before exec so the view loads fresh results rather than earlier ones.
  TTextView::ReloadResults() = true;
  view.exec();
}

int TTopicModelingDlg::selectedRow() const { return TopicGrid->currentRow(); }

// ---- Suggestions page ------------------------------------------------------------------

void TTopicModelingDlg::buildSuggestionsPage() {
  SuggestionsPage = new QWidget(RightNotebook);
  SuggestionsPage->setObjectName(QStringLiteral("SuggestionsPage"));
  auto* page = new QVBoxLayout(SuggestionsPage);
  auto* top = new QHBoxLayout;
  ConfidenceLevel = new QSlider(Qt::Horizontal, SuggestionsPage);
  ConfidenceLevel->setObjectName(QStringLiteral("ConfidenceLevel"));
  ConfidenceLevel->setRange(0, 100);
  // The slider and its label both start at 20, so the label is right before the first
  // valueChanged.
  ConfidenceLevel->setValue(20);
  LevelStr = new QLabel(ConfidenceLabel(20), SuggestionsPage);
  LevelStr->setObjectName(QStringLiteral("LevelStr"));
  SuggestMenuBtn = new QToolButton(SuggestionsPage);
  SuggestMenuBtn->setObjectName(QStringLiteral("SuggestMenuBtn"));
  SuggestMenuBtn->setText(QStringLiteral("\u2261"));
  AiBtn2 = new QPushButton(tr("AI"), SuggestionsPage);
  AiBtn2->setObjectName(QStringLiteral("AiBtn2"));
  AiBtn2->setToolTip(tr("Run AI scripts on suggestions"));
  top->addWidget(ConfidenceLevel, 1);
  top->addWidget(LevelStr);
  top->addWidget(SuggestMenuBtn);
  top->addWidget(AiBtn2);
  page->addLayout(top);
  SuggestTree = new QTreeWidget(SuggestionsPage);
  SuggestTree->setObjectName(QStringLiteral("SuggestTree"));
  SuggestTree->setHeaderHidden(true);
  SuggestTree->setContextMenuPolicy(Qt::CustomContextMenu);
  page->addWidget(SuggestTree, 1);
  HitGrid = new QTableWidget(0, 1, SuggestionsPage);
  HitGrid->setObjectName(QStringLiteral("HitGrid"));
  HitGrid->horizontalHeader()->hide();
  HitGrid->verticalHeader()->hide();
  HitGrid->horizontalHeader()->setStretchLastSection(true);
  // The hit grid is shown only when the keyword-in-context hook exists.
  HitGrid->setVisible(bool(topicWindowHooks().kwicHits));
  page->addWidget(HitGrid, 1);
  connect(SuggestTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    // Only level-1 nodes (entries) have hits; blanks become "_" as the kwicHits hook expects.
    if (suggestions_.level(item->data(0, Qt::UserRole).toInt()) == 1)
      ShowHitsForItem(item->text(0).replace(u' ', u'_'));
  });
  RightNotebook->addTab(SuggestionsPage, tr("Suggestions"));

  connect(ConfidenceLevel, &QSlider::valueChanged, this, [this] { ConfidenceLevelChange(); });
  connect(AiBtn2, &QPushButton::clicked, this, [this] { AiBtn2Click(); });
  connect(SuggestTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    // FillSuggestTree sets check states while building items, which emits itemChanged; the flag
    // keeps that from writing back into the model.
    if (filling_) return;
    const int index = item->data(0, Qt::UserRole).toInt();
    suggestions_.setChecked(index, item->checkState(0) == Qt::Checked);
    // A group passes its mark on to its entries.
    if (suggestions_.level(index) == 0) FillSuggestTree();
  });
  const auto expansion = [this](QTreeWidgetItem* item, bool open) {
    if (filling_) return;
    int g = 0, e = 0;
    // locate splits a node index into group and entry; an entry of -1 means the node is a group,
    // whose open state is kept so the next rebuild restores it.
    if (suggestions_.locate(item->data(0, Qt::UserRole).toInt(), g, e) && e < 0)
      suggestions_.groups[size_t(g)].expanded = open;
  };
  connect(SuggestTree, &QTreeWidget::itemExpanded, this,
          [expansion](QTreeWidgetItem* i) { expansion(i, true); });
  connect(SuggestTree, &QTreeWidget::itemCollapsed, this,
          [expansion](QTreeWidgetItem* i) { expansion(i, false); });
}

void TTopicModelingDlg::buildMenus() {
  // Each action gets an object name, which AIMenuPopup and the suggestion menu's aboutToShow use
  // to find it again.
  const auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  // Puts AI engines and project options in a "Settings" submenu and Usage directly on the given
  // menu; each action does nothing while its hook is unset.
  const auto settings = [this, add](QMenu* menu, const char* engines, const char* project,
                                    const char* usage) {
    QMenu* sub = menu->addMenu(tr("Settings"));
    add(sub, engines, tr("AI engines..."), [] {
      if (topicWindowHooks().showEngines) topicWindowHooks().showEngines();
    });
    add(sub, project, tr("Project options..."), [] {
      if (topicWindowHooks().showProjectSettings) topicWindowHooks().showProjectSettings();
    });
    add(menu, usage, tr("Usage..."), [] {
      if (topicWindowHooks().showUsage) topicWindowHooks().showUsage();
    });
  };
  AIMenu = new QMenu(this);
  AIMenu->setObjectName(QStringLiteral("AIMenu"));
  add(AIMenu, "NameTopicsMnu", tr("Name topics..."), [this] {
    try {
      NameTopicsByAI(aiHub());
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
  add(AIMenu, "GroupTopicsMnu", tr("Group topics by theme (2 steps)..."), [this] {
    try {
      GroupTopicsByTheme(aiHub());
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
  add(AIMenu, "AskQuestionsMnu", tr("Ask your questions..."), [this] { AskTopicQuestions(); });
  settings(AIMenu, "AIEnginesMnu", "ProjectOptionsMnu", "UsageMnu");

  SuggestAIMenu = new QMenu(this);
  SuggestAIMenu->setObjectName(QStringLiteral("SuggestAIMenu"));
  add(SuggestAIMenu, "SelectRelatedMnu", tr("Select related phrases and true exceptions..."),
      [this] { SelectRelatedSuggestions(); });
  add(SuggestAIMenu, "ExplainMnu", tr("Explain relationship..."),
      [this] { ExplainRelationship(); });
  add(SuggestAIMenu, "CustomSelectionMnu", tr("Custom query selection..."),
      [this] { CustomQuerySelection(); });
  // The suggestion menu uses its own action names, so name lookups on one menu never reach the
  // actions of the other.
  settings(SuggestAIMenu, "AIEngines2Mnu", "ProjectOptions2Mnu", "Usage2Mnu");

  SuggestMenu = new QMenu(this);
  SuggestMenu->setObjectName(QStringLiteral("TopicSuggestMenu"));
  // The numbers passed to AddCurrentItem select how the item is added: 0 plainly, 1 as an
  // exception, 2 as a topic phrase.
  add(SuggestMenu, "AddCurrentMnu", tr("Add current item"), [this] { AddCurrentItem(0); });
  QMenu* as = SuggestMenu->addMenu(tr("Add current item"));
  as->menuAction()->setObjectName(QStringLiteral("AddCurrentAsMnu"));
  add(as, "AsExceptionMnu", tr("as an exception"), [this] { AddCurrentItem(1); });
  add(as, "AsPhraseMnu", tr("as a topic phrase"), [this] { AddCurrentItem(2); });
  add(SuggestMenu, "AddCheckedMnu", tr("Add all checked items"), [this] { AddAllCheckedItems(); });
  SuggestMenu->addSeparator();
  add(SuggestMenu, "CheckAllMnu", tr("Check all"), [this] {
    suggestions_.checkAll(true);
    FillSuggestTree();
  });
  add(SuggestMenu, "UncheckAllMnu", tr("Uncheck all"), [this] {
    suggestions_.checkAll(false);
    FillSuggestTree();
  });
  connect(SuggestMenu, &QMenu::aboutToShow, this, [this] {
    // The menu is adjusted each time it opens, from the tree's current node.
    const int index = currentSuggestion();
    int g = 0, e = 0;
    const bool entry = suggestions_.locate(index, g, e) && e >= 0;
    // Entries of the potential-exceptions group can be added either as exceptions or as topic
    // phrases, so the menu offers the submenu instead of the plain action.
    const bool exception = entry && suggestions_.groups[size_t(g)].caption == kPotentialExceptions;
    const auto action = [this](const char* name) {
      return SuggestMenu->findChild<QAction*>(QString::fromLatin1(name));
    };
    action("AddCurrentMnu")->setVisible(!exception);
    // A group node or no current node leaves nothing to add, so both add actions are disabled.
    action("AddCurrentMnu")->setEnabled(entry);
    action("AddCurrentAsMnu")->setVisible(exception);
    action("AddCheckedMnu")->setEnabled(entry);
  });
  connect(SuggestMenuBtn, &QToolButton::clicked, this, [this] {
    SuggestMenu->popup(SuggestMenuBtn->mapToGlobal(QPoint(0, SuggestMenuBtn->height())));
  });
  connect(SuggestTree, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { SuggestMenu->popup(SuggestTree->viewport()->mapToGlobal(p)); });
}

void TTopicModelingDlg::TopicGridSelectCell(int row) {
  TopicModelingState& ms = topicModelingState();
  TopicEnrichmentState& st = topicEnrichment();
  // Rows outside the grid, including the -1 of an emptied table, are ignored.
  if (row < 0 || row >= topicRunState().Grid.rowCount()) return;
  // The same row is not refilled; callers reset LastTopicRow to -1 to force a refill.
  if (row == ms.LastTopicRow) return;
  ms.LastTopicRow = row;
  // A new topic starts with no moved suggestions and no hit item, so the next item asked for
  // reloads its hits.
  st.MovedSuggestions.clear();
  hitItem_.clear();
  if (RightNotebook->currentWidget() == ComparisonsPage) {
    ShowTopicCloud(row);
    ShowComparisonCharts(row);
  }
  if (RightNotebook->currentWidget() == SamplePage) TopicRetrieve(row);
  if (RightNotebook->currentWidget() != SuggestionsPage) return;
  // Suggestions need a topic with keywords and enriched topics; otherwise the tree keeps its
  // earlier content.
  if (topicRunState().Grid.cell(row, QStringLiteral("KEYWORDS")).isEmpty() || !st.TopicsEnriched)
    return;
  ShowTopicSuggestions(row, ConfidenceLevel->value(), false, suggestions_);
  FillSuggestTree();
}

void TTopicModelingDlg::ConfidenceLevelChange() {
  // The label follows the slider even when there is nothing to recompute.
  LevelStr->setText(ConfidenceLabel(ConfidenceLevel->value()));
  const int row = selectedRow();
  // With no enrichment or no selected row only the label changes.
  if (!topicEnrichment().TopicsEnriched || row < 0) return;
  ShowTopicSuggestions(row, ConfidenceLevel->value(), true, suggestions_);
  FillSuggestTree();
}

void TTopicModelingDlg::FillSuggestTree() {
  filling_ = true;
  // The current node's index is read before clear() destroys the items, so the same node can be
  // made current again.
  const int current = currentSuggestion();
  SuggestTree->clear();
  int index = 0;
  QTreeWidgetItem* keep = nullptr;
  // Indexes run in pre-order, each group before its entries; groups A with two entries and B with
  // one get A=0, its entries 1 and 2, B=3 and its entry 4, matching suggestions_'s node indexes.
  for (const TopicSuggestionGroup& g : suggestions_.groups) {
    auto* group = new QTreeWidgetItem(SuggestTree, {g.caption});
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    group->setData(0, Qt::UserRole, index);
    if (index == current) keep = group;
    ++index;
    // The "no suggestion" group gets no check box because it has nothing to check.
    if (g.caption != kNoSuggestion) {
      group->setFlags(group->flags() | Qt::ItemIsUserCheckable);
      group->setCheckState(0, g.checked ? Qt::Checked : Qt::Unchecked);
    }
    for (const TopicSuggestionEntry& e : g.entries) {
      auto* item = new QTreeWidgetItem(group, {e.text});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, e.checked ? Qt::Checked : Qt::Unchecked);
      item->setData(0, Qt::UserRole, index);
      if (index == current) keep = item;
      ++index;
    }
    // Expanding after the entries exist shows them; the resulting signal is ignored because
    // filling_ is still set.
    group->setExpanded(g.expanded);
  }
  // If the model now has fewer nodes than the old index, no node is made current.
  if (keep) SuggestTree->setCurrentItem(keep);
  filling_ = false;
}

int TTopicModelingDlg::currentSuggestion() const {
  const QTreeWidgetItem* item = SuggestTree->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TTopicModelingDlg::suggestionsChanged(bool refill) {
  const int row = selectedRow();
  // Adding suggestions changes the topic's words, so frequencies are re-estimated before the grid
  // is redrawn.
  if (topicRunnerHooks().estimateFrequencies) topicRunnerHooks().estimateFrequencies();
  {
    // The row stays the one whose suggestions are shown.
    QSignalBlocker block(TopicGrid);
    // With the grid's signals blocked, ShowGrid's selection of row 0 and the reselection do not
    // call TopicGridSelectCell, which would replace the suggestions on show.
    ShowGrid();
    TopicGrid->selectRow(row);
  }
  // Storing the row by hand makes a later selection of the same row a no-op as usual.
  topicModelingState().LastTopicRow = row;
  if (refill) FillSuggestTree();
}

void TTopicModelingDlg::AddCurrentItem(int how) {
  const int row = selectedRow();
  if (row < 0) return;
  // The current node index and the add mode go to the model with the topic row; a -1 index means
  // no node is current.
  AddCurrentSuggestion(row, suggestions_, currentSuggestion(), how);
  suggestionsChanged(true);
}

void TTopicModelingDlg::AddAllCheckedItems() {
  const int row = selectedRow();
  if (row < 0) return;
  AddCheckedSuggestions(row, suggestions_);
  suggestionsChanged(true);
}

// ---- AI ----------------------------------------------------------------------------

namespace {
// The engine check, then Internet access; true when the menu may open.
bool aiAllowed() {
  // CheckAIEngineConfigured decides and reports on its own; this only stops the menu from opening.
  if (!aiEngineSettings().CheckAIEngineConfigured()) return false;
  if (aiEnvironment().internetDisabled()) {
    ShowMessageText(QStringLiteral("Internet connection forbidden!"));
    return false;
  }
  return true;
}
}  // namespace

void TTopicModelingDlg::AIMenuPopup(QMenu* menu) {
  // Actions that need an engine are disabled while no engine is configured; a name the menu lacks
  // is skipped by the findChild test.
  const bool engines = !aiEngineSettings().ConfiguredEngines.isEmpty();
  for (const char* name : {"NameTopicsMnu", "AskQuestionsMnu", "ProjectOptionsMnu"})
    if (QAction* a = menu->findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(engines);
  for (const char* name : {"UsageMnu", "Usage2Mnu"})
    if (QAction* a = menu->findChild<QAction*>(QString::fromLatin1(name)))
      a->setEnabled(QFile::exists(programFolders().AILogFile));
}

void TTopicModelingDlg::AIBtnClick() {
  if (!aiAllowed()) return;
  AIMenuPopup(AIMenu);
  // The menu opens just below the button's lower-left corner.
  AIMenu->popup(AIBtn->mapToGlobal(QPoint(0, AIBtn->height())));
}

void TTopicModelingDlg::AiBtn2Click() {
  if (!aiAllowed()) return;
  AIMenuPopup(SuggestAIMenu);
  SuggestAIMenu->popup(AiBtn2->mapToGlobal(QPoint(0, AiBtn2->height())));
}

void TTopicModelingDlg::AskTopicQuestions() {
  AiHub& hub = aiHub();
  // The data-file count is reset before the question dialog runs.
  hub.DataFileCount = 0;
  TAskTopicDlg dlg(this);
  if (dlg.exec() != QDialog::Accepted) return;
  QString question;
  if (!topicWindowHooks().askQuestion ||
      !topicWindowHooks().askQuestion(tr("Question:"), QStringLiteral("Custom TM question"),
                                      question))
    return;
  try {
    // With no row selected the question is asked about the first topic.
    if (AskAboutTopics(hub, askTopicChoices(), std::max(0, selectedRow()), question) &&
        hub.hooks.showText) {
      QFile f(AiHub::ResponseFileName());
      QString text;
      // If the response file cannot be opened an empty text is shown with the query information.
      if (f.open(QIODevice::ReadOnly)) text = QString::fromUtf8(f.readAll());
      hub.hooks.showText(text, hub.QueryInfo(true));
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // The hub's info is reset after both answered and failed questions, but not when either dialog
  // is cancelled.
  hub.SetInfo(false);
}

void TTopicModelingDlg::SelectRelatedSuggestions() {
  const int row = selectedRow();
  if (row < 0) return;
  try {
    // The AI marks entries in suggestions_; the tree is rebuilt afterwards even when the call
    // failed, to show what changed.
    SelectTopicSuggestions(aiHub(), row, suggestions_);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  FillSuggestTree();
}

void TTopicModelingDlg::ExplainRelationship() {
  const int row = selectedRow();
  if (row < 0) return;
  // The list opens with the checked entries, one per line.
  QStringList checked;
  for (int i = 0; i < suggestions_.nodeCount(); ++i)
    if (suggestions_.level(i) == 1 && suggestions_.isChecked(i)) checked << suggestions_.text(i);
  // The checked entries are joined with CR/LF and encoded before the multi-line input opens on
  // them.
  QString items = EncodeIniText(checked.join(QStringLiteral("\r\n")));
  // Cancelling the input asks nothing of the AI.
  if (!InputQueryLines(tr("Keep items needing explanation"), tr("Items"), items)) return;
  try {
    ExplainTopicRelationship(aiHub(), row, items);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TTopicModelingDlg::CustomQuerySelection() {
  QString question;
  const QString label = QStringLiteral("COMPLETE THE FOLLOWING SENTENCE: ") +
                        QStringLiteral("\"Please select from this list of words and phrases...\"");
  // Without the question hook, or when the user cancels, no selection is made.
  if (!topicWindowHooks().askQuestion ||
      !topicWindowHooks().askQuestion(label, QStringLiteral("Custom selection"), question))
    return;
  try {
    CustomTopicSelection(aiHub(), question, suggestions_);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // The tree is rebuilt even after an error, so it shows whatever marks the selection left in
  // suggestions_.
  FillSuggestTree();
}

}  // namespace vx
