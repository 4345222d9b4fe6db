/*
 * Loads and saves the retrieval report options as keys in the settings section REPORT, one key per
 * field, and each read default equals the struct's own default.
 */
#include "reports/ReportOptions.h"

#include "services/Settings.h"

namespace vx {

namespace {
const QString kSection = QStringLiteral("REPORT");
}

ReportOptions LoadReportOptions() {
  ReportOptions o;
  o.CaseLabel = ReadIniBool(kSection, QStringLiteral("Case Label"), true);
  o.DocumentVariable = ReadIniBool(kSection, QStringLiteral("Document variable"), false);
  o.Matching = ReadIniBool(kSection, QStringLiteral("Matching"), false);
  o.Variables = ReadIniBool(kSection, QStringLiteral("Variables"), false);
  o.Position = ReadIniBool(kSection, QStringLiteral("Position"), false);
  o.ManyMatches = ReadIniBool(kSection, QStringLiteral("Many Matches"), false);
  o.ManyDocuments = ReadIniBool(kSection, QStringLiteral("Many documents"), false);
  o.Highlight = ReadIniBool(kSection, QStringLiteral("Highlight"), false);
  // Any stored layout other than 1 is read as 0; for example 2 or -1 gives 0.
  o.Layout = ReadIniInteger(kSection, QStringLiteral("Layout"), 0) == 1 ? 1 : 0;
  return o;
}

void SaveReportOptions(const ReportOptions& o) {
  // Each save writes all nine keys, whether or not they differ from the defaults.
  WriteIniBool(kSection, QStringLiteral("Case Label"), o.CaseLabel);
  WriteIniBool(kSection, QStringLiteral("Document variable"), o.DocumentVariable);
  WriteIniBool(kSection, QStringLiteral("Matching"), o.Matching);
  WriteIniBool(kSection, QStringLiteral("Variables"), o.Variables);
  WriteIniBool(kSection, QStringLiteral("Position"), o.Position);
  WriteIniBool(kSection, QStringLiteral("Many Matches"), o.ManyMatches);
  WriteIniBool(kSection, QStringLiteral("Many documents"), o.ManyDocuments);
  WriteIniBool(kSection, QStringLiteral("Highlight"), o.Highlight);
  WriteIniInteger(kSection, QStringLiteral("Layout"), o.Layout);
}

}  // namespace vx
