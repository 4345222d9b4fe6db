#pragma once
// The program and analysis settings: the options of the main window and of the
// analysis windows, carried between those windows and a settings file, the
// program settings file (the user's last options) or the open project's options
// file (the options that travel with the project).
//
// The main window's Text Processing options live in vx::textSettings(); the
// options of every other window are kept here, as plain values named after the
// controls that show them, so that they survive a save and a load even before
// the window exists. A window binds to its values and refreshes its controls
// when the settings hooks tell it to.
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

class TIniFile;

struct MainWindowValues {
  // Placement, kept current by the main window.
  bool Maximized = false;
  int Width = 0;
  int Height = 0;
  int Top = 0;
  int Left = 0;
  bool FGrid = false;       // "FGridlines": grid lines of the word grid
  int SortWordList = 1;     // item index
  int DropPanel = 250;      // width
  int DropPanelHeight = 0;  // present height (geometry only, never stored); 0 unknown
};

struct CrosstabValues {
  bool CGrid = false;
  int DropPanel2 = 250;
  int CrossWhat = 0;
  int DisplayStat = 0;
  int SortTableList = 0;
  int StatType = 0;
  bool TwoTails = false;  // else OneTail
  bool RelFreq = true;    // else AbsFreq
};

struct PhraseValues {
  bool PGrid = false;
  int DropPanel3 = 250;
  int MinFreqPhrase = 3;
  int MinCasesTag = 0;  // 0 "Minimum frequency", else "Minimum nb of cases"
  int MinSuggestion = 1;
  int SortPhraseBy = 1;
  QString HiddenPhrases;  // delimited text of the hidden phrases; project options file only
};

// Options of the phrase clustering dialog.
struct ClusterPhraseValues {
  bool SaveDict = false;
  bool SaveType1 = true;  // else SaveType2
  bool ForceInclude = true;
  bool MinStatF = true;  // else MinStatR
  int MinStat = 30;
  bool ForceExclude = false;
  int MinStat2 = 30;
  bool MinStatF2 = true;
  bool ForceExclude2 = false;
  int MaxPct = 30;
  bool MaxItems = true;
  int NMaxItem = 1000;
  int MaxItemCriteria = 0;
};

struct KwicValues {
  bool IsParagraphOrSentence = false;  // keyword retrieval
  bool isWordCount = false;
  bool isSourceVar = false;
  int ContextDelimitor = 0;
  int KWICList = 0;
  int KWICSort = 0;
  int KwicMemo = 75;  // height
  QString KwicUserWord;
  int NbWords = 5;
  bool WithinSentence = false;
  bool EditorCustomColors = false;  // document editor
  bool EditorShowRecord = false;
  int EditorRecordPanelSize = 200;
};

// One map chart of the co-occurrence window ("MDS2" is Chart1, "MDS3" Chart2).
struct MapChartValues {
  int Color = 0xFFFFFF;  // background, colour code (red in the low byte)
  QString MarkFont;      // FontToText form
  QString TitleFont;
  int PointerWidth = 4;
  int PointerHeight = 4;
  bool MarksTransparent = false;
  int MarksColor = 0xFFFFFF;
  bool MarksFrameVisible = true;
  int MarksArrowLength = 8;
  bool WallVisible = true;
  bool BackWallFrameVisible = true;  // follow WallVisible
  bool MarksClip = true;
  bool PointsClip = true;
  int LeftWallSize = 2;
  int BottomWallSize = 2;
  int BackWallSize = 2;
  bool BackWallClear = false;  // clear brush
  bool BackWallDark3D = true;
  bool LeftWallDark3D = true;
  bool BottomWallDark3D = true;
  bool PointerVisible = true;
  bool PointerDark = false;  // "MDS3" only
  int PointerStyle = 0;      // ordinal of the pointer styles
  int Depth3D = 2;           // "MDS3": round(0.6 x pointer width)
};

struct DendrogramValues {
  int WidthDendrogram = 100;
  int FontSize = 8;
  int OccIndicator = 2;
  int Coefficient = 5;
  int WindowWord = 5;
  bool ClusterWord = true;  // else ClusterRecords
  int ClusterOrder = 0;
  bool Reduce = true;
  bool isProbabilistic = false;
  bool FullMatrix = false;
  int Leaves = 0;
  bool DendroBar = true;
  bool isBubble2D = false;
  bool isBubble3D = false;
  bool BoostOption = false;
  bool LinkBtn = false;
  bool Link3Btn = false;
  int ToleranceValue = 6;
  int MaxIterations = 500;
  bool Classic = true;  // else RandomLocation
  bool Animation = false;
  // Item selection dialog.
  int NbItems = 30;
  bool isAcrossAll = true;  // else isForEach
  // Panels, written here and read by the window itself.
  int TopRightPanel = 0;
  int MiddleRightPanel = 0;
  int BottomRightPanel = 0;
  int TheStat = 0;
  int TheStat2 = 0;
  int RightPanel = 0;
  int ChartType1 = 1;  // 2 isHBar, 3 isLineChart, else 1
  int ChartType2 = 1;
  MapChartValues Chart1;
  MapChartValues Chart2;
  // The link-diagram window.
  bool LinkChartExists = false;
  int LinkChartType = 1;  // 2 force layout, 3 circle, else 1
};

// Topic and extraction settings, and the topic window.
struct ExtractionValues {
  bool isNNMF = false;  // else isFA
  int SegmentBy = 2;
  int CoherenceMetrix = 1;
  double MinWeightSpin = 0.2;
  bool isTopicEnrichment = true;
  bool isCoherenceOrder = true;  // else isExtractionOrder
  bool ShowRelated = false;
  int TopicConfidenceLevel = 2;
  bool Exhaustive = false;
  bool isTopicMisspellings = true;
  bool isTopicWeights = true;
  int nbTopicWords = 1;
  int MinTopicWords = 2;
  bool isRandomSeed = true;  // else isFixedSeed
  QString SeedValue;
  int MinWords = 2;
  int MaxWords = 5;
  bool isOverlap = false;
  bool isPartialContext = true;  // else isFullContext
  bool isRemoveSuggestions = false;
  bool isHighlightSuggestions = false;
  bool RemoveEndWithStop = true;
  bool RemoveInCat = false;
  bool isRemoveCommon = false;
  int NEMinFreq = 3;
  bool NoCatwords = false;
  bool UnknowninCat = false;
  bool WordsInPhrases = false;
  int MinFreq = 3;
  int ConfidenceLevel = 2;  // "Moderate", "High", "Highest"
  // Topic window.
  int NbTopics = 30;
  int TopRightPanel = 0;
  int MiddleRightPanel = 0;
  int TheStat = 0;
  int TheStat2 = 0;
  int RightPanel = 0;
  int ChartType1 = 1;
  int ChartType2 = 1;
};

// The table saver.
struct SaveInfoValues {
  bool AppendTo = false;  // else CreateNew
  int TypeOfData = 0;
  bool UsePrefix = true;  // else UseWord
  QString VarPrefix = QStringLiteral("WORD");
  int Dichotomy = 1;  // 1 Occ1, 2 Occ2, 3 Occ3, 0 none checked
  int NbVar = 3;
  bool OrderByFreq = true;
};

// The program settings dialog.
struct ProgramSettingsDialogValues {
  int MirrorStyleList = 16;  // colour scheme entry
  bool MirrorFlatGrid = true;
  int PctDecimals = 1;
  bool ParagraphMarks = false;
  bool NormEmpty2 = false;  // else NormEmpty1
  bool LogDictChange = true;
  bool DisableInternet = false;
  bool IsRememberPanelSizes = false;
  bool DisplayStartup = true;
  bool CheckUpdates = false;
  bool isWindowsTempDir = true;  // else isCustomTempDir
  QString TempDir;
  bool isDebugMode = false;
  bool ZeroCells = false;
  bool ClientDebug = false;
};

struct GeocodingValues {
  int GeocodingType = 0;
  QString LatitudeVarName = QStringLiteral("LATITUDE");
  QString LongitudeVarName = QStringLiteral("LONGITUDE");
  bool isDoNotOverwrite = false;
};

// Written here, read by the mapping window itself.
struct GisMappingValues {
  QString CoordinateList;
  QString BaseMapList;
  QString ShapefileList;
  bool isCaseDesc = false;
  bool isTopicName = false;
  bool isAdditionalVar = false;
  bool isDocVar = false;
  bool isTextSegment = false;
  bool isSentence = false;
  bool isAggregateCase = false;
};

// The sibling program's segment selection (read only).
struct SegmentSelectionValues {
  bool SelectedCodes = false;
  int Included = 0;  // 0 keeps only segments with a selected code
  QString CodeList;  // ";" + codes + ";" once loaded
};

// Program-wide values that the settings and the settings dialog set.
struct ProgramWideValues {
  int PercentDecimals = 1;
  QString PercentFormat = QStringLiteral("%3.1f%%");
  QString DecimalFormat = QStringLiteral("%3.1f");
  bool InternetDisabled = false;
  bool RedisplayPending = false;
  int KwicContextSize = 5;
  bool KwicWithinSentence = false;
  int ScreenNumber = 1;
  QString OptionsFileExtension = QStringLiteral(".VPJ");
  // Set while a project named on the command line is being opened.
  bool OpeningFromCommandLine = false;
  // Exclusion file offered by the "Create Categorization" dialog.
  QString CreateCategorizationExclusionFile;
};

struct WindowSettings {
  MainWindowValues mainWindow;
  CrosstabValues crosstab;
  PhraseValues phrase;
  ClusterPhraseValues clusterPhrase;
  int DropWordListHeight = 200;  // drop panel's word list ("Wordlist")
  KwicValues kwic;
  DendrogramValues dendrogram;
  ExtractionValues extraction;
  SaveInfoValues saveInfo;
  ProgramSettingsDialogValues dialog;
  GeocodingValues geocoding;
  GisMappingValues gisMapping;
  SegmentSelectionValues segmentSelection;
  ProgramWideValues program;
};

WindowSettings& windowSettings();

// What the settings routines ask of the windows. Every hook may be left empty.
struct ProgramSettingsHooks {
  // Before saving: windows copy what they do not keep current (placement, sizes).
  std::function<void()> beforeSave;
  // After loading (also when the load ended early): windows refresh their controls.
  std::function<void()> settingsLoaded;
  // The main window's placement values were read and are to be applied.
  std::function<void()> applyPlacement;
  // Main window, model list: fill it from the folder of `modelFile`.
  std::function<void(const QString& modelFile)> FillCategorizationList;
  // Choose CurrentModelFile. Empty: the model file is loaded into the main model.
  std::function<void()> CategorizationListChange;
  // Merge an older categorization file into the category tree (asking first).
  std::function<void(const QString& file)> MergeCategorizationFiles;
  // Save the model under CurrentModelFile. Empty: the model file is written.
  std::function<void()> SaveCategorizationDlgClick;
  // Normal state, one pass of the message queue, maximized again.
  std::function<void()> restoreWindowState;
  // The "Create Categorization" dialog, shown modally.
  std::function<void()> showCreateCategorization;
  std::function<void()> IncludeLevelChange;
  std::function<void()> AsShownChange;
  // Apply the colour scheme and the flat-tables choice; `schemeChanged` false
  // when only the flat-tables choice is to be applied.
  std::function<void(bool schemeChanged)> colorSchemeChanged;
  // The phrase window's minimum choice: frequency (0) or cases (other).
  std::function<void(int phraseType)> phraseTypeChosen;
  // The category selection dialog refills its list; the drop panel reloads
  // its dictionaries.
  std::function<void()> modelReloaded;
  // Stemming, lemmatization and preprocessing conflicts; the main window's
  // reaction to an option change.
  std::function<void()> CheckStemmingConflicts;
  std::function<void()> SimplyReActivate;
};

ProgramSettingsHooks& programSettingsHooks();

// Writes every written key into the named file. The Text Processing options
// go only to the project options file, and only while a model is current.
// Throws IniFileError when the file cannot be written.
void SaveProgramSettings(const QString& FileName);

// Reads every read key of the named file into the settings; the main window's
// placement only with WithPlacement. A failure ends the load at that step and
// reaches the caller.
void LoadProgramSettings(const QString& FileName, bool WithPlacement);

// SaveProgramSettings(ProgramIniFile).
void SaveSettingsToProgramIni();

// True when `fileName` names the open project's options file.
bool IsProjectOptionsFile(const QString& fileName);

// The program settings dialog, core side.
// PercentDecimals and the percent and decimal formats follow dialog.PctDecimals.
void PctDecimalsChange();
// Scheme entry ([Verbolex] "Theme", default 5) and flat tables ([Verbolex]
// "Flat Grid", default true) from the program settings file.
void LoadThemeSettings();
// The scheme entry dialog.MirrorStyleList was chosen: [THEME] "Theme" and
// "Style name" go to the program settings file, "Style no" to the maker
// settings file; the scheme is put in force and the windows re-coloured.
void MirrorStyleListChange();
// The flat-tables choice (and, with schemeChanged, the scheme) is applied to
// every window.
void MirrorFlatGridClick(bool schemeChanged);
// After the dialog closed, however: [OPTIONS] "Default temporary", "Temporary
// folder" and "Display Startup" are written; a changed temporary-folder choice
// is announced for the next start.
void StoreProgramSettingsDialog(bool customFolderBefore, const QString& folderBefore);
// [VERBOLEX] "Trace".
void ClientDebugClick(bool checked);
bool ReadClientDebug();

// Texts of interface resource strings used as section and key names (they
// follow the interface language).
QString GeocodingSectionName();
QString ProbabilityKeyName();
QString WordCountKeyName();
QString ShapefileKeyName();

}  // namespace vx
