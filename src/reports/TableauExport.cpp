/*
 * Turns an analysis run into rows for export: a heading row built from case variables and items,
 * then one row per case in case-number order, with values from ItemStatisticsPerCase. The same
 * rows can be written as a comma-separated file together with a small JSON connection file
 * pointing at it. Process-wide state is kept in function-local statics: a mode flag, a temporary
 * work folder and a replaceable opener for produced files.
 */
#include "reports/TableauExport.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>

#include "reports/Tableau.h"

namespace vx {

// A single flag shared by the whole program; it is false until a caller sets it through the
// returned reference.
bool& TableauMode() {
  static bool mode = false;
  return mode;
}

std::vector<QStringList> TableauExportTable(const AnalysisRun& run,
                                            const TableauExportOptions& options,
                                            EngineQueries& engine,
                                            const CaseVariableText& variableText,
                                            const TableauExportProgress& progress) {
  // Sorted on a copy, so the caller's run is untouched. A stable sort keeps cases with equal
  // numbers in their original order, and the index passed to ValuesOf refers to this sorted order.
  AnalysisRun sorted = run;
  std::stable_sort(sorted.cases.begin(), sorted.cases.end(),
                   [](const RunCase& a, const RunCase& b) { return a.caseNo < b.caseNo; });
  // The string layout is used only for case occurrence. Any other kind with multinomial set still
  // gets one column per item.
  const bool multinomial = options.multinomial && options.kind == TableauDataKind::CaseOccurrence;
  ItemStatisticsOptions o;
  switch (options.kind) {
    case TableauDataKind::KeywordFrequency:
      o.kind = ItemDataKind::Frequency;
      break;
    case TableauDataKind::CaseOccurrence:
      o.kind = ItemDataKind::Occurrence;
      break;
    case TableauDataKind::PercentOfWords:
      o.kind = ItemDataKind::Rate;  // per 10,000 words
      break;
    case TableauDataKind::TfIdf:
      o.kind = ItemDataKind::TfIdf;
      break;
  }
  o.criterion = OccurrenceCriterion::One;
  o.layout = multinomial ? OccurrenceLayout::Strings : OccurrenceLayout::Dichotomous;
  o.orderByFreq = true;
  // Clamped, so 0 gives 1 and 150 gives 99. In the multinomial layout this is the number of
  // prefixed heading columns.
  o.nbVar = std::clamp(options.nbVar, 1, 99);
  const ItemStatisticsPerCase stats(sorted, o, engine);

  std::vector<QStringList> table;
  table.reserve(sorted.cases.size() + 1);
  QStringList head = options.variables;
  if (multinomial) {
    for (int k = 1; k <= o.nbVar; ++k) head << options.prefix + QString::number(k);
  } else {
    for (const RunItem& item : sorted.items) head << item.text;
  }
  table.push_back(head);
  const int count = int(sorted.cases.size());
  for (int index = 0; index < count; ++index) {
    // Reports the share done before each row, giving 0, 0.25, 0.5 and 0.75 for four cases, then 1.
    // With no cases, only 1 is reported.
    if (progress) progress(double(index) / count);
    const RunCase& c = sorted.cases[std::size_t(index)];
    QStringList row;
    row.reserve(head.size());
    for (const QString& variable : options.variables)
      row << (variableText ? variableText(c, variable) : QString());
    for (const QVariant& value : stats.ValuesOf(index)) {
      // The rate is per 10,000 words, so dividing by 100 gives a percentage: 250 becomes 2.5. Null
      // values pass through unchanged.
      if (options.kind == TableauDataKind::PercentOfWords && !value.isNull())
        row << ItemValueText(QVariant(value.toDouble() / 100));
      else
        row << ItemValueText(value);
    }
    while (row.size() < head.size()) row << QString();
    // Shorter rows were padded with empty cells just above, so every row has the heading's width.
    table.push_back(row);
  }
  if (progress) progress(1);
  return table;
}

QString JsonStringLiteral(const QString& value) {
  QString out = QStringLiteral("\"");
  for (const QChar ch : value) {
    switch (ch.unicode()) {
      case u'"':
        out += QStringLiteral("\\\"");
        break;
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'\b':
        out += QStringLiteral("\\b");
        break;
      case u'\f':
        out += QStringLiteral("\\f");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\t':
        out += QStringLiteral("\\t");
        break;
      default:
        if (ch.unicode() < 0x20)
          out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QChar(u'0'));
        else
          out += ch;
    }
  }
  return out + u'"';
}

// The CSV goes beside pbidsName with the same base name: C:/out/run.pbids gives C:/out/run.csv. It
// is committed first, so the connection file is only written once its data exists. Any failure
// returns false with that file's error message.
bool WritePowerBiSource(const std::vector<QStringList>& table, const QString& pbidsName,
                        QString& error) {
  const QFileInfo info(pbidsName);
  const QString csvName =
      info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
  QSaveFile csv(csvName);
  if (!csv.open(QIODevice::WriteOnly)) {
    error = csv.errorString();
    return false;
  }
  for (const QStringList& row : table) csv.write(DelimitedRow(row, u','));
  if (!csv.commit()) {
    error = csv.errorString();
    return false;
  }
  // Native separators are escaped for JSON, so each backslash in a Windows path appears doubled.
  const QString path = JsonStringLiteral(QDir::toNativeSeparators(csvName));
  const QString text = QStringLiteral(
                           "{\n"
                           "  \"version\": \"0.1\",\n"
                           "  \"connections\": [\n"
                           "    {\n"
                           "      \"details\": {\n"
                           "        \"protocol\": \"file\",\n"
                           "        \"address\": {\n"
                           "            \"path\": ") +
                       path +
                       QStringLiteral(
                           "\n"
                           "        }\n"
                           "      }\n"
                           "    }\n"
                           "  ]\n"
                           "}");
  QSaveFile pbids(pbidsName);
  if (!pbids.open(QIODevice::WriteOnly)) {
    error = pbids.errorString();
    return false;
  }
  pbids.write(text.toUtf8());
  if (!pbids.commit()) {
    error = pbids.errorString();
    return false;
  }
  return true;
}

// Created on the first call, and again if it became invalid, then kept in a static for the
// program's life. An empty string means no folder could be made.
QString TableauWorkFolder() {
  static std::unique_ptr<QTemporaryDir> folder;
  if (!folder || !folder->isValid()) folder = std::make_unique<QTemporaryDir>();
  return folder->isValid() ? folder->path() : QString();
}

// By default the file opens with the desktop's associated application; the returned reference lets
// callers replace it.
std::function<bool(const QString& file)>& TableauFileOpener() {
  static std::function<bool(const QString&)> opener = [](const QString& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  };
  return opener;
}

}  // namespace vx
