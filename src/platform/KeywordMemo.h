#pragma once
// A plain-text memo whose registered keywords are drawn in their own style:
// bold, text and background colour, whole words only by the memo's word
// delimiters, without regard to case unless asked.
#include <QColor>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <vector>

namespace vx {

struct MemoKeyword {
  QString text;
  bool bold = true;
  QColor foreground = Qt::black;
  QColor background = Qt::yellow;
  bool wholeWord = true;
  bool caseSensitive = false;
};

class KeywordMemo;

class KeywordHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit KeywordHighlighter(KeywordMemo* memo);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  KeywordMemo* memo_;
};

class KeywordMemo : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit KeywordMemo(QWidget* parent = nullptr);

  // Characters that separate words (blank, TAB and line ends always do).
  void setDelimiters(const QString& delimiters) { delimiters_ = delimiters; }
  const QString& delimiters() const { return delimiters_; }
  bool isDelimiter(QChar c) const;

  void clearKeywords();
  void addKeyword(const MemoKeyword& keyword);
  const std::vector<MemoKeyword>& keywords() const { return keywords_; }
  // Draws the keywords again after a change of the list or the delimiters.
  void applyKeywords();

  // Start of the next occurrence of a keyword at or after `from` (whole word when
  // the keyword says so); -1 when none.
  int findKeyword(const MemoKeyword& keyword, int from) const;
  // Occurrences (start, length) of the keywords in a text.
  std::vector<std::pair<int, int>> matches(const QString& text) const;

 private:
  QString delimiters_;
  std::vector<MemoKeyword> keywords_;
  KeywordHighlighter* highlighter_;
};

}  // namespace vx
