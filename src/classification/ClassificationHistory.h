// The classification history without its widgets: one row of twelve cells per
// learning-and-test run, the per-class view of the measures, the series of the
// history chart, and the options a row restores.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

#include "classification/FeatureSelection.h"

namespace vx {

struct ClassificationResult;
struct ClassificationOptions;

enum HistoryColumn {
  HistMethod,
  HistParameters,
  HistFeatures,
  HistSelection,
  HistValidation,
  HistNominal,
  HistOrdinal,
  HistPrecision,
  HistRecall,
  HistF1,
  HistDuration,  // hidden
  HistMeasures,  // hidden: the measure groups
  HistoryColumnCount
};

using HistoryRow = QStringList;  // HistoryColumnCount cells
using HistoryRows = std::vector<HistoryRow>;

// Headers of columns 0 to 9; the two hidden columns have none.
QStringList HistoryHeaders();
HistoryRow EmptyHistoryRow();
// A row is empty while its "Parameters" cell is.
bool IsEmptyHistoryRow(const HistoryRow& row);

// "Naive Bayes" or "kNN-<k>".
QString HistoryMethodText(const ClassificationOptions& o);
// "Occur", "Freq", "% Words", "% Keywords" with " x idf", " x chi", " x max".
QString HistoryParametersText(const ClassificationOptions& o);
// Column 11: the five overall measures, then a group per actual class
// (one-against-the-rest accuracy, precision, recall), groups split by TAB.
QString HistoryMeasuresText(const ClassificationResult& r);
// The row of a finished test; columns 5 to 9 show the overall measures.
HistoryRow MakeHistoryRow(const ClassificationOptions& o, const QString& validationText,
                          int activeFeatures, const QString& selectionLabel, bool manualSelection,
                          const ClassificationResult& r, double seconds);
// Columns 5 to 9 from group `classItem` of column 11 (0: all classes); missing
// values leave the cell empty.
void ShowHistoryClass(HistoryRow& row, int classItem);
// Appends a run: fills the only row while it is still empty, else adds one.
void AddHistoryRow(HistoryRows& rows, HistoryRow row);
// Removes rows (indexes into `rows`); one empty row stays when none is left.
void DeleteHistoryRows(HistoryRows& rows, std::vector<int> indexes);

// The series name of every row: the method, with the parameters, selection and
// validation added only where the rows differ in them.
QStringList HistorySeriesKeys(const HistoryRows& rows);

struct HistoryChart {
  struct Series {
    QString name;
    std::vector<QPointF> points;
  };
  std::vector<Series> series;  // best value first
  QString leftTitle;
  QString bottomTitle;
  bool featuresOnX = true;  // otherwise a measure from 0 to 1
};
// The chart of the rows: `plotWhat` is the index of the measure plotted (0 to 4),
// `plotWhat2Index` / `plotWhat2Text` the "by:" choice. Sorts `rows` on the
// horizontal column as the table shows them afterwards.
HistoryChart BuildHistoryChart(HistoryRows& rows, int plotWhat, int plotWhat2Index,
                               const QString& plotWhat2Text);
// "Nominal Accuracy", "Ordinal Accuracy", "Precision", "Recall", "F1".
QStringList PlotWhatItems();
// The "by:" items while `plotWhat` is chosen: "Attributes" then the other measures.
QStringList PlotWhat2Items(int plotWhat);

// The options a history row restores; -1 leaves an option as it is.
struct HistoryRestore {
  int Method = -1;
  int Neighbours = -1;
  int LearnUsing = -1;
  int Weighting = 0;
  FeatureSelectionCriteria::Mode Choice = FeatureSelectionCriteria::All;
  int OnStat = 0;
  bool Optimization = false;
  int Count = -1;
  int Base = -1;
  int Validation = -1;
};
HistoryRestore ParseHistoryRow(const HistoryRow& row);

}  // namespace vx
