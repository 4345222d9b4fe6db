// The "Extraction Settings" window offscreen: what shows and what is enabled as
// the choices change, and that every change reaches the settings at once.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/Phrases.h"

namespace vx {
namespace {

TEST(ExtractionSettingsDlg, EnablingRules) {
  test::ScopedInteraction ui;
  extractionSettings() = TExtractionSettings();
  TExtractionSettingsDlg dlg;
  dlg.show();
  // Factor analysis: no seed controls.
  EXPECT_TRUE(dlg.isFA->isChecked());
  EXPECT_FALSE(dlg.Panel1->isVisible());
  EXPECT_FALSE(dlg.SeedLbl->isVisible());
  // NMF with a fixed seed: the seed box is enabled, filled at once, and can be redrawn.
  dlg.isNNMF->setChecked(true);
  EXPECT_TRUE(extractionSettings().isNNMF);
  EXPECT_TRUE(dlg.Panel1->isVisible());
  EXPECT_FALSE(dlg.SeedValue->isEnabled());
  EXPECT_FALSE(dlg.GenerateSeedBtn->isVisible());
  extractionSettings().SeedValue.clear();
  dlg.isFixedSeed->setChecked(true);
  EXPECT_TRUE(dlg.SeedValue->isEnabled());
  EXPECT_TRUE(dlg.GenerateSeedBtn->isVisible());
  const QString first = dlg.SeedValue->text();
  EXPECT_FALSE(first.isEmpty());
  dlg.GenerateSeedBtn->click();
  EXPECT_NE(dlg.SeedValue->text(), first);
  EXPECT_EQ(extractionSettings().SeedValue, dlg.SeedValue->text());
  // Window size only for "Window of words"; n only for the two n-word choices.
  EXPECT_FALSE(dlg.NbWords->isVisible());
  dlg.SegmentBy->setCurrentIndex(3);
  EXPECT_TRUE(dlg.NbWords->isVisible());
  EXPECT_TRUE(dlg.NbWordsLbl->isVisible());
  EXPECT_EQ(extractionSettings().SegmentBy, 3);
  EXPECT_FALSE(dlg.MinTopicWords->isVisible());
  dlg.nbTopicWords->setCurrentIndex(1);
  EXPECT_TRUE(dlg.MinTopicWords->isVisible());
  EXPECT_TRUE(dlg.Label17->isVisible());
  // Enrichment off disables the misspelling check without changing it.
  dlg.isTopicEnrichment->setChecked(false);
  EXPECT_FALSE(dlg.isTopicMisspellings->isEnabled());
  EXPECT_TRUE(dlg.isTopicMisspellings->isChecked());
  // Loading below 0.2 shows red.
  dlg.MinWeightSpin->setValue(0.19);
  EXPECT_TRUE(dlg.MinWeightSpin->styleSheet().contains("255, 0, 0"));
  dlg.MinWeightSpin->setValue(0.2);
  EXPECT_TRUE(dlg.MinWeightSpin->styleSheet().isEmpty());
  EXPECT_DOUBLE_EQ(extractionSettings().MinWeightSpin, 0.2);
  // Highlighting only while suggestions are kept; the phrase bounds follow each other.
  dlg.isRemoveSuggestions->setChecked(true);
  EXPECT_FALSE(dlg.isHighlightSuggestions->isEnabled());
  dlg.MinWords->setValue(4);
  EXPECT_EQ(dlg.MaxWords->minimum(), 4);
  EXPECT_EQ(extractionSettings().MinWords, 4);
}

TEST(ExtractionSettingsDlg, HiddenPhrasesAndOpeningOnAPage) {
  test::ScopedInteraction ui;
  extractionSettings() = TExtractionSettings();
  phraseSearch().IgnoredPhrases.Clear();
  TExtractionSettingsDlg dlg;
  ui->inputs.push_back(QStringLiteral("good day\n   \nbad day"));
  dlg.RemovedPhrasesBtn->click();
  EXPECT_EQ(phraseSearch().IgnoredPhrases.Count(), 2);
  EXPECT_EQ(dlg.RemovedPhrasesBtn->text(), "Hidden phrases (2)");
  ui->inputs.push_back(QStringLiteral("  \n"));
  dlg.RemovedPhrasesBtn->click();
  EXPECT_EQ(phraseSearch().IgnoredPhrases.Count(), 0);
  EXPECT_EQ(dlg.RemovedPhrasesBtn->text(), "Hidden phrases");

  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_EQ(dlg.Notebook->currentIndex(), PageTopics);
    dlg.OkBtn->click();
  });
  EXPECT_EQ(ShowExtractionSettings(PageTopics), QDialog::Accepted);
}

}  // namespace
}  // namespace vx
