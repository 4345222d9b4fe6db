#pragma once
// The suggestions of a topic: phrases that could join it, phrases that could be
// its exceptions and spelling corrections of words near its keywords, as a
// two-level tree (groups, entries) with check marks. The misspellings are
// searched once per enrichment.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vx {

inline const QString kSuggestedPhrases = QStringLiteral("SUGGESTED PHRASES");
inline const QString kPotentialExceptions = QStringLiteral("POTENTIAL EXCEPTIONS");
inline const QString kSpellingCorrections = QStringLiteral("SPELLING CORRECTIONS");
inline const QString kNoSuggestion = QStringLiteral("NO SUGGESTION!");

struct TopicSuggestionEntry {
  QString text;
  int object = 0;  // the attached integer of the phrase line
  bool checked = false;
};
struct TopicSuggestionGroup {
  QString caption;
  bool checked = false;
  bool expanded = true;
  std::vector<TopicSuggestionEntry> entries;
};

// Groups in order; a node's index counts every group and entry in tree order from 0.
class TopicSuggestionTree {
 public:
  std::vector<TopicSuggestionGroup> groups;

  int nodeCount() const;
  // Group and entry of a node index (entry -1 for a group node); false out of range.
  bool locate(int index, int& group, int& entry) const;
  int groupIndex(const QString& caption) const;
  // "caption/entry" for an entry node.
  QString fullName(int group, int entry) const;
  void setChecked(int index, bool on);  // a group passes it on to its entries
  bool isChecked(int index) const;
  QString text(int index) const;
  int level(int index) const;
  void checkAll(bool on);

  // Dragging: entries of SPELLING CORRECTIONS never move; the target is an entry
  // of another group, or a group node; nothing goes into SPELLING CORRECTIONS.
  bool canDrag(int from) const;
  bool canDrop(int from, int target) const;
  // Moves the entry in front of the target entry, or last into the target group,
  // and records it in `moved` (1 when it came from the first group, else 2).
  // Returns the new index of the entry, -1 when refused.
  int drop(int from, int target, std::vector<std::pair<QString, int>>& moved);
  // Deletes an entry, or its group when it was the group's only entry.
  void removeEntry(int group, int entry);
};

// Limits of the confidence track bar (0 to 100).
double MinimumPhraseScore(int position);
double ExceptionBound(int position);
// The label of the track bar: "Lower", "Moderate", "High", "Higher", "Highest".
QString ConfidenceLabel(int position);

// Rebuilds the tree for a grid row. `fromTrackBar`: the checks and collapsed
// groups of the tree then shown are kept.
void ShowTopicSuggestions(int row, int position, bool fromTrackBar, TopicSuggestionTree& tree);

// Adding suggestions to the topic of a grid row. An entry of SUGGESTED PHRASES
// joins the keywords, of POTENTIAL EXCEPTIONS the exceptions, of SPELLING
// CORRECTIONS the corrections; the entry leaves the tree (its group with it when
// it was the only one).
void AddSuggestionToTopic(int row, TopicSuggestionTree& tree, int index);
// "Add current item" (how 0), "as an exception" (1) or "as a topic phrase" (2).
void AddCurrentSuggestion(int row, TopicSuggestionTree& tree, int index, int how);
// Every checked entry, from the last node up.
void AddCheckedSuggestions(int row, TopicSuggestionTree& tree);

// What the misspelling search uses outside itself; tests give a fake speller.
struct MisspellingServices {
  std::function<bool(const QString&)> wordExists;
  std::function<QStringList(const QString& word, double minimum)> suggestions;
  std::function<QString(const QString&)> applyCase;
  std::function<bool(const QString&)> excluded;
  QStringList leftovers;
  std::function<bool()> stopRequested;
  std::function<void(const QString&, bool stopButton, double percent)> progress;
};
// The program's speller, model and leftover words of the last analysis.
MisspellingServices ProgramMisspellingServices();

// Fills topicEnrichment().SpellingCorrections ("word TAB correction" lines).
void FindMisspellings(const MisspellingServices& services);
// False when the pair is to be discarded; `c` may become a better correction.
bool RefineCorrection(const MisspellingServices& services, const QString& w, QString& c);

}  // namespace vx
