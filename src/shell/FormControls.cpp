/*
 * Stores dialog control values and per-word colours in INI settings files. Form controls go to the
 * program settings file through storeControl and restoreControl, one switch per ControlKind, and
 * each read defaults to the record's present value. Word colours go to the project options file
 * under two sections with the word as key; wordKey and storableKey decide the key form and which
 * words are kept at all, and readColor and writeColor also deal with the older ANSI-form key.
 * TextColorToColumn and TextColorFromColumn translate the colour columns of a FastStringList and
 * keep black apart from "no colour".
 */
#include "shell/FormControls.h"

#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "services/F_StrLst.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "platform/Utf8.h"
#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Section names in the options file for background and text colours; under each section the key is
// the word.
const QString kBackground = QStringLiteral("BColors");
const QString kText = QStringLiteral("FColors");

// Writes one control value by kind under the form's section, keyed by the control's name: a
// boolean for check boxes and radio buttons, UTF-8 text for edits and check lists, a float for
// number edits, and an integer for every index-like kind.
void storeControl(TIniFile& ini, const QString& section, const ControlRecord& c) {
  switch (c.kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      ini.WriteBool(section, c.name, c.checked);
      break;
    case ControlKind::CheckListEdit:
    case ControlKind::Edit:
      WriteIniUtf8String(ini, section, c.name, c.text);
      break;
    case ControlKind::NumEdit:
      ini.WriteFloat(section, c.name, c.number);
      break;
    case ControlKind::ComboBox:
    case ControlKind::RadioGroup:
    case ControlKind::TrackBar:
    case ControlKind::ColorCombo:
    case ControlKind::SpinEdit:
      ini.WriteInteger(section, c.name, c.integer);
      break;
  }
}

// Reads one control value back by kind, passing the record's present value as the default, so a
// missing key leaves the control as it is. A number edit is restored through its text, not its
// number.
void restoreControl(const TIniFile& ini, const QString& section, ControlRecord& c) {
  switch (c.kind) {
    case ControlKind::CheckBox:
      c.checked = ini.ReadBool(section, c.name, c.checked);
      break;
    case ControlKind::RadioButton:
      // An unchecked button is left to its group partners.
      if (ini.ReadBool(section, c.name, c.checked)) c.checked = true;
      break;
    // Only entries that exist now can come back checked, in the current item order: with items
    // {Alpha, Beta} and stored text "[Beta] [Old]", itemChecked becomes {false, true} and the text
    // is rebuilt as "[Beta]".
    case ControlKind::CheckListEdit: {
      c.text = ReadIniUtf8String(ini, section, c.name, c.text);
      const QStringList names = CheckListNames(c.text);
      c.itemChecked.clear();
      for (const QString& item : c.items) c.itemChecked << names.contains(item);
      c.text = CheckListText(c.items, c.itemChecked);
      break;
    }
    case ControlKind::NumEdit:
    case ControlKind::Edit:
      c.text = ReadIniUtf8String(ini, section, c.name, c.text);
      break;
    case ControlKind::ComboBox:
    case ControlKind::RadioGroup:
    case ControlKind::TrackBar:
    case ControlKind::ColorCombo:
    case ControlKind::SpinEdit:
      c.integer = ini.ReadInteger(section, c.name, c.integer);
      break;
  }
}

// Words are stored as keys under the settings encoding rule, so that words
// outside the ANSI code page keep keys of their own.
QString wordKey(const TIniFile& ini, const QString& word) {
  // The word is used unchanged when data files are ANSI or the settings file is not ANSI;
  // otherwise its UTF-8 bytes are read as ANSI characters, so the file holds the UTF-8 form.
  if (AnsiDataFile() || ini.encoding() != TIniFile::Encoding::Ansi) return word;
  return fromAnsi(WideToUtf8(word));
}

// A word that an INI key line cannot hold (it would read back as another key,
// a comment or a section) is not stored at all rather than stored wrongly.
bool storableKey(const QString& word) {
  // Refused examples: " cat" (leading blank), ";x", "a=b" and any word with a line break;
  // readColor then reports no colour and writeColor does nothing.
  if (word.isEmpty() || word.trimmed() != word) return false;
  const QChar first = word.front();
  if (first == u';' || first == u'#' || first == u'[') return false;
  return !word.contains(u'=') && !word.contains(u'\r') && !word.contains(u'\n');
}

// True, with the stored colour, when the word has a key; the converted key is tried before the
// plain form.
bool readColor(const TIniFile& ini, const QString& section, const QString& word, int& color) {
  if (!storableKey(word)) return false;
  const QString key = wordKey(ini, word);
  if (ini.ValueExists(section, key)) {
    color = ini.ReadInteger(section, key, 0);
    return true;
  }
  // Files of older versions hold the ANSI form of the word.
  if (key != word && ini.ValueExists(section, word)) {
    color = ini.ReadInteger(section, word, 0);
    return true;
  }
  return false;
}

// Sets or removes the word's colour. The plain-form key is removed whenever it differs from the
// converted one, so a removed colour cannot return through readColor's fallback.
void writeColor(TIniFile& ini, const QString& section, const QString& word, bool has, int color) {
  if (!storableKey(word)) return;
  const QString key = wordKey(ini, word);
  if (has)
    ini.WriteInteger(section, key, color);
  else if (ini.ValueExists(section, key))
    ini.DeleteKey(section, key);
  if (key != word && ini.ValueExists(section, word)) ini.DeleteKey(section, word);
}

}  // namespace

// Entries past the end of checked count as unchecked: items {A, B, C} with checked {true, false}
// give "[A]"; no checked entry gives the empty string.
QString CheckListText(const QStringList& items, const QList<bool>& checked) {
  QStringList parts;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (i < checked.size() && checked[i]) parts << u'[' + items[i] + u']';
  }
  return parts.join(u' ');
}

// Bracketed text wins as soon as any '[' is present: "[A] [B C]" gives {A, B C}, while "A;B C"
// gives {A, B, C}. An empty pair "[]" yields an empty name.
QStringList CheckListNames(const QString& text) {
  QStringList names;
  if (text.contains(u'[')) {
    static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]]*)\\]"));
    for (const auto& m : bracketed.globalMatch(text)) names << m.captured(1);
    return names;
  }
  static const QRegularExpression separators(QStringLiteral("[; ]"));
  return text.split(separators, Qt::SkipEmptyParts);
}

void SaveFormControls(const FormRecord& form) {
  TIniFile ini(programFolders().ProgramIniFile);
  // With auto-flush off, the writes of all controls go out together at UpdateFile.
  ini.setAutoFlush(false);
  for (const ControlRecord& c : form.controls) storeControl(ini, form.formName, c);
  ini.UpdateFile();
}

void LoadFormControls(FormRecord& form) {
  // A settings file that cannot be opened ends the load quietly and leaves the record unchanged.
  try {
    const TIniFile ini(programFolders().ProgramIniFile);
    // Width and height are read only for sizeable forms; fixed forms keep the record's size.
    if (form.sizeable) {
      form.width = ini.ReadInteger(form.formName, QStringLiteral("Width"), form.width);
      form.height = ini.ReadInteger(form.formName, QStringLiteral("Height"), form.height);
    }
    for (ControlRecord& c : form.controls) {
      // The copy lets a read that throws midway, such as the multi-step check-list case, leave the
      // control as it was instead of half-updated.
      const ControlRecord before = c;
      try {
        restoreControl(ini, form.formName, c);
      } catch (...) {
        c = before;
      }
    }
  } catch (...) {
  }
}

// Code 0 is black here, so it becomes kBlackTextColor (0 → 16777216.0); any other code, such as
// 255, stays 255.0.
double TextColorToColumn(int colorCode) {
  return colorCode == 0 ? kBlackTextColor : static_cast<double>(colorCode);
}

// The inverse: kNoTextColor gives false; 16777216.0 gives code 0; other values round to the
// nearest integer, so 255.4 → 255.
bool TextColorFromColumn(double column, int& colorCode) {
  if (column == kNoTextColor) return false;
  colorCode = column == kBlackTextColor ? 0 : static_cast<int>(std::nearbyint(column));
  return true;
}

void SaveWordColors(const FastStringList& items) {
  const QString file = OptionsFileName();
  if (file.isEmpty()) {
    // Without a project there is nowhere to keep colours; say so rather than drop them.
    for (int i = 0; i < items.Count(); ++i) {
      int code;
      // Only an item with a background or a text colour raises the error; a list without any
      // colour returns with nothing written.
      if (items.GetValue(i, kBackgroundColorColumn) != kNoBackgroundColor ||
          TextColorFromColumn(items.GetValue(i, kTextColorColumn), code))
        throw IniFileError(QStringLiteral("Unable to write to %1").arg(file));
    }
    return;
  }
  TIniFile ini(file);
  ini.setAutoFlush(false);
  for (int i = 0; i < items.Count(); ++i) {
    const QString& word = items[i];
    const double background = items.GetValue(i, kBackgroundColorColumn);
    // A background other than kNoBackgroundColor is stored rounded; kNoBackgroundColor removes the
    // key.
    writeColor(ini, kBackground, word, background != kNoBackgroundColor,
               static_cast<int>(std::nearbyint(background)));
    int text = 0;
    const bool hasText = TextColorFromColumn(items.GetValue(i, kTextColorColumn), text);
    writeColor(ini, kText, word, hasText, text);
  }
  ini.UpdateFile();
}

void LoadWordColors(FastStringList& items) {
  const QString file = OptionsFileName();
  std::unique_ptr<TIniFile> ini;
  // Without an open project no file is read and every item is reset to no colours.
  if (!file.isEmpty()) ini = std::make_unique<TIniFile>(file);
  for (int i = 0; i < items.Count(); ++i) {
    const QString& word = items[i];
    int color = 0;
    double text = kNoTextColor;
    double background = kNoBackgroundColor;
    if (ini) {
      if (readColor(*ini, kText, word, color)) text = TextColorToColumn(color);
      // Older versions wrote the window colour for every word without one.
      if (readColor(*ini, kBackground, word, color) && color != kWindowSystemColor)
        background = color;
    }
    // Both columns are always set, so colours from an earlier load never linger.
    items.SetValue(i, kTextColorColumn, text);
    items.SetValue(i, kBackgroundColorColumn, background);
  }
}

}  // namespace vx
