#pragma once
// The Variable Editor without its widgets: what it loads for one variable and the order in which
// its changes are saved (descriptions and read-only mark, labels with retired ones starred and
// new ones under free codes, missing values closed up).
#include <QString>
#include <QStringList>

namespace vx {

// The three missing-value slots closed up: a filled third slot moves into an empty second, then
// a filled second into an empty first.
void FixMissing(QString& first, QString& second, QString& third);

class VariableEditor {
 public:
  // LoadLabels: the variable by name; false when it is not in the list.
  bool LoadLabels(const QString& name);

  QString name;
  int index = -1;
  int owner = -1;    // the label owner
  QString typeText;  // "String (20)", "Nominal/Ordinal", "Floating point" ...
  bool floatingPoint = false;
  bool missingPage = false;  // strings, integers and floats have missing values
  bool valuesPage = false;   // the variable has labels
  bool nominal = false;      // missing values are chosen by label
  QStringList linkChoices;   // "<none>" and every other variable with own labels
  QString linkTo;            // the chosen entry
  QStringList labels;        // the owner's labels, sorted by value (retired ones starred)
  QString shortDesc, longDesc;
  bool readOnly = false;
  int decimals = 0;
  QString missing1, missing2, missing3;
  bool priorEnabled = false, nextEnabled = false;

  bool propertiesChanged = false;
  bool labelsChanged = false;
  bool missingChanged = false;

  // Label edits of the Values page.
  void addLabel(const QString& text);
  // Refused (false, with the message) when the owner is used by the case filter.
  bool removeLabels(const QList<int>& rows);
  void editLabel(int row, const QString& text);
  // The value a missing-value list's label stands for, resolved in the label owner's table.
  QString missingValueOfLabel(const QString& label) const;

  // SaveModifications; nothing is saved without the right to modify existing variables.
  void SaveModifications();
};

// --- Rename, resize and label order ---------------------------------------------------------

// The message that refuses a transformation of a variable named in the active case filter.
QString TransformRefusal(const QString& variable);

// The name edit's key rule: lower-case letters become upper case; letters, digits, "_" and
// Backspace pass, digits and "_" not at the start. A refused key gives a null QChar.
QChar FilterVariableNameKey(QChar key, int caretPosition);

// Renames the field, its ".VLB" lines, the case descriptor template's "{OLD}" (any case) and
// writes [OPERATIONS] old = new into the options file; the table is opened again. Returns
// the message that refused it (a name already in the table), else empty.
QString RenameVariableEverywhere(const QString& oldName, const QString& newName);

// Gives a string variable a new width (1 to 254) by restructuring the case table.
void ResizeStringVariable(const QString& name, int width);

// What the label-order dialog shows: the label owner and its sharers, the owner's labels
// (retired ones left out) by value.
struct LabelOrder {
  int owner = -1;
  QStringList related;  // owner first, then its sharers in list order
  std::vector<double> values;
  QStringList labels;
};
LabelOrder PrepareLabelOrder(const QString& variable);

// Recodes every related variable so that the label at `order[k]` (an index into the prepared
// labels) gets the value k + 1; missing values follow their value, a missing value without a
// label is cleared. The labels are stored anew under 1, 2, 3 ... Runs over every case with
// the case filter off, then puts it back.
void ReorderLabelValues(const LabelOrder& prepared, const std::vector<int>& order);

// Values of the related variables that have no label (retired ones included) but equal one of
// the codes 1 to n the labels get: after the reorder they would mean the same as a label. One
// "NAME = value" per variable and value, by variable, then value. Reads every case with the
// case filter off, then puts it back.
QStringList UnlabelledValuesTakingNewCodes(const LabelOrder& prepared);

}  // namespace vx
