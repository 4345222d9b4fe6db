/*
 * Tests for the text-processing option helpers. They cover the one-line signature and the
 * [SETTINGS] description built from the current options, the reset to defaults, and the reader for
 * older process keys. They also cover the search for a default model beside a package or in the
 * dictionaries folder, the choice and import of options files, and the follow-up run when the
 * stemming box changes. Each test starts from the fixture's fresh folders and settings objects,
 * sets only the fields it needs through the shared accessors, calls one function and compares the
 * result with literal values. Hooks stand in for main-window work and count or record their calls.
 */
#include <QLocale>

#include "ProgramSettingsFixture.h"
#include "ScriptedInteraction.h"
#include "dictionaries/ProcessFile.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"
#include "shell/ProcessOptions.h"

using namespace vx;
using vx::test::ProgramSettingsTest;

namespace {

class ProcessOptionsTest : public ProgramSettingsTest {
 protected:
  void SetUp() override {
    ProgramSettingsTest::SetUp();
    // Number text then does not depend on the machine's locale, since the expected strings hold
    // numbers such as 2.5 and 1500 as plain text.
    QLocale::setDefault(QLocale::c());
  }
};

// Every check box of field 6 off, so that a case names only what it turns on.
void clearFlags(TextProcessingSettings& t) {
  t.CatOnly = t.Collapse = t.Overlap = t.ForceExclude = t.ExcludeCName = false;
  t.InBraces = t.IgnoreBracket = t.InBracket = t.SampleOnly = t.ProcessNumeric = false;
  t.CaseSensitive = t.MinStatF = t.MinStatF2 = false;
  // ForceInclude is a number, not a flag. In the signature, 0 and 2 give F and 1 gives T: case 1
  // has three true boxes and three T marks, case 2 has all fourteen T, and case 3 has all fourteen
  // F.
  t.ForceInclude = 0;
}

}  // namespace

// GetSettingString joins the options into one TAB-separated line. The expected strings show its
// fields in order: the model file if categorization is on, the model file again if exclusion is
// on, then the lemmatization list and the preprocessing list. Next come the include level,
// fourteen T/F box marks, MinStat, MinStat2, and ValidChar2 and ValidChar3 around a \x01 byte. The
// line ends with the word count, a 7 in every case, the stemming language if stemming is on, the
// model version, the index of the stemming language among the model's entries, and T or F for
// emoji conversion.
TEST_F(ProcessOptionsTest, SignatureOfOptionStates) {
  struct Case {
    const char* name;
    std::function<void(TextProcessingSettings&, TCategorizationModel&)> set;
    double tokens;
    QString expected;
  };
  const QString model = "/models/a.vmodel";
  const Case cases[] = {
      {"categorization and exclusion name the model; three boxes checked",
       [](TextProcessingSettings& t, TCategorizationModel& m) {
         // Stemming stays off here, so its field is empty although StemmingLanguage is English.
         // The index field still reads 1, English's position in {Danish, English}.
         t.CategorizationActive = t.ExclusionActive = true;
         t.IncludeLevel = 2;
         t.CatOnly = t.Overlap = t.CaseSensitive = true;
         t.MinStat = 30;
         t.MinStat2 = 5;
         t.StemmingLanguage = "English";
         m.entries.StemmingLanguage = {"Danish", "English"};
         m.info.version = "v2";
       },
       1234.0, model + "\t" + model + "\t\t\t2\tTFTFFFFFFFFTFF\t30\t5\t\x01\t1234\t7\t\tv2\t1\tF"},
      {"neither list active: the line begins with two TABs; every box checked",
       [](TextProcessingSettings& t, TCategorizationModel& m) {
         // Both model fields are empty. Lemmatization and preprocessing fill the next two fields.
         // German, though stemming is on, is not among the entries, so the index field is -1.
         t.CategorizationActive = t.ExclusionActive = false;
         t.LemmatizationActive = true;
         t.LemmatizationList = "english.lex";
         t.PreprocessingActive = true;
         t.PreprocessingList = "Clean";
         t.StemmingActive = true;
         t.StemmingLanguage = "German";  // not an entry: index -1
         m.entries.StemmingLanguage = {"English"};
         t.CatOnly = t.Collapse = t.Overlap = t.ForceExclude = t.ExcludeCName = true;
         t.InBraces = t.IgnoreBracket = t.InBracket = t.SampleOnly = t.ProcessNumeric = true;
         t.CaseSensitive = t.MinStatF = t.MinStatF2 = true;
         t.ForceInclude = 1;
         t.IncludeLevel = 1;
         t.MinStat = 10;
         t.MinStat2 = 3;
         t.ValidChar2 = "-'";
         t.ValidChar3 = "_";
         t.isConvertEmojis = true;
       },
       0.0, "\t\tenglish.lex\tClean\t1\tTTTTTTTTTTTTTT\t10\t3\t-'\x01_\t0\t7\tGerman\t\t-1\tT"},
      {"a greyed word-inclusion box is not checked; halves round to even",
       [](TextProcessingSettings& t, TCategorizationModel&) {
         // The count 2.5 prints as 2, the even neighbour. With no entries the index is -1.
         t.CategorizationActive = true;
         t.ExclusionActive = false;
         t.ForceInclude = 2;
         t.MinStat = 1;
         t.MinStat2 = 2;
       },
       2.5, model + "\t\t\t\t0\tFFFFFFFFFFFFFF\t1\t2\t\x01\t2\t7\t\t\t-1\tF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from start values, with every box off, include level 0, no model entries or
    // version and the same current model file. A case's expected line therefore differs only by
    // what its lambda sets.
    textSettings() = TextProcessingSettings{};
    clearFlags(textSettings());
    textSettings().IncludeLevel = 0;
    currentModel().entries = OptionEntries{};
    currentModel().info.version.clear();
    programState().CurrentModelFile = model;
    c.set(textSettings(), currentModel());
    EXPECT_EQ(GetSettingString(c.tokens), c.expected);
  }
}

// GetSettingString2 writes a [SETTINGS] block with CRLF lines. It always writes the model file,
// the version, an empty description, the program version and Total words. Every other line appears
// only while its option is on, each in a fixed place.
TEST_F(ProcessOptionsTest, DescriptionListsOnlyTheOptionsInUse) {
  programState().CurrentModelFile = "/models/a.vmodel";
  currentModel().info.version = "3";
  TextProcessingSettings& t = textSettings();
  clearFlags(t);
  const QString head =
      "[SETTINGS]\r\nCategorization=/models/a.vmodel\r\nVersion=3\r\n"
      "Description=\r\nVerbolex=" +
      GetVersionText() + "\r\n";
  // With every option off, only the head and the word count remain, and 1500 prints as plain
  // digits.
  EXPECT_EQ(GetSettingString2(1500), head + "Total words=1500\r\n");

  t.LemmatizationActive = t.StemmingActive = t.PreprocessingActive = true;
  t.LemmatizationList = "english.lex";
  t.StemmingLanguage = "English";
  t.PreprocessingList = "Clean";
  t.InBraces = t.IgnoreBracket = t.InBracket = t.ProcessNumeric = t.CaseSensitive = true;
  t.isConvertEmojis = t.isRemoveURL = t.isRemoveSpeechTurn = true;
  t.ValidChar2 = "-";
  t.ValidChar3 = "'";
  t.isStripping = true;
  t.StripNbWords = 300;
  t.StripToParagraph = true;
  t.RemoveDuplicates = true;
  t.isDuplicateDocuments = false;
  // Here the count keeps its fraction, 2.5, unlike GetSettingString. RemoveDuplicates with
  // document duplicates off is written as P.
  EXPECT_EQ(GetSettingString2(2.5),
            head +
                "Lemmatization=english.lex\r\nStemming=English\r\nPreprocessing=Clean\r\n"
                "Inbraces=1\r\nIgnoreBracket=1\r\nInBracket=1\r\nNumeric=1\r\n"
                "Case Sensitive=1\r\nConvert Emojis=1\r\nValid Characters=-\r\n"
                "Embedded characters='\r\nTotal words=2.5\r\nRemove URL=1\r\n"
                "Remove speech turn=1\r\nStrip=300\r\nStrip whole paragraph=1\r\n"
                "No duplicate=P\r\n");
  // Document duplicates switch the mark to D, and the whole-paragraph line disappears once
  // StripToParagraph is off.
  t.isDuplicateDocuments = true;
  t.StripToParagraph = false;
  EXPECT_TRUE(GetSettingString2(0).endsWith("Strip=300\r\nNo duplicate=D\r\n"));
}

// Sets values other than the defaults across the options and the current model, then checks that
// ResetProcessOptions puts each one back, including the model file, tree and information.
TEST_F(ProcessOptionsTest, ResetRestoresEveryDefault) {
  TextProcessingSettings& t = textSettings();
  TCategorizationModel& m = currentModel();
  programState().CurrentModelFile = "/m.vmodel";
  t.MinStat = 3;
  t.MinStatF = false;
  t.ForceInclude = 2;
  t.ForceExclude = t.ForceExclude2 = t.LeaveZero = true;
  t.MaxItems = false;
  t.NMaxItem = 7;
  t.MaxItemCriteria = 0;
  t.PreprocessingActive = t.StemmingActive = t.LemmatizationActive = true;
  t.CaseSensitive = t.ProcessNumeric = true;
  t.ValidChar2 = "-";
  t.ValidChar3 = "'";
  t.InBraces = t.InBracket = t.IgnoreBracket = t.isConvertEmojis = true;
  t.RemoveDuplicates = t.isRemoveURL = t.isRemoveSpeechTurn = t.isStripping = true;
  t.SampleOnly = t.NewIncludeMissing = true;
  t.WeightVarList = "WEIGHT";
  t.ExclusionActive = false;
  t.SubstitutionActive = true;
  // Two rows, so the single empty row left by the reset cannot be rows kept in place.
  m.substitutions = {{"a", "b"}, {"c", "d"}};
  m.tree.add(nullptr, "FOOD");
  m.info.version = "9";
  m.info.description = "text";

  ResetProcessOptions();
  EXPECT_EQ(programState().CurrentModelFile, "");
  EXPECT_EQ(t.MinStat, 30);
  EXPECT_TRUE(t.MinStatF);
  EXPECT_EQ(t.ForceInclude, 1);
  EXPECT_FALSE(t.ForceExclude || t.ForceExclude2 || t.LeaveZero);
  EXPECT_TRUE(t.MaxItems);
  EXPECT_EQ(t.NMaxItem, 1000);
  EXPECT_EQ(t.MaxItemCriteria, 2);
  EXPECT_FALSE(t.PreprocessingActive || t.StemmingActive || t.LemmatizationActive);
  EXPECT_FALSE(t.CaseSensitive || t.ProcessNumeric);
  EXPECT_EQ(t.ValidChar2, "");
  EXPECT_EQ(t.ValidChar3, "");
  EXPECT_FALSE(t.InBraces || t.InBracket || t.IgnoreBracket || t.isConvertEmojis);
  EXPECT_FALSE(t.RemoveDuplicates || t.isRemoveURL || t.isRemoveSpeechTurn || t.isStripping);
  EXPECT_FALSE(t.SampleOnly || t.NewIncludeMissing);
  EXPECT_EQ(t.WeightVarList, "");
  EXPECT_TRUE(t.ExclusionActive);
  EXPECT_FALSE(t.SubstitutionActive);
  ASSERT_EQ(m.substitutions.size(), 1u) << "one empty row below the header";
  EXPECT_EQ(m.substitutions[0], SubstitutionRow{});
  EXPECT_TRUE(m.tree.isEmpty());
  EXPECT_EQ(m.info.version, "");
  EXPECT_EQ(m.info.description, "");
}

// LoadProcessOptions reads older key names. The values show that Stemming type feeds
// LemmatizationList and First Stemming type feeds StemmingLanguage. A list name is taken only when
// it is one of the model's entries; otherwise a thesaurus number in range picks the entry.
TEST_F(ProcessOptionsTest, OlderProcessKeysAreRead) {
  TCategorizationModel& m = currentModel();
  m.entries.LemmatizationList = {"english.lex", "french.lex"};
  m.entries.StemmingLanguage = {"English", "French"};
  m.entries.PreprocessingList = {"Clean", "Tags"};
  m.entries.ThesaurusList = {"Roget", "WordNet"};
  m.entries.ThesaurusList2 = {"Moby", "Open"};
  // The exclusion list named in the file is in a folder that does not exist. A file of the same
  // name in the dictionaries folder is the one read and recorded.
  test::writeAll(programFolders().DictionariesFolder + "stop.exc", "THE\r\nA\r\n");
  int levelChanges = 0;
  // Counts announcements of the include level change; one load announces it once.
  programSettingsHooks().IncludeLevelChange = [&] { ++levelChanges; };

  test::writeAll(path("old.ini"),
                 "[Verbolex]\r\nLevel=3\r\nLevelType=1\r\nStemming=1\r\nPreprocessing=1\r\n"
                 "Stemming type=french.lex\r\nFirst Stemming=1\r\nFirst Stemming type=French\r\n"
                 "Preprocessing type=Tags\r\nExclusion=0\r\nExclusion List=/gone/stop.exc\r\n"
                 "Full path=1\r\nLast Category=0\r\nSelect=1\r\nCase sensitive=1\r\n"
                 "Overlap=1\r\nCharacters=-'\r\nEmbedded=_\r\nThesaurusName=Gone\r\n"
                 "ThesaurusNo=1\r\nThesaurus2Name=Open\r\nThesaurus2No=0\r\n"
                 "Process Numeric=1\r\n");
  LoadProcessOptions(TIniFile(path("old.ini")));
  const TextProcessingSettings& t = textSettings();
  EXPECT_EQ(t.IncludeLevel, 3);
  EXPECT_EQ(levelChanges, 1);
  EXPECT_EQ(t.AsShown, 1);
  EXPECT_TRUE(t.LemmatizationActive && t.PreprocessingActive && t.StemmingActive);
  EXPECT_EQ(t.LemmatizationList, "french.lex");
  EXPECT_EQ(t.StemmingLanguage, "French");
  EXPECT_EQ(t.PreprocessingList, "Tags");
  EXPECT_FALSE(t.ExclusionActive);
  EXPECT_EQ(m.exclusionList, QStringList({"THE", "A"})) << "found in the dictionaries folder";
  EXPECT_EQ(windowSettings().program.CreateCategorizationExclusionFile,
            programFolders().DictionariesFolder + "stop.exc");
  EXPECT_TRUE(t.Collapse && t.CanSelect && t.CaseSensitive && t.Overlap && t.ProcessNumeric);
  EXPECT_FALSE(t.CatOnly);
  EXPECT_EQ(t.ValidChar2, "-'");
  EXPECT_EQ(t.ValidChar3, "_");
  EXPECT_EQ(m.ThesaurusList, "WordNet") << "unknown name: the number";
  EXPECT_EQ(m.ThesaurusList2, "Open") << "the name wins";

  // Absent keys: the defaults; names that are no entries change nothing.
  test::writeAll(path("empty.ini"), "[Verbolex]\r\nStemming type=klingon.lex\r\nThesaurusNo=7\r\n");
  // A list that must survive a load naming no exclusion file that exists.
  m.exclusionList = {"KEEP"};
  // klingon.lex is not an entry, so LemmatizationList keeps french.lex. ThesaurusNo 7 is past the
  // two entries, so ThesaurusList keeps WordNet.
  LoadProcessOptions(TIniFile(path("empty.ini")));
  EXPECT_EQ(t.IncludeLevel, 1);
  EXPECT_EQ(t.AsShown, 0);
  EXPECT_FALSE(t.LemmatizationActive || t.StemmingActive || t.PreprocessingActive);
  EXPECT_EQ(t.LemmatizationList, "french.lex");
  EXPECT_TRUE(t.ExclusionActive);
  EXPECT_EQ(m.exclusionList, QStringList({"KEEP"})) << "no English.exc anywhere";
  EXPECT_TRUE(t.CatOnly);
  EXPECT_FALSE(t.Collapse || t.CanSelect || t.CaseSensitive || t.Overlap);
  EXPECT_TRUE(t.ProcessNumeric) << "absent: stays as it was";
  EXPECT_EQ(m.ThesaurusList, "WordNet") << "number out of range";
}

// LoadDefaultCategorizationProcess looks for a model named after the package, Survey.vmodel, first
// beside the package and then in the dictionaries folder. It returns whether it loaded one.
TEST_F(ProcessOptionsTest, DefaultModelBesideThePackageOrInTheDictionaries) {
  const QString package = path("project/Survey.tprj");
  test::writeAll(package, "");
  projectState().ProjectFileName = package;
  // Neither place has a model yet, so the call returns false and no model becomes current.
  EXPECT_FALSE(LoadDefaultCategorizationProcess());
  EXPECT_EQ(programState().CurrentModelFile, "");

  currentModel().tree.add(nullptr, "SHARED");
  const QString shared = programFolders().DictionariesFolder + "Survey.vmodel";
  ASSERT_TRUE(SaveCategorizationProcess(currentModel(), shared, false));
  // Clearing after the save makes the count check show that the tree was read back from the file.
  currentModel().clearLists();
  EXPECT_TRUE(LoadDefaultCategorizationProcess());
  EXPECT_EQ(programState().CurrentModelFile, shared);
  EXPECT_EQ(currentModel().tree.count(), 1);

  currentModel().clearLists();
  currentModel().tree.add(nullptr, "BESIDE");
  currentModel().tree.add(nullptr, "PACKAGE");
  const QString beside = path("project/Survey.vmodel");
  ASSERT_TRUE(SaveCategorizationProcess(currentModel(), beside, false));
  currentModel().clearLists();
  int reloads = 0;
  programSettingsHooks().modelReloaded = [&] { ++reloads; };
  // Both files exist now. The one beside the package wins: its two nodes are loaded, the model
  // list is filled with it and the reload hook runs once.
  EXPECT_TRUE(LoadDefaultCategorizationProcess());
  EXPECT_EQ(programState().CurrentModelFile, beside);
  EXPECT_EQ(currentModel().tree.count(), 2);
  EXPECT_EQ(calls.last(), "fill:" + beside);
  EXPECT_EQ(reloads, 1);
}

// With no options file named, LoadProjectSettings takes Drop 1 from the program settings file and
// records the extension as .opt.
TEST_F(ProcessOptionsTest, ProjectSettingsChooseTheOptionsFileKind) {
  projectState().DataFileName = path("project/HLDProj.dbf");
  test::writeAll(programIni(), "[Verbolex]\r\nDrop 1=111\r\n");
  LoadProjectSettings(true, false);
  EXPECT_EQ(windowSettings().program.OptionsFileExtension, ".opt");
  EXPECT_EQ(windowSettings().mainWindow.DropPanel, 111);

  // Found whatever the letter case of its extension.
  test::writeAll(path("project/HLDProj.vpj"), "[Verbolex]\r\nDrop 1=222\r\n");
  // With the options file named, its own Drop 1 is read and the extension is recorded in capitals.
  OptionsFileName() = path("project/HLDProj.vpj");
  windowSettings().program.OpeningFromCommandLine = true;
  LoadProjectSettings(false, false);
  EXPECT_EQ(windowSettings().program.OptionsFileExtension, ".VPJ");
  EXPECT_EQ(windowSettings().mainWindow.DropPanel, 222);
}

// ImportSettingsFrom reads Drop 1 from HLDProj.vpj inside a zipped package, or straight from an
// options file.
TEST_F(ProcessOptionsTest, ImportTakesTheSettingsOfAPackageOrOptionsFile) {
  windowSettings().program.OpeningFromCommandLine = true;
  const QString source = test::freshFolder("importsource");
  test::writeAll(source + "/HLDProj.vpj", "[Verbolex]\r\nDrop 1=123\r\n");
  const QString package = path("Survey.tprj");
  ASSERT_TRUE(ZipFiles(package, source + "/HLDProj.vpj"));
  ImportSettingsFrom(package);
  EXPECT_EQ(windowSettings().mainWindow.DropPanel, 123);

  test::writeAll(path("direct.vpj"), "[Verbolex]\r\nDrop 1=77\r\n");
  ImportSettingsFrom(path("direct.vpj"));
  EXPECT_EQ(windowSettings().mainWindow.DropPanel, 77);

  // Former bug: a package without settings loaded an older extracted copy.
  test::writeAll(source + "/other.txt", "x");
  const QString bare = path("Bare.tprj");
  ASSERT_TRUE(ZipFiles(bare, source + "/other.txt"));
  // The value 999 would appear if the leftover HLDProj.vpj in the work temp folder were read.
  // Instead the bare package raises runtime_error and Drop 1 keeps 77.
  test::writeAll(programFolders().WorkHLDTempFolder + "HLDProj.vpj",
                 "[Verbolex]\r\nDrop 1=999\r\n");
  EXPECT_THROW(ImportSettingsFrom(bare), std::runtime_error);
  EXPECT_EQ(windowSettings().mainWindow.DropPanel, 77);

  test::ScopedInteraction script;
  // ImportSettings1Click returns false when the script offers no file to pick.
  EXPECT_FALSE(ImportSettings1Click()) << "cancelled";
  script->files.push_back(bare);
  // With the bare package picked, it returns true and reports the failure as one error message
  // instead of letting it escape.
  EXPECT_TRUE(ImportSettings1Click());
  EXPECT_EQ(script->texts("error").size(), 1);
}

// CheckSettings does nothing while a model loads. Otherwise it runs the stemming conflict check
// before re-activation, marks word vectors out of date and clears PhrasesUpToDate.
TEST_F(ProcessOptionsTest, StemmingBoxMarksWordVectorsAndPhrases) {
  QStringList order;
  programSettingsHooks().CheckStemmingConflicts = [&] { order << "conflicts"; };
  programSettingsHooks().SimplyReActivate = [&] { order << "reactivate"; };
  ProgramState& ps = programState();
  ps.WordVectorsOutOfDate = false;
  ps.PhrasesUpToDate = true;
  ps.LoadingModel = true;
  CheckSettings();
  EXPECT_TRUE(order.isEmpty());
  EXPECT_FALSE(ps.WordVectorsOutOfDate);

  ps.LoadingModel = false;
  CheckSettings();
  EXPECT_EQ(order, QStringList({"conflicts", "reactivate"}));
  EXPECT_TRUE(ps.WordVectorsOutOfDate);
  EXPECT_FALSE(ps.PhrasesUpToDate);
}
