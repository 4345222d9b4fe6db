#pragma once
// The widget side of the form-control records: a dialog's controls whose
// dynamic property "Tag" is 1 are stored under the form's object name, each
// under its own object name.
//
// Kinds: QCheckBox; a check list (a QListWidget with checkable entries, or a
// widget of class vx::TCheckListEdit); a number edit (vx::TNumEdit or
// QDoubleSpinBox); QLineEdit; a colour combo (vx::TElColorCombo, or a
// QComboBox with the property "ColorCombo" set, colours as item data);
// QComboBox; QRadioButton; a radio group (QGroupBox of radio buttons);
// QSlider; QSpinBox.
class QWidget;

namespace vx {

struct FormRecord;

// The record of the form's marked controls as they stand.
FormRecord ReadFormRecord(const QWidget* form);
// Puts the record's values into the controls.
void ApplyFormRecord(QWidget* form, const FormRecord& record);

void SaveFormControls(const QWidget* form);
void LoadFormControls(QWidget* form);

}  // namespace vx
