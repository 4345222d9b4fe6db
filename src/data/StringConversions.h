#pragma once
// Numbers read out of texts, documents cut into strings, strings filled from a template, and the
// combination of two variables that crosstabs treat as one.
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

namespace vx {

// --- First number in a text ------------------------------------------------------------------

enum class ThousandSeparator { Space, Comma, Any };
enum class DecimalSeparator { Point, Comma, Any };

struct NumberReading {
  // Taken off both ends of each word.
  QString ignored = QStringLiteral("$%\u00A2\u00A3\u00A5\u20AC");
  ThousandSeparator thousands = ThousandSeparator::Comma;
  // Any: "." or "," is the decimal separator; when a word holds both, the last one is.
  DecimalSeparator decimal = DecimalSeparator::Any;
};

// The first word of the text (words end at blanks) that reads as a number once the ignored
// characters are taken off its ends; SystemMissingValue when there is none.
double FirstNumberInText(const QString& text, const NumberReading& reading = NumberReading());

struct StringToNumericRequest {
  QString source;
  bool overwrite = false;
  QString newName;
  bool floatingPoint = false;
  NumberReading reading;
};
// Stores the first number of each case's text as an integer (rounded half to even) or a
// floating-point number, into a new variable or the source itself. When overwriting and no more
// than 90 % of the cases hold a number the user is asked first. False when nothing was done
// (a refusal was shown, a question declined).
bool StringToNumeric(const StringToNumericRequest& request);

// --- Document to string ------------------------------------------------------------------------

struct DocToStringRequest {
  QString source;
  bool overwrite = false;
  QString newName;
  bool autoSize = true;  // the longest plain text, at most 1000
  int length = 10;       // 1 to 5000 otherwise
};
// The value stored for a document: its plain text trimmed, cut to the length, trimmed again.
QString DocumentStringValue(const QString& stored, int length);
bool DocumentToString(const DocToStringRequest& request);

// --- Concatenate -------------------------------------------------------------------------------

// A template compiled once: literal pieces and placeholders. "{CASENUM}" matches in any letter
// case, "{NAME}" of a variable only as written.
class StringTemplate {
 public:
  StringTemplate(const QString& text, const QStringList& variables);
  // The variables named in the template, in the order of the variable list given.
  const QStringList& variables() const { return named_; }
  bool names(const QString& variable) const;
  // The text for the current case of the data module.
  QString expand() const;

 private:
  struct Piece {
    QString literal;
    int field = -2;  // -2 literal, -1 record number, else the field of variables_[variable]
    int variable = -1;
  };
  std::vector<Piece> pieces_;
  QStringList named_;
  std::vector<int> fieldTypes_;
};

struct ConcatenateRequest {
  QString templateText;
  QString newName;
};
// Fills the new (or replaced) string variable with the template's text for every case; its
// width is the longest text plus 5. False when a message refused it or a question was declined.
bool ConcatenateIntoString(const ConcatenateRequest& request);

// --- Combination of two variables ------------------------------------------------------------

struct CombinedVariables {
  QString first, second;  // empty when none was chosen
};
// The pair chosen last in this run.
CombinedVariables& combinedVariables();
// A combined value is "first value TAB second value"; its label is the first value's label,
// " & ", the second value's label.
QString FormatValuePairLabel(const QString& pair);

}  // namespace vx
