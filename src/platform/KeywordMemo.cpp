/*
 * Finds keyword occurrences in text and formats them. findIn does all the matching and is shared
 * by three callers: the highlighter, which Qt calls for each text block, findKeyword, which
 * searches the whole memo, and matches, which searches any string. Keywords are applied in list
 * order.
 */
#include "platform/KeywordMemo.h"

#include <QTextCharFormat>

namespace vx {
namespace {

// Searches with indexOf starting at `from`. A hit counts only when the text starts there or a
// delimiter comes before it, and the text ends there or a delimiter follows it. Otherwise the
// search resumes one character later, so overlapping candidates are still tried. Example:
// whole-word "cat" in "concat cat" hits at 3, which is rejected because 'n' precedes it, then at
// 7, which is accepted.
int findIn(const QString& text, const MemoKeyword& k, int from, const KeywordMemo& memo) {
  // An empty keyword would match at every position, and the callers' loops, which advance by the
  // keyword's length, would never move on.
  if (k.text.isEmpty()) return -1;
  const Qt::CaseSensitivity cs = k.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  qsizetype at = from;
  while ((at = text.indexOf(k.text, at, cs)) >= 0) {
    const qsizetype end = at + k.text.size();
    const bool whole = !k.wholeWord || ((at == 0 || memo.isDelimiter(text[at - 1])) &&
                                        (end >= text.size() || memo.isDelimiter(text[end])));
    if (whole) return int(at);
    ++at;
  }
  return -1;
}

}  // namespace

KeywordHighlighter::KeywordHighlighter(KeywordMemo* memo)
    : QSyntaxHighlighter(memo->document()), memo_(memo) {}

void KeywordHighlighter::highlightBlock(const QString& text) {
  for (const MemoKeyword& k : memo_->keywords()) {
    QTextCharFormat format;
    if (k.bold) format.setFontWeight(QFont::Bold);
    if (k.foreground.isValid()) format.setForeground(k.foreground);
    if (k.background.isValid()) format.setBackground(k.background);
    // Each search resumes at the end of the last match, so one keyword's matches never overlap.
    // setFormat replaces the range's format, so where keywords overlap, the one later in the list
    // wins.
    for (int at = findIn(text, k, 0, *memo_); at >= 0;
         at = findIn(text, k, at + int(k.text.size()), *memo_))
      setFormat(at, int(k.text.size()), format);
  }
}

KeywordMemo::KeywordMemo(QWidget* parent)
    : QPlainTextEdit(parent), highlighter_(new KeywordHighlighter(this)) {
  delimiters_ = QStringLiteral(" \t\r\n.,;:!?\"'()[]{}<>/\\-+=*&%$#@|~^`");
}

bool KeywordMemo::isDelimiter(QChar c) const {
  // isSpace covers blank, TAB and line ends whatever delimiters_ holds, so setDelimiters cannot
  // stop them from separating words.
  return c.isSpace() || c == QChar::ParagraphSeparator || delimiters_.contains(c);
}

void KeywordMemo::clearKeywords() { keywords_.clear(); }

void KeywordMemo::addKeyword(const MemoKeyword& keyword) { keywords_.push_back(keyword); }

// Changing the keyword list does not redraw by itself, so every block is highlighted again here.
void KeywordMemo::applyKeywords() { highlighter_->rehighlight(); }

int KeywordMemo::findKeyword(const MemoKeyword& keyword, int from) const {
  return findIn(toPlainText(), keyword, from, *this);
}

std::vector<std::pair<int, int>> KeywordMemo::matches(const QString& text) const {
  std::vector<std::pair<int, int>> found;
  for (const MemoKeyword& k : keywords_)
    for (int at = findIn(text, k, 0, *this); at >= 0;
         at = findIn(text, k, at + int(k.text.size()), *this))
      found.emplace_back(at, int(k.text.size()));
  // Sorts by start, then by length, so matches from different keywords come out in text order.
  // Overlaps and duplicates are kept.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace vx
