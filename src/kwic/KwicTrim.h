#pragma once
// The text cuts of the keyword-in-context contexts: sentence ends (with the
// false ends of initials and abbreviations), delimiters, word windows and
// paragraph marks, and the phrase locator of the report.
//
// Positions are 1-based, like the engine's. A "word" of the window cuts is a
// maximal run of letters; digits and punctuation are not letters.
#include <QString>
#include <functional>

namespace vx {

// True when the end character at `p` does not end a sentence: a point after a
// single letter ("J."), or, while the dictionaries are not case sensitive, a
// point followed by a blank and a lower-case letter ("approx. the"). False
// whenever the test cannot be made.
bool IsFalseSentenceEnd(const QString& text, int p, bool caseSensitive);

// The text after the last true end (a character of `ends` followed by
// `follow`, which may be empty), trimmed of blanks; the whole text when none.
QString KeepAfterLastSentenceEnd(const QString& text, const QString& ends, const QString& follow,
                                 bool caseSensitive);
// The text up to the first true end (the end mark kept when `follow` is given,
// dropped when it is empty); the last character is never a cut.
QString KeepBeforeFirstSentenceEnd(const QString& text, const QString& ends, const QString& follow,
                                   bool caseSensitive);

// The text after the last delimiter of any kind, trimmed.
QString KeepAfterLastDelimiter(const QString& text, const QString& delimiters);
// The text up to and including the first delimiter before the last character, trimmed.
QString KeepBeforeFirstDelimiter(const QString& text, const QString& delimiters);

// The last / first `n` words of a context, trimmed, CR LF made a blank.
QString KeepLastWords(const QString& text, int n);
QString KeepFirstWords(const QString& text, int n);

// CR LF to " ¶ " with `paragraphMarks`, else to one blank.
QString MarkParagraphBreaks(const QString& text, bool paragraphMarks);

// 1-based position of `keyword` in `document` where it is followed (after one
// character) by the word characters of `continuation`; -1 when none.
qsizetype FindPhraseInText(const QString& keyword, const QString& continuation,
                           const QString& document, const std::function<bool(QChar)>& isWordChar);

}  // namespace vx
