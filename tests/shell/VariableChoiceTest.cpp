// Choose Variables, the exploration wizard and the interface language: the
// rules as tables, then each window driven from the main window's menu,
// offscreen, on the sample project.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QUuid>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "dictionaries/CategorizationModel.h"
#include "platform/Dbf.h"
#include "platform/IniFile.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/ChooseVarFrm.h"
#include "shell/ConfigurationWizardFrm.h"
#include "shell/FormRegistry.h"
#include "shell/InterfaceLanguage.h"
#include "shell/InterfaceLanguageFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/TextProcessingOptions.h"
#include "shell/VariableChoice.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

// Creates missing parent folders first, because the resource folders under test do not exist yet.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// --- Rules -------------------------------------------------------------------------------------

TEST(WizardRules, SamplingStepAndEstimates) {
  // Cases to sampling step: up to 59 cases every case is read, 60 gives a step of 2, and 3000 a
  // step of 100.
  const struct {
    int cases, step;
  } steps[] = {{0, 1}, {25, 1}, {30, 1}, {31, 1}, {59, 1}, {60, 2}, {3000, 100}};
  for (const auto& row : steps) EXPECT_EQ(SampleStep(row.cases), row.step) << row.cases;

  // Estimated words -> "Add words with:" minimum, topics, phrase minimum (by hand from the
  // tables: 5 x trunc(W / 60000) kept in 5..100; round(W / 100000) above 200000).
  const struct {
    qint64 words;
    int minStat, topics, phrases;
  } estimates[] = {
      {0, 100, 5, 3},      {15000, 10, 5, 3},     {20000, 10, 5, 3},      {25000, 10, 5, 3},
      {30000, 10, 5, 3},   {30001, 15, 5, 3},     {200000, 30, 15, 3},    {250000, 30, 20, 2},
      {700000, 60, 55, 7}, {1000000, 75, 80, 10}, {1000001, 100, 80, 10}, {7000000, 100, 100, 70},
  };
  // Worked topics: 700000 gives 5 x trunc(11.67) = 55, and 7000000 gives 580, kept at 100.
  // Phrases: 250000 gives round(2.5) = 2, and 200000 is not above the limit and stays at 3.
  for (const auto& row : estimates) {
    SCOPED_TRACE(row.words);
    EXPECT_EQ(MinStatForWords(row.words), row.minStat);
    EXPECT_EQ(TopicsForWords(row.words), row.topics);
    EXPECT_EQ(PhraseMinimumForWords(row.words), row.phrases);
  }

  // W = round(T / snippets x N / 7), halves to even; no snippet, no estimate.
  EXPECT_EQ(EstimateWords(7000, 10, 100), 10000);
  EXPECT_EQ(EstimateWords(7, 2, 1), 0);   // 0.5
  EXPECT_EQ(EstimateWords(21, 2, 1), 2);  // 1.5
  // Zero snippets give no estimate at all, and a sample without snippets is marked not estimated
  // whatever its case count.
  EXPECT_FALSE(EstimateWords(0, 0, 500).has_value());
  SampleText empty;
  empty.caseCount = 500;
  EXPECT_FALSE(EstimateFromSample(empty).estimated);
}

TEST(WizardRules, SnippetRunsFromARandomLineToPast75Characters) {
  const QString line30 = QString(29, u'x');  // 29 characters + the blank = 30
  QStringList lines;
  for (int i = 0; i < 10; ++i) lines << QString::number(i) + line30.mid(1);
  const QString text = lines.join(QStringLiteral("\r\n"));
  // A fixed seed makes the 50 random starting lines the same on every run.
  std::mt19937 random(7);
  for (int n = 0; n < 50; ++n) {
    const QString snippet = SampleSnippet(text, random);
    const int first = snippet.left(1).toInt();
    // Three lines pass 75 characters; fewer only when the text ends first.
    const int expected = std::min(3, 10 - first);
    EXPECT_EQ(snippet.size(), 30 * expected) << snippet.toStdString();
  }
  std::mt19937 again(1);
  // A single line is taken whole and still gets its trailing blank.
  EXPECT_EQ(SampleSnippet(QStringLiteral("one line"), again), QStringLiteral("one line "));
}

TEST(WizardRules, NamesLanguagesAndLists) {
  // Names with a blank, comma or quote are quoted, and an inner quote is doubled. Splitting gives
  // back the original list.
  const QStringList names = {"TEXT", "MY VAR", "A,B", "Q\"T"};
  EXPECT_EQ(JoinDelimitedNames(names), QStringLiteral("TEXT,\"MY VAR\",\"A,B\",\"Q\"\"T\""));
  EXPECT_EQ(SplitDelimitedNames(JoinDelimitedNames(names)), names);

  // A guess is a name and a code separated by a tab. Without a tab the code is left out, and an
  // empty guess gives an empty name.
  EXPECT_EQ(SplitLanguageGuess("english\ten").name, "english");
  EXPECT_EQ(SplitLanguageGuess("english\ten").code, "en");
  EXPECT_EQ(SplitLanguageGuess("french").name, "french");
  EXPECT_TRUE(SplitLanguageGuess("").name.isEmpty());

  // Each name is preceded by a blank, and names are joined by commas, so two names show two blanks
  // after the comma.
  EXPECT_EQ(SpellingLanguagesText({}), QString());
  EXPECT_EQ(SpellingLanguagesText({"English"}), QStringLiteral(" English"));
  EXPECT_EQ(SpellingLanguagesText({"American", "French"}), QStringLiteral(" American,  French"));

  // Switching from 9 to 12 takes the new code, while a stored 1045 is kept. An unlisted code such
  // as 7 gives the entry with code 9.
  EXPECT_EQ(LanguageAfterSwitch(9, 12), 12);
  EXPECT_EQ(LanguageAfterSwitch(1045, 12), 1045);
  EXPECT_EQ(InterfaceLanguageOf(3084).suffix, "fr");
  EXPECT_EQ(InterfaceLanguageOf(3082).suffix, "es");
  EXPECT_EQ(InterfaceLanguageOf(7).code, 9);

  // Gives -1 for an empty list, the index of the kept name when present, and 0 when that name is
  // gone.
  EXPECT_EQ(KeptSelection({}, "x"), -1);
  EXPECT_EQ(KeptSelection({"a", "b"}, "b"), 1);
  EXPECT_EQ(KeptSelection({"a", "b"}, "gone"), 0);
}

// Resource files in the three folders a user may fill.
class ResourceFolders : public ::testing::Test {
 protected:
  // Points the three user-fillable folders into a fresh root. TearDown restores the saved folders
  // for the other tests.
  void SetUp() override {
    saved_ = programFolders();
    const QString root = test::freshFolder("resources");
    ProgramFolders& f = programFolders();
    f.ProgramProofFolder = root + "/program/Proof/";
    f.SharedProofFolder = root + "/shared/Proof/";
    f.DictionariesFolder = root + "/Dictionaries/";
  }
  void TearDown() override { programFolders() = saved_; }
  ProgramFolders saved_;
};

// english.lem sits in two folders but is listed once. The list is sorted without regard to case,
// so "French" follows "english".
TEST_F(ResourceFolders, ListsTakeEachNameOnce) {
  const ProgramFolders& f = programFolders();
  writeFile(f.ProgramProofFolder + "english.lem", "a");
  writeFile(f.DictionariesFolder + "english.lem", "b");
  writeFile(f.SharedProofFolder + "French.lem", "c");
  writeFile(f.DictionariesFolder + "alpha.lem", "d");
  EXPECT_EQ(LemmatizationNames(), (QStringList{"alpha", "english", "French"}));

  writeFile(f.SharedProofFolder + "Roget.vth", "x");
  writeFile(f.ProgramProofFolder + "Medical.vth", "x");
  EXPECT_EQ(ThesaurusEntries(), (QStringList{"<none>", "English", "Medical", "Roget"}));

  // American.pdct and american.pdct count as one language.
  writeFile(f.ProgramProofFolder + "American.pdct", "x");
  writeFile(f.SharedProofFolder + "French.pdct", "x");
  writeFile(f.SharedProofFolder + "american.pdct", "x");
  EXPECT_EQ(AvailableLanguagesText(), QStringLiteral("American, French"));

  // Exclusion lists: shared Proof first, then the program's, then the Dictionaries folder.
  writeFile(f.DictionariesFolder + "english.stop", "the\r\n");
  writeFile(f.SharedProofFolder + "english.stop", "shared\r\n");
  writeFile(f.DictionariesFolder + "Dutch.stop", "de\r\n");
  EXPECT_EQ(ExclusionLanguageEntries(), (QStringList{"<none>", "Dutch", "english"}));
  // Lookup ignores case, and the shared Proof copy wins over the Dictionaries one. A name with a
  // path part, or one not found in any folder, gives an empty path.
  EXPECT_EQ(LocateStopList("ENGLISH"), f.SharedProofFolder + "english.stop");
  EXPECT_EQ(LocateStopList("dutch"), f.DictionariesFolder + "Dutch.stop");
  EXPECT_TRUE(LocateStopList("../english").isEmpty());
  EXPECT_TRUE(LocateStopList("german").isEmpty());
}

class VariableRules : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetProgramWideState(); }
  // The variable list and the open data file are program-wide, so both are cleared before the next
  // test.
  void TearDown() override {
    variableList().clear();
    CloseThefile();
    test::ResetProgramWideState();
  }
};

// Only integer, float, date and boolean fields are offered, in list order. Blob, memo, string and
// wide-string fields never are, and R3C_N0 is left out although it is an integer.
TEST_F(VariableRules, IndependentCandidatesByFieldType) {
  const struct {
    const char* name;
    int type;
    int nbDec;
    bool offered;
  } rows[] = {
      {"R3C_N0", ftInteger, 0, false}, {"NAME", ftString, 0, false},
      {"DOC", ftBlob, 1, false},       {"PHOTO", ftBlob, 10, false},
      {"NOTE", ftMemo, 0, false},      {"WIDE", ftWideString, 0, false},
      {"AGE", ftInteger, 0, true},     {"SCORE", ftFloat, 2, true},
      {"BORN", ftDate, 0, true},       {"MARRIED", ftBoolean, 0, true},
  };
  QStringList expected;
  for (const auto& row : rows) {
    VariableInfo& v = variableList().append(QString::fromLatin1(row.name));
    v.FieldType = row.type;
    v.NbDec = std::uint8_t(row.nbDec);
    if (row.offered) expected << row.name;
  }
  EXPECT_EQ(IndependentVariableCandidates(), expected);

  // SetVariables: both lists and the count; no text variable disables both buttons.
  EXPECT_TRUE(SetVariables({"DOC", "NOTE"}, {"AGE"}));
  EXPECT_EQ(programState().ChosenTextVariables, (QStringList{"DOC", "NOTE"}));
  EXPECT_EQ(programState().ChosenIndependentVariables, QStringList{"AGE"});
  EXPECT_EQ(mainState().ChosenTextVariableCount, 2);
  EXPECT_FALSE(SetVariables({}, {"AGE"}));
  EXPECT_TRUE(programState().ChosenTextVariables.isEmpty());
  EXPECT_EQ(mainState().ChosenTextVariableCount, 0);
}

// For 25, 31 and 3000 cases the steps are 1, 1 and 100, so record numbers 1, 2, 3 or 1, 101, 201
// are read. Each snippet gets a trailing blank, which is not counted in totalCharacters.
TEST_F(VariableRules, SamplingReadsEveryStepthCaseByRecordNumber) {
  const QString folder = test::freshFolder("sampling");
  for (const int cases : {25, 31, 3000}) {
    SCOPED_TRACE(cases);
    std::vector<QStringList> rows;
    for (int i = 1; i <= cases; ++i)
      rows.push_back({QStringLiteral("case %1 text").arg(i), i % 7 == 0 ? QString() : "other"});
    const QString path = folder + QStringLiteral("/cases%1.dbf").arg(cases);
    test::WriteCaseTable(path, {{"TEXT", 'C'}, {"SECOND", 'C'}}, rows);
    DM().OpenDataFile(path);
    std::mt19937 random(3);
    const SampleText sample = GetSampleText({"TEXT"}, random);
    EXPECT_EQ(sample.caseCount, cases);
    const int step = SampleStep(cases);
    QStringList expected;
    qint64 characters = 0;
    for (int i = 1; i <= cases; i += step) {
      expected << QStringLiteral("case %1 text ").arg(i);
      characters += QStringLiteral("case %1 text").arg(i).size();
    }
    EXPECT_EQ(sample.snippets, expected);
    EXPECT_EQ(sample.totalCharacters, characters);
    // The second variable's empty documents are skipped.
    const SampleText both = GetSampleText({"TEXT", "SECOND"}, random);
    int withSecond = 0;
    for (int i = 1; i <= cases; i += step) withSecond += i % 7 == 0 ? 1 : 2;
    EXPECT_EQ(both.snippets.size(), withSecond);
    // Sampling leaves the table back on its first record.
    EXPECT_EQ(DM().GetRecordNum(), 1);
    DM().CloseDataTable();
  }
}

// --- Windows -----------------------------------------------------------------------------------

class ChooseVariablesWindow : public ::testing::Test {
 protected:
  // A no-op pause and a zero progress interval keep runs started from the windows from waiting.
  // The wizard state is reset on both sides because it is program-wide.
  void SetUp() override {
    test::ResetProgramWideState();
    runHooks().pause = [](int) {};
    runHooks().progressIntervalMs = 0;
    wizardState() = WizardState{};
    name_ = "VerbolexChoice-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
  }
  void TearDown() override {
    if (program_) program_->shutdown();
    program_.reset();
    CloseThefile();
    wizardState() = WizardState{};
    test::ResetProgramWideState();
  }
  // Returns nullptr if the sample cannot be made, start-up fails or stalls, or no project ends up
  // open.
  TForm1* startOnSample() {
    const QString package = test::MakeSampleProject();
    if (package.isEmpty()) return nullptr;
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name_, false});
    if (!program_->start({QCoreApplication::applicationFilePath(), package})) return nullptr;
    if (!waitFor([] { return mainState().FirstActivationDone && !programState().StartingUp; }))
      return nullptr;
    return ProjectIsOpen() ? program_->mainWindow() : nullptr;
  }
  // Lists every entry, or only the checked ones.
  static QStringList entries(const QListWidget* list, bool checkedOnly) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
      if (!checkedOnly || list->item(i)->checkState() == Qt::Checked)
        names << list->item(i)->text();
    return names;
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  QString name_;
};

TEST_F(ChooseVariablesWindow, ExpertModeFromTheMenuSavesTheChoice) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  auto* menuItem = w->findChild<QAction*>("ChooseVariables1");
  ASSERT_NE(menuItem, nullptr);
  auto* dialog = FormAs<TChooseVarDlg>("ChooseVarDlg");
  ASSERT_NE(dialog, nullptr);
  QStringList texts, textsChecked, independent, independentChecked;
  bool disabledWithoutText = false, enabledAgain = false;
  // The dialog is modal, so the checks run from the event loop once its exec() has started.
  // Without a TEXT entry the dialog is rejected, which ends the loop and lets the expectations
  // fail.
  QTimer::singleShot(0, [&] {
    texts = entries(dialog->DepVarListbox, false);
    textsChecked = entries(dialog->DepVarListbox, true);
    independent = entries(dialog->IndepVarListbox, false);
    independentChecked = entries(dialog->IndepVarListbox, true);
    QListWidgetItem* text = dialog->DepVarListbox->item(texts.indexOf("TEXT"));
    if (!text) return dialog->reject();
    text->setCheckState(Qt::Unchecked);
    disabledWithoutText = !dialog->RunBtn->isEnabled() && !dialog->ExploreBtn->isEnabled();
    text->setCheckState(Qt::Checked);
    enabledAgain = dialog->RunBtn->isEnabled() && dialog->ExploreBtn->isEnabled();
    dialog->IndepVarListbox->item(independent.indexOf("CHAPTER"))->setCheckState(Qt::Checked);
    dialog->RunBtn->click();
  });
  menuItem->trigger();
  // Character variables are text candidates, never independent ones.
  EXPECT_TRUE(texts.contains("TEXT"));
  EXPECT_TRUE(texts.contains("BOOK"));
  EXPECT_EQ(textsChecked, QStringList{"TEXT"});  // [VARIABLES] of the sample
  EXPECT_EQ(independent, (QStringList{"CHAPTER", "YEAR"}));
  EXPECT_EQ(independentChecked, QStringList{"YEAR"});
  EXPECT_TRUE(disabledWithoutText);
  EXPECT_TRUE(enabledAgain);
  // Run accepts the dialog, moves to the Dictionaries page outside explorer mode, and writes both
  // choices into the project's [VARIABLES] section, with the independent ones comma-joined.
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(w->activePage(), PageDictionaries);
  EXPECT_FALSE(mainState().ExplorerMode);
  EXPECT_EQ(programState().ChosenIndependentVariables, (QStringList{"CHAPTER", "YEAR"}));
  EXPECT_EQ(ReadProjectString("VARIABLES", "DEPENDENT"), "TEXT");
  EXPECT_EQ(ReadProjectString("VARIABLES", "INDEPENDENT"), "CHAPTER,YEAR");
  EXPECT_EQ(wizardState().IndependentCandidateCount, 2);
}

TEST_F(ChooseVariablesWindow, ExploreRunsTheWizardWithTheGuessedLanguage) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  // The shared Proof folder holds the English list; the Dictionaries folder may hold more.
  writeFile(programFolders().SharedProofFolder + "english.stop",
            "\xEF\xBB\xBFthe\r\nof\r\nand\r\n");
  auto* dialog = FormAs<TChooseVarDlg>("ChooseVarDlg");
  auto* wizard = FormAs<TConfigurationWizardDlg>("ConfigurationWizardDlg");
  ASSERT_TRUE(dialog && wizard);
  // A fixed seed makes the wizard's sampling repeatable.
  wizard->random.seed(11);
  // From the project window's "Analyze".
  TDataDlg* data = DataDlg();
  ASSERT_NE(data, nullptr);
  ASSERT_FALSE(data->RunBtn->isHidden());
  // "Analyze" opens Choose Variables modally. The queued click on Explore runs inside that dialog
  // and leads to the wizard.
  QTimer::singleShot(0, [dialog] { dialog->ExploreBtn->click(); });
  data->RunBtn->click();
  ASSERT_TRUE(wizard->isVisible());
  EXPECT_TRUE(wizardState().WizardPrepared);
  // Three cases of the sample, every one sampled.
  EXPECT_EQ(wizard->Memo1->toPlainText().split('\n').size(), 3);
  EXPECT_EQ(wizardState().GuessedLanguage, "english");
  EXPECT_EQ(wizardState().GuessedLanguageCode, "en");
  EXPECT_EQ(wizard->LanguageList->itemText(0), "<none>");
  EXPECT_EQ(wizard->LanguageList->currentText(), "english");
  // A few hundred characters: the smallest estimate.
  EXPECT_EQ(textSettings().MinStat, 10);
  EXPECT_EQ(wizard->ExploreNTopics->value(), 5);

  wizard->OkBtn->click();
  const TextProcessingSettings& t = textSettings();
  EXPECT_TRUE(t.ExclusionActive);
  EXPECT_EQ(currentModel().exclusionList, (QStringList{"the", "of", "and"}));
  // Unchecked, then grayed by the option's own rule: no categorization.
  EXPECT_EQ(t.ForceInclude, 2);
  EXPECT_TRUE(t.MinStatF);
  EXPECT_FALSE(t.ProcessNumeric);
  EXPECT_TRUE(t.MaxItems);
  EXPECT_EQ(t.NMaxItem, 1000);
  EXPECT_EQ(t.MaxItemCriteria, 0);
  for (bool off : {t.CategorizationActive, t.SubstitutionActive, t.PreprocessingActive,
                   t.StemmingActive, t.LemmatizationActive, t.ForceExclude2, t.SampleOnly})
    EXPECT_FALSE(off);
  EXPECT_TRUE(t.ValidChar2.isEmpty() && t.ValidChar3.isEmpty());
  EXPECT_TRUE(w->findChild<QAbstractButton*>("ExclusionActive")->isChecked());
  EXPECT_TRUE(mainState().ExplorerMode);
  EXPECT_FALSE(wizard->isVisible());
  // OK runs the exploration itself. Tokens were counted, and the small count brings the
  // topic-modeling warning below.
  EXPECT_GT(runState().Counters.Tokens, 0);
  EXPECT_LT(runState().Counters.Tokens, 30000);
  EXPECT_EQ(w->activePage(), PageExploreTopics);
  EXPECT_EQ(script_->texts("message"),
            QStringList{"Amount of text is too small for reliable topic modeling."});

  // "<none>": exploration without an exclusion list.
  wizard->show();
  wizard->LanguageList->setCurrentIndex(0);
  wizard->OkBtn->click();
  EXPECT_FALSE(textSettings().ExclusionActive);
  EXPECT_TRUE(currentModel().exclusionList.isEmpty());
}

TEST_F(ChooseVariablesWindow, FrenchAndBackFromTheLanguageMenu) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  const TIniFile startIni(programFolders().ProgramIniFile);
  EXPECT_EQ(startIni.ReadString("OPTIONS", "Language", "none"), "none");  // nothing at start-up
  auto* french = w->findChild<QAction*>("Language_12");
  auto* english = w->findChild<QAction*>("Language_9");
  ASSERT_TRUE(french && english && w->findChild<QAction*>("Language_3082"));
  // The Language tab's lists are filled at the first activation.
  auto* thesaurus = w->findChild<QComboBox*>("ThesaurusList");
  ASSERT_NE(thesaurus, nullptr);
  EXPECT_EQ(thesaurus->currentText(), "English");
  EXPECT_EQ(w->findChild<QPushButton*>("LangLbl")->text(), QString());

  // The switch renames tabs and menu items at once. It stores code 12 in both the program and the
  // maker INI files, and the switching flag is off again afterwards.
  french->trigger();
  EXPECT_EQ(w->MainNotebook->tabText(PageDictionaries), QString::fromUtf8("Traitement du texte"));
  EXPECT_EQ(w->DictNotebook->tabText(PageLanguage), "Langue");
  EXPECT_EQ(w->findChild<QAction*>("ChooseVariables1")->text(),
            QString::fromUtf8("Choisir les variables..."));
  EXPECT_EQ(mainState().InterfaceLanguage, 12);
  EXPECT_FALSE(LanguageSwitching());
  const TIniFile program(programFolders().ProgramIniFile);
  EXPECT_EQ(program.ReadString("OPTIONS", "Language", ""), "12");
  const TIniFile maker(programFolders().MakerIniFile);
  EXPECT_EQ(maker.ReadString("OPTIONS", "Language", ""), "12");

  english->trigger();
  EXPECT_EQ(w->MainNotebook->tabText(PageDictionaries), "Text Processing");
  EXPECT_EQ(w->DictNotebook->tabText(PageLanguage), "Language");
  EXPECT_EQ(TIniFile(programFolders().ProgramIniFile).ReadString("OPTIONS", "Language", ""), "9");

  // A stored 1045 survives any switch.
  mainState().InterfaceLanguage = 1045;
  french->trigger();
  EXPECT_EQ(mainState().InterfaceLanguage, 1045);
  EXPECT_EQ(TIniFile(programFolders().ProgramIniFile).ReadString("OPTIONS", "Language", ""), "9");
  english->trigger();
}

TEST_F(ChooseVariablesWindow, LanguageTabResourcesAndTheirTool) {
  TForm1* w = startOnSample();
  ASSERT_NE(w, nullptr);
  // "Current language(s):" follows the checked spelling dictionaries.
  QListWidget* dictionaries = w->DictionaryList;
  auto* langLbl = w->findChild<QPushButton*>("LangLbl");
  ASSERT_TRUE(dictionaries && langLbl);
  for (const char* name : {"American", "French"}) {
    auto* item = new QListWidgetItem(QString::fromLatin1(name), dictionaries);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  EXPECT_FALSE(langLbl->text().contains("American"));
  // count() - 2 is the "American" item just added.
  dictionaries->item(dictionaries->count() - 2)->setCheckState(Qt::Checked);
  EXPECT_TRUE(langLbl->text().contains(" American")) << langLbl->text().toStdString();

  // Lemmatization lists of two folders, each name once; the choice kept.
  writeFile(programFolders().SharedProofFolder + "english.lem", "a");
  writeFile(programFolders().DictionariesFolder + "english.lem", "b");
  writeFile(programFolders().DictionariesFolder + "german.lem", "c");
  // Two folders hold english.lem, so the list has two names, and the previous choice "german"
  // stays selected.
  textSettings().LemmatizationList = "german";
  FillLemmatizationList();
  auto* lemmas = w->findChild<QComboBox*>("LemmatizationList");
  ASSERT_NE(lemmas, nullptr);
  EXPECT_EQ(lemmas->count(), 2);
  EXPECT_EQ(lemmas->currentText(), "german");
  EXPECT_TRUE(w->findChild<QAbstractButton*>("LemmatizationActive")->isEnabled());

  // "Available:" lists the spelling dictionaries of the Proof folders.
  writeFile(programFolders().SharedProofFolder + "Spanish.pdct", "x");
  // The button fills the list with the dictionaries found in the Proof folders, including one
  // written after start-up.
  w->findChild<QPushButton*>("AvailableLbl")->click();
  EXPECT_TRUE(w->findChild<QPlainTextEdit*>("LangList")->toPlainText().contains("Spanish"));

  // The companion tool: refused without Internet, reported when it is missing.
  auto* tool = w->findChild<QPushButton*>("BitBtn1");
  ASSERT_NE(tool, nullptr);
  // Two clicks give two messages in order: refused while the Internet is off, then the tool
  // reported missing from the program folder.
  windowSettings().program.InternetDisabled = true;
  tool->click();
  windowSettings().program.InternetDisabled = false;
  tool->click();
  EXPECT_EQ(script_->texts("message"),
            (QStringList{"Internet connection forbidden!",
                         "The language resource tool VXTools.exe is not installed in the program "
                         "folder."}));
}

}  // namespace
}  // namespace vx
