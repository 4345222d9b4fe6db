/*
 * Builds the two pages of suggested words from a flat walk of the category tree. Each word item
 * gives dictionary matches of its stem as inflected forms, and thesaurus synonyms that are counted
 * per category in a map. FlushSynonyms merges those counts into the synonym tree whenever the
 * walk's parent path changes. Every outside look-up (matching, coverage, frequency, case rule,
 * stop test) comes through SuggestContext, and each may be left empty. The finished trees are
 * later counted by CountChecked and emptied by AddCheckedSuggestions, which passes each ticked
 * word through SuggestionEntryWord.
 */
#include "dictionaries/SuggestedWords.h"

#include <QMap>
#include <algorithm>

#include "dictionaries/CategoryTree.h"

namespace vx {

std::vector<SuggestTreeEntry> SuggestTreeEntries(const CategoryTree& tree) {
  std::vector<SuggestTreeEntry> out;
  // parentPath stays empty for an item without a parent, and FindSuggestedWords skips such items.
  for (const CategoryItem* item : tree.items())
    out.push_back(
        {item->text, item->parent() ? item->parent()->fullName() : QString(), item->hasChildren()});
  return out;
}

QString SuggestionStem(const QString& word) {
  const qsizetype n = word.size();
  // Example: "RUNNING" has 7 characters, so cut is 2 and the stem is "RUNNI"; a word of 5 letters
  // or fewer is its own stem.
  const int cut = n <= 5 ? 0 : n == 6 ? 1 : n <= 10 ? 2 : 3;
  return word.left(n - cut);
}

// Example: "ice cream (2)" gives "ice_cream"; a text without " (" only has its blanks replaced.
QString SuggestionEntryWord(const QString& text) {
  QString word = text;
  const qsizetype paren = word.indexOf(QLatin1String(" ("));
  if (paren >= 0) word.truncate(paren);
  word.replace(u' ', u'_');
  return word;
}

void FlushSynonyms(SuggestionTree& tree, const QString& category,
                   const std::vector<std::pair<QString, int>>& collected,
                   const std::function<int(const QString&)>& frequency) {
  std::vector<std::pair<QString, int>> sorted;
  for (const auto& c : collected)
    if (!c.first.startsWith(u'0') && !c.first.startsWith(u'1')) sorted.push_back(c);
  if (sorted.empty()) return;
  // Highest count first, ties by word, so a header made here lists its items in score order.
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  SuggestionHeader* header = nullptr;
  // Searched from the back, so the latest header of this category takes the merge; the walk's
  // early flush on its last entry relies on this to land in the same header.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)
    if (it->category == category) {
      header = &*it;
      break;
    }
  const bool existed = header != nullptr;
  if (!header) {
    tree.push_back({category, {}});
    header = &tree.back();
  }
  auto& items = header->items;
  for (const auto& [word, count] : sorted) {
    // A header made in this call starts empty, so the look-up is skipped and the word is appended.
    auto found = existed ? std::find_if(items.begin(), items.end(),
                                        [&](const Suggestion& s) { return s.word == word; })
                         : items.end();
    // A word new to an existing header is appended at the end, whatever its count.
    if (found == items.end()) {
      items.push_back({word, count, frequency ? frequency(word) : -1, false});
      continue;
    }
    // Example: with scores 5, 3, 2, the word at 2 collects 2 more. It is taken out and reinserted
    // before the first item below 4, giving 5, 4, 3; items of equal score stay ahead of it.
    Suggestion moved = *found;
    moved.score += count;
    items.erase(found);
    const auto before = std::find_if(items.begin(), items.end(),
                                     [&](const Suggestion& s) { return s.score < moved.score; });
    items.insert(before, moved);
  }
}

SuggestResult FindSuggestedWords(const std::vector<SuggestTreeEntry>& entries,
                                 const SuggestContext& c) {
  SuggestResult result;
  auto cased = [&c](const QString& w) { return c.caseRule ? c.caseRule(w) : w; };
  auto frequency = [&c](const QString& w) { return c.frequency ? c.frequency(w) : -1; };

  // Seeded with the first entry's own path. Nothing is collected before the first word is checked,
  // so no flush can happen under this seed.
  QString synonymCategory;
  if (!entries.empty()) {
    const SuggestTreeEntry& first = entries.front();
    synonymCategory = first.parentPath + u'\\' + first.text;
  }
  QString formsCategory;
  QMap<QString, int> collection;  // word -> count, one category at a time
  auto flush = [&] {
    std::vector<std::pair<QString, int>> collected;
    for (auto it = collection.cbegin(); it != collection.cend(); ++it)
      collected.push_back({it.key(), it.value()});
    FlushSynonyms(result.synonyms, synonymCategory, collected, frequency);
    collection.clear();
  };

  for (size_t i = 0; i < entries.size(); ++i) {
    // Stop is polled once per entry. A stopped walk still flushes what it has collected and
    // returns the partial trees with stopped set.
    if (c.stopRequested && c.stopRequested()) {
      result.stopped = true;
      break;
    }
    const SuggestTreeEntry& e = entries[i];
    // Only word items below the top level count: text holding '(' and no children. Example: "RUN*#
    // (1)" gives the word "RUN".
    if (e.hasChildren || !e.text.contains(u'(') || e.parentPath.isEmpty()) continue;
    const QString path = e.parentPath;
    QString word = e.text;
    if (const qsizetype paren = word.indexOf(QLatin1String(" (")); paren >= 0) word.truncate(paren);
    while (!word.isEmpty() && (word.endsWith(u'#') || word.endsWith(u'*') || word.endsWith(u'?')))
      word.chop(1);
    if (word.isEmpty()) continue;

    // Inflected forms of the stem.
    const QString stem = SuggestionStem(word);
    // newCategory fires only for a category whose word had matches. Its header is made only once a
    // form passes the filters, so a category with no surviving forms leaves no header.
    const QStringList matches = c.findMatch ? c.findMatch(stem + u'*') : QStringList();
    if (!matches.isEmpty()) {
      bool headerDue = false;
      if (path != formsCategory) {
        formsCategory = path;
        headerDue = true;
        if (c.newCategory) c.newCategory();
      }
      for (const QString& m : matches) {
        const QString form = cased(m);
        if (form.contains(u' ') || !form.contains(stem, Qt::CaseInsensitive) ||
            (c.covered && c.covered(form)))
          continue;
        // headerDue forces a fresh header when the walk comes back to a path after another one,
        // even if the last header has the same category. Duplicates are only checked within the
        // last header.
        if (headerDue || result.forms.empty() || result.forms.back().category != path) {
          result.forms.push_back({path, {}});
          headerDue = false;
        }
        auto& items = result.forms.back().items;
        if (std::none_of(items.begin(), items.end(),
                         [&](const Suggestion& s) { return s.word == form; }))
          items.push_back({form, 0, frequency(form), false});
      }
    }

    // Synonyms, collected per category.
    QStringList synonyms;
    if (c.synonyms) {
      try {
        synonyms = c.synonyms(word);
      } catch (...) {
        synonyms.clear();  // a failing look-up leaves this word without synonyms
      }
    }
    // A change of path flushes the previous category under its own name before switching. On the
    // last entry the collection is flushed before this word's synonyms are added. Those synonyms
    // then go out in the flush after the loop, which merges them into the same latest header.
    if (path != synonymCategory || i + 1 == entries.size()) {
      if (!collection.isEmpty()) flush();
      synonymCategory = path;
    }
    for (const QString& s : synonyms) {
      const QString synonym = cased(s.trimmed());
      if (synonym.isEmpty() || (c.covered && c.covered(synonym))) continue;
      collection[synonym] += 1;
    }
  }
  if (!collection.isEmpty()) flush();
  return result;
}

int CountChecked(const SuggestionTree& tree, bool hideAbsent) {
  int n = 0;
  for (const SuggestionHeader& h : tree)
    for (const Suggestion& s : h.items)
      if (s.checked && !(hideAbsent && s.hidden())) ++n;
  return n;
}

int AddCheckedSuggestions(
    SuggestionTree& tree, bool hideAbsent,
    const std::function<bool(const QString& word, const QString& category)>& add) {
  int added = 0;
  // Headers and items are walked from the back, so each erase only moves items already visited.
  for (auto h = tree.rbegin(); h != tree.rend(); ++h) {
    QString category = h->category;
    // Runs of doubled backslashes in the stored category are collapsed to single ones before the
    // call.
    while (category.contains(QLatin1String("\\\\")))
      category.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    auto& items = h->items;
    for (qsizetype i = qsizetype(items.size()) - 1; i >= 0; --i) {
      const Suggestion& s = items[size_t(i)];
      if (!s.checked || (hideAbsent && s.hidden())) continue;
      try {
        if (add(SuggestionEntryWord(s.word), category)) ++added;
      } catch (...) {
        // One failing addition is skipped.
      }
      // The item is removed whether add accepted it, refused it or threw.
      items.erase(items.begin() + i);
    }
  }
  // Headers left without suggestions go.
  tree.erase(std::remove_if(tree.begin(), tree.end(),
                            [](const SuggestionHeader& h) { return h.items.empty(); }),
             tree.end());
  return added;
}

}  // namespace vx
