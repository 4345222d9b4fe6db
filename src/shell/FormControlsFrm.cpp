/*
 * Turns a dialog's widgets into a FormRecord and back, linking Qt widget classes to the
 * ControlKind values that FormControls.cpp stores. ReadFormRecord walks every descendant, keeps
 * those with Tag 1 whose kind kindOf recognises, and snapshots each with readControl.
 * ApplyFormRecord finds each recorded control again by object name and writes it back with
 * applyControl only when its kind still matches. LoadFormControls wraps the settings read between
 * the two, so the widgets' present values serve as defaults.
 */
#include "shell/FormControlsFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include "shell/FormControls.h"

namespace vx {
namespace {

// Only widgets whose dynamic property Tag is 1 take part; a missing property reads as 0.
bool marked(const QWidget* widget) { return widget->property("Tag").toInt() == 1; }

// kindOf tests this before the plain combo, since a colour combo is also a QComboBox.
bool isColorCombo(const QWidget* w) {
  return w->inherits("vx::TElColorCombo") ||
         (qobject_cast<const QComboBox*>(w) && w->property("ColorCombo").toBool());
}

bool isCheckList(const QWidget* w) {
  return w->inherits("vx::TCheckListEdit") || qobject_cast<const QListWidget*>(w);
}

// Only direct children count, so buttons of a nested group belong to that group; a radio group's
// stored integer is a position in this list.
QList<QRadioButton*> groupButtons(const QWidget* group) {
  return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

bool isRadioGroup(const QWidget* w) {
  return qobject_cast<const QGroupBox*>(w) && !groupButtons(w).isEmpty();
}

// The first kind that the control is decides, in the order of ControlKind.
bool kindOf(const QWidget* w, ControlKind& kind) {
  // QCheckBox is tested first, and the number-edit test comes before QLineEdit, so a widget
  // matching both is a number edit; a QGroupBox without direct radio buttons is no control. False
  // means the widget is skipped.
  if (qobject_cast<const QCheckBox*>(w))
    kind = ControlKind::CheckBox;
  else if (isCheckList(w))
    kind = ControlKind::CheckListEdit;
  else if (w->inherits("vx::TNumEdit") || qobject_cast<const QDoubleSpinBox*>(w))
    kind = ControlKind::NumEdit;
  else if (qobject_cast<const QLineEdit*>(w))
    kind = ControlKind::Edit;
  else if (isColorCombo(w))
    kind = ControlKind::ColorCombo;
  else if (qobject_cast<const QComboBox*>(w))
    kind = ControlKind::ComboBox;
  else if (qobject_cast<const QRadioButton*>(w))
    kind = ControlKind::RadioButton;
  else if (isRadioGroup(w))
    kind = ControlKind::RadioGroup;
  else if (qobject_cast<const QSlider*>(w))
    kind = ControlKind::TrackBar;
  else if (qobject_cast<const QSpinBox*>(w))
    kind = ControlKind::SpinEdit;
  else
    return false;
  return true;
}

ControlRecord readControl(const QWidget* w, ControlKind kind) {
  ControlRecord c;
  c.name = w->objectName();
  c.kind = kind;
  switch (kind) {
    case ControlKind::CheckBox:
      c.checked = static_cast<const QCheckBox*>(w)->isChecked();
      break;
    case ControlKind::RadioButton:
      c.checked = static_cast<const QRadioButton*>(w)->isChecked();
      break;
    // A QListWidget supplies its entries and check states and the text is built from them; any
    // other check list supplies Items and Text as properties.
    case ControlKind::CheckListEdit:
      if (auto* list = qobject_cast<const QListWidget*>(w)) {
        for (int i = 0; i < list->count(); ++i) {
          c.items << list->item(i)->text();
          c.itemChecked << (list->item(i)->checkState() == Qt::Checked);
        }
        c.text = CheckListText(c.items, c.itemChecked);
      } else {
        c.items = w->property("Items").toStringList();
        c.text = w->property("Text").toString();
      }
      break;
    // Both branches fill both fields: a spin box's value is formatted in the current locale, and a
    // line edit's text is parsed in the current locale, giving 0 when it cannot be parsed.
    case ControlKind::NumEdit:
      if (auto* spin = qobject_cast<const QDoubleSpinBox*>(w)) {
        c.number = spin->value();
        c.text = QLocale().toString(c.number);
      } else {
        c.text = static_cast<const QLineEdit*>(w)->text();
        c.number = QLocale().toDouble(c.text);
      }
      break;
    case ControlKind::Edit:
      c.text = static_cast<const QLineEdit*>(w)->text();
      break;
    // The colour kept as item data is stored, not the index, so the choice survives a reordering
    // of the colours.
    case ControlKind::ColorCombo:
      c.integer = static_cast<const QComboBox*>(w)->currentData().toInt();
      break;
    case ControlKind::ComboBox:
      c.integer = static_cast<const QComboBox*>(w)->currentIndex();
      break;
    case ControlKind::RadioGroup: {
      // -1 when no button is checked; if several are, the last one wins.
      c.integer = -1;
      const auto buttons = groupButtons(w);
      for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->isChecked()) c.integer = i;
      }
      break;
    }
    case ControlKind::TrackBar:
      c.integer = static_cast<const QSlider*>(w)->value();
      break;
    case ControlKind::SpinEdit:
      c.integer = static_cast<const QSpinBox*>(w)->value();
      break;
  }
  return c;
}

void applyControl(QWidget* w, const ControlRecord& c) {
  switch (c.kind) {
    case ControlKind::CheckBox:
      static_cast<QCheckBox*>(w)->setChecked(c.checked);
      break;
    case ControlKind::RadioButton:
      // An unchecked record does nothing; unchecking is left to the checked partner's setChecked.
      if (c.checked) static_cast<QRadioButton*>(w)->setChecked(true);
      break;
    case ControlKind::CheckListEdit:
      if (auto* list = qobject_cast<QListWidget*>(w)) {
        // Entries beyond the stored states, and states beyond the entries, are left alone.
        for (int i = 0; i < list->count() && i < c.itemChecked.size(); ++i)
          list->item(i)->setCheckState(c.itemChecked[i] ? Qt::Checked : Qt::Unchecked);
      } else {
        w->setProperty("Text", c.text);
      }
      break;
    case ControlKind::NumEdit:
      if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
        bool ok = false;
        // Text the current locale cannot parse is read as a C-locale number, such as "1.5" under a
        // comma-decimal locale.
        const double value = QLocale().toDouble(c.text, &ok);
        spin->setValue(ok ? value : QLocale::c().toDouble(c.text));
      } else {
        static_cast<QLineEdit*>(w)->setText(c.text);
      }
      break;
    case ControlKind::Edit:
      static_cast<QLineEdit*>(w)->setText(c.text);
      break;
    case ControlKind::ColorCombo: {
      auto* combo = static_cast<QComboBox*>(w);
      // A colour missing from the list leaves the selection as it is.
      const int index = combo->findData(c.integer);
      if (index >= 0) combo->setCurrentIndex(index);
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(w);
      // An index past the end clears the selection: 5 on a three-item combo sets -1.
      combo->setCurrentIndex(c.integer < combo->count() ? c.integer : -1);
      break;
    }
    case ControlKind::RadioGroup: {
      const auto buttons = groupButtons(w);
      if (c.integer >= 0 && c.integer < buttons.size()) buttons[c.integer]->setChecked(true);
      break;
    }
    case ControlKind::TrackBar:
      static_cast<QSlider*>(w)->setValue(c.integer);
      break;
    case ControlKind::SpinEdit:
      static_cast<QSpinBox*>(w)->setValue(c.integer);
      break;
  }
}

}  // namespace

FormRecord ReadFormRecord(const QWidget* form) {
  FormRecord record;
  record.formName = form->objectName();
  // A form counts as sizeable when its minimum and maximum sizes differ.
  record.sizeable = form->minimumSize() != form->maximumSize();
  record.width = form->width();
  record.height = form->height();
  // findChildren searches all descendants, so marked controls inside panels and groups are found
  // too.
  for (const QWidget* w : form->findChildren<QWidget*>()) {
    ControlKind kind;
    if (marked(w) && kindOf(w, kind)) record.controls.push_back(readControl(w, kind));
  }
  return record;
}

void ApplyFormRecord(QWidget* form, const FormRecord& record) {
  if (record.sizeable) form->resize(record.width, record.height);
  for (const ControlRecord& c : record.controls) {
    // A recorded control that is gone, no longer marked or now of another kind is skipped, so no
    // record is cast to the wrong widget class.
    auto* w = form->findChild<QWidget*>(c.name);
    ControlKind kind;
    if (w && marked(w) && kindOf(w, kind) && kind == c.kind) applyControl(w, c);
  }
}

void SaveFormControls(const QWidget* form) { SaveFormControls(ReadFormRecord(form)); }

// The widgets' present values are read first so they act as defaults for any key the settings file
// lacks.
void LoadFormControls(QWidget* form) {
  FormRecord record = ReadFormRecord(form);
  LoadFormControls(record);
  ApplyFormRecord(form, record);
}

}  // namespace vx
