#pragma once
// Settings kept without a hand-written key list.
//
// Form controls: the marked controls of a dialog (Tag 1) are stored in the
// program settings file, one section per form named after it, one key per
// control named after it, so that the dialog comes back as the user left it.
// The widget side (FormControlsFrm.h) turns a form into a FormRecord and back.
//
// Word colours: the colours given to words of the included-items result list
// are stored in the open project's options file, sections "BColors"
// (background) and "FColors" (text), key the word, value the colour code (red
// in the low byte; negative values are system colours).
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

class FastStringList;

// Kinds in the order a control is tested when it is stored.
enum class ControlKind {
  CheckBox,
  CheckListEdit,  // drop-down check list
  NumEdit,
  Edit,
  ComboBox,
  RadioButton,
  RadioGroup,
  TrackBar,
  ColorCombo,
  SpinEdit,
};

struct ControlRecord {
  QString name;
  ControlKind kind = ControlKind::CheckBox;
  bool checked = false;  // check box, radio button
  QString text;          // edit, number edit (its text), check list (its text)
  double number = 0;     // number edit: the value stored
  int integer = 0;       // item index, position, colour, spin value
  // Check list: the entries and which are checked.
  QStringList items;
  QList<bool> itemChecked;
};

struct FormRecord {
  QString formName;
  bool sizeable = false;
  int width = 0;
  int height = 0;
  std::vector<ControlRecord> controls;  // the Tag-1 controls
};

// The text of a check list: each checked entry in square brackets, separated by
// blanks ("[Alpha] [Beta Gamma]").
QString CheckListText(const QStringList& items, const QList<bool>& checked);
// The entries named by a stored check-list text: the contents of its bracket
// pairs; a text without brackets (older files) is split at ";" and blanks.
QStringList CheckListNames(const QString& text);

// Stores every control of the record. A failure of the settings file reaches
// the caller.
void SaveFormControls(const FormRecord& form);
// Restores size (sizeable forms only) and controls from the program settings
// file, each value defaulting to what the record holds. Never fails: a control
// whose value cannot be restored keeps its present state.
void LoadFormControls(FormRecord& form);

// Column values of the result list's word colours.
inline constexpr int kBackgroundColorColumn = 3;
inline constexpr int kTextColorColumn = 4;
inline constexpr double kNoBackgroundColor = -1;
inline constexpr double kNoTextColor = 0;
// Black text given explicitly: 0 means "no colour" in the text colour column,
// so black is kept as this code, outside the RGB range (its low 24 bits are
// black).
inline constexpr double kBlackTextColor = 16777216.0;
// System colour code of the window background (written by older versions for
// every word without a colour).
inline constexpr int kWindowSystemColor = -16777211;  // 0xFF000005

// The text colour code for the list column, and back.
double TextColorToColumn(int colorCode);
// The colour code of a text colour column; false when it holds no colour.
bool TextColorFromColumn(double column, int& colorCode);

// Writes the colours of every item into the project options file: a key for
// each item with a colour, none for an item without. Throws IniFileError when
// the file cannot be written (also when no project is open and there is a
// colour to write).
void SaveWordColors(const FastStringList& items);
// Sets the colours of every item from the project options file; items without a
// stored colour get none.
void LoadWordColors(FastStringList& items);

}  // namespace vx
