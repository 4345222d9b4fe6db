/*
 * Tests the program settings dialog and the theming helpers around it. The dialog loads its
 * controls from windowSettings().dialog and the program ini when shown, and each control writes
 * back at once. Most values reach the ini only through SaveProgramSettings; the trace switch is
 * written directly. Choosing a colour scheme stores it and recolours every form registered with
 * RegisterThemedForm, and closing the dialog warns only when the temporary folder changed. The
 * last suite saves the tagged controls of a form to the ini and loads them back.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ProgramSettingsFixture.h"
#include "ScriptedInteraction.h"
#include "platform/IniFile.h"
#include "shell/ColorSchemesFrm.h"
#include "shell/FormControlsFrm.h"
#include "shell/SettingsFrm.h"

using namespace vx;
using vx::test::ProgramSettingsTest;

namespace {

// Adds the colour scheme hook on top of the program settings fixture, which supplies programIni().
class SettingsDialogTest : public ProgramSettingsTest {
 protected:
  void SetUp() override {
    ProgramSettingsTest::SetUp();
    InstallColorSchemeHook();
  }
};

// Window colour from the widget's palette, used to check whether a theme reached it.
QColor background(const QWidget* w) { return w->palette().color(QPalette::Window); }

}  // namespace

TEST_F(SettingsDialogTest, ControlsShowTheSettings) {
  // The ini holds two sections whose names differ only in case: the theme and flat grid are
  // expected from "Verbolex", and the trace flag from "VERBOLEX".
  test::writeAll(programIni(), "[Verbolex]\r\nTheme=9\r\nFlat Grid=0\r\n[VERBOLEX]\r\nTrace=1\r\n");
  TProgramSettingsDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Program Settings");
  // The list holds 18 styles; theme 9 from the ini must show as "Office 2010 Blue".
  EXPECT_EQ(dlg.MirrorStyleList->count(), 18);
  EXPECT_EQ(dlg.MirrorStyleList->currentText(), "Office 2010 Blue") << "[Verbolex] Theme";
  EXPECT_FALSE(dlg.MirrorFlatGrid->isChecked());
  EXPECT_TRUE(dlg.ClientDebug->isChecked()) << "[VERBOLEX] Trace";
  EXPECT_EQ(dlg.PctDecimals->maximum(), 9);

  // These values are set after the dialog is built and still show up after show(), so the controls
  // take their values when shown, not when constructed.
  ProgramSettingsDialogValues& v = windowSettings().dialog;
  v.MirrorStyleList = 3;
  v.PctDecimals = 4;
  v.NormEmpty2 = true;
  v.LogDictChange = false;
  v.DisplayStartup = false;
  v.CheckUpdates = true;
  v.isWindowsTempDir = false;
  v.TempDir = "/data/tmp";
  v.ZeroCells = true;
  v.ParagraphMarks = true;
  dlg.show();
  EXPECT_EQ(dlg.MirrorStyleList->currentIndex(), 3);
  EXPECT_EQ(dlg.PctDecimals->value(), 4);
  EXPECT_TRUE(dlg.NormEmpty2->isChecked());
  // The two empty-norm choices exclude each other: NormEmpty2 checked leaves NormEmpty1 unchecked.
  EXPECT_FALSE(dlg.NormEmpty1->isChecked());
  EXPECT_FALSE(dlg.LogDictChange->isChecked());
  EXPECT_FALSE(dlg.DisplayStartup->isChecked());
  EXPECT_TRUE(dlg.CheckUpdates->isChecked());
  // isWindowsTempDir false appears as the custom-folder box checked, the inverse of the stored
  // flag.
  EXPECT_TRUE(dlg.isCustomTempDir->isChecked());
  EXPECT_EQ(dlg.TempDir->text(), "/data/tmp");
  EXPECT_TRUE(dlg.ZeroCells->isChecked());
  EXPECT_TRUE(dlg.ParagraphMarks->isChecked());
  EXPECT_FALSE(dlg.IsRememberPanelSizes->isVisible());
  EXPECT_FALSE(dlg.isDebugMode->isVisible());
  EXPECT_EQ(background(&dlg), activeColors().page);
}

TEST_F(SettingsDialogTest, ControlsWriteTheSettings) {
  TProgramSettingsDlg dlg;
  dlg.show();
  ProgramSettingsDialogValues& v = windowSettings().dialog;
  // The change writes through without OK or Apply. Three decimals give PercentFormat "%3.3f%%" and
  // DecimalFormat "%3.3f", and RedisplayPending is set so shown numbers can be redrawn.
  dlg.PctDecimals->setValue(3);
  EXPECT_EQ(v.PctDecimals, 3);
  EXPECT_EQ(windowSettings().program.PercentFormat, "%3.3f%%");
  EXPECT_EQ(windowSettings().program.DecimalFormat, "%3.3f");
  EXPECT_TRUE(windowSettings().program.RedisplayPending);

  dlg.NormEmpty2->setChecked(true);
  dlg.DisableInternet->setChecked(true);
  dlg.ZeroCells->setChecked(true);
  dlg.CheckUpdates->setChecked(true);
  dlg.isCustomTempDir->setChecked(true);
  dlg.TempDir->setText("/scratch");
  EXPECT_TRUE(v.NormEmpty2);
  EXPECT_TRUE(v.DisableInternet);
  // DisableInternet also sets program.InternetDisabled, but the dialog writes nothing under
  // "Internet".
  EXPECT_TRUE(windowSettings().program.InternetDisabled);
  EXPECT_TRUE(v.ZeroCells);
  EXPECT_TRUE(v.CheckUpdates);
  EXPECT_FALSE(v.isWindowsTempDir);
  EXPECT_EQ(v.TempDir, "/scratch");
  EXPECT_FALSE(TIniFile(programIni()).ValueExists("Verbolex", "Internet"))
      << "the Internet switch is not stored by the dialog";

  // Unlike the other controls, ClientDebug writes its ini value straight away, without
  // SaveProgramSettings.
  dlg.ClientDebug->setChecked(true);
  EXPECT_TRUE(TIniFile(programIni()).ReadBool("VERBOLEX", "Trace", false));

  // Saved with the program settings.
  SaveProgramSettings(programIni());
  const TIniFile ini(programIni());
  // The ini names differ from the field names: PctDecimals is "PCT Decimals", NormEmpty2 "Empty
  // norm", ZeroCells "Zero Cells", CheckUpdates "Auto-update".
  EXPECT_EQ(ini.ReadInteger("Verbolex", "PCT Decimals", 0), 3);
  EXPECT_TRUE(ini.ReadBool("Verbolex", "Empty norm", false));
  EXPECT_TRUE(ini.ReadBool("Verbolex", "Zero Cells", false));
  EXPECT_TRUE(ini.ReadBool("Verbolex", "Auto-update", false));
}

TEST_F(SettingsDialogTest, ChoosingASchemeStoresItAndRecoloursTheWindows) {
  QWidget window;
  auto* panel = new QFrame(&window);
  auto* label = new QLabel("caption", &window);
  auto* grid = new QTableView(&window);
  int extraSteps = 0;
  // The callback counts the extra steps the theme runs for this window: one per recolour.
  RegisterThemedForm(&window, [&] { ++extraSteps; });

  TProgramSettingsDlg dlg;
  dlg.show();
  // The signal is emitted by hand because setCurrentIndex does not emit activated in Qt; activated
  // stands for the user's pick.
  Q_EMIT dlg.MirrorStyleList->activated(7);
  EXPECT_EQ(windowSettings().dialog.MirrorStyleList, 7);
  EXPECT_EQ(activeColors().scheme, 7);
  // Scheme 7 is stored as Theme and Style name under THEME in the program ini. Its style number 9
  // goes only to the maker's ini.
  EXPECT_EQ(TIniFile(programIni()).ReadInteger("THEME", "Theme", -1), 7);
  EXPECT_EQ(TIniFile(programIni()).ReadString("THEME", "Style name", ""), "Office 2007 Silver");
  EXPECT_EQ(TIniFile(programFolders().MakerIniFile).ReadInteger("THEME", "Style no", -1), 9);
  EXPECT_FALSE(TIniFile(programIni()).ValueExists("THEME", "Style no"));

  const QColor page = QColor::fromRgb(ColorSchemeEntry(7).page);
  EXPECT_EQ(background(&window), page);
  EXPECT_EQ(background(panel), page);
  // Frames get autoFillBackground so the page colour is painted; labels keep a transparent
  // background.
  EXPECT_TRUE(panel->autoFillBackground());
  EXPECT_FALSE(label->autoFillBackground()) << "labels are no panels";
  EXPECT_EQ(background(&dlg), page);
  // Grid selection uses the fixed kSelectionColor in every scheme, while gridFixed follows the
  // scheme's tab background.
  EXPECT_EQ(grid->palette().color(QPalette::Highlight), QColor::fromRgb(kSelectionColor));
  EXPECT_EQ(activeColors().gridFixed, QColor::fromRgb(ColorSchemeEntry(7).tabBackground));
  EXPECT_EQ(extraSteps, 1);

  // Flat tables re-style the grids but leave the scheme alone.
  EXPECT_FALSE(grid->showGrid());
  dlg.MirrorFlatGrid->setChecked(false);
  EXPECT_TRUE(grid->showGrid());
  EXPECT_EQ(activeColors().scheme, 7);
  EXPECT_EQ(extraSteps, 2);
}

TEST_F(SettingsDialogTest, ClosingAnnouncesAChangedTemporaryFolderOnly) {
  test::ScopedInteraction script;
  TProgramSettingsDlg dlg;
  // Programsettings1Click runs the dialog modally, so the close is queued on a zero timer that
  // fires inside that loop.
  QTimer::singleShot(0, &dlg, [&] { dlg.close(); });
  Programsettings1Click(dlg);
  // A first close with nothing changed shows no message and still writes the OPTIONS defaults:
  // default temporary folder, its path, and Display Startup on.
  EXPECT_TRUE(script->texts("message").isEmpty());
  const TIniFile ini(programIni());
  EXPECT_TRUE(ini.ReadBool("OPTIONS", "Default temporary", false));
  EXPECT_TRUE(ini.ValueExists("OPTIONS", "Temporary folder"));
  EXPECT_TRUE(ini.ReadBool("OPTIONS", "Display Startup", false));

  QTimer::singleShot(0, &dlg, [&] {
    dlg.TempDir->setText("/scratch");
    dlg.DisplayStartup->setChecked(false);
    dlg.close();
  });
  Programsettings1Click(dlg);
  // Only the changed temporary folder brings the restart notice; the Display Startup change is
  // stored without a message.
  EXPECT_EQ(script->texts("message"),
            QStringList({"Changes to the temporary folder location will only be implemented "
                         "after restarting Verbolex"}));
  EXPECT_EQ(TIniFile(programIni()).ReadString("OPTIONS", "Temporary folder", ""), "/scratch");
  EXPECT_FALSE(TIniFile(programIni()).ReadBool("OPTIONS", "Display Startup", true));
}

TEST(ColorSchemesFrm, ToggleButtonsAndGrids) {
  QWidget form;
  auto* pressed = new QToolButton(&form);
  auto* disabled = new QToolButton(&form);
  auto* released = new QToolButton(&form);
  for (QToolButton* b : {pressed, disabled, released}) b->setCheckable(true);
  pressed->setChecked(true);
  disabled->setChecked(true);
  disabled->setEnabled(false);
  // Only a checked and enabled button fills its background; a checked but disabled one stays
  // transparent.
  UpdateToggleButtonColors(&form);
  EXPECT_TRUE(pressed->autoFillBackground());
  EXPECT_FALSE(disabled->autoFillBackground()) << "pressed but disabled: transparent";
  EXPECT_FALSE(released->autoFillBackground());

  QTableView grid;
  // The second argument switches grid lines on or off.
  ApplyThemeToGrid(&grid, true);
  EXPECT_TRUE(grid.showGrid());
  ApplyThemeToGrid(&grid, false);
  EXPECT_FALSE(grid.showGrid());
  QTreeView tree(&form);
  // The theme reaches child item views such as the tree and sets their highlight to
  // kSelectionColor. The call with nullptr is expected simply to return.
  ApplyThemeToForm(&form);
  EXPECT_EQ(tree.palette().color(QPalette::Highlight), QColor::fromRgb(kSelectionColor));
  ApplyThemeToForm(nullptr);
}

// Its own suite name: ctest runs each suite of every executable under that name.
class FormControlsOfWidgets : public ProgramSettingsTest {};

TEST_F(FormControlsOfWidgets, MarkedControlsOfAFormComeBack) {
  QDialog form;
  form.setObjectName("ImportOptionsDlg");
  auto* layout = new QVBoxLayout(&form);
  // Sets the object name, which becomes the ini key, marks the widget with Tag = 1 unless told
  // otherwise, and adds it to the form.
  auto make = [&](auto* w, const char* name, bool marked = true) {
    w->setObjectName(name);
    if (marked) w->setProperty("Tag", 1);
    layout->addWidget(w);
    return w;
  };
  auto* box = make(new QCheckBox("Append"), "isAppend");
  auto* unmarked = make(new QCheckBox("Other"), "isOther", false);
  // A checkable list is stored as its checked entries in brackets, so "Beta Gamma" alone gives
  // "[Beta Gamma]".
  auto* list = make(new QListWidget, "Formats");
  for (const char* entry : {"Alpha", "Beta Gamma", "Delta"}) {
    auto* item = new QListWidgetItem(entry, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  auto* number = make(new QDoubleSpinBox, "Threshold");
  auto* edit = make(new QLineEdit, "Prefix");
  auto* colours = make(new QComboBox, "Highlight");
  // The ColorCombo property marks a colour combo; its entries carry their values as item data,
  // separate from the shown names.
  colours->setProperty("ColorCombo", true);
  colours->addItem("red", 0x0000FF);
  colours->addItem("green", 0x00FF00);
  auto* combo = make(new QComboBox, "Encoding");
  combo->addItems({"ANSI", "UTF-8", "UTF-16"});
  auto* group = make(new QGroupBox("Mode"), "Mode");
  auto* groupLayout = new QVBoxLayout(group);
  // The radio buttons are unnamed and unmarked; which one is checked is kept through the marked
  // group box around them.
  QRadioButton* modes[3];
  for (int i = 0; i < 3; ++i) groupLayout->addWidget(modes[i] = new QRadioButton(group));
  modes[0]->setChecked(true);
  auto* slider = make(new QSlider, "Level");
  slider->setRange(0, 100);
  auto* spin = make(new QSpinBox, "Lines");
  spin->setRange(0, 100);

  box->setChecked(true);
  unmarked->setChecked(true);
  list->item(1)->setCheckState(Qt::Checked);
  number->setValue(2.5);
  // Non-ASCII text checks that the value survives the round trip through the ini.
  edit->setText("Überprüfung");
  colours->setCurrentIndex(1);
  combo->setCurrentIndex(2);
  modes[2]->setChecked(true);
  slider->setValue(40);
  spin->setValue(12);
  form.resize(420, 260);
  SaveFormControls(&form);
  // The form's object name is the ini section, and the unmarked box is left out of it.
  EXPECT_FALSE(TIniFile(programIni()).ValueExists("ImportOptionsDlg", "isOther"));
  EXPECT_EQ(TIniFile(programIni()).ReadString("ImportOptionsDlg", "Formats", ""), "[Beta Gamma]");

  box->setChecked(false);
  unmarked->setChecked(false);
  list->item(1)->setCheckState(Qt::Unchecked);
  list->item(2)->setCheckState(Qt::Checked);
  number->setValue(0);
  edit->clear();
  colours->setCurrentIndex(0);
  combo->setCurrentIndex(0);
  modes[0]->setChecked(true);
  slider->setValue(0);
  spin->setValue(0);
  // Width and Height are appended after the form's section, which the test expects to be the
  // file's last, so loading should resize the form to 500 x 300.
  test::writeAll(programIni(), test::readAll(programIni()) + "Width=500\r\nHeight=300\r\n");
  LoadFormControls(&form);
  EXPECT_TRUE(box->isChecked());
  EXPECT_FALSE(unmarked->isChecked());
  EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
  EXPECT_DOUBLE_EQ(number->value(), 2.5);
  EXPECT_EQ(edit->text(), "Überprüfung");
  EXPECT_EQ(colours->currentIndex(), 1);
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_TRUE(modes[2]->isChecked());
  EXPECT_EQ(slider->value(), 40);
  EXPECT_EQ(spin->value(), 12);
  EXPECT_EQ(form.size(), QSize(500, 300));
}
