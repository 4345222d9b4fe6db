#pragma once
// Reader of the WordNet database as Debian's wordnet-base installs it
// (/usr/share/wordnet: index.*, data.*, *.exc). The files are memory-mapped and
// searched in place: index and exception lines by binary search over their
// sorted keys, synsets by byte offset, so opening costs nothing but the maps.
#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vx {

enum class WordNetPos { Noun = 0, Verb = 1, Adjective = 2, Adverb = 3 };
inline constexpr int WordNetPosCount = 4;

// The kinds of related words the definitions window asks for.
enum class WordRelation { Antonym, Attribute, Parts, TypeOf, Types, PartOf, Similar };

struct WordNetPointer {
  QString symbol;  // "!", "@", "@i", "~", "~i", "%p", "#p", "&", "=", ...
  WordNetPos pos = WordNetPos::Noun;
  quint32 offset = 0;
  int source = 0;  // word number in this synset (1-based); 0 for the whole synset
  int target = 0;  // word number in the target synset; 0 for the whole synset
};

struct WordNetSynset {
  WordNetPos pos = WordNetPos::Noun;
  bool satellite = false;  // adjective satellite ("s")
  quint32 offset = 0;
  QStringList words;  // as stored ("_" between the parts of a phrase), markers dropped
  QString gloss;
  std::vector<WordNetPointer> pointers;
};

// One sense of a looked-up word: the synset and the lemma through which it was found.
struct WordNetSense {
  QString lemma;
  WordNetSynset synset;
};

class WordNet {
 public:
  // The folder of the database files; VX_WORDNET_DIR overrides the Debian place.
  static QString DefaultFolder();
  explicit WordNet(const QString& folder = DefaultFolder());
  ~WordNet();
  WordNet(const WordNet&) = delete;
  WordNet& operator=(const WordNet&) = delete;

  // True when every index and data file could be mapped.
  bool isOpen() const { return open_; }
  QString folder() const { return folder_; }

  // Synset offsets of a lemma in sense order; the lemma is matched in small
  // letters with "_" for blanks.
  std::vector<quint32> Offsets(const QString& lemma, WordNetPos pos) const;
  bool IsLemma(const QString& lemma, WordNetPos pos) const { return !Offsets(lemma, pos).empty(); }
  std::optional<WordNetSynset> Synset(WordNetPos pos, quint32 offset) const;

  // Base forms of an inflected word (exception list first, then the detachment
  // rules, keeping only results that are lemmas); the word itself is not listed.
  QStringList BaseForms(const QString& word, WordNetPos pos) const;
  // The senses of a word, nouns first, then verbs, adjectives and adverbs; with
  // derived forms the senses of its base forms follow the word's own in each part of speech.
  std::vector<WordNetSense> Senses(const QString& word, bool derivedForms) const;

  // "KEY (noun) - gloss" per sense.
  QStringList Definitions(const QString& word) const;
  // The other words of the word's synsets, blanks between the parts of a phrase, sorted.
  QStringList Synonyms(const QString& word, bool derivedForms = false) const;
  // Words of the synsets the word's senses point to by the relation, sorted
  // without repeats. Antonyms are lexical: only the looked-up lemma's own.
  QStringList Related(const QString& word, WordRelation kind, bool derivedForms) const;

  // Walks every line of an index file: lemma and its synset offsets.
  void ForEachLemma(
      WordNetPos pos,
      const std::function<void(const QString&, const std::vector<quint32>&)>& f) const;
  // Walks an exception list: the inflected form and its base forms.
  void ForEachException(WordNetPos pos,
                        const std::function<void(const QString&, const QStringList&)>& f) const;

  static QString PosLabel(WordNetPos pos);  // "noun", "verb", "adjective", "adverb"

 private:
  struct Mapped {
    QFile file;
    const char* data = nullptr;
    qint64 size = 0;
    bool map(const QString& path);
  };
  // The line whose first field equals key, or an empty view.
  static std::string_view findLine(const Mapped& m, std::string_view key);
  std::vector<quint32> offsetsOf(std::string_view key, WordNetPos pos) const;

  QString folder_;
  bool open_ = false;
  std::array<std::unique_ptr<Mapped>, WordNetPosCount> index_, data_, exceptions_;
};

// The database of the program, opened on first use and kept for the run.
WordNet& englishWordNet();

}  // namespace vx
