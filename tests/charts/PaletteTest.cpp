// The palette dialogs and the custom palettes of "PALETTE", offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>

#include "ScriptedInteraction.h"
#include "charts/PaletteFrm.h"
#include "charts/twWordCloudFrm.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Stands in for a chart by keeping the palette index and the colour-each flag in plain fields and
// counting Repaint calls. The dialog's effect can then be read back without drawing anything. The
// index starts at 3 so that a test which sets 0 can see the change.
class FakeChart : public ChartPaletteTarget {
 public:
  int index = 3;
  bool each = false;
  int repaints = 0;
  int PaletteIndex() const override { return index; }
  void SetPaletteIndex(int i) override { index = i; }
  bool ColorEachPoint() const override { return each; }
  void SetColorEachPoint(bool on) override { each = on; }
  void Repaint() override { ++repaints; }
};

class PaletteTest : public ::testing::Test {
 protected:
  // Points the settings file at a fresh path under the home folder, deletes it and clears the
  // custom colours. Every test therefore begins like a first start, with no PALETTE section.
  void SetUp() override {
    programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
    QFile::remove(programFolders().ProgramIniFile);
    SetCustomColor({});
  }
  // Reads the key names straight from the file on disk, so it only sees what a dialog has already
  // written, not colours held in memory.
  static QStringList paletteKeys() {
    return TIniFile(programFolders().ProgramIniFile).ReadSection("PALETTE");
  }
  // Scripted prompts: queued inputs and answers are consumed in order by the dialogs, and shown
  // messages are recorded by kind, such as "error" or "question".
  test::ScopedInteraction script_;
};

// Just building the custom dialog writes the built-in colours as keys Custom-1 to Custom-20 and
// loads them as the current custom colours.
TEST_F(PaletteTest, FirstStartStoresTheBuiltInColoursAsCustom) {
  TCustomPaletteDlg custom;
  QStringList expected;
  for (int i = 1; i <= 20; ++i) expected << QString("Custom-%1").arg(i);
  EXPECT_EQ(paletteKeys(), expected);
  EXPECT_EQ(custom.CustomName->itemText(0), "Custom");
  EXPECT_EQ(CustomColors().size(), 20u);
  EXPECT_EQ(CustomColors()[0], 0x67B037);
  EXPECT_EQ(CurrentCustomPaletteName(), "Custom");
}

TEST_F(PaletteTest, FewerColoursDeleteTheKeysAbove) {
  TCustomPaletteDlg custom;
  // Cutting the count to 5 and saving must remove Custom-6 to Custom-20, not leave them behind.
  // The in-memory colours change only on Apply, which the last check confirms.
  custom.NbColors->setValue(5);
  custom.SaveClick();
  EXPECT_EQ(paletteKeys().size(), 5);
  EXPECT_EQ(paletteKeys().last(), "Custom-5");
  custom.ApplyClick();
  EXPECT_EQ(CustomColors().size(), 5u);
}

TEST_F(PaletteTest, NewPaletteSavedLoadedAndDeleted) {
  TCustomPaletteDlg custom;
  // The queued text answers the name prompt that NewBtn raises.
  script_->inputs.push_back("Warm tones");
  // Replaces the colour picker: returning true accepts the colour written into c.
  custom.chooseColor = [](TColor& c) {
    c = 0x0000FF;
    return true;
  };
  custom.NewBtn->click();
  EXPECT_EQ(custom.CustomName->currentText(), "Warm tones");
  // Clicking swatch 0 runs chooseColor, so slot 0 becomes 0x0000FF and the palette is marked as
  // modified until it is saved.
  custom.Color[0]->click();
  EXPECT_TRUE(custom.Modified());
  custom.NbColors->setValue(3);
  custom.SaveBtn->click();
  EXPECT_FALSE(custom.Modified());
  EXPECT_EQ(StoredPaletteNames(), (QStringList{"Custom", "Warm tones"}));
  // The panels start as the built-in colours so only the loaded slots change. The return value is
  // the number of colours read, here the 3 that were saved.
  CustomPanels panels = BuiltInCustomColors();
  EXPECT_EQ(LoadCustomPalette("Warm tones", panels), 3);
  EXPECT_EQ(panels[0], 0x0000FF);

  // A name with no stored colours loads one colour; a name that would break the file is refused.
  EXPECT_EQ(LoadCustomPalette("Nothing", panels), 1);
  script_->inputs.push_back("bad=name");
  custom.NewBtn->click();
  // Exactly one error message is shown for the refused name, and the name never reaches the list.
  EXPECT_EQ(script_->texts("error").size(), 1);
  EXPECT_EQ(custom.CustomName->findText("bad=name"), -1);
  // Brackets, line breaks and the empty name are refused as well as '='.
  for (const char* name : {"", "a[b", "c]", "line\nbreak"})
    EXPECT_FALSE(ValidPaletteName(name)) << name;

  // The queued yes confirms the delete question. The list then falls back to the palette named
  // "Custom".
  script_->answers.push_back(mrYes);
  custom.DeleteBtn->click();
  EXPECT_EQ(StoredPaletteNames(), QStringList{"Custom"});
  EXPECT_EQ(custom.CustomName->currentText(), "Custom");
}

TEST_F(PaletteTest, ClosingAModifiedPaletteAsksToSave) {
  TCustomPaletteDlg custom;
  custom.chooseColor = [](TColor& c) {
    c = 0x123456;
    return true;
  };
  custom.Color[1]->click();
  // The answer is queued before reject(), because closing with unsaved changes asks a question
  // first. Answering yes saves the palette to the file.
  script_->answers.push_back(mrYes);
  custom.reject();
  EXPECT_TRUE(script_->texts("question")
                  .contains("Do you want to save modificiation to the current palette?"));
  // The panels are zeroed, so slot 1 can only hold 0x123456 if it was read from the file.
  CustomPanels panels{};
  LoadCustomPalette("Custom", panels);
  EXPECT_EQ(panels[1], 0x123456);
}

TEST_F(PaletteTest, ChartPaletteFollowsTheChoiceAndTheCustomColours) {
  TCustomPaletteDlg custom;
  TColorPaletteDlg dialog;
  // The preview chart's slice count for each of the 21 list items, in list order. SelectCustomBtn
  // stays off for all of them but is on for kCustomPaletteItem, so that item lies outside 0 to 20.
  const int counts[] = {22, 11, 14, 8, 12, 9,  14, 25, 13, 16, 15,
                        15, 12, 8,  8, 4,  10, 12, 15, 12, 12};
  for (int item = 0; item < 21; ++item) {
    dialog.ColorPalette->setCurrentIndex(item);
    dialog.ApplyChoice();
    EXPECT_EQ(dialog.Chart1->SliceCount(), counts[item]) << item;
    EXPECT_FALSE(dialog.SelectCustomBtn->isEnabled());
  }

  FakeChart chart;
  chart.index = 0;
  int shown = 0;
  // Replaces the modal loop: it counts each opening and accepts at once.
  dialog.showModal = [&shown](QDialog&) {
    ++shown;
    return int(QDialog::Accepted);
  };
  // A chart with palette index 0 is shown on the custom item. The chart's index is left at 0, but
  // the chart is repainted.
  dialog.SetPalette(&chart, 4);
  EXPECT_EQ(dialog.ColorPalette->currentIndex(), kCustomPaletteItem);
  EXPECT_TRUE(dialog.SelectCustomBtn->isEnabled());
  EXPECT_TRUE(dialog.isColorEach->isVisibleTo(&dialog));
  EXPECT_EQ(chart.index, 0);
  EXPECT_GT(chart.repaints, 0);
  // The chart follows later "Apply" of the custom dialog.
  custom.NbColors->setValue(2);
  custom.ApplyClick();
  // After the custom dialog applies 2 colours, ChartPaletteColor(0, 2) gives the first built-in
  // custom colour. This shows the chart palette reads the current custom list rather than a copy
  // taken when the dialog opened.
  EXPECT_EQ(ChartPaletteColor(chart.index, 2), ColorOf(BuiltInCustomColors()[0]));

  // Clicking the check box writes straight through to the chart's colour-each flag.
  dialog.isColorEach->click();
  EXPECT_TRUE(chart.each);
  // In the two cases here the list item is the chart index minus one: index 11 shows as item 10,
  // and picking item 3 stores index 4.
  chart.index = 11;  // "Vista"
  dialog.SetPalette(&chart, 1, true);
  EXPECT_FALSE(dialog.isColorEach->isVisibleTo(&dialog));  // a pie is shown
  EXPECT_EQ(dialog.ColorPalette->currentIndex(), 10);
  dialog.ColorPalette->setCurrentIndex(3);
  dialog.ApplyChoice();
  EXPECT_EQ(chart.index, 4);
  // Each SetPalette call opened the dialog once.
  EXPECT_EQ(shown, 2);
}

TEST_F(PaletteTest, WordCloudGetsANamedPaletteOrTheCustomColours) {
  TCustomPaletteDlg custom;
  TColorPaletteDlg dialog;
  TtwWordCloudView view;
  int item = 10;
  // Acts as the user inside the modal loop: it selects the item and applies it. The item variable
  // is captured by reference so the second call can pick another entry.
  dialog.showModal = [&item](QDialog& d) {
    static_cast<TColorPaletteDlg&>(d).ColorPalette->setCurrentIndex(item);
    static_cast<TColorPaletteDlg&>(d).ApplyChoice();
    return int(QDialog::Accepted);
  };
  dialog.SetWordClouldPalette(&view);
  EXPECT_EQ(view.cloud().Palette, cpWindowsVista);
  EXPECT_FALSE(dialog.isColorEach->isVisibleTo(&dialog));
  item = kCustomPaletteItem;
  dialog.SetWordClouldPalette(&view);
  EXPECT_EQ(view.cloud().Palette, cpCustom);
  // The custom palette used by the cloud holds the 20 built-in colours that the custom dialog
  // stored at first start.
  EXPECT_EQ(PaletteColors(cpCustom).size(), 20u);
}

TEST_F(PaletteTest, ClusterPaletteRedrawsTheWindowBeforeItCloses) {
  // A stored cluster palette of 4 is seen both by ClusterPaletteIndex and by the dialog's initial
  // selection.
  WriteIniInteger("CLUSTER", "Palette", 4);
  auto dialog = std::make_unique<TClusterPaletteDlg>();
  EXPECT_EQ(ClusterPaletteIndex(), 4);
  EXPECT_EQ(dialog->ColorPalette->currentIndex(), 4);
  std::vector<QString> calls;
  bool silhouette = false;
  // The hooks replace the window actions, and each one records its name so that both the calls and
  // their order can be checked.
  ClusterPaletteHooks& h = clusterPaletteHooks();
  h.windowExists = [] { return true; };
  h.redrawDendrogram = [&calls] { calls.push_back("dendrogram"); };
  h.recolourMaps = [&calls] { calls.push_back("maps"); };
  h.silhouetteVisible = [&silhouette] { return silhouette; };
  h.recomputeSilhouette = [&calls] { calls.push_back("silhouette"); };
  dialog->showModal = [&](QDialog& d) {
    auto& self = static_cast<TClusterPaletteDlg&>(d);
    self.ColorPalette->setCurrentIndex(15);
    self.ApplyChoice();
    // Two dendrogram-and-maps pairs have been recorded by the time the first apply returns. The
    // silhouette is left out while it is hidden.
    EXPECT_EQ(calls, (std::vector<QString>{"dendrogram", "maps", "dendrogram", "maps"}));
    // Once the silhouette is visible, the next apply also recomputes it, and that is the last call
    // recorded.
    silhouette = true;
    self.ApplyChoice();
    return int(QDialog::Accepted);
  };
  int index = 2;
  calls.clear();
  dialog->SetPalette(index);
  // SetPalette writes the chosen index back through its reference parameter, replacing the 2
  // passed in.
  EXPECT_EQ(index, 15);
  EXPECT_EQ(calls.back(), "silhouette");
  EXPECT_EQ(ClusterPaletteColor(4), ColorOf(PaletteColors(cpOnBlack)[0]));
  // Destroying the dialog writes "Palette" and "Single color" to the CLUSTER section.
  dialog.reset();  // written at exit
  EXPECT_EQ(ReadIniInteger("CLUSTER", "Palette", -1), 15);
  EXPECT_EQ(ReadIniInteger("CLUSTER", "Single color", -1), 0x4A4A4A);
  // The hooks are reset because the lambdas capture this test's locals by reference, which are
  // gone once the test ends.
  h = ClusterPaletteHooks{};
}

}  // namespace
}  // namespace vx
