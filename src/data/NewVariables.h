#pragma once
// "Variable Definition" without its widgets: the rows of new variables, the checks of their
// names, and their creation as new fields of the case table.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

// The data types of the dialog, in the order of its list.
enum class NewDataType { Nominal = 0, Numeric, Date, DateTime, Boolean, ShortString, Document };
// "Nominal/Ordinal", "Numeric", "Date", "Date & Time", "Boolean", "Short String", "Document".
const QStringList& NewDataTypeItems();
// The 61 words that cannot name a variable.
const QStringList& ReservedWords();

struct NewVariableRow {
  QString name;
  QString shownType;  // "Nominal/Ordinal", "Integer", "Float (3)", "String (20)", "Date" ...
  QString description;
  QString detail;  // labels joined by CR LF, "@" + a linked variable, decimals or length
};

struct NewVariableInput {
  QString name, description;
  NewDataType type = NewDataType::Numeric;
  bool floatingPoint = false;
  int decimals = 0;
  int length = 10;
  QStringList labels;  // Nominal/Ordinal
  QString linkTo;      // Nominal/Ordinal sharing another variable's labels
};
NewVariableRow MakeNewVariableRow(const NewVariableInput& input);

// The value editor: every line trimmed, each distinct non-empty line once, in first-seen order.
QStringList CleanValueLines(const QString& text);
// "Link to values in:": "<none>", the project's variables with labels of their own, then the
// nominal rows being defined that do not share another's labels.
QStringList ValueEditLinkChoices(const std::vector<NewVariableRow>& rows);
// The labels a link choice shows (read-only): a project variable's, or a row's value column.
QStringList ValueEditLinkedLabels(const QString& choice, const std::vector<NewVariableRow>& rows);

// The message that refuses a name, or empty: a name in the rows or in the table, illegal
// characters, a reserved word.
QString CheckNewVariableName(const QString& name, const std::vector<NewVariableRow>& rows);

// The field of a row: type letter or word, size and decimals; false for an unknown type.
struct NewFieldDefinition {
  QString type;
  int size = 0;
  int decimals = 0;
};
bool NewFieldDefinitionOf(const NewVariableRow& row, NewFieldDefinition& field);

// Adds the rows' fields to the case table, reopens it, and gives the new variables their
// descriptions, decimals and labels (own, 1, 2, 3 ... for the detail's lines, or shared with the
// "@" variable); saves the variable list and the value labels. A failed restructure leaves table
// and variable list as they were and passes the data module's error on.
void CreateNewVariables(const std::vector<NewVariableRow>& rows);

}  // namespace vx
