// Analyses on temporary categories, from the buttons of the topic and phrase windows on
// the sample project: each window opens while the topics (or phrases) are the
// categories of the run, and the main analysis is back once it is closed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QUuid>

#include "MainTestSupport.h"
#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "charts/BarChartFrm.h"
#include "charts/ChartPanelFrm.h"
#include "charts/GISMappingFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "frequencies/ClusterPhraseFrm.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/Phrases.h"
#include "reports/TableauExport.h"
#include "reports/TableauExportFrm.h"
#include "run/RunState.h"
#include "services/ProgramState.h"
#include "shell/FormRegistry.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
#include "shell/Verbole2.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"

namespace vx {
namespace {

using test::waitFor;

QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// What the run looked like while the window was open.
struct SeenRun {
  bool shown = false;
  int instance = 0;
  int mode = 0;
  QStringList items;  // upper case
};

class CategoryAnalyses : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    runHooks().pause = [](int) {};
    runHooks().progressIntervalMs = 0;
    name_ = "VerbolexCategories-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
  }
  void TearDown() override {
    TableauFileOpener() = opener_;
    TableauMode() = false;
    topicRunState().Grid.setRowCount(0);
    phraseSearch().Clear();
    if (program_) program_->shutdown();
    program_.reset();
    CloseThefile();
    test::ResetProgramWideState();
  }

  TForm1* startOnSample() {
    const QString package = test::MakeSampleProject();
    if (package.isEmpty()) return nullptr;
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name_, false});
    if (!program_->start({QCoreApplication::applicationFilePath(), package})) return nullptr;
    if (!waitFor([] { return mainState().FirstActivationDone && !programState().StartingUp; }))
      return nullptr;
    return ProjectIsOpen() ? program_->mainWindow() : nullptr;
  }

  // Clicks the button; once `opened` names the window it opened (the temporary run may take
  // a while), notes the run, lets `act` handle the window (close it by default).
  static SeenRun click(QAbstractButton* button, const std::function<QWidget*()>& opened,
                       const std::function<void(QWidget*)>& act = {}) {
    SeenRun seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* window = opened();
      if (!window) return;
      poll.stop();
      seen.shown = true;
      seen.instance = programState().TemporaryInstanceId;
      seen.mode = runState().EngineRunMode;
      const FastStringList& items = runState().IncludedItems;
      for (int i = 0; i < items.Count(); ++i) seen.items << items[i].toUpper();
      if (act)
        act(window);
      else
        window->close();
    });
    poll.start();
    button->click();
    poll.stop();
    return seen;
  }
  template <class W>
  static std::function<QWidget*()> modal() {
    return [] { return qobject_cast<W*>(QApplication::activeModalWidget()); };
  }
  // An undocked window shown modally by the hand-off.
  static std::function<QWidget*()> shownModally(const std::function<QWidget*()>& window) {
    return [window]() -> QWidget* {
      QWidget* w = window();
      return w && w->isVisible() && w->windowModality() == Qt::ApplicationModal ? w : nullptr;
    };
  }
  // What the modal crosstab charted when its first row was chosen.
  struct ChartedRow {
    bool ownPanel = false;  // a panel other than the first, docked in the crosstab as host 3
    QString items, expected;
  };
  static ChartedRow chartRow() {
    ChartedRow seen;
    TCrosstabDlg* d = CrosstabDlg();
    TChartPanel* panel = TemporaryChartPanel::Current();
    if (!d || !panel || d->CrossGrid->rowCount() == 0) return seen;
    seen.ownPanel = panel != ChartPanel() && panel->parentWidget() == d->CrossComparison &&
                    panel->PanelNo() == kPanelCrossHost;
    d->ExpandRightPanel();
    d->CrossGrid->clearSelection();
    d->CrossGrid->selectRow(0);
    seen.expected = QChar(31) + d->CrossGrid->item(0, 0)->text();
    waitFor([&] { return panel->ChartItems() == seen.expected; });
    seen.items = panel->ChartItems();
    return seen;
  }
  // "Run" of the export dialog; the header line of the table it wrote.
  QByteArray runPowerBi(QWidget* window) {
    auto* export_ = qobject_cast<TTableauExportDlg*>(window);
    EXPECT_EQ(export_->windowTitle(), "Export to Power BI");
    export_->RunBtn->click();
    if (opened_.isEmpty()) return {};
    QFile csv(QFileInfo(opened_.last()).dir().filePath("temp.csv"));
    if (!csv.open(QIODevice::ReadOnly)) return {};
    return csv.readLine().toUpper();
  }
  // The progress texts from `first` on, with their percentages, and " 0" when the progress
  // window was closed at the end (a redisplay of the results may close it in between).
  QStringList restoreSteps(const QString& first = "Restore dialog") {
    QStringList steps;
    for (const auto& [text, percent] : script_->progress)
      if (!text.isEmpty() && (!steps.isEmpty() || text == first))
        steps << text + ' ' + QString::number(percent);
    if (!script_->progress.empty() && script_->progress.back() == std::pair<QString, double>())
      steps << " 0";
    return steps;
  }
  void catchOpenedFiles() {
    opener_ = TableauFileOpener();
    TableauFileOpener() = [this](const QString& file) {
      opened_ << file;
      return true;
    };
  }
  // The main analysis is back: its instance, its run mode, no topic among its items.
  static void expectMainAnalysis(const QString& category) {
    EXPECT_EQ(programState().TemporaryInstanceId, 0);
    EXPECT_EQ(runState().EngineRunMode, 0);
    EXPECT_TRUE(programState().TemporaryDictionaryLines.isEmpty());
    const FastStringList& items = runState().IncludedItems;
    for (int i = 0; i < items.Count(); ++i) EXPECT_NE(items[i].toUpper(), category);
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  QString name_;
  QStringList opened_;
  std::function<bool(const QString&)> opener_ = TableauFileOpener();
};

TEST_F(CategoryAnalyses, TopicWindowCommandsRunOnTheTopics) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  auto* topics = FormAs<TTopicModelingDlg>("TopicModelingDlg");
  ASSERT_NE(topics, nullptr);
  extractionSettings().isTopicWeights = false;
  TopicGrid& g = topicRunState().Grid;
  g.setRowCount(3);
  // The sample's three cases: Emma's first two chapters and Persuasion's first.
  const QStringList names = {"KIN", "PEOPLE", "PLACES"};
  const QStringList keywords = {"daughters; youngest", "emma; weston\n\nwalter elliot; ",
                                "highbury; kellynch"};
  for (int r = 0; r < 3; ++r) {
    g.setCell(r, "NO", QString::number(r + 1));
    g.setCell(r, "TOPIC", names[r]);
    g.setCell(r, "KEYWORDS", keywords[r]);
  }
  topics->ShowGrid();
  topics->CheckButtons();
  for (QPushButton* b : {topics->CrosstabBtn, topics->CoocBtn, topics->TableauBtn,
                         topics->ExportToPowerBI, topics->MappingBtn})
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();

  // Crosstab: the undocked crosstab window over a run whose categories are the topics.
  TCrosstabDlg* crosstab = CrosstabDlg();
  ASSERT_NE(crosstab, nullptr);
  TChartPanel* first = ChartPanel();
  ASSERT_NE(first, nullptr);
  QWidget* firstPlace = first->parentWidget();
  const int firstHost = first->PanelNo();
  ChartedRow charted;
  script_->progress.clear();
  SeenRun seen = click(topics->CrosstabBtn, shownModally([] { return CrosstabDlg(); }),
                       [&charted](QWidget* window) {
                         charted = chartRow();
                         window->close();
                       });
  ASSERT_TRUE(seen.shown);
  EXPECT_NE(seen.instance, 0);
  EXPECT_EQ(seen.mode, 2);
  EXPECT_EQ(sorted(seen.items), names) << seen.items.join('|').toStdString();
  expectMainAnalysis("KIN");
  EXPECT_EQ(crosstab->parentWidget(), w->page(PageCrosstab));
  // The crosstab charted its row in a panel of its own, gone with it; the first one stayed.
  EXPECT_TRUE(charted.ownPanel);
  EXPECT_TRUE(names.contains(charted.items.mid(1).toUpper())) << charted.items.toStdString();
  EXPECT_EQ(charted.items, charted.expected);
  EXPECT_EQ(TemporaryChartPanel::Current(), nullptr);
  EXPECT_TRUE(
      crosstab->CrossComparison->findChildren<TChartPanel*>("TemporaryChartPanel").isEmpty());
  EXPECT_EQ(ChartPanel(), first);
  EXPECT_EQ(first->parentWidget(), firstPlace);
  EXPECT_EQ(first->PanelNo(), firstHost);
  EXPECT_EQ(restoreSteps("Restore data"), (QStringList{"Restore data 0", "Restore data 10", " 0"}));

  // Co-occurrences: the co-occurrence window on the same categories, docked back after.
  seen = click(topics->CoocBtn, shownModally([]() -> QWidget* { return Dendrogram(); }));
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(sorted(seen.items), names);
  EXPECT_TRUE(Dendrogram()->ClusterWord->isChecked());
  expectMainAnalysis("KIN");
  EXPECT_TRUE(Dendrogram()->isDocked());

  // Map: every topic listed, the selected row checked.
  topics->TopicGrid->selectRow(1);
  QStringList checked;
  seen = click(topics->MappingBtn, modal<TGISMappingDlg>(), [&checked](QWidget* window) {
    checked = qobject_cast<TGISMappingDlg*>(window)->CheckedTopics();
    window->close();
  });
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(sorted(seen.items), names);
  EXPECT_EQ(checked.join('|').toUpper(), "PEOPLE");
  expectMainAnalysis("PEOPLE");

  // Tableau and Power BI open the export for their own program.
  QString title;
  seen = click(topics->TableauBtn, modal<TTableauExportDlg>(), [&title](QWidget* window) {
    title = window->windowTitle();
    window->close();
  });
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(title, "Export to Tableau");
  // Power BI: the exported table has a column per topic.
  catchOpenedFiles();
  QByteArray header;
  seen = click(topics->ExportToPowerBI, modal<TTableauExportDlg>(),
               [&](QWidget* window) { header = runPowerBi(window); });
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(sorted(seen.items), names);
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_TRUE(opened_[0].endsWith("/temp.pbids"));
  for (const QString& name : names)
    EXPECT_TRUE(header.contains(name.toUtf8())) << header.constData();
  expectMainAnalysis("PLACES");
}

TEST_F(CategoryAnalyses, PhraseWindowHandsThePhrasesOnAsCategories) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  auto* phrases = FormAs<TPhraseDlg>("PhraseDlg");
  ASSERT_NE(phrases, nullptr);
  phraseSearch().Rows = {
      {"walter elliot", "5", "1"}, {"kellynch hall", "4", "1"}, {"rare one", "0", "0"}};
  phrases->ShowRows();
  phrases->RefreshButtons();
  ASSERT_TRUE(phrases->TableauBtn->isEnabled());
  ASSERT_TRUE(phrases->ExportToPowerBI->isEnabled());
  catchOpenedFiles();
  QByteArray header;
  // The options of analyses on phrases come first: phrases under one occurrence are left out.
  QTimer accept;
  accept.setInterval(20);
  QObject::connect(&accept, &QTimer::timeout, [&accept] {
    if (auto* options = qobject_cast<TClusterPhraseDlg*>(QApplication::activeModalWidget())) {
      accept.stop();
      options->ForceExclude->setChecked(true);
      options->MinStatF2->setChecked(true);
      options->MinStat2->setValue(1);
      options->accept();
    }
  });
  accept.start();
  const SeenRun seen = click(phrases->ExportToPowerBI, modal<TTableauExportDlg>(),
                             [&](QWidget* window) { header = runPowerBi(window); });
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.mode, 1);
  EXPECT_TRUE(seen.items.contains("WALTER_ELLIOT")) << seen.items.join('|').toStdString();
  EXPECT_FALSE(seen.items.contains("RARE_ONE"));
  ASSERT_EQ(opened_.size(), 1);
  EXPECT_TRUE(header.contains("WALTER_ELLIOT")) << header.constData();
  EXPECT_TRUE(header.contains("KELLYNCH_HALL")) << header.constData();
  EXPECT_FALSE(header.contains("RARE_ONE"));
  expectMainAnalysis("WALTER_ELLIOT");

  // The crosstab on phrases goes through the same hand-off as the topics'. The frequency
  // chart shows a choice of rows, not the grid's top ones.
  TBarChartDlg* frequency = chartPanelHooks().frequencyChart();
  ASSERT_NE(frequency, nullptr);
  const QStringList rows = {"walter elliot\t5\t1", "kellynch hall\t4\t1", "rare one\t0\t0"};
  frequency->GetDataAndChart(kSourcePhrases, rows, rows.mid(1, 1), 3);
  script_->progress.clear();
  accept.start();
  ChartedRow charted;
  const SeenRun crosstab =
      click(phrases->PCO2Btn, shownModally([]() -> QWidget* { return CrosstabDlg(); }),
            [&charted](QWidget* window) {
              charted = chartRow();
              window->close();
            });
  ASSERT_TRUE(crosstab.shown);
  EXPECT_TRUE(crosstab.items.contains("KELLYNCH_HALL")) << crosstab.items.join('|').toStdString();
  EXPECT_EQ(CrosstabDlg()->parentWidget(), w->page(PageCrosstab));
  expectMainAnalysis("KELLYNCH_HALL");
  // Its rows were charted in a panel of its own; the first panel is back on the phrase page.
  EXPECT_TRUE(charted.ownPanel);
  EXPECT_FALSE(charted.items.isEmpty());
  EXPECT_EQ(charted.items, charted.expected);
  EXPECT_EQ(TemporaryChartPanel::Current(), nullptr);
  TChartPanel* first = ChartPanel();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentWidget(), phrases->PageComparison);
  EXPECT_EQ(first->PanelNo(), kPanelPhraseHost);
  EXPECT_EQ(frequency->ChartedRows().chosen, rows.mid(1, 1));
  EXPECT_EQ(restoreSteps(),
            (QStringList{"Restore dialog 0", "Restore temp 10", "Restore default data 20",
                         "Restore chart panels 40", "Set chart panels 50", "Restore data 65",
                         "Restore charts 80", " 0"}));

  // A crosstab that fails before it shows still gives everything back.
  CrosstabWindowHooks& hooks = crosstabWindowHooks();
  const std::function<bool()> pageIsActive = hooks.pageIsActive;
  hooks.pageIsActive = []() -> bool { throw std::runtime_error("no crosstab"); };
  script_->progress.clear();
  accept.start();
  const SeenRun failed = click(phrases->PCO2Btn, shownModally([] { return CrosstabDlg(); }));
  hooks.pageIsActive = pageIsActive;
  EXPECT_FALSE(failed.shown);
  EXPECT_EQ(script_->texts("error"), QStringList{"no crosstab"});
  EXPECT_EQ(restoreSteps(),
            (QStringList{"Restore dialog 0", "Restore data 65", "Restore charts 80", " 0"}));
  EXPECT_EQ(CrosstabDlg()->parentWidget(), w->page(PageCrosstab));
  expectMainAnalysis("KELLYNCH_HALL");
  EXPECT_EQ(TemporaryChartPanel::Current(), nullptr);
  EXPECT_EQ(first->parentWidget(), phrases->PageComparison);
  EXPECT_EQ(frequency->ChartedRows().chosen, rows.mid(1, 1));
}

}  // namespace
}  // namespace vx
