#pragma once
// Model prices and context sizes ("AI_Models.tsv"), the usage log "AI.Log"
// and its summaries.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vx {

// The built-in model table: header, rows, an empty line between engines.
QStringList BuiltInModelTable();
// "AI_Models.tsv" of the public maker folder; written from the built-in rows
// (UTF-8 with BOM) when missing. Returns the rows.
QStringList LoadOrCreateModelTable();

struct ModelPricing {
  double inputPrice = 0, outputPrice = 0;
  int contextSizeK = 64;
  QString label;  // "Context size: 128K", with "WARNING! " or "ERROR: " in front
  int level = 0;  // 0 fits, 1 above half the context, 2 above the context
  QString hint;
};
// Prices and the context check for a request of `maxSize` tokens.
ModelPricing GetModelPricing(const QStringList& table, const QString& engine, const QString& model,
                             int maxSize);

struct AIUsageEntry {
  QString project, engine, model, rule;
  QDateTime date;
  qint64 prompt = 0, completion = 0, tokens = 0, estimate = 0;
  double seconds = 0, cost = 0;
};
// Days since 30 December 1899, the fraction the time of day.
double DayNumber(const QDateTime& moment);
QDateTime FromDayNumber(double days);
// One line of eleven TAB-separated fields, numbers in the locale's format.
QString UsageLogLine(const AIUsageEntry& entry);
// Appends the line (the file made with its header when missing); throws on failure.
void AppendUsageLog(const QString& file, const AIUsageEntry& entry);
extern const QString UsageLogHeader;

struct UsageSums {
  qint64 prompt = 0, completion = 0;
  double cost = 0;
};
struct UsageSummary {
  UsageSums overall, project;
  QList<QPair<QString, UsageSums>> models;         // "engine - model", sorted
  QList<QPair<QString, UsageSums>> projectModels;  // those used by the project
};
UsageSummary SummarizeUsage(const QString& file, const QString& project);
// Rows of the six-column summary grid.
QList<QStringList> UsageSummaryRows(const UsageSummary& summary);
// Rows of the log grid: every line with tokens above 0 (of `project` unless `full`);
// ten columns, eleven with `debug`.
QList<QStringList> UsageLogRows(const QString& file, const QString& project, bool full, bool debug);

}  // namespace vx
