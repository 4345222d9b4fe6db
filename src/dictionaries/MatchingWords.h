#pragma once
// The "Preview Stemming" panel without its widgets: an index of the model's
// words, items and patterns, the words an entry matches, the entries that
// overlap it, a shorter pattern with the words it would add, and the panel's
// commands on the model.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

class CategoryTree;
class CategoryItem;
class TCategorizationModel;

// An entry's origin: its position in the tree (0 or more), or minus its
// exclusion-list position minus one.
inline int ExclusionOrigin(int listPosition) { return -listPosition - 1; }

// A word list of the last run, with frequencies, in the order of character codes.
using CorpusWords = std::vector<std::pair<QString, int>>;

// One line of the panel's tree.
struct MatchRow {
  QString text;
  int level = 0;  // 0: top level, 1: child
  bool bold = false;
  bool checkable = false;
  bool operator==(const MatchRow&) const = default;
};

class MatchIndex {
 public:
  // DictWordIndex, DictItemList and the pattern list from the tree and the
  // exclusion list.
  void Rebuild(const CategoryTree& tree, const QStringList& exclusion);
  bool stale = true;

  using Entries = std::vector<std::pair<QString, int>>;
  Entries words;     // single words with their origins
  Entries items;     // texts of weighted tree items (patterns too)
  Entries patterns;  // wildcard entries of the tree and the exclusion list

  bool hasWord(const QString& word) const;
  bool hasItem(const QString& text) const;
};

struct MatchSources {
  const CategoryTree* tree = nullptr;
  const QStringList* exclusion = nullptr;
  // Words of the spelling dictionaries that match a pattern.
  std::function<QStringList(const QString& pattern)> dictionaryMatches;
  const CorpusWords* leftover = nullptr;  // leftover words of the last run
  const CorpusWords* included = nullptr;  // included items of the last run
};

bool HasWildcard(const QString& text);
// The proposed pattern: the entry without a trailing "*", cut to `length`, and "*".
QString ProposedPattern(const QString& entry, int length);

// The rows for an entry (UpdateList). `pattern` receives the proposed pattern.
std::vector<MatchRow> MatchRows(MatchIndex& index, const MatchSources& sources,
                                const QString& entry, int origin, int patternLength,
                                bool inCorpusOnly, QString* pattern = nullptr);
// The rows for a phrase (ListOverrides).
std::vector<MatchRow> PhraseRows(MatchIndex& index, const MatchSources& sources,
                                 const QString& phrase, const QStringList& activeExclusion);

// The panel's width when opened: the remembered one, at least 250, at most
// the category tree's width minus 250.
int MatchPanelWidth(int remembered, int treeWidth);

// The word of a checked row: its text up to the first blank.
QString RowWord(const QString& rowText);

// The category path of a tree item: names joined by "\", "\" at the top level.
QString ItemCategoryPath(const CategoryItem& item);

// Commands on the main window's model, each one change entry; they mark the
// index out of date. False when the origin no longer names an entry.
bool ReplaceWithPattern(MatchIndex& index, int origin, const QString& pattern);
bool ReplaceWithWords(MatchIndex& index, int origin, const QStringList& words);
// The category path an origin's words go to; empty for the exclusion list.
QString OriginCategoryPath(int origin);

}  // namespace vx
