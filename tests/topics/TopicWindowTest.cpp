// The Topics page offscreen: a run over a fake engine enriches the grid, the
// suggestions page follows the selected row and the track bar, suggestions join
// the topic, and the AI buttons reach the hub's fake transport.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDial>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "FakeAiHub.h"
#include "FakeTopicEngine.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "ai/AIEngines.h"
#include "charts/twWordCloudFrm.h"
#include "dictionaries/AddWords.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/DropPanel.h"
#include "dictionaries/DropPanelFrm.h"
#include "dictionaries/ExclusionEdits.h"
#include "frequencies/ExtractionSettings.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "topics/Enrichment.h"
#include "topics/MultipleTopicsFrm.h"
#include "topics/RunEfaFrm.h"
#include "topics/TextViewFrm.h"
#include "topics/TopicFiles.h"
#include "topics/TopicMDSFrm.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"
#include "topics/TopicSamples.h"

namespace vx {
namespace {

// Each test starts from the same run: 20 included items, fixed-seed NMF settings and a fake engine
// with four topics of twenty loadings. SetUp points the runner hooks at that engine, and TearDown
// clears the hooks and the shared run, topic and enrichment state so nothing carries into the next
// test.
class TopicWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder(QStringLiteral("topicwindow"));
    ai = std::make_unique<test::ScopedFakeAiHub>(folder);
    programState().ResultsOutOfDate = false;
    FastStringList& items = runState().IncludedItems;
    items.Clear();
    // Two-digit zero padding gives names W01 to W20, so 7 becomes "W07".
    for (int i = 1; i <= 20; ++i) items.Add(QStringLiteral("W%1").arg(i, 2, 10, QLatin1Char('0')));
    RunState& run = runState();
    run.ProcessedCaseCount = 10;
    run.Counters.Paragraphs = 60;
    run.Counters.Sentences = 90;
    run.Counters.Tokens = 10000;
    // Defaults are restored before the fields below are set, so values left by another test never
    // reach this run.
    extractionSettings() = TExtractionSettings();
    TExtractionSettings& e = extractionSettings();
    e.isNNMF = true;
    e.SegmentBy = 1;
    // A fixed seed of "5" makes every run repeatable; the series test reads this seed back in its
    // statistics rows and expects replications to be switched off.
    e.isRandomSeed = false;
    e.SeedValue = QStringLiteral("5");
    e.nbTopicWords = 2;
    e.MinTopicWords = 5;
    e.isCoherenceOrder = false;
    topicRunState().PreviousSegmentUnit.clear();
    topicEnrichment() = {};
    engine.counts = twentyItemCounts();
    // Four topics by twenty items, all starting at zero before the loop fills them.
    engine.loadings.assign(4, std::vector<double>(20, 0.0));
    for (int t = 0; t < 4; ++t)
      for (int j = 0; j < 20; ++j)
        engine.loadings[size_t(t)][size_t(j)] = ((j * (t + 3)) % 17) / 16.0;
    // The hook hands out a reference to the fixture's own engine, so every run in a test reads the
    // counts and loadings set above; it captures this, which is why TearDown resets the runner
    // hooks.
    topicRunnerHooks().engine = [this]() -> TopicEngine& { return engine; };
    // The run goes through the run dialog's Execute with the input and engine the runner passes
    // in, and its result is what the runner gets back.
    topicRunnerHooks().runDialog = [](const TopicRunInput& in, TopicEngine& e) {
      TRunEFADlg dlg;
      return dlg.Execute(in, e);
    };
  }
  // The hooks are reset before anything else because their lambdas capture members of this
  // fixture; the fake AI hub goes last.
  void TearDown() override {
    topicRunnerHooks() = {};
    topicWindowHooks() = {};
    topicPanelHooks() = {};
    runState().IncludedItems.Clear();
    topicRunState().Grid = TopicGrid();
    topicEnrichment() = {};
    ai.reset();
  }
  // Flattens a two-level tree into one list: top-level labels as they are, children with two
  // leading spaces, e.g. {"SUGGESTED PHRASES", "  NEW YORK"}. Deeper levels are not read.
  static QStringList treeTexts(QTreeWidget* tree) {
    QStringList out;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
      out << tree->topLevelItem(g)->text(0);
      for (int c = 0; c < tree->topLevelItem(g)->childCount(); ++c)
        out << "  " + tree->topLevelItem(g)->child(c)->text(0);
    }
    return out;
  }
  // Looks up an action by object name among the widget's descendants; it gives null when no action
  // has that name, so a renamed action makes the caller dereference null.
  static QAction* action(QWidget* w, const char* name) {
    return w->findChild<QAction*>(QString::fromLatin1(name));
  }

  // Fresh per-test folder where topics.cor, statistics.tab and the saved map image are checked.
  QString folder;
  // Scripted interaction; tests read the messages it collected through ui->texts("message").
  test::ScopedInteraction ui;
  FakeEngine engine;
  // Created in SetUp with the test folder, so its fake transport is reachable as ai->transport.
  std::unique_ptr<test::ScopedFakeAiHub> ai;
};

TEST_F(TopicWindow, RunEnrichesAndSuggestionsJoinTheTopic) {
  TTopicModelingDlg dlg;
  dlg.NbTopics->setValue(3);
  dlg.FindTopics->click();
  // The later checks index cells of three rows, so the test stops here if the run gave any other
  // count.
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 3);
  const TopicGrid& g = topicRunState().Grid;
  // Names from the keywords, the order from the clustering, topics.cor written.
  const int topic = int(g.headers.indexOf("TOPIC")), order = int(g.headers.indexOf("ORDER"));
  QStringList orders;
  for (int r = 0; r < 3; ++r) {
    EXPECT_FALSE(dlg.TopicGrid->item(r, topic)->text().isEmpty()) << r;
    orders << dlg.TopicGrid->item(r, order)->text();
  }
  // Sorted so the check only requires each order 1 to 3 to appear once, whichever row holds it.
  orders.sort();
  EXPECT_EQ(orders, QStringList({"1", "2", "3"}));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("topics.cor")));
  EXPECT_FALSE(topicEnrichment().TopicsEnriched);  // no phrase file

  // Phrases as an enrichment would leave them.
  TopicEnrichmentState& st = topicEnrichment();
  st.TopicsEnriched = true;
  // Two phrase entries with the weights 4500 and 7000 and one exception entry; at the default
  // level only the 7000 one shows, while level 0 below brings the 4500 one in too.
  st.TPList = {{"2\t0.450\t0\tOLD TOWN\t3", 4500}, {"2\t0.700\t0\tNEW YORK\t3", 7000}};
  st.FPList = {{"2\t0\t0.010\tRIVER BANK", 1}};
  // Row 0 is selected first so that selecting row 1 after the page switch is a real selection
  // change, and the suggestions are built for row 1 while their page is current.
  dlg.TopicGrid->selectRow(0);
  dlg.RightNotebook->setCurrentWidget(dlg.SuggestionsPage);
  dlg.TopicGrid->selectRow(1);
  EXPECT_EQ(treeTexts(dlg.SuggestTree), QStringList({"SUGGESTED PHRASES", "  NEW YORK",
                                                     "POTENTIAL EXCEPTIONS", "  RIVER BANK"}));
  // Level 0 reads "Lower" and shows both phrases plus the exception: two group labels and three
  // entries make five lines.
  dlg.ConfidenceLevel->setValue(0);
  EXPECT_EQ(dlg.LevelStr->text(), "Lower");
  EXPECT_EQ(treeTexts(dlg.SuggestTree).size(), 5);
  // At 41 the label is "High" and the tree is back to the single phrase and the exception.
  dlg.ConfidenceLevel->setValue(41);
  EXPECT_EQ(dlg.LevelStr->text(), "High");
  EXPECT_EQ(treeTexts(dlg.SuggestTree), QStringList({"SUGGESTED PHRASES", "  NEW YORK",
                                                     "POTENTIAL EXCEPTIONS", "  RIVER BANK"}));

  // A click on an entry shows its hits with the item and the topic's keywords marked.
  topicWindowHooks().kwicHits = [](const QString& item) {
    // The item reaches the hook with its spaces turned into underscores.
    EXPECT_EQ(item, "NEW_YORK");
    // One hit split into the text before, the match and the text after; the trailing CRLF of the
    // after part must not reach the label, as the endsWith check below shows.
    return QList<QStringList>{{"before", "NEW YORK", "and more\r\n"}};
  };
  QTreeWidgetItem* entry = dlg.SuggestTree->topLevelItem(0)->child(0);
  // The signal is emitted directly, so no mouse position or visible tree is needed.
  Q_EMIT dlg.SuggestTree->itemClicked(entry, 0);
  ASSERT_EQ(dlg.HitGrid->rowCount(), 1);
  // The hit is rendered as rich text in a QLabel cell widget; qobject_cast gives null if the cell
  // holds anything else.
  const QString hit = qobject_cast<QLabel*>(dlg.HitGrid->cellWidget(0, 0))->text();
  EXPECT_TRUE(hit.startsWith("before <B><FONT bgColor=\"#FFFF00\">NEW YORK</FONT></B> and"))
      << hit.toStdString();
  EXPECT_TRUE(hit.endsWith("and more"));

  // Checking a group checks its entries; "Add all checked items" moves them into the topic.
  dlg.SuggestTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(dlg.SuggestTree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
  action(&dlg, "AddCheckedMnu")->trigger();
  // The phrase is appended to the row's keywords after a "; " separator.
  EXPECT_TRUE(g.cell(1, "KEYWORDS").endsWith("; NEW YORK"));
  // Once its only entry moved into the topic, the suggested group disappears, leaving the
  // exceptions group first.
  EXPECT_EQ(treeTexts(dlg.SuggestTree), QStringList({"POTENTIAL EXCEPTIONS", "  RIVER BANK"}));
  dlg.SuggestTree->setCurrentItem(dlg.SuggestTree->topLevelItem(0)->child(0));
  // Works on the current item, so the entry is made current first instead of checked.
  action(&dlg, "AsExceptionMnu")->trigger();
  EXPECT_EQ(g.cell(1, "EXCEPTIONS"), "RIVER BANK; ");
  // The exception reaches both the shared grid and the table cell of row 1, with a trailing "; ".
  EXPECT_EQ(dlg.TopicGrid->item(1, int(g.headers.indexOf("EXCEPTIONS")))->text(), "RIVER BANK; ");
}

TEST_F(TopicWindow, AiButtonsCheckTheEngineAndInternetThenNameTopics) {
  TTopicModelingDlg dlg;
  dlg.NbTopics->setValue(3);
  dlg.FindTopics->click();
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 3);

  // With no engine configured the button shows a message and never opens its menu.
  aiEngineSettings().ConfiguredEngines.clear();
  dlg.AIBtn->click();
  EXPECT_TRUE(ui->texts("message").last().startsWith("No AI engine is currently configured."));
  EXPECT_FALSE(dlg.AIMenu->isVisible());

  aiEngineSettings().ConfiguredEngines = {{"OpenAI", 0}};
  // With an engine configured but internet access refused, the second AI button stops with a
  // message.
  aiEnvironment().internetDisabled = [] { return true; };
  dlg.AiBtn2->click();
  EXPECT_EQ(ui->texts("message").last(), "Internet connection forbidden!");
  aiEnvironment().internetDisabled = [] { return false; };

  dlg.AIBtn->click();
  EXPECT_TRUE(dlg.AIMenu->isVisible());
  EXPECT_TRUE(action(dlg.AIMenu, "NameTopicsMnu")->isEnabled());
  EXPECT_FALSE(action(dlg.AIMenu, "UsageMnu")->isEnabled());  // no usage log yet
  // The menu is hidden before the action is triggered directly, so no popup stays open during the
  // request.
  dlg.AIMenu->hide();
  // The fake reply names topic 2 and a number 9 that matches none of the three topics; only the
  // second row may change.
  ai->transport->reply = [](const AIRequest&, int) {
    return test::FakeAiTransport::answerOf({"2) Second topic", "9) None"});
  };
  action(dlg.AIMenu, "NameTopicsMnu")->trigger();
  const int topic = int(topicRunState().Grid.headers.indexOf("TOPIC"));
  EXPECT_EQ(dlg.TopicGrid->item(1, topic)->text(), "Second topic");
  // Naming the topics sends exactly one request.
  EXPECT_EQ(ai->transport->sent.size(), 1u);
  // The request body has three non-empty CRLF lines, as many as the topics.
  EXPECT_EQ(ai->transport->sent[0].data.split("\r\n", Qt::SkipEmptyParts).size(), 3);
}

TEST_F(TopicWindow, ComparisonsPageShowsTheTopicCloud) {
  TTopicModelingDlg dlg;
  dlg.NbTopics->setValue(3);
  dlg.FindTopics->click();
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 3);
  dlg.RightNotebook->setCurrentWidget(dlg.ComparisonsPage);
  dlg.TopicGrid->selectRow(1);
  // The expected count comes from the same cloud items function applied to row 1's NO cell;
  // ASSERT_GT keeps an empty cloud from passing trivially.
  const int expected = int(TopicCloudItems(topicRunState().Grid.cell(1, "NO")).size());
  ASSERT_GT(expected, 0);
  EXPECT_EQ(dlg.twWordCloud1->cloud().WordCount(), expected);
}

TEST_F(TopicWindow, DetailedResultsAndTheTopicMap) {
  TTopicModelingDlg dlg;
  dlg.NbTopics->setValue(4);
  dlg.FindTopics->click();
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 4);
  // Details need a finished run, so the button must be enabled before it is clicked.
  ASSERT_TRUE(dlg.DetailsBtn->isEnabled());
  bool seen = false;
  // The click below opens a modal view whose event loop runs this queued lambda; the lambda must
  // reject the view or the click never returns. A failed ASSERT only leaves the lambda, so seen is
  // checked after the click.
  QTimer::singleShot(0, [&] {
    auto* view = qobject_cast<TTextView*>(QApplication::activeModalWidget());
    ASSERT_NE(view, nullptr);
    seen = true;
    // Loadings: one row per item, bands ascending; no summary after NMF.
    EXPECT_EQ(view->AGrid->rowCount(), 20);
    EXPECT_FALSE(view->Notebook->isTabVisible(view->Notebook->indexOf(view->SummaryPage)));
    int previous = 0;
    for (int r = 0; r < view->AGrid->rowCount(); ++r) {
      // Column 5 holds each row's band, which must never decrease from top to bottom.
      const int key = view->AGrid->item(r, 5)->text().toInt();
      EXPECT_LE(previous, key);
      previous = key;
    }
    // Top words follow the spin box; the correlation table and its heat map.
    view->Notebook->setCurrentWidget(view->TopWordsPage);
    // Five top words give six columns: the topic label in column 0 and one per word.
    view->NbWords->setValue(5);
    EXPECT_EQ(view->TopWords->columnCount(), 6);
    EXPECT_EQ(view->TopWords->item(0, 0)->text(), "Topic 1");
    EXPECT_EQ(view->CGrid->rowCount(), 4);
    // Column 0 holds the labels, so (0, 1) is the diagonal of the correlation table.
    EXPECT_EQ(view->CGrid->item(0, 1)->text(), "1.000");
    view->isHeatmap->setChecked(true);
    EXPECT_EQ(view->CGrid->item(0, 1)->background().style(), Qt::NoBrush);  // the diagonal
    // The map shows every topic; a selected topic lists its neighbours.
    view->Notebook->setCurrentWidget(view->TopicMDSPage);
    TTopicMDS* map = view->TopicMap;
    // One map coordinate per topic, four here.
    EXPECT_EQ(map->MapCoords.size(), 4u);
    map->isAll->setChecked(true);
    // Topics are selected by number from 1, while names are indexed from 0, hence names[1] for
    // topic 2; the three other topics fill the neighbour grid.
    map->SelectTopic(2);
    EXPECT_EQ(map->SimGrid->rowCount(), 3);
    EXPECT_EQ(map->MapTableTitle, "Topics relation to " + map->Correl.names[1]);
    map->LinkBtn->setChecked(true);
    map->isBubble3D->setChecked(true);
    // Saved into the test folder so the rendered page can be inspected after a run.
    const QImage image = view->grab().toImage();
    EXPECT_TRUE(image.save(QDir(folder).filePath("results-map.png")));
    const QImage canvas = map->TopicChart1->grab().toImage();
    int red = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) {
        const QColor c = canvas.pixelColor(x, y);
        // Counts strongly red pixels only: red above 200 with green and blue below 80.
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
      }
    EXPECT_GT(red, 0);  // the selected topic drawn in red
    view->Notebook->setCurrentWidget(view->TopWordsPage);
    // The plain copy of the top-words table has four CRLF-ended lines and no upper-case letters.
    const QString plain = view->CopyTable(true);
    EXPECT_EQ(plain.count("\r\n"), 4);
    EXPECT_EQ(plain, plain.toLower());
    view->reject();
  });
  dlg.DetailsBtn->click();
  EXPECT_TRUE(seen);
}

TEST_F(TopicWindow, SeriesOfModelsWritesItsStatistics) {
  TTopicModelingDlg dlg;
  // Prepare sets the dialog up before the series button is used without a prior run.
  dlg.Prepare();
  QStringList lines;
  // As with the details view, the series dialog is modal; this queued lambda drives it and must
  // accept it for the button click to return.
  QTimer::singleShot(0, [&] {
    auto* series = qobject_cast<TMultipleTopicsDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->MaxTopics->maximum(), 4);
    EXPECT_FALSE(series->NbReplications->isEnabled());  // a fixed seed: one run each
    series->MinTopics->setValue(3);
    series->MaxTopics->setValue(4);
    // A step of 5 wider than the 3 to 4 range still gives runs at both ends, as the two data rows
    // below show.
    series->Step->setValue(5);
    // The statistics lines are taken from the click handler's return value.
    lines = series->BitBtn1Click();
    series->accept();
  });
  dlg.MultipleBtn->click();
  // A header line plus one line per model.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("NbTopics\tRun\tSeed\tCoh R"));
  // Each row starts with the topic count, run 1 and the fixed seed 5.
  EXPECT_TRUE(lines[1].startsWith("3\t1\t5\t"));
  EXPECT_TRUE(lines[2].startsWith("4\t1\t5\t"));
  // The file holds the same lines joined by CRLF with a final CRLF.
  EXPECT_EQ(ReadUtf8File(QDir(folder).filePath("statistics.tab")), lines.join("\r\n") + "\r\n");
  // The last model stays in the window with its columns all back.
  EXPECT_EQ(dlg.TopicGrid->rowCount(), 4);
  EXPECT_EQ(dlg.NbTopics->value(), 4);
}

// A mouse gesture on a widget from `from` to the global point `to`, left button held.
void dragTo(QWidget* w, const QPoint& from, const QPoint& to) {
  // Press at the start point in the widget's coordinates, with its global position alongside.
  QMouseEvent press(QEvent::MouseButtonPress, from, w->mapToGlobal(from), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  // The target is given globally, so it is mapped into the widget for the local position of the
  // move and release.
  const QPoint local = w->mapFromGlobal(to);
  // The move changes no button but reports the left button held, which is what starts a drag.
  QMouseEvent move(QEvent::MouseMove, local, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, local, to, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

TEST_F(TopicWindow, SampleTextPageRanksTheSegmentsOfTheTopic) {
  std::vector<std::pair<QStringList, bool>> calls;
  // Records each retrieval with its items and the sentences flag, and answers with 120 segments
  // scored 1 to 120, whose text repeats the first item once in angle brackets and once plain, with
  // QChar(31) separating the leading fields.
  topicPanelHooks().sampleSegments = [&](const QStringList& items, bool sentences) {
    calls.emplace_back(items, sentences);
    std::vector<SampleSegment> out;
    for (int i = 1; i <= 120; ++i)
      out.push_back({QString::number(i) + QChar(31) + "1" + QChar(31) + "\t<" + items.value(0) +
                         "> " + items.value(0),
                     i});
    return out;
  };
  TTopicModelingDlg dlg;
  // The sample page must be available before any run.
  ASSERT_TRUE(dlg.RightNotebook->isTabVisible(dlg.RightNotebook->indexOf(dlg.SamplePage)));
  dlg.NbTopics->setValue(3);
  dlg.FindTopics->click();
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 3);
  dlg.RightNotebook->setCurrentWidget(dlg.SamplePage);
  // Opening the page asks for the segments of the selected row once.
  ASSERT_EQ(calls.size(), 1u);
  const QStringList keywords = TopicKeywordItems(topicRunState().Grid.cell(0, "KEYWORDS"));
  EXPECT_EQ(calls[0].first, keywords);
  EXPECT_TRUE(calls[0].second);  // sentences first
  // Most hits first (the words score alike), 100 of 120 rows.
  ASSERT_EQ(dlg.RGrid->rowCount(), 100);
  // Highest score first: the first row holds 120 and the hundredth holds 21, so the 20 lowest are
  // dropped.
  EXPECT_EQ(dlg.RGrid->item(0, 0)->text(), "120");
  EXPECT_EQ(dlg.RGrid->item(99, 0)->text(), "21");
  const QString html = qobject_cast<QLabel*>(dlg.RGrid->cellWidget(0, 2))->text();
  // The brackets are escaped for rich text and both occurrences of the keyword are in bold.
  EXPECT_EQ(html, "&lt;<B>" + keywords[0] + "</B>&gt; <B>" + keywords[0] + "</B>");
  // The grid's popup: a plain copy without the marks, the table saver with its title.
  action(dlg.GridTextMenu, "AsText1")->trigger();
  const QString first = QApplication::clipboard()->text().section("\r\n", 0, 0);
  EXPECT_TRUE(first.startsWith("120\t")) << first.toStdString();
  EXPECT_TRUE(first.endsWith("\t<" + keywords[0] + "> " + keywords[0])) << first.toStdString();
  QString saved;
  // The saver hook receives the grid and a title; " RGrid" is appended only when the grid passed
  // is the sample grid.
  topicPanelHooks().saveGrid = [&](QTableView* grid, const QString& title) {
    saved = title + (grid == dlg.RGrid ? " RGrid" : "");
  };
  action(dlg.GridTextMenu, "SaveToDisk1")->trigger();
  EXPECT_EQ(saved, "Sample text RGrid");
  // Showing all 120 rows reuses the segments already fetched: the call count stays at one.
  dlg.Top100Only->setChecked(false);
  EXPECT_EQ(dlg.RGrid->rowCount(), 120);
  EXPECT_EQ(calls.size(), 1u);
  // Switching to paragraphs fetches again, this time with the sentences flag off.
  dlg.ParagraphBtn->setChecked(true);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[1].second);
  dlg.TopicGrid->selectRow(0);
  EXPECT_EQ(calls.size(), 2u);  // the same row: no new retrieval
  // Another row fetches with that row's keywords.
  dlg.TopicGrid->selectRow(2);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].first, TopicKeywordItems(topicRunState().Grid.cell(2, "KEYWORDS")));
}

TEST_F(TopicWindow, GridCommandsReachRetrievalContextAndTheExclusionList) {
  QStringList seen;
  TopicPanelHooks& h = topicPanelHooks();
  // Each hook records its call with a prefix, so the order and the joined text of all three
  // commands can be checked in one list.
  h.retrieveCodes = [&](const QString& items) { seen << "R:" + items; };
  h.keywordInContext = [&](const QString& words) { seen << "K:" + words; };
  h.addToExclusionList = [&](const QString& lines) {
    seen << "E:" + lines;
    return true;
  };
  TTopicModelingDlg dlg;
  dlg.NbTopics->setValue(3);
  dlg.FindTopics->click();
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 3);
  dlg.TopicGrid->selectRow(1);
  // The button must be both shown and enabled for the click to reach the retrieval hook.
  ASSERT_FALSE(dlg.KeywordRetrievalBtn->isHidden());
  ASSERT_TRUE(dlg.KeywordRetrievalBtn->isEnabled());
  dlg.KeywordRetrievalBtn->click();
  // The popup handler sets the enabled state of the menu's actions, so it runs before they are
  // checked.
  dlg.TopicGridMenuPopup();
  for (const char* name : {"KeywordinContext1", "Addtoexclusionlist1"}) {
    ASSERT_TRUE(action(dlg.TopicGridMenu, name)->isEnabled()) << name;
    action(dlg.TopicGridMenu, name)->trigger();
  }
  const QStringList items = TopicKeywordItems(topicRunState().Grid.cell(1, "KEYWORDS"));
  // Each command joins the same keywords its own way: QChar(31) for retrieval, "; " for keyword in
  // context and newlines for the exclusion list.
  EXPECT_EQ(seen, QStringList({"R:" + items.join(QChar(31)), "K:" + items.join("; "),
                               "E:" + items.join("\n")}));
  // The exclusion lock keeps the list as it is.
  currentModel().info.setLock(ModelLock::Exclusion, true);
  dlg.TopicGridMenuPopup();
  EXPECT_FALSE(action(dlg.TopicGridMenu, "Addtoexclusionlist1")->isEnabled());
  // Calling the handler directly under the lock is refused too; no fourth entry appears.
  dlg.AddToExclusionListClick();
  EXPECT_EQ(seen.size(), 3);
  // The lock is lifted again because the current model outlives this test.
  currentModel().info.setLock(ModelLock::Exclusion, false);
}

TEST_F(TopicWindow, TopicDraggedOrSavedToTheDropPanel) {
  // Panel and dialog sit side by side in one shown window, so item rectangles and global positions
  // are real for the drag.
  QWidget host;
  auto* row = new QHBoxLayout(&host);
  auto* panel = new TDropDlg(&host);
  // The panel is registered as the drop target for the dialog and unregistered at the end of the
  // test.
  SetDropDlg(panel);
  auto* dlg = new TTopicModelingDlg(&host);
  row->addWidget(panel, 1);
  row->addWidget(dlg, 3);
  host.resize(1200, 700);
  host.show();
  currentModel().exclusionList.clear();
  // No word counts as excluded already, so every line of the topic must be added.
  exclusionHooks().excludedByEngine = [](const QString&) { return false; };
  std::vector<AddWordsRequest> requests;
  // Replaces the add-words dialog: each request is recorded and accepted without being shown.
  addWordsHooks().showAddWords = [&](const AddWordsRequest& r) {
    requests.push_back(r);
    return true;
  };
  dlg->NbTopics->setValue(3);
  dlg->FindTopics->click();
  ASSERT_EQ(dlg->TopicGrid->rowCount(), 3);
  panel->LoadDropDict();

  // Row 1 dragged onto "EXCLUSION LIST".
  const QString lines = TopicExclusionText(1);
  QTreeWidgetItem* exclusion =
      panel->TOPCAT->findItems(kExclusionTarget, Qt::MatchExactly).value(0);
  ASSERT_NE(exclusion, nullptr);
  const QPoint target =
      panel->TOPCAT->viewport()->mapToGlobal(panel->TOPCAT->visualItemRect(exclusion).center());
  QWidget* grid = dlg->TopicGrid->viewport();
  // The press lands 3 pixels below the top of row 1, 5 pixels from its left edge.
  dragTo(grid, QPoint(5, dlg->TopicGrid->rowViewportPosition(1) + 3), target);
  EXPECT_EQ(currentModel().exclusionList, lines.split('\n'));
  EXPECT_EQ(panel->WordLIst->count(), lines.split('\n').size());

  // "Save topic to a category..." of row 0: a new category named after the topic.
  const QString name = CleanTopicName(0);
  const QString no = topicRunState().Grid.cell(0, "NO");
  dlg->TopicGrid->selectRow(0);
  dlg->TopicGridMenuPopup();
  QAction* save = action(dlg->TopicGridMenu, "Savefactorintoacategory1");
  ASSERT_TRUE(save->isVisible() && save->isEnabled());
  save->trigger();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].newCategory);
  EXPECT_EQ(requests[0].newCategoryName, name);
  EXPECT_EQ(requests[0].items.size(),
            TopicKeywordItems(topicRunState().Grid.cell(0, "KEYWORDS")).size());
  // The saved topic leaves the grid: three rows become two, and neither keeps its number.
  ASSERT_EQ(dlg->TopicGrid->rowCount(), 2);
  for (int r = 0; r < 2; ++r) EXPECT_NE(topicRunState().Grid.cell(r, "NO"), no);
  addWordsHooks() = {};
  exclusionHooks() = {};
  SetDropDlg(nullptr);
}

TEST_F(TopicWindow, SuggestionDraggedToAnotherGroupStaysThere) {
  TTopicModelingDlg dlg;
  dlg.resize(1000, 700);
  // Shown and sized so the tree's item rectangles are real for the drag.
  dlg.show();
  dlg.NbTopics->setValue(3);
  dlg.FindTopics->click();
  ASSERT_EQ(dlg.TopicGrid->rowCount(), 3);
  TopicEnrichmentState& st = topicEnrichment();
  st.TopicsEnriched = true;
  st.TPList = {{"2\t0.700\t0\tNEW YORK\t3", 7000}};
  st.FPList = {{"2\t0\t0.010\tRIVER BANK", 1}};
  dlg.TopicGrid->selectRow(0);
  dlg.RightNotebook->setCurrentWidget(dlg.SuggestionsPage);
  dlg.TopicGrid->selectRow(1);
  ASSERT_EQ(treeTexts(dlg.SuggestTree), QStringList({"SUGGESTED PHRASES", "  NEW YORK",
                                                     "POTENTIAL EXCEPTIONS", "  RIVER BANK"}));
  QTreeWidget* tree = dlg.SuggestTree;
  // Start in viewport coordinates, target in global ones, as dragTo expects.
  const QPoint from = tree->visualItemRect(tree->topLevelItem(0)->child(0)).center();
  const QPoint onto =
      tree->viewport()->mapToGlobal(tree->visualItemRect(tree->topLevelItem(1)->child(0)).center());
  dragTo(tree->viewport(), from, onto);
  // The move is recorded with the phrase and the index of the group it landed in.
  EXPECT_EQ(st.MovedSuggestions, (std::vector<std::pair<QString, int>>{{"NEW YORK", 1}}));
  // The suggested group stays as an empty label and the phrase sits above the existing exception.
  EXPECT_EQ(treeTexts(tree), QStringList({"SUGGESTED PHRASES", "POTENTIAL EXCEPTIONS", "  NEW YORK",
                                          "  RIVER BANK"}));
  // A new level rebuilds the tree, and the recorded move keeps the phrase under the exceptions.
  dlg.ConfidenceLevel->setValue(10);
  const QStringList rebuilt = treeTexts(dlg.SuggestTree);
  EXPECT_GT(rebuilt.indexOf("  NEW YORK"), rebuilt.indexOf("POTENTIAL EXCEPTIONS"))
      << rebuilt.join("|").toStdString();
}

TEST_F(TopicWindow, FloatingWindowDocksBackWhenClosed) {
  QWidget page;
  QList<bool> docked;
  topicPanelHooks().dockedChanged = [&](bool on) { docked << on; };
  // The dock page is replaced by a local widget so docking needs no main window.
  TTopicModelingDlg::dockPage() = [&page] { return &page; };
  auto* dlg = new TTopicModelingDlg;
  dlg->Attach();
  // Attach makes the dock page the parent and reports docked.
  EXPECT_EQ(dlg->parentWidget(), &page);
  EXPECT_TRUE(dlg->WindowDocked());
  dlg->Detach();
  EXPECT_TRUE(dlg->isWindow());
  EXPECT_FALSE(dlg->WindowDocked());
  // Closing a floating window docks it again instead of destroying it, so the page still owns it
  // and deletes it when it leaves scope.
  dlg->close();
  EXPECT_EQ(dlg->parentWidget(), &page);
  EXPECT_TRUE(dlg->WindowDocked());
  // The hook sees each change in order: attach, detach, close.
  EXPECT_EQ(docked, QList<bool>({true, false, true}));
  TTopicModelingDlg::dockPage() = {};
}

}  // namespace
}  // namespace vx
