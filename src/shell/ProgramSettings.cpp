/*
 * Saves and restores the program's settings through INI files: the main window placement, the
 * categorization model, the text-processing options and the options of each window, all held in
 * the process-wide stores windowSettings(), textSettings(), viewerPlacementValues() and
 * programState(). Saving goes through a Writer over one TIniFile with auto-flush off, and the file
 * is written once at the end. Loading goes through a Reader, and loadSettings calls the load steps
 * in a fixed order: placement, model, text options, the step functions, then list selection and
 * geocoding. Many reads take the field's present value as their default, so a missing key leaves
 * that field as it was. Reactions in the user interface go through the callbacks in
 * programSettingsHooks(); each one is tested before it is called, so this code also runs with none
 * set. Theme, temporary-folder and trace options are written straight to the program INI through
 * the WriteIni* functions.
 */
#include "shell/ProgramSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ProcessFile.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/Translate.h"
#include "shell/ColorSchemes.h"
#include "shell/ProcessOptions.h"
#include "shell/ViewerPlacement.h"

namespace vx {
namespace {

// Translates this file's messages and also the geocoding, probability, word-count and shapefile
// names, which serve as INI section and key names, so those entries are stored under whatever text
// the translator returns.
constexpr Translator trProgramSettings{"ProgramSettings"};

// Section names. "Phrases" and "Phrase", and "Topics Modeling" and "Topic Modeling", are separate
// sections, and each key must be read from the same one it was written to.
const QString kProgramSettingsMain = QStringLiteral("Verbolex");
const QString kSpelling = QStringLiteral("Spelling");
const QString kKeywordRetrieval = QStringLiteral("KeywordRetrieval");
const QString kPhrases = QStringLiteral("Phrases");
const QString kPhrase = QStringLiteral("Phrase");
const QString kTopicsModeling = QStringLiteral("Topics Modeling");
const QString kTopicModeling = QStringLiteral("Topic Modeling");
const QString kExtraction = QStringLiteral("Extraction");
const QString kDendrogramPanels = QStringLiteral("Dendrogram panels");
const QString kTopicPanels = QStringLiteral("Topic panels");
const QString kLinkChart = QStringLiteral("Link chart");
const QString kGisMapping = QStringLiteral("GIS Mapping");
const QString kHld = QStringLiteral("HLD");
const QString kTheme = QStringLiteral("THEME");

// Under the default rounding mode, std::nearbyint rounds a halfway value to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Writes into one open file; strings under the settings encoding rule.
struct Writer {
  // Borrowed reference: the Writer does not own the file and must not outlive the TIniFile it was
  // built on.
  TIniFile& ini;
  void b(const QString& section, const QString& key, bool value) {
    ini.WriteBool(section, key, value);
  }
  void i(const QString& section, const QString& key, int value) {
    ini.WriteInteger(section, key, value);
  }
  void f(const QString& section, const QString& key, double value) {
    ini.WriteFloat(section, key, value);
  }
  void s(const QString& section, const QString& key, const QString& value) {
    // Strings go through WriteIniUtf8String, and Reader::s reads them back through
    // ReadIniUtf8String, so every string key is written and read through this matched pair.
    WriteIniUtf8String(ini, section, key, value);
  }
};

// Reads from one open file; the forms without a default take the present value.
struct Reader {
  // Held as const; loadModel also passes this file to LoadProcessOptions through r.ini.
  const TIniFile& ini;
  [[nodiscard]] bool b(const QString& section, const QString& key, bool defaultValue) const {
    return ini.ReadBool(section, key, defaultValue);
  }
  [[nodiscard]] int i(const QString& section, const QString& key, int defaultValue) const {
    return ini.ReadInteger(section, key, defaultValue);
  }
  [[nodiscard]] double f(const QString& section, const QString& key, double defaultValue) const {
    return ini.ReadFloat(section, key, defaultValue);
  }
  [[nodiscard]] QString s(const QString& section, const QString& key,
                          const QString& defaultValue) const {
    return ReadIniUtf8String(ini, section, key, defaultValue);
  }
  void keep(const QString& section, const QString& key, bool& value) const {
    // The present value is the default, so a missing key leaves the field unchanged: with SkipSize
    // at 50 and no "Nb Records to skip" key, SkipSize stays 50.
    value = b(section, key, value);
  }
  void keep(const QString& section, const QString& key, int& value) const {
    value = i(section, key, value);
  }
  // A combo box's item index: anything below 0 leaves no selection.
  [[nodiscard]] int item(const QString& section, const QString& key, int defaultValue) const {
    // Only the low end is bounded: stored -5 gives -1, and stored 7 stays 7. selectEmptyLists
    // later gives a -1 in some of these lists a default entry.
    return std::max(-1, i(section, key, defaultValue));
  }
  void keepItem(const QString& section, const QString& key, int& value) const {
    // Same as keep, but with the item() lower bound applied to the stored value.
    value = item(section, key, value);
  }
};

bool sameFile(const QString& a, const QString& b) {
  // An empty name never matches, not even another empty name.
  if (a.isEmpty() || b.isEmpty()) return false;
  // Relative names are resolved against the current directory. The comparison is exact string
  // equality, so paths that differ only in letter case count as different files.
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Only 2 and 3 are kept. Any other value, such as 0, 4 or -1, becomes 1. Used both when chart
// types are saved and when they are loaded.
int chartTypeValue(int stored) { return stored == 2 || stored == 3 ? stored : 1; }

// ---- Saving ---------------------------------------------------------------------------------

void saveTextProcessingOptions(Writer& w) {
  // Called only when a model is named and the target is the project options file, so the program
  // INI never receives these keys from here.
  const TextProcessingSettings& t = textSettings();
  const TCategorizationModel& model = currentModel();
  w.b(kProgramSettingsMain, QStringLiteral("InBraces"), t.InBraces);
  w.b(kProgramSettingsMain, QStringLiteral("InBracket"), t.InBracket);
  w.b(kProgramSettingsMain, QStringLiteral("Convert Emojis"), t.isConvertEmojis);
  w.b(kProgramSettingsMain, QStringLiteral("Remove duplicated"), t.RemoveDuplicates);
  w.b(kProgramSettingsMain, QStringLiteral("Remove URL"), t.isRemoveURL);
  w.b(kProgramSettingsMain, QStringLiteral("Remove Speaker"), t.isRemoveSpeechTurn);
  w.b(kProgramSettingsMain, QStringLiteral("Ignore Brackets"), t.IgnoreBracket);
  w.i(kProgramSettingsMain, QStringLiteral("Nb Records to skip"), t.SkipSize);
  w.b(kProgramSettingsMain, QStringLiteral("Sample Only"), t.SampleOnly);
  w.b(kProgramSettingsMain, QStringLiteral("Include Missing"), t.NewIncludeMissing);
  w.i(kProgramSettingsMain, QStringLiteral("Minimum frequency"), t.MinStat);
  w.b(kProgramSettingsMain, QStringLiteral("MinStatF"), t.MinStatF);
  // ForceInclude is an int. Only 1 is stored as true, so the 2 that selectEmptyLists sets without
  // active categorization is stored as false.
  w.b(kProgramSettingsMain, QStringLiteral("Add frequent words"), t.ForceInclude == 1);
  w.i(kProgramSettingsMain, QStringLiteral("MinFreq2"), t.MinStat2);
  w.b(kProgramSettingsMain, QStringLiteral("MinStat2"), t.MinStatF2);
  w.b(kProgramSettingsMain, QStringLiteral("Remove words"), t.ForceExclude);
  w.b(kProgramSettingsMain, QStringLiteral("Exclude Category Names"), t.ExcludeCName);
  w.i(kProgramSettingsMain, QStringLiteral("MaxPct"), t.MaxPct);
  w.b(kProgramSettingsMain, QStringLiteral("Remove frequent words"), t.ForceExclude2);
  w.b(kProgramSettingsMain, QStringLiteral("Max Item"), t.MaxItems);
  w.i(kProgramSettingsMain, QStringLiteral("Nb Max Item"), t.NMaxItem);
  w.i(kProgramSettingsMain, QStringLiteral("Max Item Criteria"), t.MaxItemCriteria);
  w.b(kProgramSettingsMain, QStringLiteral("Overlap"), t.Overlap);
  // indexOf gives -1 when the current thesaurus name is not in the list. Both the index and the
  // name are written.
  w.i(kProgramSettingsMain, QStringLiteral("ThesaurusNo"),
      static_cast<int>(model.entries.ThesaurusList.indexOf(model.ThesaurusList)));
  w.s(kProgramSettingsMain, QStringLiteral("ThesaurusName"), model.ThesaurusList);
  w.i(kProgramSettingsMain, QStringLiteral("Thesaurus2No"),
      static_cast<int>(model.entries.ThesaurusList2.indexOf(model.ThesaurusList2)));
  w.s(kProgramSettingsMain, QStringLiteral("Thesaurus2Name"), model.ThesaurusList2);
}

void saveMapChart(Writer& w, const QString& section, const MapChartValues& c, bool mds3) {
  // Keys that loadMapChartHead and loadMapChartTail read back in the same section. MDS2 holds the
  // 2D chart and MDS3 the 3D chart.
  w.i(section, QStringLiteral("Color"), c.Color);
  w.s(section, QStringLiteral("Mark font"), c.MarkFont);
  w.s(section, QStringLiteral("Title font"), c.TitleFont);
  // "Point size" and "Pointer size" both store PointerWidth. On loading, the head reads "Point
  // size" and the tail then takes "Pointer size" when that key is present.
  w.i(section, QStringLiteral("Point size"), c.PointerWidth);
  w.i(section, QStringLiteral("Pointer size"), c.PointerWidth);
  w.b(section, QStringLiteral("Marks transparent"), c.MarksTransparent);
  w.i(section, QStringLiteral("Marks color"), c.MarksColor);
  w.b(section, QStringLiteral("Marks frame visible"), c.MarksFrameVisible);
  w.i(section, QStringLiteral("Marks Arrow lenghth"), c.MarksArrowLength);
  w.b(section, QStringLiteral("Wall visible"), c.WallVisible);
  // Derived: a back wall of size 0 is stored as a transparent wall. On loading it turns back into
  // size 0 or 2.
  w.b(section, QStringLiteral("Wall transparent"), c.BackWallSize == 0);
  w.i(section, QStringLiteral("Wall size"), c.LeftWallSize);
  w.b(section, QStringLiteral("Dark 3D"), c.BackWallDark3D);
  w.b(section, QStringLiteral("Pointer visible"), c.PointerVisible);
  // Only the 3D chart has a dark pointer setting; loadMapChartTail reads it under the same mds3
  // condition.
  if (mds3) w.b(section, QStringLiteral("Pointer dark"), c.PointerDark);
  w.i(section, QStringLiteral("Pointer style"), c.PointerStyle);
}

void saveOtherKeys(Writer& w, bool projectFile) {
  // Writes every window's options. projectFile adds the hidden phrases, which only the project
  // options file carries.
  const WindowSettings& ws = windowSettings();
  const TextProcessingSettings& t = textSettings();

  // Main window.
  w.b(kProgramSettingsMain, QStringLiteral("FGridlines"), ws.mainWindow.FGrid);
  // Always stored as 1. The loaders here do not read it back; loadStep7 sets ShowLst to 1
  // directly.
  w.i(kProgramSettingsMain, QStringLiteral("Show words"), 1);
  w.i(kProgramSettingsMain, QStringLiteral("Sort words by"), ws.mainWindow.SortWordList);
  w.i(kProgramSettingsMain, QStringLiteral("Drop 1"), ws.mainWindow.DropPanel);
  QString dictionaries;
  // Every name is followed by a tab, the last one too: {"en", "fr"} becomes "en\tfr\t". The loader
  // splits on tabs and skips empty parts.
  for (const QString& name : t.DictionaryList) dictionaries += name + u'\t';
  w.s(kSpelling, QStringLiteral("Dictionaries"), dictionaries);
  w.b(kSpelling, QStringLiteral("Confirm Add"), t.ConfirmAdd);
  w.b(kSpelling, QStringLiteral("Ignore Words with numbers"), t.IgnoreNumbers);
  w.b(kSpelling, QStringLiteral("Ignore Words in Uppercase"), t.IgnoreUppercase);

  // Crosstab window.
  const CrosstabValues& x = ws.crosstab;
  w.b(kProgramSettingsMain, QStringLiteral("CGridlines"), x.CGrid);
  w.i(kProgramSettingsMain, QStringLiteral("Drop 2"), x.DropPanel2);
  w.i(kProgramSettingsMain, QStringLiteral("Tabulate"), x.CrossWhat);
  w.i(kProgramSettingsMain, QStringLiteral("Display"), x.DisplayStat);
  w.i(kProgramSettingsMain, QStringLiteral("Sort by"), x.SortTableList);
  // Stores 2 for two tails and 1 for one tail. On loading, any value other than 1 means two tails.
  w.i(kProgramSettingsMain, ProbabilityKeyName(), 1 + (x.TwoTails ? 1 : 0));
  // Stored as 1 or 0. On loading, only 1 means relative frequencies, and a missing key also gives
  // 1.
  w.i(kProgramSettingsMain, QStringLiteral("RelativeFreq"), x.RelFreq ? 1 : 0);

  // Phrase window and phrase clustering.
  const PhraseValues& p = ws.phrase;
  w.b(kProgramSettingsMain, QStringLiteral("PGridlines"), p.PGrid);
  w.i(kProgramSettingsMain, QStringLiteral("Drop 3"), p.DropPanel3);
  w.i(kProgramSettingsMain, QStringLiteral("Phrase frequency"), p.MinFreqPhrase);
  w.i(kProgramSettingsMain, QStringLiteral("Phrase type"), p.MinCasesTag);
  w.i(kProgramSettingsMain, QStringLiteral("Min suggestions"), p.MinSuggestion);
  w.i(kProgramSettingsMain, QStringLiteral("Phrase sort"), p.SortPhraseBy);
  const ClusterPhraseValues& c = ws.clusterPhrase;
  w.b(kPhrases, QStringLiteral("Cluster Dict"), c.SaveDict);
  w.b(kPhrases, QStringLiteral("Cluster Type"), c.SaveType1);
  w.b(kPhrases, QStringLiteral("Force Include"), c.ForceInclude);
  // Written to the "Phrase" section, unlike the neighbouring "Phrases" keys; loadStep7 reads it
  // from that same section.
  w.b(kPhrase, QStringLiteral("MinStatF"), c.MinStatF);
  w.i(kPhrases, QStringLiteral("Min stat"), c.MinStat);
  w.b(kPhrases, QStringLiteral("Force Exclude"), c.ForceExclude);
  w.i(kPhrases, QStringLiteral("Min stat2"), c.MinStat2);
  w.b(kPhrase, QStringLiteral("MinStatF2"), c.MinStatF2);
  w.b(kPhrases, QStringLiteral("Force Exclude2"), c.ForceExclude2);
  w.i(kPhrases, QStringLiteral("Max PCT"), c.MaxPct);
  w.b(kPhrases, QStringLiteral("Force Max"), c.MaxItems);
  w.i(kPhrases, QStringLiteral("Max Items"), c.NMaxItem);
  w.i(kPhrases, QStringLiteral("Item Criteria"), c.MaxItemCriteria);

  // Dictionaries drop panel.
  w.i(kProgramSettingsMain, QStringLiteral("Wordlist"), ws.DropWordListHeight);

  // Keyword retrieval, keyword-in-context, document editor.
  const KwicValues& k = ws.kwic;
  w.b(kKeywordRetrieval, QStringLiteral("ParLine"), k.IsParagraphOrSentence);
  w.b(kKeywordRetrieval, WordCountKeyName(), k.isWordCount);
  w.b(kKeywordRetrieval, QStringLiteral("Source"), k.isSourceVar);
  w.i(kProgramSettingsMain, QStringLiteral("KWIC delimitor"), k.ContextDelimitor);
  w.i(kProgramSettingsMain, QStringLiteral("Keyword List"), k.KWICList);
  w.i(kProgramSettingsMain, QStringLiteral("Keyword Sort"), k.KWICSort);
  w.i(kProgramSettingsMain, QStringLiteral("KWIC memo"), k.KwicMemo);
  w.s(kProgramSettingsMain, QStringLiteral("User Keyword"), k.KwicUserWord);
  w.i(kProgramSettingsMain, QStringLiteral("KWIC Window"), k.NbWords);
  w.b(kProgramSettingsMain, QStringLiteral("KWIC Sentence"), k.WithinSentence);
  w.b(kProgramSettingsMain, QStringLiteral("Custom Colors"), k.EditorCustomColors);
  w.b(kProgramSettingsMain, QStringLiteral("Show Record"), k.EditorShowRecord);
  w.i(kProgramSettingsMain, QStringLiteral("Record window"), k.EditorRecordPanelSize);
  const ViewerPlacementValues& viewer = viewerPlacementValues();
  // Placement of the document editor, kept in its own store instead of in windowSettings().
  w.i(kProgramSettingsMain, QStringLiteral("Editor left"), viewer.EditorLeft);
  w.i(kProgramSettingsMain, QStringLiteral("Editor top"), viewer.EditorTop);
  w.i(kProgramSettingsMain, QStringLiteral("Editor width"), viewer.EditorWidth);
  w.i(kProgramSettingsMain, QStringLiteral("Editor height"), viewer.EditorHeight);

  // Co-occurrence window and item selection.
  const DendrogramValues& d = ws.dendrogram;
  w.i(kProgramSettingsMain, QStringLiteral("Dendrogram"), d.WidthDendrogram);
  w.i(kProgramSettingsMain, QStringLiteral("Dendrogram font"), d.FontSize);
  w.i(kProgramSettingsMain, QStringLiteral("Occurrence"), d.OccIndicator);
  w.i(kProgramSettingsMain, QStringLiteral("Dendrogram Coefficient"), d.Coefficient);
  w.i(kProgramSettingsMain, QStringLiteral("WindowNWord"), d.WindowWord);
  w.b(kProgramSettingsMain, QStringLiteral("ClusterWord"), d.ClusterWord);
  w.i(kProgramSettingsMain, QStringLiteral("Clustering order"), d.ClusterOrder);
  w.b(kProgramSettingsMain, QStringLiteral("Reduced clusters"), d.Reduce);
  w.b(kProgramSettingsMain, QStringLiteral("Probabilistic"), d.isProbabilistic);
  w.b(kProgramSettingsMain, QStringLiteral("Full matrix"), d.FullMatrix);
  w.i(kProgramSettingsMain, QStringLiteral("Vertical lines"), d.Leaves);
  w.b(kProgramSettingsMain, QStringLiteral("DendroBar"), d.DendroBar);
  w.b(kProgramSettingsMain, QStringLiteral("Bubble2D"), d.isBubble2D);
  w.b(kProgramSettingsMain, QStringLiteral("Bubble3D"), d.isBubble3D);
  w.b(kProgramSettingsMain, QStringLiteral("Boost Clusters"), d.BoostOption);
  w.b(kProgramSettingsMain, QStringLiteral("Link2D"), d.LinkBtn);
  w.b(kProgramSettingsMain, QStringLiteral("Link3D"), d.Link3Btn);
  w.i(kProgramSettingsMain, QStringLiteral("MDS Tolerance"), d.ToleranceValue);
  w.i(kProgramSettingsMain, QStringLiteral("MDS Iterations"), d.MaxIterations);
  w.b(kProgramSettingsMain, QStringLiteral("MDS Metric"), d.Classic);
  w.b(kProgramSettingsMain, QStringLiteral("MDS Animation"), d.Animation);
  w.i(kProgramSettingsMain, QStringLiteral("Nb Prox"), d.NbItems);
  w.b(kProgramSettingsMain, QStringLiteral("Prox Type"), d.isAcrossAll);
  w.i(kDendrogramPanels, QStringLiteral("Top"), d.TopRightPanel);
  w.i(kDendrogramPanels, QStringLiteral("Middle"), d.MiddleRightPanel);
  w.i(kDendrogramPanels, QStringLiteral("Bottom"), d.BottomRightPanel);
  w.i(kDendrogramPanels, QStringLiteral("Stat1"), d.TheStat);
  w.i(kDendrogramPanels, QStringLiteral("Stat2"), d.TheStat2);
  w.i(kDendrogramPanels, QStringLiteral("Width"), d.RightPanel);
  // Normalized as they are written, so an unexpected type is stored as 1.
  w.i(kDendrogramPanels, QStringLiteral("Chart type 1"), chartTypeValue(d.ChartType1));
  w.i(kDendrogramPanels, QStringLiteral("Chart type 2"), chartTypeValue(d.ChartType2));
  // The link chart's type is written only when that chart exists. Otherwise any earlier value in
  // the file is left untouched.
  if (d.LinkChartExists)
    w.i(kLinkChart, QStringLiteral("Chart type"), chartTypeValue(d.LinkChartType));
  // The 2D chart is stored under "MDS2" and the 3D chart under "MDS3". Only the latter has the
  // pointer-dark key.
  saveMapChart(w, QStringLiteral("MDS2"), d.Chart1, false);
  saveMapChart(w, QStringLiteral("MDS3"), d.Chart2, true);

  // Topic and extraction settings, topic window.
  const ExtractionValues& e = ws.extraction;
  w.b(kProgramSettingsMain, QStringLiteral("Topic method"), e.isNNMF);
  w.i(kProgramSettingsMain, QStringLiteral("Topic segment"), e.SegmentBy);
  // Stored, but the loaders here always set CoherenceMetrix to 1.
  w.i(kProgramSettingsMain, QStringLiteral("Topic Coherence"), e.CoherenceMetrix);
  // Also stored as "Topics Modeling"/"Value". On loading, that second key is read later and
  // overwrites this one, falling back to 0.2.
  w.f(kProgramSettingsMain, QStringLiteral("Topic Loading"), e.MinWeightSpin);
  w.b(kProgramSettingsMain, QStringLiteral("Topic Enrichment"), e.isTopicEnrichment);
  w.b(kProgramSettingsMain, QStringLiteral("Topic sort"), e.isCoherenceOrder);
  w.b(kProgramSettingsMain, QStringLiteral("Top 3 related"), e.ShowRelated);
  w.i(kProgramSettingsMain, QStringLiteral("Topic Confidence"), e.TopicConfidenceLevel);
  w.b(kProgramSettingsMain, QStringLiteral("Exhaustive search"), e.Exhaustive);
  w.b(kProgramSettingsMain, QStringLiteral("Topic misspellings"), e.isTopicMisspellings);
  w.b(kProgramSettingsMain, QStringLiteral("Topic weight"), e.isTopicWeights);
  w.i(kProgramSettingsMain, QStringLiteral("NTopicWords"), e.nbTopicWords);
  w.i(kProgramSettingsMain, QStringLiteral("nwords"), e.MinTopicWords);
  w.b(kProgramSettingsMain, QStringLiteral("Topic random"), e.isRandomSeed);
  w.s(kProgramSettingsMain, QStringLiteral("Topic seed"), e.SeedValue);
  w.i(kProgramSettingsMain, QStringLiteral("Phrase length"), e.MinWords);
  // The reader in loadStep5 asks for the key spelled "Max Length".
  w.i(kProgramSettingsMain, QStringLiteral("Max length"), e.MaxWords);
  w.b(kProgramSettingsMain, QStringLiteral("Partial Overlap"), e.isOverlap);
  w.b(kProgramSettingsMain, QStringLiteral("Partial context"), e.isPartialContext);
  w.b(kProgramSettingsMain, QStringLiteral("Remove suggestions"), e.isRemoveSuggestions);
  w.b(kProgramSettingsMain, QStringLiteral("Hilight Suggestions"), e.isHighlightSuggestions);
  // Stored, but loadStep5 always sets RemoveEndWithStop to true.
  w.b(kProgramSettingsMain, QStringLiteral("Remove end stop"), e.RemoveEndWithStop);
  w.b(kProgramSettingsMain, QStringLiteral("Remove in dictionary"), e.RemoveInCat);
  // Also stored as "Extraction"/"UNK Min". On loading, that key is read later through keep, so
  // when present it overrides this one.
  w.i(kProgramSettingsMain, QStringLiteral("Unknown freq"), e.MinFreq);
  w.f(kTopicsModeling, QStringLiteral("Value"), e.MinWeightSpin);
  w.i(kTopicModeling, QStringLiteral("Segmentation"), e.SegmentBy);
  w.i(kTopicModeling, QStringLiteral("Coherence"), e.CoherenceMetrix);
  w.i(kTopicModeling, QStringLiteral("Factors"), e.NbTopics);
  // Same value as "Remove in dictionary" above. On loading, this key is read later and wins when
  // present.
  w.b(kExtraction, QStringLiteral("NE category"), e.RemoveInCat);
  w.b(kExtraction, QStringLiteral("NE common"), e.isRemoveCommon);
  w.i(kExtraction, QStringLiteral("NE Min"), e.NEMinFreq);
  w.b(kExtraction, QStringLiteral("UNK categororized"), e.NoCatwords);
  w.b(kExtraction, QStringLiteral("UNK in categorize"), e.UnknowninCat);
  w.b(kExtraction, QStringLiteral("UNK in phrases"), e.WordsInPhrases);
  w.i(kExtraction, QStringLiteral("UNK Min"), e.MinFreq);
  w.i(kExtraction, QStringLiteral("UNK Level"), e.ConfidenceLevel);
  w.i(kTopicPanels, QStringLiteral("Top"), e.TopRightPanel);
  // Written under this spelling since ever; sections compare without case.
  w.i(QStringLiteral("Topic Panels"), QStringLiteral("Middle"), e.MiddleRightPanel);
  w.i(kTopicPanels, QStringLiteral("Stat1"), e.TheStat);
  w.i(kTopicPanels, QStringLiteral("Stat2"), e.TheStat2);
  w.i(kTopicPanels, QStringLiteral("Width"), e.RightPanel);
  w.i(kTopicPanels, QStringLiteral("Chart type 1"), chartTypeValue(e.ChartType1));
  w.i(kTopicPanels, QStringLiteral("Chart type 2"), chartTypeValue(e.ChartType2));

  // Table saver.
  const SaveInfoValues& si = ws.saveInfo;
  w.b(kProgramSettingsMain, QStringLiteral("Append to file"), si.AppendTo);
  w.i(kProgramSettingsMain, QStringLiteral("Type of data"), si.TypeOfData);
  w.b(kProgramSettingsMain, QStringLiteral("Use prefix"), si.UsePrefix);
  w.s(kProgramSettingsMain, QStringLiteral("Variable prefix"), si.VarPrefix);
  w.i(kProgramSettingsMain, QStringLiteral("Dichotomy type"),
      si.Dichotomy >= 1 && si.Dichotomy <= 3 ? si.Dichotomy : 0);
  w.i(kProgramSettingsMain, QStringLiteral("Nb dichotomy"), si.NbVar);
  w.b(kProgramSettingsMain, QStringLiteral("Order by Freq"), si.OrderByFreq);

  // Program settings dialog.
  const ProgramSettingsDialogValues& dlg = ws.dialog;
  w.b(kProgramSettingsMain, QStringLiteral("Auto-update"), dlg.CheckUpdates);
  w.i(kProgramSettingsMain, QStringLiteral("PCT Decimals"), dlg.PctDecimals);
  w.b(kProgramSettingsMain, QStringLiteral("Empty norm"), dlg.NormEmpty2);
  w.b(kProgramSettingsMain, QStringLiteral("Zero Cells"), dlg.ZeroCells);
  w.b(kProgramSettingsMain, QStringLiteral("Flat Grid"), dlg.MirrorFlatGrid);

  // Geocoding and mapping.
  const GeocodingValues& g = ws.geocoding;
  // The section name is translated text, so it must be the same on save and on load for these keys
  // to be found.
  w.i(GeocodingSectionName(), QStringLiteral("Type"), g.GeocodingType);
  w.s(GeocodingSectionName(), QStringLiteral("Latitude"), g.LatitudeVarName);
  w.s(GeocodingSectionName(), QStringLiteral("Longitude"), g.LongitudeVarName);
  // The key "Overwrite" holds isDoNotOverwrite, and loadGeocoding reads it back into that same
  // field.
  w.b(GeocodingSectionName(), QStringLiteral("Overwrite"), g.isDoNotOverwrite);
  const GisMappingValues& m = ws.gisMapping;
  // Only the mapping lists are loaded in this file; the remaining mapping flags below are only
  // written here.
  w.s(kGisMapping, QStringLiteral("Coordinates"), m.CoordinateList);
  w.s(kGisMapping, QStringLiteral("Basemap"), m.BaseMapList);
  w.s(kGisMapping, ShapefileKeyName(), m.ShapefileList);
  w.b(kGisMapping, QStringLiteral("Case descriptor"), m.isCaseDesc);
  w.b(kGisMapping, QStringLiteral("Topic Name"), m.isTopicName);
  w.b(kGisMapping, QStringLiteral("Additional Variables"), m.isAdditionalVar);
  w.b(kGisMapping, QStringLiteral("Document variable"), m.isDocVar);
  w.b(kGisMapping, QStringLiteral("Text Segment"), m.isTextSegment);
  w.b(kGisMapping, QStringLiteral("Sentence"), m.isSentence);
  w.b(kGisMapping, QStringLiteral("Aggregate case"), m.isAggregateCase);

  // Only the project options file holds hidden phrases, and loadSettings reads them back only from
  // such a file.
  if (projectFile) w.s(kPhrases, QStringLiteral("Hidden phrases"), p.HiddenPhrases);
}

// ---- Loading --------------------------------------------------------------------------------

void loadPlacement(const Reader& r) {
  // Each read defaults to the present value, so a file without placement keys keeps the current
  // geometry.
  MainWindowValues& mw = windowSettings().mainWindow;
  mw.Width = r.i(kProgramSettingsMain, QStringLiteral("Width"), mw.Width);
  mw.Height = r.i(kProgramSettingsMain, QStringLiteral("Height"), mw.Height);
  mw.Top = r.i(kProgramSettingsMain, QStringLiteral("Top"), mw.Top);
  mw.Left = r.i(kProgramSettingsMain, QStringLiteral("Left"), mw.Left);
  // Screens are queried only when the application object is a QGuiApplication, and only with a
  // single screen. A Left of 2500 on a 1920-pixel-wide screen becomes 0. With several screens,
  // Left is kept.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QGuiApplication::screens().size() == 1) {
    if (mw.Left > QGuiApplication::primaryScreen()->geometry().width()) mw.Left = 0;
  }
  // The file can only set Maximized, never clear it: a stored false leaves an already maximized
  // window maximized.
  if (r.b(kProgramSettingsMain, QStringLiteral("Maximized"), false)) mw.Maximized = true;
  // Hands the loaded geometry to the window through the hook.
  if (programSettingsHooks().applyPlacement) programSettingsHooks().applyPlacement();
}

void fillModelList(const QString& modelFile) {
  // With no hook set, filling the model list is skipped.
  if (programSettingsHooks().FillCategorizationList)
    programSettingsHooks().FillCategorizationList(modelFile);
}

// Chooses CurrentModelFile as the main window's model.
void chooseModel() {
  ProgramState& ps = programState();
  // StartingUp is cleared during the model change and restored afterwards, on the normal path and
  // when an exception is thrown before it is rethrown.
  const bool startingUp = ps.StartingUp;
  // ModelChanged is false before the call and false again after it on both paths, so whatever the
  // model change sets there does not last.
  ps.ModelChanged = false;
  ps.StartingUp = false;
  try {
    if (programSettingsHooks().CategorizationListChange)
      programSettingsHooks().CategorizationListChange();
    else
      LoadCategorizationProcess(ps.CurrentModelFile);
  } catch (...) {
    ps.StartingUp = startingUp;
    ps.ModelChanged = false;
    throw;
  }
  ps.StartingUp = startingUp;
  ps.ModelChanged = false;
}

void loadModel(const Reader& r) {
  // Three outcomes. A named model file that exists is chosen. Otherwise, an older "Category List"
  // file is converted into a model or reused if already converted. Otherwise CurrentModelFile is
  // left empty.
  ProgramState& ps = programState();
  ps.CurrentModelFile = r.s(kProgramSettingsMain, QStringLiteral("Process name"), QString());
  // A stored name whose file is gone counts as no model.
  if (!ps.CurrentModelFile.isEmpty() && QFileInfo::exists(ps.CurrentModelFile)) {
    fillModelList(ps.CurrentModelFile);
    chooseModel();
    return;
  }
  ps.CurrentModelFile.clear();

  // A categorization file of an older version becomes a model of its own.
  QString legacy = r.s(kProgramSettingsMain, QStringLiteral("Category List"), QString());
  if (legacy.isEmpty()) return;
  // If the old file is not at its stored path, it is looked for by file name in
  // DictionariesFolder: "D:/old/words.cat" becomes DictionariesFolder + "words.cat". The name is
  // appended to the folder string as it is.
  if (!QFileInfo::exists(legacy))
    legacy = programFolders().DictionariesFolder + QFileInfo(legacy).fileName();
  if (!QFileInfo::exists(legacy)) return;
  // The model name derived from the older file. When that model file already exists, it was
  // converted by an earlier load and is simply chosen.
  ps.CurrentModelFile = ModelFileName(legacy);
  if (QFileInfo::exists(ps.CurrentModelFile)) {
    fillModelList(ps.CurrentModelFile);
    chooseModel();
    return;
  }
  // Conversion steps, in this order: merge the older file, clear ModelChanged, read the process
  // options from this settings file, save the new model, then list and choose it.
  if (programSettingsHooks().MergeCategorizationFiles)
    programSettingsHooks().MergeCategorizationFiles(legacy);
  ps.ModelChanged = false;
  LoadProcessOptions(r.ini);
  if (programSettingsHooks().SaveCategorizationDlgClick)
    programSettingsHooks().SaveCategorizationDlgClick();
  else
    SaveCategorizationProcess(ps.CurrentModelFile, false);
  fillModelList(ps.CurrentModelFile);
  chooseModel();
  // "Categorize" is honoured only on this conversion path, and only when the loaded model's tree
  // has entries.
  if (r.b(kProgramSettingsMain, QStringLiteral("Categorize"), false) &&
      !currentModel().tree.isEmpty())
    textSettings().CategorizationActive = true;
}

// A project that names no model gets its default one, or the offer to create one.
void loadDefaultModel(const Reader& r) {
  ProgramSettingsHooks& h = programSettingsHooks();
  // The default model is listed from DictionariesFolder and loaded by
  // LoadDefaultCategorizationProcess. If that returns false, the user is offered to create one,
  // when the hook is set.
  fillModelList(programFolders().DictionariesFolder + QStringLiteral("default.vmodel"));
  LoadProcessOptions(r.ini);
  // Process options are read from the file and then reset, before the window state is restored.
  ResetProcessOptions();
  if (h.restoreWindowState) h.restoreWindowState();
  if (!LoadDefaultCategorizationProcess() && h.showCreateCategorization)
    h.showCreateCategorization();
}

void loadTextProcessingOptions(const Reader& r) {
  // Unlike keep, most reads here fall back to fixed values, so a missing key resets the option
  // instead of keeping it. SkipSize and ForceExclude are the exceptions.
  TextProcessingSettings& t = textSettings();
  t.InBraces = r.b(kProgramSettingsMain, QStringLiteral("InBraces"), false);
  t.InBracket = r.b(kProgramSettingsMain, QStringLiteral("InBracket"), false);
  t.isConvertEmojis = r.b(kProgramSettingsMain, QStringLiteral("Convert Emojis"), false);
  t.RemoveDuplicates = r.b(kProgramSettingsMain, QStringLiteral("Remove duplicated"), false);
  t.isRemoveURL = r.b(kProgramSettingsMain, QStringLiteral("Remove URL"), false);
  t.isRemoveSpeechTurn = r.b(kProgramSettingsMain, QStringLiteral("Remove Speaker"), false);
  t.IgnoreBracket = r.b(kProgramSettingsMain, QStringLiteral("Ignore Brackets"), false);
  r.keep(kProgramSettingsMain, QStringLiteral("Nb Records to skip"), t.SkipSize);
  t.SampleOnly = r.b(kProgramSettingsMain, QStringLiteral("Sample Only"), false);
  t.NewIncludeMissing = r.b(kProgramSettingsMain, QStringLiteral("Include Missing"), false);
  t.MinStat = r.i(kProgramSettingsMain, QStringLiteral("Minimum frequency"), 10);
  t.MinStatF = r.b(kProgramSettingsMain, QStringLiteral("MinStatF"), true);
  // Stored as a bool and turned back into 1 or 0. A missing key keeps 1 if ForceInclude was 1, and
  // gives 0 otherwise.
  t.ForceInclude =
      r.b(kProgramSettingsMain, QStringLiteral("Add frequent words"), t.ForceInclude == 1) ? 1 : 0;
  t.MinStat2 = r.i(kProgramSettingsMain, QStringLiteral("MinFreq2"), 5);
  t.MinStatF2 = r.b(kProgramSettingsMain, QStringLiteral("MinStat2"), false);
  r.keep(kProgramSettingsMain, QStringLiteral("Remove words"), t.ForceExclude);
  t.MaxItems = r.b(kProgramSettingsMain, QStringLiteral("Max Item"), true);
  t.NMaxItem = r.i(kProgramSettingsMain, QStringLiteral("Nb Max Item"), 1000);
  // Combo index. The default 2 applies when the key is missing; values below 0 become -1.
  t.MaxItemCriteria = r.item(kProgramSettingsMain, QStringLiteral("Max Item Criteria"), 2);
}

void loadMapChartHead(const Reader& r, const QString& section, MapChartValues& c) {
  // The first part of a chart's keys. For MDS3, the rest is read in loadStep7 by loadMapChartTail,
  // after other settings.
  r.keep(section, QStringLiteral("Color"), c.Color);
  c.MarkFont = r.s(section, QStringLiteral("Mark font"), c.MarkFont);
  c.TitleFont = r.s(section, QStringLiteral("Title font"), c.TitleFont);
  // "Point size" sets width and height together, defaulting to 4. The tail's "Pointer size" may
  // replace both.
  c.PointerWidth = c.PointerHeight = r.i(section, QStringLiteral("Point size"), 4);
}

void loadWallTransparent(const Reader& r, const QString& section, MapChartValues& c) {
  // Default: transparent when the back wall has size 0. A transparent wall gets size 0, and any
  // other wall gets size 2.
  const bool clear = r.b(section, QStringLiteral("Wall transparent"), c.BackWallSize == 0);
  c.BackWallSize = clear ? 0 : 2;
  c.BackWallClear = clear;
}

void loadMapChartTail(const Reader& r, const QString& section, MapChartValues& c, bool mds3) {
  // "Pointer size" defaults to the value just taken from "Point size", so either key alone sets
  // the size.
  c.PointerWidth = r.i(section, QStringLiteral("Pointer size"), c.PointerWidth);
  c.PointerHeight = c.PointerWidth;
  r.keep(section, QStringLiteral("Marks transparent"), c.MarksTransparent);
  r.keep(section, QStringLiteral("Marks color"), c.MarksColor);
  r.keep(section, QStringLiteral("Marks frame visible"), c.MarksFrameVisible);
  r.keep(section, QStringLiteral("Marks Arrow lenghth"), c.MarksArrowLength);
  r.keep(section, QStringLiteral("Wall visible"), c.WallVisible);
  // Wall visibility also drives the back-wall frame and the clipping of marks and points.
  c.BackWallFrameVisible = c.MarksClip = c.PointsClip = c.WallVisible;
  // Order matters. For 2D, the transparency is read before "Wall size", which then overwrites
  // BackWallSize: transparent with size 5 ends with BackWallSize 5 and BackWallClear true. For 3D,
  // it is read last, so BackWallSize ends at 0 or 2.
  if (!mds3) loadWallTransparent(r, section, c);
  c.LeftWallSize = r.i(section, QStringLiteral("Wall size"), c.LeftWallSize);
  c.BottomWallSize = c.BackWallSize = c.LeftWallSize;
  c.BackWallDark3D = r.b(section, QStringLiteral("Dark 3D"), c.BackWallDark3D);
  c.LeftWallDark3D = c.BottomWallDark3D = c.BackWallDark3D;
  r.keep(section, QStringLiteral("Pointer visible"), c.PointerVisible);
  if (mds3) r.keep(section, QStringLiteral("Pointer dark"), c.PointerDark);
  r.keep(section, QStringLiteral("Pointer style"), c.PointerStyle);
  if (mds3) {
    loadWallTransparent(r, section, c);
    // Depth follows the pointer size: width 4 gives 2.4, rounded to 2, and width 5 gives 3.
    c.Depth3D = roundHalfEven(0.6 * c.PointerWidth);
  }
}

}  // namespace

// Percent and decimal formats are built from the digit count: 2 gives "%3.2f%%" and "%3.2f".
// loadStep5 clamps the count to 0 to 9 before calling, and RedisplayPending asks for views to be
// redrawn.
void PctDecimalsChange() {
  WindowSettings& ws = windowSettings();
  const QString digits = QString::number(ws.dialog.PctDecimals);
  ws.program.PercentDecimals = ws.dialog.PctDecimals;
  ws.program.PercentFormat = QStringLiteral("%3.") + digits + QStringLiteral("f%%");
  ws.program.DecimalFormat = QStringLiteral("%3.") + digits + QStringLiteral("f");
  ws.program.RedisplayPending = true;
}

namespace {

void loadColorScheme(const Reader& r) {
  ProgramSettingsDialogValues& dlg = windowSettings().dialog;
  int scheme;
  // When MakerIniFile exists, the scheme comes from the stored style name, read with ReadIniString
  // and not from the file being loaded. An unknown name gives kUnknownStyleNameScheme. Without
  // that file, "Theme" is read from the THEME section of this file.
  if (QFileInfo::exists(programFolders().MakerIniFile)) {
    const QString name =
        ReadIniString(kTheme, QStringLiteral("Style name"), QStringLiteral("Windows 10"), true);
    scheme = ColorSchemeIndex(name);
    if (scheme < 0) scheme = kUnknownStyleNameScheme;
  } else {
    scheme = r.i(kTheme, QStringLiteral("Theme"), kDefaultColorScheme);
  }
  // A scheme outside 0 to kColorSchemeCount - 1 leaves the present selection.
  if (scheme >= 0 && scheme < kColorSchemeCount) dlg.MirrorStyleList = scheme;
  dlg.MirrorFlatGrid = r.b(kProgramSettingsMain, QStringLiteral("Flat Grid"), true);
  // Applies the scheme and the flat-grid flag at once, as a scheme change.
  MirrorFlatGridClick(true);
}

void loadStep5(const Reader& r) {
  // Reads topic, phrase, dialog, KWIC and dendrogram options in a fixed sequence. Some keys are
  // read twice, and the later read wins.
  WindowSettings& ws = windowSettings();
  TextProcessingSettings& t = textSettings();
  ExtractionValues& e = ws.extraction;
  PhraseValues& p = ws.phrase;
  KwicValues& k = ws.kwic;
  DendrogramValues& d = ws.dendrogram;

  e.isNNMF = r.b(kProgramSettingsMain, QStringLiteral("Topic method"), false);
  e.isCoherenceOrder = r.b(kProgramSettingsMain, QStringLiteral("Topic sort"), true);
  e.ShowRelated = r.b(kProgramSettingsMain, QStringLiteral("Top 3 related"), false);
  e.SegmentBy = r.item(kProgramSettingsMain, QStringLiteral("Topic segment"), 2);
  // Always 1 whatever the file says; the value is set again below.
  e.CoherenceMetrix = 1;
  e.MinWeightSpin = r.f(kProgramSettingsMain, QStringLiteral("Topic Loading"), 0.3);
  e.isTopicEnrichment = r.b(kProgramSettingsMain, QStringLiteral("Topic Enrichment"), true);
  e.Exhaustive = r.b(kProgramSettingsMain, QStringLiteral("Exhaustive search"), false);
  e.TopicConfidenceLevel = r.item(kProgramSettingsMain, QStringLiteral("Topic Confidence"), 2);
  e.isTopicMisspellings = r.b(kProgramSettingsMain, QStringLiteral("Topic misspellings"), true);
  e.isTopicWeights = r.b(kProgramSettingsMain, QStringLiteral("Topic weight"), true);
  e.nbTopicWords = r.item(kProgramSettingsMain, QStringLiteral("NTopicWords"), 1);
  e.MinTopicWords = r.i(kProgramSettingsMain, QStringLiteral("nwords"), 2);
  e.isRandomSeed = r.b(kProgramSettingsMain, QStringLiteral("Topic random"), true);
  e.SeedValue = r.s(kProgramSettingsMain, QStringLiteral("Topic seed"), QString());
  e.isOverlap = r.b(kProgramSettingsMain, QStringLiteral("Partial Overlap"), false);
  e.isPartialContext = r.b(kProgramSettingsMain, QStringLiteral("Partial context"), true);
  e.isRemoveSuggestions = r.b(kProgramSettingsMain, QStringLiteral("Remove suggestions"), false);
  e.isHighlightSuggestions =
      r.b(kProgramSettingsMain, QStringLiteral("Hilight Suggestions"), false);
  // Min suggestions defaults to 1 when missing.
  p.MinSuggestion = r.i(kProgramSettingsMain, QStringLiteral("Min suggestions"), 1);
  ws.dialog.CheckUpdates = r.b(kProgramSettingsMain, QStringLiteral("Auto-update"), true);
  e.MinFreq = r.i(kProgramSettingsMain, QStringLiteral("Unknown freq"), 3);
  p.MinFreqPhrase = r.i(kProgramSettingsMain, QStringLiteral("Phrase frequency"), 3);
  e.MinWords = r.i(kProgramSettingsMain, QStringLiteral("Phrase length"), 2);
  e.MaxWords = r.i(kProgramSettingsMain, QStringLiteral("Max Length"), 5);
  p.MinCasesTag = r.i(kProgramSettingsMain, QStringLiteral("Phrase type"), 0);
  // The hook gets the phrase type right after it is read, before the remaining options are loaded.
  if (programSettingsHooks().phraseTypeChosen)
    programSettingsHooks().phraseTypeChosen(p.MinCasesTag);
  // Always on after a load, whatever was stored.
  e.RemoveEndWithStop = true;
  e.RemoveInCat = r.b(kProgramSettingsMain, QStringLiteral("Remove in dictionary"), false);
  p.SortPhraseBy = r.item(kProgramSettingsMain, QStringLiteral("Phrase sort"), 1);
  ws.dialog.PctDecimals =
      std::clamp(r.i(kProgramSettingsMain, QStringLiteral("PCT Decimals"), 2), 0, 9);
  PctDecimalsChange();
  ws.dialog.NormEmpty2 = r.b(kProgramSettingsMain, QStringLiteral("Empty norm"), false);
  ws.dialog.ZeroCells = r.b(kProgramSettingsMain, QStringLiteral("Zero Cells"), false);
  t.ExcludeCName = r.b(kProgramSettingsMain, QStringLiteral("Exclude Category Names"), true);
  ws.mainWindow.FGrid = r.b(kProgramSettingsMain, QStringLiteral("FGridlines"), false);
  ws.crosstab.CGrid = r.b(kProgramSettingsMain, QStringLiteral("CGridlines"), false);
  p.PGrid = r.b(kProgramSettingsMain, QStringLiteral("PGridlines"), false);
  t.MaxPct = r.i(kProgramSettingsMain, QStringLiteral("MaxPct"), 70);
  t.ForceExclude2 = r.b(kProgramSettingsMain, QStringLiteral("Remove frequent words"), false);
  k.NbWords = r.i(kProgramSettingsMain, QStringLiteral("KWIC Window"), 5);
  k.WithinSentence = r.b(kProgramSettingsMain, QStringLiteral("KWIC Sentence"), false);
  k.KwicMemo = r.i(kProgramSettingsMain, QStringLiteral("KWIC memo"), 75);
  // The colour scheme is applied in the middle of this step, with the KWIC values above already
  // read.
  loadColorScheme(r);
  // The program-wide KWIC context follows the window's values just read.
  ws.program.KwicContextSize = k.NbWords;
  ws.program.KwicWithinSentence = k.WithinSentence;
  r.keep(kProgramSettingsMain, QStringLiteral("Dendrogram"), d.WidthDendrogram);
  // An exception while reading the font size is swallowed, and FontSize keeps its earlier value.
  try {
    r.keep(kProgramSettingsMain, QStringLiteral("Dendrogram font"), d.FontSize);
  } catch (...) {
  }
  d.Coefficient = r.item(kProgramSettingsMain, QStringLiteral("Dendrogram Coefficient"), 5);
  // Overwrites the "Topic Loading" value read above. A missing key gives 0.2, not that value.
  e.MinWeightSpin = r.f(kTopicsModeling, QStringLiteral("Value"), 0.2);
  // Overwrites the "Topic segment" value read above.
  e.SegmentBy = r.item(kTopicModeling, QStringLiteral("Segmentation"), 2);
  e.CoherenceMetrix = 1;
  e.NbTopics = r.i(kTopicModeling, QStringLiteral("Factors"), 30);
  k.IsParagraphOrSentence = r.b(kKeywordRetrieval, QStringLiteral("ParLine"), false);
  k.isWordCount = r.b(kKeywordRetrieval, WordCountKeyName(), false);
  k.isSourceVar = r.b(kKeywordRetrieval, QStringLiteral("Source"), false);
  d.ToleranceValue = r.i(kProgramSettingsMain, QStringLiteral("MDS Tolerance"), 6);
  d.MaxIterations = r.i(kProgramSettingsMain, QStringLiteral("MDS Iterations"), 500);
  d.Animation = r.b(kProgramSettingsMain, QStringLiteral("MDS Animation"), false);
  d.Classic = r.b(kProgramSettingsMain, QStringLiteral("MDS Metric"), true);
  d.ClusterOrder = r.item(kProgramSettingsMain, QStringLiteral("Clustering order"), 0);
  d.Reduce = r.b(kProgramSettingsMain, QStringLiteral("Reduced clusters"), true);
  d.FullMatrix = r.b(kProgramSettingsMain, QStringLiteral("Full matrix"), false);
  // Always off after a load.
  d.isProbabilistic = false;
  // The 2D chart is read completely here. For the 3D chart only the head keys are read; loadStep7
  // reads the rest.
  loadMapChartHead(r, QStringLiteral("MDS2"), d.Chart1);
  loadMapChartTail(r, QStringLiteral("MDS2"), d.Chart1, false);
  loadMapChartHead(r, QStringLiteral("MDS3"), d.Chart2);
}

void loadDropPanels(const Reader& r) {
  WindowSettings& ws = windowSettings();
  // Panel sizes default to 250 and the word list to 200 when the keys are missing.
  ws.mainWindow.DropPanel = r.i(kProgramSettingsMain, QStringLiteral("Drop 1"), 250);
  ws.crosstab.DropPanel2 = r.i(kProgramSettingsMain, QStringLiteral("Drop 2"), 250);
  ws.phrase.DropPanel3 = r.i(kProgramSettingsMain, QStringLiteral("Drop 3"), 250);
  ws.DropWordListHeight = r.i(kProgramSettingsMain, QStringLiteral("Wordlist"), 200);
  const int panelHeight = ws.mainWindow.DropPanelHeight;
  // With a positive DropPanelHeight, the word list is limited to 70% of it: height 400 and stored
  // 300 give the limit 280. A height of 5 would give 3.5, rounded to 4.
  if (panelHeight > 0 && ws.DropWordListHeight > 0.7 * panelHeight)
    ws.DropWordListHeight = roundHalfEven(0.7 * panelHeight);
  // A stored 0 becomes 100; negative values are kept.
  if (ws.mainWindow.DropPanel == 0) ws.mainWindow.DropPanel = 100;
}

// Checks the installed dictionaries named in the stored text; whole names only.
void loadSpellingDictionaries(const Reader& r) {
  TextProcessingSettings& t = textSettings();
  const QStringList stored =
      r.s(kSpelling, QStringLiteral("Dictionaries"), QString()).split(u'\t', Qt::SkipEmptyParts);
  for (const QString& name : stored) {
    // With no offered dictionaries, every stored name is taken. Otherwise only offered names are
    // taken. Names are added to the present list, and duplicates are skipped: "en\tfr\t" with only
    // "en" offered adds "en".
    const bool offered = t.DictionaryListItems.isEmpty() || t.DictionaryListItems.contains(name);
    if (offered && !t.DictionaryList.contains(name)) t.DictionaryList << name;
  }
  t.ConfirmAdd = r.b(kSpelling, QStringLiteral("Confirm Add"), true);
  t.IgnoreNumbers = r.b(kSpelling, QStringLiteral("Ignore Words with numbers"), true);
  t.IgnoreUppercase = r.b(kSpelling, QStringLiteral("Ignore Words in Uppercase"), true);
}

void loadStep7(const Reader& r, const QString& fileName) {
  WindowSettings& ws = windowSettings();
  TextProcessingSettings& t = textSettings();
  DendrogramValues& d = ws.dendrogram;
  KwicValues& k = ws.kwic;
  CrosstabValues& x = ws.crosstab;
  ExtractionValues& e = ws.extraction;
  SaveInfoValues& si = ws.saveInfo;

  // Completes the 3D chart that loadStep5 began with loadMapChartHead.
  loadMapChartTail(r, QStringLiteral("MDS3"), d.Chart2, true);
  // The shown list is always set to 1; "Show words" is not read.
  t.ShowLst = 1;
  ws.mainWindow.SortWordList = r.item(kProgramSettingsMain, QStringLiteral("Sort words by"), 1);
  r.keepItem(kProgramSettingsMain, QStringLiteral("Tabulate"), x.CrossWhat);
  r.keepItem(kProgramSettingsMain, QStringLiteral("Display"), x.DisplayStat);
  r.keepItem(kProgramSettingsMain, QStringLiteral("Sort by"), x.SortTableList);
  r.keepItem(kProgramSettingsMain, QStringLiteral("Keyword List"), k.KWICList);
  r.keepItem(kProgramSettingsMain, QStringLiteral("Keyword Sort"), k.KWICSort);
  k.KwicUserWord = r.s(kProgramSettingsMain, QStringLiteral("User Keyword"), QString());
  k.EditorCustomColors = r.b(kProgramSettingsMain, QStringLiteral("Custom Colors"), false);
  d.OccIndicator = r.item(kProgramSettingsMain, QStringLiteral("Occurrence"), 2);
  d.WindowWord = r.i(kProgramSettingsMain, QStringLiteral("WindowNWord"), 5);
  d.ClusterWord = r.b(kProgramSettingsMain, QStringLiteral("ClusterWord"), true);
  k.EditorShowRecord = r.b(kProgramSettingsMain, QStringLiteral("Show Record"), false);
  k.EditorRecordPanelSize = r.i(kProgramSettingsMain, QStringLiteral("Record window"), 200);
  ViewerPlacementValues& viewer = viewerPlacementValues();
  viewer.EditorLeft = r.i(kProgramSettingsMain, QStringLiteral("Editor left"), 0);
  viewer.EditorTop = r.i(kProgramSettingsMain, QStringLiteral("Editor top"), 0);
  viewer.EditorWidth = r.i(kProgramSettingsMain, QStringLiteral("Editor width"), 800);
  viewer.EditorHeight = r.i(kProgramSettingsMain, QStringLiteral("Editor height"), 600);
  loadSpellingDictionaries(r);

  ClusterPhraseValues& c = ws.clusterPhrase;
  c.SaveDict = r.b(kPhrases, QStringLiteral("Cluster Dict"), false);
  c.SaveType1 = r.b(kPhrases, QStringLiteral("Cluster Type"), true);
  r.keep(kPhrases, QStringLiteral("Force Include"), c.ForceInclude);
  r.keep(kPhrase, QStringLiteral("MinStatF"), c.MinStatF);
  r.keep(kPhrases, QStringLiteral("Min stat"), c.MinStat);
  r.keep(kPhrases, QStringLiteral("Force Exclude"), c.ForceExclude);
  r.keep(kPhrases, QStringLiteral("Min stat2"), c.MinStat2);
  r.keep(kPhrase, QStringLiteral("MinStatF2"), c.MinStatF2);
  r.keep(kPhrases, QStringLiteral("Force Exclude2"), c.ForceExclude2);
  r.keep(kPhrases, QStringLiteral("Max PCT"), c.MaxPct);
  r.keep(kPhrases, QStringLiteral("Force Max"), c.MaxItems);
  r.keep(kPhrases, QStringLiteral("Max Items"), c.NMaxItem);
  r.keepItem(kPhrases, QStringLiteral("Item Criteria"), c.MaxItemCriteria);

  e.MinWeightSpin = r.f(kTopicsModeling, QStringLiteral("Value"), 0.2);
  r.keep(kExtraction, QStringLiteral("NE category"), e.RemoveInCat);
  r.keep(kExtraction, QStringLiteral("NE common"), e.isRemoveCommon);
  r.keep(kExtraction, QStringLiteral("NE Min"), e.NEMinFreq);
  r.keep(kExtraction, QStringLiteral("UNK categororized"), e.NoCatwords);
  r.keep(kExtraction, QStringLiteral("UNK in categorize"), e.UnknowninCat);
  r.keep(kExtraction, QStringLiteral("UNK in phrases"), e.WordsInPhrases);
  r.keep(kExtraction, QStringLiteral("UNK Min"), e.MinFreq);
  // "Moderate", "High", "Highest": a value that is no entry falls back to the last.
  e.ConfidenceLevel = r.i(kExtraction, QStringLiteral("UNK Level"), e.ConfidenceLevel);
  // Any stored value outside 0 to 2, such as 5 or -1, becomes 2.
  if (e.ConfidenceLevel < 0 || e.ConfidenceLevel > 2) e.ConfidenceLevel = 2;

  // 1 means one tail, and 2 or any other value means two tails.
  x.TwoTails = r.i(kProgramSettingsMain, ProbabilityKeyName(), 1) != 1;
  x.RelFreq = r.i(kProgramSettingsMain, QStringLiteral("RelativeFreq"), 1) == 1;
  si.AppendTo = r.b(kProgramSettingsMain, QStringLiteral("Append to file"), false);
  si.TypeOfData = r.item(kProgramSettingsMain, QStringLiteral("Type of data"), 0);
  d.Leaves = r.item(kProgramSettingsMain, QStringLiteral("Vertical lines"), 0);
  d.DendroBar = r.b(kProgramSettingsMain, QStringLiteral("DendroBar"), true);
  si.UsePrefix = r.b(kProgramSettingsMain, QStringLiteral("Use prefix"), true);
  d.isBubble2D = r.b(kProgramSettingsMain, QStringLiteral("Bubble2D"), false);
  d.isBubble3D = r.b(kProgramSettingsMain, QStringLiteral("Bubble3D"), false);
  d.BoostOption = false;
  d.LinkBtn = r.b(kProgramSettingsMain, QStringLiteral("Link2D"), false);
  d.Link3Btn = r.b(kProgramSettingsMain, QStringLiteral("Link3D"), false);
  d.NbItems = r.i(kProgramSettingsMain, QStringLiteral("Nb Prox"), 30);
  d.isAcrossAll = r.b(kProgramSettingsMain, QStringLiteral("Prox Type"), true);
  const int dichotomy = r.i(kProgramSettingsMain, QStringLiteral("Dichotomy type"), 1);
  // Only 1 to 3 are accepted; otherwise Dichotomy keeps its earlier value.
  if (dichotomy >= 1 && dichotomy <= 3) si.Dichotomy = dichotomy;
  si.NbVar = r.i(kProgramSettingsMain, QStringLiteral("Nb dichotomy"), 3);
  si.OrderByFreq = r.b(kProgramSettingsMain, QStringLiteral("Order by Freq"), true);
  k.ContextDelimitor = r.item(kProgramSettingsMain, QStringLiteral("KWIC delimitor"), 0);

  SegmentSelectionValues& seg = ws.segmentSelection;
  seg.SelectedCodes = r.b(kHld, QStringLiteral("SelectedCodes"), false);
  seg.Included = r.i(kHld, QStringLiteral("Included"), 0);
  seg.CodeList = r.s(kHld, QStringLiteral("Code list"), QString());
  // The screen number is read only when the upper-cased file name contains ".VPJ" anywhere.
  if (fileName.toUpper().contains(QStringLiteral(".VPJ")))
    ws.program.ScreenNumber = r.i(kHld, QStringLiteral("Screen"), 1);

  // Brackets are removed before the list is shown, and the list is wrapped only afterwards, so the
  // message shows the plain list.
  seg.CodeList.remove(u'[').remove(u']');
  // The notice appears only when loading the program INI itself with code selection on. The
  // message depends on Included: 0 means restricted to the listed codes, anything else means
  // excluded.
  if (seg.SelectedCodes && sameFile(fileName, programFolders().ProgramIniFile)) {
    ShowMessageText(
        trProgramSettings("Please note that all content analysis performed on coded documents") +
        QStringLiteral("\r\n") +
        (seg.Included == 0 ? trProgramSettings("will be restricted to segments coded as:")
                           : trProgramSettings("will exclude segments coded as:")) +
        QStringLiteral("\r\n\r\n") + seg.CodeList);
  }
  // Each code gets a delimiter on both sides: "A;B" becomes ";A;B;", and an empty list becomes
  // ";;".
  seg.CodeList = u';' + seg.CodeList + u';';
}

// Lists left without a selection get one.
void selectEmptyLists() {
  WindowSettings& ws = windowSettings();
  TextProcessingSettings& t = textSettings();
  // Without active categorization, ForceInclude becomes 2, replacing the 0 or 1 just loaded.
  if (!t.CategorizationActive) t.ForceInclude = 2;
  // Only negative indexes are replaced. item() turns any stored negative into -1, which then lands
  // here.
  auto pick = [](int& index, int item) {
    if (index < 0) index = item;
  };
  pick(t.ShowLst, 0);
  pick(ws.mainWindow.SortWordList, 1);
  pick(ws.crosstab.DisplayStat, 0);
  pick(ws.crosstab.SortTableList, 0);
  pick(ws.crosstab.StatType, 0);
  pick(ws.kwic.KWICList, 0);
  pick(ws.kwic.KWICSort, 0);
  pick(ws.saveInfo.TypeOfData, 0);
  pick(ws.dendrogram.Leaves, 0);
  // Unlike the other lists, an empty delimiter list selects entry 1.
  pick(ws.kwic.ContextDelimitor, 1);
}

void loadGeocoding(const Reader& r) {
  GeocodingValues& g = windowSettings().geocoding;
  // An exception during these reads is swallowed. Fields read before it keep their new values, and
  // the rest keep their old ones.
  try {
    g.GeocodingType = r.item(GeocodingSectionName(), QStringLiteral("Type"), 0);
    g.LatitudeVarName =
        r.s(GeocodingSectionName(), QStringLiteral("Latitude"), QStringLiteral("LATITUDE"));
    g.LongitudeVarName =
        r.s(GeocodingSectionName(), QStringLiteral("Longitude"), QStringLiteral("LONGITUDE"));
    g.isDoNotOverwrite = r.b(GeocodingSectionName(), QStringLiteral("Overwrite"), false);
  } catch (...) {
  }
}

void loadSettings(const Reader& r, const QString& fileName, bool withPlacement) {
  // Placement is optional and is read first, before the model is chosen.
  if (withPlacement) loadPlacement(r);
  loadModel(r);
  // The default model is loaded only when the file name has no ".ini" (in any case, anywhere in
  // the name), loadModel left no model, and the program is not opening from the command line.
  if (!fileName.toLower().contains(QStringLiteral(".ini")) &&
      programState().CurrentModelFile.isEmpty() && !windowSettings().program.OpeningFromCommandLine)
    loadDefaultModel(r);
  loadTextProcessingOptions(r);
  loadStep5(r);
  loadDropPanels(r);
  loadStep7(r, fileName);
  // The prefix defaults to "WORD" when missing.
  windowSettings().saveInfo.VarPrefix =
      r.s(kProgramSettingsMain, QStringLiteral("Variable prefix"), QStringLiteral("WORD"));
  // Runs after all reads, so lists that ended without a selection get one.
  selectEmptyLists();
  if (IsProjectOptionsFile(fileName))
    windowSettings().phrase.HiddenPhrases = r.s(kPhrases, QStringLiteral("Hidden phrases"), {});
  loadGeocoding(r);
  // Last step, after every value is in place.
  if (programSettingsHooks().AsShownChange) programSettingsHooks().AsShownChange();
}

}  // namespace

// Function-local static: created on first use and shared by the whole program.
WindowSettings& windowSettings() {
  static WindowSettings settings;
  return settings;
}

// Every member is optional; callers in this file test each hook before calling it.
ProgramSettingsHooks& programSettingsHooks() {
  static ProgramSettingsHooks hooks;
  return hooks;
}

// Translated names that serve as section or key names. The same function is used on save and on
// load, so both use the same text.
QString GeocodingSectionName() { return trProgramSettings("Geocoding"); }
QString ProbabilityKeyName() { return trProgramSettings("Probability"); }
QString WordCountKeyName() { return trProgramSettings("Word Count"); }
QString ShapefileKeyName() { return trProgramSettings("Shapefile"); }

// True only for the project options file; an empty name never matches.
bool IsProjectOptionsFile(const QString& fileName) { return sameFile(fileName, OptionsFileName()); }

ViewerPlacementValues& viewerPlacementValues() {
  static ViewerPlacementValues values;
  return values;
}

// beforeSave runs before the file is opened, so values it updates are the ones written.
void SaveProgramSettings(const QString& FileName) {
  if (programSettingsHooks().beforeSave) programSettingsHooks().beforeSave();
  TIniFile ini(FileName);
  // One write of the whole file at the end instead of one per key.
  ini.setAutoFlush(false);
  Writer w{ini};
  const bool projectFile = IsProjectOptionsFile(FileName);

  const MainWindowValues& mw = windowSettings().mainWindow;
  w.b(kProgramSettingsMain, QStringLiteral("Maximized"), mw.Maximized);
  // A maximized window writes only the flag, without size or position.
  if (!mw.Maximized) {
    w.i(kProgramSettingsMain, QStringLiteral("Width"), mw.Width);
    w.i(kProgramSettingsMain, QStringLiteral("Height"), mw.Height);
    w.i(kProgramSettingsMain, QStringLiteral("Top"), mw.Top);
    w.i(kProgramSettingsMain, QStringLiteral("Left"), mw.Left);
  }
  const QString& model = programState().CurrentModelFile;
  // Always written, even when empty, so an empty name replaces an earlier model name in the file.
  w.s(kProgramSettingsMain, QStringLiteral("Process name"), model);
  // Text-processing options are saved only to the project options file, and only when a model is
  // named.
  if (!model.isEmpty() && projectFile) saveTextProcessingOptions(w);
  saveOtherKeys(w, projectFile);
  // Writes the collected changes in one go, as auto-flush is off.
  ini.UpdateFile();
}

void LoadProgramSettings(const QString& FileName, bool WithPlacement) {
  // The file is only read. Every load step works on the shared stores.
  const TIniFile ini(FileName);
  const Reader r{ini};
  try {
    loadSettings(r, FileName, WithPlacement);
  } catch (...) {
    // settingsLoaded runs whether the load succeeds or throws; when it throws, the exception is
    // passed on afterwards.
    if (programSettingsHooks().settingsLoaded) programSettingsHooks().settingsLoaded();
    throw;
  }
  if (programSettingsHooks().settingsLoaded) programSettingsHooks().settingsLoaded();
}

// Saves to the program's own INI file. There IsProjectOptionsFile is false unless the two names
// match.
void SaveSettingsToProgramIni() { SaveProgramSettings(programFolders().ProgramIniFile); }

void LoadThemeSettings() {
  const TIniFile ini(programFolders().ProgramIniFile);
  ProgramSettingsDialogValues& dlg = windowSettings().dialog;
  // Reads "Theme" from the "Verbolex" section of the program INI, defaulting to
  // kUnknownStyleNameScheme. An out-of-range value keeps the present scheme, and nothing is
  // applied here.
  const int scheme =
      ini.ReadInteger(kProgramSettingsMain, QStringLiteral("Theme"), kUnknownStyleNameScheme);
  if (scheme >= 0 && scheme < kColorSchemeCount) dlg.MirrorStyleList = scheme;
  dlg.MirrorFlatGrid = ini.ReadBool(kProgramSettingsMain, QStringLiteral("Flat Grid"), true);
}

void MirrorStyleListChange() {
  const int scheme = windowSettings().dialog.MirrorStyleList;
  // An index outside 0 to kColorSchemeCount - 1 writes nothing and applies nothing.
  if (scheme < 0 || scheme >= kColorSchemeCount) return;
  // Index, name and style number are stored in the THEME section, where loadColorScheme looks for
  // "Theme" and "Style name".
  WriteIniInteger(kTheme, QStringLiteral("Theme"), scheme);
  WriteIniString(kTheme, QStringLiteral("Style name"), ColorSchemeNames().at(scheme));
  WriteIniInteger(kTheme, QStringLiteral("Style no"), ColorSchemeEntry(scheme).styleNo, true);
  // Applies the new scheme together with the present flat-grid flag.
  MirrorFlatGridClick(true);
}

void MirrorFlatGridClick(bool schemeChanged) {
  const ProgramSettingsDialogValues& dlg = windowSettings().dialog;
  // The scheme is selected first, so the flat-grid flag applies to it. The hook is told whether
  // the scheme changed.
  if (schemeChanged) SelectColorScheme(dlg.MirrorStyleList);
  activeColors().flatGrid = dlg.MirrorFlatGrid;
  if (programSettingsHooks().colorSchemeChanged)
    programSettingsHooks().colorSchemeChanged(schemeChanged);
}

void StoreProgramSettingsDialog(bool customFolderBefore, const QString& folderBefore) {
  const ProgramSettingsDialogValues& dlg = windowSettings().dialog;
  const QString options = QStringLiteral("OPTIONS");
  // Written straight to the program INI through the WriteIni* functions, not to a settings file.
  WriteIniBool(options, QStringLiteral("Default temporary"), dlg.isWindowsTempDir);
  WriteIniString(options, QStringLiteral("Temporary folder"), dlg.TempDir);
  WriteIniBool(options, QStringLiteral("Display Startup"), dlg.DisplayStartup);
  // customFolderBefore is compared with the opposite of isWindowsTempDir. With no custom folder
  // before and isWindowsTempDir now false, they differ and the notice is shown. A changed folder
  // name also shows it.
  if (customFolderBefore != !dlg.isWindowsTempDir || folderBefore != dlg.TempDir)
    ShowMessageText(
        trProgramSettings("Changes to the temporary folder location will only be implemented after "
                          "restarting Verbolex"));
}

void ClientDebugClick(bool checked) {
  // Trace flag in the "VERBOLEX" section; ReadClientDebug reads the same key.
  WriteIniBool(QStringLiteral("VERBOLEX"), QStringLiteral("Trace"), checked);
}

bool ReadClientDebug() {
  // Missing key means tracing is off.
  return ReadIniBool(QStringLiteral("VERBOLEX"), QStringLiteral("Trace"), false);
}

}  // namespace vx
