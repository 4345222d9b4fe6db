// The topic window's sample-text page, comparison charts, commands on one topic
// (retrieval, keyword-in-context, exclusion list, drop panel) and docking.
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "charts/twWordCloudFrm.h"
#include "cooccurrence/ClusterChartsFrm.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/DropPanel.h"
#include "dictionaries/DropPanelFrm.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "topics/Enrichment.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"
#include "topics/TopicSamples.h"
#include "topics/TopicViews.h"

namespace vx {
namespace {

// Gates every command that changes the model or its dictionaries: the exclusion-list command,
// saving a topic to a category, and dragging a topic onto the drop panel.
bool mayEditModel() { return UserHasRight(18); }

// Gives an empty string for a row outside the grid, because TopicGrid::cell checks the range;
// callers treat an empty result as a topic without keywords.
QString keywordsOf(int row) { return topicRunState().Grid.cell(row, QStringLiteral("KEYWORDS")); }

// The sample text as rich text: the document's own characters escaped, the marks kept.
QString sampleHtml(QString text) {
  // The bold marks are parked on control characters 1 and 2 so that toHtmlEscaped does not turn
  // them into entities; for example, "a<b <B>x</B>" becomes "a&lt;b <B>x</B>".
  text.replace(QStringLiteral("<B>"), QChar(1)).replace(QStringLiteral("</B>"), QChar(2));
  text = text.toHtmlEscaped();
  return text.replace(QChar(1), QStringLiteral("<B>")).replace(QChar(2), QStringLiteral("</B>"));
}

// The drop panel when it shows under the global point.
TDropDlg* dropPanelAt(const QPoint& global) {
  TDropDlg* panel = DropDlg();
  // A panel 25 pixels wide or less counts as closed, which matches the host's minimum width; a
  // closed or hidden panel never takes a drop.
  if (!panel || !panel->isVisible() || panel->width() <= 25) return nullptr;
  return panel->rect().contains(panel->mapFromGlobal(global)) ? panel : nullptr;
}

}  // namespace

// Creates the widgets that the other methods of the dialog use (RGrid, Charts, both popup menus
// and the drop host) and installs the event filters. TopicGrid, HitGrid, SuggestTree,
// RightNotebook, ComparisonsPage and DeleteFactorBtn must already exist, because this method uses
// them.
void TTopicModelingDlg::buildPanels(QSplitter* splitter) {
  Splitter = splitter;
  const TopicPanelHooks& hooks = topicPanelHooks();

  KeywordRetrievalBtn = new QPushButton(tr("Retrieve"), this);
  KeywordRetrievalBtn->setObjectName(QStringLiteral("KeywordRetrievalBtn"));
  KeywordRetrievalBtn->setToolTip(tr("Keyword retrieval"));
  // The button shows only when a retrieval hook is set; KeywordRetrievalClick also returns early
  // without one.
  KeywordRetrievalBtn->setVisible(bool(hooks.retrieveCodes));
  // The button goes right after DeleteFactorBtn in the dialog's first layout item; if that item is
  // not a box layout, the button stays unplaced.
  if (auto* bar = qobject_cast<QBoxLayout*>(layout()->itemAt(0)->layout()))
    bar->insertWidget(bar->indexOf(DeleteFactorBtn) + 1, KeywordRetrievalBtn);
  connect(KeywordRetrievalBtn, &QPushButton::clicked, this, [this] { KeywordRetrievalClick(); });

  // Drop panel host at the left, closed to its button.
  DropPanel = new QWidget(splitter);
  DropPanel->setObjectName(QStringLiteral("DropPanel"));
  DropPanel->setMinimumWidth(25);
  auto* drop = new QVBoxLayout(DropPanel);
  drop->setContentsMargins(0, 0, 0, 0);
  OpenDropPanelBtn = new QPushButton(QStringLiteral("\u00bb"), DropPanel);
  OpenDropPanelBtn->setObjectName(QStringLiteral("OpenDropPanelBtn"));
  // At 23 pixels the button fits inside the host's 25-pixel minimum, so the closed panel shows
  // only this button.
  OpenDropPanelBtn->setFixedWidth(23);
  drop->addWidget(OpenDropPanelBtn);
  drop->addWidget(new QLabel(tr("Dictionaries"), DropPanel), 1, Qt::AlignTop);
  // The host becomes splitter index 0, so the stretch factors below keep it fixed while the middle
  // pane grows three times as fast as the right one.
  splitter->insertWidget(0, DropPanel);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 3);
  splitter->setStretchFactor(2, 1);
  splitter->setSizes({25, 600, 300});

  // Comparisons: two charts above the cloud.
  Charts = new TClusterCharts(ComparisonsPage);
  Charts->LinkPanel->hide();
  // Each of the two chart panels gets its own handlers, and k tells the settings methods which
  // panel to read.
  for (int k = 0; k < 2; ++k) {
    TClusterCharts::Panel& p = Charts->panels[size_t(k)];
    // After the chart is drawn for a new variable: its stored look, then stored again.
    connect(p.IndepList, &QComboBox::currentIndexChanged, this, [this, k] {
      // RestoreChartSettings returns early for a variable outside the project or with no stored
      // setting; SaveChartSettings then records the look that is currently shown for the new
      // variable.
      RestoreChartSettings(k);
      SaveChartSettings(k);
    });
    // While RestoreChartSettings is redrawing, chartBusy_ makes these saves return early, so a
    // restore is not written back half done.
    connect(p.TheStat, &QComboBox::currentIndexChanged, this, [this, k] { SaveChartSettings(k); });
    for (QToolButton* b : {p.isHBar, p.isVbar, p.isLineChart})
      connect(b, &QToolButton::clicked, this, [this, k] { SaveChartSettings(k); });
  }
  if (auto* page = qobject_cast<QBoxLayout*>(ComparisonsPage->layout())) {
    // The charts take a stretch of 2 against 1 for the word cloud.
    page->insertWidget(0, Charts, 2);
    page->setStretchFactor(twWordCloud1, 1);
  }

  // Sample Text.
  SamplePage = new QWidget(RightNotebook);
  SamplePage->setObjectName(QStringLiteral("SamplePage"));
  auto* sample = new QVBoxLayout(SamplePage);
  auto* options = new QHBoxLayout;
  ParagraphBtn = new QRadioButton(tr("Paragraphs"), SamplePage);
  ParagraphBtn->setObjectName(QStringLiteral("ParagraphBtn"));
  SentencesBtn = new QRadioButton(tr("Sentences"), SamplePage);
  SentencesBtn->setObjectName(QStringLiteral("SentencesBtn"));
  SentencesBtn->setChecked(true);
  Top100Only = new QCheckBox(tr("Top 100 only"), SamplePage);
  Top100Only->setObjectName(QStringLiteral("Top100Only"));
  Top100Only->setChecked(true);
  options->addWidget(ParagraphBtn);
  options->addWidget(SentencesBtn);
  options->addStretch(1);
  options->addWidget(Top100Only);
  sample->addLayout(options);
  RGrid = new QTableWidget(0, 3, SamplePage);
  RGrid->setObjectName(QStringLiteral("RGrid"));
  RGrid->setHorizontalHeaderLabels({tr("Ref"), tr("Score"), tr("Text")});
  RGrid->verticalHeader()->hide();
  RGrid->horizontalHeader()->setStretchLastSection(true);
  RGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RGrid->setWordWrap(true);
  sample->addWidget(RGrid, 1);
  // The tab is added in every case, but it is hidden when no sample hook is set, since
  // TopicRetrieve would then do nothing.
  const int samplePage = RightNotebook->addTab(SamplePage, tr("Sample Text"));
  RightNotebook->setTabVisible(samplePage, bool(hooks.sampleSegments));
  const auto again = [this] {
    // Resetting sampleRow_ stops TopicRetrieve from skipping the row that is already shown, so the
    // current topic is fetched again with the new unit.
    sampleRow_ = -1;
    TopicRetrieve(TopicGrid->currentRow());
  };
  // Only SentencesBtn is connected: the two radios are exclusive, so each switch toggles it once
  // and triggers a single retrieval.
  connect(SentencesBtn, &QRadioButton::toggled, this, again);
  // The top-100 limit only refills RGrid from samples_; no new retrieval runs.
  connect(Top100Only, &QCheckBox::toggled, this, [this] { fillSampleGrid(false); });

  // Grid popup.
  TopicGridMenu = new QMenu(this);
  TopicGridMenu->setObjectName(QStringLiteral("TopicGridMenu"));
  // The object names set here are how TopicGridMenuPopup finds the actions later, so the two lists
  // of names must match.
  const auto add = [this](const char* name, const QString& text, auto slot) {
    QAction* a = TopicGridMenu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add("EditTopic1", tr("Edit topic..."), [this] { EditTopicClick(); });
  add("DeleteTopic1", tr("Delete Topic"), [this] { DeleteFactorBtnClick(); });
  add("MergeTopic1", tr("Merge Topic..."), [this] { MergeFactorBtnClick(); });
  TopicGridMenu->addSeparator();
  add("KeywordinContext1", tr("Keyword-in-Context..."), [this] { KeywordInContextClick(); });
  add("KeywordRetrieval1", tr("Keyword Retrieval..."), [this] { KeywordRetrievalClick(); });
  TopicGridMenu->addSeparator();
  add("Addtoexclusionlist1", tr("Add to exclusion list..."), [this] { AddToExclusionListClick(); });
  add("Savefactorintoacategory1", tr("Save topic to a category..."),
      [this] { SaveFactorIntoCategoryClick(); });
  TopicGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TopicGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Visibility and enabled state are refreshed just before each popup, because they depend on
    // the current row and on the run state.
    TopicGridMenuPopup();
    TopicGridMenu->popup(TopicGrid->viewport()->mapToGlobal(at));
  });
  // Popup of the hit and sample grids.
  GridTextMenu = new QMenu(this);
  GridTextMenu->setObjectName(QStringLiteral("GridTextMenu"));
  QMenu* copy = GridTextMenu->addMenu(tr("Copy to clipboard"));
  const auto item = [this](QMenu* menu, const char* name, const QString& text, auto slot) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  item(copy, "AsHtml1", tr("as HTML"),
       [this] { QApplication::clipboard()->setText(CopyTextGrid(true)); });
  item(copy, "AsText1", tr("as text"),
       [this] { QApplication::clipboard()->setText(CopyTextGrid(false)); });
  item(GridTextMenu, "SaveToDisk1", tr("Save to disk..."), [this] {
    // The hook is checked again when the action fires; the file title follows whichever grid
    // shownTextGrid reports.
    if (topicPanelHooks().saveGrid)
      topicPanelHooks().saveGrid(shownTextGrid(), shownTextGrid() == HitGrid
                                                      ? QStringLiteral("Disambiguation")
                                                      : QStringLiteral("Sample text"));
  })->setVisible(bool(hooks.saveGrid));
  item(GridTextMenu, "SaveToReport1", tr("Save to report"), [this] { SaveTextGridToReport(); });
  // Both grids share one menu, and its actions work on shownTextGrid(), not on the grid that was
  // right-clicked; the grid serves only to place the popup.
  for (QTableWidget* grid : {RGrid, HitGrid}) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
      GridTextMenu->popup(grid->viewport()->mapToGlobal(at));
    });
  }
  // Both viewports go through eventFilter: the topic grid for dragging onto the drop panel, the
  // suggestion tree for moving suggestions between groups.
  TopicGrid->viewport()->installEventFilter(this);
  SuggestTree->viewport()->installEventFilter(this);
  docked_ = false;
}

void TTopicModelingDlg::TopicGridMenuPopup() {
  const TopicPanelHooks& hooks = topicPanelHooks();
  const vx::TopicGrid& g = topicRunState().Grid;
  const int row = TopicGrid->currentRow();
  // A keyword command is usable only on a valid row that has keywords while no topic run is in
  // progress.
  const bool ready = row >= 0 && row < g.rowCount() && !keywordsOf(row).isEmpty() &&
                     !topicModelingState().TopicRunInProgress;
  const auto set = [this](const char* name, bool visible, bool enabled) {
    if (QAction* a = TopicGridMenu->findChild<QAction*>(QString::fromLatin1(name))) {
      a->setVisible(visible);
      a->setEnabled(enabled);
    }
  };
  set("EditTopic1", true, EditTopicBtn->isEnabled());
  set("DeleteTopic1", true, DeleteFactorBtn->isEnabled());
  set("MergeTopic1", true, MergeFactorBtn->isEnabled());
  set("KeywordinContext1", bool(hooks.keywordInContext), ready);
  set("KeywordRetrieval1", bool(hooks.retrieveCodes), ready);
  set("Addtoexclusionlist1", bool(hooks.addToExclusionList),
      ready && mayEditModel() && !currentModel().info.lock(ModelLock::Exclusion));
  set("Savefactorintoacategory1", DropDlg() != nullptr && bool(addWordsHooks().showAddWords),
      ready && mayEditModel());
}

// ---- Sample Text -----------------------------------------------------------------------

void TTopicModelingDlg::TopicRetrieve(int row) {
  const TopicPanelHooks& hooks = topicPanelHooks();
  // retrieving_ guards against a second retrieval starting while one is running; asking for the
  // row already shown does nothing.
  if (!hooks.sampleSegments || retrieving_ || row == sampleRow_) return;
  if (row < 0 || row >= topicRunState().Grid.rowCount()) return;
  // sampleRow_ is set before the work, so a topic without keywords also counts as shown and leaves
  // an empty page.
  sampleRow_ = row;
  samples_.clear();
  const QStringList keywords = TopicKeywordItems(keywordsOf(row));
  if (!keywords.isEmpty()) {
    retrieving_ = true;
    // The topic grid is disabled so that the selection cannot change during the retrieval.
    TopicGrid->setEnabled(false);
    interaction().setBusyCursor(true);
    try {
      QStringList items;
      // Phrases are sent with underscores ("red wine" becomes "red_wine"), while TopicSampleRows
      // gets the keywords as written.
      for (QString k : keywords) items << k.replace(QLatin1Char(' '), QLatin1Char('_'));
      // The topic number is the first word of the NO cell ("12" gives 12); text that is not a
      // number gives 0.
      const int topic = topicRunState()
                            .Grid.cell(row, QStringLiteral("NO"))
                            .trimmed()
                            .section(QLatin1Char(' '), 0, 0)
                            .toInt();
      samples_ = TopicSampleRows(hooks.sampleSegments(items, SentencesBtn->isChecked()), keywords,
                                 false, TopicSampleScorer(topic));
    } catch (const std::exception&) {
      // A failed retrieval leaves the page empty.
      samples_.clear();
    }
    // These steps run after both the normal and the failed path, so the cursor and the grid always
    // come back.
    interaction().setBusyCursor(false);
    TopicGrid->setEnabled(true);
    retrieving_ = false;
  }
  fillSampleGrid(false);
}

void TTopicModelingDlg::fillSampleGrid(bool) {
  // With the box checked, 250 samples show as 100 rows; with fewer than 100 samples, all of them
  // are shown.
  const int shown =
      Top100Only->isChecked() ? std::min<int>(100, int(samples_.size())) : int(samples_.size());
  RGrid->clearContents();
  RGrid->setRowCount(shown);
  for (int r = 0; r < shown; ++r) {
    const TopicSampleRow& s = samples_[size_t(r)];
    auto* ref = new QTableWidgetItem(s.ref);
    ref->setTextAlignment(Qt::AlignCenter);
    auto* score = new QTableWidgetItem(s.score());
    score->setTextAlignment(Qt::AlignCenter);
    RGrid->setItem(r, 0, ref);
    RGrid->setItem(r, 1, score);
    // The plain item stays under the label so that CopyTextGrid and SaveTextGridToReport, which
    // read item text, get the text with its marks.
    RGrid->setItem(r, 2, new QTableWidgetItem(s.text));
    // The label draws the <B> marks as bold; the same text is escaped by sampleHtml first.
    auto* text = new QLabel(sampleHtml(s.text), RGrid);
    text->setAutoFillBackground(true);  // over the cell's plain text
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    RGrid->setCellWidget(r, 2, text);
  }
  RGrid->resizeColumnToContents(0);
  RGrid->resizeRowsToContents();
}

QTableWidget* TTopicModelingDlg::shownTextGrid() const {
  // HitGrid counts only while the Suggestions page is current; on any other tab, RGrid is the grid
  // acted on.
  return RightNotebook->currentWidget() == SuggestionsPage ? HitGrid : RGrid;
}

// HTML mode wraps the rows as <tr><td> cells in one <table>; text mode strips the hit marks and
// <B> tags and joins cells with tabs and rows with CRLF. For example, "12", "0.8", "a <B>b</B>"
// gives "12\t0.8\ta b". A cell with no item gives an empty string.
QString TTopicModelingDlg::CopyTextGrid(bool html) const {
  const QTableWidget* grid = shownTextGrid();
  QStringList rows;
  for (int r = 0; r < grid->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c) {
      QString text = grid->item(r, c) ? grid->item(r, c)->text() : QString();
      if (!html)
        text = StripHitMarks(text).remove(QStringLiteral("<B>")).remove(QStringLiteral("</B>"));
      cells << text;
    }
    rows << (html ? QStringLiteral("<tr><td>") + cells.join(QStringLiteral("</td><td>")) +
                        QStringLiteral("</td></tr>")
                  : cells.join(QLatin1Char('\t')));
  }
  return html ? QStringLiteral("<table>") + rows.join(QString()) + QStringLiteral("</table>")
              : rows.join(QStringLiteral("\r\n"));
}

void TTopicModelingDlg::SaveTextGridToReport() {
  const QTableWidget* g = shownTextGrid();
  // An empty grid still gives a 1-column, 2-row report grid; column headers are not copied, and
  // with no fixed rows or columns every cell is plain data.
  ReportGrid grid(std::max(1, g->columnCount()), std::max(2, g->rowCount()));
  for (int r = 0; r < g->rowCount(); ++r)
    for (int c = 0; c < g->columnCount(); ++c)
      if (g->item(r, c)) grid.setText(c, r, g->item(r, c)->text());
  grid.fixedRows = 0;
  grid.fixedCols = 0;
  try {
    reportStores().AddGridPage(
        g == HitGrid ? QStringLiteral("Disambiguation") : QStringLiteral("Sample texte"), QString(),
        false, grid);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// ---- Comparisons -----------------------------------------------------------------------

void TTopicModelingDlg::ShowComparisonCharts(int row) {
  // Phrases stay out of the charts.
  QStringList words;
  // Items with a space or an underscore are phrases and are left out; the remaining words are
  // sorted alphabetically before they reach the charts.
  for (const QString& item : TopicKeywordItems(keywordsOf(row)))
    if (!item.contains(QLatin1Char(' ')) && !item.contains(QLatin1Char('_'))) words << item;
  words.sort();
  Charts->SetItems(words);
}

namespace {
// Only chart variables among the project's chosen independent variables have their look stored.
bool isProjectVariable(const QString& name) {
  return programState().ChosenIndependentVariables.contains(name);
}
}  // namespace

void TTopicModelingDlg::SaveChartSettings(int k) {
  const TClusterCharts::Panel& p = Charts->panels[size_t(k)];
  const QString variable = p.IndepList->currentText();
  if (chartBusy_ || !isProjectVariable(variable)) return;
  // The type is stored as a letter: V for vertical bars, L for a line chart, and H when neither of
  // those is checked; a view with no palette property stores palette 1.
  const QChar type = p.isVbar->isChecked() ? u'V' : p.isLineChart->isChecked() ? u'L' : u'H';
  const QVariant palette = p.view->property("paletteIndex");
  // Settings are kept per variable under the CHARTING section.
  WriteProjectString(
      QStringLiteral("CHARTING"), variable,
      ChartSettingText(type, p.TheStat->currentIndex(), palette.isValid() ? palette.toInt() : 1));
}

void TTopicModelingDlg::RestoreChartSettings(int k) {
  TClusterCharts::Panel& p = Charts->panels[size_t(k)];
  const QString variable = p.IndepList->currentText();
  if (!isProjectVariable(variable)) return;
  QChar type;
  int statistic = 0, palette = 0;
  // A missing or unparsable setting leaves the panel as it is.
  if (!ParseChartSetting(ReadProjectString(QStringLiteral("CHARTING"), variable), type, statistic,
                         palette))
    return;
  // chartBusy_ stays set during the redraw, so the save handlers fired by it return early.
  chartBusy_ = true;
  (type == u'V' ? p.isVbar : type == u'L' ? p.isLineChart : p.isHBar)->setChecked(true);
  p.view->setProperty("paletteIndex", palette);
  Charts->ShowBarChart(k);
  chartBusy_ = false;
}

// ---- Commands on the selected topic ----------------------------------------------------

void TTopicModelingDlg::KeywordRetrievalClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0 || !topicPanelHooks().retrieveCodes) return;
  QStringList items;
  // Items are joined with character 31 and phrases get underscores, so "red wine; grape" becomes
  // red_wine, then character 31, then grape.
  for (QString item : TopicKeywordItems(keywordsOf(row)))
    items << item.replace(QLatin1Char(' '), QLatin1Char('_'));
  if (!items.isEmpty()) topicPanelHooks().retrieveCodes(items.join(QChar(31)));
}

void TTopicModelingDlg::KeywordInContextClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0 || !topicPanelHooks().keywordInContext) return;
  const QStringList items = TopicKeywordItems(keywordsOf(row));
  // Keyword-in-context gets the keywords joined with "; ", with their spaces kept.
  if (!items.isEmpty()) topicPanelHooks().keywordInContext(items.join(QStringLiteral("; ")));
}

void TTopicModelingDlg::AddToExclusionListClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0 || !topicPanelHooks().addToExclusionList) return;
  // The model's right and lock hold here as in the model's own commands.
  if (!mayEditModel() || currentModel().info.lock(ModelLock::Exclusion)) return;
  topicPanelHooks().addToExclusionList(TopicExclusionText(row));
}

void TTopicModelingDlg::SaveFactorIntoCategoryClick() {
  const int row = TopicGrid->currentRow();
  TDropDlg* panel = DropDlg();
  // Without a drop panel or the edit right, nothing is saved.
  if (row < 0 || !panel || !mayEditModel()) return;
  // The dictionary is reloaded first so that TOPCAT lists the new-category entry; AllCat is
  // cleared so that only that entry is selected when SaveTopicToDropTarget reads the panel's
  // selection.
  panel->LoadDropDict();
  panel->AllCat->clearSelection();
  panel->AllCat->setCurrentItem(nullptr);
  const QList<QTreeWidgetItem*> entry =
      panel->TOPCAT->findItems(kNewCategoryTarget, Qt::MatchExactly);
  // The categorization items are locked: no new category.
  if (entry.isEmpty()) return;
  panel->TOPCAT->setCurrentItem(entry.front());
  entry.front()->setSelected(true);
  SaveTopicToDropTarget(row);
}

// Saves the topic into whatever the drop panel has selected and returns whether the dictionary
// changed. A thrown error is shown and counts as no change. The panel's word list is refreshed in
// every case.
bool TTopicModelingDlg::SaveTopicToDropTarget(int row) {
  TDropDlg* panel = DropDlg();
  if (!panel || !mayEditModel()) return false;
  const DropSelection target = panel->selection();
  bool changed = false;
  try {
    // The ::vx:: prefix calls the free function, not this member of the same name.
    changed = ::vx::SaveTopicToDropTarget(row, target, addWordsHooks().showAddWords);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  if (changed) {
    currentModel().NotifyDictionaryChanged();
    // A new category also changes the topic grid, the buttons and the dictionary tree, so all
    // three are refreshed.
    if (target.target == kNewCategoryTarget) {
      ShowGrid();
      CheckButtons();
      panel->LoadDropDict();
    }
  }
  panel->ShowWordList();
  return changed;
}

// ---- Dragging a topic onto the drop panel -----------------------------------------------

bool TTopicModelingDlg::eventFilter(QObject* watched, QEvent* event) {
  // Events of the suggestion tree go to suggestionEvent, and its return value decides whether the
  // event is consumed.
  if (watched == SuggestTree->viewport()) return suggestionEvent(event);
  if (watched != TopicGrid->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Only a left press starts a drag candidate; a press below the last row gives -1 from rowAt,
      // so no drag starts.
      dragRow_ =
          mouse->button() == Qt::LeftButton ? TopicGrid->rowAt(int(mouse->position().y())) : -1;
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // With no row pressed, no left button held or no edit right, the move passes through
      // unchanged.
      if (dragRow_ < 0 || !(mouse->buttons() & Qt::LeftButton) || !mayEditModel()) break;
      const QPoint global = mouse->globalPosition().toPoint();
      if (TDropDlg* panel = dropPanelAt(global))
        TopicGrid->viewport()->setCursor(
            panel->SelectItemUnderAbsY(global.y()) ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
      else
        TopicGrid->viewport()->unsetCursor();
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int row = dragRow_;
      // dragRow_ is cleared before the checks, so every release ends the drag, whether or not the
      // drop succeeds.
      dragRow_ = -1;
      TopicGrid->viewport()->unsetCursor();
      const QPoint global = mouse->globalPosition().toPoint();
      TDropDlg* panel = dropPanelAt(global);
      if (row >= 0 && panel && mayEditModel() && panel->SelectItemUnderAbsY(global.y())) {
        SaveTopicToDropTarget(row);
        // A successful drop consumes the release so the grid does not also handle it; any other
        // release passes through.
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Moving a suggestion to another group ----------------------------------------------

bool TTopicModelingDlg::suggestionEvent(QEvent* event) {
  const auto nodeAt = [this](const QPointF& at) {
    const QTreeWidgetItem* item = SuggestTree->itemAt(at.toPoint());
    // Node ids are stored in the item's UserRole; empty space gives -1.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
  };
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int node = nodeAt(mouse->position());
      suggestDragging_ = false;
      // Only first-level nodes that the suggestion model allows to move can start a drag.
      suggestDrag_ = mouse->button() == Qt::LeftButton && node >= 0 &&
                             suggestions_.level(node) == 1 && suggestions_.canDrag(node)
                         ? node
                         : -1;
      suggestPress_ = mouse->position().toPoint();
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (suggestDrag_ < 0 || !(mouse->buttons() & Qt::LeftButton)) {
        suggestDrag_ = -1;
        break;
      }
      // The drag starts once the pointer has moved 20 pixels in Manhattan distance: a press at
      // (10,10) and a move to (22,18) give 12+8=20. Smaller moves pass through as ordinary moves.
      if ((mouse->position().toPoint() - suggestPress_).manhattanLength() >= 20)
        suggestDragging_ = true;
      if (suggestDragging_) {
        SuggestTree->viewport()->setCursor(
            suggestions_.canDrop(suggestDrag_, nodeAt(mouse->position())) ? Qt::DragMoveCursor
                                                                          : Qt::ForbiddenCursor);
        // Moves during a drag are consumed so the tree does not change its selection under the
        // pointer.
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const int from = suggestDrag_;
      const bool dragged = suggestDragging_;
      suggestDrag_ = -1;
      suggestDragging_ = false;
      SuggestTree->viewport()->unsetCursor();
      // A plain click without a drag passes through to the tree.
      if (!dragged) break;
      const int target = nodeAt(mouse->position());
      if (suggestions_.canDrop(from, target)) {
        // drop returns the id of the moved node; the tree is rebuilt, so the moved node is
        // selected again by searching for that id.
        const int moved = suggestions_.drop(from, target, topicEnrichment().MovedSuggestions);
        FillSuggestTree();
        for (QTreeWidgetItemIterator it(SuggestTree); *it; ++it)
          if ((*it)->data(0, Qt::UserRole).toInt() == moved) SuggestTree->setCurrentItem(*it);
      }
      // A release that ends a drag is consumed even when the drop is refused.
      return true;
    }
    default:
      break;
  }
  return false;
}

// ---- Docking ---------------------------------------------------------------------------

void TTopicModelingDlg::Detach() {
  // Does nothing when the window is already floating.
  if (!docked_) return;
  QWidget* page = parentWidget();
  if (page && page->layout()) page->layout()->removeWidget(this);
  QWidget* main = page ? page->window() : nullptr;
  // The window becomes top-level and takes back its last floating geometry when one was saved.
  setParent(nullptr, Qt::Window);
  if (floatingGeometry_.isValid()) setGeometry(floatingGeometry_);
  // Centred over the main window unless it was left of the saved place.
  if (main) {
    const QRect m = main->frameGeometry();
    // Example: with the main window at x=100 and 1000 pixels wide (right edge 1099), a 600-pixel
    // dialog at x=500 moves to x=100+(1000-600)/2=300.
    if (m.right() >= x()) move(m.left() + (m.width() - width()) / 2, y());
  }
  show();
  docked_ = false;
  // The hook learns the window is now floating.
  if (topicPanelHooks().dockedChanged) topicPanelHooks().dockedChanged(false);
}

void TTopicModelingDlg::closeEvent(QCloseEvent* event) {
  // A floating window goes back to its page instead of closing.
  if (!docked_ && dockPage() && dockPage()()) {
    event->ignore();
    Attach();
    return;
  }
  QWidget::closeEvent(event);
}

}  // namespace vx
