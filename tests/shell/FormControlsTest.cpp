/*
 * Tests storing and restoring form settings and word colours. Each form is described by a
 * FormRecord holding ControlRecords. SaveFormControls writes these into the program ini under the
 * form's name, and LoadFormControls fills matching records back in, along with the size of a
 * sizeable form. SaveWordColors and LoadWordColors move the background and text colour columns of
 * a FastStringList to and from the "BColors" and "FColors" sections of the options file.
 * ProgramSettingsTest supplies both file paths.
 */
#include "ProgramSettingsFixture.h"
#include "services/F_StrLst.h"
#include "platform/IniFile.h"
#include "shell/FormControls.h"

using namespace vx;
using vx::test::ProgramSettingsTest;

namespace {

// Only the name and kind are set; every value field keeps its default.
ControlRecord control(const QString& name, ControlKind kind) {
  ControlRecord c;
  c.name = name;
  c.kind = kind;
  return c;
}

// This 400 by 300 sizeable form under "ImportOptionsDlg" is the baseline that restored sizes are
// compared with.
FormRecord importOptions() {
  FormRecord f;
  f.formName = "ImportOptionsDlg";
  f.sizeable = true;
  f.width = 400;
  f.height = 300;
  return f;
}

}  // namespace

// Bracketed entries keep their blanks whether or not a space separates them. Unbracketed text
// splits at both ';' and blanks, so "Alpha;Beta Gamma" gives three names. Empty text gives no
// names, while "[]" gives one empty name. CheckListText brackets only the checked items and joins
// them with a space.
TEST(CheckListNames, EntriesOfAStoredText) {
  struct Case {
    const char* text;
    QStringList names;
  };
  const Case cases[] = {
      {"[Alpha] [Beta Gamma]", {"Alpha", "Beta Gamma"}},
      {"[Alpha][Beta]", {"Alpha", "Beta"}},
      {"Alpha;Beta Gamma", {"Alpha", "Beta", "Gamma"}},
      {"", {}},
      {"[]", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckListNames(c.text), c.names) << c.text;
  EXPECT_EQ(CheckListText({"Alpha", "Beta Gamma", "Delta"}, {true, true, false}),
            "[Alpha] [Beta Gamma]");
}

// One control of each of the ten kinds is saved, then loaded into copies whose values have been
// wiped. This includes a NumEdit, whose 2.5 comes back in text, and an Edit with non-ASCII text
// that must return unchanged.
TEST_F(ProgramSettingsTest, FormControlsComeBackAsStored) {
  FormRecord form = importOptions();
  auto add = [&form](ControlRecord c) { form.controls.push_back(c); };
  ControlRecord box = control("isAppend", ControlKind::CheckBox);
  box.checked = true;
  add(box);
  ControlRecord list = control("Formats", ControlKind::CheckListEdit);
  list.items = {"Alpha", "Beta Gamma", "Delta"};
  list.itemChecked = {false, true, true};
  list.text = CheckListText(list.items, list.itemChecked);
  add(list);
  ControlRecord num = control("Threshold", ControlKind::NumEdit);
  num.number = 2.5;
  add(num);
  ControlRecord edit = control("Prefix", ControlKind::Edit);
  edit.text = "Überprüfung 東京";
  add(edit);
  ControlRecord combo = control("Encoding", ControlKind::ComboBox);
  combo.integer = 3;
  add(combo);
  ControlRecord radio = control("ByFolder", ControlKind::RadioButton);
  radio.checked = true;
  add(radio);
  ControlRecord group = control("Mode", ControlKind::RadioGroup);
  group.integer = 2;
  add(group);
  ControlRecord track = control("Level", ControlKind::TrackBar);
  track.integer = 40;
  add(track);
  ControlRecord colour = control("Highlight", ControlKind::ColorCombo);
  colour.integer = 0x00FF00;
  add(colour);
  ControlRecord spin = control("Lines", ControlKind::SpinEdit);
  spin.integer = 12;
  add(spin);
  SaveFormControls(form);

  FormRecord back = importOptions();
  // The copy is taken by value and its checked, text, integer and item flags are cleared. Whatever
  // those fields hold after loading therefore came from the ini.
  for (ControlRecord c : form.controls) {
    c.checked = false;
    c.text.clear();
    c.integer = 0;
    c.itemChecked = {false, false, false};
    back.controls.push_back(c);
  }
  LoadFormControls(back);
  EXPECT_TRUE(back.controls[0].checked);
  // "Beta Gamma" holds a blank and is stored as "[Beta Gamma]", yet it must still match its item.
  EXPECT_EQ(back.controls[1].itemChecked, QList<bool>({false, true, true}))
      << "entries with blanks come back (former bug)";
  EXPECT_EQ(back.controls[2].text.toDouble(), 2.5);
  EXPECT_EQ(back.controls[3].text, "Überprüfung 東京");
  EXPECT_EQ(back.controls[4].integer, 3);
  EXPECT_TRUE(back.controls[5].checked);
  EXPECT_EQ(back.controls[6].integer, 2);
  EXPECT_EQ(back.controls[7].integer, 40);
  EXPECT_EQ(back.controls[8].integer, 0x00FF00);
  EXPECT_EQ(back.controls[9].integer, 12);
}

// The ini is written by hand with CRLF line ends. A stored 0 for a checked radio button leaves it
// checked. The text "abc" for a spin edit keeps its present 7. A bracketed list checks both items,
// "Beta Gamma" included.
TEST_F(ProgramSettingsTest, FormControlRestoreRules) {
  test::writeAll(programIni(),
                 "[ImportOptionsDlg]\r\nWidth=640\r\nHeight=480\r\nByName=0\r\nLines=abc\r\n"
                 "Formats=[Alpha] [Beta Gamma]\r\n");
  FormRecord form = importOptions();
  ControlRecord radio = control("ByName", ControlKind::RadioButton);
  radio.checked = true;
  form.controls.push_back(radio);
  ControlRecord spin = control("Lines", ControlKind::SpinEdit);
  spin.integer = 7;
  form.controls.push_back(spin);
  ControlRecord list = control("Formats", ControlKind::CheckListEdit);
  list.items = {"Alpha", "Beta Gamma"};
  form.controls.push_back(list);
  LoadFormControls(form);
  EXPECT_EQ(form.width, 640);
  EXPECT_EQ(form.height, 480);
  EXPECT_TRUE(form.controls[0].checked) << "stored unchecked: left to its partners";
  EXPECT_EQ(form.controls[1].integer, 7) << "not a number: present value";
  EXPECT_EQ(form.controls[2].itemChecked, QList<bool>({true, true}));

  // A form that is not sizeable ignores the stored 640 by 480.
  FormRecord fixed = importOptions();
  fixed.sizeable = false;
  LoadFormControls(fixed);
  EXPECT_EQ(fixed.width, 400);
  EXPECT_EQ(fixed.height, 300);

  // Storing leaves the size keys alone.
  SaveFormControls(form);
  EXPECT_EQ(TIniFile(programIni()).ReadInteger("ImportOptionsDlg", "Width", 0), 640);
}

// Five words cover background only, no colour at all, black text, both colours, and non-ASCII
// keys. Black passes through TextColorToColumn(0) and must stay distinct from kNoTextColor.
TEST_F(ProgramSettingsTest, WordColoursRoundTripThroughTheOptionsFile) {
  OptionsFileName() = optionsFile();
  FastStringList items;
  for (const char* w : {"APPLE", "PEAR", "PLUM", "東京", "京都"}) items.Add(QString::fromUtf8(w));
  auto set = [&items](int i, double background, double text) {
    items.SetValue(i, kBackgroundColorColumn, background);
    items.SetValue(i, kTextColorColumn, text);
  };
  set(0, 255, kNoTextColor);
  set(1, kNoBackgroundColor, kNoTextColor);
  set(2, kNoBackgroundColor, TextColorToColumn(0));  // black text
  set(3, 0xFF0000, 0x00FF00);
  set(4, 0x0000FF, kNoTextColor);
  SaveWordColors(items);

  const TIniFile ini(optionsFile());
  EXPECT_EQ(ini.ReadInteger("BColors", "APPLE", 0), 255);
  EXPECT_FALSE(ini.ValueExists("BColors", "PEAR")) << "no key for a word without colour";
  EXPECT_FALSE(ini.ValueExists("FColors", "APPLE"));
  EXPECT_TRUE(ini.ValueExists("FColors", "PLUM")) << "black is a colour of its own";
  EXPECT_EQ(ini.ReadInteger("FColors", "PLUM", -1), 0);

  // The list holds the same words with no values, so equal columns after loading come only from
  // the file.
  FastStringList back;
  for (int i = 0; i < items.Count(); ++i) back.Add(items[i]);
  LoadWordColors(back);
  for (int i = 0; i < items.Count(); ++i) {
    SCOPED_TRACE(qPrintable(items[i]));
    EXPECT_EQ(back.GetValue(i, kBackgroundColorColumn), items.GetValue(i, kBackgroundColorColumn));
    EXPECT_EQ(back.GetValue(i, kTextColorColumn), items.GetValue(i, kTextColorColumn));
  }

  // Saving what was loaded adds nothing; a colour taken away loses its key.
  back.SetValue(0, kBackgroundColorColumn, kNoBackgroundColor);
  SaveWordColors(back);
  const TIniFile again(optionsFile());
  EXPECT_FALSE(again.ValueExists("BColors", "APPLE"));
  EXPECT_EQ(again.ReadSection("BColors").size(), 2);
  EXPECT_EQ(again.ReadSection("FColors").size(), 2);
}

// A word containing '=', starting with ';', in brackets, or with a leading blank is skipped when
// saving. On loading it does not pick up the existing key "A" either, so every word reads as
// kNoBackgroundColor.
TEST_F(ProgramSettingsTest, WordsThatNoKeyCanHoldAreNotStored) {
  OptionsFileName() = optionsFile();
  test::writeAll(optionsFile(), "[BColors]\r\nA=7\r\n");
  FastStringList items;
  for (const char* w : {"A=B", ";A", "[A]", " A"}) {
    items.Add(w);
    items.SetValue(items.Count() - 1, kBackgroundColorColumn, 255);
  }
  SaveWordColors(items);
  const TIniFile ini(optionsFile());
  EXPECT_EQ(ini.ReadSection("BColors"), QStringList({"A"}));
  EXPECT_EQ(ini.ReadInteger("BColors", "A", 0), 7) << "another word's colour untouched";
  LoadWordColors(items);
  for (int i = 0; i < items.Count(); ++i)
    EXPECT_EQ(items.GetValue(i, kBackgroundColorColumn), kNoBackgroundColor) << i;
}

// The key written as "CAF\xC9" must match the word "CAFÉ". APPLE's background value reads as no
// colour, while its text colour 128 is still taken.
TEST_F(ProgramSettingsTest, WordColoursOfOlderFiles) {
  OptionsFileName() = optionsFile();
  // Older versions wrote the window colour for every word; ANSI keys.
  test::writeAll(optionsFile(),
                 "[BColors]\r\nAPPLE=-16777211\r\nCAF\xC9=255\r\n[FColors]\r\nAPPLE=128\r\n");
  FastStringList items;
  items.Add("APPLE");
  items.Add(QString::fromUtf8("CAFÉ"));
  LoadWordColors(items);
  EXPECT_EQ(items.GetValue(0, kBackgroundColorColumn), kNoBackgroundColor);
  EXPECT_EQ(items.GetValue(0, kTextColorColumn), 128);
  EXPECT_EQ(items.GetValue(1, kBackgroundColorColumn), 255);
}

// OptionsFileName is not assigned in this test. Loading therefore clears both columns. Saving a
// list without colours does nothing, but saving one with a colour throws IniFileError.
TEST_F(ProgramSettingsTest, WordColoursWithoutAProject) {
  FastStringList items;
  items.Add("APPLE");
  items.SetValue(0, kBackgroundColorColumn, 77);
  items.SetValue(0, kTextColorColumn, 88);
  LoadWordColors(items);
  EXPECT_EQ(items.GetValue(0, kBackgroundColorColumn), kNoBackgroundColor);
  EXPECT_EQ(items.GetValue(0, kTextColorColumn), kNoTextColor);
  SaveWordColors(items);  // nothing to keep
  items.SetValue(0, kTextColorColumn, TextColorToColumn(0));
  EXPECT_THROW(SaveWordColors(items), IniFileError);
}
