/*
 * Tests for loading and saving the program settings file and a project's options file. The KeyRow
 * tables list every key with a sample value and what a save writes after loading the sample or
 * after loading nothing. iniText turns a table into file text, and expectSaved and
 * expectNoOtherKeys check a saved file against it. Round-trip tests run a load and then a save
 * against these tables. The other tests each cover one rule: which file gets the Text Processing
 * options, window placement, value-to-choice mapping, colour scheme, spelling dictionaries, coded
 * segments, model choice and failure handling.
 */
#include <QMap>

#include "ProgramSettingsFixture.h"
#include "ScriptedInteraction.h"
#include "platform/IniFile.h"

using namespace vx;
using vx::test::ProgramSettingsTest;

namespace {

// One settings key: the value a file holds, what saving writes after that file
// was loaded, and what saving writes after a file without the key was loaded
// (nullptr: the key is not written). Float values compare as numbers.
struct KeyRow {
  const char* section;
  const char* key;
  const char* sample;
  // Differs from sample where loading normalizes or drops the value: Show words 5 saves as 1, and
  // the Dendrogram panels keys save as 0.
  const char* afterSample;
  const char* afterEmpty;
  bool number = false;
};

// Every key of the program settings file. "current" defaults are the values the
// windows start with (the settings objects' start values).
const KeyRow kProgramKeys[] = {
    // Main window: placement, model and other keys.
    {"Verbolex", "Maximized", "0", "0", "0"},
    {"Verbolex", "Width", "1111", "1111", "0"},
    {"Verbolex", "Height", "777", "777", "0"},
    {"Verbolex", "Top", "12", "12", "0"},
    {"Verbolex", "Left", "34", "34", "0"},
    {"Verbolex", "Editor left", "40", "40", "0"},
    {"Verbolex", "Editor top", "50", "50", "0"},
    {"Verbolex", "Editor width", "900", "900", "800"},
    {"Verbolex", "Editor height", "700", "700", "600"},
    {"Verbolex", "FGridlines", "1", "1", "0"},
    {"Verbolex", "Show words", "5", "1", "1"},
    {"Verbolex", "Sort words by", "3", "3", "1"},
    {"Verbolex", "Drop 1", "321", "321", "250"},
    {"Spelling", "Dictionaries", "Deutsch\tFrançais\t", "Deutsch\tFrançais", ""},
    {"Spelling", "Confirm Add", "0", "0", "1"},
    {"Spelling", "Ignore Words with numbers", "0", "0", "1"},
    {"Spelling", "Ignore Words in Uppercase", "0", "0", "1"},
    // Crosstab window.
    {"Verbolex", "CGridlines", "1", "1", "0"},
    {"Verbolex", "Drop 2", "222", "222", "250"},
    {"Verbolex", "Tabulate", "1", "1", "0"},
    {"Verbolex", "Display", "4", "4", "0"},
    {"Verbolex", "Sort by", "2", "2", "0"},
    {"Verbolex", "Probability", "2", "2", "1"},
    {"Verbolex", "RelativeFreq", "0", "0", "1"},
    // Phrase window and phrase clustering.
    {"Verbolex", "PGridlines", "1", "1", "0"},
    {"Verbolex", "Drop 3", "333", "333", "250"},
    {"Verbolex", "Phrase frequency", "7", "7", "3"},
    {"Verbolex", "Phrase type", "1", "1", "0"},
    {"Verbolex", "Min suggestions", "4", "4", "1"},
    {"Verbolex", "Phrase sort", "3", "3", "1"},
    {"Phrases", "Cluster Dict", "1", "1", "0"},
    {"Phrases", "Cluster Type", "0", "0", "1"},
    {"Phrases", "Force Include", "0", "0", "1"},
    {"Phrase", "MinStatF", "0", "0", "1"},
    {"Phrases", "Min stat", "12", "12", "30"},
    {"Phrases", "Force Exclude", "1", "1", "0"},
    {"Phrases", "Min stat2", "13", "13", "30"},
    {"Phrase", "MinStatF2", "0", "0", "1"},
    {"Phrases", "Force Exclude2", "1", "1", "0"},
    {"Phrases", "Max PCT", "44", "44", "30"},
    {"Phrases", "Force Max", "0", "0", "1"},
    {"Phrases", "Max Items", "555", "555", "1000"},
    {"Phrases", "Item Criteria", "3", "3", "0"},
    {"Phrases", "Hidden phrases", "a b", nullptr, nullptr},  // project options file only
    // Dictionaries drop panel.
    {"Verbolex", "Wordlist", "150", "150", "200"},
    // Keyword retrieval, keyword-in-context, document editor.
    {"KeywordRetrieval", "ParLine", "1", "1", "0"},
    {"KeywordRetrieval", "Word Count", "1", "1", "0"},
    {"KeywordRetrieval", "Source", "1", "1", "0"},
    {"Verbolex", "KWIC delimitor", "2", "2", "0"},
    {"Verbolex", "Keyword List", "2", "2", "0"},
    {"Verbolex", "Keyword Sort", "1", "1", "0"},
    {"Verbolex", "KWIC memo", "90", "90", "75"},
    {"Verbolex", "User Keyword", "über;naïve", "über;naïve", ""},
    {"Verbolex", "KWIC Window", "8", "8", "5"},
    {"Verbolex", "KWIC Sentence", "1", "1", "0"},
    {"Verbolex", "Custom Colors", "1", "1", "0"},
    {"Verbolex", "Show Record", "1", "1", "0"},
    {"Verbolex", "Record window", "250", "250", "200"},
    // Co-occurrence window and item selection.
    {"Verbolex", "Dendrogram", "150", "150", "100"},
    {"Verbolex", "Dendrogram font", "11", "11", "8"},
    {"Verbolex", "Occurrence", "1", "1", "2"},
    {"Verbolex", "Dendrogram Coefficient", "3", "3", "5"},
    {"Verbolex", "WindowNWord", "9", "9", "5"},
    {"Verbolex", "ClusterWord", "0", "0", "1"},
    {"Verbolex", "Clustering order", "2", "2", "0"},
    {"Verbolex", "Reduced clusters", "0", "0", "1"},
    {"Verbolex", "Probabilistic", "1", "0", "0"},
    {"Verbolex", "Full matrix", "1", "1", "0"},
    {"Verbolex", "Vertical lines", "2", "2", "0"},
    {"Verbolex", "DendroBar", "0", "0", "1"},
    {"Verbolex", "Bubble2D", "1", "1", "0"},
    {"Verbolex", "Bubble3D", "1", "1", "0"},
    {"Verbolex", "Boost Clusters", "1", "0", "0"},
    {"Verbolex", "Link2D", "1", "1", "0"},
    {"Verbolex", "Link3D", "1", "1", "0"},
    {"Verbolex", "MDS Tolerance", "4", "4", "6"},
    {"Verbolex", "MDS Iterations", "250", "250", "500"},
    {"Verbolex", "MDS Metric", "0", "0", "1"},
    {"Verbolex", "MDS Animation", "1", "1", "0"},
    {"Verbolex", "Nb Prox", "40", "40", "30"},
    {"Verbolex", "Prox Type", "0", "0", "1"},
    {"Dendrogram panels", "Top", "10", "0", "0"},
    {"Dendrogram panels", "Middle", "11", "0", "0"},
    {"Dendrogram panels", "Bottom", "12", "0", "0"},
    {"Dendrogram panels", "Stat1", "2", "0", "0"},
    {"Dendrogram panels", "Stat2", "3", "0", "0"},
    {"Dendrogram panels", "Width", "300", "0", "0"},
    {"Dendrogram panels", "Chart type 1", "2", "1", "1"},
    {"Dendrogram panels", "Chart type 2", "3", "1", "1"},
    {"Link chart", "Chart type", "2", nullptr, nullptr},  // only while that window exists
    // The two map charts. "Pointer size" wins over "Point size"; "Wall transparent"
    // is read before "Wall size" for MDS2 and last for MDS3.
    {"MDS2", "Color", "255", "255", "16777215"},
    {"MDS2", "Mark font", "Arial,10", "Arial,10", ""},
    {"MDS2", "Title font", "Tahoma,12", "Tahoma,12", ""},
    {"MDS2", "Point size", "7", "9", "4"},
    {"MDS2", "Pointer size", "9", "9", "4"},
    {"MDS2", "Marks transparent", "1", "1", "0"},
    {"MDS2", "Marks color", "65280", "65280", "16777215"},
    {"MDS2", "Marks frame visible", "0", "0", "1"},
    {"MDS2", "Marks Arrow lenghth", "12", "12", "8"},
    {"MDS2", "Wall visible", "0", "0", "1"},
    {"MDS2", "Wall transparent", "1", "0", "0"},
    {"MDS2", "Wall size", "5", "5", "2"},
    {"MDS2", "Dark 3D", "0", "0", "1"},
    {"MDS2", "Pointer visible", "0", "0", "1"},
    {"MDS2", "Pointer dark", "1", nullptr, nullptr},
    {"MDS2", "Pointer style", "3", "3", "0"},
    {"MDS3", "Color", "128", "128", "16777215"},
    {"MDS3", "Mark font", "Arial,9", "Arial,9", ""},
    {"MDS3", "Title font", "Tahoma,14", "Tahoma,14", ""},
    {"MDS3", "Point size", "6", "5", "4"},
    {"MDS3", "Pointer size", "5", "5", "4"},
    {"MDS3", "Marks transparent", "1", "1", "0"},
    {"MDS3", "Marks color", "255", "255", "16777215"},
    {"MDS3", "Marks frame visible", "0", "0", "1"},
    {"MDS3", "Marks Arrow lenghth", "3", "3", "8"},
    {"MDS3", "Wall visible", "0", "0", "1"},
    {"MDS3", "Wall transparent", "1", "1", "0"},
    {"MDS3", "Wall size", "6", "6", "2"},
    {"MDS3", "Dark 3D", "0", "0", "1"},
    {"MDS3", "Pointer visible", "0", "0", "1"},
    {"MDS3", "Pointer dark", "1", "1", "0"},
    {"MDS3", "Pointer style", "2", "2", "0"},
    // Topic and extraction settings, topic window. Later keys override earlier ones:
    // [Topics Modeling] "Value", [Topic Modeling] "Segmentation", [Extraction]
    // "NE category" and "UNK Min".
    {"Verbolex", "Topic method", "1", "1", "0"},
    {"Verbolex", "Topic segment", "1", "3", "2"},
    {"Verbolex", "Topic Coherence", "3", "1", "1"},
    {"Verbolex", "Topic Loading", "0.45", "0.35", "0.2", true},
    {"Verbolex", "Topic Enrichment", "0", "0", "1"},
    {"Verbolex", "Topic sort", "0", "0", "1"},
    {"Verbolex", "Top 3 related", "1", "1", "0"},
    {"Verbolex", "Topic Confidence", "1", "1", "2"},
    {"Verbolex", "Exhaustive search", "1", "1", "0"},
    {"Verbolex", "Topic misspellings", "0", "0", "1"},
    {"Verbolex", "Topic weight", "0", "0", "1"},
    {"Verbolex", "NTopicWords", "2", "2", "1"},
    {"Verbolex", "nwords", "4", "4", "2"},
    {"Verbolex", "Topic random", "0", "0", "1"},
    {"Verbolex", "Topic seed", "12345", "12345", ""},
    {"Verbolex", "Phrase length", "3", "3", "2"},
    {"Verbolex", "Max length", "7", "7", "5"},
    {"Verbolex", "Partial Overlap", "1", "1", "0"},
    {"Verbolex", "Partial context", "0", "0", "1"},
    {"Verbolex", "Remove suggestions", "1", "1", "0"},
    {"Verbolex", "Hilight Suggestions", "1", "1", "0"},
    {"Verbolex", "Remove end stop", "0", "1", "1"},
    {"Verbolex", "Remove in dictionary", "1", "0", "0"},
    {"Verbolex", "Unknown freq", "6", "8", "3"},
    {"Topics Modeling", "Value", "0.35", "0.35", "0.2", true},
    {"Topic Modeling", "Segmentation", "3", "3", "2"},
    {"Topic Modeling", "Coherence", "2", "1", "1"},
    {"Topic Modeling", "Factors", "25", "25", "30"},
    {"Extraction", "NE category", "0", "0", "0"},
    {"Extraction", "NE common", "1", "1", "0"},
    {"Extraction", "NE Min", "9", "9", "3"},
    {"Extraction", "UNK categororized", "1", "1", "0"},
    {"Extraction", "UNK in categorize", "1", "1", "0"},
    {"Extraction", "UNK in phrases", "1", "1", "0"},
    {"Extraction", "UNK Min", "8", "8", "3"},
    {"Extraction", "UNK Level", "1", "1", "2"},
    {"Topic panels", "Top", "10", "0", "0"},
    {"Topic panels", "Middle", "20", "0", "0"},
    {"Topic panels", "Stat1", "1", "0", "0"},
    {"Topic panels", "Stat2", "2", "0", "0"},
    {"Topic panels", "Width", "300", "0", "0"},
    {"Topic panels", "Chart type 1", "3", "1", "1"},
    {"Topic panels", "Chart type 2", "2", "1", "1"},
    // Table saver.
    {"Verbolex", "Append to file", "1", "1", "0"},
    {"Verbolex", "Type of data", "2", "2", "0"},
    {"Verbolex", "Use prefix", "0", "0", "1"},
    {"Verbolex", "Variable prefix", "VAR_", "VAR_", "WORD"},
    {"Verbolex", "Dichotomy type", "3", "3", "1"},
    {"Verbolex", "Nb dichotomy", "5", "5", "3"},
    {"Verbolex", "Order by Freq", "0", "0", "1"},
    // Program settings dialog.
    {"Verbolex", "Auto-update", "0", "0", "1"},
    {"Verbolex", "PCT Decimals", "4", "4", "2"},
    {"Verbolex", "Empty norm", "1", "1", "0"},
    {"Verbolex", "Zero Cells", "1", "1", "0"},
    {"Verbolex", "Flat Grid", "0", "0", "1"},
    // Geocoding and mapping.
    {"Geocoding", "Type", "2", "2", "0"},
    {"Geocoding", "Latitude", "LAT", "LAT", "LATITUDE"},
    {"Geocoding", "Longitude", "LON", "LON", "LONGITUDE"},
    {"Geocoding", "Overwrite", "1", "1", "0"},
    {"GIS Mapping", "Coordinates", "c1", "", ""},
    {"GIS Mapping", "Basemap", "b1", "", ""},
    {"GIS Mapping", "Shapefile", "s1", "", ""},
    {"GIS Mapping", "Case descriptor", "1", "0", "0"},
    {"GIS Mapping", "Topic Name", "1", "0", "0"},
    {"GIS Mapping", "Additional Variables", "1", "0", "0"},
    {"GIS Mapping", "Document variable", "1", "0", "0"},
    {"GIS Mapping", "Text Segment", "1", "0", "0"},
    {"GIS Mapping", "Sentence", "1", "0", "0"},
    {"GIS Mapping", "Aggregate case", "1", "0", "0"},
    // Read only, never written.
    {"Verbolex", "Categorize", "0", nullptr, nullptr},
    {"HLD", "SelectedCodes", "0", nullptr, nullptr},
    {"HLD", "Included", "1", nullptr, nullptr},
    {"HLD", "Code list", "[A][B]", nullptr, nullptr},
    {"HLD", "Screen", "2", nullptr, nullptr},
    {"THEME", "Theme", "7", nullptr, nullptr},
    // Text Processing options: only into a project's options file.
    {"Verbolex", "InBraces", "1", nullptr, nullptr},
    {"Verbolex", "Minimum frequency", "12", nullptr, nullptr},
    {"Verbolex", "Max Item Criteria", "1", nullptr, nullptr},
};

// The Text Processing options and the project-only keys, through a project's
// options file while a model is current.
const KeyRow kProjectKeys[] = {
    {"Verbolex", "InBraces", "1", "1", "0"},
    {"Verbolex", "InBracket", "1", "1", "0"},
    {"Verbolex", "Convert Emojis", "1", "1", "0"},
    {"Verbolex", "Remove duplicated", "1", "1", "0"},
    {"Verbolex", "Remove URL", "1", "1", "0"},
    {"Verbolex", "Remove Speaker", "1", "1", "0"},
    {"Verbolex", "Ignore Brackets", "1", "1", "0"},
    {"Verbolex", "Nb Records to skip", "17", "17", "5"},
    {"Verbolex", "Sample Only", "1", "1", "0"},
    {"Verbolex", "Include Missing", "1", "1", "0"},
    {"Verbolex", "Minimum frequency", "12", "12", "10"},
    {"Verbolex", "MinStatF", "0", "0", "1"},
    {"Verbolex", "Add frequent words", "1", "1", "0"},
    {"Verbolex", "MinFreq2", "7", "7", "5"},
    {"Verbolex", "MinStat2", "1", "1", "0"},
    {"Verbolex", "Remove words", "1", "1", "0"},
    {"Verbolex", "Exclude Category Names", "0", "0", "1"},
    {"Verbolex", "MaxPct", "55", "55", "70"},
    {"Verbolex", "Remove frequent words", "1", "1", "0"},
    {"Verbolex", "Max Item", "0", "0", "1"},
    {"Verbolex", "Nb Max Item", "2000", "2000", "1000"},
    {"Verbolex", "Max Item Criteria", "1", "1", "2"},
    // Read by the older-keys reader only.
    {"Verbolex", "Overlap", "1", "0", "0"},
    {"Verbolex", "ThesaurusNo", "1", "-1", "-1"},
    {"Verbolex", "ThesaurusName", "Roget", "", ""},
    {"Verbolex", "Thesaurus2No", "1", "-1", "-1"},
    {"Verbolex", "Thesaurus2Name", "WordNet", "", ""},
    {"Phrases", "Hidden phrases",
     "new york\x1f"
     "los angeles",
     "new york\x1f"
     "los angeles",
     ""},
};

// Groups rows by section name compared without case, so each header is written once, spelled as in
// its first row, with its keys in table order. Sections that differ by more than case, such as
// Phrase and Phrases, stay separate. With samples false, only the headers are written.
QByteArray iniText(const std::vector<KeyRow>& rows, bool samples) {
  // One block per section, in order of first appearance.
  QStringList order;
  QMap<QString, QByteArray> blocks;
  for (const KeyRow& r : rows) {
    const QString section = QString::fromUtf8(r.section).toLower();
    if (!blocks.contains(section)) {
      order << section;
      blocks[section] = "[" + QByteArray(r.section) + "]\r\n";
    }
    if (samples) blocks[section] += QByteArray(r.key) + "=" + QByteArray(r.sample) + "\r\n";
  }
  QByteArray text;
  for (const QString& s : order) text += blocks[s];
  return text;
}

// For each row, compares the saved file with afterSample or afterEmpty. A null expectation means
// the key must be absent; otherwise the key must exist with that text, or with that value when
// number is set.
void expectSaved(const QString& file, const std::vector<KeyRow>& rows, bool afterSample) {
  const TIniFile ini(file);
  for (const KeyRow& r : rows) {
    const QString section = QString::fromUtf8(r.section);
    const QString key = QString::fromUtf8(r.key);
    const char* expected = afterSample ? r.afterSample : r.afterEmpty;
    SCOPED_TRACE(qPrintable(section + " / " + key));
    if (!expected) {
      EXPECT_FALSE(ini.ValueExists(section, key));
      continue;
    }
    // ASSERT returns from this helper, so the first missing key stops the check of the remaining
    // rows.
    ASSERT_TRUE(ini.ValueExists(section, key));
    // Read as UTF-8 so that rows such as über;naïve compare as text.
    const QString value = ReadIniUtf8String(ini, section, key, QString());
    if (r.number)
      EXPECT_DOUBLE_EQ(value.toDouble(), QString::fromUtf8(expected).toDouble());
    else
      EXPECT_EQ(value, QString::fromUtf8(expected));
  }
}

// Every key in the file is one of the rows.
void expectNoOtherKeys(const QString& file, const std::vector<KeyRow>& rows,
                       const QStringList& extra = {}) {
  // Names are matched lower-cased as section/key; extra entries must already be in that form.
  const TIniFile ini(file);
  for (const QString& section : ini.ReadSections()) {
    for (const QString& key : ini.ReadSection(section)) {
      const QString name = section.toLower() + "/" + key.toLower();
      bool known = extra.contains(name);
      for (const KeyRow& r : rows)
        known = known || name == (QString(r.section) + "/" + r.key).toLower();
      EXPECT_TRUE(known) << qPrintable(section) << " / " << qPrintable(key);
    }
  }
}

// Copies of the tables as vectors, the form the helpers take.
std::vector<KeyRow> programRows() { return {std::begin(kProgramKeys), std::end(kProgramKeys)}; }
std::vector<KeyRow> projectRows() { return {std::begin(kProjectKeys), std::end(kProjectKeys)}; }

}  // namespace

// Loading with placement on and then saving must reproduce every afterSample value. Process name
// is the one key allowed outside the table.
TEST_F(ProgramSettingsTest, ProgramFileRoundTripsEveryKey) {
  test::writeAll(path("in.ini"), iniText(programRows(), true));
  LoadProgramSettings(path("in.ini"), true);
  SaveProgramSettings(path("out.ini"));
  expectSaved(path("out.ini"), programRows(), true);
  expectNoOtherKeys(path("out.ini"), programRows(), {"verbolex/process name"});
}

// A file that does not exist loads as if every key were absent, so saving writes each afterEmpty
// value.
TEST_F(ProgramSettingsTest, AbsentKeysTakeTheDocumentedDefaults) {
  LoadProgramSettings(path("missing.ini"), true);
  SaveProgramSettings(path("out.ini"));
  expectSaved(path("out.ini"), programRows(), false);
}

TEST_F(ProgramSettingsTest, ProjectFileRoundTripsTheTextProcessingOptions) {
  const QString model = touch("models/survey.vmodel");
  OptionsFileName() = optionsFile();
  QByteArray text = iniText(projectRows(), true);
  // Process name is placed right after the first section header and names a model file that
  // exists.
  text.replace("[Verbolex]\r\n", "[Verbolex]\r\nProcess name=" + model.toUtf8() + "\r\n");
  test::writeAll(optionsFile(), text);

  LoadProgramSettings(optionsFile(), false);
  EXPECT_EQ(programState().CurrentModelFile, model);
  // Loading fills the model list with that file and then chooses it.
  EXPECT_EQ(calls, QStringList({"fill:" + model, "choose:" + model}));
  SaveProgramSettings(optionsFile());
  expectSaved(optionsFile(), projectRows(), true);

  // A file without those keys: the defaults.
  test::writeAll(optionsFile(), "[Verbolex]\r\nProcess name=" + model.toUtf8() + "\r\n");
  // Fresh settings objects, so values from the first load cannot pass for defaults in the second.
  textSettings() = TextProcessingSettings{};
  windowSettings() = WindowSettings{};
  LoadProgramSettings(optionsFile(), false);
  SaveProgramSettings(optionsFile());
  expectSaved(optionsFile(), projectRows(), false);
}

// The Text Processing options are written only to an options file while a model is current. The
// program file never gets them, nor the hidden phrases.
TEST_F(ProgramSettingsTest, TextProcessingOptionsGoOnlyToAProjectWithAModel) {
  textSettings().InBraces = true;
  SaveProgramSettings(programIni());
  EXPECT_FALSE(TIniFile(programIni()).ValueExists("Verbolex", "InBraces"));

  OptionsFileName() = optionsFile();
  SaveProgramSettings(optionsFile());
  const TIniFile noModel(optionsFile());
  EXPECT_TRUE(noModel.ValueExists("Verbolex", "Process name"));
  // Without a model, the options file still gets Process name, left empty.
  EXPECT_EQ(noModel.ReadString("Verbolex", "Process name", "x"), "");
  EXPECT_FALSE(noModel.ValueExists("Verbolex", "InBraces"));

  // The model file does not exist; the save writes the options anyway.
  programState().CurrentModelFile = path("m.vmodel");
  SaveProgramSettings(optionsFile());
  EXPECT_TRUE(TIniFile(optionsFile()).ReadBool("Verbolex", "InBraces", false));
  EXPECT_FALSE(TIniFile(programIni()).ValueExists("Phrases", "Hidden phrases"));
}

// While the window is maximized, saving keeps the Width already in the file, 640, instead of the
// current 1000, and writes Maximized.
TEST_F(ProgramSettingsTest, MaximizedWindowKeepsItsNormalPlacement) {
  test::writeAll(programIni(), "[Verbolex]\r\nWidth=640\r\n");
  MainWindowValues& mw = windowSettings().mainWindow;
  mw.Maximized = true;
  mw.Width = 1000;
  SaveProgramSettings(programIni());
  EXPECT_EQ(TIniFile(programIni()).ReadInteger("Verbolex", "Width", 0), 640);
  EXPECT_TRUE(TIniFile(programIni()).ReadBool("Verbolex", "Maximized", false));

  mw = MainWindowValues{};
  mw.Width = 500;
  // Loading with the placement argument false leaves Width and Maximized as they are; true reads
  // both.
  LoadProgramSettings(programIni(), false);
  EXPECT_EQ(mw.Width, 500) << "placement only when asked for";
  EXPECT_FALSE(mw.Maximized);
  LoadProgramSettings(programIni(), true);
  EXPECT_EQ(mw.Width, 640);
  EXPECT_TRUE(mw.Maximized);
}

TEST_F(ProgramSettingsTest, ChoicesThatMapValuesToControls) {
  struct Case {
    const char* text;
    bool twoTails;
    bool relFreq;
    int confidence;
    int dichotomy;
    int sortWords;
    int delimiter;
  };
  // Probability: 1 one tail, anything else two; RelativeFreq: 1 relative, else
  // absolute; UNK Level outside the three entries: the last; Dichotomy outside 1..3:
  // unchanged (1); lists left without selection get their default entry.
  const Case cases[] = {
      {"[Verbolex]\r\nProbability=2\r\nRelativeFreq=1\r\n[Extraction]\r\nUNK Level=1\r\n", true,
       true, 1, 1, 1, 0},
      {"[Verbolex]\r\nProbability=1\r\nRelativeFreq=0\r\n[Extraction]\r\nUNK Level=99\r\n", false,
       false, 2, 1, 1, 0},
      {"[Verbolex]\r\nProbability=3\r\nRelativeFreq=2\r\nDichotomy type=5\r\n", true, false, 2, 1,
       1, 0},
      {"[Verbolex]\r\nDichotomy type=2\r\nSort words by=-1\r\nKWIC delimitor=-4\r\n", false, true,
       2, 2, 1, 1},
      {"[Verbolex]\r\nSort words by=4\r\nKWIC delimitor=1\r\n", false, true, 2, 1, 4, 1},
  };
  // Worked values: Probability 1 gives one tail, and 2 or 3 give two. RelativeFreq gives relative
  // only for 1, and an absent key keeps relative. UNK Level 1 gives confidence 1 and 99 gives 2.
  // Dichotomy type 5 keeps 1 and 2 gives 2. Sort words by -1 gives 1 and 4 gives 4. KWIC delimitor
  // -4 and 1 both give 1, and an absent key gives 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Fresh window settings each time, so absent keys show start values.
    windowSettings() = WindowSettings{};
    test::writeAll(programIni(), c.text);
    LoadProgramSettings(programIni(), false);
    const WindowSettings& ws = windowSettings();
    EXPECT_EQ(ws.crosstab.TwoTails, c.twoTails);
    EXPECT_EQ(ws.crosstab.RelFreq, c.relFreq);
    EXPECT_EQ(ws.extraction.ConfidenceLevel, c.confidence);
    EXPECT_EQ(ws.saveInfo.Dichotomy, c.dichotomy);
    EXPECT_EQ(ws.mainWindow.SortWordList, c.sortWords);
    EXPECT_EQ(ws.kwic.ContextDelimitor, c.delimiter);
  }
}

// Loading derives the percent and decimal formats from PCT Decimals: 3 gives %3.3f%% and %3.3f. It
// also copies the KWIC keys into the program-wide values.
TEST_F(ProgramSettingsTest, LoadingSetsProgramWideValues) {
  test::writeAll(programIni(),
                 "[Verbolex]\r\nPCT Decimals=3\r\nKWIC Window=9\r\nKWIC Sentence=1\r\n");
  // With categorization off, loading sets ForceInclude to 2, and ShowLst 0 ends at 1.
  textSettings().CategorizationActive = false;
  textSettings().ShowLst = 0;
  LoadProgramSettings(programIni(), false);
  const ProgramWideValues& p = windowSettings().program;
  EXPECT_EQ(p.PercentDecimals, 3);
  EXPECT_EQ(p.PercentFormat, "%3.3f%%");
  EXPECT_EQ(p.DecimalFormat, "%3.3f");
  EXPECT_EQ(p.KwicContextSize, 9);
  EXPECT_TRUE(p.KwicWithinSentence);
  EXPECT_EQ(textSettings().ForceInclude, 2) << "greyed while categorization is off";
  EXPECT_EQ(textSettings().ShowLst, 1);
}

// A maker file with a Style name in [THEME] decides the scheme over the program file's Theme.
// Without one, Theme is used, or 16 when Theme is absent. The dialog's list and the active colours
// always agree.
TEST_F(ProgramSettingsTest, ColourSchemeComesFromTheMakerFileWhenItExists) {
  struct Case {
    const char* programFile;
    const char* makerFile;  // nullptr: no maker settings file
    int scheme;
  };
  const Case cases[] = {
      {"[THEME]\r\nTheme=16\r\n", nullptr, 16},
      {"[THEME]\r\nTheme=3\r\n", nullptr, 3},
      {"", nullptr, 16},
      {"[THEME]\r\nTheme=3\r\n", "[THEME]\r\nStyle name=Office 2007 Silver\r\n", 7},
      {"", "[THEME]\r\nStyle name=Purple Haze\r\n", 5},
      {"", "[OTHER]\r\nx=1\r\n", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programFile);
    // Removed each time, so a maker file from an earlier case cannot decide the next.
    QFile::remove(programFolders().MakerIniFile);
    if (c.makerFile) test::writeAll(programFolders().MakerIniFile, c.makerFile);
    test::writeAll(programIni(), c.programFile);
    // Zeroed first, so each case shows that loading set the value.
    windowSettings().dialog.MirrorStyleList = 0;
    LoadProgramSettings(programIni(), false);
    EXPECT_EQ(windowSettings().dialog.MirrorStyleList, c.scheme);
    EXPECT_EQ(activeColors().scheme, c.scheme);
  }
  EXPECT_STREQ(ColorSchemeEntry(16).name, "Windows 10");
}

// Stored names are TAB-separated with a trailing TAB. Each one checks only the installed entry of
// exactly that name and is added after the entries already checked, so French stays first.
TEST_F(ProgramSettingsTest, SpellingDictionariesAreCheckedByWholeName) {
  TextProcessingSettings& t = textSettings();
  t.DictionaryListItems = {"English", "English (UK)", "French"};
  t.DictionaryList = {"French"};
  test::writeAll(programIni(), "[Spelling]\r\nDictionaries=English (UK)\t\r\n");
  LoadProgramSettings(programIni(), false);
  EXPECT_EQ(t.DictionaryList, QStringList({"French", "English (UK)"}))
      << "a stored name checks its own entry only; none is unchecked";
  t.DictionaryList.clear();
  // Klingon is not among DictionaryListItems and is dropped.
  test::writeAll(programIni(), "[Spelling]\r\nDictionaries=English\tKlingon\t\r\n");
  LoadProgramSettings(programIni(), false);
  EXPECT_EQ(t.DictionaryList, QStringList({"English"})) << "not installed: not checked";
}

// The code list [A][B C] loads as ;AB C;. Loading the program file with Included=1 shows the
// exclusion message once.
TEST_F(ProgramSettingsTest, CodedSegmentSelectionIsAnnouncedForTheProgramFile) {
  test::ScopedInteraction script;
  test::writeAll(programIni(), "[HLD]\r\nSelectedCodes=1\r\nIncluded=1\r\nCode list=[A][B C]\r\n");
  LoadProgramSettings(programIni(), false);
  EXPECT_EQ(windowSettings().segmentSelection.CodeList, ";AB C;");
  ASSERT_EQ(script->texts("message").size(), 1);
  EXPECT_EQ(script->texts("message")[0],
            "Please note that all content analysis performed on coded documents\r\n"
            "will exclude segments coded as:\r\n\r\nAB C");

  script->clear();
  test::writeAll(optionsFile(),
                 "[HLD]\r\nSelectedCodes=1\r\nIncluded=0\r\nCode list=X\r\nScreen=2\r\n");
  programState().CurrentModelFile.clear();
  windowSettings().program.OpeningFromCommandLine = true;
  // This load differs in file, Included and the command-line flag. It shows no message, stores ;X;
  // and reads Screen into ScreenNumber.
  LoadProgramSettings(optionsFile(), false);
  EXPECT_TRUE(script->texts("message").isEmpty());
  EXPECT_EQ(windowSettings().segmentSelection.CodeList, ";X;");
  EXPECT_EQ(windowSettings().program.ScreenNumber, 2) << "read from an options file";
}

// An options file without Process name makes loading fill the list with default.vmodel from the
// dictionaries folder and then call the create hook. Minimum frequency still sets MinStat.
TEST_F(ProgramSettingsTest, OptionsFileWithoutModelOffersTheDefaultModel) {
  OptionsFileName() = optionsFile();
  test::writeAll(optionsFile(), "[Verbolex]\r\nMinimum frequency=44\r\n");
  textSettings().MinStat2 = 3;
  LoadProgramSettings(optionsFile(), false);
  EXPECT_EQ(calls, QStringList({"fill:" + programFolders().DictionariesFolder + "default.vmodel",
                                "create"}));
  EXPECT_EQ(textSettings().MinStat, 44);

  // Opened from the command line: the model stays for the caller to choose.
  calls.clear();
  windowSettings().program.OpeningFromCommandLine = true;
  LoadProgramSettings(optionsFile(), false);
  EXPECT_TRUE(calls.isEmpty());
}

// Process name points to a missing model, and Category List points to a missing file whose name
// exists in the dictionaries folder. That file is merged, saved as old.vmodel beside it, filled
// and chosen, and the older process keys are read as well.
TEST_F(ProgramSettingsTest, OlderCategorizationFileBecomesAModel) {
  const QString legacy = touch("dictionaries/old.cat");
  test::writeAll(
      programIni(),
      "[Verbolex]\r\nProcess name=/nowhere/x.vmodel\r\nCategory List=/elsewhere/old.cat\r\n"
      "Categorize=1\r\nLevel=3\r\n");
  textSettings().CategorizationActive = false;
  // The merge hook adds a node so that the model saved afterwards has content.
  programSettingsHooks().MergeCategorizationFiles = [this](const QString& file) {
    calls << "merge:" + file;
    currentModel().tree.add(nullptr, "FOOD");
  };
  LoadProgramSettings(programIni(), false);
  const QString model = path("dictionaries/old.vmodel");
  EXPECT_EQ(calls,
            QStringList({"merge:" + legacy, "save:" + model, "fill:" + model, "choose:" + model}));
  EXPECT_EQ(programState().CurrentModelFile, model);
  EXPECT_EQ(textSettings().IncludeLevel, 3) << "older process keys were read";
  EXPECT_TRUE(textSettings().CategorizationActive);

  // Once converted, the model of that name is chosen directly.
  calls.clear();
  // With old.vmodel present, no merge or save runs.
  touch("dictionaries/old.vmodel");
  LoadProgramSettings(programIni(), false);
  EXPECT_EQ(calls, QStringList({"fill:" + model, "choose:" + model}));
}

// StartingUp is false while the list change runs and true again afterwards. A ModelChanged mark
// set during the choice is cleared.
TEST_F(ProgramSettingsTest, ModelChoiceRunsWithStartUpMarksCleared) {
  const QString model = touch("m.vmodel");
  test::writeAll(programIni(), "[Verbolex]\r\nProcess name=" + model.toUtf8() + "\r\n");
  programState().StartingUp = true;
  bool startingUpDuringChoice = true;
  programSettingsHooks().CategorizationListChange = [&] {
    startingUpDuringChoice = programState().StartingUp;
    programState().ModelChanged = true;
  };
  LoadProgramSettings(programIni(), false);
  EXPECT_FALSE(startingUpDuringChoice);
  EXPECT_TRUE(programState().StartingUp);
  EXPECT_FALSE(programState().ModelChanged);
}

// Wordlist 500 is too tall for a 401 panel and is limited to 70% of it. A Drop 1 of 0 becomes 100.
TEST_F(ProgramSettingsTest, WordListHeightStaysInsideTheDropPanel) {
  test::writeAll(programIni(), "[Verbolex]\r\nWordlist=500\r\nDrop 1=0\r\n");
  windowSettings().mainWindow.DropPanelHeight = 401;
  LoadProgramSettings(programIni(), false);
  EXPECT_EQ(windowSettings().DropWordListHeight, 281);  // round(0.7 x 401 = 280.7)
  EXPECT_EQ(windowSettings().mainWindow.DropPanel, 100);
}

// The exception from the list change escapes LoadProgramSettings, yet settingsLoaded still runs
// once.
TEST_F(ProgramSettingsTest, LoadFailureStillRefreshesTheWindows) {
  const QString model = touch("m.vmodel");
  test::writeAll(programIni(), "[Verbolex]\r\nProcess name=" + model.toUtf8() + "\r\n");
  int refreshed = 0;
  programSettingsHooks().settingsLoaded = [&] { ++refreshed; };
  programSettingsHooks().CategorizationListChange = [] { throw std::runtime_error("broken"); };
  EXPECT_THROW(LoadProgramSettings(programIni(), false), std::runtime_error);
  EXPECT_EQ(refreshed, 1);
}
