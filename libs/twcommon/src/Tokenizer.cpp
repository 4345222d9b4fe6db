#include "Tokenizer.h"

#include <algorithm>

namespace vx::twc {

CharTable::CharTable() { build(U16View(), U16View(), false); }

static bool isSpaceChar(char32_t c) {
  return c == u' ' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF ||
         c == 0;
}

void CharTable::build(U16View accepted, U16View embedded, bool numeric) {
  numeric_ = numeric;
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
    if (!(cls_[cp] & cWord)) cls_[cp] = uint8_t((cls_[cp] & cSentEnd) | cEmbed);
    if (cp == u'\'') mapApostrophe_ = true;
  });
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
}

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
