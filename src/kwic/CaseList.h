#pragma once
// The list of cases: the documents of chosen cases, one formatted text per case.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace vx {

struct ListedCase {
  QString name;
  int record = 0;
};
// The names of `s` (each followed by character 31) that `recordOf` knows (record > 0), in
// order; a name given twice is listed twice.
std::vector<ListedCase> CasesFromNames(const QString& s,
                                       const std::function<int(const QString&)>& recordOf);

// The variables offered beside the cases: every variable in file order but the record
// identifier and the document and memo fields; `checked` gets the analysis' independent ones.
QStringList CaseListVariables(std::vector<bool>& checked);

// Where the list reads a case.
class CaseListSource {
 public:
  virtual ~CaseListSource() = default;
  virtual void goToRecord(int record) = 0;
  // The stored value of a variable (plain text or RTF for documents).
  virtual QString value(const QString& variable) = 0;
  // The plain text of a document with the coded-segment selection applied.
  virtual QString selectedText(const QString& variable) = 0;
};
// The project's data module.
std::unique_ptr<CaseListSource> ProjectCaseListSource();

// The text of one case: a line "name: value" for each shown variable (then an empty line),
// then each document, formatted; with two or more documents each is preceded by an empty
// line, twenty hyphens and an empty line. With `selectedCodes` a document gives only its
// selected segments, as plain text.
void BuildCaseText(QTextDocument& out, CaseListSource& source, int record,
                   const QStringList& documentVariables, const QStringList& shownVariables,
                   bool selectedCodes);

}  // namespace vx
