#pragma once
// The program's own spelling engine: the words of the chosen ".pdct"
// dictionaries with one phonetic key each, wildcard lookups, ranked
// corrections, and automatic corrections for a word-frequency list.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

// Folders searched for dictionaries, in order, each ending in "/".
QStringList& SpellingDictionaryFolders();
// Names (no folder, no extension) of the ".pdct" files of those folders, sorted
// case-insensitively, exact duplicates removed.
QStringList ListSpellingDictionaries();

// --- The ".pdct" format -----------------------------------------------------------------

// Largest content a dictionary may inflate to; a bigger member is refused.
inline constexpr qsizetype MaxDictionaryContent = 256 * 1024 * 1024;

// One gzip member as zlib writes it, the member named "temp.pdic", time 0.
QByteArray GzipDictionaryContent(const QByteArray& content);
// The content of the first gzip member; throws on a damaged, truncated or
// oversized member.
QByteArray GunzipDictionaryContent(const QByteArray& member,
                                   qsizetype limit = MaxDictionaryContent);
// The code page named by "Windows-" in a header, 65001 when none; throws when
// no number follows.
int HeaderCodePage(const QByteArray& header);
// Header line first, then the words front-coded against their predecessors.
QByteArray EncodeDictionaryLines(const QString& header, const QStringList& sortedWords,
                                 int codePage);
struct DictionaryText {
  QString header;
  int codePage = 65001;
  QStringList words;       // decoded, untrimmed
  qsizetype below123 = 0;  // characters with codes below 123
  qsizetype characters = 0;
};
DictionaryText DecodeDictionaryLines(const QByteArray& content, bool frontCoded);

// Sorted the way the dictionaries store their words.
void SortDictionaryWords(QStringList& words);

class TTwSpeller {
 public:
  explicit TTwSpeller(bool caseSensitive = false);

  void AddDictionary(const QString& fileName);
  void AddWords(const QStringList& words, bool updateAlphabet);
  void SetCustomDictionaryFile(const QString& fileName);
  // Creates the file in the per-user "Proof/" folder when no custom file was named.
  void AddToCustomDictionary(const QString& word);
  bool WordExists(const QString& word) const;
  std::int32_t SoundexLng(const QString& word) const;
  void SetPhoneticSuggestions(bool on);
  bool PhoneticSuggestions() const { return phoneticOn_; }

  QStringList FindMatch(const QString& pattern) const;
  // An empty pattern releases the prefix index.
  QStringList FastFindMatch(const QString& pattern);
  // The minimum similarity is accepted for callers' sake; the search always
  // starts at 0.66.
  QStringList Suggestions(const QString& word, double minimumSimilarity = 0.66) const;

  void AddWordFreqList(const std::vector<std::pair<QString, int>>& words);
  void ClearWordFreqList();
  // Lines "word RS correction RS frequency RS suggestion frequency RS score", sorted.
  QStringList AutocorrectWordFreqList(QStringList protectedWords, int topCount, bool lenient,
                                      bool consultSuggestions,
                                      const std::function<void()>& processEvents = {});
  bool SaveToFile(const QString& fileName) const;

  int WordCount() const { return int(words_.size()); }
  int Progress() const { return progress_; }
  int Language() const { return language_; }
  int CodePage() const { return codePage_; }
  QString Header() const { return header_; }
  void SetHeader(const QString& header) { header_ = header; }
  bool NonAsciiDictionary() const { return nonAscii_; }
  QString Alphabet() const { return alphabet_; }
  QStringList LoadedFiles() const { return loadedFiles_; }
  QStringList CustomWords() const { return customWords_; }
  QString CustomDictionaryFile() const { return customFile_; }
  bool FastIndexBuilt() const { return fastIndexBuilt_; }

 private:
  QString caseForm(const QString& word) const;
  void rebuildAlphabet();
  void buildPhoneticIndex();
  int frequency(const QString& word) const { return frequencies_.value(word, 0); }
  static int languageFromFileName(const QString& fileName);

  bool caseSensitive_;
  QHash<QString, std::int32_t> words_;
  QStringList loadedFiles_;
  QHash<QString, int> frequencies_;
  int maxFrequency_ = 0;
  QSet<QChar> characters_;
  QString alphabet_;
  QString header_;
  int codePage_ = 65001;
  int progress_ = 0;
  bool phoneticOn_ = false;
  std::vector<std::pair<std::int32_t, QString>> phoneticList_;
  QHash<std::int32_t, int> phoneticStart_;
  bool nonAscii_ = false;
  int language_ = 0;
  bool fastIndexBuilt_ = false;
  QStringList sortedWords_;
  QHash<QString, std::pair<int, int>> prefixIndex_;
  QStringList customWords_;
  QString customFile_;
  QByteArray customBom_;  // the custom file's byte-order mark, kept on rewrite
};

}  // namespace vx

namespace vx {

// Word counts of the automatic spelling correction: a word is a maximal run
// of letters (and digits when numbers are accepted) of upper-cased text.
struct FreqInfo {
  int Freq = 0;
  int Cases = 0;
  int LastCase = 0;
};
class TokenFrequencies {
 public:
  explicit TokenFrequencies(bool acceptDigits) : digits_(acceptDigits) {}
  // Counts the words of one text of case `caseCounter`.
  void SplitIntoTokens(QStringView upperText, int caseCounter);
  void CountToken(const QString& word, int caseCounter);
  const QHash<QString, FreqInfo>& counts() const { return counts_; }
  // Mode 1 frequency, 2 cases, 3 round(log10(processedCases / cases) x frequency);
  // highest value first, equal values by word.
  std::vector<std::pair<QString, int>> List(int mode, int processedCases) const;

 private:
  bool digits_;
  QHash<QString, FreqInfo> counts_;
  QString scratch_;
};

}  // namespace vx
