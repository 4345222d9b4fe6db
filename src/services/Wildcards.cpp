#include "services/Wildcards.h"

namespace vx {
namespace {

inline bool matchesOne(char16_t pattern, char16_t text) {
  switch (pattern) {
    case u'?':
      return true;
    case u'#':
      return (text >= u'0' && text <= u'9') || text == u'#';
    default:
      return pattern == text;
  }
}

QStringView zeroTerminated(const char16_t* s) {
  if (!s) return {};
  qsizetype n = 0;
  while (s[n]) ++n;
  return QStringView(s, n);
}

}  // namespace

bool MatchWildcard(QStringView pattern, QStringView text) {
  // Greedy match with a return to the last "*": the segments between stars are
  // taken at their earliest place, which finds a match whenever one exists.
  qsizetype p = 0;
  qsizetype t = 0;
  qsizetype star = -1;
  qsizetype resume = 0;
  const qsizetype pn = pattern.size();
  const qsizetype tn = text.size();
  while (t < tn) {
    if (p < pn && pattern[p] == u'*') {
      star = p++;
      resume = t;
    } else if (p < pn && matchesOne(pattern[p].unicode(), text[t].unicode())) {
      ++p;
      ++t;
    } else if (star >= 0) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pn && pattern[p] == u'*') ++p;
  return p == pn;
}

bool MatchWildcard(const char16_t* pattern, const char16_t* text) {
  return MatchWildcard(zeroTerminated(pattern), zeroTerminated(text));
}

bool MatchWildcardStr(const QString& pattern, const QString& text) {
  return MatchWildcard(QStringView(pattern), QStringView(text));
}

}  // namespace vx
