#pragma once
// Annual (10-K) and quarterly (10-Q) reports as cases: form type, company, fiscal year and
// quarter, the headings of the numbered items, page headers and footers removed, paragraphs
// rebuilt, and the chosen items stored as document variables of one case per filing or as one
// case per item.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vx {

class XbaseTable;

struct SecSection {
  QString key;         // "ITEM 1A", "I_ITEM 2", "II_ITEM 6"
  QString checkName;   // the check box's component name
  QString shortLabel;  // "Item 1A"
  QString longLabel;   // "1A. Risk Factor"
};
const std::vector<SecSection>& SecSections();  // the 32 sections, by number

struct SecGroup {
  QString checkName;
  int first = 0, last = 0;  // section numbers
  int tag = 0;              // its ITEM code
  QString variable;
  bool quarterly = false;
};
const std::vector<SecGroup>& SecGroups();  // the six part groups

// A heading candidate or heading: text (or section key) and line number.
struct SecMark {
  QString text;
  int line = 0;
  bool operator==(const SecMark&) const = default;
};

// The two-word text a heading line reduces to ("Item 7A. Quantitative ..." gives "Item 7A").
QString NormalizeHeading(const QString& line);
QList<SecMark> HeadingCandidates(const QStringList& lines);
QList<SecMark> AnnualHeadings(const QList<SecMark>& candidates);
QList<SecMark> QuarterlyHeadings(QList<SecMark> candidates);
QString FormTypeOf(const QStringList& lines);
int FiscalYearOf(const QStringList& lines);
int QuarterOf(const QStringList& lines);
QString CompanyOf(const QStringList& lines);
QString SecLineShape(const QString& line);
// Marks page header and footer lines with "XXXXX " in front.
void MarkHeadersAndFooters(QStringList& lines, const QList<SecMark>& headings);
// The lines of a section rebuilt into paragraphs (blank lines between them).
QStringList RebuildParagraphs(const QStringList& lines, int from, int to);

// The dialog's choices: the names of the checked boxes and the output.
struct SecChoice {
  QSet<QString> checked;
  bool separateCases = false;
  bool longLabels = false;
  bool on(const QString& name) const { return checked.contains(name); }
};
// The document variables of the separate-variables output, in order.
QStringList SecSectionVariables(const SecChoice& choice);
// Outputs per form (for the summary labels and OK): `quarterly` picks the 10-Q page.
int SecOutputCount(const SecChoice& choice, bool quarterly);
// The keys the checked item boxes select ("ITEM 1A", "I_ITEM 2", ...).
QSet<QString> SecSelectedKeys(const SecChoice& choice);

// One filing read and analysed.
struct SecFiling {
  QStringList lines;
  QString form;  // "10-K" or "10-Q"
  int fiscalYear = -1;
  int quarter = -1;
  QString company;
  QList<SecMark> headings;
  QStringList sections = QStringList(32);  // texts by section number, lines joined by CR LF
};
// The lines of a filing: HTML through Qt's HTML import (no script, nothing fetched), text as
// UTF-8 or, when it is not, as ANSI. `problem` receives a message for the user, if any; no
// lines when the file cannot be read.
QStringList ReadFilingLines(const QString& file, QString* problem);
SecFiling AnalyzeFiling(QStringList lines, const QSet<QString>& selectedKeys);
QStringList SecGroupedText(const SecFiling& filing, const std::vector<int>& sections);
QStringList SecRemainingText(const SecFiling& filing, const QSet<QString>& selectedKeys);

// The table of the run: made at `dataFileBase` + ".DBF"; filings appended one by one; the value
// labels and variable list written by `finish`.
class SecImporter {
 public:
  SecImporter(SecChoice choice, const QStringList& files);
  ~SecImporter();
  // False when the table cannot be made.
  bool CreateDataFile(const QString& dataFileBase);
  // Cases appended for one filing (0 when it has no heading or cannot be read).
  int ProcessFile(const QString& file);
  void Finish();

 private:
  void newCase(const SecFiling& filing, const QString& file);
  void setDocument(const QString& field, const QStringList& lines);
  void setInteger(const QString& field, int value);
  SecChoice choice_;
  QStringList files_;
  QSet<QString> keys_;
  QStringList variables_;
  QString base_;
  std::unique_ptr<XbaseTable> table_;
  bool open_ = false;
};

}  // namespace vx
