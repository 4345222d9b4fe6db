#pragma once
// "Compute Number" without its widgets: the condition's MISSING macros, the histories of the
// three boxes, the insertion rules of the lists and buttons, and the run that stores a formula's
// value (under an optional xBase condition) for every case.
#include <QString>
#include <QStringList>

namespace vx {

// "MISSING(name)" in an xBase condition, by the variable's field type: integer
// "(name <= -214748364)", floating point "(name <= VAL('-1.6E308'))" (the decimal separator
// given), others "EMPTY(name) OR ISNULL(name)". A MISSING without "(" is left out with the
// message "'('Expected". A name that is no variable sets `unknownAt` to its position (1-based, in
// the condition as given).
QString ExpandMissingMacros(const QString& condition, QChar decimalSeparator = u'.',
                            int* unknownAt = nullptr);

// Histories: at most ten entries, the newest first; a repeated text moves to the top, an empty
// one is not added. Stored in section "Verbolex" joined by character 29.
QStringList PushHistory(const QStringList& history, const QString& text);
QStringList LoadHistory(const QString& key);  // "IfStr", "ThenStr", "ElseStr"
void SaveHistory(const QString& key, const QStringList& history);

// A box being typed into: its text and selection.
struct BoxText {
  QString text;
  int selectionStart = 0;
  int selectionLength = 0;
};
// Inserts at the selection: a leading blank is dropped in the Store in box, at the start of the
// box, or after a blank or "("; text between the first "(" (not at the start) and ")" is
// selected, else the caret goes after the insertion.
BoxText InsertIntoBox(const BoxText& box, const QString& inserted, bool storeIn);
// The variable list's insertion: " NAME", or " FIRST..LAST" for several names.
QString VariableListInsertion(const QStringList& selected);
// A digit or "." button: a blank in front unless the character before the caret is a digit or
// a decimal separator.
QString DigitInsertion(const QString& digit, const BoxText& box);
// The Store in box: any character other than A-Z and 0-9 becomes "_" (letters raised).
QString CleanStoreInName(const QString& typed);

// The function list with its hints, and the caption hint of an item.
const QStringList& ComputeFunctionItems();
const QStringList& ComputeXbaseItems();
QString ComputeFunctionDescription(const QString& item);

struct ComputeRequest {
  QString target;
  bool integer = false;
  bool conditional = false;
  QString ifText, thenText, elseText;
};

// Which box a refusal points at, and the caret position there (1-based; 0: none).
enum class ComputeBox { None, StoreIn, If, Then, Else };
struct ComputeOutcome {
  bool done = false;
  ComputeBox box = ComputeBox::None;
  int position = 0;
};

// OK of the dialog: the checks (right, formulas, filter, condition), the target created or
// kept, the histories saved, then the run. A failure in the run throws std::runtime_error
// "Transformation error #" and its step; the cases computed so far keep their values.
ComputeOutcome RunCompute(const ComputeRequest& request);

}  // namespace vx
