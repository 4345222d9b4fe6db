/*
 * Finds named entities by scanning texts for capitalised words that do not open a sentence.
 * CumulateNER walks each text, collects candidate words per segment and passes each segment to
 * processSegment, which counts single words and joins neighbours, directly or through a connector,
 * into multiword entities, each kind in its own EntityTable. Scan feeds batches of documents to
 * per-part scanners and merges them in order. FinalizeAndOutputNER then nets occurrences inside
 * longer entities, filters the results and sorts the rows. FindNRBtnClick ties this to the
 * settings and host callbacks and leaves the rows and the sorted entity words in namedEntities().
 */
#include "frequencies/NamedEntities.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <future>
#include <thread>

#include "data/DataModule.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SpellerSetup.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/Phrases.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/StringRoutines.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Upper-cases each literal so the sets match the toUpper() keys that the scanner looks up.
QSet<QString> upperSet(std::initializer_list<const char*> words) {
  QSet<QString> set;
  for (const char* w : words) set.insert(QString::fromLatin1(w).toUpper());
  return set;
}

// The text seen from 1 to its length; outside it there is no character (0).
class Chars {
 public:
  // Holds a pointer into the string's buffer, not a copy, so the string must stay alive and
  // unchanged while this object is used.
  explicit Chars(const QString& text) : d_(text.constData()), n_(int(text.size())) {}
  int size() const { return n_; }
  // Positions are 1-based, and anything outside 1..n, including 0 and n+1, reads as 0. Callers can
  // therefore look one or two characters past either end without bounds checks.
  char16_t at(int p) const { return p >= 1 && p <= n_ ? d_[p - 1].unicode() : 0; }
  // Joins a surrogate pair from either half: for a pair at positions 5 and 6, both code(5) and
  // code(6) return the full code point, so letter tests agree on both units.
  char32_t code(int p) const {
    const char16_t c = at(p);
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(at(p + 1)))
      return QChar::surrogateToUcs4(c, at(p + 1));
    if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(at(p - 1)))
      return QChar::surrogateToUcs4(at(p - 1), c);
    return c;
  }
  bool letter(int p) const { return IsEntityLetter(code(p)); }
  bool upper(int p) const { return IsEntityUpper(code(p)); }

 private:
  const QChar* d_;
  int n_;
};

// These characters end a candidate segment wherever they appear. A period or hyphen ends one only
// in the contexts CumulateNER checks.
bool endsSegmentAlways(char16_t c) {
  switch (c) {
    case 10:
    case 13:
    case 33:
    case 34:
    case 39:
    case 40:
    case 41:
    case 44:
    case 47:
    case 58:
    case 59:
    case 63:
    case 91:
    case 93:
    case 124:
    case 130:
    case 132:
    case 145:
    case 146:
    case 147:
    case 148:
    case 187:
    // The typographic quotes these Windows-1252 codes stand for.
    case 0x201A:
    case 0x201E:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
      return true;
    default:
      return false;
  }
}

bool isDash(char16_t c) { return c == 150 || c == 0x2013; }

// The word whose preceding delimiter is at `d` opens a sentence.
bool atSentenceStart(const Chars& s, int d) {
  // Walks back from the delimiter over blanks. The word opens a sentence at the start of the text
  // or after one of the listed characters. After a period it does too, unless that period follows
  // a single capital preceded by a blank or period.
  if (d <= 1) return true;
  int q = d - 1;
  for (;;) {
    const char16_t c = s.at(q);
    if (c == u' ') {
      if (q == 1) return true;
      --q;
      continue;
    }
    if (c == 10 || c == 13 || c == u'!' || c == u'"' || c == u':' || c == u'?') return true;
    if (c == u'.') {
      if (q <= 2) return true;
      // In "Mr J. Smith" the period after J is such an initial, so Smith is not taken to open a
      // sentence.
      if (s.upper(q - 1) && (s.at(q - 2) == u' ' || s.at(q - 2) == u'.')) return false;
      return true;
    }
    return false;
  }
}

// Reads the text between two candidates for the connector lookup, e.g. " of the " gives "of the".
// The result is empty when only blanks lie between.
QString trimmedBetween(const QString& text, int from, int to) {
  // Characters from..to (1-based, inclusive) without leading and trailing blanks
  // and control characters.
  while (from <= to && text.at(from - 1).unicode() <= 32) ++from;
  while (to >= from && text.at(to - 1).unicode() <= 32) --to;
  return from <= to ? text.mid(from - 1, to - from + 1) : QString();
}

// Splits the text into maximal runs of letters; "U.S. Steel" gives U, S and Steel. The loop runs
// to size()+1 so that a run reaching the end of the text is closed too.
QStringList letterRuns(const QString& text) {
  QStringList words;
  const Chars s(text);
  int start = 0;
  for (int p = 1; p <= s.size() + 1; ++p) {
    const bool letter = p <= s.size() && s.letter(p);
    if (letter && !start) start = p;
    if (!letter && start) {
      words << text.mid(start - 1, p - start);
      start = 0;
    }
  }
  return words;
}

}  // namespace

bool IsEntityLetter(char32_t c) {
  // ASCII is tested directly, folding case by setting the lower-case bit, so digits and
  // punctuation below 128 never count. Other code points use Qt's Unicode letter category.
  if (c < 128) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return QChar::isLetter(c);
}

bool IsEntityUpper(char32_t c) {
  if (c < 128) return c >= 'A' && c <= 'Z';
  // Beyond ASCII, a letter counts as upper case when toUpper leaves it unchanged, so letters
  // without case also count as upper.
  return QChar::isLetter(c) && QChar::toUpper(c) == c;
}

NamedEntityLists InitializeNER(const QStringList& exclusionList) {
  NamedEntityLists l;
  l.connectors = upperSet({"&", "of", "for", "against", "at", "v.", "vs", "of the", "for the",
                           "against the", "van", "von", "bin", "de", "du", "de la"});
  l.titles = upperSet(
      {"Mr", "Mrs", "Jr", "Ms", "PhD", "MBA", "Winter", "Fall", "Autumn", "Spring", "Summer"});
  for (const QString& w : exclusionList) l.stopWords.insert(w.toUpper());
  // Removing these lets NEW in "New York" and STATES in "United States" remain candidates even
  // when the exclusion list holds them.
  l.stopWords.remove(QStringLiteral("NEW"));
  l.stopWords.remove(QStringLiteral("STATES"));
  // The month and day names are added after the removals, so they are stop words whatever the
  // exclusion list holds.
  l.stopWords.unite(upperSet({"January", "February", "March", "April", "May", "June", "July",
                              "August", "September", "October", "November", "December", "Monday",
                              "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
  return l;
}

// --- EntityTable -------------------------------------------------------------------------------

QString EntityTable::key(const QString& text) {
  // Only a to z are folded: "Smith" and "SMITH" share a key, while letters beyond ASCII keep their
  // case.
  QString k = text;
  for (QChar& c : k)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return k;
}

// add("Acme") followed by add("ACME", 2) gives one entry, spelled Acme, with count 3.
void EntityTable::add(const QString& text, int n) {
  Entry& e = entries_[key(text)];
  if (e.text.isEmpty()) e.text = text;
  e.count += n;
}

int EntityTable::count(const QString& text) const {
  auto it = entries_.constFind(key(text));
  return it == entries_.cend() ? 0 : it->count;
}

bool EntityTable::contains(const QString& text) const { return entries_.contains(key(text)); }

// QHash order is unspecified, so entries are copied out with their keys and sorted to give a
// reproducible order for the netting and the output.
std::vector<EntityTable::Entry> EntityTable::sorted() const {
  std::vector<std::pair<QString, Entry>> all;
  all.reserve(entries_.size());
  for (auto it = entries_.cbegin(); it != entries_.cend(); ++it) all.emplace_back(it.key(), *it);
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Entry> out;
  out.reserve(all.size());
  for (auto& p : all) out.push_back(std::move(p.second));
  return out;
}

void EntityTable::merge(const EntityTable& later) {
  for (auto it = later.entries_.cbegin(); it != later.entries_.cend(); ++it) {
    Entry& e = entries_[it.key()];
    if (e.text.isEmpty()) e.text = it->text;
    e.count += it->count;
  }
}

// --- Scan --------------------------------------------------------------------------------------

void NamedEntityScanner::merge(const NamedEntityScanner& later) {
  singles.merge(later.singles);
  multis.merge(later.multis);
}

// d is the delimiter before the current word (0 at the start), tokens numbers every word seen, and
// upper records whether the current word has a capital anywhere in it, so "iPhone" counts as
// capitalised.
void NamedEntityScanner::CumulateNER(const QString& text) {
  const Chars s(text);
  const int n = s.size();
  int d = 0, tokens = 0;
  bool upper = false;
  std::vector<Candidate> candidates;
  // Ends the word at d+1..p-1. It becomes a candidate only if it is non-empty, has a capital, does
  // not open a sentence and is not a stop word. Its token number shows processSegment how many
  // words lie between candidates.
  const auto endWord = [&](int p) {
    if (p - 1 < d + 1 || !upper || atSentenceStart(s, d)) return;
    const QString word = text.mid(d, p - 1 - d);
    if (lists_->stopWords.contains(word.toUpper())) return;
    candidates.push_back({d + 1, p - 1, tokens});
  };
  for (int p = 1; p <= n; ++p) {
    const char16_t c = s.at(p);
    if (s.letter(p)) {
      if (!upper && s.upper(p)) upper = true;
      // A token is counted only at a word's first letter, so lower-case and rejected words are
      // numbered too and leave visible gaps.
      if (p == d + 1) ++tokens;
      continue;
    }
    // The blank between "of" and "th" is skipped, so "of the" is read as one token. In "Bank of
    // the West", Bank and West are then two tokens apart, and the text between them, "of the", is
    // found among the connectors.
    if (c == u' ' && s.at(p - 2) == u'o' && s.at(p - 1) == u'f' && s.at(p + 1) == u't' &&
        s.at(p + 2) == u'h')
      continue;
    // A period after a single capital that follows a blank or period is an initial and stays
    // inside the word, so "U.S." is read as one word.
    const bool initial =
        c == u'.' && s.upper(p - 1) && (s.at(p - 2) == u' ' || s.at(p - 2) == u'.');
    if (initial) continue;
    const bool between = s.letter(p - 1) && s.letter(p + 1);
    // A hyphen between two letters joins the word, as in "Coca-Cola". Anywhere else it ends both
    // the word and the segment.
    if (c == u'-' && between) continue;
    endWord(p);
    // Candidates join only within one segment. A segment ends at the listed characters, at a
    // period followed by a blank past position 2, and at a dash or hyphen not between letters.
    const bool segmentEnd = endsSegmentAlways(c) || (c == u'.' && s.at(p + 1) == u' ' && p > 2) ||
                            ((c == u'-' || isDash(c)) && !between);
    if (segmentEnd && !candidates.empty()) processSegment(text, candidates);
    // d moves to each non-letter that was not skipped, so two delimiters in a row give an empty
    // word, which endWord ignores.
    d = p;
    upper = false;
  }
  // Passing n + 1 closes a word that runs to the end of the text.
  endWord(n + 1);
  if (!candidates.empty()) processSegment(text, candidates);
}

void NamedEntityScanner::processSegment(const QString& text, std::vector<Candidate>& candidates) {
  const Chars s(text);
  const int first = candidates.front().first, last = candidates.back().last;
  // A segment whose span is longer than its candidate count plus 6 and holds no lower-case letter
  // is dropped whole. In "BREAKING NEWS TODAY", the candidates NEWS (10..13) and TODAY (15..19)
  // span 9 > 2+6, so neither is counted.
  if (last - first > int(candidates.size()) + 6) {
    bool capitals = true;
    for (int p = first; p <= last && capitals; ++p)
      if (s.letter(p) && !s.upper(p)) capitals = false;
    if (capitals) {
      candidates.clear();
      return;
    }
  }
  // Every candidate counts as a single entity, including those that are also grouped below.
  for (const Candidate& c : candidates) singles.add(text.mid(c.first - 1, c.last - c.first + 1));
  // A group of two or more candidates is cut from the text from the first one's start to the last
  // one's end, connectors included, and its double blanks are collapsed.
  const auto closeGroup = [&](size_t from, size_t to) {
    if (to <= from) return;
    QString entity =
        text.mid(candidates[from].first - 1, candidates[to].last - candidates[from].first + 1);
    while (entity.contains(QStringLiteral("  ")))
      entity.replace(QStringLiteral("  "), QStringLiteral(" "));
    multis.add(entity);
  };
  size_t groupStart = 0;
  for (size_t k = 1; k < candidates.size(); ++k) {
    const Candidate& a = candidates[k - 1];
    const Candidate& b = candidates[k];
    const int diff = b.token - a.token;
    // Adjacent tokens join. A gap of one or two tokens joins only when the trimmed, upper-cased
    // text between is a connector, e.g. "Garcia de la Vega" through "DE LA".
    bool joins = diff == 1;
    if (diff == 2 || diff == 3)
      joins = lists_->connectors.contains(trimmedBetween(text, a.last + 1, b.first - 1).toUpper());
    if (!joins) {
      closeGroup(groupStart, k - 1);
      groupStart = k;
    }
  }
  // Closes the last open group; a group of a single candidate adds nothing because to <= from.
  closeGroup(groupStart, candidates.size() - 1);
  // Cleared here so that CumulateNER starts the next segment with an empty list.
  candidates.clear();
}

// --- Finalisation ------------------------------------------------------------------------------

std::vector<NamedEntityRow> FinalizeAndOutputNER(const NamedEntityScanner& scan,
                                                 const NamedEntityLists& lists,
                                                 const NamedEntityFilter& filter,
                                                 QStringList* words) {
  // subtract counts each text's occurrences inside longer multiword entities. Every letter run of
  // an entity gets the entity's count, and so does every inner run of 2 to w-1 words that is
  // itself a multiword entity.
  EntityTable subtract;
  const std::vector<EntityTable::Entry> multis = scan.multis.sorted();
  for (auto it = multis.rbegin(); it != multis.rend(); ++it) {
    const QStringList parts = letterRuns(it->text);
    for (const QString& w : parts) subtract.add(w, it->count);
    const int w = int(parts.size());
    if (w < 3) continue;
    for (int len = 2; len <= w - 1; ++len)
      for (int from = 0; from + len <= w; ++from) {
        // Runs are rejoined with single blanks, so they match only multiword keys stored in that
        // form.
        const QString run = parts.mid(from, len).join(u' ').left(1000);
        if (scan.multis.contains(run)) subtract.add(run, it->count);
      }
  }
  struct Result {
    QString text;
    int total;
    int net;
  };
  std::vector<Result> results;
  for (const EntityTable::Entry& e : scan.singles.sorted()) {
    // Cheap tests first: the speller is asked only about words that could be listed.
    if (e.count < filter.minFrequency) continue;
    // Drops two-character texts ending in a period, i.e. a lone initial such as "J.".
    if (e.text.size() == 2 && e.text.at(1) == u'.') continue;
    if (lists.titles.contains(e.text.toUpper())) continue;
    if (filter.isCommonWord && filter.isCommonWord(e.text)) continue;
    // net counts the word outside multiword entities: Smith seen 5 times, 3 of them in "John
    // Smith", gives total 5 and unique 2. A word seen only inside entities gets 0 and is dropped.
    const int net = e.count - subtract.count(e.text);
    if (net >= 1) results.push_back({e.text, e.count, net});
  }
  // The multiword table counts an entity only where it is not part of a longer
  // one: its occurrences inside longer entities add to its total instead of
  // being taken from it, so that a shorter entity seen alone stays listed.
  for (const EntityTable::Entry& e : multis) {
    // For example, "Bank of America" seen alone 4 times and inside a longer entity 2 times gives
    // total 6 and unique 4.
    const int total = e.count + subtract.count(e.text);
    if (total < filter.minFrequency || e.count <= 0) continue;
    results.push_back({e.text, total, e.count});
  }
  // The dictionary test runs last, only on the results that survived, for single and multiword
  // entities alike.
  if (filter.inDictionary)
    results.erase(std::remove_if(results.begin(), results.end(),
                                 [&](const Result& r) { return filter.inDictionary(r.text); }),
                  results.end());

  std::vector<NamedEntityRow> rows;
  rows.reserve(results.size());
  QStringList single;
  for (const Result& r : results) {
    NamedEntityRow row;
    row.entity = r.text;
    row.shown = r.text;
    // "J" is shown as "J." and "U.S" as "U.S.". The entity field keeps the text as found, which is
    // what RemoveInCatClick tests.
    if (r.text.size() == 1 || (r.text.size() >= 2 && r.text.at(r.text.size() - 2) == u'.'))
      row.shown += u'.';
    row.total = r.total;
    row.unique = r.net;
    rows.push_back(row);
    if (words)
      for (const QString& w : r.text.toLower().split(u' ', Qt::SkipEmptyParts)) single << w;
  }
  // stable_sort keeps the earlier order for equal totals: single words before multiword entities,
  // each group in key order.
  std::stable_sort(rows.begin(), rows.end(), [](const NamedEntityRow& a, const NamedEntityRow& b) {
    return a.total > b.total;
  });
  if (words) {
    // The case-insensitive order used here is the one IsNamedEntityWord's binary search requires;
    // duplicates are kept.
    std::sort(single.begin(), single.end(), [](const QString& a, const QString& b) {
      return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    *words = single;
  }
  return rows;
}

// "a{b}c{d" gives "ac{d", because the final append copies the unmatched brace and what follows it.
// Nesting is not matched: "{a{b}c}" gives "c}".
QString RemoveBracketedSegments(const QString& text, QChar open, QChar close) {
  QString out;
  out.reserve(text.size());
  qsizetype p = 0;
  while (p < text.size()) {
    const qsizetype o = text.indexOf(open, p);
    if (o < 0) break;
    const qsizetype c = text.indexOf(close, o + 1);
    if (c < 0) break;
    out += QStringView(text).mid(p, o - p);
    p = c + 1;
  }
  out += QStringView(text).mid(p);
  return out;
}

QString EntityDictionaryForm(const QString& entity, bool caseSensitive) {
  // "New York" becomes "NEW_YORK" when the dictionary is not case sensitive.
  QString form = caseSensitive ? entity : entity.toUpper();
  form.replace(u' ', u'_');
  return form;
}

// --- Run ---------------------------------------------------------------------------------------

NamedEntityHost& namedEntityHost() {
  // Built once, on first use; the defaults reach the data module, the speller and the active
  // model.
  static NamedEntityHost host = [] {
    NamedEntityHost h;
    h.documents = [] { return phraseHost().documents(); };
    h.prepareDocuments = [] {
      if (programState().ResultsOutOfDate) phraseHost().processDocuments();
    };
    h.exclusionList = [] { return currentModel().exclusionList; };
    h.caseCount = [] { return DM().GetRecordCount(); };
    h.prepareSpeller = [] { ReadySpeller(); };
    h.isCommonWord = [](const QString& word) {
      SpellerState& s = spellerState();
      // Without a loaded speller no word counts as common, so nothing is removed.
      return s.speller && s.speller->WordExists(word);
    };
    h.inDictionary = [](const QString& entity) {
      const QString form = EntityDictionaryForm(entity, textSettings().CaseSensitive);
      const std::vector<ModelItem>& items = activeModel().ModelItemList;
      // The binary search requires ModelItemList to be sorted by expression. An exact match ends
      // the test; otherwise the lookup patterns are tried, if there are any.
      const auto it = std::lower_bound(
          items.begin(), items.end(), form,
          [](const ModelItem& item, const QString& f) { return item.expression < f; });
      if (it != items.end() && it->expression == form) return true;
      const PatternLookupLists& lookup = activeLookupLists();
      if (lookup.Patterns.isEmpty()) return false;
      return FindWordOrPattern(lookup.Patterns, form, true, false, lookup.Patterns, QStringList(),
                               QStringList()) >= 0;
    };
    h.dataControls = [](bool attached) {
      if (attached)
        DM().EnableDataControls();
      else
        DM().DisableDataControls();
    };
    return h;
  }();
  return host;
}

NamedEntityExtraction& namedEntities() {
  static NamedEntityExtraction extraction;
  return extraction;
}

void NamedEntityExtraction::Clear() {
  Rows.clear();
  NamedEntityWords.clear();
  Stopped = false;
}

// Searches with the same case-insensitive order that FinalizeAndOutputNER used to sort the list,
// so "SMITH" finds "smith".
bool NamedEntityExtraction::IsNamedEntityWord(const QString& word) const {
  const auto it = std::lower_bound(NamedEntityWords.begin(), NamedEntityWords.end(), word,
                                   [](const QString& a, const QString& b) {
                                     return QString::compare(a, b, Qt::CaseInsensitive) < 0;
                                   });
  return it != NamedEntityWords.end() && QString::compare(*it, word, Qt::CaseInsensitive) == 0;
}

NamedEntityScanner NamedEntityExtraction::Scan(PhraseDocuments& docs, const NamedEntityLists& lists,
                                               bool inBraces, bool ignoreBracket, int threads) {
  NamedEntityHost& host = namedEntityHost();
  // A count of zero or less means one thread per hardware thread, and at least one when the
  // hardware count is reported as 0.
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  NamedEntityScanner total(lists);
  const int records = docs.recordCount();
  // step is the percentage per record: with 200 records, record 50 shows 25%. The host's case
  // count is used when it is set, kept at least 1 so the division never divides by zero.
  const double step = 100.0 / std::max(1, host.caseCount ? host.caseCount() : records);
  QElapsedTimer clock;
  clock.start();
  // Starting at -1000 makes the first record pass the 300 ms test, so progress shows at once.
  qint64 lastShown = -1000;
  Stopped = false;
  stopFlag() = false;

  // A batch of texts goes to the workers in contiguous parts while the next one is read.
  std::vector<QString> batch;
  qsizetype batchChars = 0;
  std::vector<std::future<NamedEntityScanner>> pending;
  // Waits for each pending part and merges them in submission order, which is record order, so the
  // earliest spelling of a key wins.
  const auto collect = [&] {
    for (auto& f : pending) total.merge(f.get());
    pending.clear();
  };
  const auto submit = [&] {
    // Collecting first means the previous batch runs on the workers while the main thread reads
    // the next one, and never more than one batch is in flight.
    collect();
    if (batch.empty()) return;
    // Each worker lambda holds the shared vector, so the texts live until the last part is done.
    // batch is reassigned because a moved-from vector is left unspecified.
    auto shared = std::make_shared<std::vector<QString>>(std::move(batch));
    batch = {};
    batchChars = 0;
    // For example, 10 texts on 4 threads give per = 3 and the parts 0-2, 3-5, 6-8 and 9.
    const size_t parts = std::min<size_t>(size_t(threads), shared->size());
    const size_t per = (shared->size() + parts - 1) / parts;
    for (size_t from = 0; from < shared->size(); from += per) {
      const size_t to = std::min(shared->size(), from + per);
      // With one thread the parts are deferred and run inside f.get() in collect, on the calling
      // thread. The lambda keeps lists by reference, which holds because every future is collected
      // before Scan returns or rethrows.
      pending.push_back(std::async(threads > 1 ? std::launch::async : std::launch::deferred,
                                   [shared, from, to, &lists, inBraces, ignoreBracket] {
                                     NamedEntityScanner part(lists);
                                     for (size_t i = from; i < to; ++i) {
                                       QString text = (*shared)[i];
                                       if (inBraces)
                                         text = RemoveBracketedSegments(text, u'{', u'}');
                                       if (ignoreBracket)
                                         text = RemoveBracketedSegments(text, u'[', u']');
                                       part.CumulateNER(text);
                                     }
                                     return part;
                                   }));
    }
  };
  try {
    for (int record = 1; record <= records; ++record) {
      // Events and progress are handled at most once every 300 ms rather than on every record.
      if (clock.elapsed() - lastShown > 300) {
        lastShown = clock.elapsed();
        interaction().processEvents();
        ShowProgress(QStringLiteral("Extracting Named Entities: %1%").arg(qRound(record * step)),
                     false, std::min(100.0, record * step));
      }
      for (const QString& text : docs.documents(record)) {
        if (text.isEmpty()) continue;
        batchChars += text.size();
        batch.push_back(text);
      }
      // A batch is submitted once it passes 1<<22 characters or holds 20000 texts, which bounds
      // the memory held between submissions.
      if (batchChars > (1 << 22) || batch.size() >= 20000) submit();
      // After a stop request, the texts already batched are still scanned by the submit after the
      // loop, and Stopped marks the result as partial.
      if (StopRequested()) {
        Stopped = true;
        break;
      }
    }
    submit();
    collect();
  } catch (...) {
    collect();
    throw;
  }
  return total;
}

void NamedEntityExtraction::KeepMinFrequency(int minimum) {
  const size_t before = Rows.size();
  std::erase_if(Rows, [minimum](const NamedEntityRow& r) { return r.total < minimum; });
  // gridFilled is called only when rows were actually removed.
  if (Rows.size() != before && gridFilled) gridFilled();
}

void NamedEntityExtraction::FindNRBtnClick() {
  NamedEntityHost& host = namedEntityHost();
  const TextProcessingSettings& t = textSettings();
  const bool inBraces = t.InBraces, ignoreBracket = t.IgnoreBracket;
  interaction().setBusyCursor(true);
  interaction().processEvents();
  QStringList exclusion;
  // A failing exclusion-list read is ignored: the run goes on with the month and day names as the
  // only stop words.
  try {
    exclusion = host.exclusionList();
  } catch (...) {
    exclusion.clear();
  }
  const NamedEntityLists lists = InitializeNER(exclusion);
  const TExtractionSettings& e = extractionSettings();
  // The settings are read once at the start of the run.
  const bool removeCommon = e.isRemoveCommon, removeInCat = e.RemoveInCat;
  NamedEntityFilter filter;
  filter.minFrequency = e.NEMinFreq;
  if (removeCommon) {
    host.prepareSpeller();
    filter.isCommonWord = host.isCommonWord;
  }
  if (removeInCat) filter.inDictionary = host.inDictionary;
  // Data controls are detached for the scan and reattached on both the normal path and the
  // exception path.
  if (host.dataControls) host.dataControls(false);
  NamedEntityScanner scan(lists);
  try {
    std::unique_ptr<PhraseDocuments> docs = host.documents();
    if (docs->recordCount() == 0 && host.prepareDocuments) {
      // No prepared texts yet: a search on an unanalysed project would find nothing.
      host.prepareDocuments();
      docs = host.documents();
    }
    scan = Scan(*docs, lists, inBraces, ignoreBracket, host.threads);
  } catch (...) {
    if (host.dataControls) host.dataControls(true);
    interaction().setBusyCursor(false);
    ShowProgress(QString(), false, 0);
    throw;
  }
  if (host.dataControls) host.dataControls(true);
  interaction().setBusyCursor(false);
  ShowProgress(QString(), false, 0);
  Rows = FinalizeAndOutputNER(scan, lists, filter, &NamedEntityWords);
  if (removeInCat) RemoveInCatClick();
  if (gridFilled) gridFilled();
}

void NamedEntityExtraction::RemoveInCatClick() {
  // Does nothing unless the setting is on and the host provides a dictionary test.
  if (!extractionSettings().RemoveInCat) return;
  NamedEntityHost& host = namedEntityHost();
  if (!host.inDictionary) return;
  Rows.erase(std::remove_if(Rows.begin(), Rows.end(),
                            [&](const NamedEntityRow& r) { return host.inDictionary(r.entity); }),
             Rows.end());
}

}  // namespace vx
