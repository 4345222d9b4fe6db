/*
 * Cuts the contexts around a hit by sentence ends, delimiters, word windows and paragraph marks,
 * and locates a phrase in a document by its word characters only. The sentence cuts scan a copy
 * padded with one blank, so an end's following text can be read at the last character. They then
 * check for a false end on the unpadded text, with the same 1-based position.
 */
#include "kwic/KwicTrim.h"

#include "services/StringRoutines.h"

namespace vx {
namespace {

bool isLetter(QChar c) { return c.isLetter(); }

QString crLfToBlank(QString text) {
  return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// A true end at 1-based `p`: an end character followed by `follow`.
bool isEndAt(const QString& padded, const QString& original, qsizetype p, const QString& ends,
             const QString& follow, bool caseSensitive) {
  // The character at 1-based p is padded[p - 1]; the follow text is compared right after it.
  if (!ends.contains(padded[p - 1])) return false;
  if (!follow.isEmpty() && QStringView(padded).mid(p, follow.size()) != follow) return false;
  return !IsFalseSentenceEnd(original, int(p), caseSensitive);
}

}  // namespace

bool IsFalseSentenceEnd(const QString& text, int p, bool caseSensitive) {
  if (p < 1 || p > text.size()) return false;
  // Two blanks of padding let p + 1 and p + 2 be read at the end of the text.
  const QString t = text + QStringLiteral("  ");
  const auto at = [&t](qsizetype position) { return t[position - 1]; };
  if (at(p) != u'.') return false;
  // In "J. Smith" (p = 2) the J stands alone, so this is a false end. In "Dr. X" the r follows a
  // letter, so the point counts as an end.
  if (p >= 2 && isLetter(at(p - 1)) && (p < 3 || !isLetter(at(p - 2)))) return true;
  if (at(p + 1) == u' ' && !caseSensitive) {
    const QChar next = at(p + 2);
    // A character whose upper case differs is lower case; a point that ends the text meets a
    // padding blank and never passes.
    if (next.toUpper() != next) return true;
  }
  return false;
}

QString KeepAfterLastSentenceEnd(const QString& text, const QString& ends, const QString& follow,
                                 bool caseSensitive) {
  const QString padded = text + u' ';
  for (qsizetype p = text.size(); p >= 1; --p)
    if (isEndAt(padded, text, p, ends, follow, caseSensitive)) return TrimBlanks(text.mid(p));
  return TrimBlanks(text);
}

QString KeepBeforeFirstSentenceEnd(const QString& text, const QString& ends, const QString& follow,
                                   bool caseSensitive) {
  const QString padded = text + u' ';
  for (qsizetype p = 1; p < text.size(); ++p)
    if (isEndAt(padded, text, p, ends, follow, caseSensitive))
      return TrimBlanks(text.left(follow.isEmpty() ? p - 1 : p));
  return TrimBlanks(text);
}

QString KeepAfterLastDelimiter(const QString& text, const QString& delimiters) {
  qsizetype last = -1;
  for (qsizetype i = text.size() - 1; i >= 0 && last < 0; --i)
    if (delimiters.contains(text[i])) last = i;
  return TrimBlanks(text.mid(last + 1));
}

QString KeepBeforeFirstDelimiter(const QString& text, const QString& delimiters) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i)
    if (delimiters.contains(text[i])) return TrimBlanks(text.left(i + 1));
  return TrimBlanks(text);
}

QString KeepFirstWords(const QString& text, int n) {
  int ended = 0;
  for (qsizetype i = 1; i < text.size(); ++i) {
    // For "the red car goes" with n = 2, words end at indices 3 and 7, giving "the red".
    if (!isLetter(text[i]) && isLetter(text[i - 1]) && ++ended >= n)
      return crLfToBlank(TrimBlanks(text.left(i)));
  }
  QString whole = text;
  // With fewer than n words, one trailing non-letter is dropped.
  if (!whole.isEmpty() && !isLetter(whole.back())) whole.chop(1);
  return crLfToBlank(TrimBlanks(whole));
}

QString KeepLastWords(const QString& text, int n) {
  int started = 0;
  for (qsizetype i = text.size() - 2; i >= 0; --i) {
    // A word is counted where a non-letter precedes a letter, so a word that starts the text is
    // never counted, and the whole text is returned instead.
    if (!isLetter(text[i]) && isLetter(text[i + 1]) && ++started >= n)
      return crLfToBlank(TrimBlanks(text.mid(i)));
  }
  return crLfToBlank(TrimBlanks(text));
}

QString MarkParagraphBreaks(const QString& text, bool paragraphMarks) {
  QString marked = text;
  return marked.replace(QStringLiteral("\r\n"),
                        paragraphMarks ? QStringLiteral(" \u00B6 ") : QStringLiteral(" "));
}

qsizetype FindPhraseInText(const QString& keyword, const QString& continuation,
                           const QString& document, const std::function<bool(QChar)>& isWordChar) {
  if (keyword.isEmpty()) return -1;
  QString wanted;
  for (QChar c : continuation)
    if (isWordChar(c)) wanted += c;
  qsizetype start = document.indexOf(keyword);
  if (start < 0) start = 0;
  for (qsizetype s = start; s + keyword.size() <= document.size(); ++s) {
    if (QStringView(document).mid(s, keyword.size()) != keyword) continue;
    // With keyword "red", continuation "_car" and document "a red car", wanted is "car", the blank
    // after "red" is skipped and 3 is returned.
    qsizetype d = s + keyword.size() + 1;  // the character after the keyword is skipped
    bool agrees = true;
    for (QChar w : wanted) {
      while (d < document.size() && !isWordChar(document[d])) ++d;
      if (d >= document.size() || document[d] != w) {
        agrees = false;
        break;
      }
      ++d;
    }
    if (agrees) return s + 1;
  }
  return -1;
}

}  // namespace vx
