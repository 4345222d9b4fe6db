/*
 * Finds what a dictionary entry matches, and which tree entries and exclusion items overlap it.
 * MatchIndex::Rebuild collects the plain words, whole entry texts and wildcard patterns of the
 * tree entries and exclusion items, each tagged with an origin: a tree item index, or a negative
 * number that is read back as exclusion index -origin-1. The lists are sorted by text for binary
 * search. MatchRows and PhraseRows rebuild a stale index and produce the panel's rows. The Replace
 * functions edit the model through the exclusion and tree editors and mark the index stale.
 */
#include "dictionaries/MatchingWords.h"

#include <algorithm>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryTree.h"
#include "dictionaries/ExclusionEdits.h"
#include "dictionaries/TreeEdits.h"
#include "services/Translate.h"
#include "services/WideMatch.h"

namespace vx {
namespace {

// Compares text only, so equal_range yields every origin of one text. stable_sort keeps tree
// origins before exclusion origins among equal texts.
bool byText(const std::pair<QString, int>& a, const std::pair<QString, int>& b) {
  return a.first < b.first;
}

auto findAll(const MatchIndex::Entries& list, const QString& text) {
  return std::equal_range(list.begin(), list.end(), std::pair<QString, int>{text, 0}, byText);
}

QString beforeWeight(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1String(" ("));
  return at < 0 ? text : text.left(at);
}

// Characters before the first wildcard character.
qsizetype literalPrefix(const QString& pattern) {
  for (qsizetype i = 0; i < pattern.size(); ++i)
    if (QStringLiteral("#*?[").contains(pattern[i])) return i;
  return pattern.size();
}

struct Lines {
  QStringList conflicts;   // "BUT NOT IF IT ALSO MATCHES:"
  QStringList supersedes;  // "IT WILL SUPERSEDE:"
};

// entry_ is the entry under test, so its own pattern is never reported as superseding. origin_
// keeps the entry's own words out of the conflicts.
class Checker {
 public:
  Checker(const MatchIndex& index, const MatchSources& sources, const QString& entry, int origin)
      : index_(index), sources_(sources), entry_(entry), origin_(origin) {}

  QString originText(int origin) const {
    if (origin < 0) return sources_.exclusion->value(-origin - 1);
    const CategoryItem* item = sources_.tree->itemAt(origin);
    return item ? beforeWeight(item->text) : QString();
  }
  QString originPath(int origin) const {
    const CategoryItem* item = sources_.tree->itemAt(origin);
    return item ? ItemCategoryPath(*item) : QString();
  }

  // CheckWordOverrides; entryMode: the word is a word of a plain entry;
  // otherwise: the word is itself an item of the tree.
  bool Check(const QString& word, bool entryMode, Lines& lines) const {
    // Every other origin that holds the exact word is a conflict. Exclusion origins are named by
    // their list text, and tree origins by their text and category path.
    auto [from, to] = findAll(index_.words, word);
    for (auto it = from; it != to; ++it) {
      if (it->second == origin_) continue;
      if (it->second < 0)
        lines.conflicts << untranslated("%1 in exclusion list").arg(originText(it->second));
      else
        lines.conflicts << untranslated("%1 in category %2")
                               .arg(originText(it->second), originPath(it->second));
    }
    const std::pair<QString, int>* taken = nullptr;
    qsizetype takenPrefix = 0;
    const QChar first = word.isEmpty() ? QChar() : word[0];
    // Patterns are sorted, so only those starting with the word's first character or with a
    // wildcard are tried. The scan stops at the first non-matching pattern whose first character
    // sorts after the word's. Of the matching patterns, the one with the longest literal prefix
    // wins: for "HAPPY", "HAPP*" (4) beats "HAP*" (3). On a tie, the earlier pattern stays.
    for (const auto& p : index_.patterns) {
      const QChar c = p.first.isEmpty() ? QChar() : p.first[0];
      if (c != first && c != u'*' && c != u'?' && c != u'[') continue;
      if (p.first == entry_) continue;
      if (MatchWideWildcard(p.first, word)) {
        const qsizetype prefix = literalPrefix(p.first);
        if (prefix > takenPrefix) {
          taken = &p;
          takenPrefix = prefix;
        }
      } else if (c > first) {
        break;
      }
    }
    if (taken) {
      if (taken->second < 0)
        lines.supersedes
            << untranslated("%1 is matched by %2 in exclusion list").arg(word, taken->first);
      else
        lines.supersedes
            << untranslated("%1 in category %2").arg(taken->first, originPath(taken->second));
    }
    // In entry mode, returns true when the word is in the word list under any origin, its own
    // included. Otherwise returns true when the word is itself a whole entry text.
    return entryMode ? from != to : index_.hasItem(word);
  }

 private:
  const MatchIndex& index_;
  const MatchSources& sources_;
  QString entry_;
  int origin_;
};

// Each section is a blank row, the header row, then one row per line. The lines are cleared, so
// the second call in MatchRows shows only lines gathered after the first.
void addSection(std::vector<MatchRow>& rows, const QString& header, QStringList& lines) {
  if (lines.isEmpty()) return;
  rows.push_back({});
  rows.push_back({header, 0, true, false});
  for (const QString& line : lines) rows.push_back({line, 1, false, false});
  lines.clear();
}

// The corpus words matching the pattern: the list is sorted, so the scan
// starts at the pattern's first character and stops after it.
void corpusMatches(const CorpusWords* list, const QString& pattern, QStringList& out) {
  // The first character of the pattern is looked up literally. Words are scanned from there until
  // their first character changes.
  if (!list || pattern.isEmpty()) return;
  const QChar first = pattern[0];
  auto it = std::lower_bound(list->begin(), list->end(), std::pair<QString, int>{QString(first), 0},
                             byText);
  for (; it != list->end(); ++it) {
    const QString& word = it->first;
    if (word.isEmpty() || word[0] != first) break;
    if (MatchWideWildcard(pattern, word) && !out.contains(word)) out << word;
  }
}

// An exact lookup that returns the pair, whose number is shown next to the word.
const std::pair<QString, int>* findCorpus(const CorpusWords* list, const QString& word) {
  if (!list) return nullptr;
  auto it = std::lower_bound(list->begin(), list->end(), std::pair<QString, int>{word, 0}, byText);
  return it != list->end() && it->first == word ? &*it : nullptr;
}

}  // namespace

bool HasWildcard(const QString& text) { return literalPrefix(text) < text.size(); }

QString ProposedPattern(const QString& entry, int length) {
  QString base = entry;
  // Examples: "HAPPINESS" with 4 gives "HAPP*". "HAPP*" with 10 gives "HAPP*" again, which
  // MatchRows treats as no new pattern. A negative length gives "*".
  if (base.endsWith(u'*')) base.chop(1);
  return base.left(std::max(0, length)) + u'*';
}

QString ItemCategoryPath(const CategoryItem& item) {
  // Top-level items and items without a parent get "\". Any other item gets its parent's full name
  // without the first character.
  if (item.level() == 0 || !item.parent()) return QStringLiteral("\\");
  return item.parent()->fullName().mid(1);
}

int MatchPanelWidth(int remembered, int treeWidth) {
  // The panel is at least 250 wide but leaves 250 for the tree. With a tree of 800, remembered 100
  // gives 250 and remembered 700 gives 550. With a tree narrower than 500, the min wins.
  return std::min(std::max(remembered, 250), treeWidth - 250);
}

// Returns the text before the first blank: "HAPPY (12)" gives "HAPPY".
QString RowWord(const QString& rowText) { return rowText.section(u' ', 0, 0); }

void MatchIndex::Rebuild(const CategoryTree& tree, const QStringList& exclusion) {
  words.clear();
  items.clear();
  patterns.clear();
  // Wildcard texts go only to patterns. Other texts are split on "_", so "NEW_YORK" enters "NEW"
  // and "YORK" with the same origin.
  auto enter = [this](const QString& text, int origin) {
    if (HasWildcard(text)) {
      patterns.emplace_back(text, origin);
      return;
    }
    for (const QString& part : text.split(u'_', Qt::SkipEmptyParts))
      words.emplace_back(part, origin);
  };
  const std::vector<CategoryItem*> all = tree.items();
  // A tree entry's origin is its index in tree.items(), which itemAt later resolves, so both must
  // list the items in the same order. Only texts with " (" count. Exclusion items go into words
  // and patterns but never into items.
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    if (!all[i]->text.contains(QLatin1String(" ("))) continue;
    const QString text = beforeWeight(all[i]->text);
    items.emplace_back(text, i);
    enter(text, i);
  }
  for (int i = 0; i < exclusion.size(); ++i) enter(exclusion[i], ExclusionOrigin(i));
  std::stable_sort(words.begin(), words.end(), byText);
  std::stable_sort(items.begin(), items.end(), byText);
  std::stable_sort(patterns.begin(), patterns.end(), byText);
  stale = false;
}

bool MatchIndex::hasWord(const QString& word) const {
  auto [from, to] = findAll(words, word);
  return from != to;
}

bool MatchIndex::hasItem(const QString& text) const {
  auto [from, to] = findAll(items, text);
  return from != to;
}

std::vector<MatchRow> MatchRows(MatchIndex& index, const MatchSources& sources,
                                const QString& entry, int origin, int patternLength,
                                bool inCorpusOnly, QString* patternOut) {
  // The index is rebuilt lazily here; the Replace functions only set stale.
  if (index.stale) index.Rebuild(*sources.tree, *sources.exclusion);
  std::vector<MatchRow> rows;
  Lines lines;
  const Checker checker(index, sources, entry, origin);
  rows.push_back({untranslated("%1 WILL MATCH:").arg(entry), 0, true, false});
  QStringList matched;
  // A plain entry matches itself. The result of Check is not used here; only its conflict and
  // supersede lines are.
  if (!HasWildcard(entry)) {
    rows.push_back({entry, 1, false, true});
    matched << entry;
    checker.Check(entry, true, lines);
  } else if (sources.dictionaryMatches) {
    const QStringList found = sources.dictionaryMatches(entry);
    // For a wildcard entry, dictionary words already present in the index word list are left out
    // of the matches.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
      if (checker.Check(*it, true, lines)) continue;
      rows.push_back({*it, 1, false, true});
      matched << *it;
    }
  }
  addSection(rows, untranslated("BUT NOT IF IT ALSO MATCHES:"), lines.conflicts);
  addSection(rows, untranslated("IT WILL SUPERSEDE:"), lines.supersedes);

  const QString pattern = ProposedPattern(entry, patternLength);
  if (patternOut) *patternOut = pattern;
  // When the proposed pattern is the entry itself, there is nothing more to offer.
  if (pattern == entry) return rows;

  QStringList candidates;
  if (sources.dictionaryMatches) candidates = sources.dictionaryMatches(pattern);
  corpusMatches(sources.leftover, pattern, candidates);
  corpusMatches(sources.included, pattern, candidates);
  candidates.removeDuplicates();
  std::sort(candidates.begin(), candidates.end());
  // The loop runs backwards so that removeAt does not shift the indexes still to visit. Candidates
  // that are already matched, or that are whole entry texts, are dropped. Checking them still
  // gathers their conflict and supersede lines.
  for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
    if (matched.contains(candidates[i]) || checker.Check(candidates[i], false, lines))
      candidates.removeAt(i);
  }
  QStringList shown;
  for (const QString& word : candidates) {
    // The leftover count is preferred over the included one, as in "HAPPIER (3)". Words found in
    // neither corpus list are shown only when inCorpusOnly is false.
    const auto* hit = findCorpus(sources.leftover, word);
    if (!hit) hit = findCorpus(sources.included, word);
    if (hit)
      shown << QStringLiteral("%1 (%2)").arg(word).arg(hit->second);
    else if (!inCorpusOnly)
      shown << word;
  }
  if (!shown.isEmpty()) {
    rows.push_back({});
    rows.push_back({});
    rows.push_back({untranslated("%1 WOULD ALSO MATCH:").arg(pattern), 0, true, false});
    for (const QString& line : shown) rows.push_back({line, 1, false, true});
  }
  addSection(rows, untranslated("BUT NOT IF IT ALSO MATCHES:"), lines.conflicts);
  addSection(rows, untranslated("IT WILL SUPERSEDE:"), lines.supersedes);
  return rows;
}

std::vector<MatchRow> PhraseRows(MatchIndex& index, const MatchSources& sources,
                                 const QString& phrase, const QStringList& activeExclusion) {
  if (index.stale) index.Rebuild(*sources.tree, *sources.exclusion);
  // Origin -1 serves only for originPath here, because PhraseRows gathers its own lines.
  const Checker checker(index, sources, phrase, -1);
  QStringList lines;
  QString split = phrase;
  split.replace(u'_', u' ');
  // The phrase is split on "_" and blanks, and words in activeExclusion are skipped. Each word is
  // reported against equal entry texts, or against entries it matches when the word has a
  // wildcard. It is also reported against tree patterns that match it; exclusion patterns are left
  // out by origin >= 0.
  for (const QString& word : split.split(u' ', Qt::SkipEmptyParts)) {
    if (activeExclusion.contains(word)) continue;
    const bool wild = HasWildcard(word);
    for (const auto& [text, origin] : index.items)
      if (text == word || (wild && MatchWideWildcard(word, text)))
        lines << untranslated("%1 in category %2").arg(text, checker.originPath(origin));
    for (const auto& [text, origin] : index.patterns)
      if (origin >= 0 && MatchWideWildcard(text, word))
        lines << untranslated("%1 in category %2").arg(text, checker.originPath(origin));
  }
  // Lines are sorted before removeDuplicates. An empty result gives no rows, not even the header.
  lines.sort();
  lines.removeDuplicates();
  std::vector<MatchRow> rows;
  if (lines.isEmpty()) return rows;
  rows.push_back({untranslated("%1 WILL SUPERSEDE:").arg(phrase), 0, true, false});
  for (const QString& line : lines) rows.push_back({line, 1, false, false});
  return rows;
}

QString OriginCategoryPath(int origin) {
  // Exclusion origins have no category path.
  if (origin < 0) return {};
  const CategoryItem* item = currentModel().tree.itemAt(origin);
  return item ? ItemCategoryPath(*item) : QString();
}

bool ReplaceWithPattern(MatchIndex& index, int origin, const QString& pattern) {
  TCategorizationModel& model = currentModel();
  // The index is marked stale first, so even a refused replacement causes a rebuild.
  index.stale = true;
  if (origin < 0) {
    const QString entry = model.exclusionList.value(-origin - 1);
    if (entry.isEmpty()) return false;
    exclusionEditor().Edit({entry}, pattern);
  } else {
    CategoryItem* item = model.tree.itemAt(origin);
    if (!item || !item->text.contains(QLatin1String(" ("))) return false;
    // The weight part is kept from " (" on: "HAPPY (2)" with "HAPP*" becomes "HAPP* (2)".
    const QString weight = item->text.mid(item->text.indexOf(QLatin1String(" (")));
    treeEditor().EditWords({item}, pattern + weight, ItemCategoryPath(*item));
  }
  model.setModified(true);
  return true;
}

bool ReplaceWithWords(MatchIndex& index, int origin, const QStringList& words) {
  TCategorizationModel& model = currentModel();
  index.stale = true;
  // An empty word list is refused after stale is already set.
  if (words.isEmpty()) return false;
  if (origin < 0) {
    const QString entry = model.exclusionList.value(-origin - 1);
    if (entry.isEmpty()) return false;
    // The words are joined with line breaks, one word per line of the typed text.
    exclusionEditor().Edit({entry}, words.join(u'\n'));
  } else {
    CategoryItem* item = model.tree.itemAt(origin);
    if (!item || !item->text.contains(QLatin1String(" ("))) return false;
    treeEditor().EditWords({item}, words.join(u'\n'), ItemCategoryPath(*item));
  }
  model.setModified(true);
  return true;
}

}  // namespace vx
