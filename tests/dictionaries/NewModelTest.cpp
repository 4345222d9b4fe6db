/*
 * Tests new-model creation: guessing a default exclusion list from a language sample of case
 * texts, the button and caption rules of the new-model and keep-items dialogs, and StartNewModel
 * making a model file from a chosen stop-word list. Case texts come from FakeCases. The language
 * detector is a program-wide function that ScriptedDetector replaces with a fixed answer and puts
 * back when it goes; one test runs the engine's own detector. The file tests reset folders,
 * program state, hooks, journal and current model in SetUp and write two small stop-word lists.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/NewModel.h"
#include "dictionaries/ProcessFile.h"
#include "services/Folders.h"
#include "services/ProgramState.h"

using namespace vx;

namespace {

// Cases as rows of texts, one column per variable.
class FakeCases : public CaseTextSource {
 public:
  // Name and kind of each variable; rows hold one text per variable in the same order.
  QList<std::pair<QString, int>> vars;
  QList<QStringList> rows;
  QStringList read;  // "case:variable" of every text asked for

  // Cases are numbered from 1, so text(c, …) reads rows[c - 1].
  int caseCount() override { return static_cast<int>(rows.size()); }
  QList<std::pair<QString, int>> variables() override { return vars; }
  QString text(int c, const QString& variable) override {
    read << QStringLiteral("%1:%2").arg(c).arg(variable);
    for (int i = 0; i < vars.size(); ++i)
      if (vars[i].first == variable) return rows[c - 1].value(i);
    return {};
  }
};

// Swaps the program's language detector for one that returns a fixed "name<tab>code" answer and
// records the text and length limit it got. The lambda captures this, so the object must outlive
// every call.
class ScriptedDetector {
 public:
  explicit ScriptedDetector(QString answer) {
    saved_ = languageDetector();
    languageDetector() = [this, answer](const QString& text, int maxChars) {
      seen = text;
      limit = maxChars;
      return answer;
    };
  }
  ~ScriptedDetector() { languageDetector() = saved_; }
  QString seen;
  int limit = 0;

 private:
  LanguageDetector saved_;
};

TEST(NewModelGuess, SampleStopsAfterMoreThanTenTextsAndThousandCharacters) {
  FakeCases cases;
  cases.vars = {{"ID", 3}, {"NOTE", 1}, {"BODY", 15}};
  // 30 cases; BODY holds 120 letters in each.
  for (int i = 0; i < 30; ++i) cases.rows << QStringList{"1", "note", QString(120, u'a')};
  cases.rows[2][2].clear();  // an empty text is passed over
  ScriptedDetector detector("english\ten");
  // The answer's "english" matches "English.stop" whatever the letter case.
  EXPECT_EQ(GuessDefaultExclusionList(cases, {"French.stop", "English.stop"}), "English.stop");
  // Only the document variable is read; 11 texts of 120 characters pass 1,000.
  EXPECT_EQ(cases.read.size(), 12);
  EXPECT_TRUE(cases.read.filter("NOTE").isEmpty());
  // The detector is asked to look at no more than 500 characters.
  EXPECT_EQ(detector.limit, 500);
  EXPECT_EQ(detector.seen.count(u'a'), 11 * 120);

  // Without document variables the text ones are read; nothing to read, no guess.
  cases.vars = {{"ID", 3}, {"NOTE", 1}, {"MEMO", 24}};
  // With kinds 3, 1 and 24, NOTE and MEMO are taken and ID is not.
  EXPECT_EQ(LanguageSampleVariables(cases), QStringList({"NOTE", "MEMO"}));
  cases.vars = {{"ID", 3}};
  detector.seen = "untouched";
  // With no variable to read, the detector is never called and no list is chosen.
  EXPECT_TRUE(GuessDefaultExclusionList(cases, {"english.stop"}).isEmpty());
  EXPECT_EQ(detector.seen, "untouched");
}

TEST(NewModelGuess, LanguageWithoutItsListOrUnknownChoosesNothing) {
  FakeCases cases;
  cases.vars = {{"BODY", 15}};
  cases.rows = {{"Ein kurzer Satz."}};
  {
    ScriptedDetector detector("german\tde");
    // german is detected but the lists offer no german.stop, so nothing is chosen.
    EXPECT_TRUE(GuessDefaultExclusionList(cases, {"english.stop"}).isEmpty());
    EXPECT_EQ(GuessDefaultExclusionList(cases, {"english.stop", "german.stop"}), "german.stop");
  }
  ScriptedDetector detector("");
  // An empty answer picks nothing, even with an empty name among the lists.
  EXPECT_TRUE(GuessDefaultExclusionList(cases, {"english.stop", ""}).isEmpty());
}

// The engine's detector on short texts of five languages, a dozen cases each.
TEST(NewModelGuess, EngineDetectorOnShortCaseTexts) {
  const QString proof = test::freshFolder("proof") + "/";
  // No "fpdb.conf": the system's models.
  programFolders().ProgramProofFolder = proof;  // no "fpdb.conf": the system's models
  const struct {
    const char* stop;
    QStringList texts;
  } rows[] = {
      {"english.stop",
       {"It is a truth universally acknowledged that a single man must be in want of a wife.",
        "However little known the feelings or views of such a man may be on his first entering",
        "this truth is so well fixed in the minds of the surrounding families that he is",
        "considered as the rightful property of some one or other of their daughters."}},
      {"french.stop",
       {"Le service était rapide et le personnel aimable.",
        "Je voudrais plus de choix dans le menu du soir.",
        "Le stationnement près du bâtiment est toujours difficile.",
        "Le nouvel horaire convient bien à ma famille."}},
      {"german.stop",
       {"Der Service war schnell und das Personal freundlich.",
        "Ich hätte gern mehr Auswahl auf der Abendkarte.",
        "Das Parken in der Nähe des Gebäudes ist immer schwierig.",
        "Der neue Fahrplan passt gut zu meiner Familie."}},
      {"spanish.stop",
       {"En un lugar de la Mancha, de cuyo nombre no quiero acordarme, no ha mucho tiempo que",
        "vivía un hidalgo de los de lanza en astillero, adarga antigua, rocín flaco y galgo.",
        "Una olla de algo más vaca que carnero, salpicón las más noches, duelos y quebrantos",
        "los sábados, lentejas los viernes, consumían las tres partes de su hacienda."}},
      {"italian.stop",
       {"Il servizio è stato veloce e il personale gentile.",
        "Vorrei più scelta nel menù della sera.",
        "Parcheggiare vicino all'edificio è sempre difficile.",
        "Il nuovo orario va bene per la mia famiglia."}},
  };
  const QStringList lists{"english.stop", "french.stop", "german.stop", "italian.stop",
                          "spanish.stop"};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.stop);
    FakeCases cases;
    cases.vars = {{"ANSWER", 1}};
    // Twelve cases cycle through the four sample texts.
    for (int i = 0; i < 12; ++i) cases.rows << QStringList{r.texts[i % r.texts.size()]};
    EXPECT_EQ(GuessDefaultExclusionList(cases, lists), r.stop)
        << languageDetector()(LanguageSample(cases), 500).toStdString();
  }
}

TEST(NewModelDialog, ButtonRulesAndProjectEntry) {
  const struct {
    bool existing, model, list;
    bool processList, exclusion, ok;
  } rows[] = {
      {true, true, false, true, false, true},    {true, false, true, true, false, false},
      {false, false, true, false, true, true},   {false, true, false, false, true, false},
      {false, false, false, false, true, false},
  };
  for (const auto& r : rows) {
    const EmptyCategorizationButtons b =
        EmptyCategorizationButtonStates(r.existing, r.model, r.list);
    EXPECT_EQ(b.processList, r.processList);
    EXPECT_EQ(b.exclusion, r.exclusion);
    EXPECT_EQ(b.ok, r.ok) << r.existing << r.model << r.list;
  }
  const QStringList models{"Other.vmodel", "Survey.vmodel"};
  // The entry whose base name matches the project file's base name; -1 for no match or no project.
  EXPECT_EQ(ProjectModelEntry(models, "/data/projects/Survey.tprj"), 1);
  EXPECT_EQ(ProjectModelEntry(models, "/data/projects/Poll.tprj"), -1);
  EXPECT_EQ(ProjectModelEntry(models, ""), -1);
}

TEST(NewModelDialog, KeepItemsCaptionsAndBoxes) {
  KeepItemsChoice c;
  c.exclusionCount = 12;
  c.itemCount = 5;
  c.categoryCount = 2;
  // Each caption shows its list's counts, zero included.
  EXPECT_EQ(KeepItemsCaptions(c),
            QStringList({"Exclusion list (12 stop words)", "Substitution list (0 items)",
                         "Categorization dictionary (5 items in 2 categories)"}));
  // A box is enabled only when its list has something to keep; the substitution count is 0.
  KeepItemsBoxes b = KeepItemsEnabled(c);
  EXPECT_TRUE(b.exclusion);
  EXPECT_FALSE(b.substitution);
  EXPECT_TRUE(b.categorization);
  EXPECT_FALSE(KeepItemsEnabled(KeepItemsChoice{}).any());
  c = KeepItemsChoice{};
  // An empty category still is a tree to keep.
  c.categoryCount = 1;  // an empty category still is a tree to keep
  EXPECT_TRUE(KeepItemsEnabled(c).categorization);
}

class NewModelFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder("dicts") + "/";
    programFolders().DictionariesFolder = folder;
    programFolders().WorkFolder = test::freshFolder("work") + "/";
    programState().CurrentModelFile.clear();
    modelFileState() = ModelFileState{};
    modelFileHooks() = ModelFileHooks{};
    changeJournal().clear();
    currentModel().clearLists();
    currentModel().settings() = TextProcessingSettings{};
    // Two small lists in the dictionaries folder, three words and two words.
    test::writeAll(folder + "english.stop", "the\nand\nof\n");
    test::writeAll(folder + "french.stop", "le\nla\n");
  }
  QString folder;
  test::ScopedInteraction script;
};

TEST_F(NewModelFiles, NewModelTakesTheListAndIsWritten) {
  TextProcessingSettings& t = currentModel().settings();
  t.CategorizationActive = true;
  // Starting from english.stop also sets ValidChar3 to an apostrophe, switches the exclusion list
  // on and categorization off, selects the new file and records one AE change.
  ASSERT_TRUE(StartNewModel(folder + "Survey.vmodel", folder + "english.stop", true));
  EXPECT_EQ(t.ValidChar3, "'");
  EXPECT_TRUE(t.ExclusionActive);
  EXPECT_FALSE(t.CategorizationActive);
  EXPECT_EQ(programState().CurrentModelFile, folder + "Survey.vmodel");
  EXPECT_EQ(modelFileState().selectedText(), "Survey.vmodel");
  ASSERT_EQ(changeJournal().size(), 1);
  EXPECT_EQ(changeJournal().entries()[0].code, "AE");

  TextProcessingSettings s;
  TCategorizationModel written{s};
  // The file written holds the list's three words.
  LoadCategorizationProcess(written, folder + "Survey.vmodel", false);
  EXPECT_EQ(written.exclusionList.size(), 3);

  // Another language keeps the characters; the old list goes.
  t.ValidChar3.clear();
  // With french.stop ValidChar3 stays empty and the two French words replace the English ones.
  ASSERT_TRUE(StartNewModel(folder + "Poll.vmodel", folder + "french.stop", true));
  EXPECT_TRUE(t.ValidChar3.isEmpty());
  EXPECT_EQ(currentModel().exclusionList.size(), 2);
}

TEST_F(NewModelFiles, FailureLeavesNoHalfMadeModel) {
  currentModel().exclusionList = {"KEEP"};
  programState().CurrentModelFile = "";
  // An unreadable list: reported, nothing changed.
  EXPECT_FALSE(StartNewModel(folder + "New.vmodel", folder + "missing.stop", true));
  EXPECT_EQ(script->texts("error").size(), 1);
  EXPECT_EQ(currentModel().exclusionList, QStringList({"KEEP"}));
  EXPECT_FALSE(QFile::exists(folder + "New.vmodel"));

  // A model file that cannot be written: the model and the change list as before.
  EXPECT_FALSE(StartNewModel(folder + "no/such/folder/New.vmodel", folder + "english.stop", true));
  EXPECT_EQ(currentModel().exclusionList, QStringList({"KEEP"}));
  EXPECT_TRUE(programState().CurrentModelFile.isEmpty());
  EXPECT_TRUE(changeJournal().isEmpty());
  EXPECT_TRUE(currentModel().settings().ValidChar3.isEmpty());
}

}  // namespace
