/*
 * Holds the library-wide last error text, the record-number set, and the compile-and-classify half
 * of an Instance. Setters that affect the model wait for the running job, drain the pending batch,
 * store the value and mark the model dirty. ensureModel then calls compile, which reads the lemma
 * list, stemmer, substitution pairs, exclusion list and dictionary into a fresh Model, building
 * its lexicons with parseExpression. Each surface form's TypeInfo is computed lazily by
 * typeInfoSlow and computeType. That step folds, substitutes and normalizes the form, tests
 * exclusion, and looks up dictionary and rule-term entries, keeping their lists in the shared
 * match store. Each compile raises the model version, so every TypeInfo computed before it is
 * recomputed on its next use.
 */
#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Unicode.h"
#include "Wildcard.h"

namespace vx::twc {

namespace {
// A function-local static is built on its first call, so the mutex exists before any caller locks
// it, whatever the order of static initialization.
std::mutex& errorMutex() {
  static std::mutex m;
  return m;
}
U16& errorText() {
  static U16 text;
  return text;
}
}  // namespace

void setLastError(U16View text) {
  std::lock_guard<std::mutex> lock(errorMutex());
  errorText() = U16(text);
}
// Returns a copy made under the lock, so a later setLastError on another thread cannot change the
// text the caller holds.
U16 lastError() {
  std::lock_guard<std::mutex> lock(errorMutex());
  return errorText();
}
void clearLastError() {
  std::lock_guard<std::mutex> lock(errorMutex());
  errorText().clear();
}

// Numbers below 2^26 live in 64-bit words: for example, record 130 goes to word 130 >> 6 = 2, bit
// 130 & 63 = 2. Returns false when the bit was already set.
bool RecordSet::insert(uint32_t rec) {
  if (rec < (1u << 26)) {
    size_t word = rec >> 6;
    // Growing to at least twice the current size keeps repeated growth linear, and the new words
    // start at zero, which means absent.
    if (word >= bits_.size()) bits_.resize(std::max(word + 1, bits_.size() * 2), 0);
    uint64_t bit = 1ull << (rec & 63);
    if (bits_[word] & bit) return false;
    bits_[word] |= bit;
    return true;
  }
  // Larger numbers go to the hash set; insert().second is true only for a number not yet there.
  return big_.insert(rec).second;
}

bool RecordSet::contains(uint32_t rec) const {
  if (rec < (1u << 26)) {
    size_t word = rec >> 6;
    // A word past the end of the vector was never written, so the record is absent.
    return word < bits_.size() && (bits_[word] >> (rec & 63)) & 1;
  }
  return big_.count(rec) > 0;
}

// ---- Configuration -----------------------------------------------------------

#define VX_SETTER(name, field, type)          \
  void Instance::name(type v) {               \
    std::lock_guard<std::mutex> lock(mutex_); \
    joinJob();                                \
    drainBatch();                             \
    config_.field = v;                        \
    markDirty();                              \
  }
#define VX_TEXT_SETTER(name, field)           \
  void Instance::name(U16View v) {            \
    std::lock_guard<std::mutex> lock(mutex_); \
    joinJob();                                \
    drainBatch();                             \
    config_.field = U16(v);                   \
    markDirty();                              \
  }

// All of these setters follow the same order: wait for the job, drain the batch, then change the
// config. Workers and jobs therefore never read a config that changes under them. Compilation is
// left to the next ensureModel.
VX_TEXT_SETTER(setAcceptedCharacters, accepted)
VX_TEXT_SETTER(setEmbeddedCharacters, embedded)
VX_SETTER(setAcceptNumerical, numeric, bool)
VX_SETTER(setCaseSensitive, caseSensitive, bool)
VX_SETTER(setTextInBracketsOnly, inBracketsOnly, bool)
VX_SETTER(setTextNotInBracesOnly, notInBraces, bool)
VX_SETTER(setTextNotInBracketsOnly, notInBrackets, bool)
VX_TEXT_SETTER(setLemmatizerFileName, lemmatizerFile)
VX_SETTER(setLemmatizerActive, lemmatizerActive, bool)
VX_TEXT_SETTER(setStemmerLanguage, stemmerLanguage)
VX_SETTER(setStemmerActive, stemmerActive, bool)
VX_TEXT_SETTER(setExclusionList, exclusionText)
VX_SETTER(setExclusionActive, exclusionActive, bool)
VX_TEXT_SETTER(setSubstitutionList, substitutionText)
VX_SETTER(setSubstitutionActive, substitutionActive, bool)
VX_SETTER(setDictionaryActive, dictionaryActive, bool)

#undef VX_SETTER
#undef VX_TEXT_SETTER

void Instance::setDictionary(U16View v) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  drainBatch();
  config_.dictionaryText = U16(v);
  markDirty();
  // Compile now, so that a faulty line is reported by this call.
  ensureModel();
}

// workOnDisk, the record-weight fields and dbFileName are not read by compile, so these setters
// neither mark the model dirty nor wait for work in progress.
void Instance::setWorkOnDisk(bool v) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_.workOnDisk = v;
}
void Instance::setUseRecordWeight(bool v) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_.useRecordWeight = v;
}
void Instance::setRecordWeight(double w) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A NaN or infinite weight is stored as 1.0.
  config_.recordWeight = std::isfinite(w) ? w : 1.0;
}
void Instance::setDbFileName(U16View s) {
  std::lock_guard<std::mutex> lock(mutex_);
  config_.dbFileName = U16(s);
}

Config Instance::config() {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

void Instance::setConfig(const Config& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  drainBatch();
  config_ = c;
  markDirty();
}

// ---- Compilation -------------------------------------------------------------

void Instance::ensureModel() {
  // Rebuilds the model only when a setter changed the config since the last compile, or when no
  // model exists yet.
  if (dirty_ || !model_) compile();
}

// Weights are keyed by their bit pattern, so 0.0 and -0.0 get separate indexes. weights_ is not
// cleared by compile, so an index stays valid across recompiles.
uint32_t Instance::weightIndex(double w) {
  uint64_t bits;
  std::memcpy(&bits, &w, sizeof bits);
  auto it = weightIndex_.find(bits);
  if (it != weightIndex_.end()) return it->second;
  uint32_t idx = uint32_t(weights_.size());
  weights_.push_back(w);
  weightIndex_[bits] = idx;
  return idx;
}

// Looks a category up by its exact name; with create false an unknown name gives kNone. A new
// category is concealed when its trimmed name ends in "(R)", compared without case. The folded map
// uses emplace, so the first category with a given upper-cased name keeps that key.
uint32_t Instance::categoryFor(U16View name, bool create) {
  auto it = categoryByName_.find(U16(name));
  if (it != categoryByName_.end()) return it->second;
  if (!create) return kNone;
  uint32_t id = uint32_t(categories_.size());
  categories_.emplace_back();
  categories_.back().name = U16(name);
  categories_.back().concealed = endsWithNoCase(trim(name), u"(R)");
  categoryByName_[U16(name)] = id;
  categoryByFolded_.emplace(uni::upper(name), id);
  categoryExpressions_.resize(categories_.size());
  return id;
}

U16 Instance::normalizeWord(U16View word) {
  // The word comes folded; lemmas are folded when the list is read and stems
  // take back the word's letter case, so nothing needs folding again.
  U16 w(word);
  // A word containing "_" is a joined form and is neither lemmatized nor stemmed, matching the
  // tJoined rule in computeType.
  if (word.find(u'_') != U16View::npos) return w;
  if (model_->lemmatizing)
    if (const U16* lemma = model_->lemmas.find(w)) w = *lemma;
  // When both are active, the stemmer works on the lemma, not on the original word.
  if (model_->stemmer.isOpen()) w = model_->stemmer.stem(w);
  return w;
}

bool Instance::parseExpression(U16View expr, Lexicon& lex, uint32_t target, uint32_t weight,
                               bool keyIsSubst, U16& error) {
  const bool cs = model_->caseSensitive;
  // A leading "~" makes the rest a regular expression, compiled without case unless the model is
  // case sensitive. Its entry only points into model_->regexes and is listed in lex.regexes, not
  // in the word tables.
  if (!expr.empty() && expr[0] == u'~') {
    U16View pattern = expr.substr(1);
    if (trim(pattern).empty()) {
      error = u"Empty regular expression";
      return false;
    }
    U16 err;
    auto re = Regex::compile(pattern, !cs, err);
    if (!re) {
      error = u"Invalid regular expression " + U16(expr) + u": " + err;
      return false;
    }
    Entry e;
    e.target = target;
    e.weight = weight;
    e.regex = int(model_->regexes.size());
    model_->regexes.push_back(std::move(re));
    lex.regexes.push_back(uint32_t(lex.entries.size()));
    lex.entries.push_back(std::move(e));
    return true;
  }
  const bool verbatim = !expr.empty() && expr[0] == u'^';
  U16 body(verbatim ? expr.substr(1) : expr);
  // A leading "^" keeps the text as written, to be matched against surface forms. Otherwise the
  // text is upper-cased when the model ignores case.
  if (!verbatim && !cs) body = uni::upper(body);
  std::vector<U16> words;
  // Words are split on "_" and blank pieces dropped, so "new__york" and "new_york" both give the
  // two words NEW and YORK.
  for (U16View w : split(body, u'_'))
    if (!trim(w).empty()) words.emplace_back(trim(w));
  if (words.empty()) {
    error = u"Empty expression";
    return false;
  }
  for (const U16& w : words)
    if (w.size() > 1024) {
      error = u"Expression too long";
      return false;
    }
  Entry e;
  e.target = target;
  e.weight = weight;
  bool allExact = true;
  for (const U16& w : words) {
    TokenMatcher m;
    if (hasWildcard(w)) {
      m.kind = verbatim ? TokenMatcher::VerbatimPattern : TokenMatcher::Pattern;
      m.pattern = verbatim || cs ? w : uni::upper(w);
      allExact = false;
    } else if (verbatim) {
      m.kind = TokenMatcher::Verbatim;
      m.id = raws_.intern(w);
      allExact = false;
    } else {
      m.kind = TokenMatcher::Exact;
      // Exclusion entries (keyIsSubst) are keyed by the substituted form as written, and
      // dictionary words by their normalized form, the same keys computeType compares with t.subst
      // and t.norm.
      m.id = formId(keyIsSubst ? w : normalizeWord(w));
    }
    e.tokens.push_back(std::move(m));
  }
  uint32_t idx = uint32_t(lex.entries.size());
  if (words.size() == 1) {
    const TokenMatcher& m = e.tokens[0];
    if (m.kind == TokenMatcher::Exact)
      lex.words[m.id].push_back(idx);
    else if (m.kind == TokenMatcher::Verbatim)
      lex.verbatims[m.id].push_back(idx);
    else {
      // Every single-token pattern is in lex.patterns. Folded patterns are also indexed by their
      // literal prefix; verbatim patterns go to a plain list that matchingPatterns tries for every
      // type.
      lex.patterns.push_back(idx);
      if (m.kind == TokenMatcher::Pattern)
        lex.patternIndex.add(m.pattern, idx);
      else
        lex.verbatimPatterns.push_back(idx);
    }
  } else {
    U16 joined;
    for (size_t k = 0; k < words.size(); ++k) {
      if (k) joined.push_back(u'_');
      joined += words[k];
    }
    // All-exact phrases form a trie whose root is node 0. For "NEW_YORK", key (0 << 32 | id(NEW))
    // leads to node 1, then (1 << 32 | id(YORK)) to node 2, where the entry index is stored. A
    // first-level key equals the bare form id.
    if (allExact) {
      uint64_t node = 0;
      for (const TokenMatcher& m : e.tokens) {
        uint64_t key = (node << 32) | m.id;
        uint32_t child = lex.edges.get(key);
        if (child == U64Map::kNone) {
          child = uint32_t(lex.nodeEntries.size());
          lex.nodeEntries.emplace_back();
          lex.edges.set(key, child);
        }
        node = child;
      }
      lex.nodeEntries[node].push_back(idx);
      // A single token that already holds the joined words ("_" accepted, or a
      // substitution that gave it) matches the phrase as well.
      lex.words[formId(joined)].push_back(idx);
    } else {
      // Phrases with a wildcard or verbatim word are matched token by token elsewhere. A verbatim
      // phrase without wildcards is also indexed under its joined surface text.
      lex.complexPhrases.push_back(idx);
      if (verbatim && !hasWildcard(joined)) lex.verbatims[raws_.intern(joined)].push_back(idx);
    }
  }
  lex.entries.push_back(std::move(e));
  return true;
}

// Each compile starts from an empty Model with a new version number. Category ids, the form and
// surface pools and the weight table persist from earlier compiles.
void Instance::compile() {
  dirty_ = false;
  model_ = std::make_unique<Model>();
  Model& m = *model_;
  m.version = ++versionCounter_;
  modelVersion_ = m.version;
  m.caseSensitive = config_.caseSensitive;
  m.chars.build(config_.accepted, config_.embedded, config_.numeric);
  m.scan.inBracketsOnly = config_.inBracketsOnly;
  m.scan.notInBrackets = config_.notInBrackets;
  m.scan.notInBraces = config_.notInBraces;
  scanner_ = std::make_unique<Scanner>(m.chars);
  // Stored match lists name entries of the old model, so they are dropped. singleMatchAt_ is kept,
  // and storeMatches checks each of its marks before reuse.
  matchStore_.clear();
  for (auto& list : categoryExpressions_) list.clear();
  std::vector<U16> errors;

  // Problems are collected rather than stopping the compile, so one bad line does not lose the
  // rest of the model.
  if (config_.lemmatizerActive && !trim(config_.lemmatizerFile).empty()) {
    U16 err;
    if (m.lemmas.load(config_.lemmatizerFile, m.caseSensitive, err))
      m.lemmatizing = true;
    else
      errors.push_back(err);
  }
  if (config_.stemmerActive && !trim(config_.stemmerLanguage).empty() &&
      !m.stemmer.open(config_.stemmerLanguage))
    errors.push_back(u"Unknown stemming language: " + config_.stemmerLanguage);

  // Each "key = value" line is split at its first "="; lines without one or with an empty side are
  // skipped. A later line with the same key replaces the earlier one.
  if (config_.substitutionActive) {
    for (U16View line : splitLines(config_.substitutionText)) {
      size_t eq = line.find(u'=');
      if (eq == U16View::npos) continue;
      U16View key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
      if (key.empty() || value.empty()) continue;
      if (m.caseSensitive)
        m.substitution[formId(key)] = formId(value);
      else
        m.substitution[formId(uni::upper(key))] = formId(uni::upper(value));
    }
  }

  if (config_.exclusionActive) {
    for (U16View line : splitLines(config_.exclusionText)) {
      U16View e = trim(line);
      if (e.empty()) continue;
      U16 err;
      // Exclusion entries carry target 0 and weight 0 and are keyed by substituted forms, so
      // lemmas and stems play no part in exclusion.
      if (!parseExpression(e, m.exclusion, 0, 0, true, err))
        errors.push_back(u"Exclusion list: " + err);
    }
    // Stays false when every exclusion line failed or was blank, so computeType skips the
    // exclusion tests.
    m.exclusionActive = !m.exclusion.empty();
  }

  if (config_.dictionaryActive) {
    struct RuleLine {
      U16 category, expr;
      uint32_t weight;
    };
    std::vector<RuleLine> ruleLines;
    for (U16View line : splitLines(config_.dictionaryText)) {
      if (trim(line).empty()) continue;
      // A dictionary line is category TAB expression, optionally TAB weight. A missing or blank
      // weight means 1.0; an unparsable one is reported and also becomes 1.0.
      std::vector<U16View> fields = split(line, u'\t');
      U16View category = trim(fields[0]);
      U16View expr = fields.size() > 1 ? trim(fields[1]) : U16View();
      if (category.empty() || expr.empty()) {
        errors.push_back(u"Dictionary line without category or expression: " + U16(line));
        continue;
      }
      double w = 1.0;
      if (fields.size() > 2 && !trim(fields[2]).empty() && !parseNumber(fields[2], w)) {
        errors.push_back(u"Invalid weight for " + U16(expr) + u" in " + U16(category));
        w = 1.0;
      }
      uint32_t weight = weightIndex(w);
      // An "@" expression containing both "[" and "]" is a rule; rules are kept aside until every
      // plain line has been read.
      if (expr[0] == u'@' && expr.find(u'[') != U16View::npos && expr.find(u']') != U16View::npos) {
        ruleLines.push_back({U16(category), U16(expr), weight});
        continue;
      }
      uint32_t cat = categoryFor(category, true);
      categoryExpressions_[cat].emplace_back(U16(expr), weight);
      U16 err;
      if (!parseExpression(expr, m.dictionary, cat, weight, false, err))
        errors.push_back(err + u" (" + U16(category) + u")");
    }
    // Rule categories exist before any rule is read, so that rules may refer
    // to each other's categories.
    for (const RuleLine& r : ruleLines) {
      uint32_t cat = categoryFor(r.category, true);
      categoryExpressions_[cat].emplace_back(r.expr, r.weight);
    }
    for (const RuleLine& r : ruleLines) parseRule(r.category, r.expr, r.weight);
  }
  // Packs each dictionary entry's hit as weight index << 32 | target: weight index 3 and category
  // 7 give 3 << 32 | 7. A weight of 0 gives kNoHit.
  for (const Entry& e : m.dictionary.entries)
    m.dictionary.hitOf.push_back(weights_[e.weight] == 0 ? Lexicon::kNoHit
                                                         : uint64_t(e.weight) << 32 | e.target);
  // Forms and surfaces interned after this point cannot be keys of any table, which computeType
  // uses to skip lookups for new words.
  m.formsAtCompile = forms_.size();
  m.rawsAtCompile = raws_.size();
  if (!errors.empty()) {
    U16 all;
    // At most the first 20 errors are joined with CR LF. When there are none, the previous last
    // error is left as it was.
    for (size_t i = 0; i < errors.size() && i < 20; ++i) {
      if (i) all += u"\r\n";
      all += errors[i];
    }
    setLastError(all);
  }
}

// ---- Type information ----------------------------------------------------------

uint32_t Instance::storeMatches(const std::vector<uint32_t>& list) {
  // An empty list is stored as 0, the TypeInfo value for no matches.
  if (list.empty()) return 0;
  // Types with the same single entry share its list, so that the lists read
  // for a text's hits stay few and close together. A list is taken as it
  // stands in the store, so a mark left from before the store was emptied
  // is harmless.
  if (list.size() == 1) {
    const uint32_t idx = list[0];
    if (idx >= singleMatchAt_.size()) singleMatchAt_.resize(idx + 1, 0);
    const uint32_t at = singleMatchAt_[idx];
    // Layout is [count, idx...], and the returned value points at the first index. For example, on
    // an empty store the list {5} writes [1, 5] and returns 1. A later {5} finds matchStore_[0] ==
    // 1 and matchStore_[1] == 5 and reuses 1.
    if (at && at < matchStore_.size() && matchStore_[at - 1] == 1 && matchStore_[at] == idx)
      return at;
    singleMatchAt_[idx] = uint32_t(matchStore_.size()) + 1;
  }
  uint32_t at = uint32_t(matchStore_.size());
  matchStore_.push_back(uint32_t(list.size()));
  matchStore_.insert(matchStore_.end(), list.begin(), list.end());
  return at + 1;
}

bool Instance::tokenMatches(const TokenMatcher& m, uint32_t raw, const TypeInfo& t,
                            bool keyIsSubst) {
  switch (m.kind) {
    case TokenMatcher::Exact:
      return m.id == (keyIsSubst ? t.subst : t.norm);
    case TokenMatcher::Verbatim:
      return m.id == raw;
    case TokenMatcher::Pattern:
      if (matchWildcard(m.pattern, forms_.view(keyIsSubst ? t.subst : t.norm))) return true;
      // On the dictionary side, a pattern that misses the normalized form is also tried on the
      // substituted form, so "HAPP*" can match either the stem or the word before stemming.
      return !keyIsSubst && t.norm != t.subst && matchWildcard(m.pattern, forms_.view(t.subst));
    case TokenMatcher::VerbatimPattern:
      return matchWildcard(m.pattern, raws_.view(raw));
  }
  return false;
}

void Instance::matchingPatterns(const Lexicon& lex, uint32_t raw, const TypeInfo& t,
                                bool keyIsSubst, std::vector<uint32_t>& out) {
  const size_t from = out.size();
  auto tryEntry = [&](uint32_t idx) {
    if (tokenMatches(lex.entries[idx].tokens[0], raw, t, keyIsSubst)) out.push_back(idx);
  };
  const uint32_t key = keyIsSubst ? t.subst : t.norm;
  // The prefix index only offers entries whose literal prefix begins the form. Each candidate is
  // then confirmed with tokenMatches.
  lex.patternIndex.candidates(forms_.view(key), tryEntry);
  if (!keyIsSubst && t.subst != t.norm) lex.patternIndex.candidates(forms_.view(t.subst), tryEntry);
  for (uint32_t idx : lex.verbatimPatterns) tryEntry(idx);
  // An entry can be reached through both the normalized and substituted forms. Sorting and
  // removing duplicates only in the appended part yields each entry once, in entry order.
  std::sort(out.begin() + long(from), out.end());
  out.erase(std::unique(out.begin() + long(from), out.end()), out.end());
}

const TypeInfo& Instance::typeInfoSlow(uint32_t raw) {
  // Grows to cover every interned surface at once, so the next new forms do not resize again.
  if (raw >= types_.size()) types_.resize(std::max<size_t>(raws_.size(), raw + 1));
  TypeInfo& t = types_[raw];
  // A TypeInfo stamped with an older model version is stale and is rebuilt; prefetching comes
  // first.
  if (t.version != model_->version) {
    fetchFoldsAhead(raw);
    computeType(raw, t);
  }
  return t;
}

// A text's new surface forms are interned before their types are computed,
// so the forms after `raw` come next. Their folded forms' pool lookups are
// three dependent reads each (slot, offset, characters): fetched here for
// all of them, one step a pass, their cache misses overlap rather than
// follow one another. Only reads: nothing changes.
void Instance::fetchFoldsAhead(uint32_t raw) {
  constexpr uint32_t kAhead = 32;
  // The pool having fewer forms than the mark shows it was emptied, so the mark restarts at 0.
  if (foldsAheadFrom_ > raws_.size()) foldsAheadFrom_ = 0;  // the pool was emptied
  if (raw < foldsAheadFrom_) return;
  const uint32_t end = std::min<uint32_t>(raws_.size(), raw + 1 + kAhead);
  foldHashes_.clear();
  for (uint32_t q = raw; q < end; ++q) {
    // Forms already current for this model will not be computed, so their folds are not fetched.
    if (q < types_.size() && types_[q].version == modelVersion_) continue;
    U16View fold = raws_.view(q);
    if (!model_->caseSensitive) {
      uni::upperInto(fold, foldAhead_);
      fold = foldAhead_;
    }
    foldHashes_.push_back(hashU16(fold));
  }
  foldsAheadFrom_ = end;
  // With fewer than two lookups there is nothing to overlap.
  if (foldHashes_.size() < 2) return;
  uint64_t sum = 0;
  for (uint64_t h : foldHashes_) sum += forms_.readSlot(h);
  for (uint64_t h : foldHashes_) sum += forms_.readOffset(h);
  for (uint64_t h : foldHashes_) sum += forms_.readChars(h);
  keepRead(sum);
}

void Instance::computeType(uint32_t raw, TypeInfo& t) {
  const Model& m = *model_;
  const uint32_t count = t.count;
  // Only the token count survives the reset; every derived field is rebuilt for the current model.
  t = TypeInfo();
  t.count = count;
  if (m.caseSensitive) {
    scratchText_.assign(raws_.view(raw));
  } else {
    uni::upperInto(raws_.view(raw), scratchText_);
  }
  t.fold = formId(scratchText_);
  // Most types met in texts are new words: their forms and surface are in no
  // table of the model, so none is searched for them.
  auto known = [&](uint32_t form) { return form < m.formsAtCompile; };
  const bool knownRaw = raw < m.rawsAtCompile;
  t.subst = t.fold;
  // The substitution is searched only for forms that existed at compile time, since no newer id
  // can be a key.
  if (known(t.fold) && !m.substitution.empty())
    if (auto sub = m.substitution.find(t.fold); sub != m.substitution.end()) t.subst = sub->second;
  U16& substText = scratchSubst_;
  substText.assign(forms_.view(t.subst));
  // A form counts as joined only when it is longer than one code unit and contains "_"; a lone "_"
  // is not joined.
  const bool joined = substText.size() > 1 && substText.find(u'_') != U16::npos;
  if (joined) t.flags |= tJoined;
  if (joined || (!m.lemmatizing && !m.stemmer.isOpen()))
    t.norm = t.subst;
  else
    t.norm = formId(normalizeWord(substText));

  std::vector<uint32_t>& list = scratchList_;
  if (m.exclusionActive) {
    const Lexicon& ex = m.exclusion;
    // A type is excluded by its exact substituted form, its surface as written, a matching
    // pattern, or a regular expression matching the whole UTF-8 substituted text, tested in that
    // order.
    bool excluded =
        (known(t.subst) && ex.words.count(t.subst)) || (knownRaw && ex.verbatims.count(raw));
    if (!excluded && !ex.patterns.empty()) {
      list.clear();
      matchingPatterns(ex, raw, t, true, list);
      excluded = !list.empty();
    }
    if (!excluded && !ex.regexes.empty()) {
      std::string utf8 = toUtf8(substText);
      for (size_t k = 0; !excluded && k < ex.regexes.size(); ++k)
        excluded = m.regexes[ex.entries[ex.regexes[k]].regex]->matchesWhole(utf8);
    }
    if (excluded) t.flags |= tExcluded;
    // Because the trie root is node 0, a first-level key is just the form id, so this lookup tells
    // whether the form can begin an exclusion phrase.
    if (known(t.subst) && ex.edges.get(t.subst) != U64Map::kNone) t.flags |= tExclPhrase;
    for (uint32_t idx : ex.complexPhrases)
      if (tokenMatches(ex.entries[idx].tokens[0], raw, t, true)) {
        t.flags |= tExclPhrase;
        break;
      }
  }

  // Keeps the first entry of each target, in order. For example, entries [4 (category 2), 9
  // (category 5), 11 (category 2)] become [4, 9].
  auto dedupe = [&](const Lexicon& lex) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      uint32_t target = lex.entries[list[r]].target;
      bool seen = false;
      for (size_t k = 0; k < w && !seen; ++k) seen = lex.entries[list[k]].target == target;
      if (!seen) list[w++] = list[r];
    }
    list.resize(w);
  };

  const Lexicon& dict = m.dictionary;
  if (!dict.empty()) {
    list.clear();
    // Dictionary sources are tried in order, each only if the earlier ones found nothing: verbatim
    // surface, normalized word, then patterns. A multi-word verbatim entry counts here only for a
    // joined type.
    if (knownRaw)
      if (auto it = dict.verbatims.find(raw); it != dict.verbatims.end()) {
        for (uint32_t idx : it->second)
          if (dict.entries[idx].tokens.size() == 1 || joined) list.push_back(idx);
      }
    if (list.empty() && known(t.norm))
      if (auto it = dict.words.find(t.norm); it != dict.words.end()) list = it->second;
    if (list.empty() && !dict.patterns.empty()) matchingPatterns(dict, raw, t, false, list);
    dedupe(dict);
    t.dictMatch = storeMatches(list);
    if (known(t.norm) && dict.edges.get(t.norm) != U64Map::kNone) t.flags |= tDictPhrase;
    for (uint32_t idx : dict.complexPhrases)
      if (tokenMatches(dict.entries[idx].tokens[0], raw, t, false)) {
        t.flags |= tDictPhrase;
        break;
      }
  }

  const Lexicon& terms = m.terms;
  if (!terms.empty()) {
    list.clear();
    // Unlike the dictionary, rule terms collect entries from all three sources together.
    if (knownRaw)
      if (auto it = terms.verbatims.find(raw); it != terms.verbatims.end())
        list.insert(list.end(), it->second.begin(), it->second.end());
    if (known(t.norm))
      if (auto it = terms.words.find(t.norm); it != terms.words.end())
        list.insert(list.end(), it->second.begin(), it->second.end());
    if (!terms.patterns.empty()) matchingPatterns(terms, raw, t, false, list);
    dedupe(terms);
    t.termMatch = storeMatches(list);
    if (known(t.norm) && terms.edges.get(t.norm) != U64Map::kNone) t.flags |= tTermPhrase;
    for (uint32_t idx : terms.complexPhrases)
      if (tokenMatches(terms.entries[idx].tokens[0], raw, t, false)) {
        t.flags |= tTermPhrase;
        break;
      }
  }
  // The version stamp lets typeInfo return this entry directly until the next compile; noteOutcome
  // then records the type's per-surface outcome byte.
  t.version = m.version;
  noteOutcome(raw, t);
}

}  // namespace vx::twc
