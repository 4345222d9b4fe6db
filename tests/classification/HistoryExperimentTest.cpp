// The classification history (series, per-class view, restored options, chart)
// and batch experiments (rows, permutation, counts, run, stop, failures, ".vxp"
// files), with the window and its Experiment dialog offscreen on the fake run.
#include <gtest/gtest.h>

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "FakeClassificationSource.h"
#include "ScriptedInteraction.h"
#include "classification/BatchAnalysisFrm.h"
#include "classification/ClassificationFrm.h"
#include "classification/ClassificationHistory.h"
#include "classification/ExperimentTable.h"
#include "classification/FeaturesPageFrm.h"
#include "classification/HistoryPageFrm.h"
#include "classification/SplitFrm.h"
#include "platform/Zip.h"
#include "services/Folders.h"

namespace vx {
namespace {

using test::FakeClassificationSource;

// Starts from EmptyHistoryRow and fills six columns, so every column not set here keeps the empty
// row's value; the accuracy string goes into the HistNominal column.
HistoryRow historyRow(const QString& method, const QString& params, const QString& features,
                      const QString& selection, const QString& validation,
                      const QString& accuracy) {
  HistoryRow row = EmptyHistoryRow();
  row[HistMethod] = method;
  row[HistParameters] = params;
  row[HistFeatures] = features;
  row[HistSelection] = selection;
  row[HistValidation] = validation;
  row[HistNominal] = accuracy;
  return row;
}

// Rows that differ only in their number of features share a name. When rows of one method differ
// in parameters, selection or validation, the name gains "(parameters)  / selection" and a
// validation suffix: "(n-1)" for leave one out and "(10x)" or "(20x)" for those fold counts. The
// five-fold row gets no suffix.
TEST(ClassificationHistory, SeriesNames) {
  const QString loo = QStringLiteral("Leave one out");
  // Each case pairs its history rows with the series keys expected for them, one key per row in
  // row order.
  struct Case {
    HistoryRows rows;
    QStringList names;
  } cases[] = {
      // Only the number of features differs: one name.
      {{historyRow("Naive Bayes", "Occur", "10", "All", loo, "0.5"),
        historyRow("Naive Bayes", "Occur", "20", "All", loo, "0.6")},
       {"Naive Bayes", "Naive Bayes"}},
      {{historyRow("Naive Bayes", "Occur", "10", "All", loo, "0.5"),
        historyRow("kNN-3", "Occur", "10", "All", loo, "0.6")},
       {"Naive Bayes", "kNN-3"}},
      {{historyRow("kNN-3", "Occur", "10", "Chi²-O", loo, "0.5"),
        historyRow("kNN-3", "Freq x idf", "10", "Max Chi²-F opt", "10 folds crossvalidation",
                   "0.6"),
        historyRow("kNN-3", "Occur", "10", "Chi²-O", "20 folds crossvalidation", "0.6"),
        historyRow("kNN-3", "Occur", "10", "Chi²-O", "5 folds crossvalidation", "0.6")},
       {"kNN-3 (Occur)  / Chi²-O (n-1)", "kNN-3 (Freq x idf)  / Max Chi²-F opt (10x)",
        "kNN-3 (Occur)  / Chi²-O (20x)", "kNN-3 (Occur)  / Chi²-O"}},
  };
  // HistorySeriesKeys must return exactly one key per row, since the whole list is compared.
  for (const Case& c : cases) EXPECT_EQ(HistorySeriesKeys(c.rows), c.names);
}

TEST(ClassificationHistory, ChartSeriesAndAxes) {
  const QString loo = QStringLiteral("Leave one out");
  // Two Naive Bayes rows with 20 and 10 features and one kNN-3 row; the kNN-3 row has the best
  // accuracy.
  HistoryRows rows = {historyRow("Naive Bayes", "Occur", "20", "All", loo, "0.5000"),
                      historyRow("kNN-3", "Occur", "10", "All", loo, "0.9000"),
                      historyRow("Naive Bayes", "Occur", "10", "All", loo, "0.6000")};
  rows[0][HistF1] = QStringLiteral("0.4");
  rows[1][HistF1] = QStringLiteral("0.7");
  // In the F1 plot below, this row has no readable x value and so yields no point.
  rows[2][HistF1] = QStringLiteral("x");  // unreadable: no point
  // The third argument picks the x axis: 0 gives the number of features here, and 4 below gives
  // F1, which is at position 4 in the PlotWhat2Items list.
  HistoryChart chart = BuildHistoryChart(rows, 0, 0, QStringLiteral("No. of features"));
  ASSERT_EQ(chart.series.size(), 2u);
  // The best configuration first; the rows sorted on the number of features.
  EXPECT_EQ(chart.series[0].name, QStringLiteral("kNN-3"));
  EXPECT_EQ(chart.series[1].name, QStringLiteral("Naive Bayes"));
  ASSERT_EQ(chart.series[1].points.size(), 2u);
  // Naive Bayes points are (features, accuracy), in ascending order of features: (10, 0.6) comes
  // before (20, 0.5).
  EXPECT_EQ(chart.series[1].points[0], QPointF(10, 0.6));
  EXPECT_EQ(chart.series[1].points[1], QPointF(20, 0.5));
  // BuildHistoryChart reorders the rows in place. The row first given with 20 features now comes
  // last, after the two rows with 10.
  EXPECT_EQ(rows[2][HistFeatures], QStringLiteral("20"));
  // The axis title is replaced by "Number of features" even though "No. of features" was passed
  // in.
  EXPECT_EQ(chart.bottomTitle, QStringLiteral("Number of features"));
  EXPECT_TRUE(chart.featuresOnX);

  // F1 across: each configuration's F1 against the accuracy, on a 0-to-1 axis.
  chart = BuildHistoryChart(rows, 0, 4, QStringLiteral("F1"));
  EXPECT_FALSE(chart.featuresOnX);
  EXPECT_EQ(chart.bottomTitle, QStringLiteral("F1"));
  ASSERT_EQ(chart.series[0].points.size(), 1u);
  // The kNN-3 point is (F1 0.7, accuracy 0.9).
  EXPECT_EQ(chart.series[0].points[0], QPointF(0.7, 0.9));
  // Naive Bayes has two rows, with F1 values "0.4" and "x"; only the readable one gives a point.
  EXPECT_EQ(chart.series[1].points.size(), 1u);  // the row with "x" is skipped

  // No history: nothing.
  HistoryRows empty = {EmptyHistoryRow()};
  // A history that holds only the empty placeholder row produces no series at all.
  EXPECT_TRUE(BuildHistoryChart(empty, 0, 0, QStringLiteral("No. of features")).series.empty());
  EXPECT_EQ(PlotWhat2Items(1),
            (QStringList{"Attributes", "Nominal Accuracy", "Precision", "Recall", "F1"}));
}

TEST(ClassificationHistory, MeasuresPerClassAndRows) {
  // Two classes: actual 1 predicted 1 three times, 1 as 2 once, 2 as 2 once, 2 as 1 once.
  // By hand: accuracy 4/6, ordinal 4/(2/1 + 4), precision and recall 3/4 and 1/2,
  // averages 0.625; one-against-the-rest accuracy (6 + 2·3 − 4 − 4)/6 and (6 + 2 − 2 − 2)/6.
  ClassificationState s;
  // Each pair is (actual, predicted) and feeds the counts used by ComputeMeasures.
  for (const auto& [a, p] : std::vector<std::pair<QString, QString>>{
           {"1", "1"}, {"1", "1"}, {"1", "1"}, {"1", "2"}, {"2", "2"}, {"2", "1"}})
    s.CountPrediction(a, p);
  // Must run after all predictions are counted; it fills s.Result, which MakeHistoryRow reads.
  s.ComputeMeasures();
  ClassificationOptions o;
  o.Method = ClassificationOptions::NearestNeighbours;
  o.Neighbours = 5;
  o.LearnUsing = ClassificationOptions::KeywordFrequency;
  // Weighting 2 shows as "x chi" in the parameters label; 1 is read back below from "x idf".
  o.Weighting = 2;
  // The boolean true appends " *" to the selection label, and the duration of 2.4 seconds is shown
  // as whole seconds.
  HistoryRow row = MakeHistoryRow(o, QStringLiteral("Leave one out"), 3, QStringLiteral("Chi²-O"),
                                  true, s.Result, 2.4);
  EXPECT_EQ(row[HistMethod], QStringLiteral("kNN-5"));
  EXPECT_EQ(row[HistParameters], QStringLiteral("Freq x chi"));
  EXPECT_EQ(row[HistSelection], QStringLiteral("Chi²-O *"));
  EXPECT_EQ(row[HistDuration], QStringLiteral("2s"));
  // The measures are three tab-separated groups. First come the five overall values. Then one
  // group per class: its one-against-the-rest accuracy, precision and recall. Class 1 gives
  // 0.6667|0.75|0.75 (three of its four are right, and one of the four predicted 1 is wrong).
  // Class 2 gives 0.6667|0.5|0.5.
  EXPECT_EQ(row[HistMeasures],
            QStringLiteral("0.6667|0.6667|0.6250|0.6250|0.6250\t0.6667|0.7500|0.7500\t"
                           "0.6667|0.5000|0.5000"));
  // HistNominal and the four columns after it start with the overall group.
  EXPECT_EQ(row.mid(HistNominal, 5),
            (QStringList{"0.6667", "0.6667", "0.6250", "0.6250", "0.6250"}));
  // Class index 2 shows that class's three values and blanks the last two columns. Index 0 brings
  // back the overall values, which matches "<all classes>" being the first entry of the class list
  // in the window test.
  ShowHistoryClass(row, 2);
  EXPECT_EQ(row.mid(HistNominal, 5), (QStringList{"0.6667", "0.5000", "0.5000", "", ""}));
  ShowHistoryClass(row, 0);
  EXPECT_EQ(row[HistF1], QStringLiteral("0.6250"));

  HistoryRows rows = {EmptyHistoryRow()};
  // The first add fills the lone empty row instead of appending, so two adds leave two rows.
  AddHistoryRow(rows, row);
  AddHistoryRow(rows, row);
  EXPECT_EQ(rows.size(), 2u);  // the empty row was filled first
  // Deleting every row does not leave zero rows: one empty row remains.
  DeleteHistoryRows(rows, {0, 1});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(IsEmptyHistoryRow(rows[0]));
}

TEST(ClassificationHistory, RestoredOptions) {
  // Each label is mapped back to options. "kNN-5" gives the method and the neighbour count, "Freq
  // x chi" gives the learning base and weighting 2, and "Max Chi²-F opt" gives Select with
  // statistic 1, optimization and base 1. The feature column becomes Count and the validation text
  // becomes Folds10.
  HistoryRestore r = ParseHistoryRow(
      historyRow("kNN-5", "Freq x chi", "100", "Max Chi²-F opt", "10 folds crossvalidation", ""));
  EXPECT_EQ(r.Method, ClassificationOptions::NearestNeighbours);
  EXPECT_EQ(r.Neighbours, 5);
  EXPECT_EQ(r.LearnUsing, ClassificationOptions::KeywordFrequency);
  EXPECT_EQ(r.Weighting, 2);
  EXPECT_EQ(r.Choice, FeatureSelectionCriteria::Select);
  EXPECT_EQ(r.OnStat, 1);
  EXPECT_TRUE(r.Optimization);
  EXPECT_EQ(r.Count, 100);
  EXPECT_EQ(r.Base, 1);
  EXPECT_EQ(r.Validation, ClassificationOptions::Folds10);

  r = ParseHistoryRow(historyRow("Naive Bayes", "% Keywords", "4", "All", "Leave one out", ""));
  EXPECT_EQ(r.Method, ClassificationOptions::NaiveBayes);
  EXPECT_EQ(r.LearnUsing, ClassificationOptions::PercentOfKeywords);
  EXPECT_EQ(r.Weighting, 0);
  EXPECT_EQ(r.Choice, FeatureSelectionCriteria::All);
  // A selection label without a base letter gives -1, so the caller keeps its current base.
  EXPECT_EQ(r.Base, -1);  // no base in the label: left as it is
  // "Biserial-W" gives statistic 2 and base 2, "x idf" gives weighting 1, and an empty validation
  // text gives -1.
  r = ParseHistoryRow(historyRow("kNN-3", "Occur x idf", "7", "Biserial-W", "", ""));
  EXPECT_EQ(r.OnStat, 2);
  EXPECT_EQ(r.Base, 2);
  EXPECT_EQ(r.Weighting, 1);
  EXPECT_EQ(r.Validation, -1);
}

TEST(ExperimentRows, CellsParseBack) {
  ExperimentSettings a;
  ExperimentSettings b;
  b.Method = 1;
  b.Neighbours = 7;
  b.LearnUsing = 3;
  b.Weighting = 3;
  b.Counts = QStringLiteral("5 10");
  b.OnStat = 2;
  b.Base = 2;
  b.Optimization = true;
  b.Optimize = true;
  b.Validation = 3;
  // Both the default settings and a fully changed set must survive cells-then-parse unchanged.
  for (const ExperimentSettings& s : {a, b})
    EXPECT_EQ(ParseExperimentRow(ExperimentRowCells(s)), s);
  const QStringList cells = ExperimentRowCells(b);
  EXPECT_EQ(cells[ExpMethod], QStringLiteral("K-Nearest Neighbor (7)"));
  EXPECT_EQ(cells[ExpParameters], QStringLiteral("Percentage of keywords x MAX"));
  EXPECT_EQ(cells[ExpSelection], QStringLiteral("Biserial-W (opt) /O"));

  // Hand-written long labels parse too: "Keyword frequency x CHI" gives learning 1 and weighting
  // 2, and "Max Chi²-F" gives statistic 1 and base 1.
  const ExperimentSettings k = ParseExperimentRow(
      {"Naive Bayes", "Keyword frequency x CHI", "10", "Max Chi²-F", "Leave one out", ""});
  EXPECT_EQ(k.LearnUsing, 1);
  EXPECT_EQ(k.Weighting, 2);
  EXPECT_EQ(k.OnStat, 1);
  EXPECT_EQ(k.Base, 1);

  // Counts are split on any run of spaces, and a repeated count is kept only at its first
  // position.
  EXPECT_EQ(ParseFeatureCounts(QStringLiteral(" 100 20 100  50 ")),
            (QStringList{"100", "20", "50"}));
}

TEST(ExperimentRows, PermutationCountsAndOrder) {
  // The five groups of chosen indices multiply to 2·3·2·1·2 = 24 combinations.
  PermutationChoice c{{0, 1}, {0, 1, 2}, {0, 1}, {1}, {0, 2}};
  EXPECT_EQ(c.count(), 24);
  EXPECT_EQ(PermutationCaption(c.count()), QStringLiteral("Option permutation (24 settings)"));
  // One settings row is produced per combination, all starting from the default settings.
  const std::vector<ExperimentSettings> rows = PermuteSettings(ExperimentSettings{}, c);
  ASSERT_EQ(rows.size(), 24u);
  // "Based on:" outermost, "Weighting:" innermost.
  EXPECT_EQ(rows[0].Base, 0);
  EXPECT_EQ(rows[0].Weighting, 0);
  EXPECT_EQ(rows[1].Weighting, 2);
  EXPECT_TRUE(rows[0].Optimization);
  EXPECT_FALSE(rows[2].Optimization);
  EXPECT_EQ(rows[4].OnStat, 1);
  EXPECT_EQ(rows[8].Base, 1);
  EXPECT_EQ(rows[23].LearnUsing, 1);

  // With nothing checked, the dialog's OK button is disabled.
  TPermuteDlg dialog;
  EXPECT_FALSE(dialog.OkBtn->isEnabled());
  const std::vector<std::vector<int>> checks = {{0, 1}, {0, 1, 2}, {0, 1}, {1}, {0, 2}};
  for (std::size_t g = 0; g < 5; ++g)
    for (int i : checks[g]) dialog.Items[g][static_cast<std::size_t>(i)]->setChecked(true);
  EXPECT_TRUE(dialog.OkBtn->isEnabled());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Option permutation (24 settings)"));
  // After the form double-click, the title count is 144, as asserted.
  dialog.FormDblClick();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Option permutation (144 settings)"));
}

// Collects what the runner's callbacks see: event strings in call order, the last (executed,
// reason) mark per row, and the flag that StopRequested returns.
struct RunLog {
  QStringList events;
  std::map<int, std::pair<QString, QString>> marks;
  bool stop = false;
};

// Wires all four runner callbacks to log by reference, so log must outlive every use of the
// runner. The optional onCount runs after each count is logged and can throw or set the stop flag.
ExperimentRunner loggingRunner(RunLog& log, std::function<void(int)> onCount = {}) {
  ExperimentRunner r;
  r.ApplySettings = [&log](const ExperimentSettings& s) {
    log.events << QStringLiteral("apply %1").arg(s.Method);
  };
  r.RunCount = [&log, onCount](int n) {
    log.events << QString::number(n);
    if (onCount) onCount(n);
  };
  r.StopRequested = [&log] { return log.stop; };
  r.MarkRow = [&log](int row, const QString& executed, const QString& reason, double) {
    log.marks[row] = {executed, reason};
  };
  return r;
}

TEST(ExperimentRun, CountsSkipsStopAndFailures) {
  // Row 0 repeats the count 100, row 1 is already marked executed, and row 2 has a non-numeric
  // token between two counts.
  std::vector<QStringList> rows = {
      {"Naive Bayes", "Case occurrence", "100 20 100 50", "Chi²-O", "Leave one out", ""},
      {"K-Nearest Neighbor (3)", "Case occurrence", "10", "Chi²-O", "Leave one out", "Yes"},
      {"K-Nearest Neighbor (3)", "Case occurrence", "7 x 9", "Chi²-O", "Leave one out", ""}};
  RunLog log;
  // Throwing on count 9 makes a single count fail inside row 2.
  ExperimentRunner runner = loggingRunner(log, [](int n) {
    if (n == 9) throw std::runtime_error("too few features");
  });
  // Two rows run to an end here, row 0 done and row 2 failed. The stopped run below returns 0.
  EXPECT_EQ(RunExperimentRows(rows, runner), 2);
  // Each count once in its order; the executed row is skipped.
  EXPECT_EQ(log.events, (QStringList{"apply 0", "100", "20", "50", "apply 1", "7", "9"}));
  EXPECT_EQ(log.marks[0].first, kExecutedYes);
  EXPECT_EQ(log.marks.count(1), 0u);
  EXPECT_EQ(log.marks[2].first, kExecutedFailed);
  // A failed row's reason gathers both the exception text and the parse message of the bad token.
  EXPECT_TRUE(log.marks[2].second.contains(QStringLiteral("too few features")));
  EXPECT_TRUE(log.marks[2].second.contains(QStringLiteral("x: not a number")));

  // A failed row runs again; Stop after the first count ends the run before the
  // next count and leaves the row to run next time.
  rows[0][ExpExecuted] = kExecutedYes;
  rows[2] = {"Naive Bayes", "Case occurrence", "5 6", "Chi²-O", "Leave one out", kExecutedFailed};
  RunLog second;
  // Setting stop on the first count makes the runner stop before count 6, and it writes no mark.
  ExperimentRunner stopping = loggingRunner(second, [&second](int) { second.stop = true; });
  EXPECT_EQ(RunExperimentRows(rows, stopping), 0);
  EXPECT_EQ(second.events, (QStringList{"apply 0", "5"}));
  EXPECT_TRUE(second.marks.empty());
}

TEST(ExperimentFile, RoundTripAndHandWritten) {
  GridFile grid;
  grid.Columns = 7;
  grid.Rows = 3;
  grid.Widths = {120, 200, 90, 110, 150, 60, 40};
  // The third row holds a CR LF and a comma inside one cell, plus an empty cell, to test escaping.
  grid.Cells = {{"Method", "Parameters", "No. of Features", "Selection method", "Testing method",
                 "Executed", ""},
                {"Naive Bayes", "Case occurrence", "10 20", "Chi²-O", "Leave one out", "Yes", "3s"},
                {"K-Nearest Neighbor (3)", "two\r\nlines, comma", "", "Chi²-F (opt)",
                 "5 folds crossvalidation", "Failed", ""}};
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.vxp"));
  SaveGridFile(grid, file);
  const GridFile back = LoadGridFile(file);
  EXPECT_EQ(back.Columns, 7);
  EXPECT_EQ(back.Rows, 3);
  EXPECT_EQ(back.Widths, grid.Widths);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 7; ++c)
      EXPECT_EQ(back.Cells[r].value(c), grid.Cells[r][c]) << r << "," << c;

  // The layout byte for byte: BOM, CR LF, CR as 9 and LF as 8.
  GridFile small;
  small.Columns = 2;
  small.Rows = 2;
  small.Widths = {64, 80};
  small.Cells = {{"A", ""}, {"x\r\ny", "Yes"}};
  // Each cell line gives column, then row, then text: Cells[1][0] is written as "0,1,…" and
  // Cells[1][1] as "1,1,Yes". Empty cells such as Cells[0][1] are left out. Inside a cell, CR
  // becomes byte 9 and LF becomes byte 8.
  const QByteArray expected =
      "\xEF\xBB\xBF"
      "2,2\r\ncw 0,64\r\ncw 1,80\r\n0,0,A\r\n0,1,x\x09\x08y\r\n1,1,Yes\r\n";
  EXPECT_EQ(WriteGridFile(small), expected);
  // The second argument is only the name put into error messages.
  const GridFile hand = ReadGridFile(expected, QStringLiteral("hand.vxp"));
  EXPECT_EQ(hand.Cells[1].value(0), QStringLiteral("x\r\ny"));
  EXPECT_EQ(hand.Widths, (std::vector<int>{64, 80}));
}

TEST(ExperimentFile, HostileFilesAreRefusedWithFileAndLine) {
  struct Case {
    QByteArray bytes;
    QString where;
  } cases[] = {
      {"10001,2\r\n", "line 1"},
      {"2,1000001\r\n", "line 1"},
      {"10000,1000000\r\n", "line 1"},  // each limit alone, but far too many cells
      {"6,4\r\ncw 0,64\r\n7,1,x\r\n", "line 3"},
      {"6,4\r\n0,4,x\r\n", "line 2"},
      {"6,4\r\ncw 0,64\r\n3,1", "line 3"},
      {"6,4\r\ncw 9,64\r\n", "line 2"},
      {"6,4\r\n0,0,ok\r\n1,1,\xFF\xFE\r\n", "line 3"},
      {"", "line 1"},
  };
  for (const Case& c : cases) {
    try {
      ReadGridFile(c.bytes, QStringLiteral("bad.vxp"));
      // Reached only if no GridFileError was thrown for this case.
      ADD_FAILURE() << c.bytes.constData();
    } catch (const GridFileError& e) {
      const QString message = QString::fromUtf8(e.what());
      // Each message must start with the file name and a comma and must name the line.
      EXPECT_TRUE(message.startsWith(QStringLiteral("bad.vxp, ")) && message.contains(c.where))
          << message.toStdString();
    }
  }

  // Loading a bad file leaves the open table as it was.
  test::ScopedInteraction ui;
  TBatchAnalysisDlg d;
  // Adds a row from the dialog's current settings, whose method is Naive Bayes by default.
  d.AddBtnClick();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bad.vxp"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("6,4\r\n9,9,x\r\n");
  f.close();
  // The load fails as a whole, and the row added earlier stays in the grid.
  EXPECT_FALSE(d.LoadTable(file));
  EXPECT_EQ(d.HGrid->item(0, ExpMethod)->text(), QStringLiteral("Naive Bayes"));
  EXPECT_TRUE(ui->texts(QStringLiteral("error")).join(' ').contains(QStringLiteral("line 2")));
}

TEST(ExperimentDialog, TableCommandsOffscreen) {
  test::ScopedInteraction ui;
  TBatchAnalysisDlg d;
  EXPECT_FALSE(d.RunBtn->isEnabled());
  // The hook stands in for showing the permutation dialog. Checking item 0 in every group plus one
  // more item in group 1 gives two settings, and OK's enabled state is returned as the answer.
  d.ExecPermute = [](TPermuteDlg& p) {
    for (std::size_t g = 0; g < 5; ++g) p.Items[g][0]->setChecked(true);
    p.Items[1][1]->setChecked(true);
    return p.OkBtn->isEnabled();
  };
  d.POBtn->click();
  // The first setting fills the empty starting row and the second is appended.
  EXPECT_EQ(d.HGrid->rowCount(), 2);  // the empty first row is filled, then one more
  EXPECT_EQ(d.HGrid->item(1, ExpSelection)->text(), QStringLiteral("Chi²-F (opt)"));
  EXPECT_TRUE(d.RunBtn->isEnabled());

  // Save, change, load: rows, marks and widths come back.
  d.Panel20DblClick();
  EXPECT_EQ(d.HGrid->columnCount(), 7);
  d.HGrid->setItem(0, ExpExecuted, new QTableWidgetItem(QStringLiteral("Yes")));
  d.HGrid->setColumnWidth(ExpCounts, 321);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("e.vxp"));
  // The hook supplies the save path instead of a file dialog; SpeedButton1 saves to it.
  d.ChooseSaveFile = [file] { return file; };
  d.SpeedButton1->click();
  // Deleting all rows leaves one empty row, so Run becomes disabled again.
  d.DeleteBtnClick(true);
  EXPECT_EQ(d.HGrid->rowCount(), 1);
  EXPECT_FALSE(d.RunBtn->isEnabled());
  d.ChooseOpenFile = [file] { return file; };
  // SpeedButton2 loads the saved file, bringing back the two rows, the "Yes" mark, the column
  // width and the header text.
  d.SpeedButton2->click();
  ASSERT_EQ(d.HGrid->rowCount(), 2);
  EXPECT_EQ(d.HGrid->item(0, ExpExecuted)->text(), QStringLiteral("Yes"));
  EXPECT_EQ(d.HGrid->columnWidth(ExpCounts), 321);
  EXPECT_EQ(d.HGrid->horizontalHeaderItem(ExpExecuted)->text(), QStringLiteral("Executed"));

  // Ctrl+R clears the mark of the current row.
  d.HGrid->setCurrentCell(0, 0);
  QKeyEvent ctrlR(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier);
  // The key event goes to the dialog itself, and it clears the Executed cell of the current row.
  QCoreApplication::sendEvent(&d, &ctrlR);
  EXPECT_EQ(d.HGrid->item(0, ExpExecuted)->text(), QString());
}

TEST(ClassificationWindow, HistoryAndExperimentOffscreen) {
  FakeClassificationSource source;
  ClassificationHooks& h = classificationHooks();
  // The global hooks are saved here and put back at the end. The braces below end the widgets'
  // lifetime before that happens.
  const ClassificationHooks saved = h;
  // Reset to default hooks, then set only the ones this test needs.
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  // A fixed seed keeps the fake run's results the same on every run.
  h.clockSeed = [] { return 17u; };
  test::ScopedInteraction ui;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    w.RunBtn->click();
    // After a run, tab 3 (the history page) is enabled.
    ASSERT_TRUE(w.Notebook->isTabEnabled(3));
    w.LearnBtn->click();
    w.LearnBtn->click();
    THistoryPage* hp = w.HistoryPage;
    // Each Learn click appends exactly one history row.
    ASSERT_EQ(hp->HGrid->rowCount(), 2);  // one row per click
    EXPECT_EQ(hp->HGrid->item(0, HistMethod)->text(), QStringLiteral("Naive Bayes"));
    EXPECT_EQ(hp->HGrid->item(0, HistFeatures)->text(), QStringLiteral("4"));
    EXPECT_TRUE(hp->HGrid->isColumnHidden(HistMeasures));
    EXPECT_EQ(hp->ClassList->count(), 4);  // "<all classes>" and three labels
    hp->ClassList->setCurrentIndex(1);
    // Selecting one class shows that class's values in the row, so Recall is blanked while
    // Precision stays filled.
    hp->ClassListChange(1);
    EXPECT_TRUE(hp->HGrid->item(0, HistRecall)->text().isEmpty());
    EXPECT_FALSE(hp->HGrid->item(0, HistPrecision)->text().isEmpty());

    // Double-click restores a row's options.
    hp->HGrid->item(1, HistMethod)->setText(QStringLiteral("kNN-5"));
    hp->HGrid->item(1, HistParameters)->setText(QStringLiteral("Freq x chi"));
    hp->HGrid->item(1, HistFeatures)->setText(QStringLiteral("2"));
    hp->HGrid->item(1, HistSelection)->setText(QStringLiteral("Max Chi²-F opt"));
    hp->HGrid->item(1, HistValidation)->setText(QStringLiteral("10 folds crossvalidation"));
    // The double-click restores these options into the window: the method index becomes 1, the
    // selection keeps two features on the frequency base, and the Features page (tab 2) becomes
    // current.
    Q_EMIT hp->HGrid->cellDoubleClicked(1, 0);
    EXPECT_EQ(w.ClassificationMethodList->currentIndex(), 1);
    EXPECT_EQ(w.NbKNN->value(), 5);
    EXPECT_EQ(w.LearnUsing->currentText(), QStringLiteral("Keyword frequency"));
    EXPECT_EQ(w.isIDF->currentText(), QStringLiteral("Chi-square"));
    EXPECT_EQ(w.CrossvalidationMethod->currentIndex(), ClassificationOptions::Folds10);
    EXPECT_EQ(w.state().Features.Criteria.Choice, FeatureSelectionCriteria::Select);
    EXPECT_EQ(w.state().Features.Criteria.OnStat, 1);
    EXPECT_TRUE(w.state().Features.Criteria.Optimization);
    EXPECT_EQ(w.state().Features.Base, BaseStatistic::Frequency);
    EXPECT_EQ(w.state().Features.Grid.selectedCount(), 2);
    EXPECT_EQ(w.Notebook->currentIndex(), 2);

    // Deleting every row leaves one empty row.
    hp->HGrid->selectAll();
    // With every row selected, deleting leaves one empty placeholder row.
    hp->DeleteHistoryBtn->click();
    ASSERT_EQ(hp->HGrid->rowCount(), 1);
    EXPECT_TRUE(hp->HGrid->item(0, HistParameters)->text().isEmpty());

    // The Experiment dialog: two rows run, the history and its chart show them.
    bool shown = false;
    // The hook stands in for showing the dialog, which opens with the window's options already
    // copied in. Counts "2 4" give two runs and "3" gives one more, so three runs in all.
    w.ExecExperiment = [&shown](TBatchAnalysisDlg& d) {
      shown = true;
      EXPECT_EQ(d.ClassificationMethodList->currentIndex(), 1);  // copied from the window
      EXPECT_EQ(d.NbKNN->value(), 5);
      d.ClassificationMethodList->setCurrentIndex(0);
      d.QuantityList->setText(QStringLiteral("2 4"));
      d.CrossvalidationMethod->setCurrentIndex(0);
      d.AddBtn->click();
      d.ClassificationMethodList->setCurrentIndex(1);
      d.NbKNN->setValue(3);
      d.QuantityList->setText(QStringLiteral("3"));
      d.AddBtn->click();
      d.RunBtn->click();
    };
    hp->ExperimentBtn->click();
    ASSERT_TRUE(shown);
    TBatchAnalysisDlg* d = w.BatchAnalysisDlg();
    EXPECT_EQ(d->HGrid->item(0, ExpExecuted)->text(), kExecutedYes);
    EXPECT_EQ(d->HGrid->item(1, ExpExecuted)->text(), kExecutedYes);
    // The three runs fill the empty row first and then append, giving three rows.
    ASSERT_EQ(hp->HGrid->rowCount(), 3);
    EXPECT_EQ(w.Notebook->currentIndex(), 3);
    // The history notebook switches to its chart tab, index 1.
    EXPECT_EQ(hp->HistoryNotebook->currentIndex(), 1);
    const auto series = hp->HChart->chart()->series();
    ASSERT_EQ(series.size(), 2);
    QStringList names;
    int points = 0;
    for (QAbstractSeries* s : series) {
      names << s->name();
      // Each series here is a QLineSeries, and their point counts are summed.
      points += static_cast<int>(static_cast<QLineSeries*>(s)->count());
    }
    // Series order follows accuracy, so names are sorted before they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{"Naive Bayes", "kNN-3"}));
    EXPECT_EQ(points, 3);

    // External data without a test file: the row is marked failed, not done.
    d->HGrid->setItem(1, ExpValidation, new QTableWidgetItem(QStringLiteral("External data")));
    // The row is already executed and would be skipped, so its mark is cleared first to make it
    // run again.
    d->ClearExecuted(1);
    d->RunBtnClick();
    // The failure reason goes into the cell's tool tip, and the history gains no row.
    EXPECT_EQ(d->HGrid->item(1, ExpExecuted)->text(), kExecutedFailed);
    EXPECT_FALSE(d->HGrid->item(1, ExpExecuted)->toolTip().isEmpty());
    EXPECT_EQ(hp->HGrid->rowCount(), 3);

    // Choosing "External data" in the dialog asks for a test file; without one the
    // list goes back to its first item.
    bool asked = false;
    // The comma expression records that the dialog was asked for and returns false, meaning no
    // file was chosen.
    w.ExecSplit = [&asked](TSplitDlg&) { return asked = true, false; };
    d->CrossvalidationMethod->setCurrentIndex(ClassificationOptions::ExternalData);
    d->CrossvalidationMethodChange(ClassificationOptions::ExternalData);
    EXPECT_TRUE(asked);
    EXPECT_EQ(d->CrossvalidationMethod->currentIndex(), 0);

    // A new run on the Settings page starts a new history and experiment table.
    w.RunBtn->click();
    EXPECT_EQ(hp->HGrid->rowCount(), 1);
    EXPECT_EQ(d->HGrid->rowCount(), 1);
  }
  h = saved;
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A dBASE table of TEXT C(40), GROUP N(2) and the record id R3C_N0 C(12).
QByteArray testTable(const std::vector<std::pair<QByteArray, int>>& rows) {
  // Each field has a dBASE field descriptor: name, one-letter type and width.
  struct Field {
    QByteArray name;
    char type;
    int size;
  };
  const std::vector<Field> fields = {{"TEXT", 'C', 40}, {"GROUP", 'N', 2}, {"R3C_N0", 'C', 12}};
  // The header is 32 bytes, plus 32 bytes per field, plus one terminator byte: 32 + 96 + 1 = 129
  // here.
  const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
  // A record starts with a one-byte deletion flag, so its length is 1 + 40 + 2 + 12 = 55.
  int recordLength = 1;
  for (const Field& f : fields) recordLength += f.size;
  QByteArray out(32, '\0');
  // Byte 0 is the version byte, and bytes 1 to 3 are the last-update date fields.
  out[0] = 0x03;
  out[1] = 126;
  out[2] = 1;
  out[3] = 1;
  // Writes a 16-bit value in little-endian order, low byte first.
  const auto put16 = [&out](int at, int v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  const auto n = static_cast<int>(rows.size());
  // The record count is 32-bit little-endian. Only its low two bytes are written, and the rest
  // stay zero.
  out[4] = static_cast<char>(n & 0xFF);
  out[5] = static_cast<char>((n >> 8) & 0xFF);
  put16(8, headerLength);
  put16(10, recordLength);
  for (const Field& f : fields) {
    QByteArray d(32, '\0');
    // In each descriptor the name goes in the first bytes, the type at offset 11 and the width at
    // offset 16.
    for (int i = 0; i < f.name.size(); ++i) d[i] = f.name[i];
    d[11] = f.type;
    d[16] = static_cast<char>(f.size);
    out += d;
  }
  // A carriage return ends the field descriptors.
  out += '\r';
  int id = 0;
  for (const auto& [text, group] : rows) {
    // A space flag marks the record as not deleted.
    out += ' ';
    // The text is padded or cut to exactly 40 bytes.
    out += text.leftJustified(40, ' ', true);
    out += QByteArray::number(group).rightJustified(2, ' ');
    // The record id is "ID" plus a ten-digit number counting from 1, which fills the twelve-byte
    // field.
    out += QByteArray("ID") + QByteArray::number(++id).rightJustified(10, '0');
  }
  // The byte 0x1A ends the table.
  out += '\x1a';
  return out;
}

// Returns the path if the file opened for writing, and an empty string otherwise.
QString writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return path;
}

TEST(TestDatabase, PackageFieldsAndExternalTestOffscreen) {
  QTemporaryDir dir;
  ProgramFolders& folders = programFolders();
  // The program folders are redirected into the temporary directory and restored at the end.
  const ProgramFolders savedFolders = folders;
  folders.WorkFolder = dir.filePath(QStringLiteral("work/"));
  folders.WorkHLDTempFolder = dir.filePath(QStringLiteral("work/HLD_Temp/"));
  QDir().mkpath(folders.WorkHLDTempFolder);
  // Five cases over classes 1, 2 and 3; the fifth is "apple apple apple" in class 3.
  const QString dbf =
      writeFile(dir.filePath(QStringLiteral("t.dbf")), testTable({{"apple apple plum", 1},
                                                                  {"pear pear pear", 2},
                                                                  {"fig fig plum plum", 3},
                                                                  {"apple pear", 1},
                                                                  {"apple apple apple", 3}}));
  const QString package = dir.filePath(QStringLiteral("test.tprj"));
  WriteZipArchive(package, {{QStringLiteral("HLDProj.DBF"), dbf}});
  const QString hostile = dir.filePath(QStringLiteral("bad.tprj"));
  // The second member's path climbs out of the extraction folder.
  WriteZipArchive(hostile,
                  {{QStringLiteral("HLDProj.DBF"), dbf}, {QStringLiteral("../escape.dbf"), dbf}});

  FakeClassificationSource source;
  ClassificationHooks& h = classificationHooks();
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  // TEXT is offered as the document variable of the test file.
  h.documentVariables = [] { return QStringList{"TEXT"}; };
  h.clockSeed = [] { return 17u; };
  test::ScopedInteraction ui;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    w.RunBtn->click();
    // A package with a member outside its folder is refused; the validation stays.
    w.ExecSplit = [&hostile](TSplitDlg& d) { return d.LoadFile(hostile); };
    w.CrossvalidationMethod->setCurrentIndex(ClassificationOptions::ExternalData);
    w.CrossvalidationMethodChange(ClassificationOptions::ExternalData);
    EXPECT_EQ(w.CrossvalidationMethod->currentIndex(), ClassificationOptions::LeaveOneOut);
    // HLD_Temp/../escape.dbf would resolve to work/escape.dbf, and it must not be there.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("work/escape.dbf"))));

    TSplitDlg* shown = nullptr;
    w.ExecSplit = [&package, &shown](TSplitDlg& d) {
      shown = &d;
      return d.LoadFile(package);
    };
    w.CrossvalidationMethod->setCurrentIndex(ClassificationOptions::ExternalData);
    w.CrossvalidationMethodChange(ClassificationOptions::ExternalData);
    ASSERT_NE(shown, nullptr);
    // Loading the package extracts its table into the temporary folder as HLDSplit.dbf.
    EXPECT_TRUE(QFileInfo::exists(folders.WorkHLDTempFolder + QStringLiteral("HLDSplit.dbf")));
    QStringList texts, classes;
    for (int i = 0; i < shown->TextList->count(); ++i) texts << shown->TextList->itemText(i);
    for (int i = 0; i < shown->ClassList->count(); ++i) classes << shown->ClassList->itemText(i);
    // The list holds only TEXT, never the record id field R3C_N0.
    EXPECT_EQ(texts, QStringList{"TEXT"});  // never the record id
    EXPECT_EQ(classes, QStringList{"GROUP"});
    EXPECT_EQ(w.CrossvalidationMethod->currentIndex(), ClassificationOptions::ExternalData);
    EXPECT_TRUE(w.FileLabel->text().contains(QStringLiteral("HLDSplit.dbf")));

    // Learning on the run, testing on the four cases of the file.
    w.LearnBtn->click();
    // All five records of the test file are tested.
    EXPECT_EQ(w.state().Result.tested(), 5);
    EXPECT_EQ(w.HistoryPage->HGrid->item(0, HistValidation)->text(),
              QStringLiteral("External data"));

    // An error's preview reads the test file's case; its value is never changed there.
    h.editCaseValue = [](int, const QString&, QString&) { return true; };
    w.ClassNotebook->setCurrentIndex(2);
    int fifth = -1;
    // Finds the error row of case 5, the last record of the file.
    for (int r = 0; r < w.ErrorGrid->rowCount(); ++r)
      if (w.ErrorGrid->item(r, 0)->text() == QStringLiteral("5")) fifth = r;
    ASSERT_GE(fifth, 0);
    w.ErrorGrid->setCurrentCell(fifth, 0);
    EXPECT_EQ(w.PreviewError->toPlainText().trimmed(), QStringLiteral("apple apple apple"));
    EXPECT_FALSE(w.Changevalue1->isEnabled());
  }
  h = saved;
  // The folders are restored after the hooks, once the widgets have gone.
  folders = savedFolders;
}

}  // namespace
}  // namespace vx
