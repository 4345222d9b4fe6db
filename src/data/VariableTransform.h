#pragma once
// Commands that write a variable over every case (recode, conversions, computed values) share
// one frame: the target is checked against the user's rights and the case filter, the cases are
// visited in natural order with the filter off under a stoppable progress window, the target
// field is added or replaced through the data module, and whatever happens the filter switch,
// the sort order, the data controls and the current case come back as they were.
//
// The variable type conversion of the project window's Transform menu is built on it here.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vx {

// Thrown out of a pass when the user pressed Stop; nothing more is written.
class TransformStopped : public std::runtime_error {
 public:
  TransformStopped() : std::runtime_error("Stopped") {}
};

// Whether the user may store into `target`: an existing variable needs the right to modify
// existing variables ("Modification of existing variables not allowed!"), a variable the case
// filter in force uses is refused ("Cannot overwrite a variable used for case filtering"). The
// message is shown; false when refused.
bool MayWriteVariable(const QString& target);

// The target of a command writing into its source or a new variable, checked: the new name
// normalised ("Invalid variable name"), not the source's ("Conflict in variable names"),
// MayWriteVariable, and "Do you want to overwrite " + name for another existing variable.
// Empty when refused.
QString CheckedTarget(const QString& source, bool overwrite, const QString& newName);

// The string field type of new string variables ("NVARCHAR", or "CHAR" in a legacy project).
QString StringFieldTypeWord();
// The field's position (1-based, R3C_N0 being 1) in the case table; 0 when absent.
int FieldPosition(const QString& name);

// The frame of one command that writes variables. While it lives the table is in natural
// order, the case filter off and the data controls detached; its destructor restores them,
// makes the kept case current again and closes the progress window, also after a failure.
class VariableWriteScope {
 public:
  explicit VariableWriteScope(
      const QString& progressText = QStringLiteral("Variable Transformation"));
  ~VariableWriteScope();
  VariableWriteScope(const VariableWriteScope&) = delete;
  VariableWriteScope& operator=(const VariableWriteScope&) = delete;

  // Changes the structure (lists in the field-list form of the data module) and opens the
  // table again; the filter stays off, the variable list is rebuilt from its files.
  void restructure(const QString& add, const QString& remove, const QString& change);
  // Adds `name` with the definition (type, size ...) at the end, or in place of an existing
  // field of that name at its position (its values are gone).
  void addOrReplaceField(const QString& name, const QString& definition);

  // Visits every case from the first in natural order. Progress at most every 250 ms; with
  // `stoppable` a Stop throws TransformStopped before the next case.
  void forEachCase(const std::function<void()>& visit, bool stoppable = true);

  // The record numbers of the cases forEachCase visits, in its order (record order).
  std::vector<std::uint32_t> caseRecords() const;
  // Writes cases in one sweep in record order: the k-th record of `records` (ascending) is
  // the data module's current record, in edit, while `write(k)` sets its fields; no move and
  // no post in between. Progress as forEachCase; with `stoppable` a Stop throws
  // TransformStopped between batches of cases, those before it staying written.
  void writeCases(const std::vector<std::uint32_t>& records,
                  const std::function<void(std::size_t k)>& write, bool stoppable = true);
  // writeCases over every case, `k` counting them as forEachCase does.
  void writeEachCase(const std::function<void(std::size_t k)>& write, bool stoppable = true);

  // After success: the project marked modified and the results out of date; with
  // `labelsChanged` the variable list and the value labels are saved.
  void finish(bool labelsChanged);

  int caseCount() const { return caseCount_; }

 private:
  QString text_;
  int record_ = 0;
  bool filtered_ = false;
  int caseCount_ = 0;
};

// --- Variable type conversion ----------------------------------------------------------------

// Conversion kinds of the Transform menu.
enum ConversionKind {
  kFloatToInteger = 1,
  kIntegerToFloat = 2,
  kToNominal = 3,
  kNominalToString = 4,
  kStringToDocument = 5,
  kFloatToString = 6,
  kIntegerToString = 7,
  kDateToString = 8,
  kFloatToDate = 10,
  kIntegerToDate = 11,
  kFloatToDateTime = 12,
  kRichTextToPlain = 20,
};

// The word that ends the caption "Transform X into <word>"; empty for an unknown kind.
QString ConversionWord(int kind);
// The field definition of the converted variable (without its name).
QString ConversionFieldDefinition(const QString& variable, int kind);

struct ConversionRequest {
  QString variable;
  int kind = 0;
  bool overwrite = true;
  QString newName;        // when not overwriting
  bool truncate = false;  // kind 1: toward zero instead of half to even
  // Kind 3 of a string variable: reorders the distinct texts (sorted alphabetically); false
  // cancels the conversion. Empty keeps the alphabetical order.
  std::function<bool(QStringList& values)> orderValues;
};

// Runs the conversion: the values are read first, then the structure changes and they are
// written. Returns false when the user declined a question. Throws what the data module throws
// and TransformStopped. For kind 20 `converted` receives the number of rich texts found.
bool ConvertVariable(const ConversionRequest& request, int* converted = nullptr);

// A half goes to the even neighbour.
double RoundHalfToEven(double value);

}  // namespace vx
