// Reading results back: lists, counts, frequencies and hit locations.
#include <algorithm>
#include <map>

#include "Engine.h"
#include "Unicode.h"

namespace vx::twc {

namespace {

// Splits an item text into the names that frequencies() and numberOfRecords() look up one at a
// time.
std::vector<U16View> itemLines(U16View items) { return splitLines(items); }

// Names may come with blanks around them from list texts; a name is looked up
// as given first, then trimmed.
U16View stripLineEnd(U16View s) {
  while (!s.empty() && (s.back() == u'\r' || s.back() == u'\n')) s.remove_suffix(1);
  return s;
}

// Sorted in code unit order. The first code units, packed into one number
// (eight when they are all below 256, else four), order a large word list by
// radix passes (a byte at a time, passes skipped where all keys have the same
// byte); texts are compared only where those code units are equal.
std::vector<uint32_t> sortedOrder(const std::vector<U16View>& texts) {
  // The prefix holds the leading code units packed high to low. The index leads back into `texts`,
  // so that keys with equal prefixes can be ordered by their full text.
  struct Key {
    uint64_t prefix;
    uint32_t index;
  };
  const size_t n = texts.size();
  // The first eight code units of every text are ORed together. If all of them are below 256, each
  // one fits a byte, so eight go into a prefix at 8 bits each; otherwise four go in at 16 bits
  // each. A text shorter than the prefix is padded with zeros. For example, "Ab" becomes
  // 0x4162000000000000 and "Abc" becomes 0x4162630000000000, so "Ab" comes first, as it does in
  // code unit order.
  char16_t any = 0;
  for (U16View t : texts)
    for (size_t k = 0; k < 8 && k < t.size(); ++k) any |= t[k];
  const size_t units = any < 256 ? 8 : 4, bits = 64 / units;
  std::vector<Key> keys(n), spare(n);
  for (size_t i = 0; i < n; ++i) {
    const U16View t = texts[i];
    uint64_t prefix = 0;
    for (size_t k = 0; k < units; ++k) prefix = prefix << bits | (k < t.size() ? t[k] : 0);
    keys[i] = Key{prefix, uint32_t(i)};
  }
  // Small lists take a comparison sort. Larger ones take a least-significant-byte-first radix sort
  // over the eight bytes of the prefix; each pass is stable, so later passes keep the order set by
  // earlier ones.
  if (n < 256) {
    std::sort(keys.begin(), keys.end(),
              [](const Key& a, const Key& b) { return a.prefix < b.prefix; });
  } else {
    // One pass over the keys fills the histograms of all eight byte positions at once.
    std::vector<uint32_t> counts(8 * 256, 0);
    for (const Key& k : keys)
      for (int b = 0; b < 8; ++b) ++counts[size_t(b) * 256 + (k.prefix >> (8 * b) & 0xFF)];
    for (int b = 0; b < 8; ++b) {
      uint32_t* c = &counts[size_t(b) * 256];
      // If the bucket of the first key's byte holds all n keys, every key has that byte, so the
      // pass would change nothing and is skipped.
      if (c[keys[0].prefix >> (8 * b) & 0xFF] == n) continue;
      uint32_t at = 0;
      // Turns the counts of this byte into bucket starts, as an exclusive prefix sum done in
      // place: counts {2,0,3} become {0,2,2}.
      for (int d = 0; d < 256; ++d) std::swap(at, c[d]), at += c[d];
      // Scatters the keys into `spare` in bucket order, keeping their relative order, then swaps
      // so that `keys` holds the result.
      for (const Key& k : keys) spare[c[k.prefix >> (8 * b) & 0xFF]++] = k;
      keys.swap(spare);
    }
  }
  // Runs of keys with equal prefixes are texts that share their packed leading units. Only these
  // runs are compared by their full text.
  for (size_t r = 0; r < n;) {
    size_t e = r + 1;
    while (e < n && keys[e].prefix == keys[r].prefix) ++e;
    if (e - r > 1)
      std::sort(keys.begin() + long(r), keys.begin() + long(e),
                [&](const Key& a, const Key& b) { return texts[a.index] < texts[b.index]; });
    r = e;
  }
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = keys[i].index;
  return order;
}

// Copies the texts into owned strings in sorted order.
std::vector<U16> sortedTexts(const std::vector<U16View>& texts) {
  std::vector<U16> out;
  out.reserve(texts.size());
  for (uint32_t i : sortedOrder(texts)) out.emplace_back(texts[i]);
  return out;
}

}  // namespace

// Looks up the name in up to three ways, returning the first that succeeds: exactly, once trailing
// CR/LF is dropped; trimmed, but only if trimming changed it; and, only when a model is loaded and
// is not case-sensitive, the upper-cased trimmed name in the folded map. If all three fail, the
// result is kNone.
uint32_t Instance::findCategory(U16View name) const {
  name = stripLineEnd(name);
  auto it = categoryByName_.find(U16(name));
  if (it != categoryByName_.end()) return it->second;
  U16View t = trim(name);
  if (t.size() != name.size()) {
    it = categoryByName_.find(U16(t));
    if (it != categoryByName_.end()) return it->second;
  }
  if (model_ && !model_->caseSensitive) {
    auto f = categoryByFolded_.find(uni::upper(t));
    if (f != categoryByFolded_.end()) return f->second;
  }
  return kNone;
}

// A word counts as a leftover only if its form id lies inside leftovers_ and has hits. A form the
// pool knows but that has no leftover hits gives kNone. When the model is case-insensitive, the
// upper-cased word is tried if the word as given is not found.
uint32_t Instance::findLeftover(U16View word) {
  word = trim(stripLineEnd(word));
  uint32_t id = forms_.find(word);
  if (id == StringPool::kNone && model_ && !model_->caseSensitive)
    id = forms_.find(uni::upper(word));
  if (id == StringPool::kNone || id >= leftovers_.size() || !leftovers_[id].hits) return kNone;
  return id;
}

// The preferred kind is tried first. The other kind is used only when the first is missing or has
// no hits, and only if the other has hits; otherwise the first result is returned as it is, even
// when it is null or has no hits. For example, with leftoverFirst false, a category with no hits
// and a leftover with 5 hits give the leftover.
const ItemStats* Instance::itemFor(U16View name, bool leftoverFirst) {
  auto asCategory = [&]() -> const ItemStats* {
    uint32_t c = findCategory(name);
    return c == kNone ? nullptr : &categories_[c].stats;
  };
  auto asLeftover = [&]() -> const ItemStats* {
    uint32_t l = findLeftover(name);
    return l == kNone ? nullptr : &leftovers_[l];
  };
  const ItemStats* s = leftoverFirst ? asLeftover() : asCategory();
  if (!s || !s->hits) {
    const ItemStats* other = leftoverFirst ? asCategory() : asLeftover();
    if (other && other->hits) return other;
  }
  return s;
}

// A record without an entry weighs 1.0; if the map is empty, the lookup is skipped.
double Instance::recordWeight(uint32_t rec) const {
  if (recordWeights_.empty()) return 1.0;
  auto it = recordWeights_.find(rec);
  return it == recordWeights_.end() ? 1.0 : it->second;
}

// Builds the per-record index and caches it on the posting list, tagged with generation_; it is
// rebuilt only when the generation changes. Each hit contributes its weight-table value times its
// record weight. The hits are sorted by (record, document) and then compacted into one summed
// entry per pair. For example, (3,1,0.5), (3,1,0.25) and (3,2,1.0) become (3,1,0.75) and
// (3,2,1.0). An item without postings gets the shared empty vector.
const std::vector<RecordFreq>& Instance::recordIndex(const ItemStats& s) const {
  static const std::vector<RecordFreq> kEmpty;
  const PostingList* p = postingsOf(s);
  if (!p) return kEmpty;
  if (p->byRecord && p->byRecordGeneration == generation_) return *p->byRecord;
  auto v = std::make_unique<std::vector<RecordFreq>>();
  v->reserve(p->count());
  p->forEach([&](const HitRecord& h) {
    v->push_back(RecordFreq{h.rec, h.doc, weights_[h.weight] * recordWeight(h.rec)});
  });
  std::stable_sort(v->begin(), v->end(), [](const RecordFreq& a, const RecordFreq& b) {
    return a.rec != b.rec ? a.rec < b.rec : a.doc < b.doc;
  });
  // Exact sums: the order of the hits within a record must not matter.
  size_t w = 0;
  // The write index w never passes the read index r, so compacting in place never overwrites an
  // entry that has not been read yet.
  for (size_t r = 0; r < v->size();) {
    ExactSum sum;
    size_t e = r;
    while (e < v->size() && (*v)[e].rec == (*v)[r].rec && (*v)[e].doc == (*v)[r].doc)
      sum.add((*v)[e++].freq);
    (*v)[w] = (*v)[r];
    (*v)[w++].freq = sum.value();
    r = e;
  }
  v->resize(w);
  p->byRecord = std::move(v);
  p->byRecordGeneration = generation_;
  return *p->byRecord;
}

// Without re-entered records, the count kept in the stats is used. Otherwise the index, sorted by
// record, is scanned and each change of record is counted: (3,1), (3,2), (5,1) gives 2.
uint32_t Instance::distinctRecords(const ItemStats& s) const {
  if (!recordsReentered_) return s.records;
  const auto& idx = recordIndex(s);
  uint32_t n = 0;
  for (size_t i = 0; i < idx.size(); ++i)
    if (i == 0 || idx[i].rec != idx[i - 1].rec) ++n;
  return n;
}

// Like the other readers below, this takes the mutex, joins any running job and calls settle()
// before reading. Concealed categories and categories without hits are left out.
std::vector<U16> Instance::categories() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16View> names;
  for (const Category& c : categories_)
    if (!c.concealed && c.stats.hits) names.push_back(c.name);
  return sortedTexts(names);
}

std::vector<U16> Instance::leftovers() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16View> words;
  for (uint32_t f = 0; f < leftovers_.size(); ++f)
    if (leftovers_[f].hits) words.push_back(forms_.view(f));
  return sortedTexts(words);
}

// Reserves the length of every word plus two for its CR LF, so that the joined text is allocated
// once.
U16 Instance::leftoversText() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16View> words;
  size_t total = 0;
  for (uint32_t f = 0; f < leftovers_.size(); ++f)
    if (leftovers_[f].hits) {
      words.push_back(forms_.view(f));
      total += words.back().size() + 2;
    }
  U16 out;
  out.reserve(total);
  // Joined here: a list of strings would cost an allocation per long word.
  for (uint32_t i : sortedOrder(words)) {
    out.append(words[i]);
    out.append(u"\r\n");
  }
  // Drops the CR LF after the last word; an empty list gives an empty string.
  if (!words.empty()) out.resize(out.size() - 2);
  return out;
}

// A name that is not a category but is a leftover with hits gives the word itself, trimmed; a name
// that is neither gives an empty list. The category's expressions are kept in their first-seen
// order with duplicates dropped. The converted word is appended after them without that check.
std::vector<U16> Instance::categoryExpressions(U16View category) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  ensureModel();
  settle();
  std::vector<U16> out;
  uint32_t c = findCategory(category);
  if (c == kNone) {
    if (findLeftover(category) != kNone) out.emplace_back(trim(stripLineEnd(category)));
    return out;
  }
  if (c < categoryExpressions_.size())
    for (const auto& [expr, weight] : categoryExpressions_[c])
      if (std::find(out.begin(), out.end(), expr) == out.end()) out.push_back(expr);
  if (!categories_[c].convertedWord.empty()) out.push_back(categories_[c].convertedWord);
  return out;
}

// Analyses the text into a scratch record buffer as document 1 and evaluates the rules if the
// model has any. The weights of the hits are then summed per visible category name. The map
// returns the pairs in name order. As a side effect, tokensInDocument is set from this text.
std::vector<std::pair<U16, double>> Instance::categoriesFromText(U16View text) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  ensureModel();
  RecordBuffer scratch;
  scratch.active = true;
  analyze(text, 1, scratch, true);
  counters_.tokensInDocument = tokens_.size();
  if (!model_->rules.empty()) evaluateRules(scratch);
  std::map<U16, double> sums;
  for (const Occurrence& h : scratch.hits) {
    const Category& c = categories_[h.item];
    if (!c.concealed) sums[c.name] += weights_[h.weight];
  }
  return {sums.begin(), sums.end()};
}

// Returns one string per sentence span found by scanText, with CR and LF turned into blanks and
// the ends trimmed.
std::vector<U16> Instance::sentences(U16View text) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  ensureModel();
  ScanStats stats;
  scanText(text, true, stats);
  std::vector<U16> out;
  for (auto [a, b] : stats.sentenceSpans) {
    U16 s(text.substr(a, b - a));
    for (char16_t& c : s)
      if (c == u'\r' || c == u'\n') c = u' ';
    out.emplace_back(trim(s));
  }
  return out;
}

// With distinctForms, returns one entry per normalized form of the types with a nonzero count,
// sorted. Otherwise returns the raw tokens of the last document, in text order.
std::vector<U16> Instance::tokens(bool distinctForms) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<U16> out;
  if (distinctForms) {
    std::vector<uint8_t> seen(forms_.size(), 0);
    for (const TypeInfo& t : types_)
      if (t.count && !seen[t.norm]) {
        seen[t.norm] = 1;
        out.emplace_back(forms_.view(t.norm));
      }
    std::sort(out.begin(), out.end());
  } else {
    for (uint32_t raw : lastDocRaws_) out.emplace_back(raws_.view(raw));
  }
  return out;
}

// The unit is the first character, upper-cased, and 'D' when absent. recordDocs_ holds sorted
// (record, document index) pairs and is rebuilt only when the number of documents has changed
// since the last build. A record with no documents gives an empty string.
U16 Instance::sparsedText(uint32_t rec, U16View unit) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  char16_t u = unit.empty() ? u'D' : unit[0];
  if (u >= u'a' && u <= u'z') u = char16_t(u - 32);
  if (recordDocsMade_ != docs_.size()) {
    recordDocs_.clear();
    for (uint32_t d = 0; d < docs_.size(); ++d) recordDocs_.emplace_back(docs_[d].rec, d);
    std::sort(recordDocs_.begin(), recordDocs_.end());
    recordDocsMade_ = docs_.size();
  }
  const auto first = std::lower_bound(recordDocs_.begin(), recordDocs_.end(),
                                      std::pair<uint32_t, uint32_t>(rec, 0));
  if (first == recordDocs_.end() || first->first != rec) return U16();
  std::vector<U16> lines;
  U16 line;
  // Flushes the current line only if it has text, so breaks that follow one another add no empty
  // lines.
  auto endLine = [&]() {
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
  };
  for (auto it = first; it != recordDocs_.end() && it->first == rec; ++it) {
    const uint32_t d = it->second;
    // Paragraph and sentence start at 1 in each document, so a first token in paragraph 1,
    // sentence 1 starts no new line.
    uint32_t para = 1, sent = 1;
    decodeDocument(docs_[d], [&](const ForwardToken& t) {
      // 'P' breaks at each change of paragraph and 'S' at each change of sentence. Excluded tokens
      // still update para and sent, even though their text is skipped.
      if ((u == u'P' && t.para != para) || (u == u'S' && t.sent != sent)) endLine();
      para = t.para;
      sent = t.sent;
      if (t.kind == kExcludedToken) return;
      if (!line.empty()) line.push_back(u' ');
      line.append(forms_.view(t.form));
    });
    // Every unit but 'R' ends the line at the end of a document, so 'R' gives a single line for
    // the whole record.
    if (u != u'R') endLine();
  }
  endLine();
  return join(lines);
}

// Sums the token counts per (folded form, normalized form) pair. Only raw types with a nonzero
// count, a version, no exclusion flag and a normalized form that differs from the folded one take
// part. Each line reads "fold=norm", a TAB, then the count, in pair order.
std::vector<U16> Instance::tokenTransformations() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::map<std::pair<U16, U16>, uint64_t> counts;
  for (uint32_t raw = 0; raw < types_.size(); ++raw) {
    if (!types_[raw].count) continue;
    const TypeInfo& t = types_[raw];
    if (!t.version || (t.flags & tExcluded) || t.fold == t.norm) continue;
    counts[{U16(forms_.view(t.fold)), U16(forms_.view(t.norm))}] += t.count;
  }
  std::vector<U16> out;
  for (const auto& [key, n] : counts)
    out.push_back(key.first + u"=" + key.second + u"\t" + fromAscii(std::to_string(n)));
  return out;
}

U16 Instance::lemmatize(U16View text, U16View listOrLanguage) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  ensureModel();
  U16View list = trim(listOrLanguage);
  ScanStats stats;
  scanText(text, false, stats);
  U16 out;
  size_t pos = 0;
  // Copies the text between tokens unchanged and replaces each token's span. `pos` is the end of
  // the last token, so tokens_ must be in text order and must not overlap.
  auto each = [&](auto replace) {
    for (const Token& tok : tokens_) {
      out.append(text.substr(pos, tok.start - pos));
      out.append(replace(tok));
      pos = tok.end;
    }
    out.append(text.substr(pos));
    return out;
  };
  // An empty list, or the instance's own lemmatizer file, uses the instance's normalized form of
  // each token.
  if (list.empty() || list == U16View(config_.lemmatizerFile)) {
    // The instance's own normalization: substitution, lemmatization, stemming.
    return each([&](const Token& tok) { return U16(forms_.view(types_[tok.raw].norm)); });
  }
  // Another list (or a stemming language): only lemmas and stems replace the
  // words, which keep their letter case.
  LemmaList other;
  U16 err;
  if (other.load(list, false, err)) {
    return each([&](const Token& tok) {
      U16View word = text.substr(tok.start, tok.end - tok.start);
      // The lemma is looked up with the upper-cased word, then lower-cased and given the letter
      // case of the word in the text.
      const U16* lemma = other.find(uni::upper(word));
      return lemma ? restoreCase(word, uni::lower(*lemma)) : U16(word);
    });
  }
  Stemmer stemmer;
  // If `list` loads neither as a lemma list nor as a stemmer, the error is set and the text comes
  // back unchanged.
  if (!stemmer.open(list)) {
    setLastError(err);
    return U16(text);
  }
  return each(
      [&](const Token& tok) { return stemmer.stem(text.substr(tok.start, tok.end - tok.start)); });
}

U16 Instance::substitutedForm(U16View raw, bool& excluded) {
  std::lock_guard<std::mutex> lock(mutex_);
  ensureModel();
  // Interns the raw text so that typeInfo() has an entry to return. The word is reported as
  // excluded only while exclusion is active.
  const uint32_t id = raws_.intern(raw);
  const TypeInfo& t = typeInfo(id);
  excluded = model_->exclusionActive && (t.flags & tExcluded);
  return U16(forms_.view(t.subst));
}

bool Instance::isExcluded(U16View expression) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  ensureModel();
  if (!model_->exclusionActive) return false;
  U16View e = trim(expression);
  if (e.empty()) return false;
  // Blanks become underscores, so that a multi-word expression is looked up as one joined raw
  // form: "BILL OF" becomes "BILL_OF".
  U16 joined(e);
  for (char16_t& c : joined)
    if (c == u' ') c = u'_';
  const TypeInfo& t = typeInfo(raws_.intern(joined));
  return (t.flags & tExcluded) != 0;
}

bool Instance::renameCategory(U16View oldName, U16View newName) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  uint32_t c = findCategory(oldName);
  if (c == kNone) {
    setLastError(u"Unknown category: " + U16(oldName));
    return false;
  }
  U16 name(trim(newName));
  // Renaming to a name that is already in use, including the category's own current name, fails,
  // as does a new name that is empty once trimmed.
  if (name.empty() || categoryByName_.count(name)) {
    setLastError(u"Category already exists: " + name);
    return false;
  }
  Category& cat = categories_[c];
  categoryByName_.erase(cat.name);
  // Removes every folded entry that points to this category before adding the new one.
  for (auto it = categoryByFolded_.begin(); it != categoryByFolded_.end();)
    it = it->second == c ? categoryByFolded_.erase(it) : std::next(it);
  cat.name = name;
  // Whether the category is concealed is recomputed from the new name: it is when the name ends in
  // "(R)", in any letter case.
  cat.concealed = endsWithNoCase(name, u"(R)");
  categoryByName_[name] = c;
  categoryByFolded_.emplace(uni::upper(name), c);
  return true;
}

Counters Instance::counters() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  Counters c = counters_;
  // The type count is computed afresh on each call; it is not kept in counters_.
  c.types = countTypes();
  return c;
}

uint64_t Instance::typeCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  // Unlike counters(), this only drains the pending batch instead of calling settle().
  drainBatch();
  return countTypes();
}

// Counts distinct normalized forms among the types with a nonzero count; `seen` is indexed by form
// id.
uint64_t Instance::countTypes() const {
  std::vector<uint8_t> seen(forms_.size(), 0);
  uint64_t n = 0;
  for (const TypeInfo& t : types_)
    if (t.count && !seen[t.norm]) {
      seen[t.norm] = 1;
      ++n;
    }
  return n;
}

Counters Instance::tokenCounters() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  return counters_;
}

std::vector<double> Instance::frequencies(U16View items, uint32_t rec, uint8_t doc, bool leftover) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<double> out;
  for (U16View line : itemLines(items)) {
    const ItemStats* s = itemFor(line, leftover);
    double v = 0;
    if (s) {
      // Record 0 and document 0 together mean the whole collection, which uses the item's total. A
      // nonzero record is found by binary search in the index sorted by record, and a nonzero
      // document then filters within it. Document alone scans every entry. An unknown item gives
      // 0.
      if (!rec && !doc) {
        v = s->frequency.value();
      } else {
        const auto& idx = recordIndex(*s);
        if (rec) {
          auto it = std::lower_bound(idx.begin(), idx.end(), rec,
                                     [](const RecordFreq& r, uint32_t x) { return r.rec < x; });
          for (; it != idx.end() && it->rec == rec; ++it)
            if (!doc || it->doc == doc) v += it->freq;
        } else {
          for (const RecordFreq& r : idx)
            if (r.doc == doc) v += r.freq;
        }
      }
    }
    out.push_back(v);
  }
  return out;
}

std::vector<uint32_t> Instance::numberOfRecords(U16View items, bool leftover) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  std::vector<uint32_t> out;
  for (U16View line : itemLines(items)) {
    const ItemStats* s = itemFor(line, leftover);
    // An unknown item gives 0 records.
    out.push_back(s ? distinctRecords(*s) : 0);
  }
  return out;
}

namespace {

// The unit is the first character of the trimmed text, upper-cased, and 'W' when empty. Only W, S,
// P, D and R are accepted.
bool parseUnit(U16View unit, char16_t& u) {
  U16View t = trim(unit);
  u = t.empty() ? u'W' : t[0];
  if (u >= u'a' && u <= u'z') u = char16_t(u - 32);
  return u == u'W' || u == u'S' || u == u'P' || u == u'D' || u == u'R';
}

struct FullHit {
  HitRecord h;
  double freq;
};

std::vector<twExpressionLocation> groupLocations(std::vector<FullHit>& hits, char16_t unit) {
  // A total order, so that the locations never depend on the order in which
  // documents were processed or merged.
  std::sort(hits.begin(), hits.end(), [](const FullHit& a, const FullHit& b) {
    if (a.h.rec != b.h.rec) return a.h.rec < b.h.rec;
    if (a.h.doc != b.h.doc) return a.h.doc < b.h.doc;
    if (a.h.start != b.h.start) return a.h.start < b.h.start;
    if (a.h.end != b.h.end) return a.h.end < b.h.end;
    if (a.h.para != b.h.para) return a.h.para < b.h.para;
    if (a.h.sent != b.h.sent) return a.h.sent < b.h.sent;
    if (a.h.tok != b.h.tok) return a.h.tok < b.h.tok;
    return a.freq < b.freq;
  });
  // Two hits share a unit only within one record. 'R' merges the whole record, 'D' a document, 'P'
  // and 'S' a paragraph or sentence of one document, and 'W' (the default) only hits with the same
  // span.
  auto sameUnit = [unit](const HitRecord& a, const HitRecord& b) {
    if (a.rec != b.rec) return false;
    switch (unit) {
      case u'R':
        return true;
      case u'D':
        return a.doc == b.doc;
      case u'P':
        return a.doc == b.doc && a.para == b.para;
      case u'S':
        return a.doc == b.doc && a.sent == b.sent;
      default:
        return a.doc == b.doc && a.start == b.start && a.end == b.end;
    }
  };
  std::vector<twExpressionLocation> out;
  if (unit == u'W') out.reserve(hits.size());
  const HitRecord* last = nullptr;
  for (const FullHit& f : hits) {
    // Each hit is compared with the first hit of the current location. A match adds its frequency
    // and extends the end; for example, under 'S', hits at 10-14 and 30-35 in one sentence become
    // one location from 10 to 35.
    if (last && sameUnit(*last, f.h)) {
      out.back().Frequency += f.freq;  // hits in a total order: the same sum every time
      out.back().ExpressionPosEnd = std::max(out.back().ExpressionPosEnd, f.h.end);
      continue;
    }
    twExpressionLocation l{};
    l.DocumentNo = f.h.doc;
    l.ExpressionPosStart = f.h.start;
    l.ExpressionPosEnd = f.h.end;
    l.Frequency = f.freq;
    l.ParagraphNo = f.h.para;
    l.RecordNo = f.h.rec;
    l.SentenceNo = f.h.sent;
    out.push_back(l);
    // `last` points into `hits`, which does not change size during this loop.
    last = &f.h;
  }
  return out;
}

}  // namespace

std::vector<twExpressionLocation> Instance::locations(U16View items, U16View unit, uint32_t rec,
                                                      uint8_t doc, LocationKind kind, bool sum) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  char16_t u;
  if (!parseUnit(unit, u)) {
    setLastError(u"Unknown unit: " + U16(unit));
    return {};
  }
  std::vector<U16View> names;
  // With `sum`, each line of `items` is an item and their hits are pooled. Without it, the whole
  // text, less its trailing line end, is a single name.
  if (sum)
    names = itemLines(items);
  else
    names.push_back(stripLineEnd(items));
  std::vector<FullHit> hits;
  std::vector<const ItemStats*> seen;
  for (U16View name : names) {
    // Category kind looks for categories first and leftovers after; the other kinds do the
    // reverse.
    const ItemStats* s = itemFor(name, kind != LocationKind::Category);
    // Names that resolve to the same item are counted once, so their hits are not doubled.
    if (!s || std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
    seen.push_back(s);
    // Reserves space for every hit only when a single item is read unfiltered, the one case where
    // all of its hits are kept.
    if (names.size() == 1 && !rec && !doc) hits.reserve(s->hits);
    forEachHit(*s, [&](const HitRecord& h) {
      if ((rec && h.rec != rec) || (doc && h.doc != doc)) return;
      hits.push_back(FullHit{h, weights_[h.weight] * recordWeight(h.rec)});
    });
  }
  return groupLocations(hits, u);
}

std::vector<twExpressionLocation> Instance::locationOfCategories(U16View unit, uint32_t rec,
                                                                 uint8_t doc) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  char16_t u;
  if (!parseUnit(unit, u)) {
    setLastError(u"Unknown unit: " + U16(unit));
    return {};
  }
  std::vector<FullHit> hits;
  // Pools the hits of every visible category, so that hits of different categories in one unit
  // merge into one location.
  for (const Category& c : categories_) {
    if (c.concealed) continue;
    forEachHit(c.stats, [&](const HitRecord& h) {
      if ((rec && h.rec != rec) || (doc && h.doc != doc)) return;
      hits.push_back(FullHit{h, weights_[h.weight] * recordWeight(h.rec)});
    });
  }
  return groupLocations(hits, u);
}

size_t Instance::memoryBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  // Adds up the capacities of the containers, and the bytes each posting list holds in memory,
  // rather than their sizes. Work-file bytes are not counted.
  size_t total = raws_.memoryBytes() + forms_.memoryBytes() + forward_.capacity();
  for (const ForwardSegment& seg : segments_)
    total += seg.bytes.capacity() + seg.forms.capacity() * 4;
  total += types_.capacity() * sizeof(TypeInfo) + matchStore_.capacity() * 4;
  total += docs_.capacity() * sizeof(DocRef);
  total += leftovers_.capacity() * sizeof(ItemStats) + categories_.capacity() * sizeof(Category);
  for (const PostingList& p : postingLists_) total += sizeof(PostingList) + p.bytes();
  total += recordDocs_.capacity() * sizeof(recordDocs_[0]);
  return total;
}

}  // namespace vx::twc
