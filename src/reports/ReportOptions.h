#pragma once
// The options of the retrieval report, kept in section "REPORT" of the program settings.
#include <QString>

namespace vx {

struct ReportOptions {
  bool CaseLabel = true;          // "Case Label"
  bool DocumentVariable = false;  // "Document variable"
  bool Matching = false;          // "Matching"
  bool Variables = false;         // "Variables"
  bool Position = false;          // "Position"
  bool ManyMatches = false;       // "Many Matches"
  bool ManyDocuments = false;     // "Many documents"
  bool Highlight = false;         // "Highlight"
  int Layout = 0;  // 0 reference then segment (indented), 1 segment then reference (flush right)
};

ReportOptions LoadReportOptions();
// Throws IniFileError when the settings file cannot be written.
void SaveReportOptions(const ReportOptions& options);

}  // namespace vx
