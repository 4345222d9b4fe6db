#pragma once
// Answers of a batch over the documents, read back into one value per case:
// case lines "<n>", the kind of the receiving variable, numbers and categories.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QIODevice;

namespace vx {

// The next line of `device`, at most `maxBytes` bytes (line end included). `buffer` is kept by
// the caller across lines, so that a generous cap costs one allocation, not one a line.
QByteArray ReadLineUpTo(QIODevice& device, qint64 maxBytes, QByteArray& buffer);

// True for "<n> rest" with n an integer other than -1; the line becomes the trimmed rest.
bool ParseCaseLine(QString& line, int& caseNumber);
// 2 + the most characters after the first ">" on any trimmed line (at least 1 before the 2).
int LongestAnswerWidth(const QStringList& lines);
// A document variable's field definition (the table's "B" letter means a double).
inline const QString DocumentFieldSpec = QStringLiteral("BINARY,10");
// Field definition (type and width) of the variable that receives answers of the given type text.
QString AnswerVariableSpec(const QString& typeText, int width, const QString& stringFieldType);

// The first whole number of the answer ("about 1,250 words" 1250); IntegerMissingCode when none.
int ParseWholeNumber(const QString& answer);
// The first number with a decimal point ("score 7.5 of 10" 7.5); SystemMissingValue when none.
double ParseDecimalNumber(const QString& answer);
// Code (1-based position among the non-blank labels) of the label equal to the answer, else of
// the longest label the answer contains, letter case ignored; 0 for none.
int MatchCategory(const QStringList& labels, const QString& answer);

struct CaseAnswers {
  QMap<int, QString> answers;  // record number to answer; a repeated case keeps the later one
  int unknownCases = 0;        // case lines naming a record that was not sent
  int cutLines = 0;            // lines longer than the cap, cut
};
// Reads the answer file line by line. Only record numbers in `sent` count: an answer cannot
// reach a case it was not asked about. Lines before the first case line are dropped.
CaseAnswers ReadCaseAnswers(const QString& file, const QSet<int>& sent, int maxLineChars = 1 << 20);

}  // namespace vx
