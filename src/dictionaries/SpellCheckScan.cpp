/*
 * Scans an editor's text word by word, where a word is a run of letters and digits holding at
 * least one letter, and lets the speller, the shared ignore and change-all lists and the ask
 * callback decide each unknown word. Replacements go back through the SpellCheckText adapter and
 * the text is reread, so later positions follow the edited text. All state sits in the one
 * SpellCheckState, so the lists outlive a call until FreeSpellCheckLists.
 */
#include "dictionaries/SpellCheckScan.h"

#include "dictionaries/TwSpellcheck.h"
#include "dictionaries/UnknownWords.h"

namespace vx {
namespace {

// True only when the word has a letter and every letter is upper case; other characters are
// skipped, so "A1B" counts and "123" does not.
bool allCapitals(const QString& word) {
  bool letter = false;
  for (QChar c : word) {
    if (!c.isLetter()) continue;
    letter = true;
    if (!c.isUpper()) return false;
  }
  return letter;
}

}  // namespace

SpellCheckState& spellCheckState() {
  static SpellCheckState state;
  return state;
}

void FreeSpellCheckLists() {
  SpellCheckState& s = spellCheckState();
  s.ignored.clear();
  s.changeAll.clear();
  s.listsExist = false;
}

bool SpellCheckEditorText(const TTwSpeller& speller, SpellCheckText& editor, bool release,
                          bool ignoreUpperCase, bool ignoreNumbers, const SpellCheckAsk& ask) {
  SpellCheckState& s = spellCheckState();
  s.ignoreUpperCase = ignoreUpperCase;
  s.ignoreNumbers = ignoreNumbers;
  s.listsExist = true;
  s.cancelled = false;

  QString text = editor.text();
  qsizetype pos = 0;
  // Checks the word at [start, pos); returns where scanning goes on.
  const auto check = [&](qsizetype start, bool hasLetter, bool hasDigit) -> qsizetype {
    const qsizetype length = pos - start;
    // A run of digits alone, or the empty run between two separators, is never checked.
    if (!hasLetter || length == 0) return pos;
    const QString word = text.mid(start, length);
    if (speller.WordExists(word)) return pos;
    if (s.ignoreUpperCase && allCapitals(word)) return pos;
    if (s.ignoreNumbers && hasDigit) return pos;
    // Both lists are keyed in lower case, so an entry for "Teh" also covers "TEH".
    if (s.ignored.contains(word.toLower())) return pos;
    QString replacement;
    if (auto it = s.changeAll.constFind(word.toLower()); it != s.changeAll.cend()) {
      replacement = SuggestionInCaseOf(it.value(), word);
    } else {
      // Selecting before asking shows the word in the editor while the callback runs.
      editor.select(int(start), int(length));
      QStringList suggestions;
      for (const QString& line : speller.Suggestions(word))
        suggestions << SuggestionInCaseOf(line, word);
      const std::optional<QString> answer = ask ? ask(word, suggestions) : std::nullopt;
      if (s.cancelled || !answer) return pos;
      replacement = *answer;
    }
    // Selected again because the change-all path never selected it.
    editor.select(int(start), int(length));
    editor.replaceSelection(replacement);
    text = editor.text();
    // The text may have changed length; scanning resumes right after the new word, e.g. "teh cat"
    // with "the" at 0 resumes at 3, the space.
    return start + replacement.size();
  };

  qsizetype start = 0;
  bool hasLetter = false, hasDigit = false;
  while (pos < text.size() && !s.cancelled) {
    const QChar c = text[pos];
    if (c.isLetter() || c.isDigit()) {
      if (pos == start) hasLetter = hasDigit = false;
      hasLetter = hasLetter || c.isLetter();
      hasDigit = hasDigit || c.isDigit();
      ++pos;
      continue;
    }
    // check returns the separator's position; the +1 steps over it.
    pos = check(start, hasLetter, hasDigit) + 1;
    start = pos;
    hasLetter = hasDigit = false;
  }
  // A word that ends the text has no separator after it and is checked here.
  if (!s.cancelled && pos > start) check(start, hasLetter, hasDigit);
  editor.clearSelection();
  const bool cancelled = s.cancelled;
  // The lists stay for the next editor unless release is asked or the user cancelled.
  if (release || cancelled) FreeSpellCheckLists();
  return !cancelled;
}

}  // namespace vx
