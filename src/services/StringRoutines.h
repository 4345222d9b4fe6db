#pragma once
// The program's small text routines: delimited fields, trimming and folding,
// word characters, sort comparers for string lists, number texts, whole-word
// replacement, and the dictionary look-up FindWordOrPattern with which the
// suggestion, unknown-word and named-entity windows ask whether a word (or the
// phrase that starts with it) belongs to the active categorization model.
//
// Positions and field numbers count from 1 unless a routine says otherwise.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <functional>

namespace vx {

class TStringList;

// --- Delimited fields -------------------------------------------------------------------

// Item n of the text split at `delimiter`; the last item runs to the end of the
// text; empty when there are fewer items.
QString GetDelimitedItem(const QString& text, int n, QChar delimiter);
inline QString ExtractDelimitedItem(const QString& text, int n, QChar delimiter) {
  return GetDelimitedItem(text, n, delimiter);
}
// Item n as an integer; -1 when it is not one.
int GetDelimitedInt(const QString& text, int n, QChar delimiter);
// The text between the n-th TAB (n from 0) and the next TAB or the end.
QString GetTabField(const QString& text, int n);
// Field n without its delimiters; empty when there are fewer fields.
QString GetNthField(const QString& text, int n, QChar delimiter);
// The program-wide field array of the variable-list reader: entries 1 to c of
// the last SplitTabFields (entry 0 unused).
QStringList& TabFields();
// Fills TabFields() with the TAB-separated fields of the line; entry `count`
// receives the rest of the line; missing fields are empty.
void SplitTabFields(const QString& line, int count);
// Item n of the text split at "_".
QString ExtractUnderscoreItem(const QString& text, int n);

// --- Trimming, folding, characters --------------------------------------------------------

// Without leading and trailing blanks (character 32 only).
QString TrimBlanks(const QString& text);
// Every character outside 7-bit ASCII becomes "?" (one per character, a
// surrogate pair included).
QString ToAsciiText(const QString& text);

// True while the dictionaries are not case-sensitive: words are then compared
// and folded in upper case. Set from the dictionaries' case option.
bool& CaseInsensitiveMode();
// The word in upper case in case-insensitive mode, else unchanged. The folding
// keeps the length, so positions stay valid.
QString FoldByCaseMode(const QString& word);
QChar CaseFoldChar(QChar c);
// Locale-free comparison (-1, 0, 1), ignoring case in case-insensitive mode.
int CompareWithCaseMode(const QString& a, const QString& b);

// The 256-entry character tables that cut words, rebuilt with the active
// model: the word characters (ASCII letters, digits when numbers are
// processed) and the accepted characters (the main window's "Embedded in
// words" characters).
struct WordCharacterSets {
  std::bitset<256> WordChars;
  std::bitset<256> AcceptedChars;
  WordCharacterSets();
};
WordCharacterSets& wordCharacterSets();

// A letter, or a character up to 255 among the word characters.
bool IsWordChar(QChar c);
// The number of letters that begin the text or follow a character that is not a letter.
int CountWordStarts(const QString& text);
// True when the text holds "#", "*" or "?".
bool ContainsWildcard(const QString& text);

// --- Lists and numbers --------------------------------------------------------------------

// Index of the first item equal to the text (exact, case-sensitive); -1 when none.
int IndexOfExact(const QStringList& list, const QString& text);
int IndexOfExact(const TStringList& list, const QString& text);
// The number rounded to an integer (halves to even) with the user's thousands separator.
QString FormatThousands(double number);
// Decimal text padded on the left with "0" to at least two digits.
QString TwoDigits(int number);

// Sort comparers for string lists (-1, 0, 1). A list calls them with its items'
// texts and attached integers, for example
//   list.CustomSort([](const TStringList& l, int i, int j) {
//     return CompareByObjectDesc(l[i], l.IntObject(i), l[j], l.IntObject(j)); });
int CompareByObjectDesc(const QString& textA, qint64 objectA, const QString& textB, qint64 objectB);
int CompareByObjectAsc(const QString& textA, qint64 objectA, const QString& textB, qint64 objectB);
int CompareByLengthDesc(const QString& a, const QString& b);
// First, second, then third TAB field read as integers (GetDelimitedInt).
int CompareByThreeTabFields(const QString& a, const QString& b);

// Every occurrence of `word` replaced. Without `caseSensitive` the search
// ignores case; with `wholeWord` a hit counts only between non-letters (or the
// text's ends). The search goes on after each inserted replacement, so a
// replacement that contains the word is never replaced again.
QString ReplaceWordInText(const QString& text, const QString& word, const QString& replacement,
                          bool caseSensitive, bool wholeWord);

// --- Dictionary look-up -------------------------------------------------------------------

// The lists FindWordOrPattern reads, built with the active categorization model.
struct PatternLookupLists {
  QStringList Words;     // the dictionary word list (words, patterns and phrases as stored)
  QStringList Patterns;  // ordered by SortWordListByInitial, which also fills InitialIndex
  // Entry 0: first pattern beginning with "#", "*" or "?"; 1 to 26: first
  // beginning with "A" to "Z"; 27: first beginning above "Z"; -1 when none.
  std::array<int, 28> InitialIndex;
  QStringList Phrases;             // words joined by "_", sorted
  QStringList PhraseHeads;         // the words that begin a phrase
  QStringList PatternPhraseHeads;  // phrase heads that hold a wildcard
  QStringList MatchedWords;        // words and phrases found (for highlighting)
  bool CollectDuplicates = false;  // set by the unknown-words window
  QStringList Duplicates;          // indexes (as texts) of later copies of the found item
  // Set while lemmatization is active: the engine's lemma of a word.
  std::function<QString(const QString&)> Lemmatize;

  PatternLookupLists();
  // Rebuilds the hash indexes of Words, PhraseHeads and Phrases; call after
  // filling the lists (look-ups fall back to scanning while no index exists).
  void Reindex();
  void Clear();

  // Look-up helpers (hashed once Reindex ran).
  int indexOfWord(const QString& word) const;
  bool hasPhraseHead(const QString& word) const;

  // Indexes built by Reindex.
  QHash<QString, int> wordIndex_;
  QSet<QString> phraseHeadSet_;
  QHash<QString, QList<int>> phrasesByHead_;  // first word -> positions in Phrases
  QList<int> wildcardHeadPhrases_;            // phrases whose first word holds a wildcard
  bool indexed_ = false;
};
PatternLookupLists& activeLookupLists();

// Words taken by the last successful look-up (1 for a single word).
int& PhraseWordCount();
// The rest of the document after the word being looked up; ExtractNextWord
// takes words from its front.
QString& RemainingText();
// Drops what cannot be part of a word from the front of RemainingText() and
// takes the next word (letters and word or accepted characters); empty at the end.
QString ExtractNextWord();

// The index in `words` of `word`, of the pattern that matches it, or of the
// longest phrase it begins in the document (RemainingText()), or -1. Sets
// PhraseWordCount(). When `words` is the active model's word list, what was
// found is added to its MatchedWords.
int FindWordOrPattern(const QStringList& words, const QString& word, bool searchPatterns,
                      bool extendToPhrases, const QStringList& patterns, const QStringList& phrases,
                      const QStringList& phraseHeads);

}  // namespace vx
