/*
 * Classifies characters for the scanner and counts ASCII tokens fast. CharTable::build gives each
 * BMP code unit a class from Unicode flags, applies the embedded and accepted characters, then
 * derives ASCII tables: run kinds and nibble sets for AVX2 lookups. countAsciiTokens turns 64
 * units at a time into word and run bitmasks and counts runs by carry propagation. Astral
 * characters are classified on demand, and Scanner gets bracket skip spans and a test for initials
 * and titles.
 */
#include "Tokenizer.h"

#include <algorithm>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vx::twc {

CharTable::CharTable() { build(U16View(), U16View(), false); }

static bool isSpaceChar(char32_t c) {
  return c == u' ' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF ||
         c == 0;
}

void CharTable::build(U16View accepted, U16View embedded, bool numeric) {
  numeric_ = numeric;
  // Surrogates keep class 0; each later rule replaces the class, so line ends, spaces, ignorables
  // and sentence ends win over letter flags.
  cls_.assign(0x10000, 0);
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (uni::isSurrogate(char16_t(c))) continue;
    uint8_t f = uni::flags(c);
    uint8_t k = 0;
    if (f & uni::kLetter) k |= cWord;
    if (numeric && (f & uni::kDigit)) k |= cWord;
    if (f & uni::kMark) k |= cMark;
    if (uni::isIdeograph(c)) k |= cWord | cIdeo;
    if (c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029) k = cLineEnd;
    if (isSpaceChar(c)) k = cSpace;
    if (c == 0xAD || c == 0x200C || c == 0x200D || c == 0x2060) k = cIgnorable;
    if (c == u'.' || c == u'!' || c == u'?') k = cSentEnd;
    cls_[c] = k;
  }
  acceptedAstral_.clear();
  embeddedAstral_.clear();
  mapApostrophe_ = false;
  auto each = [](U16View s, auto f) {
    for (size_t i = 0; i < s.size();) {
      unsigned u;
      char32_t cp = uni::decodeAt(s.data(), s.size(), i, u);
      i += u;
      // Malformed units and line ends in the lists are skipped.
      if (cp == 0xFFFD && u == 1) continue;
      if (cp == u'\r' || cp == u'\n') continue;
      f(cp);
    }
  };
  each(embedded, [&](char32_t cp) {
    if (cp >= 0x10000) {
      embeddedAstral_.push_back(cp);
      return;
    }
    // An embedded character that is already a word stays one; otherwise only a sentence end bit
    // survives, so an embedded dot is both sentence end and embedded.
    if (!(cls_[cp] & cWord)) cls_[cp] = uint8_t((cls_[cp] & cSentEnd) | cEmbed);
    if (cp == u'\'') mapApostrophe_ = true;
  });
  // Accepted characters come last and become plain word characters whatever they were, including
  // ones also listed as embedded.
  each(accepted, [&](char32_t cp) {
    if (cp >= 0x10000) {
      acceptedAstral_.push_back(cp);
      return;
    }
    cls_[cp] = cWord;
    if (cp == u'\'') mapApostrophe_ = true;
  });
  // The typographic apostrophe stands for the straight one.
  if (mapApostrophe_) cls_[0x2019] = cls_[u'\''];
  closingIsWord_ = false;
  // When one of these closing marks is a word character, ASCII run counting is disabled.
  for (char16_t c :
       {u'"', u'\'', u')', u']', u'}', char16_t(0x00BB), char16_t(0x201D), char16_t(0x2019)})
    if (Scanner::isClosing(c) && (cls_[c] & cWord)) closingIsWord_ = true;
  asciiRuns_ = !closingIsWord_;
  for (char16_t c = 0; c < 128; ++c) {
    const uint8_t k = cls_[c];
    if (k & (cMark | cIgnorable | cIdeo)) asciiRuns_ = false;
    // Run kinds: 1 for a word character, 2 for an embedded one, 0 otherwise; a mark, ignorable or
    // ideograph in ASCII also disables run counting.
    asciiRun_[c] = (k & cWord) ? 1 : (k & cEmbed) ? 2 : 0;
  }
  std::fill(std::begin(asciiNibbles_), std::end(asciiNibbles_), uint8_t(0));
  for (unsigned c = 0; c < 128; ++c) {
    const unsigned lo = c & 15, hi = c >> 4;
    // Entry lo holds a bit for each high nibble hi where hi*16+lo is in the set: for a (0x61) in
    // the word set, bit 6 of entry 1. Entries 0-15 are word characters, 32-47 word or embedded.
    if (asciiRun_[c] == 1) asciiNibbles_[lo] |= uint8_t(1u << hi);
    if (asciiRun_[c]) asciiNibbles_[32 + lo] |= uint8_t(1u << hi);
  }
  for (unsigned hi = 0; hi < 8; ++hi)
    asciiNibbles_[16 + hi] = asciiNibbles_[48 + hi] = uint8_t(1u << hi);
  std::fill(std::begin(asciiSets_), std::end(asciiSets_), uint8_t(0));
  for (unsigned c = 0; c < 128; ++c) {
    const uint8_t k = cls_[c], bit = uint8_t(1u << (c >> 4));
    if (k == cWord) asciiSets_[c & 15] |= bit;
    if (k == cEmbed) asciiSets_[16 + (c & 15)] |= bit;
    // Blank means class 0 or the space class alone; stop means none of word, mark, embedded or
    // ignorable.
    if (!(k & ~cSpace)) asciiSets_[32 + (c & 15)] |= bit;
    if (!(k & (cWord | cMark | cEmbed | cIgnorable))) asciiSets_[48 + (c & 15)] |= bit;
  }
  for (unsigned hi = 0; hi < 8; ++hi) asciiSets_[64 + hi] = uint8_t(1u << hi);
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // The AVX2 sets are usable only while the space character is still a plain space.
  asciiSetsOk_ = avx2 && cls_[u' '] == cSpace;
#else
  asciiSetsOk_ = false;
#endif
}

namespace {

// Runs of word and embedded characters holding a word character, over blocks
// of 64 code units: adding the word bits to the run bits carries from a run's
// first word character past its end, leaving one bit after each such run.
struct RunCounter {
  uint64_t carry = 0;  // such a run goes on into the next block
  uint32_t runLength = 0, longest = 0;
  size_t tokens = 0;
  // Run bits 0111 with a word bit at 0010 sum to 1001; bit 3 lies outside the run, so one token. A
  // run of only embedded characters yields no bit.
  void block(uint64_t word, uint64_t run) {
    uint64_t sum, total;
    const bool out = __builtin_add_overflow(run, word, &sum);
    const bool out2 = __builtin_add_overflow(sum, carry, &total);
    tokens += size_t(__builtin_popcountll(total & ~run));
    // Overflow out of bit 63 means a counted run reaches the block's end; the carry enters the
    // next block at bit 0 and travels on through the run.
    carry = uint64_t(out || out2);
    // runLength is the run reaching the top of the block so far; only runs touching block edges
    // are measured.
    if (run == ~0ull) {
      runLength += 64;
    } else {
      longest = std::max(longest, runLength + uint32_t(__builtin_ctzll(~run)));
      runLength = uint32_t(__builtin_clzll(~run));  // runs inside the block are shorter than 64
    }
    longest = std::max(longest, runLength);
  }
};

// Non-ASCII units index kinds by their low seven bits; their bits do not matter because any then
// makes the result false. A last partial block has zero bits past its end.
bool countScalar(const char16_t* s, size_t n, const uint8_t* kinds, RunCounter& rc) {
  uint32_t any = 0;
  for (size_t at = 0; at < n; at += 64) {
    const size_t m = std::min<size_t>(64, n - at);
    uint64_t word = 0, run = 0;
    for (size_t i = 0; i < m; ++i) {
      const uint32_t c = s[at + i];
      any |= c;
      const uint64_t k = kinds[c & 0x7F];
      word |= (k & 1) << i;
      run |= uint64_t(k != 0) << i;
    }
    rc.block(word, run);
  }
  return any < 0x80;
}

#if defined(__x86_64__)
#define VX_AVX2 __attribute__((target("avx2")))

VX_AVX2 inline __m256i nibbleTable(const uint8_t* at) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

struct Avx2Tables {
  __m256i wordLo, wordHi, runLo, runHi;
};

// Word and run bits of 32 code units; `any` collects every bit seen.
VX_AVX2 inline void avx2Masks(const char16_t* p, const Avx2Tables& t, __m256i& any, uint32_t& word,
                              uint32_t& run) {
  const __m256i low4 = _mm256_set1_epi8(0x0F), zero = _mm256_setzero_si256();
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
  any = _mm256_or_si256(any, _mm256_or_si256(a, b));
  // Bytes in text order; a code unit above 0xFF saturates to 0xFF or 0, and
  // the text is then not plain ASCII anyway.
  const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
  const __m256i lo = _mm256_and_si256(bytes, low4);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), low4);
  // Each byte is looked up twice, its low nibble in a set table and its high nibble in a bit
  // table; it is in the set when the two share a bit.
  const __m256i w =
      _mm256_and_si256(_mm256_shuffle_epi8(t.wordLo, lo), _mm256_shuffle_epi8(t.wordHi, hi));
  const __m256i r =
      _mm256_and_si256(_mm256_shuffle_epi8(t.runLo, lo), _mm256_shuffle_epi8(t.runHi, hi));
  // movemask of the zero comparison marks bytes outside the set; inverting leaves one bit per unit
  // in the set.
  word = ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(w, zero)));
  run = ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(r, zero)));
}

VX_AVX2 bool countAvx2(const char16_t* s, size_t n, const uint8_t* nibbles, const uint8_t* kinds,
                       RunCounter& rc) {
  const Avx2Tables t{nibbleTable(nibbles), nibbleTable(nibbles + 16), nibbleTable(nibbles + 32),
                     nibbleTable(nibbles + 48)};
  __m256i any = _mm256_setzero_si256();
  size_t at = 0;
  for (; at + 64 <= n; at += 64) {
    uint32_t w0, r0, w1, r1;
    avx2Masks(s + at, t, any, w0, r0);
    avx2Masks(s + at + 32, t, any, w1, r1);
    rc.block(uint64_t(w0) | uint64_t(w1) << 32, uint64_t(r0) | uint64_t(r1) << 32);
  }
  // The text is ASCII when no unit seen had a bit of 0xFF80.
  const bool ascii = _mm256_testz_si256(any, _mm256_set1_epi16(int16_t(0xFF80)));
  return countScalar(s + at, n - at, kinds, rc) && ascii;
}
// Bytes whose low nibble's set (by `table`) holds their high nibble's bit.
VX_AVX2 inline uint32_t inSet(__m256i table, __m256i lo, __m256i hiBits) {
  const __m256i x = _mm256_and_si256(_mm256_shuffle_epi8(table, lo), hiBits);
  return ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())));
}

// Reads exactly 64 units from s and sets bit i of each mask for unit i.
VX_AVX2 void asciiMasksAvx2(const char16_t* s, const uint8_t* sets, AsciiMasks& m) {
  const __m256i wordLo = nibbleTable(sets), embedLo = nibbleTable(sets + 16),
                blankLo = nibbleTable(sets + 32), stopLo = nibbleTable(sets + 48),
                byHi = nibbleTable(sets + 64);
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i top = _mm256_set1_epi16(0x80);
  uint64_t word = 0, embed = 0, space = 0, stop = 0;
  for (unsigned half = 0; half < 2; ++half) {
    const char16_t* p = s + 32 * half;
    // Units above ASCII become 0x80, in none of the sets.
    const __m256i a = _mm256_min_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), top);
    const __m256i b =
        _mm256_min_epu16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16)), top);
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    const __m256i lo = _mm256_and_si256(bytes, low4);
    const __m256i hi = _mm256_shuffle_epi8(byHi, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), low4));
    const unsigned shift = 32 * half;
    word |= uint64_t(inSet(wordLo, lo, hi)) << shift;
    embed |= uint64_t(inSet(embedLo, lo, hi)) << shift;
    stop |= uint64_t(inSet(stopLo, lo, hi)) << shift;
    space |= uint64_t(inSet(blankLo, lo, hi)) << shift;
  }
  m.word = word;
  m.embed = embed;
  m.blank = space;
  m.stop = stop;
}
#undef VX_AVX2
#endif

}  // namespace

// On other targets m is left as it is, and asciiSetsOk_ is false there.
void asciiMasks(const char16_t* s, const uint8_t* sets, AsciiMasks& m) {
#if defined(__x86_64__)
  asciiMasksAvx2(s, sets, m);
#else
  (void)s, (void)sets, (void)m;
#endif
}

bool countAsciiTokens(const char16_t* s, size_t n, const CharTable& table, size_t& tokens) {
  const uint8_t* kinds = table.asciiRuns();
  if (!kinds) return false;
  RunCounter rc;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  const bool ascii =
      avx2 ? countAvx2(s, n, table.asciiNibbles(), kinds, rc) : countScalar(s, n, kinds, rc);
#else
  const bool ascii = countScalar(s, n, kinds, rc);
#endif
  // Refused without a run table, on non-ASCII text, or when a run at a block edge exceeds
  // kMaxTokenLength; a carry left at the end is a token ending with the text.
  if (!ascii || std::max(rc.longest, rc.runLength) > kMaxTokenLength) return false;
  tokens = rc.tokens + size_t(rc.carry);
  return true;
}

// Accepted astral characters are words outright; embedded ones count only when Unicode gives no
// class; none is ever a space or line end.
uint8_t CharTable::classifyAstral(char32_t cp) const {
  if (std::find(acceptedAstral_.begin(), acceptedAstral_.end(), cp) != acceptedAstral_.end())
    return cWord;
  uint8_t f = uni::flags(cp);
  uint8_t k = 0;
  if (f & uni::kLetter) k |= cWord;
  if (numeric_ && (f & uni::kDigit)) k |= cWord;
  if (f & uni::kMark) k |= cMark;
  if (uni::isIdeograph(cp)) k |= cWord | cIdeo;
  if (!k && std::find(embeddedAstral_.begin(), embeddedAstral_.end(), cp) != embeddedAstral_.end())
    k = cEmbed;
  return k;
}

static void mergeInto(std::vector<std::pair<size_t, size_t>>& v) {
  // Sorts, drops empty spans, and merges overlapping or touching ones: (5,9), (2,6), (9,12) become
  // (2,12).
  std::sort(v.begin(), v.end());
  size_t w = 0;
  for (size_t r = 0; r < v.size(); ++r) {
    if (v[r].first >= v[r].second) continue;
    if (w && v[r].first <= v[w - 1].second)
      v[w - 1].second = std::max(v[w - 1].second, v[r].second);
    else
      v[w++] = v[r];
  }
  v.resize(w);
}

// Outermost matched pairs of `open`/`close` as [open, close] spans; an opening
// mark without its closing one stays text.
static void matchedSpans(const char16_t* s, size_t n, char16_t open, char16_t close,
                         std::vector<std::pair<size_t, size_t>>& out) {
  std::vector<size_t> opens;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == open) {
      // Opens stack up; a close with none open is ignored and an open never closed yields nothing.
      // In a[b[c]d] the spans (3,6) and (1,8) merge to (1,8).
      opens.push_back(i);
    } else if (s[i] == close && !opens.empty()) {
      size_t o = opens.back();
      opens.pop_back();
      out.emplace_back(o, i + 1);
    }
  }
  // Nested pairs fold into their outer pair.
  mergeInto(out);
}

void Scanner::computeSkips(const char16_t* s, size_t n, const ScanOptions& opt) {
  skips_.clear();
  if (!opt.inBracketsOnly && !opt.notInBrackets && !opt.notInBraces) return;
  std::vector<std::pair<size_t, size_t>> brackets, braces;
  if (opt.inBracketsOnly || opt.notInBrackets) matchedSpans(s, n, u'[', u']', brackets);
  if (opt.notInBraces) matchedSpans(s, n, u'{', u'}', braces);
  if (opt.inBracketsOnly) {
    // Everything outside the brackets is skipped, and the marks themselves.
    size_t pos = 0;
    for (auto [a, b] : brackets) {
      // Each gap up to and including an opening mark is skipped, then pos moves to the closing
      // mark: in ab[cd]efgh the skips are (0,3) and (5,10), keeping cd.
      if (a + 1 > pos) skips_.emplace_back(pos, a + 1);
      pos = std::max(pos, b - 1);
    }
    if (pos < n) skips_.emplace_back(pos, n);
  }
  if (opt.notInBrackets) skips_.insert(skips_.end(), brackets.begin(), brackets.end());
  if (opt.notInBraces) skips_.insert(skips_.end(), braces.begin(), braces.end());
  mergeInto(skips_);
}

bool Scanner::isInitialOrTitle(const char16_t* token, size_t length) {
  // A single letter, or a single astral letter as a surrogate pair, counts as an initial.
  if (length == 1) return uni::isLetter(token[0]);
  if (length == 2 && uni::isSurrogate(token[0])) {
    unsigned units;
    return uni::isLetter(uni::decodeAt(token, length, 0, units));
  }
  if (length > 6) return false;
  // First letters of the titles below: most words are out at once.
  constexpr uint32_t kFirst = (1u << ('M' - 'A')) | (1u << ('D' - 'A')) | (1u << ('P' - 'A')) |
                              (1u << ('S' - 'A')) | (1u << ('J' - 'A')) | (1u << ('R' - 'A')) |
                              (1u << ('H' - 'A')) | (1u << ('G' - 'A')) | (1u << ('C' - 'A')) |
                              (1u << ('L' - 'A')) | (1u << ('V' - 'A')) | (1u << ('F' - 'A'));
  char16_t f = token[0];
  if (f >= u'a' && f <= u'z') f = char16_t(f - 32);
  // The first-letter bit set rejects most words before the uppercase copy: Dog passes it but
  // matches no title, while dr becomes DR and matches.
  if (f < u'A' || f > u'Z' || !(kFirst & (1u << (f - u'A')))) return false;
  char up[7] = {0};
  for (size_t i = 0; i < length; ++i) {
    char16_t c = token[i];
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    if (c < u'A' || c > u'Z') return false;
    up[i] = char(c);
  }
  static const std::string_view kTitles[] = {
      "MR",  "MRS", "MS", "MESSRS", "DR",   "PROF", "SR",  "JR",  "ST", "MT",  "REV", "HON",
      "GEN", "COL", "LT", "SGT",    "CAPT", "GOV",  "SEN", "REP", "VS", "FIG", "VOL", "CF"};
  const std::string_view word(up, length);
  for (std::string_view t : kTitles)
    if (t == word) return true;
  return false;
}

}  // namespace vx::twc
