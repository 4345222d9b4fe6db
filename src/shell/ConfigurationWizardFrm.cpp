/*
 * Implements the project configuration dialog. The first time it is shown, it samples the chosen
 * text variables and estimates a minimum phrase frequency, a "MinStat" value and a topic count. It
 * also guesses the language of the sample. OK loads the chosen language's exclusion list and sets
 * each Text Processing option through its change hook. It then sets the extraction settings,
 * switches to Explorer mode and runs the phrase search. Once wizardState().WizardPrepared is set,
 * showing the dialog again skips the preparation.
 */
#include "shell/ConfigurationWizardFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dictionaries/CategorizationModel.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/Phrases.h"
#include "run/RunState.h"
#include "services/ListFiles.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/UserInteraction.h"
#include "shell/FormRegistry.h"
#include "shell/ListEditingFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/VariableChoice.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Sets one Text Processing option the way its control would, so that its
// change handler runs.
template <class F>
void setOption(const QString& name, F change) {
  // The setting is stored before the hook runs, so the handler named by `name` already sees the
  // new value.
  change(textSettings());
  CallHook(mainWindowHooks().OptionChanged, name);
}

}  // namespace

TConfigurationWizardDlg::TConfigurationWizardDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConfigurationWizardDlg"));
  setWindowTitle(tr("Project configuration"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  LanguageList = new QComboBox(this);
  LanguageList->setObjectName(QStringLiteral("LanguageList"));
  form->addRow(tr("Select the default language:"), LanguageList);
  ExploreNTopics = new QSpinBox(this);
  ExploreNTopics->setObjectName(QStringLiteral("ExploreNTopics"));
  // Topics are offered from 5 to 200 in steps of 5, with 30 until a sample proposes another count.
  ExploreNTopics->setRange(5, 200);
  ExploreNTopics->setSingleStep(5);
  ExploreNTopics->setValue(30);
  form->addRow(tr("Number of topics desired:"), ExploreNTopics);
  layout->addLayout(form);
  // The hidden sample is kept here so GuessLanguage can read what GetSampleText produced.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setVisible(false);
  layout->addWidget(Memo1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  buttons->addWidget(OkBtn);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
}

void TConfigurationWizardDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormActivate runs on every showing; its WizardPrepared check keeps the work to once.
  FormActivate();
}

void TConfigurationWizardDlg::FormActivate() {
  if (wizardState().WizardPrepared) return;
  // Pending events are handled before the slow sampling starts.
  interaction().processEvents();
  {
    // The blocker keeps the refill from firing the list's change handler. The previous choice is
    // found again by its text; if it is missing, findText gives -1 and max picks the first entry.
    const QSignalBlocker block(LanguageList);
    const QString shown = LanguageList->currentText();
    LanguageList->clear();
    LanguageList->addItems(ExclusionLanguageEntries());
    LanguageList->setCurrentIndex(std::max(0, LanguageList->findText(shown)));
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    GetSampleText();
    GuessLanguage();
  } catch (const std::exception& e) {
    // The cursor is restored on both paths. After an error WizardPrepared stays false, so the next
    // showing tries again.
    QApplication::restoreOverrideCursor();
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  QApplication::restoreOverrideCursor();
  wizardState().WizardPrepared = true;
}

void TConfigurationWizardDlg::GetSampleText() {
  // Sampling draws on the member generator, so a seeded test gets the same snippets each time.
  const SampleText sample = vx::GetSampleText(programState().ChosenTextVariables, random);
  Memo1->setPlainText(sample.snippets.join(u'\n'));
  const WizardEstimate e = EstimateFromSample(sample);
  PhraseSearch& phrases = phraseSearch();
  phrases.MinFreqPhrase = e.phraseMinimum;
  extractionSettings().NbMaxPhrasesChange(1000);
  if (auto* window = FormAs<TPhraseDlg>("PhraseDlg")) {
    // The phrase window's control gets the value without running its handler, since phraseSearch
    // already holds it.
    const QSignalBlocker block(window->MinFreqPhrase);
    window->MinFreqPhrase->setValue(phrases.MinFreqPhrase);
  }
  // proposedMinStat is reset first, so a sample without text leaves 0, meaning no proposal.
  proposedMinStat = 0;
  if (!e.estimated) return;  // no text: the controls keep their values
  proposedMinStat = e.minStat;
  setOption(QStringLiteral("MinStat"), [&e](TextProcessingSettings& t) { t.MinStat = e.minStat; });
  // The main window's controls are refreshed so they show the new MinStat.
  if (TForm1* main = Form1()) main->RefreshOptionControls();
  ExploreNTopics->setValue(e.topics);
}

void TConfigurationWizardDlg::GuessLanguage() {
  // With an empty sample, detection is skipped and the language list keeps its selection.
  if (Memo1->toPlainText().trimmed().isEmpty()) return;
  LanguageGuess guess;
  try {
    guess = vx::GuessLanguage(Memo1->toPlainText());
  } catch (const std::exception&) {
    // Without the detector the user picks the language.
    return;
  }
  if (guess.name.isEmpty()) return;
  WizardState& w = wizardState();
  w.GuessedLanguage = guess.name;
  w.GuessedLanguageCode = guess.code;
  // MatchFixedString compares without regard to case. A name not in the list is still stored in
  // wizardState, but the selection stays as it was.
  const int found = LanguageList->findText(guess.name, Qt::MatchFixedString);
  if (found >= 0) LanguageList->setCurrentIndex(found);
  w.WizardPrepared = true;
}

void TConfigurationWizardDlg::OkBtnClick() {
  TForm1* main = Form1();
  TCategorizationModel& model = currentModel();
  // 1. The exclusion list of the chosen language, or none.
  const QString language = LanguageList->currentText();
  const QString stopList =
      language == QLatin1String("<none>") ? QString() : LocateStopList(language);
  QStringList words;
  if (!stopList.isEmpty()) {
    try {
      LoadStringListUTF8(words, stopList);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  model.exclusionList = words;
  model.NotifyDictionaryChanged();
  if (main) ShowDictionaryLists(main);
  // Exclusion is switched on only when at least one word was loaded.
  const bool exclusion = !words.isEmpty();
  setOption(QStringLiteral("ExclusionActive"),
            [exclusion](TextProcessingSettings& t) { t.ExclusionActive = exclusion; });
  // 2. First group of options.
  setOption(QStringLiteral("ForceInclude"), [](TextProcessingSettings& t) { t.ForceInclude = 1; });
  setOption(QStringLiteral("MinStatF"), [](TextProcessingSettings& t) { t.MinStatF = true; });
  setOption(QStringLiteral("ProcessNumeric"),
            [](TextProcessingSettings& t) { t.ProcessNumeric = false; });
  setOption(QStringLiteral("MaxItems"), [](TextProcessingSettings& t) { t.MaxItems = true; });
  setOption(QStringLiteral("NMaxItem"), [](TextProcessingSettings& t) { t.NMaxItem = 1000; });
  // 3. Extraction settings for a quick exploration.
  TExtractionSettings& x = extractionSettings();
  x.SegmentBy = 2;  // by Sentence
  x.isTopicEnrichment = true;
  x.MinWeightSpin = 0.2;
  x.TopicConfidenceLevel = 2;  // High
  x.isTopicMisspellings = true;
  x.isNNMF = false;  // Factor Analysis
  // 4. Second group.
  setOption(QStringLiteral("MaxItemCriteria"),
            [](TextProcessingSettings& t) { t.MaxItemCriteria = 0; });
  // Takes a pointer to a boolean member, so each option is cleared through setOption under its own
  // name.
  const auto uncheck = [](const char* name, bool TextProcessingSettings::*member) {
    setOption(QLatin1String(name), [member](TextProcessingSettings& t) { t.*member = false; });
  };
  uncheck("CategorizationActive", &TextProcessingSettings::CategorizationActive);
  uncheck("SubstitutionActive", &TextProcessingSettings::SubstitutionActive);
  uncheck("PreprocessingActive", &TextProcessingSettings::PreprocessingActive);
  uncheck("StemmingActive", &TextProcessingSettings::StemmingActive);
  uncheck("LemmatizationActive", &TextProcessingSettings::LemmatizationActive);
  setOption(QStringLiteral("ForceInclude"), [](TextProcessingSettings& t) { t.ForceInclude = 0; });
  uncheck("ForceExclude2", &TextProcessingSettings::ForceExclude2);
  setOption(QStringLiteral("ValidChar2"), [](TextProcessingSettings& t) { t.ValidChar2.clear(); });
  setOption(QStringLiteral("ValidChar3"), [](TextProcessingSettings& t) { t.ValidChar3.clear(); });
  setOption(QStringLiteral("SampleOnly"), [](TextProcessingSettings& t) { t.SampleOnly = false; });
  // The option controls are refreshed once, after every option above is set.
  if (main) main->RefreshOptionControls();
  // 5. Explorer mode; the Frequencies page counts.
  if (main) main->SetExplorerMode(true);
  interaction().processEvents();
  // The dialog is hidden and the initializing flag cleared before the main window changes page.
  // Each processEvents call lets the new page appear before the next step.
  hide();
  mainState().MainWindowInitializing = false;
  if (main) main->setActivePage(PageFrequency);
  interaction().processEvents();
  // 6. Phrases.
  if (auto* phrases = FormAs<TPhraseDlg>("PhraseDlg")) {
    // The sample's phrase minimum goes into the window's control before its search button is
    // pressed.
    phrases->MinFreqPhrase->setValue(phraseSearch().MinFreqPhrase);
    phrases->FindPhrasesBtnClick();
  }
  if (main) main->setActivePage(PageExplorePhrases);
  interaction().processEvents();
  // 7. and 8. Topics: the topic window runs them when it exists; a small
  // corpus is told why none are extracted.
  if (runState().Counters.Tokens < 30000) {
    if (main) {
      main->setActivePage(PageExploreTopics);
      main->raise();
      main->activateWindow();
    }
    ShowMessageText(tr("Amount of text is too small for reliable topic modeling."));
  }
  // The result is set without accept(), since the dialog was already hidden above.
  setResult(QDialog::Accepted);
}

}  // namespace vx
