/*
 * Builds the per-topic suggestion tree, edits it, and finds spelling corrections for topic
 * keywords. ShowTopicSuggestions reads one grid row and the shared enrichment state: phrase and
 * exception lines filtered by the slider position, plus the SpellingCorrections text.
 * CheckedSuggestions and MovedSuggestions carry checks and drag moves across rebuilds. The tree is
 * addressed by one flat index, with each group node followed by its entries. The Add functions
 * append a chosen entry to the row's KEYWORDS, EXCEPTIONS or SPELLING CORRECTIONS cell and drop it
 * from the tree. FindMisspellings writes the "word TAB correction" lines that the next tree build
 * reads.
 */
#include "topics/Suggestions.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <array>

#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SpellerSetup.h"
#include "dictionaries/WordSimilarity.h"
#include "run/RunState.h"
#include "services/Progress.h"
#include "services/TextUtilities.h"
#include "topics/Enrichment.h"
#include "topics/TopicFiles.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

// Fields are counted from 1, so n=2 on "a\tb\tc" gives "b"; a missing field gives an empty string.
QString suggestionsField(const QString& line, int n) {
  return line.section(QLatin1Char('\t'), n - 1, n - 1);
}

// Callers choose the fallback so that an unreadable line fails its filter: 0 never exceeds a
// phrase minimum of at least 0.41, and 1 always exceeds an exception bound of at most 0.04.
double suggestionsFieldNumber(const QString& line, int n, double fallback) {
  bool ok = false;
  const double v = ReadNumberAnySep(suggestionsField(line, n).trimmed(), &ok);
  return ok ? v : fallback;
}

// An empty word counts as all letters; callers reject short words before or alongside this test.
bool isAllLetters(const QString& word) {
  return std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

QStringList distinctWords(const QString& text) {
  QStringList words;
  SplitUnique(text, words, QLatin1Char(' '));
  return words;
}

}  // namespace

// ---- Tree ---------------------------------------------------------------------------

int TopicSuggestionTree::nodeCount() const {
  // Each group is one node plus one per entry; groups of 2 and 3 entries give 7 nodes.
  int n = 0;
  for (const TopicSuggestionGroup& g : groups) n += 1 + int(g.entries.size());
  return n;
}

// Flat order is group node, its entries, then the next group. With groups of 2 and 3 entries: 0 is
// group 0 (entry -1), 2 is group 0 entry 1, 3 is group 1, 6 is group 1 entry 2, and 7 returns
// false.
bool TopicSuggestionTree::locate(int index, int& group, int& entry) const {
  if (index < 0) return false;
  int i = 0;
  for (int g = 0; g < int(groups.size()); ++g) {
    if (i == index) {
      group = g;
      entry = -1;
      return true;
    }
    ++i;
    const int count = int(groups[size_t(g)].entries.size());
    if (index < i + count) {
      group = g;
      entry = index - i;
      return true;
    }
    i += count;
  }
  return false;
}

// First group with that exact caption, or -1.
int TopicSuggestionTree::groupIndex(const QString& caption) const {
  for (int g = 0; g < int(groups.size()); ++g)
    if (groups[size_t(g)].caption == caption) return g;
  return -1;
}

// Needs a real entry (entry >= 0); the "caption/text" result is the key used in
// CheckedSuggestions.
QString TopicSuggestionTree::fullName(int group, int entry) const {
  return groups[size_t(group)].caption + u'/' + groups[size_t(group)].entries[size_t(entry)].text;
}

// Checking a group node sets all its entries; checking one entry leaves the group's own flag
// unchanged.
void TopicSuggestionTree::setChecked(int index, bool on) {
  int g = 0, e = 0;
  if (!locate(index, g, e)) return;
  TopicSuggestionGroup& group = groups[size_t(g)];
  if (e < 0) {
    group.checked = on;
    for (TopicSuggestionEntry& entry : group.entries) entry.checked = on;
  } else {
    group.entries[size_t(e)].checked = on;
  }
}

bool TopicSuggestionTree::isChecked(int index) const {
  int g = 0, e = 0;
  if (!locate(index, g, e)) return false;
  return e < 0 ? groups[size_t(g)].checked : groups[size_t(g)].entries[size_t(e)].checked;
}

QString TopicSuggestionTree::text(int index) const {
  int g = 0, e = 0;
  if (!locate(index, g, e)) return {};
  return e < 0 ? groups[size_t(g)].caption : groups[size_t(g)].entries[size_t(e)].text;
}

int TopicSuggestionTree::level(int index) const {
  int g = 0, e = 0;
  if (!locate(index, g, e)) return -1;
  return e < 0 ? 0 : 1;
}

void TopicSuggestionTree::checkAll(bool on) {
  for (TopicSuggestionGroup& g : groups) {
    g.checked = on;
    for (TopicSuggestionEntry& e : g.entries) e.checked = on;
  }
}

// Only entries can be dragged, never group nodes or anything in the spelling group.
bool TopicSuggestionTree::canDrag(int from) const {
  int g = 0, e = 0;
  return locate(from, g, e) && e >= 0 && groups[size_t(g)].caption != kSpellingCorrections;
}

// Allowed targets are any group node outside the spelling group, including the entry's own group
// (the entry moves to its end), or an entry of a different group.
bool TopicSuggestionTree::canDrop(int from, int target) const {
  if (!canDrag(from)) return false;
  int fg = 0, fe = 0, tg = 0, te = 0;
  locate(from, fg, fe);
  if (!locate(target, tg, te)) return false;
  if (groups[size_t(tg)].caption == kSpellingCorrections) return false;
  return te < 0 || tg != fg;
}

// Records the move by text, replacing an earlier record; ShowTopicSuggestions reads 1 (dragged out
// of group 0) as a move to the exceptions group and any other value as a move to group 0. Returns
// the new flat index, or -1.
int TopicSuggestionTree::drop(int from, int target, std::vector<std::pair<QString, int>>& moved) {
  if (!canDrop(from, target)) return -1;
  int fg = 0, fe = 0, tg = 0, te = 0;
  locate(from, fg, fe);
  locate(target, tg, te);
  TopicSuggestionEntry entry = groups[size_t(fg)].entries[size_t(fe)];
  std::erase_if(moved, [&](const auto& m) { return m.first == entry.text; });
  moved.emplace_back(entry.text, fg == 0 ? 1 : 2);
  auto& source = groups[size_t(fg)].entries;
  source.erase(source.begin() + fe);
  // The target entry may have moved up by one when it followed the source.
  if (te >= 0 && tg == fg && te > fe) --te;
  auto& dest = groups[size_t(tg)].entries;
  const int at = te < 0 ? int(dest.size()) : te;
  dest.insert(dest.begin() + at, entry);
  // Flat index of the inserted entry: the nodes of earlier groups, plus the group node, plus its
  // slot; tg=1 after a 2-entry group with at=0 gives 4.
  int index = 0;
  for (int g = 0; g < tg; ++g) index += 1 + int(groups[size_t(g)].entries.size());
  return index + 1 + at;
}

// Removing a group's last entry removes the whole group, so no empty group is left behind;
// out-of-range indexes do nothing.
void TopicSuggestionTree::removeEntry(int group, int entry) {
  if (group < 0 || group >= int(groups.size())) return;
  auto& entries = groups[size_t(group)].entries;
  if (entry < 0 || entry >= int(entries.size())) return;
  if (entries.size() == 1)
    groups.erase(groups.begin() + group);
  else
    entries.erase(entries.begin() + entry);
}

// ---- Limits -------------------------------------------------------------------------

// In whole ten-thousandths, so that position 100 gives an exception bound of exactly 0.
double MinimumPhraseScore(int position) { return (4100 + 40 * position) / 10000.0; }
double ExceptionBound(int position) { return (400 - 4 * position) / 10000.0; }

// Bands of 20: position 20 is "Lower", 21 is "Moderate", and above 80 is "Highest".
QString ConfidenceLabel(int position) {
  if (position <= 20) return QStringLiteral("Lower");
  if (position <= 40) return QStringLiteral("Moderate");
  if (position <= 60) return QStringLiteral("High");
  if (position <= 80) return QStringLiteral("Higher");
  return QStringLiteral("Highest");
}

// ---- Building the tree --------------------------------------------------------------

void ShowTopicSuggestions(int row, int position, bool fromTrackBar, TopicSuggestionTree& tree) {
  // Rebuilds the tree from scratch for grid row `row`; only a rebuild from the track bar restores
  // saved checks and collapsed groups.
  TopicEnrichmentState& st = topicEnrichment();
  const TopicGrid& grid = topicRunState().Grid;
  const double minScore = MinimumPhraseScore(position);
  const double bound = ExceptionBound(position);
  // A phrase or exception line belongs to this topic when it starts with one of these tokens
  // followed by a tab.
  const QStringList tokens =
      grid.cell(row, QStringLiteral("NO")).split(QLatin1Char(' '), Qt::SkipEmptyParts);

  // Every keyword, exception and correction is wrapped in semicolons, blank-line keyword blocks
  // becoming separators, so ";text;" finds whole items; after the replace below, "a; b" reads
  // ";a;b;".
  QString topicText = u';' +
                      QString(grid.cell(row, QStringLiteral("KEYWORDS")))
                          .replace(QStringLiteral("\n\n"), QStringLiteral(";")) +
                      u';' + grid.cell(row, QStringLiteral("EXCEPTIONS")) + u';' +
                      grid.cell(row, QStringLiteral("SPELLING CORRECTIONS")) + u';';
  topicText.replace(QStringLiteral("; "), QStringLiteral(";"));
  topicText.remove(QLatin1Char('\n'));
  topicText.remove(QLatin1Char('\r'));
  // Starts from the topic's own words; the phrases and exceptions kept below are added, and the
  // spelling group is built from the result.
  QStringList topicWords = distinctWords(QString(topicText).replace(u';', u' '));

  // Expansion of the three groups before the rebuild (a missing group counts as open).
  QHash<QString, bool> expanded;
  if (fromTrackBar)
    for (const QString& c : {kSuggestedPhrases, kPotentialExceptions, kSpellingCorrections}) {
      const int g = tree.groupIndex(c);
      expanded.insert(c, g < 0 || tree.groups[size_t(g)].expanded);
    }

  QStringList checked;
  const auto hasChecked = [&](const QString& name) {
    return checked.contains(name, Qt::CaseInsensitive);
  };
  // The saved list is merged only from the track bar; every rebuild then applies the current tree,
  // where an unchecked entry deletes all case-insensitive matches.
  if (fromTrackBar)
    for (const QString& line : SplitTextLines(st.CheckedSuggestions))
      if (!line.isEmpty() && !hasChecked(line)) checked << line;
  for (int g = 0; g < int(tree.groups.size()); ++g)
    for (int e = 0; e < int(tree.groups[size_t(g)].entries.size()); ++e) {
      const QString name = tree.fullName(g, e);
      if (tree.groups[size_t(g)].entries[size_t(e)].checked) {
        if (!hasChecked(name)) checked << name;
      } else {
        // Walking backward keeps removeAt from skipping a neighbouring duplicate.
        for (qsizetype i = checked.size() - 1; i >= 0; --i)
          if (checked[i].compare(name, Qt::CaseInsensitive) == 0) checked.removeAt(i);
      }
    }
  std::sort(checked.begin(), checked.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  // The checks must be saved before the tree is cleared, because addGroup restores them by
  // "caption/text".
  st.CheckedSuggestions = checked.join(QStringLiteral("\r\n"));
  tree.groups.clear();

  const auto startsWithToken = [&](const QString& line) {
    for (const QString& t : tokens)
      if (line.startsWith(t + u'\t')) return true;
    return false;
  };
  const auto addGroup = [&](const QString& caption,
                            const std::vector<TopicSuggestionEntry>& entries) {
    TopicSuggestionGroup group;
    group.caption = caption;
    for (TopicSuggestionEntry e : entries) {
      // Items already in the topic are not suggested; a group left empty is not added, and it
      // shows as checked only when all its entries are.
      if (topicText.contains(u';' + e.text + u';')) continue;
      e.checked = hasChecked(caption + u'/' + e.text);
      group.entries.push_back(e);
    }
    if (group.entries.empty()) return;
    group.checked = std::all_of(group.entries.begin(), group.entries.end(),
                                [](const TopicSuggestionEntry& e) { return e.checked; });
    tree.groups.push_back(std::move(group));
  };

  std::vector<TopicSuggestionEntry> phrases;
  for (const ScoredItem& item : st.TPList)
    if (startsWithToken(item.text) && suggestionsFieldNumber(item.text, 2, 0) > minScore) {
      phrases.push_back({suggestionsField(item.text, 4), item.score});
      topicWords << suggestionsField(item.text, 4);
    }
  addGroup(kSuggestedPhrases, phrases);

  std::vector<TopicSuggestionEntry> exceptions;
  for (const ScoredItem& item : st.FPList)
    if (startsWithToken(item.text) && suggestionsFieldNumber(item.text, 3, 1) <= bound) {
      exceptions.push_back({suggestionsField(item.text, 4), item.score});
      topicWords << suggestionsField(item.text, 4);
    }
  addGroup(kPotentialExceptions, exceptions);

  std::vector<TopicSuggestionEntry> corrections;
  const QStringList correctionLines = SplitTextLines(st.SpellingCorrections);
  const QStringList& exclusion = currentModel().exclusionList;
  // Quotes are stripped; words under 5 characters or on the exclusion list get no correction.
  for (const QString& t : distinctWords(topicWords.join(u' ').remove(QLatin1Char('"')))) {
    if (t.size() < 5 || exclusion.contains(t, Qt::CaseInsensitive)) continue;
    // Quick prefilter: only the first occurrence of t in the corrections text is tested, and it
    // must follow a tab or space; not found or at position 0 gives at < 1.
    const qsizetype at = st.SpellingCorrections.indexOf(t);
    if (at < 1) continue;
    const QChar before = st.SpellingCorrections[at - 1];
    if (before != u'\t' && before != u' ') continue;
    for (const QString& line : correctionLines) {
      const QString correction = suggestionsField(line, 2);
      // Space padding makes this a whole-word match, so t "door" matches correction "next door"
      // but not "doors".
      if (!(u' ' + correction + u' ').contains(u' ' + t + u' ')) continue;
      // Entries read "misspelling = correction", with exact duplicates dropped.
      const QString text = suggestionsField(line, 1) + QStringLiteral(" = ") + correction;
      if (std::none_of(corrections.begin(), corrections.end(),
                       [&](const TopicSuggestionEntry& e) { return e.text == text; }))
        corrections.push_back({text, 0});
    }
  }
  addGroup(kSpellingCorrections, corrections);

  // A placeholder group with no entries stands in when nothing qualifies.
  if (tree.groups.empty()) {
    TopicSuggestionGroup none;
    none.caption = kNoSuggestion;
    tree.groups.push_back(none);
  }

  // Reapplies drag moves to the fresh tree: the first entry with the recorded text moves to the
  // exceptions group (object 1) or to group 0.
  if (!st.MovedSuggestions.empty()) {
    for (const auto& [movedText, object] : st.MovedSuggestions) {
      for (int g = 0; g < int(tree.groups.size()); ++g) {
        auto& entries = tree.groups[size_t(g)].entries;
        const auto it =
            std::find_if(entries.begin(), entries.end(),
                         [&](const TopicSuggestionEntry& e) { return e.text == movedText; });
        if (it == entries.end()) continue;
        // An entry bound for the exceptions creates that group when it is absent.
        int target = 0;
        if (object == 1) {
          target = tree.groupIndex(kPotentialExceptions);
          if (target < 0) {
            TopicSuggestionGroup exceptionsGroup;
            exceptionsGroup.caption = kPotentialExceptions;
            // The new group goes at position 1, or 0 in an empty tree.
            const int insertAt = std::min<int>(1, int(tree.groups.size()));
            tree.groups.insert(tree.groups.begin() + insertAt, exceptionsGroup);
            // Inserting at or before the source group shifts that group down by one.
            if (insertAt <= g) ++g;
            target = insertAt;
          }
        }
        // An entry already in its target group stays where it is.
        if (target == g) break;
        TopicSuggestionEntry moved = *it;
        auto& from = tree.groups[size_t(g)].entries;
        from.erase(std::find_if(from.begin(), from.end(), [&](const TopicSuggestionEntry& e) {
          return e.text == movedText;
        }));
        tree.groups[size_t(target)].entries.push_back(moved);
        break;
      }
    }
  }

  // All groups open by default; only a track-bar rebuild closes those that were closed before, so
  // new groups open.
  for (TopicSuggestionGroup& g : tree.groups) g.expanded = true;
  if (fromTrackBar)
    for (TopicSuggestionGroup& g : tree.groups)
      if (expanded.contains(g.caption) && !expanded.value(g.caption)) g.expanded = false;
}

// ---- Adding to the topic -------------------------------------------------------------

namespace {
// Appends the text as given; the caller supplies the "; " separator in the form its cell uses.
void appendToCell(int row, const QString& header, const QString& text) {
  TopicGrid& g = topicRunState().Grid;
  g.setCell(row, header, g.cell(row, header) + text);
}
}  // namespace

// Keywords take "; item" after the existing text, while exceptions and corrections take "item; ".
// The entry leaves the tree whatever its group; group nodes are ignored.
void AddSuggestionToTopic(int row, TopicSuggestionTree& tree, int index) {
  int g = 0, e = 0;
  if (!tree.locate(index, g, e) || e < 0) return;
  const QString caption = tree.groups[size_t(g)].caption;
  const QString item = tree.groups[size_t(g)].entries[size_t(e)].text;
  if (caption == kSuggestedPhrases)
    appendToCell(row, QStringLiteral("KEYWORDS"), QStringLiteral("; ") + item);
  else if (caption == kPotentialExceptions)
    appendToCell(row, QStringLiteral("EXCEPTIONS"), item + QStringLiteral("; "));
  else if (caption == kSpellingCorrections)
    appendToCell(row, QStringLiteral("SPELLING CORRECTIONS"), item + QStringLiteral("; "));
  tree.removeEntry(g, e);
}

// how 1 sends any entry to EXCEPTIONS and how 2 to KEYWORDS. Otherwise, phrases take the
// AddSuggestionToTopic path and corrections are appended. Any other entry is left in place.
void AddCurrentSuggestion(int row, TopicSuggestionTree& tree, int index, int how) {
  int g = 0, e = 0;
  if (!tree.locate(index, g, e) || e < 0) return;
  const QString caption = tree.groups[size_t(g)].caption;
  const QString item = tree.groups[size_t(g)].entries[size_t(e)].text;
  if (how == 1) {
    appendToCell(row, QStringLiteral("EXCEPTIONS"), item + QStringLiteral("; "));
  } else if (how == 2) {
    appendToCell(row, QStringLiteral("KEYWORDS"), item + QStringLiteral("; "));
  } else if (caption == kSuggestedPhrases) {
    AddSuggestionToTopic(row, tree, index);
    return;
  } else if (caption == kSpellingCorrections) {
    appendToCell(row, QStringLiteral("SPELLING CORRECTIONS"), item + QStringLiteral("; "));
  } else {
    return;
  }
  tree.removeEntry(g, e);
}

void AddCheckedSuggestions(int row, TopicSuggestionTree& tree) {
  // Walks backward because each addition removes its entry, and maybe its group, which shifts only
  // later indexes; index 0 is always a group node, so the walk stops at 1.
  for (int i = tree.nodeCount() - 1; i >= 1; --i)
    if (tree.level(i) == 1 && tree.isChecked(i)) AddSuggestionToTopic(row, tree, i);
}

// ---- Misspellings -------------------------------------------------------------------

MisspellingServices ProgramMisspellingServices() {
  MisspellingServices s;
  s.wordExists = [](const QString& w) { return ReadySpeller().WordExists(w); };
  s.suggestions = [](const QString& w, double minimum) {
    return ReadySpeller().Suggestions(w, minimum);
  };
  s.applyCase = [](const QString& text) { return currentModel().ApplyCaseSensitivity(text); };
  s.excluded = [](const QString& w) {
    return currentModel().exclusionList.contains(w, Qt::CaseInsensitive);
  };
  const FastStringList& leftovers = runState().LeftoverWords;
  // The leftover words are copied once, when the services are built.
  for (int i = 0; i < leftovers.Count(); ++i) s.leftovers << leftovers.Strings(i);
  s.stopRequested = [] { return StopRequested(); };
  s.progress = [](const QString& text, bool stop, double percent) {
    ShowProgress(text, stop, percent);
  };
  return s;
}

bool RefineCorrection(const MisspellingServices& s, const QString& w, QString& c) {
  // A correction more than 0.858 similar to the word is kept unchanged.
  const double s0 = LevenshteinSimilarity(w, c);
  if (s0 > 0.858) return true;
  QString best;
  bool found = false;
  double bestSimilarity = s0;
  const QString padded = u' ' + c + u' ';
  // Looks among speller suggestions for one more similar than c that is itself a leftover word or
  // a multi-word suggestion containing c as a whole word; the most similar such one wins.
  for (const QString& g : s.suggestions(w, 0.7)) {
    const double sg = LevenshteinSimilarity(w, g);
    if (!(sg > bestSimilarity)) continue;
    if (s.leftovers.contains(s.applyCase(g)) ||
        (g.contains(u' ') && s.applyCase(u' ' + g + u' ').contains(padded))) {
      best = g;
      bestSimilarity = sg;
      found = true;
    }
  }
  // Without such a suggestion, c stays. With one that contains c, c becomes it; otherwise the line
  // is dropped (false).
  if (!found) return true;
  if (s.applyCase(u' ' + best + u' ').contains(padded)) {
    c = s.applyCase(best);
    return true;
  }
  return false;
}

void FindMisspellings(const MisspellingServices& s) {
  TopicEnrichmentState& st = topicEnrichment();
  const auto progress = [&](const QString& text, bool stop, double percent) {
    if (s.progress) s.progress(text, stop, percent);
  };
  const auto stopped = [&] { return s.stopRequested && s.stopRequested(); };
  progress(QStringLiteral("Initializing language dictionary: "), false, 0);

  const TopicGrid& grid = topicRunState().Grid;
  QStringList texts;
  for (int r = 0; r < grid.rowCount(); ++r)
    texts << grid.cell(r, QStringLiteral("KEYWORDS")).section(QStringLiteral("\n\n"), 0, 0);
  QStringList topicWords = distinctWords(texts.join(u' ').remove(u';'));
  // Excluded words, words under 5 characters and words with non-letters are never correction
  // targets.
  topicWords.erase(std::remove_if(topicWords.begin(), topicWords.end(),
                                  [&](const QString& w) {
                                    return (s.excluded && s.excluded(w)) || w.size() < 5 ||
                                           !isAllLetters(w);
                                  }),
                   topicWords.end());
  topicWords.sort();
  QSet<QString> topicSet;
  for (const QString& w : topicWords) topicSet.insert(w.toUpper());

  // Letter counts give a lower bound of the edit distance, so most pairs that cannot
  // reach 0.7 are passed over before the edit distance is computed.
  using Counts = std::array<int, 32>;
  const auto countsOf = [](const QString& w) {
    Counts c{};
    // Characters share 32 buckets by code; a collision can only shrink the count differences, so
    // the bound stays a lower bound.
    for (QChar ch : w) ++c[ch.unicode() % 32];
    return c;
  };
  std::vector<Counts> topicCounts;
  for (const QString& t : topicWords) topicCounts.push_back(countsOf(t));
  const auto hopeless = [](const Counts& a, qsizetype la, const Counts& b, qsizetype lb) {
    const qsizetype L = std::max(la, lb);
    // Largest edit distance still reaching similarity 0.69: L=10 gives 10 - 6.9 = 3.1, truncated
    // to 3. A length gap, surplus or deficit above that rules the pair out.
    const qsizetype maxd = qsizetype(double(L) - double(L) * (0.7 - 0.01));
    if (std::abs(la - lb) > maxd) return true;
    int more = 0, less = 0;
    for (size_t k = 0; k < a.size(); ++k) {
      const int d = a[k] - b[k];
      (d > 0 ? more : less) += std::abs(d);
    }
    return std::max(more, less) > maxd;
  };

  QStringList lines;
  QElapsedTimer tick;
  tick.start();
  const int count = int(s.leftovers.size());
  for (int i = 0; i < count; ++i) {
    // Progress is shown at most every 500 ms.
    if (tick.elapsed() >= 500) {
      tick.restart();
      progress(QStringLiteral("Misspelling identification (7 of 9)"), true, 100.0 * i / count);
    }
    if (stopped()) break;
    const QString& w = s.leftovers[i];
    // Leftovers under 6 characters, leftovers that are topic words and words the speller knows are
    // skipped.
    if (w.size() < 6 || topicSet.contains(w.toUpper()) || s.wordExists(w)) continue;
    const Counts wc = countsOf(w);
    for (qsizetype k = 0; k < topicWords.size(); ++k) {
      const QString& t = topicWords[k];
      if (hopeless(wc, w.size(), topicCounts[size_t(k)], t.size())) continue;
      const double ed = BoundedEditSimilarity(w, t, 0.7);
      if (ed < 0.7) continue;
      const double jw = JaroWinklerSimilarity(w, t, true);
      // Already at least 0.7 by edit similarity, a pair is kept at 0.75 or with Jaro-Winkler at
      // least 0.95, as "word TAB ed jw TAB topic word".
      if (ed >= 0.75 || jw >= 0.95)
        lines << w + u'\t' + FixedNumber(ed, 4) + u' ' + FixedNumber(jw, 4) + u'\t' + t;
    }
  }

  progress(QStringLiteral("Misspelling identification (8 of 9)"), false, 0);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(lines.begin(), lines.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  // After the case-insensitive sort, of each neighbouring pair with the same leftover word the
  // earlier line is removed, so the line sorting last survives: between "0.7500 0.9000" and
  // "0.8000 0.8500" the latter stays.
  for (qsizetype i = lines.size() - 1; i >= 1; --i)
    if (suggestionsField(lines[i - 1], 1) == suggestionsField(lines[i], 1)) lines.removeAt(i - 1);

  // Only refined lines are kept: an unrefined line holds the scores where the
  // correction belongs.
  QStringList refined;
  // Walking backward and prepending keeps the sorted order; a stop ends the loop, and only the
  // lines refined so far are stored.
  for (qsizetype i = lines.size() - 1; i >= 0 && !stopped(); --i) {
    if (tick.elapsed() >= 500) {
      tick.restart();
      progress(QStringLiteral("Misspelling identification (8 of 9)"), true,
               100.0 * (lines.size() - i) / lines.size());
    }
    const QString w = suggestionsField(lines[i], 1);
    QString c = suggestionsField(lines[i], 3);
    // Stored as "word TAB correction", the fields 1 and 2 that ShowTopicSuggestions reads.
    if (RefineCorrection(s, w, c)) refined.prepend(s.applyCase(w + u'\t' + c));
  }
  st.SpellingCorrections = refined.join(QStringLiteral("\r\n"));
  // Empty text with 0 percent clears the progress display.
  progress(QString(), false, 0);
}

}  // namespace vx
