// Processing of documents: tokens, exclusion, dictionary hits, leftovers.
#include <algorithm>

#include "Engine.h"
#include "Unicode.h"

namespace vx::twc {

namespace {
// Per-token result held in outcome_: oNone only as the starting value on the regular-expression
// path, then oLeftover, oExcluded or oHit; noteOutcome's static_assert needs every value to fit
// inside the kOwnOutcome mask.
enum Outcome : uint8_t { oNone = 0, oLeftover, oExcluded, oHit };

}  // namespace

// Splits the text into tokens (offsets, paragraph, sentence) and gives each token its raw id in
// tokens_[i].raw; pendingForms_ and filteredForms_ hold each token's hash and form only until the
// ids are resolved, and every call clears them first.
void Instance::scanText(U16View text, bool wantSpans, ScanStats& stats) {
  tokens_.clear();
  pendingForms_.clear();
  filteredForms_.clear();
  ScanOptions opt = model_->scan;
  opt.wantSentenceSpans = wantSpans;
  scanner_->scan(
      text.data(), text.size(), opt,
      // Inlined into both of the scanner's paths (plain ASCII and the full rules).
      [&](uint32_t start, uint32_t end, uint32_t para, uint32_t sent,
          U16View form) __attribute__((always_inline)) {
        uint32_t at = kNone;
        // A form that does not start at the text's own characters was rebuilt by the scanner; it
        // is copied into filteredForms_ so formOf can find it after the callback returns.
        if (form.data() != text.data() + start) {  // the scanner's own copy
          at = uint32_t(filteredForms_.size());
          filteredForms_.append(form);
        }
        PendingForm& f = pendingForms_.emplace_back();
        // The ahead variant is used only for forms lying in the text with at least four units from
        // their start; copied forms and forms near the end use the plain hash. Both fill head0 and
        // head1, which become part of the token cache key.
        f.hash = at == kNone && start + 4 <= text.size()
                     ? hashU16Ahead(form.data(), form.size(), f.head0, f.head1)
                     : hashU16(form.data(), form.size(), f.head0, f.head1);
        f.at = at;
        f.length = uint32_t(form.size());
        // raw is filled in below, after the cache and pool lookups.
        tokens_.push_back(Token{start, end, para, sent, 0});
      },
      stats);
  // The tokens are looked up in groups, each lookup's dependent reads made
  // in passes over the group, so that the cache misses of a group overlap
  // rather than follow one another: first the token cache (its sets fetched
  // a group ahead); the tokens it misses in the pool (slot, then offset,
  // then characters, read rather than prefetched), in text order, so that
  // new forms get their ids in that order; then the types, in text order too
  // (new normalized forms get their ids in that order).
  const size_t n = tokens_.size();
  // Gives a token's form again: from the text at the token's start, or from filteredForms_ at f.at
  // when the scanner made its own copy.
  auto formOf = [&](size_t i) {
    const PendingForm& f = pendingForms_[i];
    return f.at == kNone ? U16View(text.data() + tokens_[i].start, f.length)
                         : U16View(filteredForms_.data() + f.at, f.length);
  };
  constexpr size_t kGroup = kTokenGroup;
  // The values read in the warm-up passes are summed and handed to keepRead at the end, so that
  // the reads are made for their effect on the cache rather than for their values.
  uint64_t sum = 0;
  for (size_t i = 0; i < std::min(n, kGroup); ++i) tokenCache_.prefetch(pendingForms_[i].hash);
  for (size_t g = 0; g < n; g += kGroup) {
    const size_t e = std::min(n, g + kGroup);
    // While this group is looked up, the next group's cache sets are fetched.
    for (size_t i = e; i < std::min(n, e + kGroup); ++i)
      tokenCache_.prefetch(pendingForms_[i].hash);
    cacheMisses_.clear();
    cacheTails_.clear();
    for (size_t i = g; i < e; ++i) {
      const PendingForm& f = pendingForms_[i];
      uint32_t tail;
      // Yields the cached raw id or TokenCache::kNone; tail is set only when the cached word is
      // longer than the cache keeps and must still be checked against the pool.
      const uint32_t raw =
          tokenCache_.find(TokenCache::keyOf(f.length, f.hash, f.head0, f.head1), tail);
      tokens_[i].raw = raw;
      if (raw == TokenCache::kNone)
        cacheMisses_.push_back(uint32_t(i));
      else if (tail != TokenCache::kNone)
        cacheTails_.push_back({uint32_t(i), tail});
    }
    for (uint32_t i : cacheMisses_) sum += raws_.readSlot(pendingForms_[i].hash);
    for (const auto& [i, tail] : cacheTails_) sum += *raws_.charsAt(tail + 8);
    for (uint32_t i : cacheMisses_) sum += raws_.readOffset(pendingForms_[i].hash);
    // Hits on words longer than the cache keeps, checked against the pool's
    // text; the rare word that differs is a miss.
    bool tailMissed = false;
    for (const auto& [i, tail] : cacheTails_) {
      const U16View form = formOf(i);
      if (!TokenCache::tailMatches(form.data(), form.size(), tail, raws_)) {
        // A stored word that matches only in its cached part becomes a miss and is interned like
        // any other unseen form.
        tokens_[i].raw = kNone;
        cacheMisses_.push_back(i);
        tailMissed = true;
      }
    }
    // Tail misses were appended after the plain misses, so the list is sorted back into text
    // order; for example, misses [3, 7] plus tail miss 5 become [3, 5, 7], which keeps new ids in
    // text order.
    if (tailMissed) std::sort(cacheMisses_.begin(), cacheMisses_.end());
    for (uint32_t i : cacheMisses_) sum += raws_.readChars(pendingForms_[i].hash);
    for (uint32_t i : cacheMisses_) {
      const U16View form = formOf(i);
      const uint64_t h = pendingForms_[i].hash;
      // intern returns the id of the form in the pool, making one if it is new; caching it lets
      // later tokens of the same form in this document hit the cache.
      tokens_[i].raw = raws_.intern(form, h);
      tokenCache_.insert(form.data(), form.size(), h, tokens_[i].raw, raws_);
    }
    for (size_t i = g; i < e; ++i)
      if (tokens_[i].raw < types_.size()) __builtin_prefetch(&types_[tokens_[i].raw]);
    // Called in text order, so new normalized forms are numbered in the order they first occur.
    for (size_t i = g; i < e; ++i) typeInfo(tokens_[i].raw);
  }
  keepRead(sum);
}

// Returns the length of the longest phrase of lex starting at token i within its sentence and
// leaves in out the entries of that length. Plain phrases are found by walking the trie in
// lex.edges; complex phrases are then tested one by one with tokenMatches. With stopAtHits, no
// token after the first may already be an oHit.
size_t Instance::longestPhrase(const Lexicon& lex, size_t i, bool keyIsSubst,
                               std::vector<uint32_t>& out, bool stopAtHits) {
  out.clear();
  const size_t n = tokens_.size();
  const uint32_t sent = tokens_[i].sent;
  size_t best = 0;
  uint32_t bestNode = 0;
  uint64_t node = 0;
  for (size_t j = i;
       j < n && tokens_[j].sent == sent && (j == i || !stopAtHits || outcome_[j] != oHit); ++j) {
    const TypeInfo& t = types_[tokens_[j].raw];
    // An edge is keyed by the current node in the high 32 bits and the token's subst or norm id in
    // the low 32; node 0 is the root.
    uint32_t child = lex.edges.get((node << 32) | (keyIsSubst ? t.subst : t.norm));
    if (child == U64Map::kNone) break;
    node = child;
    // Only nodes reached by two or more tokens count, so a one-word entry is never taken here. For
    // "new york city" with entries at "new york" only, best ends as 2.
    if (!lex.nodeEntries[node].empty() && j + 1 - i >= 2) {
      best = j + 1 - i;
      bestNode = uint32_t(node);
    }
  }
  if (best) out = lex.nodeEntries[bestNode];
  for (uint32_t idx : lex.complexPhrases) {
    const Entry& e = lex.entries[idx];
    size_t k = e.tokens.size();
    // Complex phrases shorter than the best so far, or running past the last token, are skipped.
    if (k < best || i + k > n) continue;
    bool ok = true;
    for (size_t q = 0; q < k && ok; ++q) {
      const Token& tok = tokens_[i + q];
      ok = tok.sent == sent && (q == 0 || !stopAtHits || outcome_[i + q] != oHit) &&
           tokenMatches(e.tokens[q], tok.raw, types_[tok.raw], keyIsSubst);
    }
    if (!ok) continue;
    // A longer complex match replaces the list, and one of equal length joins it. With no plain
    // phrase, a one-token complex match can return 1, which callers treat as no phrase.
    if (k > best) {
      best = k;
      out.clear();
    }
    out.push_back(idx);
  }
  return best;
}

// Collects every phrase of lex starting at token i inside its sentence as (entry, length) pairs,
// by norm only and without regard to earlier hits: each trie node with entries reached by two or
// more tokens adds all of its entries, and each matching complex phrase adds one pair.
void Instance::allPhrases(const Lexicon& lex, size_t i,
                          std::vector<std::pair<uint32_t, size_t>>& out) {
  out.clear();
  const size_t n = tokens_.size();
  const uint32_t sent = tokens_[i].sent;
  uint64_t node = 0;
  for (size_t j = i; j < n && tokens_[j].sent == sent; ++j) {
    const TypeInfo& t = types_[tokens_[j].raw];
    uint32_t child = lex.edges.get((node << 32) | t.norm);
    if (child == U64Map::kNone) break;
    node = child;
    if (j > i)
      for (uint32_t idx : lex.nodeEntries[node]) out.emplace_back(idx, j + 1 - i);
  }
  for (uint32_t idx : lex.complexPhrases) {
    const Entry& e = lex.entries[idx];
    size_t k = e.tokens.size();
    if (i + k > n) continue;
    bool ok = true;
    for (size_t q = 0; q < k && ok; ++q) {
      const Token& tok = tokens_[i + q];
      ok = tok.sent == sent && tokenMatches(e.tokens[q], tok.raw, types_[tok.raw], false);
    }
    if (ok) out.emplace_back(idx, k);
  }
}

// Runs each regular-expression entry of lex over the text's UTF-8 bytes and turns each match into
// an Occurrence spanning the tokens it touches. When consume is set, those tokens are marked oHit
// and the match is kept as a hit if its weight is non-zero; otherwise it is added to terms.
void Instance::regexPass(U16View text, const Lexicon& lex, uint8_t doc, RecordBuffer& buffer,
                         bool consume) {
  if (tokens_.empty()) return;
  // The UTF-8 copy is made once for all expressions; unitAt maps a byte offset back to a UTF-16
  // offset.
  utf8_.assign(text);
  for (uint32_t idx : lex.regexes) {
    const Entry& e = lex.entries[idx];
    U16 err;
    bool ok = model_->regexes[e.regex]->forEachMatch(
        utf8_.bytes,
        [&](size_t a, size_t b) {
          uint32_t us = utf8_.unitAt[a], ue = utf8_.unitAt[b];
          // First token ending after the match start; tokens_ is in text order, so both start and
          // end increase along it.
          auto first = std::lower_bound(tokens_.begin(), tokens_.end(), us,
                                        [](const Token& t, uint32_t pos) { return t.end <= pos; });
          // A match that touches no token, such as one lying between two tokens, is dropped.
          if (first == tokens_.end() || first->start >= ue) return;
          size_t f = size_t(first - tokens_.begin()), l = f;
          while (l + 1 < tokens_.size() && tokens_[l + 1].start < ue) ++l;
          // Token numbers and the start are stored one-based (f + 1, us + 1), while the end stays
          // the exclusive offset.
          Occurrence o{e.target,        doc,
                       tokens_[f].para, tokens_[f].sent,
                       uint32_t(f + 1), uint32_t(l + 1),
                       us + 1,          ue,
                       e.weight,        false};
          if (consume) {
            for (size_t k = f; k <= l; ++k) outcome_[k] = oHit;
            if (weights_[e.weight] != 0) buffer.hits.push_back(o);
          } else {
            buffer.terms.push_back(o);
          }
        },
        err);
    // A failing expression records an error and the loop goes on with the next expression.
    if (!ok) setLastError(u"Regular expression stopped: " + err);
  }
}

// Caches in outcomeCodes_[raw] the outcome a token of this type has when no phrase takes it, plus
// a second-look bit set when the type has dictionary hits or may begin a dictionary or exclusion
// phrase.
void Instance::noteOutcome(uint32_t raw, const TypeInfo& t) {
  // Indexed by the tExcluded bit plus the hit bit shifted left by one: neither gives leftover,
  // excluded alone gives excluded, hit alone gives hit, and both give excluded, so exclusion wins.
  static constexpr uint8_t kOwn[4] = {oLeftover, oExcluded, oHit, oExcluded};
  const unsigned hit = t.dictMatch != 0;
  const unsigned again = hit | ((t.flags & (tDictPhrase | tExclPhrase)) != 0);
  static_assert(oHit <= kOwnOutcome);
  // New slots start at 0, which analyze reads as no outcome and no second look.
  if (raw >= outcomeCodes_.size())
    outcomeCodes_.resize(std::max<size_t>(raw + 1, types_.size()), 0);
  outcomeCodes_[raw] =
      uint8_t(kOwn[(t.flags & tExcluded) | (hit << 1)] | again << kSecondLookShift);
}

// Finds each token's outcome in outcome_, adds dictionary hits (regular expressions, phrases,
// words) to buffer.hits and, with rules, term occurrences to buffer.terms. The token arrays it
// reads stay in place for commitDocument.
void Instance::analyze(U16View text, uint8_t doc, RecordBuffer& buffer, bool withRules) {
  ScanStats stats;
  scanText(text, false, stats);
  lastScanSentences_ = stats.sentences;
  lastScanParagraphs_ = stats.paragraphsNotEmpty;
  const size_t n = tokens_.size();
  const Model& m = *model_;
  const Lexicon& dict = m.dictionary;

  // Adds a hit for each entry in [first, last) that has one. hitOf packs the target in the low 32
  // bits and the weight index in the high 32. A target is added only once per call, so two entries
  // with one target at the same place give one hit.
  auto addHits = [&](const uint32_t* first, const uint32_t* last, size_t from, size_t to) {
    size_t firstNew = buffer.hits.size();
    for (const uint32_t* p = first; p != last; ++p) {
      const uint64_t hit = dict.hitOf[*p];
      if (hit == Lexicon::kNoHit) continue;
      const uint32_t target = uint32_t(hit), weight = uint32_t(hit >> 32);
      bool seen = false;
      for (size_t k = firstNew; k < buffer.hits.size() && !seen; ++k)
        seen = buffer.hits[k].item == target;
      if (seen) continue;
      // Written in place: a hit made field by field on the stack and copied
      // is read back in wider loads, which wait for the narrow stores.
      const Token& a = tokens_[from];
      Occurrence& o = buffer.hits.emplace_back();
      o.item = target;
      o.doc = doc;
      o.para = a.para;
      o.sent = a.sent;
      o.tokFirst = uint32_t(from + 1);
      o.tokLast = uint32_t(to + 1);
      o.start = a.start + 1;
      o.end = tokens_[to].end;
      o.weight = weight;
      o.fromRule = false;
    }
  };
  auto addListHits = [&](const std::vector<uint32_t>& list, size_t from, size_t to) {
    addHits(list.data(), list.data() + list.size(), from, to);
  };
  auto addWordHits = [&](const TypeInfo& t, size_t i) {
    // matchStore_ holds a count followed by that many entry indices; dictMatch is that position
    // plus one, so 0 means no match. For instance, a stored [2, 17, 40] yields entries 17 and 40.
    const uint32_t* p = &matchStore_[t.dictMatch - 1];
    addHits(p + 1, p + 1 + *p, i, i);
  };

  std::vector<uint32_t>& list = phraseScratch_;
  if (!dict.regexes.empty()) {
    // Every outcome starts as oNone so that the tokens taken by regular expressions can be told
    // apart.
    outcome_.assign(n, oNone);
    regexPass(text, dict, doc, buffer, true);
    for (size_t i = 0; i < n;) {
      // Tokens taken by a regular expression keep their hit; the phrases below stop in front of
      // them.
      if (outcome_[i] == oHit) {
        ++i;
        continue;
      }
      const TypeInfo& t = types_[tokens_[i].raw];
      if (t.flags & tDictPhrase) {
        // A dictionary phrase comes before an exclusion phrase, which comes before the token's own
        // exclusion or word hit.
        size_t len = longestPhrase(dict, i, false, list, true);
        if (len >= 2) {
          addListHits(list, i, i + len - 1);
          for (size_t k = i; k < i + len; ++k) outcome_[k] = oHit;
          i += len;
          continue;
        }
      }
      if (t.flags & tExclPhrase) {
        size_t len = longestPhrase(m.exclusion, i, true, list, true);
        if (len >= 2) {
          for (size_t k = i; k < i + len; ++k) outcome_[k] = oExcluded;
          i += len;
          continue;
        }
      }
      if (t.flags & tExcluded) {
        outcome_[i++] = oExcluded;
        continue;
      }
      if (t.dictMatch) {
        addWordHits(t, i);
        outcome_[i++] = oHit;
        continue;
      }
      outcome_[i++] = oLeftover;
    }
  } else if (dict.empty() && !m.exclusionActive) {
    // Nothing to match or exclude: every token is left over.
    outcome_.assign(n, oLeftover);
  } else {
    // Without regular expressions a token's outcome is its type's unless a
    // phrase takes it: every token gets its own first, without branches (the
    // outcomes follow no pattern a predictor could learn), and only tokens
    // that may begin a phrase or hit a category are visited again, in order.
    outcome_.resize(n);
    // attention_ is filled by writing each index at position marked, which advances only for
    // tokens whose code has the second-look bit; the others are overwritten by the next token.
    attention_.resize(n);
    const uint8_t* const codes = outcomeCodes_.data();
    size_t marked = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t c = codes[tokens_[i].raw];
      outcome_[i] = c & kOwnOutcome;
      attention_[marked] = uint32_t(i);
      // This adds 0 or 1 only while the second-look bit is the code's top bit.
      marked += c >> kSecondLookShift;
    }
    size_t next = 0;  // tokens before it are taken by a phrase
    for (size_t k = 0; k < marked; ++k) {
      const size_t i = attention_[k];
      // A token inside a phrase taken earlier keeps that phrase's outcome and adds no hits of its
      // own.
      if (i < next) continue;
      const TypeInfo& t = types_[tokens_[i].raw];
      if (t.flags & tDictPhrase) {
        size_t len = longestPhrase(dict, i, false, list, false);
        if (len >= 2) {
          addListHits(list, i, i + len - 1);
          for (size_t q = i; q < i + len; ++q) outcome_[q] = oHit;
          next = i + len;
          continue;
        }
      }
      if (t.flags & tExclPhrase) {
        size_t len = longestPhrase(m.exclusion, i, true, list, false);
        if (len >= 2) {
          for (size_t q = i; q < i + len; ++q) outcome_[q] = oExcluded;
          next = i + len;
          continue;
        }
      }
      // The word hits are added here because the first pass set only the outcome.
      if (!(t.flags & tExcluded) && t.dictMatch) addWordHits(t, i);
    }
  }

  if (withRules && !m.rules.empty()) {
    const Lexicon& terms = m.terms;
    // Term expressions do not consume: they add to buffer.terms and leave outcome_ as it is.
    if (!terms.regexes.empty()) regexPass(text, terms, doc, buffer, false);
    for (size_t i = 0; i < n; ++i) {
      const Token& a = tokens_[i];
      const TypeInfo& t = types_[a.raw];
      // Single-word terms come from matchStore_ as for dictionary words, and every term gets
      // weight 0.
      if (t.termMatch) {
        const uint32_t* p = &matchStore_[t.termMatch - 1];
        for (uint32_t k = 1; k <= *p; ++k)
          buffer.terms.push_back(Occurrence{terms.entries[p[k]].target, doc, a.para, a.sent,
                                            uint32_t(i + 1), uint32_t(i + 1), a.start + 1, a.end, 0,
                                            false});
      }
      if (t.flags & tTermPhrase) {
        // Term phrases may overlap one another and dictionary hits, since allPhrases keeps every
        // match.
        allPhrases(terms, i, scratchPairs_);
        for (auto [idx, len] : scratchPairs_)
          buffer.terms.push_back(Occurrence{terms.entries[idx].target, doc, a.para, a.sent,
                                            uint32_t(i + 1), uint32_t(i + len), a.start + 1,
                                            tokens_[i + len - 1].end, 0, false});
      }
    }
  }
}

// Opens buffer_ for record rec. A record seen before, after another record came in between, sets
// recordsReentered_. recordWeights_ stores only weights other than 1.0.
void Instance::startRecord(uint32_t rec, double weight) {
  // Continuing the last record skips the set, so only a real return counts; insert's false result
  // means rec was already in the set.
  if (rec != lastRecordSeen_ && !recordsSeen_.insert(rec)) recordsReentered_ = true;
  // A record that goes on after a merge would otherwise count twice.
  if (afterMerge_ && rec == lastRecordSeen_) recordsReentered_ = true;
  afterMerge_ = false;
  lastRecordSeen_ = rec;
  buffer_.reset();
  buffer_.active = true;
  buffer_.rec = rec;
  buffer_.weight = weight;
  if (buffer_.weight != 1.0)
    recordWeights_[rec] = buffer_.weight;
  else
    recordWeights_.erase(rec);
}

// Counts the document's tokens and leftovers, adds the leftover stats, and appends the tokens to
// forward_ as variable-length codes, with a DocRef holding their offset and size. Relies on the
// tokens_, types_ and outcome_ left by analyze.
void Instance::commitDocument(uint32_t rec, uint8_t doc, double recWeight) {
  const size_t n = tokens_.size();
  counters_.tokens += n;
  counters_.tokensInDocument = n;
  if (n) ++counters_.documents;
  counters_.sentences += lastScanSentences_;
  counters_.paragraphsNotEmpty += lastScanParagraphs_;
  // leftovers_ is indexed by norm id, so it grows with forms_.
  if (leftovers_.size() < forms_.size()) leftovers_.resize(forms_.size());

  DocRef ref{rec, doc, forward_.size(), 0, 0};
  uint32_t para = 1, sent = 1, prevEnd = 0;
  lastDocRaws_.clear();
  ExactSum weight;  // the record's weight, converted once
  weight.add(recWeight);
  // The leftover words' counts, their lists and the lists' ends are fetched
  // for a group of tokens at a time, in three passes (each step needs the one
  // before), so that the cache misses of a group's words overlap.
  const bool indexing = id_ >= 0;
  constexpr size_t kGroup = kTokenGroup;
  uint32_t* const group = groupScratch_;
  size_t groupEnd = 0;
  for (size_t i = 0; i < n; ++i) {
    // At each group start the group's leftover norms are gathered, then their stats, posting lists
    // and list ends are prefetched.
    if (i == groupEnd) {
      groupEnd = std::min(n, i + kGroup);
      size_t g = 0;
      for (size_t j = i; j < groupEnd; ++j)
        if (outcome_[j] == oLeftover) {
          const uint32_t norm = types_[tokens_[j].raw].norm;
          __builtin_prefetch(&leftovers_[norm]);
          group[g++] = norm;
        }
      if (indexing && g) {
        for (size_t k = 0; k < g; ++k)
          if (const uint32_t p = leftovers_[group[k]].postings; p != kNone) {
            const char* at = reinterpret_cast<const char*>(&postingLists_[p]);
            __builtin_prefetch(at);
            __builtin_prefetch(at + 56);
          }
        for (size_t k = 0; k < g; ++k)
          if (const uint32_t p = leftovers_[group[k]].postings; p != kNone)
            postingLists_[p].prefetchEnd();
      }
    }
    const Token& tok = tokens_[i];
    TypeInfo& t = types_[tok.raw];
    lastDocRaws_.push_back(tok.raw);
    ++t.count;
    const uint8_t o = outcome_[i];
    uint8_t kind = kOtherToken;
    if (o == oExcluded) {
      ++counters_.exclusionHits;
      kind = kExcludedToken;
    } else if (o == oLeftover) {
      ++counters_.leftovers;
      kind = kLeftoverToken;
      ItemStats& s = leftovers_[t.norm];
      ++s.hits;
      s.frequency.add(weight);
      if (s.lastRecord != rec) {
        ++s.records;
        s.lastRecord = rec;
      }
      // Indexed while the token is at hand; workers of a batch leave it to
      // the indexing of the merged batch, on all cores (a list per worker and
      // word would cost more memory than the hits).
      if (id_ >= 0)
        postingBytes_ += postingsFor(s).add(
            HitRecord{rec, doc, tok.para, tok.sent, uint32_t(i + 1), tok.start + 1, tok.end, 0},
            blockCache_);
    }
    // 48 bytes are reserved for one token's codes; commit keeps only what was written.
    uint8_t* const start = forward_.reserve(48);
    uint8_t* w = start;
    auto put = [&](uint64_t v) { w = putVar(w, v); };
    // A new paragraph writes 1 and the paragraph delta, and a new sentence in the same paragraph
    // writes 0. Both counters start at 1, so the document's first token writes no marker when it
    // is in paragraph 1, sentence 1.
    if (tok.para != para) {
      put(1);
      put(tok.para - para);
      para = tok.para;
      sent = tok.sent;
    } else if (tok.sent != sent) {
      put(0);
      sent = tok.sent;
    }
    // Codes 0 and 1 are the markers, so a token's code is shifted by 2: norm 5 gives (20 | kind) +
    // 2.
    put(((uint64_t(t.norm) << 2) | kind) + 2);
    // The placement is the gap since the previous token's end and the token's length.
    putPlacement(put, tok.start - prevEnd, tok.end - tok.start);
    prevEnd = tok.end;
    forward_.commit(size_t(w - start));
  }
  ref.size = uint32_t(forward_.size() - ref.offset);
  docs_.push_back(ref);
  if (id_ < 0)
    docSeq_.push_back(nextSeq_);
  else
    indexedDocs_ = docs_.size();
  ++generation_;
  // maybeSpill is tried once every 64 documents.
  if (docs_.size() % 64 == 0) maybeSpill();
}

// Ends the open record: runs the rules if the model has any, counts the units that hold a visible
// hit, then adds every hit to its category's stats and postings and resets buffer_.
void Instance::flushRecord() {
  if (!buffer_.active) return;
  if (!model_->rules.empty()) evaluateRules(buffer_);
  // Units holding a visible hit, counted in one pass over the hits in text
  // order (they usually come in that order already).
  auto before = [](const Occurrence& a, const Occurrence& b) {
    return a.doc != b.doc ? a.doc < b.doc : a.tokFirst < b.tokFirst;
  };
  auto& order = flushOrder_;
  order.clear();
  for (uint32_t k = 0; k < buffer_.hits.size(); ++k)
    if (!categories_[buffer_.hits[k].item].concealed) order.push_back(k);
  bool sorted = true;
  for (size_t k = 1; k < order.size() && sorted; ++k)
    sorted = !before(buffer_.hits[order[k]], buffer_.hits[order[k - 1]]);
  // The stable sort keeps equal keys in their order and runs only when the hits are out of order.
  if (!sorted)
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      return before(buffer_.hits[a], buffer_.hits[b]);
    });
  // Without branches: whether the next hit is in another sentence follows
  // no pattern.
  uint64_t tokenHits = 0, sentenceHits = 0, paragraphHits = 0, documentHits = 0;
  uint32_t lastDoc = kNone, lastSent = 0, lastPara = 0, coveredTo = 0;
  for (uint32_t k : order) {
    const Occurrence& h = buffer_.hits[k];
    const bool newDoc = h.doc != lastDoc;
    documentHits += newDoc;
    // Sentences and paragraphs count as runs of the sorted hits, so several hits in one sentence
    // count once.
    sentenceHits += newDoc | (h.sent != lastSent);
    paragraphHits += newDoc | (h.para != lastPara);
    coveredTo = newDoc ? 0 : coveredTo;
    // Token counts are a union of token ranges within a document, and hits from rules do not
    // count. Ranges 2–4 then 3–6 give 3 + (6 − 4) = 5 tokens.
    const bool covers = !h.fromRule & (h.tokLast > coveredTo);
    tokenHits += covers ? h.tokLast - std::max(coveredTo, h.tokFirst - 1) : 0;
    coveredTo = covers ? h.tokLast : coveredTo;
    lastDoc = h.doc;
    lastSent = h.sent;
    lastPara = h.para;
  }
  counters_.tokenHits += tokenHits;
  counters_.sentenceHits += sentenceHits;
  counters_.paragraphHits += paragraphHits;
  counters_.documentHits += documentHits;
  // A record counts once however many times it is flushed, since the set remembers it.
  if (documentHits && recordsWithHits_.insert(buffer_.rec)) ++counters_.recordHits;

  const uint32_t rec = buffer_.rec;
  // A hit's frequency converted once per weight of the record (hits of
  // one weight come in runs): the conversion is most of the sum's cost.
  uint32_t lastWeight = kNone;
  ExactSum frequency;
  for (const Occurrence& h : buffer_.hits) {
    // frequency is the weight times the record's weight, rebuilt only when the weight index
    // changes.
    if (h.weight != lastWeight) {
      lastWeight = h.weight;
      frequency = ExactSum();
      frequency.add(weights_[h.weight] * buffer_.weight);
    }
    ItemStats& s = categories_[h.item].stats;
    postingBytes_ += postingsFor(s).add(
        HitRecord{rec, h.doc, h.para, h.sent, h.tokFirst, h.start, h.end, h.weight}, blockCache_);
    ++s.hits;
    s.frequency.add(frequency);
    if (s.lastRecord != rec) {
      ++s.records;
      s.lastRecord = rec;
    }
  }
  buffer_.reset();
  ++generation_;
  maybeSpill();
}

// Drains any queued batch, then flushes the record still open.
void Instance::settle() {
  drainBatch();
  if (model_ && buffer_.active) flushRecord();
}

// Under the lock, processes one document of record rec, or queues it while an update runs with
// more than one worker thread.
bool Instance::processText(U16View text, uint32_t rec, uint8_t doc) {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  ensureModel();
  if (inUpdate_ && workerThreads_ > 1) {
    enqueue(text, rec, doc);
    return true;
  }
  // A queued batch is drained before a document is processed directly.
  drainBatch();
  processLocked(text, rec, doc, config_.useRecordWeight ? config_.recordWeight : 1.0);
  return true;
}

void Instance::processLocked(U16View text, uint32_t rec, uint8_t doc, double weight) {
  // A different record, or none open, flushes the last record before the new one starts.
  if (!buffer_.active || buffer_.rec != rec) {
    flushRecord();
    startRecord(rec, weight);
  }
  analyze(text, doc, buffer_, true);
  commitDocument(rec, doc, buffer_.weight);
}

// Marks an update, during which processText may queue documents; endUpdate processes what is left
// and flushes the last record.
void Instance::beginUpdate() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  inUpdate_ = true;
}

void Instance::endUpdate() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  settle();
  inUpdate_ = false;
}

// Empties the pools, categories, counters, records and index under the lock, after finishing the
// running job and draining queued work.
void Instance::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  joinJob();
  drainBatch();
  raws_.clear();
  tokenCache_.clear();
  forms_.clear();
  types_.clear();
  matchStore_.clear();
  // weights_ and weightIndex_ restart with a single weight at index 0 rather than empty.
  weights_.assign(1, 1.0);
  weightIndex_.clear();
  weightIndex_[0x3FF0000000000000ull] = 0;
  categories_.clear();
  categoryByName_.clear();
  categoryByFolded_.clear();
  categoryExpressions_.clear();
  leftovers_.clear();
  postingLists_.clear();
  counters_ = Counters();
  buffer_.reset();
  recordsSeen_.clear();
  recordsWithHits_.clear();
  recordsReentered_ = false;
  lastRecordSeen_ = kNone;
  recordWeights_.clear();
  forward_.clear();
  indexedDocs_ = 0;
  segments_.clear();
  docs_.clear();
  dropWorkFile();
  recordDocs_.clear();
  recordDocsMade_ = 0;
  lastDocRaws_.clear();
  recordTableExists_ = false;
  recordTable_.clear();
  recordTableItems_ = 0;
  ++generation_;
  // Ids held by the compiled model pointed into the pools just emptied.
  markDirty();
}

}  // namespace vx::twc
