/*
 * Reads a WordNet database from a folder holding one index, data and exception file per part of
 * speech, each memory-mapped through Mapped. A lemma is found by binary search over the sorted
 * index lines. Its synset offsets are byte positions of lines in the data file, which Synset
 * parses into words, gloss and pointers. BaseForms maps an inflected form to lemmas through the
 * exception file or suffix rules, and Senses combines both to give every synset of a word;
 * Definitions, Synonyms and Related are built on Senses. If any index or data file fails to map,
 * the queries return nothing.
 */
#include "dictionaries/WordNet.h"

#include <QDir>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// Indexed by int(WordNetPos), giving file names such as index.noun, data.noun and noun.exc.
const char* const kPosFile[WordNetPosCount] = {"noun", "verb", "adj", "adv"};

// Index keys are lower case with "_" for blanks, so " Ice Cream" becomes "ice_cream".
std::string keyOf(const QString& lemma) {
  QString k = lemma.trimmed().toLower();
  k.replace(u' ', u'_');
  return k.toStdString();
}

// Only the underscores are undone; letter case stays as stored.
QString wordOf(std::string_view stored) {
  QString w = QString::fromUtf8(stored.data(), qsizetype(stored.size()));
  w.replace(u'_', u' ');
  return w;
}

// Splits at blanks, skipping empty fields.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// strtoul gives 0 for text that is not a number in the given base.
unsigned long number(std::string_view s, int base) {
  return std::strtoul(std::string(s).c_str(), nullptr, base);
}

// Satellite adjectives ("s") are kept in the adjective files. An unknown letter gives nullopt, and
// Synset then skips that pointer.
std::optional<WordNetPos> posOfChar(char c) {
  switch (c) {
    case 'n':
      return WordNetPos::Noun;
    case 'v':
      return WordNetPos::Verb;
    case 'a':
    case 's':
      return WordNetPos::Adjective;
    case 'r':
      return WordNetPos::Adverb;
    default:
      return std::nullopt;
  }
}

// The suffix is cut off and the ending appended: "churches" with {"ches", "ch"} gives "church".
struct Rule {
  const char* suffix;
  const char* ending;
};
// Detachment rules of the WordNet morphology, per part of speech.
const std::vector<Rule> kRules[WordNetPosCount] = {
    {{"s", ""},
     {"ses", "s"},
     {"xes", "x"},
     {"zes", "z"},
     {"ches", "ch"},
     {"shes", "sh"},
     {"men", "man"},
     {"ies", "y"}},
    {{"s", ""},
     {"ies", "y"},
     {"es", "e"},
     {"es", ""},
     {"ed", "e"},
     {"ed", ""},
     {"ing", "e"},
     {"ing", ""}},
    {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}},
    {}};

}  // namespace

// The QFile stays open as a member, so the mapping lasts as long as the object. An empty file
// counts as not mapped.
bool WordNet::Mapped::map(const QString& path) {
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  size = file.size();
  if (size <= 0) return false;
  data = reinterpret_cast<const char*>(file.map(0, size));
  return data != nullptr;
}

QString WordNet::DefaultFolder() {
  const QByteArray env = qgetenv("VX_WORDNET_DIR");
  return env.isEmpty() ? QStringLiteral("/usr/share/wordnet") : QString::fromLocal8Bit(env);
}

// Every Mapped is created even when its file is missing, so lookups can dereference it and test
// its data pointer instead. A missing exception file leaves the object usable.
WordNet::WordNet(const QString& folder) : folder_(folder) {
  const QDir dir(folder);
  open_ = true;
  for (int p = 0; p < WordNetPosCount; ++p) {
    index_[p] = std::make_unique<Mapped>();
    data_[p] = std::make_unique<Mapped>();
    exceptions_[p] = std::make_unique<Mapped>();
    const QString name = QString::fromLatin1(kPosFile[p]);
    if (!index_[p]->map(dir.filePath(QStringLiteral("index.") + name)) ||
        !data_[p]->map(dir.filePath(QStringLiteral("data.") + name)))
      open_ = false;
    exceptions_[p]->map(dir.filePath(name + QStringLiteral(".exc")));  // may be absent
  }
}

WordNet::~WordNet() = default;

QString WordNet::PosLabel(WordNetPos pos) {
  static const char* const labels[] = {"noun", "verb", "adjective", "adverb"};
  return QString::fromLatin1(labels[int(pos)]);
}

// Searches by byte, not by line. mid usually falls inside a line, so the scan backs up to that
// line's start and compares the line's first field. A smaller key moves lo past the line's
// newline, and a greater one moves hi to the line's start; since the line holds mid, the range
// shrinks either way. The file must be sorted by the byte order of its keys, and the line is
// returned without its newline.
std::string_view WordNet::findLine(const Mapped& m, std::string_view key) {
  if (!m.data || key.empty()) return {};
  const char* d = m.data;
  qint64 lo = 0, hi = m.size;  // the line sought starts in [lo, hi)
  while (lo < hi) {
    qint64 mid = lo + (hi - lo) / 2;
    qint64 start = mid;
    while (start > lo && d[start - 1] != '\n') --start;
    qint64 end = start;
    while (end < m.size && d[end] != '\n') ++end;
    qint64 keyEnd = start;
    while (keyEnd < end && d[keyEnd] != ' ') ++keyEnd;
    const std::string_view lineKey(d + start, size_t(keyEnd - start));
    // The licence lines at the top begin with blanks: an empty key sorts first.
    const int c = lineKey.compare(key);
    if (c == 0) return std::string_view(d + start, size_t(end - start));
    if (c < 0)
      lo = end + 1;
    else
      hi = start;
  }
  return {};
}

// Example: with synset_cnt 2 and p_cnt 3, fields 4 to 6 are pointer symbols and 7 and 8 are the
// sense counts, so the offsets are fields 9 and 10. A missing line gives no fields and therefore
// no offsets.
std::vector<quint32> WordNet::offsetsOf(std::string_view key, WordNetPos pos) const {
  std::vector<quint32> out;
  if (!open_) return out;
  const std::vector<std::string_view> f = fields(findLine(*index_[int(pos)], key));
  // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt offsets...
  if (f.size() < 4) return out;
  const size_t synsets = number(f[2], 10);
  const size_t pointers = number(f[3], 10);
  const size_t first = 4 + pointers + 2;
  for (size_t i = 0; i < synsets && first + i < f.size(); ++i)
    out.push_back(quint32(number(f[first + i], 10)));
  return out;
}

std::vector<quint32> WordNet::Offsets(const QString& lemma, WordNetPos pos) const {
  return offsetsOf(keyOf(lemma), pos);
}

// The offset is the byte position of the synset's line. If the line's first field is not that
// offset, the result is nullopt, so an offset into the middle of a line is rejected.
std::optional<WordNetSynset> WordNet::Synset(WordNetPos pos, quint32 offset) const {
  if (!open_) return std::nullopt;
  const Mapped& m = *data_[int(pos)];
  if (qint64(offset) >= m.size) return std::nullopt;
  qint64 end = offset;
  while (end < m.size && m.data[end] != '\n') ++end;
  std::string_view line(m.data + offset, size_t(end - offset));
  WordNetSynset s;
  s.pos = pos;
  s.offset = offset;
  const size_t bar = line.find(" | ");
  if (bar != std::string_view::npos) {
    std::string_view gloss = line.substr(bar + 3);
    while (!gloss.empty() && (gloss.back() == ' ' || gloss.back() == '\r')) gloss.remove_suffix(1);
    s.gloss = QString::fromUtf8(gloss.data(), qsizetype(gloss.size()));
    line = line.substr(0, bar);
  }
  const std::vector<std::string_view> f = fields(line);
  // offset lex_filenum ss_type w_cnt (word lex_id)... p_cnt (ptr offset pos src/tgt)...
  if (f.size() < 4 || quint32(number(f[0], 10)) != offset) return std::nullopt;
  s.satellite = f[2] == "s";
  // w_cnt is hexadecimal, and each word is followed by its lex_id, hence the step of 2 below.
  const size_t words = number(f[3], 16);
  size_t i = 4;
  for (size_t w = 0; w < words && i + 1 < f.size(); ++w, i += 2) {
    // A "(" at position 0 is left in place, so the word is never emptied.
    std::string_view word = f[i];
    // Adjective markers: "(a)", "(p)", "(ip)".
    if (const size_t paren = word.find('('); paren != std::string_view::npos && paren > 0)
      word = word.substr(0, paren);
    s.words << QString::fromUtf8(word.data(), qsizetype(word.size()));
  }
  if (i >= f.size()) return s;
  const size_t pointers = number(f[i++], 10);
  for (size_t p = 0; p < pointers && i + 3 < f.size(); ++p, i += 4) {
    const std::optional<WordNetPos> target = posOfChar(f[i + 2].empty() ? '?' : f[i + 2][0]);
    if (!target) continue;
    // The last field holds source and target as hex bytes: "0102" means source word 1 and target
    // word 2, and "0000" means a pointer between whole synsets.
    const unsigned long st = number(f[i + 3], 16);
    s.pointers.push_back({QString::fromLatin1(f[i].data(), qsizetype(f[i].size())), *target,
                          quint32(number(f[i + 1], 10)), int(st >> 8), int(st & 0xff)});
  }
  return s;
}

// An entry in the exception file takes precedence: its bases are returned, minus the form itself
// and any duplicates, and the rules are not tried.
QStringList WordNet::BaseForms(const QString& word, WordNetPos pos) const {
  QStringList out;
  if (!open_) return out;
  const std::string key = keyOf(word);
  if (key.empty()) return out;
  const std::vector<std::string_view> exc = fields(findLine(*exceptions_[int(pos)], key));
  if (exc.size() > 1) {
    for (size_t i = 1; i < exc.size(); ++i) {
      const QString base = wordOf(exc[i]);
      if (!out.contains(base) && std::string(exc[i]) != key) out << base;
    }
    return out;
  }
  // Nouns ending in "ss" and very short ones are taken as they are.
  if (pos == WordNetPos::Noun &&
      (key.size() <= 2 || (key.size() > 2 && key.compare(key.size() - 2, 2, "ss") == 0)))
    return out;
  // Rules run in table order, and only a base found in the index counts. Example: the noun "boxes"
  // first tries "boxe" by the "s" rule, then "box" by the "xes" rule if "boxe" is not a lemma.
  for (const Rule& r : kRules[int(pos)]) {
    const size_t n = std::strlen(r.suffix);
    if (key.size() <= n || key.compare(key.size() - n, n, r.suffix) != 0) continue;
    const std::string base = key.substr(0, key.size() - n) + r.ending;
    if (base != key && !offsetsOf(base, pos).empty()) {
      out << wordOf(base);
      break;  // the first rule that gives a lemma
    }
  }
  return out;
}

// Parts of speech are visited as noun, verb, adjective, adverb. The word itself counts only when
// IsLemma accepts it, and a base form equal to it without letter case is not added twice. Each
// offset of each lemma gives one sense.
std::vector<WordNetSense> WordNet::Senses(const QString& word, bool derivedForms) const {
  std::vector<WordNetSense> out;
  if (!open_) return out;
  for (int p = 0; p < WordNetPosCount; ++p) {
    const auto pos = WordNetPos(p);
    QStringList lemmas;
    if (IsLemma(word, pos)) lemmas << word;
    if (derivedForms)
      for (const QString& base : BaseForms(word, pos))
        if (!lemmas.contains(base, Qt::CaseInsensitive)) lemmas << base;
    for (const QString& lemma : lemmas)
      for (quint32 offset : Offsets(lemma, pos))
        if (std::optional<WordNetSynset> s = Synset(pos, offset))
          out.push_back({lemma, std::move(*s)});
  }
  return out;
}

// Produces lines like "DOG (noun) - " followed by the gloss. The heading is the synset's first
// word with blanks for underscores, or the lemma when the synset has no words.
QStringList WordNet::Definitions(const QString& word) const {
  QStringList out;
  for (const WordNetSense& sense : Senses(word, true)) {
    const QString key = sense.synset.words.isEmpty() ? sense.lemma : sense.synset.words.first();
    out << wordOf(key.toStdString()).toUpper() + QStringLiteral(" (") + PosLabel(sense.synset.pos) +
               QStringLiteral(") - ") + sense.synset.gloss;
  }
  return out;
}

namespace {
// Binary insertion keeps the list sorted and free of duplicates, provided it was sorted before, as
// every list built here is.
void wordNetAddSorted(QStringList& list, const QString& word) {
  const auto it = std::lower_bound(list.begin(), list.end(), word);
  if (it == list.end() || *it != word) list.insert(it, word);
}
}  // namespace

// Synset words keep their underscores, so the word and each sense's lemma are compared in key
// form, and both are left out.
QStringList WordNet::Synonyms(const QString& word, bool derivedForms) const {
  QStringList out;
  const QString self = QString::fromStdString(keyOf(word));
  for (const WordNetSense& sense : Senses(word, derivedForms))
    for (const QString& w : sense.synset.words)
      if (w.compare(self, Qt::CaseInsensitive) != 0 &&
          w.compare(QString::fromStdString(keyOf(sense.lemma)), Qt::CaseInsensitive) != 0)
        wordNetAddSorted(out, wordOf(w.toStdString()));
  return out;
}

QStringList WordNet::Related(const QString& word, WordRelation kind, bool derivedForms) const {
  QStringList symbols;
  switch (kind) {
    case WordRelation::Antonym:
      symbols = {QStringLiteral("!")};
      break;
    case WordRelation::Attribute:
      symbols = {QStringLiteral("=")};
      break;
    case WordRelation::Parts:
      symbols = {QStringLiteral("%p")};
      break;
    case WordRelation::TypeOf:
      symbols = {QStringLiteral("@"), QStringLiteral("@i")};
      break;
    case WordRelation::Types:
      symbols = {QStringLiteral("~"), QStringLiteral("~i")};
      break;
    case WordRelation::PartOf:
      symbols = {QStringLiteral("#p")};
      break;
    case WordRelation::Similar:
      symbols = {QStringLiteral("&")};
      break;
  }
  QStringList out;
  for (const WordNetSense& sense : Senses(word, derivedForms)) {
    const WordNetSynset& s = sense.synset;
    // The lemma's 1-based position among the synset's words, or 0 when it is absent.
    const int own = int(s.words.indexOf(QString::fromStdString(keyOf(sense.lemma)))) + 1;
    for (const WordNetPointer& p : s.pointers) {
      // Source 0 marks a pointer between whole synsets, which holds for every word; any other
      // source must be the lemma's own position.
      if (!symbols.contains(p.symbol)) continue;
      // Lexical pointers belong to one word of the synset.
      if (p.source != 0 && p.source != own) continue;
      const std::optional<WordNetSynset> t = Synset(p.pos, p.offset);
      if (!t) continue;
      // A target number names one word of the target synset; 0 or a number beyond its words takes
      // all of them.
      if (p.target > 0 && p.target <= t->words.size())
        wordNetAddSorted(out, wordOf(t->words[p.target - 1].toStdString()));
      else
        for (const QString& w : t->words) wordNetAddSorted(out, wordOf(w.toStdString()));
    }
  }
  return out;
}

// Lines starting with a blank are skipped. Each lemma's offsets are found again through findLine,
// which costs one more binary search per line.
void WordNet::ForEachLemma(
    WordNetPos pos,
    const std::function<void(const QString&, const std::vector<quint32>&)>& f) const {
  if (!open_) return;
  const Mapped& m = *index_[int(pos)];
  qint64 i = 0;
  while (i < m.size) {
    qint64 end = i;
    while (end < m.size && m.data[end] != '\n') ++end;
    const std::string_view line(m.data + i, size_t(end - i));
    i = end + 1;
    if (line.empty() || line[0] == ' ') continue;
    const std::vector<std::string_view> fl = fields(line);
    if (fl.empty()) continue;
    f(wordOf(fl[0]), offsetsOf(fl[0], pos));
  }
}

// Checks only the exception file, not open_, so it still works when other files failed to map.
// Lines without a base are skipped.
void WordNet::ForEachException(
    WordNetPos pos, const std::function<void(const QString&, const QStringList&)>& f) const {
  const Mapped& m = *exceptions_[int(pos)];
  if (!m.data) return;
  qint64 i = 0;
  while (i < m.size) {
    qint64 end = i;
    while (end < m.size && m.data[end] != '\n') ++end;
    const std::vector<std::string_view> fl = fields(std::string_view(m.data + i, size_t(end - i)));
    i = end + 1;
    if (fl.size() < 2) continue;
    QStringList bases;
    for (size_t k = 1; k < fl.size(); ++k) bases << wordOf(fl[k]);
    f(wordOf(fl[0]), bases);
  }
}

// A single instance, built on the first call with the default constructor and kept until program
// exit; C++ makes that first construction thread-safe.
WordNet& englishWordNet() {
  static WordNet db;
  return db;
}

}  // namespace vx
