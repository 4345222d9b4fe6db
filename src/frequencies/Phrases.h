#pragma once
// The phrase search of the phrase window without its widgets: what goes to the
// engine's phrase extractor and in which order, the wait, the phrase lines read
// back, the phrases kept, and the grid rows with frequency, cases, percentage of
// cases, length and TF • IDF.
//
// A Search (FindPhrasesBtnClick) runs one of three finders: FastFindPhrases when
// an earlier extraction may serve (PhrasesExtracted), NewFindPhrases2 when a
// preprocessing routine is active, NewFindPhrases3 otherwise. ExtractAllPhrases
// feeds the engine; the main analysis calls it too (RunHooks::extractAllPhrases).
//
// Reuse: an extraction records what it covers (LastPhraseSettings: minimum and
// maximum words, minimum frequency, minimum cases, the number of phrases asked).
// A later Search reuses it, or the "phrases.lst" it left, only when that covers
// the current settings; the external tool's "Phrases.lst" covers at least 2 words,
// its recorded maximum length, frequency or cases 2 and 300000 phrases.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "services/F_StrLst.h"

namespace vx {

// The engine's phrase extractor as the search uses it; tests put a fake here.
class PhraseEngine {
 public:
  virtual ~PhraseEngine() = default;
  virtual void create(int minWords, int maxWords, int minFrequency, bool countCases) = 0;
  virtual void destroy() = 0;
  virtual void setHapaxIsActive(bool active) = 0;
  virtual void extractPhrases(const QString& text, quint32 record) = 0;
  virtual void startPhraseAnalysis(int wanted) = 0;
  virtual void stopPhraseAnalysis() = 0;
  virtual bool isFinished() = 0;
  virtual int step() = 0;
  virtual int stepProgress() = 0;
  virtual QString phraseList() = 0;
  virtual bool saveHits(const QString& posFile, const QString& secFile) = 0;
};
PhraseEngine& phraseEngine();
// Installs another engine (tests); returns the previous one. Null restores the binding.
std::unique_ptr<PhraseEngine> installPhraseEngine(std::unique_ptr<PhraseEngine> engine);

// The prepared documents of the analysed cases, by work-table record (from 1).
class PhraseDocuments {
 public:
  virtual ~PhraseDocuments() = default;
  virtual int recordCount() = 0;
  // The texts of the analysed document variables, in the analysis's order.
  virtual QStringList documents(int record) = 0;
};

// What a run reads of the rest of the program; the defaults reach the real thing.
struct PhraseHost {
  std::function<std::unique_ptr<PhraseDocuments>()> documents;
  std::function<void()> processDocuments;    // ProcessDocumentsForAnalysis
  std::function<void()> rebuildActiveModel;  // BuildActiveCategorizationModel
  std::function<void()> waitForLeftoverConversion;
  std::function<int()> analysedCaseCount;  // N of the last main analysis
  std::function<int()> projectCaseCount;
  std::function<int(int bound)> randomBelow;  // sampling draw
  std::function<void(int ms)> pause;          // between two polls of the engine
  std::function<qint64()> elapsedMs;          // clock of the progress and the status text
};
PhraseHost& phraseHost();

// Settings an extraction covered.
struct PhraseCoverage {
  int minWords = 0, maxWords = 0, minFrequency = 0, minCases = 0, wanted = 0;
  bool covers(int minWords, int maxWords, int mode, int threshold, int wanted) const;
};

// The settings a run reads at the moment of use.
struct PhraseRunSettings {
  int minWords = 2, maxWords = 5, maxPhrases = 5000;
  bool removeInDictionary = false;
  int threshold = 3;
  int mode = 0;  // 0 minimum frequency, 1 minimum number of cases
};

class PhraseSearch {
 public:
  PhraseSearch();

  // The window's own controls.
  int MinFreqPhrase = 3;  // threshold value, 2 .. 9999
  int MinCasesTag = 0;    // threshold mode
  int SortPhraseBy = 1;   // "Phrases", "Frequency", "Case occurrence", "Phrase length", "TF x IDF"
  int PctDecimals = 2;

  FastStringList FoundPhrases;  // column 1 frequency, 2 cases, 3 length
  FastStringList DictionaryPhrases, DictionaryPhrasePatterns;
  TStringList IgnoredPhrases;  // sorted, letter case ignored
  int PhraseCaseCount = 0;
  PhraseCoverage LastPhraseSettings;  // of the last ExtractAllPhrases
  PhraseCoverage PhraseFileSettings;  // of the "phrases.lst" in the work folder
  int ToolMaxLength = 5;              // recorded by the start of the external tool

  // The grid: rows from 1, six cells each; the last run's status text; whether the
  // run was stopped before every document was read.
  QList<QStringList> Rows;
  QString StatusText;
  bool Partial = false;

  // Forms follow a run through these (any may stay empty).
  std::function<void(bool running)> runStateChanged;
  std::function<void()> gridFilled;

  PhraseRunSettings settings() const;

  void FindPhrasesBtnClick();
  void ExtractAllPhrases(int maxPhrases);
  void NewFindPhrases3();
  void FastFindPhrases();
  void NewFindPhrases2();
  void BuildDictionaryPhraseLists();
  bool IsPhraseInDictionary(const QString& phrase) const;
  // Starts the external extraction tool (work folder "sentences.txt" and
  // "stop.txt"); records its maximum length and sets PhrasesExtracted.
  void StartPhraseExtractionTool();
  // Rows kept in grid order whose count (cases in mode 1) reaches the threshold.
  void PruneByThreshold();
  void PruneByLength(int minWords, int maxWords);
  void Clear();

 private:
  void prepare();
  void waitForEngine();
  void takeLines(const QStringList& lines, bool ignoreList, bool thresholds);
  void fillGrid(qint64 startMs);
  void finish();
  PhraseRunSettings run_;
};
PhraseSearch& phraseSearch();

// Set at the end of every run's grid fill, cleared when the project closes.
bool& PhraseResultsShown();

// Round(x) with halves to even, as the engine is asked for 1.5 times the phrases.
int RoundHalfEven(double value);

// Lines of a UTF-8 work file (byte-order mark dropped, the empty line after the
// last line end ignored), at most maxLines; false when the file cannot be read.
bool LoadPhraseListFile(const QString& fileName, QStringList& list, int maxLines);
// The file of that name in the folder, found without regard to letter case.
QString WorkFileNoCase(const QString& folder, const QString& name);

// The external phrase tool's program file (beside the program).
QString PhraseToolPath();

}  // namespace vx
