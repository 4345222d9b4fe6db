/*
 * Converts UTF-16 text to UTF-8 with a map from each byte back to its UTF-16 offset, and wraps
 * PCRE2 compiling and matching behind Regex. compile turns the pattern into UTF-8, compiles it in
 * UTF and Unicode-property mode, and attaches one match context that carries match, depth and heap
 * limits. forEachMatch and matchesWhole both run with that context and skip PCRE2's UTF validity
 * check, so the subject must already be valid UTF-8, such as the bytes built by Utf8Text::assign.
 * Byte offsets reported by forEachMatch map back to UTF-16 through unitAt.
 */
#include "Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "Unicode.h"

namespace vx::twc {

void Utf8Text::assign(U16View s) {
  bytes.clear();
  unitAt.clear();
  // Reserves roughly 1.25 bytes per UTF-16 unit, plus one extra slot in unitAt for the end
  // sentinel.
  bytes.reserve(s.size() + s.size() / 4);
  unitAt.reserve(s.size() + s.size() / 4 + 1);
  for (size_t i = 0; i < s.size();) {
    unsigned units;
    char32_t cp = uni::decodeAt(s.data(), s.size(), i, units);
    char buf[4];
    size_t n;
    if (cp < 0x80) {
      buf[0] = char(cp);
      n = 1;
    } else if (cp < 0x800) {
      buf[0] = char(0xC0 | (cp >> 6));
      buf[1] = char(0x80 | (cp & 0x3F));
      n = 2;
    } else if (cp < 0x10000) {
      buf[0] = char(0xE0 | (cp >> 12));
      buf[1] = char(0x80 | ((cp >> 6) & 0x3F));
      buf[2] = char(0x80 | (cp & 0x3F));
      n = 3;
    } else {
      buf[0] = char(0xF0 | (cp >> 18));
      buf[1] = char(0x80 | ((cp >> 12) & 0x3F));
      buf[2] = char(0x80 | ((cp >> 6) & 0x3F));
      buf[3] = char(0x80 | (cp & 0x3F));
      n = 4;
    }
    for (size_t k = 0; k < n; ++k) {
      bytes.push_back(buf[k]);
      // Every byte of a character records the UTF-16 offset where that character starts. For
      // example, "é" at unit 3 gives two bytes that both map to 3.
      unitAt.push_back(uint32_t(i));
    }
    i += units;
  }
  // The end sentinel lets a match end equal to bytes.size() map to the text length, which keeps
  // unitAt one longer than bytes.
  unitAt.push_back(uint32_t(s.size()));
}

// Owns the compiled pattern and the match context, and frees both when the Regex is destroyed.
struct Regex::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_context* mctx = nullptr;
  ~Impl() {
    if (mctx) pcre2_match_context_free(mctx);
    if (code) pcre2_code_free(code);
  }
};

Regex::~Regex() = default;

std::unique_ptr<Regex> Regex::compile(U16View pattern, bool caseless, U16& error) {
  // The limit counts UTF-16 units of the pattern, before conversion.
  if (pattern.size() > kMaxPatternLength) {
    error = u"Regular expression too long";
    return nullptr;
  }
  std::string p = toUtf8(pattern);
  // PCRE2_NEVER_BACKSLASH_C rejects \C, which could match part of a UTF-8 character. UCP makes \w,
  // \d and \b follow Unicode properties.
  uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_NEVER_BACKSLASH_C;
  if (caseless) options |= PCRE2_CASELESS;
  pcre2_compile_context* cctx = pcre2_compile_context_create(nullptr);
  pcre2_set_parens_nest_limit(cctx, 64);
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), options, &code,
                                 &offset, cctx);
  pcre2_compile_context_free(cctx);
  if (!re) {
    PCRE2_UCHAR msg[256];
    pcre2_get_error_message(code, msg, sizeof msg);
    // PCRE2 reports the offset in code units of the compiled string, so this is a byte offset into
    // the UTF-8 pattern, not a UTF-16 offset.
    error = fromUtf8(reinterpret_cast<const char*>(msg)) + u" at offset " +
            fromAscii(std::to_string(offset));
    return nullptr;
  }
  std::unique_ptr<Regex> r(new Regex);
  r->impl_ = std::make_unique<Impl>();
  r->impl_->code = re;
  r->impl_->mctx = pcre2_match_context_create(nullptr);
  // When any of these limits is exceeded, pcre2_match returns a negative code, which forEachMatch
  // turns into an error. The heap limit is 64 MiB, given in KiB.
  pcre2_set_match_limit(r->impl_->mctx, 1000000);
  pcre2_set_depth_limit(r->impl_->mctx, 10000);
  pcre2_set_heap_limit(r->impl_->mctx, 64 * 1024);  // KiB
  return r;
}

bool Regex::forEachMatch(const std::string& s, const std::function<void(size_t, size_t)>& f,
                         U16& error) const {
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  size_t pos = 0;
  bool ok = true;
  // Using <= lets an empty match at the very end of the subject be tried.
  while (pos <= s.size()) {
    int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), pos,
                         PCRE2_NO_UTF_CHECK, md, impl_->mctx);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) {
      PCRE2_UCHAR msg[256];
      pcre2_get_error_message(rc, msg, sizeof msg);
      error = fromUtf8(reinterpret_cast<const char*>(msg));
      ok = false;
      break;
    }
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    size_t a = ov[0], b = ov[1];
    if (b < a) break;  // \K tricks can report an end before the start
    if (b > a) {
      f(a, b);
      // The next search starts at this match's end, so reported matches never overlap.
      pos = b;
    } else {
      // Empty match: step over one whole character.
      pos = a + 1;
      while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
    }
  }
  pcre2_match_data_free(md);
  return ok;
}

bool Regex::matchesWhole(const std::string& s) const {
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), 0,
                       PCRE2_NO_UTF_CHECK | PCRE2_ANCHORED | PCRE2_ENDANCHORED, md, impl_->mctx);
  pcre2_match_data_free(md);
  // Any negative code, including an exceeded budget, reads as no match.
  return rc >= 0;
}

}  // namespace vx::twc
