/*
 * Extracts and counts delimited fields by 1-based positions, turning them into QString's 0-based
 * indexes only in posEx and the counting loop. twGetToken counts the fields before walking to
 * field n. twGetTokenAtPosSeq keeps no state of its own: the caller carries position and index
 * from one call to the next.
 */
#include "services/Tokens.h"

#include <stdexcept>

namespace vx {
namespace {

// 1-based position of `sub` in `text` from `offset` on; 0 when not found, when sub
// is empty or when offset lies outside the text.
int posEx(const QString& sub, const QString& text, int offset) {
  if (sub.isEmpty() || offset < 1 || offset > text.size()) return 0;
  // indexOf gives -1 when the text is not found, so the result becomes 0; offset 3 searches from
  // index 2.
  return static_cast<int>(text.indexOf(sub, offset - 1)) + 1;
}

}  // namespace

int twCountChar(const QString& text, QChar delimiter, int start) {
  if (start == 0) {
    start = static_cast<int>(text.indexOf(delimiter)) + 1;
    if (start == 0) return 0;
  }
  int count = 1;
  // Position start (1-based) is index start, so the loop begins just after the occurrence already
  // counted: "a,b,c" gives start 2 and count 1, then index 3 adds 1.
  for (qsizetype i = std::max(start, 0); i < text.size(); ++i)
    if (text[i] == delimiter) ++count;
  return count;
}

int twCountSubString(const QString& text, const QString& delimiter, int start) {
  if (delimiter.size() == 1) return twCountChar(text, delimiter[0], start);
  if (start == 0) start = posEx(delimiter, text, 1);
  int count = 0;
  while (start != 0) {
    ++count;
    // Searching again from the next character, not from past the delimiter, lets occurrences
    // overlap.
    start = posEx(delimiter, text, start + 1);
  }
  return count;
}

int twGetTokenCountStr(const QString& text, const QString& delimiter, int start) {
  return text.isEmpty() ? 0 : twCountSubString(text, delimiter, start) + 1;
}

int twGetTokenCount(const QString& text, QChar delimiter, int start) {
  return text.isEmpty() ? 0 : twCountChar(text, delimiter, start) + 1;
}

QString twGetToken(const QString& text, unsigned n, const QString& delimiter,
                   const QString& defaultValue) {
  QString result;
  int p = posEx(delimiter, text, 1);
  if (n == 0) {
    // no field 0
  } else if (p == 0) {
    if (n == 1) result = text;
  } else if (n == 1) {
    result = text.left(p - 1);
  } else if (static_cast<unsigned>(twGetTokenCountStr(text, delimiter, p)) >= n) {
    unsigned i = 1;
    int start = 0;
    while (i < n && p != 0) {
      start = p + static_cast<int>(delimiter.size());
      p = posEx(delimiter, text, start);
      ++i;
    }
    // Example: "a;b;c" with n 3 gives p 2, then start 3 and p 4, then start 5 and p 0, so the
    // field is text.mid(4), "c".
    if (i == n) result = p == 0 ? text.mid(start - 1) : text.mid(start - 1, p - start);
  }
  return result.isEmpty() ? defaultValue : result;
}

QString twGetTokenAtPosSeq(const QString& text, int& position, int& index, const QString& delimiter,
                           quint8 delimiterLength, const QString& defaultValue) {
  if (position == 0) throw std::runtime_error("Invalid starting position (twGetTokenAtPosSeq)");
  QString result;
  const int p = posEx(delimiter, text, position);
  bool ends;
  if (p == 0 && position == 1) {
    if (index == 1) result = text;
    ends = true;
  } else if (index == 1) {
    if (p > 1) result = text.left(p - 1);
    ends = false;
  } else if (p == 0) {
    result = text.mid(position - 1);
    ends = true;
  } else {
    result = text.mid(position - 1, p - position);
    ends = false;
  }
  if (ends) {
    position = 0;
  } else {
    // The step is the caller's delimiterLength, not delimiter.size(). For "a;b", the first call
    // returns "a" and moves position to 3; the second returns "b" and sets position to 0.
    position = p + delimiterLength;
    ++index;
  }
  return result.isEmpty() ? defaultValue : result;
}

}  // namespace vx
