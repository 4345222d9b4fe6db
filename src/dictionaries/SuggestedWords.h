#pragma once
// The suggested words: for every word of the category tree, the inflected
// forms the spelling dictionary knows for its stem and the synonyms the chosen
// thesaurus gives, per category, leaving out what the dictionary covers.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

class CategoryTree;

struct Suggestion {
  QString word;
  int score = 0;       // synonyms: how many words of the category gave it
  int frequency = -1;  // in the leftover words of the last run; -1 when absent
  bool checked = false;
  bool hidden() const { return frequency < 0; }
};

struct SuggestionHeader {
  QString category;  // "\"-joined path of the category in the tree
  std::vector<Suggestion> items;
};
using SuggestionTree = std::vector<SuggestionHeader>;

// One item of the category tree as the walk sees it.
struct SuggestTreeEntry {
  QString text;
  QString parentPath;  // full path of the parent; empty at the top level
  bool hasChildren = false;
};
// The tree's items in display order.
std::vector<SuggestTreeEntry> SuggestTreeEntries(const CategoryTree& tree);

// The stem whose dictionary matches are offered as inflected forms: the word
// less 0 (up to 5 letters), 1 (6), 2 (7 to 10) or 3 (11 or more) characters.
QString SuggestionStem(const QString& word);

struct SuggestContext {
  // Dictionary words matching the pattern ("RUNNI*").
  std::function<QStringList(const QString& pattern)> findMatch;
  // True when the model already has the word (as an item or through a pattern).
  std::function<bool(const QString& word)> covered;
  std::function<int(const QString& word)> frequency;
  // Synonyms of a word; empty function: no thesaurus chosen.
  std::function<QStringList(const QString& word)> synonyms;
  // The dictionaries' case rule.
  std::function<QString(const QString& text)> caseRule;
  std::function<bool()> stopRequested;
  // Called when the walk reaches a new category (lets the window handle Stop).
  std::function<void()> newCategory;
};

struct SuggestResult {
  SuggestionTree synonyms;  // page "Synonyms"
  SuggestionTree forms;     // page "Inflected forms"
  bool stopped = false;
};

SuggestResult FindSuggestedWords(const std::vector<SuggestTreeEntry>& entries,
                                 const SuggestContext& context);

// Merges one category's collected synonyms (word, count) into the tree: the
// category's latest header takes them (scores added, items moved up past lower
// scores), else a new header does. Words beginning with 0 or 1 are skipped;
// nothing to add makes no header.
void FlushSynonyms(SuggestionTree& tree, const QString& category,
                   const std::vector<std::pair<QString, int>>& collected,
                   const std::function<int(const QString&)>& frequency);

// The word a suggestion adds: its text before " (", blanks made "_".
QString SuggestionEntryWord(const QString& text);

// Ticked suggestions that are shown (hidden ones only count while shown).
int CountChecked(const SuggestionTree& tree, bool hideAbsent);

// Hands the ticked, shown suggestions to `add(word, category)` and removes
// them (a refused one too: the model has it already); returns how many were added.
int AddCheckedSuggestions(
    SuggestionTree& tree, bool hideAbsent,
    const std::function<bool(const QString& word, const QString& category)>& add);

}  // namespace vx
