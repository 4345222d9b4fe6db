// The look of the map charts and "Chart Options", offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "charts/ChartEditorFrm.h"
#include "charts/OpChartFrm.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {
namespace {

class MapChartOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's ini file is pointed at a file in the home folder and deleted, so every read in
    // these tests falls back to a default until a test writes a key itself.
    programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
    QFile::remove(programFolders().ProgramIniFile);
    for (const QString& chart : MapChartNames()) {
      // Each named map chart gets a default style, so edits made by one test never carry over into
      // the next.
      MapChartStyleOf(chart) = MapChartStyle{};
      MapChartStyleOf(chart);  // names it again
    }
    // The bubble-button and redraw callbacks go back to their defaults both here and in TearDown,
    // so lambdas that capture a test's locals cannot outlive that test.
    mapChartHooks() = MapChartHooks{};
  }
  void TearDown() override { mapChartHooks() = MapChartHooks{}; }
};

// Series keys go to a section named "<chart>_<series>" and chart-wide keys to "<chart>". An
// integer is stored as its decimal text, so point style 9 reads back as "9".
TEST_F(MapChartOptionsTest, EveryKeyRoundTripsAndMissingKeysKeepTheChartsValue) {
  MapChartStyle style = MapChartStyleOf("Chart1");
  MapSeriesStyle& s = style.series[1];
  s.marksTransparent = false;
  s.marksBackground = 0x00FFFF;
  s.marksFrame = true;
  s.markGap = 12;
  s.pointVisible = false;
  s.pointStyle = 9;
  s.point3D = true;
  s.gradient = false;
  s.pointSize = 17;
  s.marksFont.name = "Liberation Serif";
  s.marksFont.setSize(14);
  s.transparency = 45;
  style.background = 0x112233;
  style.wallVisible = true;
  style.wallTransparent = false;
  style.wall3D = true;
  style.showTitle = true;
  style.title = QString::fromUtf8("Carte des mots – été");
  style.titleFont.italic = true;
  style.bubbleSize = 35;
  style.transparency = 60;
  WriteMapChartStyle(style, 1);
  EXPECT_EQ(ReadIniString("Chart1_1", "Point style", ""), "9");
  EXPECT_EQ(ReadIniString("Chart1", "Bubble size", ""), "35");

  // Reading into a fresh copy of the chart's current style and then comparing whole structs shows
  // that every field written above comes back unchanged, including the UTF-8 title and the font.
  MapChartStyle back = MapChartStyleOf("Chart1");
  ReadMapChartStyle(back, 1);
  EXPECT_EQ(back, style);

  // Series 0 has no keys yet: the chart's values stay.
  MapChartStyle other = back;
  other.series[0].pointSize = 7;
  // No "Chart1_0" section was ever written, so each series-0 field keeps the value it had before
  // the read, here the hand-set 7.
  ReadMapChartStyle(other, 0);
  EXPECT_EQ(other.series[0].pointSize, 7);
}

// Combo-box positions are not the library's point-style numbers. Position 4 maps to 7, positions 5
// to 8 map to 8, 10, 11 and 12, and the last two positions map to 15 and then 14. The name list
// has one entry per position.
TEST_F(MapChartOptionsTest, PointStylePositionsMapToTheLibraryNumbers) {
  const int expected[] = {0, 1, 2, 3, 7, 8, 10, 11, 12, 15, 14};
  for (int p = 0; p <= 10; ++p) EXPECT_EQ(PointStyleLibraryCode(p), expected[p]) << p;
  EXPECT_EQ(PointStyleNames().size(), 11);
}

// Building the dialog applies the looks already stored in the ini, so keys written before
// construction show up in the chart styles with no call in between. Construction also registers
// the dialog as the one OpChartDlg returns.
TEST_F(MapChartOptionsTest, StartAppliesStoredLooksAndTheDialogEditsTheCurrentChart) {
  WriteIniInteger("Chart2_1", "Point size", 21);
  WriteIniInteger("TopicChart1", "Bubble size", 44);
  TOpChartDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "Chart Options");
  EXPECT_EQ(OpChartDlg(), &dialog);
  EXPECT_EQ(MapChartStyleOf("Chart2").series[1].pointSize, 21);
  EXPECT_EQ(MapChartStyleOf("TopicChart1").bubbleSize, 44);
  // "Advanced chart editing" closes the dialog with the code that asks for the editor.
  EXPECT_TRUE(dialog.Button1->isVisibleTo(&dialog));
  // open() starts the dialog as a modal session, so the click below can end it and leave a result
  // code to check.
  dialog.open();
  dialog.Button1->click();
  EXPECT_EQ(dialog.result(), kAdvancedChartEditing);

  dialog.LoadChartSetting("Chart2");
  // A chart without the bubble button down shows point size but hides transparency and bubble
  // size.
  EXPECT_FALSE(dialog.Transparency->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.TransparencyLabel->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.PointerSize->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.BubbleSize->isVisibleTo(&dialog));

  // The bubble series is edited while the chart's bubble button is down.
  std::vector<QString> redrawn;
  // Only TopicChart1 reports its bubble button as down, so loading it selects series 1 and shows
  // the bubble-only controls. Each redraw request is recorded by chart name.
  mapChartHooks().bubbleButtonDown = [](const QString& chart) { return chart == "TopicChart1"; };
  mapChartHooks().redraw = [&redrawn](const QString& chart) { redrawn.push_back(chart); };
  dialog.LoadChartSetting("TopicChart1");
  EXPECT_EQ(dialog.CurrentSeries(), 1);
  EXPECT_TRUE(dialog.Transparency->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.BubbleSize->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.BubbleSize->value(), 44);
  dialog.PointStyle->setCurrentIndex(4);
  dialog.TitleText->setText("Topics");
  // setText does not emit textEdited, so the signal is raised by hand to reach the handler that
  // copies the title into the chart style.
  dialog.TitleText->textEdited("Topics");
  dialog.MarksFrameVisible->setChecked(true);  // labels redraw the topic map
  // Point style and title edits update the style without a redraw. Only the mark-frame change asks
  // for one, so exactly one entry is recorded.
  EXPECT_EQ(redrawn, std::vector<QString>{"TopicChart1"});
  EXPECT_EQ(MapChartStyleOf("TopicChart1").series[1].pointStyle, 4);
  EXPECT_EQ(MapChartStyleOf("TopicChart1").title, "Topics");

  // Closing keeps the current chart's look.
  dialog.reject();
  EXPECT_EQ(ReadIniString("TopicChart1_1", "Point style", ""), "4");
  EXPECT_EQ(ReadIniString("TopicChart1", "Title", ""), "Topics");
  EXPECT_EQ(ReadIniString("TopicChart1_1", "Mark frame", ""), "1");
}

}  // namespace
}  // namespace vx
