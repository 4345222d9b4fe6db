#pragma once
// The program-wide variable list: one VariableInfo per field of the case table, in field order
// (R3C_N0 included), with labels, declared missing values and value labels. It is kept beside
// the case table in two text files, the variable list ".STR" and the value labels ".VLB".
//
// Value-label sharing is stored by position (LinkTo). Positions are translated by name whenever
// the list is rebuilt after fields moved or went away, and the in-memory edits below keep the
// links on the same variables, so a variable never ends up with another one's labels.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "services/MissingValues.h"

namespace vx {

// What an undeclared second and third missing value stand for: values that never occur as data.
inline constexpr double DefaultMissingValue2 = -1.6E307;
inline constexpr double DefaultMissingValue3 = 1.7E308;
// A value FormatVariableValue shows as an empty text.
inline constexpr double EmptyValueMarker = 9999999999.0;

struct ValueLabel {
  double value = 0;
  QString label;  // a label beginning with "*" is retired: kept, left out of lists
  bool operator==(const ValueLabel&) const = default;
};

// Value -> label, values unique, entries kept in the order they were added.
class ValueLabelTable {
 public:
  // Adds the pair; false (and nothing changed) when the value is already present.
  bool add(double value, const QString& label);
  // Adds or replaces the label of a value.
  void set(double value, const QString& label);
  bool remove(double value);
  void clear() { entries_.clear(); }
  // The label of a value, or null.
  const QString* find(double value) const;
  bool contains(double value) const { return find(value) != nullptr; }
  // The value of the first entry holding exactly that label.
  std::optional<double> valueOf(const QString& label) const;
  int size() const { return static_cast<int>(entries_.size()); }
  bool empty() const { return entries_.empty(); }
  const std::vector<ValueLabel>& entries() const { return entries_; }
  bool operator==(const ValueLabelTable&) const = default;

 private:
  std::vector<ValueLabel> entries_;
};

struct VariableInfo {
  QString Name;
  int FieldType = 0;  // field type code of the data module (1 string ... 24 wide string)
  std::uint8_t ImportMark = 0;
  std::uint8_t Width = 0;
  // Floating point: decimals shown. Blob: 0 not examined, 1 document, 10 picture, 2 examine again.
  std::uint8_t NbDec = 0;
  std::uint8_t isReadOnly = 0;
  QString Missing1;  // declared missing values, as number texts
  QString Missing2;
  QString Missing3;
  std::uint8_t Missing1Flag = 1;
  std::uint8_t Missing2Flag = 1;
  QString ExtraText;
  QString ShortDesc;    // variable label
  QString DerivedText;  // from a ShortDesc that begins with "="
  QString LongDesc;     // may hold line breaks and TABs
  ValueLabelTable ValueLabels;
  std::int32_t LinkTo = -1;  // position of the variable whose labels this one shares
  std::uint8_t ExtraFlag = 0;
};

class VariableList {
 public:
  int size() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  VariableInfo& operator[](int index) { return *items_.at(static_cast<size_t>(index)); }
  const VariableInfo& operator[](int index) const { return *items_.at(static_cast<size_t>(index)); }
  VariableInfo& append(std::unique_ptr<VariableInfo> info);
  VariableInfo& append(const QString& name);
  void clear();

  // Removes a variable. Variables that shared its labels keep a copy as their own; links to
  // later positions move down with their variables.
  void remove(int index);
  // Moves a variable to another position; every link follows the variable it named.
  void move(int from, int to);
  // Position of the variable whose label table a variable uses (itself when not linked or
  // when the link points outside the list).
  int labelOwner(int index) const;

  // The record a walk over the list last looked at (null when none).
  VariableInfo* current = nullptr;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<VariableInfo>> items_;
};

// The program-wide variable list.
VariableList& variableList();

// Where BuildVariableList takes field types and, for a Stata data file, value labels from.
struct VariableSource {
  // Field type code of a field by name (0 when unknown).
  std::function<int(const QString& name)> fieldType;
  // True when the data are a Stata file: value labels then come from stataLabels, not ".VLB".
  bool stataBackend = false;
  // Labels of the Stata variable at a position (empty when it has no label list).
  std::function<std::vector<ValueLabel>(int position)> stataLabels;
};

// The data module as source (field types by name; its Stata backend, when in use, through the
// hook installed by setStataValueLabelSource).
VariableSource dataModuleVariableSource();
void setStataValueLabelSource(std::function<std::vector<ValueLabel>(int position)> labels);

// Rebuilds the variable list for the field names, reading the ".STR" and ".VLB" files named
// after the data file. Damaged lines are reported once per file and skipped.
void BuildVariableList(const QString& dataFileName, const QStringList& fieldNames);
void BuildVariableList(const QString& dataFileName, const QStringList& fieldNames,
                       const VariableSource& source);
// Rebuilds the list for DataFileName from the data module's fields (either backend).
void ReloadVariableListFromDM();
// The same from the case table's fields.
void ReloadVariableList();

// Writes the ".STR" file of DataFileName and sets VariableListSaved.
void SaveVariableList();
// Writes the ".VLB" file of DataFileName (retired labels included) and marks the project
// modified; the list's current record is left on the last variable.
void SaveValueLabelFile();
// The same for an explicit list and file (ANSI when `ansi`).
void WriteVariableListFile(const VariableList& list, const QString& path, bool ansi);
void WriteValueLabelFile(const VariableList& list, const QString& path, bool ansi);

// Position of the first variable whose name equals `name` exactly (case-sensitive), or -1.
int FindVariableIndex(const QString& name);
VariableInfo* FindVariableInfo(const QString& name);

// --- Value labels and missing values over the program-wide list ---------------------------

// Numbers in label files and value texts: "." or "," as decimal separator.
std::optional<double> ParseValueText(const QString& text);
// Shortest decimal form with "." ("1", "2.5", "-1.66E308").
QString FormatValueText(double value);

// True when the variable has labels of its own or shares another variable's.
bool VarHasLabels(int index);
// True when the named variable's own label table is not empty.
bool VarHasOwnLabels(const QString& name);
// Display form of a value text through the variable's own labels: the label of a numeric value
// (in double quotes with `quoted`; empty when the value has none); otherwise the text, or
// "Missing" for the missing codes. An empty text or unknown name gives the text back.
QString GetValueLabelByName(const QString& name, const QString& valueText, bool quoted);
// The value (as text) of the first label of the variable equal to `label`; "Missing" gives the
// variable's missing code; any other text comes back unchanged.
QString GetLabelValueByName(const QString& label, const QString& name);
// The labels of a variable (following LinkTo), retired ones left out: labels only, or lines of
// value, TAB and label.
void GetValueLabelList(const QString& name, QStringList& list, bool labelsOnly);
// True when the value is a missing code or one of the variable's declared missing values
// (NaN counts as missing).
bool IsMissingValue(int index, double value);
// True when the text is empty or equals one of the variable's declared missing-value texts;
// makes the variable the list's current record.
bool IsDeclaredMissingText(const QString& name, const QString& text);

// Index-based forms of the look-ups above (a negative or unknown index gives the text back).
QString GetValueLabel(const QString& valueText, int index, bool quoted);
QString GetLabelValue(const QString& label, int index);
// Adds one line per label of the variable's own table (retired ones left out): value, TAB,
// label with `withTabs`, else value, " = '", label, "'". Ascending by value with `sorted`,
// else in table order.
void ListValueLabels(const QString& name, QStringList& list, bool sorted, bool withTabs);

// The display text of a value: its label (following LinkTo); for booleans "True" for 1, else
// "False"; for dates and times the user's date or time format; otherwise empty.
QString LabelOrTypeText(int index, double value);
// Empty for EmptyValueMarker; else LabelOrTypeText; else the number with the variable's
// decimals (at most 10 significant digits).
QString FormatVariableValue(int index, double value);
// The display text of a value text of a small integer, integer or float field: its label or
// the number with the variable's decimals; empty for missing codes and non-numbers. Texts of
// other fields come back unchanged.
QString FormatFieldValue(const QString& fieldName, const QString& valueText);
// The same without the field-type test.
QString FormatVariableValueText(const QString& name, const QString& valueText);

// Unknown names are ignored.
void SetVariableDecimals(const QString& name, int decimals);
void SetVariableLabel(const QString& name, const QString& text);
// The variable's label (ShortDesc); with `withName` and a label: name + " - " + label. Empty
// for an unknown name.
QString GetVariableLabel(const QString& name, bool withName);

// Sort comparers over list items read as numbers or as date-times (unreadable items count as
// SystemMissingValue): -1, 0 or 1, ascending.
int CompareAsNumbers(const QStringList& list, int a, int b);
int CompareAsDateTimes(const QStringList& list, int a, int b);
// A date or date-time text in the program's short date format (an optional time after it), or
// in the user's locale; none when unreadable. Day numbers count from 30 December 1899.
std::optional<double> ParseDateTimeText(const QString& text);

// VarHasLabels of a named variable; throws std::out_of_range for an unknown name.
bool VarHasLabelsByName(const QString& name);
// The value (as text) that carries the trimmed label; a label not yet defined is added to the
// label owner's table under the lowest free integer code from 0.
QString GetOrAddValueLabel(int index, const QString& label);
// Adds or replaces a label in the variable's own table; throws std::out_of_range for an
// unknown name.
void SetValueLabel(const QString& name, int code, const QString& label);

class XbaseTable;
// The value (as text) that the ".VLB" file beside an open table gives the label in the block of
// a small integer, integer or float field; `defaultValue` when there is none.
QString ReadValueLabelFromVlb(XbaseTable& table, const QString& fieldName, const QString& label,
                              const QString& defaultValue);

}  // namespace vx
