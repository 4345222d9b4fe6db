#pragma once
// The suggestions beside the word grid: for the selected words, the words and
// phrases of the last results that are synonyms, antonyms, related words,
// word-vector neighbours, misspellings or share the words' start, each with
// its frequency. Everything here is headless; the look-ups come through
// SuggestionSources so that tests can hand in fixed answers.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

class FastStringList;

// The word minus its last 0, 1, 2, 3 or 4 characters for lengths 1-4, 5-6,
// 7-10, 11-14 and longer.
QString PanelSuggestionStem(const QString& word);

// The items of the last results with their frequencies, sorted without regard
// to case so that a look-up or a scan of the words with one start is a binary
// search and a short walk.
class FrequencyIndex {
 public:
  struct Entry {
    QString text;
    int frequency = 0;
  };
  void build(std::vector<Entry> entries);
  // Every leftover word, and every included item unless `categoriesOnly`
  // (the included list then holds categories).
  void build(const FastStringList& leftover, const FastStringList& included, bool withIncluded);
  void clear() { entries_.clear(); }
  int size() const { return int(entries_.size()); }
  const Entry& at(int i) const { return entries_[std::size_t(i)]; }
  // First position whose text is not below `text`.
  int lowerBound(const QString& text) const;
  // Position of the text, -1 when absent.
  int find(const QString& text) const;
  // Its frequency, -1 when absent.
  int frequency(const QString& text) const {
    const int i = find(text);
    return i < 0 ? -1 : entries_[std::size_t(i)].frequency;
  }

 private:
  std::vector<Entry> entries_;
};

// Scores of word-vector look-ups (similarity x 10000); a phrase's text may
// carry its count after character 31.
struct ScoredText {
  QString text;
  int score = 0;
};

// The look-ups the suggestions are gathered from. Each has an empty default:
// a source that is not there gives nothing and its section stays empty.
class SuggestionSources {
 public:
  virtual ~SuggestionSources() = default;
  // English lemma; may throw ("Lemmatization failed").
  virtual QString englishLemma(const QString& word) { return word; }
  virtual QStringList legacySynonyms(const QString&) { return {}; }
  virtual QStringList addictSynonyms(const QString&) { return {}; }
  virtual QStringList wordNetSynonyms(const QString&) { return {}; }
  virtual QStringList wordNetAntonyms(const QString&) { return {}; }
  virtual QStringList wordNetRelated(const QString&, bool /*more*/) { return {}; }
  // Thesaurus files: 0 the primary, 1 the secondary.
  virtual bool hasThesaurus(int) { return false; }
  virtual QStringList thesaurusSynonyms(int, const QString&) { return {}; }
  virtual QString thesaurusHeadword(int, const QString& word) { return word; }
  // 0 no unknown-word lists, 1 being computed, 2 ready.
  virtual int unknownWordsState() { return 0; }
  virtual QStringList unknownWordsWith(const QString&) { return {}; }
  virtual QString applyCaseSensitivity(const QString& text) { return text; }
  // Word vectors.
  enum class Vectors { Absent, Computing, Ready };
  virtual Vectors vectors() { return Vectors::Absent; }
  virtual std::vector<ScoredText> similarWords(const QString&, double) { return {}; }
  // The phrase list of the work folder (already capped), false without the file.
  virtual bool phraseList(QStringList&) { return false; }
  virtual std::vector<ScoredText> similarPhrases(const QString&, const QStringList&, double) {
    return {};
  }
  virtual void writePhraseScores(const QStringList&) {}
  // The ranks of "By Relevance": the word-vector neighbours of the last phrase
  // query in order, and the lines of the phrase scores.
  virtual QStringList relevanceWords() { return {}; }
  virtual QStringList relevancePhrases() { return {}; }
  virtual void showMessage(const QString&) {}
  // Lets a new selection arrive between words of a long request.
  virtual void processEvents() {}
  virtual void progress(int /*percent*/) {}
};

// The phrases kept for similarity: those not removed by the phrase window
// (matched on the text before character 31), then at most `cap` from the front.
QStringList CapPhraseList(QStringList phrases, const QStringList& removed, int cap = 5000);

// One row of the tree: a heading (level 0, no check box) or a suggestion.
struct SuggestionRow {
  QString text;
  int level = 1;
  bool checked = false;
  bool hidden = false;
  bool selected = false;
  bool checkable() const { return level == 1; }
};
using SuggestionRows = std::vector<SuggestionRow>;

// Headings (translated at display).
inline constexpr const char* kSynonymsTitle = "SYNONYMS";
inline constexpr const char* kAntonymsTitle = "ANTONYMS";
inline constexpr const char* kRelatedTitle = "RELATED WORDS";
inline constexpr const char* kAssociatedTitle = "ASSOCIATED WORDS";
inline constexpr const char* kTargetPhrasesTitle = "ASSOCIATED PHRASES WITH TARGET WORD";
inline constexpr const char* kOtherPhrasesTitle = "OTHER ASSOCIATED PHRASES";
inline constexpr const char* kMisspellingsTitle = "MISSPELLINGS";
inline constexpr const char* kSameStartTitle = "SAME START";
inline const QString kWaitRow = QStringLiteral("  *** WAIT ***");
inline const QString kProcessingRow = QStringLiteral("  *** processing ***");

enum class SuggestionSort { Relevance, Frequency, Alphabetical };

// The panel's state for the program run.
struct SuggestionPanelState {
  QString ShownSuggestionText;
  QString LastSuggestionRequest;
  bool SuggestionsBusy = false;
  bool SuggestionsAbort = false;
  QString CollapsedSuggestionSections;
  bool MoreSuggestions = false;
  int PrimaryThesaurusIndex = 0;  // 0 none, 1 English, 2.. a thesaurus file
  int SecondaryThesaurusIndex = 0;
  SuggestionSort sort = SuggestionSort::Relevance;
  int MinSuggestion = 1;
  // The index of the last results; built at the first request of a run.
  FrequencyIndex index;
  bool indexBuilt = false;
  // Requests that ran the gathering (for the repeat rule).
  int computations = 0;
};
SuggestionPanelState& suggestionPanel();
// A new run: the index is built again and the next request recomputes.
void InvalidateSuggestions();

struct SuggestionOutcome {
  bool computed = false;  // false: the request equals the shown one
  bool aborted = false;   // a new selection arrived: no tree
  SuggestionRows rows;
  QString error;  // the progress marker of a failure ("" or "0-9", "0-10", "0-11")
  bool failed = false;
};

// ShowSuggestionsForWords without the tree: the words are one word or several
// joined by character 31. `moved` are the words sent to a dictionary since the
// last run. The rows come back sorted by the panel's sort, folded sections not
// marked, the frequency filter applied.
SuggestionOutcome ComputeSuggestions(const QString& words, SuggestionSources& sources,
                                     SuggestionPanelState& state, const QStringList& moved);

// The number between "(" and ")", -1 when there is none.
int SuggestionNumber(const QString& text);
// Sorting moves whole rows inside their section, so check marks and
// visibility stay with their words.
void SortSuggestionRows(SuggestionRows& rows, SuggestionSort sort,
                        const QStringList& relevanceWords = {},
                        const QStringList& relevancePhrases = {});
// Hides suggestions whose number is below `minimum`; 1 shows every row.
void ApplySuggestionFilter(SuggestionRows& rows, int minimum);

// The popup's enabling over the rows after the first.
struct SuggestPopupState {
  bool toCategorization = false, toExclusion = false, keywordInContext = false;
  bool showCheck = true, showUncheck = false;
};
SuggestPopupState SuggestPopupFor(const SuggestionRows& rows, bool lockInclusion,
                                  bool lockExclusion, bool mayEdit);
// The words the commands send: the text before "(" (trimmed) of each checked
// or selected suggestion after the first row.
QStringList MarkedSuggestionWords(const SuggestionRows& rows);

// Folding: a TAB and the heading's text per folded section.
void NoteSectionFolded(QString& collapsed, const QString& heading);
void NoteSectionUnfolded(QString& collapsed, const QString& heading);
bool SectionFolded(const QString& collapsed, const QString& heading);

// ThesaurusList2 after a choice in ThesaurusList: every entry but the chosen
// one, the previous text kept when it is found past the first entry.
struct SecondaryThesaurusChoice {
  bool visible = false;
  QStringList entries;
  int index = 0;
};
SecondaryThesaurusChoice SecondaryThesaurusFor(const QStringList& entries, int chosen,
                                               const QString& previous);

}  // namespace vx
