/*
 * Carries out the text routines declared in StringRoutines.h over program-wide state that each
 * accessor keeps in a function-local static: TabFields, CaseInsensitiveMode, the word character
 * sets, the active look-up lists, PhraseWordCount and RemainingText. FindWordOrPattern first looks
 * the word up exactly, then tries the patterns from the block InitialIndex gives for its initial,
 * records later duplicates, and finally lets extendToPhrase read further words from RemainingText
 * through ExtractNextWord. The hash indexes are used only when the caller passes the active lists
 * themselves and Reindex has run. Anything else is scanned. RemainingText must hold the document's
 * rest before a look-up that extends to phrases.
 */
#include "services/StringRoutines.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "services/StringList.h"
#include "services/Wildcards.h"

namespace vx {
namespace {

// Clamps any difference to -1, 0 or 1, so that every comparer here returns exactly those values.
int sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool isWildcard(QChar c) {
  return c == QLatin1Char('#') || c == QLatin1Char('*') || c == QLatin1Char('?');
}

// Upper case one UTF-16 unit at a time, so that positions stay valid ("ß" stays "ß").
QString upperKeepingLength(const QString& text) {
  QString out = text;
  // QChar::toUpper maps one unit to one unit, so the result has the input's length;
  // ReplaceWordInText depends on this to use positions of a folded copy in the original.
  for (QChar& c : out) c = c.toUpper();
  return out;
}

// The bound keeps the index inside the 256 entries; characters above 255 are never in a set.
bool inSet(const std::bitset<256>& set, QChar c) { return c.unicode() < 256 && set[c.unicode()]; }

bool isWordBuildingChar(QChar c) {
  const WordCharacterSets& sets = wordCharacterSets();
  // Unlike IsWordChar this also takes the accepted characters, so ExtractNextWord can continue a
  // word through them but never begins one with them.
  return c.isLetter() || inSet(sets.WordChars, c) || inSet(sets.AcceptedChars, c);
}

int indexInList(const QStringList& list, const QString& text) {
  // Identity, not equality, decides the hashed path: only the active list object itself goes
  // through indexOfWord.
  if (&list == &activeLookupLists().Words) return activeLookupLists().indexOfWord(text);
  return IndexOfExact(list, text);
}

void collectDuplicates(const QStringList& words, int r) {
  PatternLookupLists& active = activeLookupLists();
  // Without a find the previous Duplicates stay as they were.
  if (!active.CollectDuplicates || r < 0) return;
  active.Duplicates.clear();
  // Only copies right after r count, which assumes equal words stand together; words
  // ["A","B","B","B"] with r = 1 give "2" and "3".
  for (int i = r + 1; i < words.size() && words[i] == words[r]; ++i)
    active.Duplicates.append(QString::number(i));
}

QStringView firstWord(const QString& phrase) {
  const qsizetype cut = phrase.indexOf(QLatin1Char('_'));
  // "NEW_YORK" gives "NEW"; a text without "_" is its own first word.
  return cut < 0 ? QStringView(phrase) : QStringView(phrase).left(cut);
}

// Positions in `phrases` (ascending) whose first word is `word`, or, with
// patterns, a wildcard that matches it.
QList<int> phraseCandidates(const QStringList& phrases, const QString& word, bool withPatterns) {
  PatternLookupLists& active = activeLookupLists();
  QList<int> result;
  if (&phrases == &active.Phrases && active.indexed_) {
    // Reindex appended positions in ascending order, so this list is already sorted when no
    // patterns are added.
    result = active.phrasesByHead_.value(word);
    if (withPatterns) {
      for (int i : active.wildcardHeadPhrases_)
        if (MatchWildcard(firstWord(phrases[i]), word)) result.append(i);
      // The wildcard-head positions were appended after the exact ones, so sorting restores the
      // ascending order the caller walks backwards.
      std::sort(result.begin(), result.end());
    }
    return result;
  }
  for (int i = 0; i < phrases.size(); ++i) {
    const QStringView head = firstWord(phrases[i]);
    if (head == word || (withPatterns && MatchWildcard(head, word))) result.append(i);
  }
  return result;
}

QString foldAndLemmatize(const QString& word) {
  const PatternLookupLists& active = activeLookupLists();
  QString w = FoldByCaseMode(word);
  // The lemma is folded again because the lemmatizer may return another case.
  if (active.Lemmatize) w = FoldByCaseMode(active.Lemmatize(w));
  return w;
}

// Tries to extend a found word to the longest phrase it begins; returns the new r.
int extendToPhrase(const QStringList& words, const QString& word, bool searchPatterns,
                   const QStringList& phrases, const QStringList& heads, int r) {
  PatternLookupLists& active = activeLookupLists();
  // An empty heads list skips this filter, and every phrase is then tried.
  if (!heads.isEmpty()) {
    const bool activeHeads = &heads == &active.PhraseHeads;
    bool isHead = activeHeads ? active.hasPhraseHead(word) : heads.contains(word);
    // A phrase whose first word is a pattern begins with every word the pattern matches.
    if (!isHead && searchPatterns) {
      const QStringList& patternHeads = activeHeads ? active.PatternPhraseHeads : heads;
      isHead = std::any_of(patternHeads.cbegin(), patternHeads.cend(), [&](const QString& h) {
        return ContainsWildcard(h) && MatchWildcard(h, word);
      });
    }
    if (!isHead) return r;
  }
  const QList<int> candidates = phraseCandidates(phrases, word, searchPatterns);
  if (candidates.isEmpty()) return r;
  // Each candidate reads words from RemainingText, so it is restored before the next candidate is
  // tried.
  const QString saved = RemainingText();
  // Last to first: a longer phrase sorts after the shorter one it extends.
  for (auto it = candidates.crbegin(); it != candidates.crend(); ++it) {
    const QString& entry = phrases[*it];
    // Item 1 of the entry is the head already matched by phraseCandidates, so reading starts with
    // item 2; "NEW_YORK_CITY" reads "YORK", then "CITY", and stops at the empty item 4.
    QStringList read{foldAndLemmatize(word)};
    bool matched = true;
    for (int k = 2;; ++k) {
      const QString part = ExtractUnderscoreItem(entry, k);
      if (part.isEmpty()) break;
      const QString next = foldAndLemmatize(ExtractNextWord());
      // On success the count ends at the number of words in the phrase, the head included.
      ++PhraseWordCount();
      // Later phrase items may be patterns too, matched against the folded word read.
      if (!MatchWildcard(part, next)) {
        matched = false;
        break;
      }
      read.append(next);
    }
    if (matched) {
      // The phrase's own index in words replaces the single word's result; it is -1 when words
      // does not hold the phrase text.
      r = indexInList(words, entry);
      collectDuplicates(words, r);
      if (&words == &active.Words) active.MatchedWords.append(read.join(QLatin1Char('_')));
      return r;
    }
    RemainingText() = saved;
    PhraseWordCount() = 1;
  }
  // No phrase matched: the single-word result stands, and RemainingText and the count are as they
  // were on entry.
  return r;
}

}  // namespace

// --- Delimited fields -------------------------------------------------------------------

QString GetDelimitedItem(const QString& text, int n, QChar delimiter) {
  QStringView rest(text);
  // Skips n - 1 delimiters; for "a,b,c" and n = 2 the rest is "b,c" and the result "b"; n = 4 runs
  // out at the third skip and gives an empty text.
  for (int i = 1; i < n; ++i) {
    const qsizetype at = rest.indexOf(delimiter);
    if (at < 0) return {};
    rest = rest.mid(at + 1);
  }
  const qsizetype end = rest.indexOf(delimiter);
  return (end < 0 ? rest : rest.left(end)).toString();
}

int GetDelimitedInt(const QString& text, int n, QChar delimiter) {
  bool ok = false;
  const int value = GetDelimitedItem(text, n, delimiter).toInt(&ok);
  // A field that really holds "-1" cannot be told from a field that is not a number.
  return ok ? value : -1;
}

QString GetTabField(const QString& text, int n) {
  if (n < 0) return {};
  // TAB field numbers count from 0, so they are shifted to the 1-based item numbers.
  return GetDelimitedItem(text, n + 1, QLatin1Char('\t'));
}

QString GetNthField(const QString& text, int n, QChar delimiter) {
  if (n < 1) return {};
  return GetDelimitedItem(text, n, delimiter);
}

QStringList& TabFields() {
  static QStringList fields;
  return fields;
}

void SplitTabFields(const QString& line, int count) {
  QStringList& fields = TabFields();
  fields.clear();
  // Entry 0 is a placeholder, so field i sits at index i.
  fields.append(QString());
  QStringView rest(line);
  for (int i = 1; i <= count; ++i) {
    // The last requested field keeps any further TABs; "a\tb\tc\td" with count 3 gives "", "a",
    // "b", "c\td".
    if (i == count) {
      fields.append(rest.toString());
      break;
    }
    const qsizetype at = rest.indexOf(QLatin1Char('\t'));
    if (at < 0) {
      fields.append(rest.toString());
      // Once the TABs run out, the rest is emptied, so every later entry is an empty text.
      rest = QStringView();
    } else {
      fields.append(rest.left(at).toString());
      rest = rest.mid(at + 1);
    }
  }
}

QString ExtractUnderscoreItem(const QString& text, int n) {
  return GetDelimitedItem(text, n, QLatin1Char('_'));
}

// --- Trimming, folding, characters --------------------------------------------------------

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
  return text.mid(begin, end - begin);
}

QString ToAsciiText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 128) {
      out.append(c);
      continue;
    }
    // A surrogate pair is consumed as a whole and yields a single "?".
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    out.append(QLatin1Char('?'));
  }
  return out;
}

bool& CaseInsensitiveMode() {
  // Case-insensitive until the dictionaries' case option sets it.
  static bool insensitive = true;
  return insensitive;
}

QString FoldByCaseMode(const QString& word) {
  return CaseInsensitiveMode() ? upperKeepingLength(word) : word;
}

QChar CaseFoldChar(QChar c) { return CaseInsensitiveMode() ? c.toUpper() : c; }

int CompareWithCaseMode(const QString& a, const QString& b) {
  return sign(
      QString::compare(a, b, CaseInsensitiveMode() ? Qt::CaseInsensitive : Qt::CaseSensitive));
}

WordCharacterSets::WordCharacterSets() {
  for (char c = 'A'; c <= 'Z'; ++c) {
    WordChars.set(static_cast<unsigned char>(c));
    // Both cases of every ASCII letter are set here; AcceptedChars starts empty.
    WordChars.set(static_cast<unsigned char>(c - 'A' + 'a'));
  }
}

WordCharacterSets& wordCharacterSets() {
  static WordCharacterSets sets;
  return sets;
}

bool IsWordChar(QChar c) { return c.isLetter() || inSet(wordCharacterSets().WordChars, c); }

int CountWordStarts(const QString& text) {
  int count = 0;
  bool previousLetter = false;
  for (QChar c : text) {
    const bool letter = c.isLetter();
    // Counts each run of letters once: "ab-cd e" gives 3.
    if (letter && !previousLetter) ++count;
    previousLetter = letter;
  }
  return count;
}

bool ContainsWildcard(const QString& text) {
  return std::any_of(text.begin(), text.end(), isWildcard);
}

// --- Lists and numbers --------------------------------------------------------------------

int IndexOfExact(const QStringList& list, const QString& text) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i] == text) return i;
  return -1;
}

int IndexOfExact(const TStringList& list, const QString& text) {
  for (int i = 0; i < list.Count(); ++i)
    if (list[i] == text) return i;
  return -1;
}

QString FormatThousands(double number) {
  if (!std::isfinite(number)) return QString::number(number);
  // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2.
  const double rounded = std::nearbyint(number);
  QString digits = QString::number(std::fabs(rounded), 'f', 0);
  const QString separator = QLocale().groupSeparator();
  // Separators are placed from the right every three digits: "1234567" becomes "1234,567", then
  // "1,234,567".
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, separator);
  // The sign is put back only after grouping so it never counts as a digit; -0.4 rounds to -0,
  // which is not below 0 and prints as "0".
  return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

QString TwoDigits(int number) {
  QString text = QString::number(number);
  // A negative one-digit number already has two characters and gets no "0".
  return text.size() < 2 ? QLatin1Char('0') + text : text;
}

int CompareByObjectDesc(const QString& textA, qint64 objectA, const QString& textB,
                        qint64 objectB) {
  // The larger integer comes first; equal integers fall back to the case-sensitive text order.
  if (objectA != objectB) return objectA > objectB ? -1 : 1;
  return sign(QString::compare(textA, textB, Qt::CaseSensitive));
}

int CompareByObjectAsc(const QString& textA, qint64 objectA, const QString& textB, qint64 objectB) {
  if (objectA != objectB) return objectA < objectB ? -1 : 1;
  return sign(QString::compare(textA, textB, Qt::CaseSensitive));
}

int CompareByLengthDesc(const QString& a, const QString& b) {
  // The difference is taken as b minus a, so the longer text sorts first.
  return sign(static_cast<qint64>(b.size()) - a.size());
}

int CompareByThreeTabFields(const QString& a, const QString& b) {
  for (int field = 1; field <= 3; ++field) {
    const int x = GetDelimitedInt(a, field, QLatin1Char('\t'));
    const int y = GetDelimitedInt(b, field, QLatin1Char('\t'));
    // A field that is not an integer reads as -1 and sorts before 0.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

QString ReplaceWordInText(const QString& text, const QString& word, const QString& replacement,
                          bool caseSensitive, bool wholeWord) {
  // An empty word would be found at every position, so the text is returned unchanged.
  if (word.isEmpty()) return text;
  QString result = text;
  // The search runs in a folded copy that receives every replacement too.
  const QString key = caseSensitive ? word : upperKeepingLength(word);
  const QString foldedReplacement = caseSensitive ? replacement : upperKeepingLength(replacement);
  QString haystack = caseSensitive ? result : upperKeepingLength(result);
  qsizetype pos = 0;
  while ((pos = haystack.indexOf(key, pos)) >= 0) {
    if (wholeWord) {
      const qsizetype after = pos + key.size();
      // The letter tests read the original text; folding keeps letters letters and positions
      // equal.
      const bool startOk = pos == 0 || !result[pos - 1].isLetter();
      const bool endOk = after >= result.size() || !result[after].isLetter();
      if (!startOk || !endOk) {
        ++pos;
        continue;
      }
    }
    result.replace(pos, key.size(), replacement);
    // The folded copy receives the folded replacement of the same length, so positions in both
    // texts stay equal after each change.
    haystack.replace(pos, key.size(), foldedReplacement);
    // Searching resumes after the inserted text; "cat catalog" with "cat" and whole words replaces
    // the first hit, then skips the hit at 4 because "a" follows it.
    pos += replacement.size();
  }
  return result;
}

// --- Dictionary look-up -------------------------------------------------------------------

PatternLookupLists::PatternLookupLists() { InitialIndex.fill(-1); }

void PatternLookupLists::Reindex() {
  wordIndex_.clear();
  wordIndex_.reserve(Words.size());
  for (int i = Words.size() - 1; i >= 0; --i) wordIndex_.insert(Words[i], i);  // first wins
  phraseHeadSet_ = QSet<QString>(PhraseHeads.cbegin(), PhraseHeads.cend());
  phrasesByHead_.clear();
  wildcardHeadPhrases_.clear();
  for (int i = 0; i < Phrases.size(); ++i) {
    const QStringView head = firstWord(Phrases[i]);
    // Every phrase is filed under its literal first word, wildcard heads included.
    phrasesByHead_[head.toString()].append(i);
    if (std::any_of(head.begin(), head.end(), isWildcard)) wildcardHeadPhrases_.append(i);
  }
  // Later changes to the lists are not seen by the hashes until Reindex runs again.
  indexed_ = true;
}

// Resets every list, the Lemmatize function and the indexes, and leaves the lists unindexed.
void PatternLookupLists::Clear() { *this = PatternLookupLists(); }

int PatternLookupLists::indexOfWord(const QString& word) const {
  if (!indexed_) return IndexOfExact(Words, word);
  return wordIndex_.value(word, -1);
}

bool PatternLookupLists::hasPhraseHead(const QString& word) const {
  return indexed_ ? phraseHeadSet_.contains(word) : PhraseHeads.contains(word);
}

PatternLookupLists& activeLookupLists() {
  static PatternLookupLists lists;
  return lists;
}

int& PhraseWordCount() {
  static int count = 1;
  return count;
}

QString& RemainingText() {
  static QString text;
  return text;
}

QString ExtractNextWord() {
  QString& text = RemainingText();
  qsizetype begin = 0;
  while (begin < text.size() && !IsWordChar(text[begin])) ++begin;
  qsizetype end = begin;
  while (end < text.size() && isWordBuildingChar(text[end])) ++end;
  const QString word = text.mid(begin, end - begin);
  // Removes through the end of the word, so the next call continues after it; at the end of the
  // text everything is removed and an empty word is returned.
  text.remove(0, end);
  return word;
}

int FindWordOrPattern(const QStringList& words, const QString& word, bool searchPatterns,
                      bool extendToPhrases, const QStringList& patterns, const QStringList& phrases,
                      const QStringList& phraseHeads) {
  PatternLookupLists& active = activeLookupLists();
  // Reset on every call so that a plain word or pattern find reports one word.
  PhraseWordCount() = 1;
  int r = indexInList(words, word);
  if (r == -1 && searchPatterns && !word.isEmpty()) {
    const QChar c = word[0];
    const bool indexed = &patterns == &active.Patterns;
    int start = 0;
    if (indexed) {
      const ushort u = c.unicode();
      // "KING" starts at InitialIndex[11]; an initial below "A" scans from the first pattern, and
      // an entry of -1 keeps the loop from running.
      if (u >= 'A' && u <= 'Z')
        start = active.InitialIndex[u - 'A' + 1];
      else if (u > 'Z')
        start = active.InitialIndex[27];
    }
    // Only patterns that begin with a wildcard or with the word's own initial can match.
    for (int i = start; start >= 0 && i < patterns.size(); ++i) {
      const QString& pattern = patterns[i];
      if (pattern.isEmpty()) continue;
      const QChar initial = pattern[0];
      // The literal initial is compared exactly, without case folding.
      if (isWildcard(initial) || initial == c) {
        if (MatchWildcard(pattern, word)) {
          // The result is the pattern's index in words, -1 when words lacks the pattern.
          r = indexInList(words, pattern);
          if (&words == &active.Words) active.MatchedWords.append(word);
          break;
        }
      } else if (indexed && initial > c) {
        // Past the word's initial: only the wildcard-initial patterns remain.
        const int wildcards = active.InitialIndex[0];
        if (wildcards <= i) break;
        // Jumps to the wildcard-initial block, as the loop's ++i lands on it; a block that lies
        // before i, or is -1, ends the search.
        i = wildcards - 1;
      }
    }
  }
  // Duplicates are collected for the single-word result even when a phrase replaces it afterwards.
  collectDuplicates(words, r);
  if (extendToPhrases) r = extendToPhrase(words, word, searchPatterns, phrases, phraseHeads, r);
  return r;
}

}  // namespace vx
