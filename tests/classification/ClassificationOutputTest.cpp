// The classification window's output commands (print, save, copy, report of its grids
// and charts) driven from their buttons and menus, the error preview and "Change
// value...", classifying a list of document files, and the progress and Stop inside a
// learning pass of a batch experiment.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtCharts/QChartView>

#include "FakeClassificationSource.h"
#include "ScriptedInteraction.h"
#include "classification/BatchAnalysisFrm.h"
#include "classification/ClassificationFrm.h"
#include "classification/ClassifyFrm.h"
#include "classification/FeaturesPageFrm.h"
#include "classification/HistoryPageFrm.h"
#include "platform/IniFile.h"
#include "services/Progress.h"
#include "services/Settings.h"

namespace vx {
namespace {

using test::FakeClassificationSource;

// What an output service received.
struct Call {
  // Names which service was called: "print", "save", "report", "copy", "save chart", "print
  // chart", "metafile" or "report chart". For "copy" the title field holds the copy kind as a
  // number, because copyGrid gets no title.
  QString kind;
  QString title;
  // The grid or chart widget handed to the service. It is compared by pointer, so each case below
  // must name the exact widget the command is meant to act on.
  QObject* target = nullptr;
  // The defaulted equality compares kind, title and target together, and this is what EXPECT_EQ on
  // two Calls uses.
  bool operator==(const Call&) const = default;
};
// Lets gtest print a Call in a failure message: the kind, the quoted title, and the target's
// objectName, or "-" when there is no target.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.kind.toStdString() << " '" << c.title.toStdString() << "' "
            << (c.target ? c.target->objectName().toStdString() : "-");
}

// The window's hooks over the fake run, with every output service recording its call.
struct OutputFixture {
  FakeClassificationSource source;
  // Copied from the global hooks before the constructor body resets them, and put back by the
  // destructor so later tests see the hooks as they were.
  ClassificationHooks saved = classificationHooks();
  // Every service call in the order it arrived. The tests compare its size before and after a
  // command to prove that exactly one call was made.
  std::vector<Call> calls;
  // The answer given by the reportOpen hook. A test sets it to false to see the report commands go
  // away.
  bool reportOpen = true;
  OutputFixture() {
    ClassificationHooks& h = classificationHooks();
    // Starting from a default-constructed set leaves every hook that is not assigned below empty,
    // so no service from an earlier test can answer here.
    h = ClassificationHooks{};
    h.source = [this]() -> ClassificationSource* { return &source; };
    h.chosenVariables = [] { return QStringList{"GROUP"}; };
    // A fixed seed keeps whatever the run draws from the clock seed the same on every run.
    h.clockSeed = [] { return 17u; };
    // Builds one recorder for each grid service. The inner lambda keeps the kind pointer, which
    // stays valid because each argument is a string literal.
    const auto grid = [this](const char* kind) {
      return [this, kind](const QString& title, QTableView* g) {
        calls.push_back({QLatin1String(kind), title, g});
      };
    };
    h.printGrid = grid("print");
    h.saveGrid = grid("save");
    h.reportGrid = grid("report");
    // The copy kind number goes into the title so that one Call comparison checks it. For example,
    // the HTML copy case below expects "1".
    h.copyGrid = [this](QTableView* g, int kind) {
      calls.push_back({QStringLiteral("copy"), QString::number(kind), g});
    };
    h.reportOpen = [this] { return reportOpen; };
    h.saveChart = [this](QWidget* c) { calls.push_back({"save chart", {}, c}); };
    h.printChart = [this](QWidget* c) { calls.push_back({"print chart", {}, c}); };
    h.copyChartAsMetafile = [this](QWidget* c) { calls.push_back({"metafile", {}, c}); };
    h.reportChart = [this](const QString& title, QWidget* c) {
      calls.push_back({"report chart", title, c});
    };
  }
  // Restores the global hooks. Without this, the hooks would keep lambdas that capture this
  // fixture after it is destroyed.
  ~OutputFixture() { classificationHooks() = saved; }
  // Returns an empty Call when nothing was recorded, so the comparison fails cleanly instead of
  // reading from an empty vector.
  Call last() const { return calls.empty() ? Call{} : calls.back(); }
};

// Each output command, whether from a button or a menu action, must reach exactly one recording
// service with the expected title and widget. Afterwards, with no open report store, the report
// commands must be hidden while the print commands stay.
TEST(ClassificationOutput, EveryCommandReachesItsServiceOffscreen) {
  OutputFixture fx;
  test::ScopedInteraction ui;
  QWidget page;
  TClassificationDlg w;
  w.Attach(&page);
  // Run reads the data. Learning has not happened yet, so the commands that act on results must
  // stay disabled.
  w.RunBtn->click();
  // Nothing learned yet: the result commands wait.
  EXPECT_FALSE(w.Keep1->isEnabled());
  EXPECT_FALSE(w.SaveScoreBtn->isEnabled());
  // Learn must come after Run. The assertion that some cases were tested ensures the result grids
  // used below have content.
  w.LearnBtn->click();
  ASSERT_GT(w.state().Result.tested(), 0);
  w.RichMemo->setPlainText(QStringLiteral("apple apple plum"));
  // Classifying the typed text fills ClassificationGrid, which the three score commands at the end
  // of the table act on.
  w.ClassifyBtn->click();

  TFeaturesPage* f = w.FeaturesPage;
  THistoryPage* hp = w.HistoryPage;
  // Selecting a cell in row 0 through the filter model makes that row the current feature. Its
  // name appears in the chart title expected below.
  f->FeatureGrid->setCurrentIndex(f->Filter->index(0, 1));
  const QString feature = f->currentFeature();
  ASSERT_FALSE(feature.isEmpty());
  // Each case has a label, an optional step that puts the window on the right page, the command
  // itself, and the one Call it should produce.
  struct Case {
    const char* what;
    std::function<void()> before;
    std::function<void()> act;
    Call expected;
  };
  // Selects a page of ClassNotebook. The copy commands act on the current page's grid: 0 gives
  // ConfusionMatrix, 1 gives ConfusionListGrid and 2 gives ErrorGrid, as the cases below expect.
  const auto tab = [&w](int i) { return [&w, i] { w.ClassNotebook->setCurrentIndex(i); }; };
  // Shows the history table (0) or the history chart (1). The same buttons, Keep2 and
  // PrintHistoryBtn, then produce a grid call or a chart call.
  const auto graph = [hp](int i) { return [hp, i] { hp->HistoryNotebook->setCurrentIndex(i); }; };
  // Checks that the button is shown and enabled before clicking it. A failed ASSERT returns only
  // from this lambda, so the loop's count check then also fails for that case.
  const auto click = [](QAbstractButton* b) {
    return [b] {
      ASSERT_FALSE(b->isHidden()) << b->objectName().toStdString();
      ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
      b->click();
    };
  };
  // Actions are checked for visibility before they are triggered, because a hidden action is how
  // the window withdraws a command.
  const auto trigger = [](QAction* a) {
    return [a] {
      ASSERT_TRUE(a->isVisible()) << a->text().toStdString();
      a->trigger();
    };
  };
  // The cases run in order on one window. A case with no before step inherits the page that the
  // previous cases left selected.
  const std::vector<Case> cases = {
      {"print confusion",
       tab(0),
       click(w.SpeedButton5),
       {"print", "Confusion Matrix", w.ConfusionMatrix}},
      {"report list", tab(1), click(w.Keep1), {"report", "Error lists", w.ConfusionListGrid}},
      {"save errors", tab(2), click(w.SpeedButton6), {"save", "Review errors", w.ErrorGrid}},
      {"copy html", tab(2), trigger(w.CopyAsHtml1), {"copy", "1", w.ErrorGrid}},
      {"copy text", tab(0), trigger(w.CopyAsText1), {"copy", "0", w.ConfusionMatrix}},
      {"copy bitmap", tab(1), trigger(w.CopyAsBitmap1), {"copy", "2", w.ConfusionListGrid}},
      {"save predictors",
       {},
       click(f->SpeedButton1),
       {"save", "Save predictors table", f->FeatureGrid}},
      {"print predictors",
       {},
       click(f->SpeedButton2),
       {"print", "List of predictors", f->FeatureGrid}},
      {"report predictors",
       {},
       click(f->SpeedButton10),
       {"report", "Relationship of features with GROUP", f->FeatureGrid}},
      {"feature chart to report",
       {},
       trigger(f->AppendChart1),
       {"report chart", "Distribution of " + feature + " across GROUP", f->Chart1}},
      {"feature chart as metafile", {}, trigger(f->AsMetafile1), {"metafile", {}, f->Chart1}},
      {"feature chart saved", {}, trigger(f->SaveChart1), {"save chart", {}, f->Chart1}},
      {"history table report", graph(0), click(hp->Keep2), {"report", "History table", hp->HGrid}},
      {"history table print",
       graph(0),
       click(hp->PrintHistoryBtn),
       {"print", "Classification history", hp->HGrid}},
      {"history table save",
       graph(0),
       click(hp->SaveHistoryBtn),
       {"save", "Save History Table", hp->HGrid}},
      {"history chart report",
       graph(1),
       click(hp->Keep2),
       {"report chart", "Classification history", hp->HChart}},
      {"history chart print",
       graph(1),
       click(hp->PrintHistoryBtn),
       {"print chart", {}, hp->HChart}},
      {"history chart menu report",
       graph(1),
       trigger(hp->GraphReport),
       {"report chart", "Classification history", hp->HChart}},
      {"history chart metafile",
       graph(1),
       trigger(hp->CopyAsMetafile2),
       {"metafile", {}, hp->HChart}},
      {"history chart save", graph(1), trigger(hp->GraphSave), {"save chart", {}, hp->HChart}},
      {"scores saved",
       {},
       click(w.SaveScoreBtn),
       {"save", "Save Classification Table", w.ClassificationGrid}},
      {"scores printed",
       {},
       click(w.PrintScoreBtn),
       {"print", "Document Classification Results", w.ClassificationGrid}},
      {"scores reported", {}, click(w.Keep3), {"report", "Classification", w.ClassificationGrid}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) c.before();
    // Counting before and after each command catches both a command that reaches no service and
    // one that reaches two.
    const std::size_t before = fx.calls.size();
    c.act();
    ASSERT_EQ(fx.calls.size(), before + 1);
    EXPECT_EQ(fx.last(), c.expected);
  }

  // Without an open report store the report commands go; without services the others.
  fx.reportOpen = false;
  // CheckButtons is called by hand so that the window asks the reportOpen hook again. Flipping the
  // flag by itself changes nothing on screen.
  w.CheckButtons();
  hp->HistoryNotebook->setCurrentIndex(0);
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{w.Keep1, w.Keep3, f->SpeedButton10, hp->Keep2})
    EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
  EXPECT_FALSE(f->AppendChart1->isVisible());
  EXPECT_FALSE(hp->GraphReport->isVisible());
  // A print command stays shown, because only the report commands depend on the report store.
  EXPECT_FALSE(w.SpeedButton5->isHidden());
}

// Only the source hook is set here, so every output service is empty. Each output button and
// action must then stay hidden from the moment the window is built.
TEST(ClassificationOutput, CommandsWithoutServicesStayHidden) {
  FakeClassificationSource source;
  ClassificationHooks& h = classificationHooks();
  // The hooks are copied here so they can be restored at the end. The window lives in the inner
  // braces and is destroyed first.
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  {
    TClassificationDlg w;
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             w.SpeedButton5, w.SpeedButton6, w.Keep1, w.SaveScoreBtn, w.PrintScoreBtn, w.Keep3,
             w.FeaturesPage->SpeedButton1, w.FeaturesPage->SpeedButton2,
             w.FeaturesPage->SpeedButton10, w.HistoryPage->Keep2, w.HistoryPage->SaveHistoryBtn,
             w.HistoryPage->PrintHistoryBtn})
      EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    // Menu actions are checked with isVisible, and buttons with isHidden, matching how each kind
    // of command is withdrawn.
    for (QAction* a :
         {w.CopyAsText1, w.Changevalue1, w.FeaturesPage->AsMetafile1, w.FeaturesPage->SaveChart1,
          w.HistoryPage->GraphSave, w.HistoryPage->CopyAsMetafile2})
      EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
  }
  h = saved;
}

// The cases of the fake run as a data file: its document text per record.
class FakeCases final : public ClassifyDataFile {
 public:
  // Keeps the source by reference and the record cursor by pointer, so the test can read where the
  // window moved the cursor. Records are numbered 1 to 12 over cases 0 to 11.
  explicit FakeCases(const FakeClassificationSource& s, int* current) : s_(s), current_(current) {}
  int recordCount() override { return 12; }
  void first() override { *current_ = 1; }
  void next() override { ++*current_; }
  // Record numbers start at 1, so the end comes after record 12.
  bool eof() override { return *current_ > 12; }
  // Builds the variable name, a colon and the first 20 characters of the current case's text. For
  // example, variable TEXT on record 3 gives "TEXT:" followed by the start of case 2's text.
  QString text(const QString& variable) override {
    return variable + QLatin1Char(':') + s_.textOfCase(*current_ - 1).left(20);
  }
  // The writing methods do nothing. The test sees an edit only through the editCaseValue hook.
  void edit() override {}
  void setInteger(const QString&, int) override {}
  void setFloat(const QString&, double) override {}
  void post() override {}
  QStringList textVariables() override { return {}; }
  bool fieldExists(const QString&) override { return false; }
  void restructure(const QString&, const QStringList&) override {}
  void setValueLabel(const QString&, int, const QString&) override {}
  void setVariableLabel(const QString&, const QString&) override {}
  void setDecimals(const QString&, int) override {}
  void saveVariables() override {}
  int currentRecord() override { return *current_; }
  // The window moves the cursor here when a row of the error grid becomes current, and the test
  // then checks the value of current.
  void goToRecord(int record) override { *current_ = record; }
  void setControlsEnabled(bool) override {}

 private:
  const FakeClassificationSource& s_;
  int* current_;
};

// Checks that selecting a row of the error grid moves the data cursor and previews that case's
// text, that the score cells are coloured, and that "Change value..." edits the actual class
// through the hook.
TEST(ClassificationOutput, ErrorPreviewAndChangeValueOffscreen) {
  OutputFixture fx;
  // The shared record cursor that every FakeCases made by the hook below moves.
  int current = 1;
  // Captured by reference, so the reassignment further down changes the document variables the
  // window sees at the next preview.
  QStringList documents{"TEXT"};
  ClassificationHooks& h = classificationHooks();
  h.caseData = [&fx, &current]() -> std::unique_ptr<ClassifyDataFile> {
    return std::make_unique<FakeCases>(fx.source, &current);
  };
  h.documentVariables = [&documents] { return documents; };
  std::vector<std::pair<int, QString>> edits;
  // Records the record number and "variable=old value", then replaces the value with "High" and
  // returns true, as an accepted edit would.
  h.editCaseValue = [&edits](int record, const QString& variable, QString& value) {
    edits.emplace_back(record, variable + QLatin1Char('=') + value);
    value = QStringLiteral("High");
    return true;
  };
  test::ScopedInteraction ui;
  QWidget page;
  TClassificationDlg w;
  w.Attach(&page);
  w.RunBtn->click();
  // One feature only: some cases are misclassified.
  w.FeaturesPage->Unselectall1->trigger();
  w.state().Features.Grid.setData(w.state().Features.Grid.index(0, 0), Qt::Checked,
                                  Qt::CheckStateRole);
  w.LearnBtn->click();
  ASSERT_GT(w.ErrorGrid->rowCount(), 0);
  // Column 0 of the error grid holds the record number and column 1 holds the actual class.
  const int record = w.ErrorGrid->item(0, 0)->text().toInt();
  const QString actual = w.ErrorGrid->item(0, 1)->text();

  // "Change value..." only on the Review Errors page.
  w.ClassNotebook->setCurrentIndex(0);
  w.ErrorGrid->setCurrentCell(0, 1);
  EXPECT_FALSE(w.Changevalue1->isEnabled());
  w.ClassNotebook->setCurrentIndex(2);
  // Clearing the current cell first makes the next setCurrentCell a real change, so the window
  // rebuilds the preview.
  w.ErrorGrid->setCurrentCell(-1, -1);
  w.ErrorGrid->setCurrentCell(0, 1);
  EXPECT_EQ(current, record);  // the data cursor went to the case
  // With one document variable, the preview is that variable's text alone, with no heading.
  EXPECT_EQ(w.PreviewError->toPlainText(), "TEXT:" + fx.source.textOfCase(record - 1).left(20));
  // Several document variables: each under its name.
  documents = {"A", "B"};
  w.ErrorGrid->setCurrentCell(-1, -1);
  w.ErrorGrid->setCurrentCell(0, 1);
  const QString body = fx.source.textOfCase(record - 1).left(20);
  // Each variable's text comes under its bracketed name, and both the name and the text are
  // followed by a blank line.
  EXPECT_EQ(w.PreviewError->toPlainText(), "[A]\n\nA:" + body + "\n\n[B]\n\nB:" + body + "\n\n");

  // The actual class's score in blue, the predicted one's in red.
  const QStringList header = [&w] {
    QStringList out;
    for (int c = 0; c < w.ErrorGrid->columnCount(); ++c)
      out << w.ErrorGrid->horizontalHeaderItem(c)->text();
    return out;
  }();
  const int row = w.ErrorGrid->rowCount() - 1;
  // Columns 1 and 2 hold the actual and predicted class labels. Looking those labels up in the
  // header finds their score columns, which must come after the three leading columns.
  const int a = header.indexOf(w.ErrorGrid->item(row, 1)->text());
  const int p = header.indexOf(w.ErrorGrid->item(row, 2)->text());
  ASSERT_GE(a, 3);
  ASSERT_GE(p, 3);
  EXPECT_EQ(w.ErrorGrid->item(row, a)->foreground().color(), QColor(Qt::blue));
  EXPECT_EQ(w.ErrorGrid->item(row, p)->foreground().color(), QColor(Qt::red));
  EXPECT_TRUE(w.ErrorGrid->item(row, p)->font().bold());
  // The confusion matrix's diagonal is bold, the rest is not.
  EXPECT_TRUE(w.ConfusionMatrix->item(2, 1)->font().bold());
  EXPECT_FALSE(w.ConfusionMatrix->item(2, 2)->font().bold());
  // Back on the Review Errors page with a row selected, the command passes the row's record and
  // "GROUP=" with the actual class. The "High" returned by the hook replaces the actual class
  // shown in the grid.
  ASSERT_TRUE(w.Changevalue1->isEnabled());
  w.Changevalue1->trigger();
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].first, record);
  EXPECT_EQ(edits[0].second, "GROUP=" + actual);
  EXPECT_EQ(w.ErrorGrid->item(0, 1)->text(), QStringLiteral("High"));
}

// Classifies a list of files. Files are picked through ChooseDocuments, one is removed with the
// Delete key, a file of unknown kind gets a row without a class, and a progress window is opened
// and then closed.
TEST(ClassificationOutput, ListOfDocumentsOffscreen) {
  OutputFixture fx;
  test::ScopedInteraction ui;
  QTemporaryDir dir;
  // The QFile closes when the lambda returns, so the text is on disk before the window reads it.
  const auto write = [&dir](const char* name, const QByteArray& text) {
    QFile f(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  };
  const QString low = write("low.txt", "apple apple apple words");
  const QString high = write("high.txt", "plum fig fig plum words");
  // A file of a kind the window cannot read. It must still get a row holding its name only.
  const QString odd = write("odd.xyz", "apple");
  const QString gone = write("gone.txt", "apple");
  QWidget page;
  TClassificationDlg w;
  w.Attach(&page);
  w.RunBtn->click();
  w.LearnBtn->click();
  // Setting the index does not emit activated, so the signal is emitted by hand to switch to the
  // file list controls.
  w.ClassifyWhat->setCurrentIndex(1);
  Q_EMIT w.ClassifyWhat->activated(1);
  EXPECT_FALSE(w.EditBtn->isHidden());
  EXPECT_TRUE(w.RichMemo->isHidden());
  EXPECT_FALSE(w.ClassifyBtn->isEnabled());  // no file yet
  // Replaces the file dialog. The four names come back in this order, with gone.txt last.
  w.ChooseDocuments = [&] { return QStringList{low, odd, high, gone}; };
  w.EditBtn->click();
  ASSERT_EQ(w.ListofFiles->count(), 4);
  // The Delete key takes the selected files off the list.
  w.ListofFiles->item(3)->setSelected(true);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(w.ListofFiles, &del);
  ASSERT_EQ(w.ListofFiles->count(), 3);
  ASSERT_TRUE(w.ClassifyBtn->isEnabled());
  // Clearing the record makes the checks below see only the progress of this classification.
  ui->progress.clear();
  w.ClassifyBtn->click();
  // There is one row per listed file, kept in list order.
  ASSERT_EQ(w.ClassificationGrid->rowCount(), 3);
  EXPECT_EQ(w.ClassificationGrid->item(0, 0)->text(), low);
  EXPECT_EQ(w.ClassificationGrid->item(0, 1)->text(), QStringLiteral("Low"));
  // A file that cannot be read keeps its name only.
  EXPECT_EQ(w.ClassificationGrid->item(1, 0)->text(), odd);
  EXPECT_EQ(w.ClassificationGrid->item(1, 1), nullptr);
  EXPECT_EQ(w.ClassificationGrid->item(2, 1)->text(), QStringLiteral("High"));
  EXPECT_TRUE(w.SaveScoreBtn->isEnabled());
  // The progress window was shown and closed.
  ASSERT_FALSE(ui->progress.empty());
  EXPECT_EQ(ui->progress.front().first, QStringLiteral("Classification"));
  // The final progress entry carries percent 0, which is how the window closed.
  EXPECT_EQ(ui->progress.back().second, 0);
}

// In a two-row batch experiment, clicking Stop during the learning pass ends reading at once. It
// leaves nothing learned, adds no history row, and leaves both rows unexecuted; a second run then
// completes both.
TEST(ClassificationProgress, StopInsideALearningPassOfABatch) {
  OutputFixture fx;
  test::ScopedInteraction ui;
  // Every progress call is due, so each case reports.
  qint64 clock = 0;
  std::function<qint64()>& tick = ProgressThrottle::Clock();
  const std::function<qint64()> savedClock = tick;
  // Each call moves the fake clock on by 1000. The clock is global, so it is restored at the end
  // of the test.
  tick = [&clock] { return clock += 1000; };
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    w.RunBtn->click();
    TBatchAnalysisDlg* d = w.BatchAnalysisDlg();
    d->ClassificationMethodList->setCurrentIndex(0);
    d->QuantityList->setText(QStringLiteral("2 4"));
    d->CrossvalidationMethod->setCurrentIndex(0);
    // Two clicks on Add give the two experiment rows checked below.
    d->AddBtn->click();
    d->AddBtn->click();
    std::vector<int> gauge;
    int cases = 0;
    // Called for each case read. It records the gauge before the case is processed and clicks Stop
    // while the seventh case is being read.
    fx.source.onCase = [&](int) {
      gauge.push_back(d->Gauge1->value());
      if (++cases == 7) d->StopBtn->click();
    };
    // RunBtnClick is called directly rather than through a button, and it returns only after the
    // whole experiment has run or stopped.
    d->RunBtnClick();
    // The pass ended at the Stop: nothing more was read.
    EXPECT_EQ(cases, 7);
    // A stopped pass leaves the state needing learning, with no learning counted. LearningStopped
    // stays false after the run returns.
    EXPECT_TRUE(w.state().NeedsLearning);
    EXPECT_EQ(w.state().LearnCount, 0);
    EXPECT_FALSE(w.state().LearningStopped);
    // No history row, and both rows stay to run again (not failed).
    EXPECT_TRUE(w.HistoryPage->HGrid->item(0, HistParameters)->text().isEmpty());
    const auto rows = d->tableRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].value(ExpExecuted).isEmpty());
    EXPECT_TRUE(rows[1].value(ExpExecuted).isEmpty());
    // The learning reported into the experiment's gauge.
    ASSERT_GE(gauge.size(), 7u);
    // The gauge reads 0 at the first case because nothing has been done yet.
    EXPECT_EQ(gauge[0], 0);
    EXPECT_EQ(gauge[6], 50);  // 6 of 12 cases done

    // Run again without a Stop: both rows complete.
    fx.source.onCase = nullptr;
    // With onCase cleared, nothing clicks Stop, so both rows run through and are marked "Yes".
    d->RunBtnClick();
    const auto again = d->tableRows();
    EXPECT_EQ(again[0].value(ExpExecuted), QStringLiteral("Yes"));
    EXPECT_EQ(again[1].value(ExpExecuted), QStringLiteral("Yes"));
  }
  tick = savedClock;
}

// Running shows "Read matrix" and learning shows "Learning" and then "Testing". Each pass ends
// with an entry whose text is empty, and after learning that entry's percent is 0.
TEST(ClassificationProgress, PassesShowAndCloseTheProgressWindow) {
  OutputFixture fx;
  test::ScopedInteraction ui;
  qint64 clock = 0;
  std::function<qint64()>& tick = ProgressThrottle::Clock();
  const std::function<qint64()> savedClock = tick;
  tick = [&clock] { return clock += 1000; };
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    // Lists the distinct non-empty progress texts in order of first appearance, ignoring the
    // repeated percent updates.
    const auto shown = [&ui] {
      QStringList texts;
      for (const auto& [text, percent] : ui->progress)
        if (!text.isEmpty() && !texts.contains(text)) texts << text;
      return texts;
    };
    ui->progress.clear();
    w.RunBtn->click();
    EXPECT_EQ(shown(), QStringList{"Read matrix"});
    ASSERT_FALSE(ui->progress.empty());
    // An entry with empty text is the closing of the progress window.
    EXPECT_TRUE(ui->progress.back().first.isEmpty());
    ui->progress.clear();
    w.LearnBtn->click();
    EXPECT_EQ(shown(), (QStringList{"Learning", "Testing"}));
    ASSERT_FALSE(ui->progress.empty());
    EXPECT_TRUE(ui->progress.back().first.isEmpty());
    EXPECT_EQ(ui->progress.back().second, 0);
    EXPECT_GT(w.state().Result.tested(), 0);
  }
  tick = savedClock;
}

// The chart, batch and external test file options survive a save and a read. If the test file no
// longer exists, reading falls back to leave-one-out validation.
TEST(ClassificationOptionsFile, ChartExperimentAndTestFileKeys) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("HLDProj.vpj"));
  const QString table = dir.filePath(QStringLiteral("split.dbf"));
  {
    // Creates an empty table file, so that the external test file exists when the options are read
    // back.
    QFile t(table);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  }
  {
    TIniFile ini(file);
    ClassificationState s;
    s.Options.PlotX = 2;
    s.Options.PlotY = 3;
    s.Options.BatchSamples = QStringLiteral("5 10");
    s.Options.BatchSelection = 2;
    s.Options.BatchOptimize = false;
    s.Options.Validation = ClassificationOptions::ExternalData;
    s.External = {table, QStringLiteral("TEXT"), QStringLiteral("GROUP")};
    s.SaveOptions(ini);
    // The next scope opens the file anew, so UpdateFile must write the settings to disk first.
    ini.UpdateFile();
  }
  {
    TIniFile back(file);
    ClassificationState s;
    s.ReadOptions(back);
    EXPECT_EQ(s.Options.PlotX, 2);
    EXPECT_EQ(s.Options.PlotY, 3);
    EXPECT_EQ(s.Options.BatchSamples, QStringLiteral("5 10"));
    EXPECT_EQ(s.Options.BatchSelection, 2);
    EXPECT_FALSE(s.Options.BatchOptimize);
    EXPECT_EQ(s.Options.Validation, ClassificationOptions::ExternalData);
    EXPECT_EQ(s.External.Table, table);
    EXPECT_EQ(s.External.ClassVariable, QStringLiteral("GROUP"));
  }
  // A test file that is gone comes back neither as the file nor as the validation.
  QFile::remove(table);
  TIniFile back(file);
  ClassificationState s;
  s.ReadOptions(back);
  // The test file is no longer ready, and the validation reverts to LeaveOneOut instead of
  // ExternalData.
  EXPECT_FALSE(s.External.ready());
  EXPECT_EQ(s.Options.Validation, ClassificationOptions::LeaveOneOut);
}

// The window reads Plot X and Batch selection from the options file. The experiment dialog gets
// default counts when none are stored, and leaving the page writes the dialog's counts and the
// chart's Plot Y back.
TEST(ClassificationOptionsFile, WindowTakesChartAndExperimentKeys) {
  OutputFixture fx;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("HLDProj.vpj"));
  {
    TIniFile ini(file);
    ini.WriteInteger(QStringLiteral("Verbolex"), QStringLiteral("Plot X"), 1);
    ini.WriteInteger(QStringLiteral("Verbolex"), QStringLiteral("Batch selection"), 2);
    ini.UpdateFile();
  }
  // The hook is set after the fixture has reset the hooks, so it points this window at the
  // temporary file.
  classificationHooks().optionsFile = [file] { return file; };
  test::ScopedInteraction ui;
  QWidget page;
  TClassificationDlg w;
  w.Attach(&page);
  w.RunBtn->click();
  EXPECT_EQ(w.HistoryPage->PlotWhat->currentIndex(), 1);
  QString counts;
  int onStat = -1;
  // Replaces running the experiment dialog and captures what the dialog was filled with before it
  // would have been shown.
  w.ExecExperiment = [&](TBatchAnalysisDlg& d) {
    counts = d.QuantityList->text();
    onStat = d.OnStat->currentIndex();
  };
  // Opens the batch experiment, which fills QuantityList and OnStat from the stored options.
  w.GetKwicClick();
  // No stored counts: the default for the four features of the run.
  EXPECT_EQ(counts, QStringLiteral("1 2 3 4 "));
  // The stored "Batch selection" of 2 becomes the index of OnStat.
  EXPECT_EQ(onStat, 2);
  // Leaving the page writes what the dialog and the chart show.
  w.BatchAnalysisDlg()->QuantityList->setText(QStringLiteral("2 3"));
  w.HistoryPage->PlotWhat2->setCurrentIndex(2);
  // Clearing the data writes the options out, so the values set just above must appear in the
  // file.
  w.ClearData(true);
  TIniFile back(file);
  EXPECT_EQ(
      ReadIniUtf8String(back, QStringLiteral("Verbolex"), QStringLiteral("Batch samples"), {}),
      QStringLiteral("2 3"));
  // PlotWhat2's index 2 is stored as "Plot Y".
  EXPECT_EQ(back.ReadInteger(QStringLiteral("Verbolex"), QStringLiteral("Plot Y"), 0), 2);
}

}  // namespace
}  // namespace vx
