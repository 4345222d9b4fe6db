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

}  // namespace vx
