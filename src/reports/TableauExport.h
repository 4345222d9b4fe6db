#pragma once
// Item statistics per case as a table for business-intelligence tools: the chosen variables
// and one statistic per item (or the names of the items present) for every case of the last
// run, written as a packaged Tableau data source or as a Power BI data source with its CSV file.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "reports/ItemStatistics.h"

namespace vx {

// The target of the export: Tableau (false) or Power BI (true); set by the button used.
bool& TableauMode();

enum class TableauDataKind { KeywordFrequency, CaseOccurrence, PercentOfWords, TfIdf };

struct TableauExportOptions {
  TableauDataKind kind = TableauDataKind::KeywordFrequency;
  QStringList variables;     // checked variables in list order
  bool multinomial = false;  // only with case occurrence
  int nbVar = 3;
  QString prefix = QStringLiteral("CODES");
};

// The display text of a variable for a case (its value label when it has one).
using CaseVariableText = std::function<QString(const RunCase& c, const QString& variable)>;
// Called with the share of cases done (0..1).
using TableauExportProgress = std::function<void(double done)>;

// Row 0 the headings, then one row per case in ascending case number.
std::vector<QStringList> TableauExportTable(const AnalysisRun& run,
                                            const TableauExportOptions& options,
                                            EngineQueries& engine,
                                            const CaseVariableText& variableText = {},
                                            const TableauExportProgress& progress = {});

// Text of `value` as a JSON string literal (quotes included).
QString JsonStringLiteral(const QString& value);
// The table as "<name>.csv" (UTF-8, comma-separated, RFC 4180 quoting) and the ".pbids" file
// `pbidsName` pointing at it. False with `error` set when either cannot be written.
bool WritePowerBiSource(const std::vector<QStringList>& table, const QString& pbidsName,
                        QString& error);

// A private folder for the files of "Run", kept until the program ends so the opened program
// can still read them.
QString TableauWorkFolder();
// Opens a written data source with the desktop's handler for its type; replaceable in tests.
std::function<bool(const QString& file)>& TableauFileOpener();

}  // namespace vx
