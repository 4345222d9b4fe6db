// "Tag Cloud Options" and the word cloud window, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "charts/TagOptionsFrm.h"
#include "charts/twWordCloudFrm.h"
#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Each test gets a fresh settings file and a 500×360 view holding the same six words.
class TagOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts without a "TAG CLOUD" section.
    programFolders().ProgramIniFile = QDir::home().filePath("verbolex.ini");
    QFile::remove(programFolders().ProgramIniFile);
    view_.resize(500, 360);
    // A fixed seed makes the random layout repeat from run to run.
    view_.cloud().SetRandomSeed(3);
    // The weights are 10 plus the word's length.
    for (const char* w : {"Elizabeth", "Darcy", "Bingley", "Jane", "Lydia", "Wickham"})
      view_.cloud().AddWord(w, 10 + int(qstrlen(w)));
  }
  static QString section(const char* key) { return ReadIniString("TAG CLOUD", key, "<none>"); }
  test::ScopedInteraction script_;
  TtwWordCloudView view_;
};

TEST_F(TagOptionsTest, FirstStartGivesPaletteEllipseCentreShadowAndMulticolor) {
  TTagOptionsDlg dialog;
  // While it exists, the dialog is the one that TagOptionsDlg() returns.
  EXPECT_EQ(TagOptionsDlg(), &dialog);
  EXPECT_EQ(dialog.windowTitle(), "Tag Cloud Options");
  EXPECT_TRUE(dialog.isColorEach->isChecked());
  EXPECT_TRUE(dialog.isEllipse->isChecked());
  EXPECT_TRUE(dialog.isFromCenter->isChecked());
  EXPECT_TRUE(dialog.isShadow->isChecked());
  EXPECT_FALSE(dialog.MoreOptionsBtn->isVisibleTo(&dialog));
  const TagCloudSettings s = dialog.Settings();
  EXPECT_EQ(s.palette, 12);
  EXPECT_EQ(s.colorScheme, 0);
  EXPECT_EQ(s.startColor, 0x0000FF);  // red
  EXPECT_EQ(s.midColor, 0xFF0000);    // blue
  EXPECT_EQ(s.endColor, 0x00FF00);    // green
  EXPECT_TRUE(s.isMiddle);

  view_.cloud().Palette = cpWarm;
  // ReadSettings applies the dialog's shape, start, shadow and gradient to the cloud but leaves
  // the cloud's palette as it was.
  dialog.ReadSettings(&view_);
  const TtwWordCloud& cloud = view_.cloud();
  EXPECT_TRUE(cloud.UsePalette);
  EXPECT_EQ(cloud.Palette, cpWarm);  // the cloud keeps its own palette
  EXPECT_EQ(cloud.CloudShape, csEllipse);
  EXPECT_TRUE(cloud.PlaceWordAtCenter);
  EXPECT_TRUE(cloud.Shadow());
  EXPECT_EQ(cloud.Gradient.MiddleColor, 0xFF0000);
  // All six words find a place in the view.
  EXPECT_EQ(cloud.CountVisibleWords(), 6);
}

TEST_F(TagOptionsTest, WarmSchemeIsSavedAsCustomWithItsColours) {
  {
    TTagOptionsDlg dialog;
    dialog.ReadSettings(&view_);
    dialog.SetTarget(&view_);
    // Picking scheme 1 switches to a gradient. The combo then moves to kCustomColorScheme, and
    // that is what gets stored.
    dialog.ColorScheme->setCurrentIndex(1);
    dialog.ColorSchemeChange();
    EXPECT_TRUE(dialog.isGradient->isChecked());
    EXPECT_EQ(dialog.ColorScheme->currentIndex(), kCustomColorScheme);
    const TtwWordCloud& cloud = view_.cloud();
    EXPECT_FALSE(cloud.UsePalette);
    // The gradient from the scheme has only start and end colours, so the middle colour is clNone.
    EXPECT_EQ(cloud.Gradient.StartColor, 0x8DE9F3);
    EXPECT_EQ(cloud.Gradient.EndColor, 0x0000FF);
    EXPECT_EQ(cloud.Gradient.MiddleColor, clNone);
  }  // written when the dialog goes
  EXPECT_EQ(section("Color Scheme"), "4");
  EXPECT_EQ(section("Start color"), QString::number(0x8DE9F3));
  EXPECT_EQ(section("End color"), QString::number(0x0000FF));
  EXPECT_EQ(section("Mid color"), QString::number(clNone));
  EXPECT_EQ(section("Color Each"), "0");

  // A new dialog reads the gradient choice back from the file.
  TTagOptionsDlg again;
  EXPECT_TRUE(again.isGradient->isChecked());
  again.ReadSettings(&view_);
  EXPECT_FALSE(view_.cloud().UsePalette);
  EXPECT_EQ(view_.cloud().Gradient.StartColor, 0x8DE9F3);
}

TEST_F(TagOptionsTest, ShadowRepaintsWhileShapeAndStartLayOutAgain) {
  TTagOptionsDlg dialog;
  dialog.ReadSettings(&view_);
  dialog.SetTarget(&view_);
  TtwWordCloud& cloud = view_.cloud();
  const CloudRect marker{1, 1, 2, 2};
  cloud.Word(0).SetBoundsRect(marker);  // a layout would move it

  // Turning the shadow off only repaints: the marker rectangle stays where it was put.
  dialog.isShadow->click();
  EXPECT_FALSE(cloud.Shadow());
  EXPECT_EQ(cloud.Word(0).BoundsRect(), marker);

  // A new shape lays the words out again and keeps the shadow off.
  dialog.isRectangular->click();
  EXPECT_EQ(cloud.CloudShape, csRectangle);
  EXPECT_NE(cloud.Word(0).BoundsRect(), marker);
  EXPECT_FALSE(cloud.Shadow());

  cloud.Word(0).SetBoundsRect(marker);
  // A random start also lays the words out again.
  dialog.isRandom->click();
  EXPECT_FALSE(cloud.PlaceWordAtCenter);
  EXPECT_NE(cloud.Word(0).BoundsRect(), marker);

  // The palette combo's index is the palette value itself, so cpMetro selects the Metro palette.
  dialog.ColorPalette->setCurrentIndex(cpMetro);
  dialog.ColorPaletteChange();
  EXPECT_EQ(cloud.Palette, cpMetro);
}

TEST_F(TagOptionsTest, ChosenFontReachesTheNextLayoutAndTheNextStart) {
  {
    TTagOptionsDlg dialog;
    dialog.SetTarget(&view_);
    int offeredSize = 0;
    // Replaces the font dialog: the first call is offered a size of 16, and returning true accepts
    // the changed font.
    dialog.chooseFont = [&offeredSize](FontSpec& font) {
      offeredSize = font.size;
      font.name = "Liberation Serif";
      font.bold = true;
      return true;
    };
    dialog.ChangeFont->click();
    EXPECT_EQ(offeredSize, 16);
    EXPECT_EQ(view_.cloud().Font.name, "Liberation Serif");
    // The label shows the name with a leading space and " Bold" added for a bold font.
    EXPECT_EQ(dialog.Label3->text(), " Liberation Serif Bold");
  }
  // The font is written to the TAG CLOUD section when the dialog is destroyed, and a new dialog
  // loads it.
  EXPECT_TRUE(section("Font").contains("Liberation Serif"));
  TTagOptionsDlg again;
  EXPECT_EQ(again.Settings().font.name, "Liberation Serif");
  EXPECT_EQ(again.Label3->text(), " Liberation Serif Bold");
}

TEST_F(TagOptionsTest, WindowShowsWordsRemovesTheSelectedOneAndCopies) {
  TTagOptionsDlg options;
  TWordCloudWindow window;
  window.WCloud->cloud().SetRandomSeed(5);
  window.show();
  QStringList words;
  std::vector<int> weights;
  // 250 words weighted 1000 down to 751, plus an empty word of weight 5 and a word of weight 0.
  for (int i = 0; i < 250; ++i) {
    words << QString("w%1").arg(i);
    weights.push_back(1000 - i);
  }
  words << ""
        << "nothing";
  weights.push_back(5);
  weights.push_back(0);
  window.ShowWords(words, weights);
  TtwWordCloud& cloud = window.WCloud->cloud();
  EXPECT_EQ(cloud.WordCount(), 200);  // the heaviest 200, empty and zero left out
  EXPECT_GT(cloud.CountVisibleWords(), 0);
  // The window lays out the cloud at a coverage of 90.
  EXPECT_EQ(cloud.Coverage(), 90);
  // Nothing is selected yet, so the exclude button is off.
  EXPECT_FALSE(window.ExcludeBtn->isEnabled());

  const CloudRect b = cloud.Word(0).BoundsRect();
  // A press one pixel inside the first word's bounds selects that word.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(b.left + 1, b.top + 1),
                    QPointF(b.left + 1, b.top + 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.WCloud, &press);
  ASSERT_NE(cloud.SelectedWord(), nullptr);
  EXPECT_TRUE(window.ExcludeBtn->isEnabled());
  const QString removed = cloud.SelectedWord()->Text();
  window.ExcludeBtn->click();
  EXPECT_EQ(cloud.WordCount(), 199);
  // Only the selected word is removed.
  for (int i = 0; i < cloud.WordCount(); ++i) EXPECT_NE(cloud.Word(i).Text(), removed);

  window.CopyAsBitmap->trigger();
  // The bitmap copy is the size of the cloud view.
  EXPECT_EQ(QApplication::clipboard()->image().size(), window.WCloud->size());
  window.CopyAsMetafile->trigger();
  // The other copy puts SVG data on the clipboard as "image/svg+xml".
  EXPECT_TRUE(QApplication::clipboard()->mimeData()->data("image/svg+xml").contains("<svg"));

  // Without an open project the report page is refused with a message.
  window.AppendChart2->click();
  EXPECT_EQ(script_->texts("error").size(), 1);
}

}  // namespace
}  // namespace vx
