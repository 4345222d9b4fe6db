// The "Extraction Settings" window offscreen: what shows and what is enabled as
// the choices change, and that every change reaches the settings at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/NamedEntities.h"
#include "frequencies/Phrases.h"
#include "services/ProgramState.h"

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

// A click on the dictionary names or their caption opens the chooser; the names are read
// again after it.
TEST(ExtractionSettingsDlg, DictionaryNamesOpenTheChooser) {
  test::ScopedInteraction ui;
  textSettings().DictionaryList = {"en_US.adm"};
  TExtractionSettingsDlg dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.Label3->text(), " en_US");
  int opened = 0;
  chooseSpellingDictionaryHook() = [&] {
    ++opened;
    textSettings().DictionaryList = {"en_US.adm", "fr_FR.ADM"};
  };
  const auto click = [](QWidget* w) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  };
  click(dlg.Label3);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(dlg.Label3->text(), " en_US,  fr_FR");
  click(dlg.findChild<QLabel*>("Label4"));
  EXPECT_EQ(opened, 2);
  chooseSpellingDictionaryHook() = nullptr;
  textSettings().DictionaryList.clear();
}

// Raising "Min total frequency:" drops the entities found less often from the shown grid;
// above every total no row is left.
TEST(ExtractionSettingsDlg, EntityMinimumFiltersTheEntityRows) {
  test::ScopedInteraction ui;
  extractionSettings() = TExtractionSettings();
  NamedEntityExtraction& entities = namedEntities();
  entities.Rows = {{"Paris", "PARIS", 5, 4}, {"Rome", "ROME", 4, 3}, {"Oslo", "OSLO", 2, 1}};
  int shown = 0;
  entities.gridFilled = [&] { ++shown; };
  TExtractionSettingsDlg dlg;
  dlg.NEMinFreq->setValue(4);
  EXPECT_EQ(extractionSettings().NEMinFreq, 4);
  ASSERT_EQ(entities.Rows.size(), 2u);
  EXPECT_EQ(entities.Rows[1].entity, "Rome");
  EXPECT_EQ(shown, 1);
  dlg.NEMinFreq->setValue(2);  // lowering brings nothing back
  EXPECT_EQ(entities.Rows.size(), 2u);
  EXPECT_EQ(shown, 1);
  dlg.NEMinFreq->setValue(6);
  EXPECT_TRUE(entities.Rows.empty());
  EXPECT_EQ(shown, 2);
  entities.gridFilled = nullptr;
}

}  // namespace
}  // namespace vx
