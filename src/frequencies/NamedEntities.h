#pragma once
// Named entities without an outside model: runs of capitalised words that do not
// open a sentence, joined through a few connector words, counted, netted against
// the longer entities that hold them, filtered, and turned into grid rows.
//
// One document's scan never depends on another's, so a run scans batches of
// documents on worker threads, each with its own tables, and merges them in
// record order: the first spelling met stays the key, as in a sequential run.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

class PhraseDocuments;

// The word lists of one extraction, upper-cased for look-ups (InitializeNER).
struct NamedEntityLists {
  QSet<QString> connectors;
  QSet<QString> titles;
  QSet<QString> stopWords;
};
// Connectors, titles, and the exclusion list (less "NEW" and "STATES") with the
// month and day names as stop words.
NamedEntityLists InitializeNER(const QStringList& exclusionList);

// Letter and upper-case tests for any code point: the text's letters beyond
// Latin-1 belong to words too.
bool IsEntityLetter(char32_t c);
bool IsEntityUpper(char32_t c);

// Counts keyed by the text with only a to z folded; the first spelling met is kept.
class EntityTable {
 public:
  struct Entry {
    QString text;
    int count = 0;
  };
  void add(const QString& text, int n = 1);
  int count(const QString& text) const;
  bool contains(const QString& text) const;
  int size() const { return int(entries_.size()); }
  // Entries in table order: folded keys compared code unit by code unit.
  std::vector<Entry> sorted() const;
  // Adds another table's counts; its spellings only for keys not yet present.
  void merge(const EntityTable& later);
  static QString key(const QString& text);

 private:
  QHash<QString, Entry> entries_;
};

// Scans document texts into the single-word and multiword tables (CumulateNER).
class NamedEntityScanner {
 public:
  explicit NamedEntityScanner(const NamedEntityLists& lists) : lists_(&lists) {}
  void CumulateNER(const QString& text);
  void merge(const NamedEntityScanner& later);
  EntityTable singles, multis;

 private:
  struct Candidate {
    int first, last, token;  // positions from 1, inclusive
  };
  void processSegment(const QString& text, std::vector<Candidate>& candidates);
  const NamedEntityLists* lists_;
};

struct NamedEntityRow {
  QString entity;  // as found
  QString shown;   // "ENTITY": a period closes "J" and "U.S"
  int total = 0;
  int unique = 0;
};

struct NamedEntityFilter {
  int minFrequency = 3;
  // A word the spelling dictionaries know (only asked when set).
  std::function<bool(const QString& word)> isCommonWord;
  // The entity belongs to the active categorization dictionary (only asked when set).
  std::function<bool(const QString& entity)> inDictionary;
};

// Nets, filters and orders the results (FinalizeAndOutputNER): rows by "TOTAL",
// highest first; `words` gets the lower-cased single words of the entities, sorted.
std::vector<NamedEntityRow> FinalizeAndOutputNER(const NamedEntityScanner& scan,
                                                 const NamedEntityLists& lists,
                                                 const NamedEntityFilter& filter,
                                                 QStringList* words);

// Deletes every segment from `open` to the next `close` after it, both included;
// an opening character without a closing one after it stays with all that follows.
QString RemoveBracketedSegments(const QString& text, QChar open, QChar close);

// The dictionary form of an entity: letter case of the dictionary, blanks as "_".
QString EntityDictionaryForm(const QString& entity, bool caseSensitive);

// What a run reads of the rest of the program; the defaults reach the real thing.
struct NamedEntityHost {
  std::function<std::unique_ptr<PhraseDocuments>()> documents;
  // Prepares the texts when no run has left any (ProcessDocumentsForAnalysis).
  std::function<void()> prepareDocuments;
  std::function<QStringList()> exclusionList;
  std::function<int()> caseCount;        // for the percentage
  std::function<void()> prepareSpeller;  // before "remove common words"
  std::function<bool(const QString&)> isCommonWord;
  std::function<bool(const QString&)> inDictionary;
  std::function<void(bool attached)> dataControls;
  int threads = 0;  // 0: as many as the machine has
};
NamedEntityHost& namedEntityHost();

// The named-entity window's state without its widgets.
class NamedEntityExtraction {
 public:
  std::vector<NamedEntityRow> Rows;
  // The single words of the last result, lower case, sorted, letter case ignored.
  QStringList NamedEntityWords;
  bool Stopped = false;
  std::function<void()> gridFilled;

  // Drops the rows whose total is below `minimum`; the window shows the rest.
  void KeepMinFrequency(int minimum);

  // The whole run (FindNRBtnClick): documents of the work table, settings of the
  // "Named Entities" page, the Text Processing options for braces and brackets.
  void FindNRBtnClick();
  // The run's scan over any documents; `batch` documents go to the workers at a time.
  NamedEntityScanner Scan(PhraseDocuments& docs, const NamedEntityLists& lists, bool inBraces,
                          bool ignoreBracket, int threads);
  // Drops the rows whose entity is in the dictionary, when "RemoveInCat" is set.
  void RemoveInCatClick();
  bool IsNamedEntityWord(const QString& word) const;
  void Clear();
};
NamedEntityExtraction& namedEntities();

}  // namespace vx
