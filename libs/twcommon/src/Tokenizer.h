// One pass over a document: tokens, paragraphs (lines) and sentences.
//
// Tokens are runs of word characters: letters and combining marks of every
// script, decimal digits when numbers are processed, and the accepted
// characters. Embedded characters stay inside a token only when a word
// character follows them. Soft hyphens and zero-width joiners inside a word
// are dropped from its text. A Han ideograph is a token of its own. Runs
// longer than kMaxTokenLength code units are dropped and take no position.
//
// Paragraph N is line N (CR LF, CR, LF, NEL, U+2028, U+2029 end a line).
// Sentences end at ".", "!", "?" and the line end; a period does not end one
// between digits (3.14), before a word character (example.com), after a
// single letter (J.) or a title (Dr.), or before a lower-case letter
// (approx. the). A sentence gets a number only when it holds a token.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Text.h"
#include "Unicode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::twc {

constexpr size_t kMaxTokenLength = 255;

enum CharClass : uint8_t {
  cWord = 1,
  cEmbed = 2,
  cMark = 4,
  cIgnorable = 8,
  cLineEnd = 16,
  cSentEnd = 32,
  cIdeo = 64,
  cSpace = 128,
};

class CharTable {
 public:
  CharTable();
  void build(U16View accepted, U16View embedded, bool numeric);

  uint8_t classify(char32_t cp) const {
    if (cp < 0x10000) return cls_[cp];
    return classifyAstral(cp);
  }
  const uint8_t* bmp() const { return cls_.data(); }
  bool mapsApostrophe() const { return mapApostrophe_; }
  // A closing quote or bracket is a word character, so where a sentence ends
  // decides where the next token starts.
  bool closingIsWord() const { return closingIsWord_; }
  // For plain ASCII text: 1 word character, 2 embedded, 0 anything else;
  // null when some ASCII character needs the full rules.
  const uint8_t* asciiRuns() const { return asciiRuns_ ? asciiRun_ : nullptr; }
  // The same as bit sets over the low and high nibble, for byte shuffles.
  const uint8_t* asciiNibbles() const { return asciiNibbles_; }
  // Bit sets for asciiMasks(); null when the blank is not a plain separator
  // or the processor lacks the shuffles.
  const uint8_t* asciiSets() const { return asciiSetsOk_ ? asciiSets_ : nullptr; }

 private:
  uint8_t classifyAstral(char32_t cp) const;
  std::vector<uint8_t> cls_;
  std::vector<char32_t> acceptedAstral_, embeddedAstral_;
  bool numeric_ = false;
  bool mapApostrophe_ = false;
  bool closingIsWord_ = false;
  bool asciiRuns_ = false;
  uint8_t asciiRun_[128] = {};
  uint8_t asciiNibbles_[64] = {};  // word by low, word by high, run by low, run by high
  bool asciiSetsOk_ = false;
  uint8_t asciiSets_[80] = {};  // word, embedded, blank, stop by low nibble; all by high nibble
};

// Classes of 64 code units of plain ASCII, bit k for unit k: exactly a word
// character, exactly an embedded one, a blank (a space or a character of no
// class: between tokens they only matter to sentence spans), and a character
// that ends a token and joins none (no word, mark, embedded or ignorable
// class). Units outside ASCII are in none of them.
struct AsciiMasks {
  uint64_t word, embed, blank, stop;
};
void asciiMasks(const char16_t* s, const uint8_t* sets, AsciiMasks& m);

struct ScanOptions {
  bool inBracketsOnly = false;
  bool notInBrackets = false;
  bool notInBraces = false;
  bool wantSentenceSpans = false;
};

struct ScanStats {
  uint32_t sentences = 0;
  uint32_t paragraphsNotEmpty = 0;
  uint32_t lines = 0;
  // 0-based [start, end) of every numbered sentence, when asked for.
  std::vector<std::pair<uint32_t, uint32_t>> sentenceSpans;
};

// Counts the tokens of a text in plain ASCII, where a token is a run of word
// and embedded characters holding a word character; false when the text is
// not plain ASCII or holds a run too long to be a token.
bool countAsciiTokens(const char16_t* s, size_t n, const CharTable& table, size_t& tokens);

class Scanner {
 public:
  explicit Scanner(const CharTable& table) : table_(table) {}

  // Calls sink(start, end, paragraph, sentence, text) for every token;
  // start and end are 0-based code-unit offsets, end exclusive.
  template <class Sink>
  void scan(const char16_t* s, size_t n, const ScanOptions& opt, Sink&& sink, ScanStats& st) {
    scanImpl<false>(s, n, opt, sink, st);
  }

  // The number of tokens scan() finds, without their texts, sentences or
  // paragraphs: the count the program reads after every document.
  size_t count(const char16_t* s, size_t n, const ScanOptions& opt) {
    if (table_.asciiRuns() && !opt.inBracketsOnly && !opt.notInBrackets && !opt.notInBraces) {
      size_t tokens;
      if (countAsciiTokens(s, n, table_, tokens)) return tokens;
    }
    size_t tokens = 0;
    ScanStats st;
    auto sink = [&](auto...) { ++tokens; };
    scanImpl<true>(s, n, opt, sink, st);
    return tokens;
  }

 private:
  void computeSkips(const char16_t* s, size_t n, const ScanOptions& opt);
  // A single letter (J.) or a title (Dr.) before a period.
  static bool isInitialOrTitle(const char16_t* token, size_t length);
  template <bool kCountOnly, class Sink>
  void scanImpl(const char16_t* s, size_t n, const ScanOptions& opt, Sink& sink, ScanStats& st);

 public:
  static bool isClosing(char16_t c) {
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'}' || c == 0x00BB ||
           c == 0x201D || c == 0x2019;
  }

 private:
  // The end of the run of ASCII letters (word characters under every
  // setting) from `i`, eight code units at a time, so that the length of a
  // word costs no mispredicted branch; at most `limit`.
  static size_t skipAsciiLetters(const char16_t* s, size_t i, size_t limit) {
#if defined(__SSE2__)
    const __m128i bit5 = _mm_set1_epi16(0x20), a = _mm_set1_epi16(u'a');
    const __m128i below = _mm_set1_epi16(26), minus = _mm_set1_epi16(-1);
    while (i + 8 <= limit) {
      // (c | 0x20) - 'a' is in 0..25 exactly for the ASCII letters.
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i x = _mm_sub_epi16(_mm_or_si128(c, bit5), a);
      const __m128i letter = _mm_and_si128(_mm_cmplt_epi16(x, below), _mm_cmpgt_epi16(x, minus));
      const unsigned mask = unsigned(_mm_movemask_epi8(letter));
      if (mask != 0xFFFF) return i + unsigned(__builtin_ctz(~mask)) / 2;
      i += 8;
    }
#endif
    return i;
  }

  // Tokens of plain ASCII text from `i` on, found 64 code units at a time
  // from bit masks: the branches of the full rules mispredict at almost
  // every word. Only tokens whose end is certain without the full rules are
  // reported (followed by a blank or a stop character); returns the
  // position after the last one, `i` when there was none.
  template <class Emit>
  static size_t asciiTokens(const char16_t* s, size_t n, size_t i, const uint8_t* sets,
                            Emit& emit) {
    for (;;) {
      const char16_t* p = s + i;
      char16_t tail[64];
      if (n - i < 64) {
        // Beyond the text: a unit outside ASCII, which holds back the last token.
        std::char_traits<char16_t>::copy(tail, p, n - i);
        std::char_traits<char16_t>::assign(tail + (n - i), 64 - (n - i), char16_t(0x80));
        p = tail;
      }
      AsciiMasks m;
      asciiMasks(p, sets, m);
      const uint64_t other = ~(m.word | m.embed | m.blank);
      // Up to the first other unit; a run may end there only at a stop.
      uint64_t endOk;
      if (other) {
        const unsigned r = unsigned(__builtin_ctzll(other));
        endOk = ((1ull << r) - 1) | (m.stop & (1ull << r));
      } else {
        endOk = ~0ull;
      }
      const uint64_t word = m.word & endOk, embed = m.embed & endOk, run = word | embed;
      unsigned next = 0;
      // Most often every run of embedded characters lies between word
      // characters: then the tokens are the runs, found without a chain of
      // dependent scans.
      const uint64_t afterWord = embed & (word << 1);
      const uint64_t landing = (embed + afterWord) & ~embed;
      if ((embed & ~(embed << 1)) == afterWord && (landing & ~word) == 0) {
        uint64_t starts = run & ~(run << 1);
        uint64_t ends = ((run & ~(run >> 1)) << 1) & endOk;  // the unit after each token
        if (ends) {
          do {
            const unsigned a = unsigned(__builtin_ctzll(starts));
            next = unsigned(__builtin_ctzll(ends));
            emit(i + a, i + next);
            starts &= starts - 1;
            ends &= ends - 1;
          } while (ends);
        }
        if (!next || other) return i + next;
        i += next;
        continue;
      }
      uint64_t words = word;
      while (words) {
        const unsigned a = unsigned(__builtin_ctzll(words));
        const uint64_t after = ~run & (~0ull << a);
        if (!after) break;
        const unsigned e = unsigned(__builtin_ctzll(after));
        if (!((endOk >> e) & 1)) break;
        // Embedded characters after the last word character stay out.
        const unsigned end = 64 - unsigned(__builtin_clzll(m.word & ((1ull << e) - 1)));
        emit(i + a, i + end);
        next = e;
        words &= ~0ull << e;
      }
      // A window that ended at another unit has nothing more before it.
      if (!next || other) return i + next;
      i += next;
    }
  }

  const CharTable& table_;
  std::vector<std::pair<size_t, size_t>> skips_;
  std::u16string buf_;
};

template <bool kCountOnly, class Sink>
void Scanner::scanImpl(const char16_t* s, size_t n, const ScanOptions& opt, Sink& sink,
                       ScanStats& st) {
  constexpr size_t npos = size_t(-1);
  const uint8_t* cls = table_.bmp();
  const bool mapApos = table_.mapsApostrophe();
  const bool blankSeparates = !(cls[u' '] & cWord);
  computeSkips(s, n, opt);
  size_t skipIdx = 0;
  size_t nextSkip = skips_.empty() ? npos : skips_[0].first;

  uint32_t para = 1, sent = 0;
  bool sentOpen = false, paraHasToken = false;
  size_t spanStart = npos, lastNonSpace = 0;
  size_t lastTokStart = 0, lastTokEnd = npos;
  st.lines = n ? 1 : 0;

  auto classAt = [&](size_t i, unsigned& units, char32_t& cp) -> uint8_t {
    char16_t c = s[i];
    if (!uni::isSurrogate(c)) {
      units = 1;
      cp = c;
      return cls[c];
    }
    cp = uni::decodeAt(s, n, i, units);
    return cp == 0xFFFD ? 0 : table_.classify(cp);
  };
  auto closeSentence = [&](size_t end) {
    if (sentOpen && opt.wantSentenceSpans && spanStart != npos && end > spanStart)
      st.sentenceSpans.emplace_back(uint32_t(spanStart), uint32_t(end));
    sentOpen = false;
    spanStart = npos;
  };
  auto lineEnd = [&]() {
    closeSentence(lastNonSpace);
    ++para;
    ++st.lines;
    paraHasToken = false;
    lastTokEnd = npos;
  };
  auto isLineEndAt = [&](size_t k) {
    char16_t c = s[k];
    if (c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
    return c == u'\n' && !(k > 0 && s[k - 1] == u'\r');
  };

  const uint8_t* asciiSets =
      !kCountOnly && !opt.wantSentenceSpans && skips_.empty() ? table_.asciiSets() : nullptr;
  // Both paths report a token here; inlined, as the sink is.
  auto emit = [&](size_t start, size_t end, U16View form) __attribute__((always_inline)) {
    if (!sentOpen) {
      sentOpen = true;
      ++sent;
      ++st.sentences;
    }
    if (!paraHasToken) {
      paraHasToken = true;
      ++st.paragraphsNotEmpty;
    }
    sink(uint32_t(start), uint32_t(end), para, sent, form);
    lastTokStart = start;
    lastTokEnd = end;
  };
  auto emitAscii = [&](size_t start, size_t end) __attribute__((always_inline)) {
    emit(start, end, U16View(s + start, end - start));
  };

  size_t i = 0;
  while (i < n) {
    if constexpr (!kCountOnly) {
      // Without sentence spans, the blanks and embedded characters between
      // tokens change nothing the shortcut would have to keep.
      if (asciiSets && s[i] < 0x80 && !(cls[s[i]] & (cSentEnd | cLineEnd))) {
        const size_t from = i;
        i = asciiTokens(s, n, i, asciiSets, emitAscii);
        if (i != from) continue;
      }
    }
    if (i == nextSkip) {
      size_t e = skips_[skipIdx].second;
      for (size_t k = i; k < e; ++k)
        if (isLineEndAt(k)) lineEnd();
      i = e;
      ++skipIdx;
      nextSkip = skipIdx < skips_.size() ? skips_[skipIdx].first : npos;
      continue;
    }
    if (s[i] == u' ' && blankSeparates) {  // the most frequent separator by far
      ++i;
      continue;
    }
    unsigned units;
    char32_t cp;
    uint8_t c0 = classAt(i, units, cp);
    if (c0 & cWord) {
      const size_t start = i;
      const size_t limit = nextSkip == npos ? n : nextSkip;
      // The token's text is the source slice unless a soft hyphen or joiner
      // must be dropped or a typographic apostrophe mapped.
      bool filtered = mapApos && s[i] == 0x2019;
      i += units;
      if (c0 & cIdeo) {
        while (i < limit) {
          unsigned u2;
          char32_t cp2;
          if (!(classAt(i, u2, cp2) & cMark)) break;
          i += u2;
        }
      } else {
        while (i < limit) {
          i = skipAsciiLetters(s, i, limit);
          if (i == limit) break;
          const char16_t c = s[i];
          if (c < 0x80 && (cls[c] & cWord)) {  // the common case: a plain letter
            ++i;
            continue;
          }
          uint8_t k;
          unsigned u2 = 1;
          if (!uni::isSurrogate(c)) {
            k = cls[c];
          } else {
            char32_t cp2;
            k = classAt(i, u2, cp2);
          }
          if ((k & (cWord | cMark)) && !(k & cIdeo)) {
            if (c == 0x2019 && mapApos) filtered = true;
            i += u2;
            continue;
          }
          if (!(k & (cEmbed | cIgnorable))) break;
          size_t j = i;
          bool follows = false, dropped = false;
          while (j < limit) {
            unsigned uj;
            char32_t cpj;
            uint8_t cj = classAt(j, uj, cpj);
            if ((cj & cWord) && !(cj & cIdeo)) {
              follows = true;
              break;
            }
            if (!(cj & (cEmbed | cIgnorable))) break;
            if ((cj & cIgnorable) || (s[j] == 0x2019 && mapApos)) dropped = true;
            j += uj;
          }
          if (!follows) break;
          filtered |= dropped;
          i = j;
        }
      }
      if constexpr (kCountOnly) {
        size_t length = i - start;
        if (filtered && length > kMaxTokenLength)
          for (size_t k = start; k < i; ++k)
            if (s[k] == 0xAD || s[k] == 0x200C || s[k] == 0x200D || s[k] == 0x2060) --length;
        if (length <= kMaxTokenLength) {
          sink();
          lastTokStart = start;
          lastTokEnd = i;
        } else {
          lastTokEnd = npos;
        }
        continue;
      }
      if (spanStart == npos) spanStart = start;
      lastNonSpace = i;
      U16View form(s + start, i - start);
      if (filtered) {
        buf_.clear();
        for (size_t k = start; k < i; ++k) {
          char16_t c = s[k];
          if (c == 0x2019 && mapApos) c = u'\'';
          if (c == 0xAD || c == 0x200C || c == 0x200D || c == 0x2060) continue;
          buf_.push_back(c);
        }
        form = U16View(buf_);
      }
      if (form.size() <= kMaxTokenLength) {
        emit(start, i, form);
      } else {
        lastTokEnd = npos;
      }
      continue;
    }
    if (c0 & cLineEnd) {
      if (isLineEndAt(i)) lineEnd();
      ++i;
      continue;
    }
    if (c0 & cSentEnd) {
      if constexpr (kCountOnly) {
        // Where the sentence ends matters to the count only when a closing
        // mark after it could start a token.
        if (!table_.closingIsWord()) {
          ++i;
          lastTokEnd = npos;
          continue;
        }
      }
      const size_t limit = nextSkip == npos ? n : nextSkip;
      size_t p = i, q = i;
      bool bangOrQuestion = false;
      while (q < limit && (s[q] == u'.' || s[q] == u'!' || s[q] == u'?')) {
        if (s[q] != u'.') bangOrQuestion = true;
        ++q;
      }
      if (q == p) q = p + 1;  // a sentence end of another script
      bool end = true;
      if (!bangOrQuestion) {
        char32_t before = 0, after = 0;
        if (p > 0) {
          size_t b = p - 1;
          if (uni::isLowSurrogate(s[b]) && b > 0) --b;
          unsigned ub;
          before = uni::decodeAt(s, n, b, ub);
        }
        unsigned ua = 0;
        if (q < n) after = uni::decodeAt(s, n, q, ua);
        if (q - p == 1 && uni::isDigit(before) && uni::isDigit(after)) {
          end = false;
        } else if (q < limit && (table_.classify(after) & cWord)) {
          end = false;
        } else if (q - p == 1 && lastTokEnd == p &&
                   isInitialOrTitle(s + lastTokStart, lastTokEnd - lastTokStart)) {
          end = false;
        } else {
          size_t r = q;
          while (r < n && (s[r] == u' ' || s[r] == u'\t' || s[r] == 0xA0 || isClosing(s[r]))) ++r;
          if (r < n) {
            unsigned ur;
            char32_t next = uni::decodeAt(s, n, r, ur);
            if (uni::flags(next) & uni::kLower) end = false;
          }
        }
      }
      if (spanStart == npos) spanStart = p;
      if (end) {
        size_t e = q;
        while (e < limit && isClosing(s[e])) ++e;
        lastNonSpace = e;
        closeSentence(e);
        i = e;
      } else {
        lastNonSpace = q;
        i = q;
      }
      lastTokEnd = npos;
      continue;
    }
    if (!(c0 & cSpace) && c0 != cIgnorable) {
      if (spanStart == npos) spanStart = i;
      lastNonSpace = i + units;
    }
    i += units;
  }
  closeSentence(lastNonSpace);
}

}  // namespace vx::twc
