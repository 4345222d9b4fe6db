#pragma once
// The main window's Text Processing options and the program-wide change flags.
//
// Every analysis reads these objects, never a widget: the main window's
// controls bind to them (members carry the controls' names). Start values are
// the controls' own; the program settings override them at start-up.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vx {

struct TextProcessingSettings {
  // Preprocessing, stemming and lemmatization.
  bool PreprocessingActive = false;
  QString PreprocessingList;  // chosen routine (file name without extension)
  bool DebugPreprocessing = true;
  bool StemmingActive = false;
  QString StemmingLanguage;
  bool LemmatizationActive = false;
  QString LemmatizationList;

  // Token rules.
  QString ValidChar2;  // "Embedded in words:"
  QString ValidChar3;  // "Anywhere:"
  bool CaseSensitive = false;
  bool ProcessNumeric = false;
  bool InBraces = false;       // don't process text within braces
  bool InBracket = false;      // process only text within brackets
  bool IgnoreBracket = false;  // don't process text within brackets
  bool isConvertEmojis = false;

  // Text preparation.
  bool RemoveDuplicates = false;
  bool isDuplicateDocuments = true;
  bool isDuplicateParagraphs = false;
  bool isStripping = false;
  int StripNbWords = 500;  // 10..10000, step 10
  bool StripToParagraph = true;
  bool isRemoveURL = false;
  bool isRemoveSpeechTurn = false;
  bool isTextFilter = false;
  QString TextFilterLbl = QStringLiteral("Empty");
  bool AlsoExtractPhrases = false;

  // Cases.
  QString WeightVarList;  // weighting variable; empty = none (item 0)
  bool NewIncludeMissing = false;
  bool SampleOnly = false;
  int SkipPCT = 35;  // 1..100
  int SkipSize = 5;  // 2..5000

  // The three lists of the model are active or not.
  bool SubstitutionActive = false;
  bool ExclusionActive = false;
  bool CategorizationActive = true;

  // Categorization options.
  bool Overlap = false;
  bool isShowWarnings = false;
  bool CanSelect = false;
  bool DragDrop = false;
  bool ViewDef = false;
  int AsShown = 0;  // 0 "Up to level", 1 "As shown"
  int IncludeLevel = 0;
  bool CatOnly = false;
  bool Collapse = false;  // full path as category name
  bool ExcludeCName = true;
  bool LeaveZero = false;

  // Selection of the result lists.
  bool MaxItems = true;
  int NMaxItem = 1000;      // 2..100000
  int MaxItemCriteria = 0;  // 0 "Frequency", 1 "Case occurrence", 2 "TF*IDF", 3.. statistics
  QString PredictingVar;
  int ForceInclude = 0;  // 0 unchecked, 1 checked, 2 grayed
  bool MinStatF = true;  // else MinStatR (case occurrence)
  int MinStat = 30;      // 1..10000
  bool ForceExclude = false;
  bool MinStatF2 = true;  // else MinStatR2
  int MinStat2 = 30;
  bool ForceExclude2 = false;
  int MaxPct = 30;  // 1..99

  // Spelling.
  bool isAutospellcheck = false;
  bool IsAddToSubstitution = true;  // else IsKeepAutospellCheck
  bool ConfirmAdd = true;
  bool IgnoreNumbers = false;
  bool IgnoreUppercase = false;
  QStringList DictionaryList;  // checked spelling dictionaries

  // Which result list the word grid shows: 0 All, 1 Included, 2 Leftover.
  int ShowLst = 0;

  // Entries of the spelling dictionary list (the installed dictionaries);
  // DictionaryList holds the checked ones.
  QStringList DictionaryListItems;
};

// Program-wide marks of what is out of date.
struct ProgramState {
  bool StartingUp = true;
  bool LoadingModel = false;
  bool ModelChanged = false;
  bool ResultsOutOfDate = true;
  bool ProjectModified = false;
  bool PhrasesUpToDate = false;
  bool WordVectorsOutOfDate = true;
  bool CrosstabNeedsRecount = true;
  bool SentenceFileOutOfDate = true;
  bool PhrasesExtracted = false;
  bool QuitConfirmed = false;
  QString LastWorkTableSignature;  // empty forces a new text preparation
  QString CurrentModelFile;
  QStringList TemporarilyRemovedItems;
  QStringList ChosenTextVariables;         // DocumentVariables
  QStringList ChosenIndependentVariables;  // IndependentVariables
  // Set by the windows that run the analysis with a dictionary of their own
  // (run modes 1 and 2): dictionary lines, substitution lines, engine instance.
  QStringList TemporaryDictionaryLines;
  QStringList TemporarySubstitutionLines;
  int TemporaryInstanceId = 0;
  // Words moved to the categorization dictionary since the last run.
  QStringList MovedToDictionaryWords;
  // The words last shown in the main window's suggestion panel.
  QString SuggestionPanelText1;
  QString SuggestionPanelText2;
};

TextProcessingSettings& textSettings();
ProgramState& programState();

// Observers of "the settings or results changed" (the main window refreshes its
// buttons); called by NotifyDictionaryChanged and friends.
using ChangeObserver = std::function<void()>;
void addStateObserver(ChangeObserver observer);
void notifyStateObservers();

}  // namespace vx
