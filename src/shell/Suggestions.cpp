/*
 * Gathers, for one word or several joined by character 31, the words and phrases of the last
 * results that relate to them, and turns them into headed rows with frequencies.
 * ComputeSuggestions creates a Gatherer, which first runs the word-vector look-ups once for the
 * whole request, then runs word() for each part, filling its Sections through SuggestionSources.
 * build() then turns those Sections into rows, which are sorted and filtered. FrequencyIndex, kept
 * in the shared SuggestionPanelState, decides which candidates count: only texts found in it reach
 * the rows, and they take its frequencies.
 */
#include "shell/Suggestions.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "services/F_StrLst.h"

namespace vx {

namespace {

// Separates the words of a multi-word request and, in phrase texts, the phrase from its count.
constexpr QChar kUnit(31);

// The one ordering used for the index, its binary searches and alphabetical sorting, so they must
// stay case-insensitive together.
int compareText(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive);
}

// A working list: entries in their order, each text once (letter case ignored).
struct Section {
  std::vector<FrequencyIndex::Entry> entries;
  // Case-folded texts, kept in step with entries so membership is a hash look-up; add keeps the
  // first spelling and frequency met and ignores later duplicates.
  QSet<QString> keys;
  static QString key(const QString& t) { return t.toCaseFolded(); }
  bool contains(const QString& t) const { return keys.contains(key(t)); }
  void add(const QString& t, int f) {
    if (keys.contains(key(t))) return;
    keys.insert(key(t));
    entries.push_back({t, f});
  }
  void remove(const QString& t) {
    // Only texts present in keys are erased from entries, by the same folded comparison.
    if (!keys.remove(key(t))) return;
    std::erase_if(entries, [&](const FrequencyIndex::Entry& e) { return key(e.text) == key(t); });
  }
  void clear() {
    entries.clear();
    keys.clear();
  }
};

// A membership-only set with the same case folding as Section.
struct KeySet {
  QSet<QString> keys;
  void add(const QString& t) { keys.insert(t.toCaseFolded()); }
  bool contains(const QString& t) const { return keys.contains(t.toCaseFolded()); }
};

// Highest frequency first; ties go by a case-sensitive text comparison, so the order is fixed.
void byFrequency(std::vector<FrequencyIndex::Entry>& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a.frequency != b.frequency) return a.frequency > b.frequency;
    return a.text < b.text;
  });
}

// Stable, so entries equal without regard to case keep their insertion order.
void alphabetical(std::vector<FrequencyIndex::Entry>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return compareText(a.text, b.text) < 0; });
}

// For example, "cat" with 12 gives "cat (12)", the form SuggestionNumber reads back.
QString rowText(const QString& text, int number) {
  return text + QStringLiteral(" (") + QString::number(number) + u')';
}

// Empty strings are dropped but duplicates kept; Section.add and the index look-up remove them
// later.
void appendUnique(QStringList& to, const QStringList& more) {
  for (const QString& s : more)
    if (!s.isEmpty()) to << s;
}

// One computation's working lists.
class Gatherer {
 public:
  // Holds references only, so the sources and state must outlive the Gatherer.
  Gatherer(SuggestionSources& s, SuggestionPanelState& st, const QString& request)
      : src(s), state(st), index(st.index), request(request) {}

  SuggestionSources& src;
  SuggestionPanelState& state;
  const FrequencyIndex& index;
  QString request;
  bool english = false;
  QStringList candidates;
  KeySet shownWords;
  Section synonyms, antonyms, related, sameStart, misspellings;
  std::vector<FrequencyIndex::Entry> similar;  // empty text: no such word in the results
  std::vector<ScoredText> targetPhrases, otherPhrases;
  // Memo of englishLemma per word for this computation.
  QHash<QString, QString> lemmas;

  bool aborted() const { return state.SuggestionsAbort; }

  // A throwing look-up caches the word itself, so the failure is not retried for that word.
  QString lemma(const QString& word) {
    auto it = lemmas.constFind(word);
    if (it != lemmas.cend()) return *it;
    QString l;
    try {
      l = src.englishLemma(word);
    } catch (...) {
      l = word;
    }
    lemmas.insert(word, l);
    return l;
  }

  // Removes the requested word from its own candidates, ignoring case.
  void removeWord(const QString& w) {
    candidates.removeIf([&](const QString& c) { return compareText(c, w) == 0; });
  }

  // Moves the current candidates into target, keeping only those found in the index and taking the
  // index's spelling and frequency. Every added text also goes into shownWords, which later
  // sections use to avoid repeats.
  void candidateStep(Section& target) {
    KeySet wanted;
    if (english)
      for (const QString& c : candidates) wanted.add(c);
    for (const QString& c : std::as_const(candidates)) {
      if (aborted()) return;
      // Multi-word candidates cannot match a single index entry and are skipped.
      if (c.contains(u' ')) continue;
      const int at = index.find(c);
      if (at >= 0 && !target.contains(c)) {
        target.add(index.at(at).text, index.at(at).frequency);
        shownWords.add(index.at(at).text);
      }
      if (!english) continue;
      // The inflected forms found in the text.
      const QString stem = PanelSuggestionStem(c);
      if (stem.isEmpty()) continue;
      // The index is sorted without regard to case, so the walk from the stem's lower bound stops
      // at the first entry that no longer contains the stem. For "running" the stem is "runni".
      for (int i = index.lowerBound(stem); i < index.size(); ++i) {
        const FrequencyIndex::Entry& e = index.at(i);
        if (!e.text.contains(stem, Qt::CaseInsensitive)) break;
        if (target.contains(e.text) || e.text == state.LastSuggestionRequest) continue;
        // An inflected form is kept only when its lemma is itself one of the candidates.
        if (!wanted.contains(lemma(e.text))) continue;
        target.add(e.text, e.frequency);
        shownWords.add(e.text);
      }
    }
  }

  // Fills similar with neighbours of the whole request, and splits the phrase neighbours into
  // those containing a request word and the others.
  void wordVectors() {
    const SuggestionSources::Vectors v = src.vectors();
    // While vectors are being computed, two placeholder texts stand in for the neighbours; they
    // carry frequency 0.
    if (v == SuggestionSources::Vectors::Computing) {
      similar = {{QStringLiteral("*** computing word associations ***"), 0},
                 {QStringLiteral("*** try later ***"), 0}};
      return;
    }
    if (v != SuggestionSources::Vectors::Ready) return;
    QString query = request;
    query.replace(kUnit, u' ');
    const bool more = state.MoreSuggestions;
    // "More suggestions" lowers the similarity threshold, to 0.1 from 0.4 for words and from 0.3
    // for phrases.
    for (const ScoredText& s :
         src.similarWords(QString(query).replace(u'_', u' '), more ? 0.1 : 0.4))
      similar.push_back({s.text, s.score});
    QStringList phrases;
    if (src.phraseList(phrases)) {
      targetPhrases = src.similarPhrases(query, phrases, more ? 0.1 : 0.3);
      QStringList forms;
      // Each request word is padded with spaces, so only whole words match inside the padded
      // phrase.
      for (const QString& w :
           query.split(QRegularExpression(QStringLiteral("[, ]+")), Qt::SkipEmptyParts))
        forms << u' ' + w + u' ';
      QStringList scores;
      std::vector<ScoredText> kept;
      for (const ScoredText& p : targetPhrases) {
        const QString text = p.text.section(kUnit, 0, 0);
        scores << text;
        const QString padded = u' ' + text + u' ';
        const bool withTarget = std::any_of(forms.cbegin(), forms.cend(), [&](const QString& f) {
          return padded.contains(f, Qt::CaseInsensitive);
        });
        if (withTarget)
          kept.push_back(p);
        else
          otherPhrases.push_back(p);
      }
      targetPhrases = std::move(kept);
      // Phrases without a target word are ordered by the count after character 31, highest first,
      // then by text.
      std::stable_sort(otherPhrases.begin(), otherPhrases.end(), [](const auto& a, const auto& b) {
        const int na = a.text.section(kUnit, 1, 1).toInt(),
                  nb = b.text.section(kUnit, 1, 1).toInt();
        if (na != nb) return na > nb;
        return a.text.section(kUnit, 0, 0) < b.text.section(kUnit, 0, 0);
      });
      // Best first, so that "By Relevance" ranks the closest phrase highest.
      src.writePhraseScores(scores);
    }
    const QString paddedQuery = u' ' + query + u' ';
    // Neighbours that are themselves a whole word of the request are dropped. The rest are
    // replaced by their index entry, so the score gives way to the result frequency, or emptied
    // when absent.
    for (auto it = similar.begin(); it != similar.end();) {
      if (paddedQuery.contains(u' ' + it->text + u' ', Qt::CaseInsensitive)) {
        it = similar.erase(it);
        continue;
      }
      const int at = index.find(it->text);
      if (at < 0)
        *it = {};
      else
        *it = index.at(at);
      ++it;
    }
  }

  // Gathers one word's sections in order: English synonyms, thesaurus synonyms, related words from
  // synonyms of synonyms, antonyms, WordNet related words, same-start words, and misspellings.
  void word(const QString& w) {
    if (w.isEmpty() || aborted()) return;
    candidates.clear();
    QString base;
    // Index 1 in either thesaurus list selects the English sources.
    english = state.PrimaryThesaurusIndex == 1 || state.SecondaryThesaurusIndex == 1;
    const bool more = state.MoreSuggestions;
    if (english) {
      try {
        base = src.englishLemma(w);
      } catch (...) {
        // A failed lemma leaves base empty, so the base-form look-ups below are skipped.
        src.showMessage(QStringLiteral("Lemmatization failed"));
      }
      appendUnique(candidates, src.legacySynonyms(w));
      if (more) appendUnique(candidates, src.addictSynonyms(w));
      try {
        appendUnique(candidates, src.wordNetSynonyms(w));
        if (base != w && !base.isEmpty()) {
          appendUnique(candidates, src.wordNetSynonyms(base));
          appendUnique(candidates, src.legacySynonyms(base));
          if (more) appendUnique(candidates, src.addictSynonyms(base));
        }
      } catch (...) {
      }
      removeWord(w);
      candidateStep(synonyms);
    }
    const bool files = src.hasThesaurus(0) || src.hasThesaurus(1);
    if (files) {
      for (int t = 0; t < 2; ++t) {
        if (!src.hasThesaurus(t)) continue;
        appendUnique(candidates, src.thesaurusSynonyms(t, w));
        // base becomes the first line of the headword, replacing the English lemma for the
        // same-start step.
        base = src.thesaurusHeadword(t, w).section(QStringLiteral("\r\n"), 0, 0).trimmed();
        if (base != w) appendUnique(candidates, src.thesaurusSynonyms(t, base));
      }
      removeWord(w);
      candidateStep(synonyms);
      // Related words here are thesaurus synonyms of the synonyms found so far; those whose
      // headword is the word or its base are excluded.
      if (more) {
        related.clear();
        candidates.clear();
        KeySet added;
        for (int t = 0; t < 2; ++t) {
          if (!src.hasThesaurus(t)) continue;
          for (const FrequencyIndex::Entry& s : synonyms.entries)
            for (const QString& c : src.thesaurusSynonyms(t, s.text)) {
              if (added.contains(c)) continue;
              const QString head =
                  src.thesaurusHeadword(t, c).section(QStringLiteral("\r\n"), 0, 0).trimmed();
              if (compareText(head, w) == 0 || compareText(head, base) == 0) continue;
              added.add(c);
              candidates << c;
            }
        }
        candidateStep(related);
      }
    }
    if (english) {
      // Antonyms and related words skip anything already shown or already in same start.
      auto dropShown = [this] {
        candidates.removeIf(
            [this](const QString& c) { return shownWords.contains(c) || sameStart.contains(c); });
      };
      candidates.clear();
      if (!aborted()) appendUnique(candidates, src.wordNetAntonyms(w));
      if (base != w && !base.isEmpty()) appendUnique(candidates, src.wordNetAntonyms(base));
      dropShown();
      candidateStep(antonyms);
      candidates.clear();
      if (!aborted()) appendUnique(candidates, src.wordNetRelated(w, more));
      dropShown();
      candidateStep(related);
    }
    // Same start.
    const QString stem = PanelSuggestionStem(w);
    // The base form, when found in the index, heads the same-start section ahead of the prefix
    // matches.
    if (!base.isEmpty() && !shownWords.contains(base) && base != w) {
      const int at = index.find(base);
      if (at >= 0) sameStart.add(index.at(at).text, index.at(at).frequency);
    }
    if (!stem.isEmpty())
      for (int i = index.lowerBound(stem); i < index.size(); ++i) {
        const FrequencyIndex::Entry& e = index.at(i);
        // The comparison here is case-sensitive, so the walk ends at the first entry whose start
        // differs in case as well.
        if (!e.text.startsWith(stem, Qt::CaseSensitive)) break;
        if (shownWords.contains(e.text) || e.text == w) continue;
        sameStart.add(e.text, e.frequency);
        shownWords.add(e.text);
      }
    // Misspellings are gathered only when the unknown-word lists are ready (state 2).
    if (src.unknownWordsState() == 2)
      for (const QString& m : src.unknownWordsWith(w)) misspellings.add(m, 0);
  }

  // Emits sections in fixed order; each heading (level 0) appears only when at least one row
  // follows it.
  SuggestionRows build(const QStringList& moved) {
    SuggestionRows rows;
    KeySet movedSet;
    for (const QString& m : moved) movedSet.add(m);
    const bool oneWord = !request.contains(kUnit);
    // Drops the request itself when it is a single word, and any word already moved to a
    // dictionary.
    auto filtered = [&](const std::vector<FrequencyIndex::Entry>& list) {
      std::vector<FrequencyIndex::Entry> out;
      for (const auto& e : list) {
        if (oneWord && compareText(e.text, request) == 0) continue;
        if (movedSet.contains(e.text)) continue;
        out.push_back(e);
      }
      return out;
    };
    KeySet shownSet;
    auto section = [&](const char* title, std::vector<FrequencyIndex::Entry> list, bool skipShown) {
      bool heading = false;
      for (const auto& e : list) {
        if (skipShown && shownSet.contains(e.text)) continue;
        if (!heading) rows.push_back({QString::fromLatin1(title), 0});
        heading = true;
        rows.push_back({rowText(e.text, e.frequency), 1});
      }
    };
    auto sorted = [](std::vector<FrequencyIndex::Entry> list, bool frequency) {
      if (frequency)
        byFrequency(list);
      else
        alphabetical(list);
      return list;
    };
    // Each section's texts are added to shownSet after it is emitted. Related words and same start
    // skip texts shown earlier, while synonyms and antonyms do not.
    section(kSynonymsTitle, sorted(filtered(synonyms.entries), true), false);
    for (const auto& e : synonyms.entries) shownSet.add(e.text);
    std::vector<FrequencyIndex::Entry> anti;
    for (const auto& e : antonyms.entries)
      if (!sameStart.contains(e.text)) anti.push_back(e);
    section(kAntonymsTitle, sorted(filtered(anti), true), false);
    for (const auto& e : antonyms.entries) shownSet.add(e.text);
    section(kRelatedTitle, sorted(filtered(related.entries), true), true);
    for (const auto& e : related.entries) shownSet.add(e.text);

    std::vector<FrequencyIndex::Entry> associated;
    // At most the first 50 neighbours are considered, in the order similarWords returned them.
    for (std::size_t i = 0; i < similar.size() && i < 50; ++i)
      if (!similar[i].text.isEmpty() && !shownSet.contains(similar[i].text) &&
          !movedSet.contains(similar[i].text))
        associated.push_back(similar[i]);
    section(kAssociatedTitle, associated, false);
    auto phrases = [&](const char* title, const std::vector<ScoredText>& list) {
      std::vector<FrequencyIndex::Entry> shown;
      for (std::size_t i = 0; i < list.size() && i < 50; ++i)
        if (!list[i].text.isEmpty())
          shown.push_back(
              {list[i].text.section(kUnit, 0, 0), list[i].text.section(kUnit, 1, 1).toInt()});
      section(title, shown, false);
    };
    phrases(kTargetPhrasesTitle, targetPhrases);
    phrases(kOtherPhrasesTitle, otherPhrases);

    // While the lists are still computing, the section shows a heading, a blank row and the
    // processing row.
    if (src.unknownWordsState() == 1) {
      rows.push_back({QString::fromLatin1(kMisspellingsTitle), 0});
      rows.push_back({QString(), 0});
      rows.push_back({kProcessingRow, 0});
    } else {
      std::vector<FrequencyIndex::Entry> kept;
      // Walks newest first. A misspelling already shown elsewhere is skipped unless it came from
      // same start, and one with no result frequency is dropped.
      for (auto it = misspellings.entries.rbegin(); it != misspellings.entries.rend(); ++it) {
        if (shownWords.contains(it->text) && !sameStart.contains(it->text)) continue;
        const int f = index.frequency(it->text);
        if (f < 1) continue;
        kept.push_back({it->text, f});
        // Taken out of same start so it is listed only under misspellings.
        sameStart.remove(it->text);
      }
      alphabetical(kept);
      std::vector<FrequencyIndex::Entry> cased;
      for (const auto& e : filtered(kept))
        cased.push_back({src.applyCaseSensitivity(e.text), e.frequency});
      section(kMisspellingsTitle, cased, false);
    }
    section(kSameStartTitle, sorted(filtered(sameStart.entries), false), true);
    return rows;
  }
};

// Ten digits with leading zeros, so text order equals numeric order: 42 gives "0000000042".
QString padded(int n) { return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0')); }

}  // namespace

// For "running" (7) the cut is 2, giving "runni"; words of 4 or fewer characters are returned
// whole.
QString PanelSuggestionStem(const QString& word) {
  const int n = int(word.size());
  const int cut = n <= 4 ? 0 : n <= 6 ? 1 : n <= 10 ? 2 : n <= 14 ? 3 : 4;
  return word.left(n - cut);
}

// Stable case-insensitive sort; lowerBound and find rely on this order.
void FrequencyIndex::build(std::vector<Entry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return compareText(a.text, b.text) < 0; });
  entries_ = std::move(entries);
}

// Each list's value GetValue(i, 1) is rounded to the nearest integer for the frequency.
void FrequencyIndex::build(const FastStringList& leftover, const FastStringList& included,
                           bool withIncluded) {
  std::vector<Entry> entries;
  entries.reserve(std::size_t(leftover.Count() + (withIncluded ? included.Count() : 0)));
  auto add = [&](const FastStringList& list) {
    for (int i = 0; i < list.Count(); ++i)
      entries.push_back({list.Strings(i), int(std::nearbyint(list.GetValue(i, 1)))});
  };
  add(leftover);
  if (withIncluded) add(included);
  build(std::move(entries));
}

// Binary search with the same comparison as the sort.
int FrequencyIndex::lowerBound(const QString& text) const {
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), text,
                       [](const Entry& e, const QString& t) { return compareText(e.text, t) < 0; });
  return int(it - entries_.begin());
}

// Equality ignores case, so "Cat" finds "cat".
int FrequencyIndex::find(const QString& text) const {
  const int i = lowerBound(text);
  return i < size() && compareText(entries_[std::size_t(i)].text, text) == 0 ? i : -1;
}

// Only the first removed-count-plus-cap entries are scanned, from the back so removals keep
// indices valid. For example, with 10 phrases, 2 removed and a cap of 5, indices 6 to 0 are
// checked and the list is then cut to 5.
QStringList CapPhraseList(QStringList phrases, const QStringList& removed, int cap) {
  if (!removed.isEmpty()) {
    const QSet<QString> gone(removed.cbegin(), removed.cend());
    const int from = std::min(int(phrases.size()), int(removed.size()) + cap) - 1;
    for (int i = from; i >= 0; --i)
      if (gone.contains(phrases[i].section(kUnit, 0, 0))) phrases.removeAt(i);
  }
  while (phrases.size() > cap) phrases.removeLast();
  return phrases;
}

// One panel state for the whole program, created on first use.
SuggestionPanelState& suggestionPanel() {
  static SuggestionPanelState state;
  return state;
}

// Clearing ShownSuggestionText makes the next request differ from the shown one, so it is computed
// again.
void InvalidateSuggestions() {
  SuggestionPanelState& s = suggestionPanel();
  s.indexBuilt = false;
  s.index.clear();
  s.ShownSuggestionText.clear();
  s.LastSuggestionRequest.clear();
}

// Gathers, builds, sorts and filters; the flags in state tell the caller whether rows were
// produced.
SuggestionOutcome ComputeSuggestions(const QString& words, SuggestionSources& sources,
                                     SuggestionPanelState& state, const QStringList& moved) {
  SuggestionOutcome out;
  // A repeat of the shown text returns at once with computed false and no rows.
  if (words == state.ShownSuggestionText) return out;
  // Set before the work starts, so the same text arriving during processEvents also returns at
  // once.
  state.ShownSuggestionText = words;
  state.SuggestionsBusy = true;
  out.computed = true;
  ++state.computations;
  Gatherer g(sources, state, words);
  QString marker;
  try {
    g.wordVectors();
    const QStringList parts = words.split(kUnit);
    if (parts.size() == 1) {
      try {
        g.word(parts.front());
      } catch (...) {
      }
    } else {
      QElapsedTimer clock;
      clock.start();
      qint64 last = 0;
      qsizetype done = 0;
      for (int i = 0; i < parts.size() && !state.SuggestionsAbort; ++i) {
        try {
          g.word(parts[i]);
        } catch (...) {
        }
        // Counts each part plus one separator. For "cat", char 31, "dog" (7 characters), after the
        // first word done is 4, giving 57%.
        done += parts[i].size() + 1;
        if (i + 1 < parts.size()) {
          marker = QStringLiteral("0-9");
          if (clock.elapsed() - last > 500) {
            last = clock.elapsed();
            sources.progress(int(double(done) / words.size() * 100));
          }
          // A new selection arriving here can set SuggestionsAbort, which ends the loop after this
          // word.
          sources.processEvents();
        } else {
          marker = QStringLiteral("0-10");
        }
      }
      marker = QStringLiteral("0-11");
    }
    // An aborted request returns no rows.
    if (state.SuggestionsAbort) {
      out.aborted = true;
    } else {
      out.rows = g.build(moved);
      SortSuggestionRows(out.rows, state.sort, sources.relevanceWords(),
                         sources.relevancePhrases());
    }
  } catch (const std::exception&) {
    // The marker shows how far the loop over several words had got: empty for a single word or
    // before the loop.
    out.failed = true;
    out.error = marker;
  }
  // Reset on every path, so the next request starts unblocked.
  state.SuggestionsBusy = false;
  state.SuggestionsAbort = false;
  ApplySuggestionFilter(out.rows, state.MinSuggestion);
  return out;
}

// Uses the last parentheses: "big dog (42)" gives 42, while "x ()" and "(abc)" give -1.
int SuggestionNumber(const QString& text) {
  const qsizetype open = text.lastIndexOf(u'(');
  const qsizetype close = text.lastIndexOf(u')');
  if (open < 0 || close <= open + 1) return -1;
  bool ok = false;
  const int n = text.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
  return ok ? n : -1;
}

// Each run of level-1 rows between headings is sorted by a text key compared without regard to
// case.
void SortSuggestionRows(SuggestionRows& rows, SuggestionSort sort,
                        const QStringList& relevanceWords, const QStringList& relevancePhrases) {
  QHash<QString, int> rank;
  if (sort == SuggestionSort::Relevance) {
    for (int i = 0; i < relevanceWords.size(); ++i)
      rank.insert(relevanceWords[i].toCaseFolded(), i);
    // A phrase also found as a word takes its line number.
    for (int i = 0; i < relevancePhrases.size(); ++i)
      rank.insert(relevancePhrases[i].toCaseFolded(), i);
  }
  // Offsets unranked rows; with relevance they all start with "2" and so follow every ranked "1"
  // row.
  const int others = int(relevanceWords.size()) + 100;
  auto key = [&](const SuggestionRow& r) -> QString {
    const int n = SuggestionNumber(r.text);
    switch (sort) {
      case SuggestionSort::Alphabetical:
        return r.text;
      case SuggestionSort::Frequency:
        // Higher numbers give smaller keys: 120 gives "0099999879", which sorts before
        // "0099999994" for 5.
        return n < 0 ? QString() : padded(99999999 - n) + r.text;
      case SuggestionSort::Relevance: {
        const QString name = r.text.section(QStringLiteral(" ("), 0, 0).toCaseFolded();
        const auto it = rank.constFind(name);
        // Ranked rows first (a leading "1"), then the others by falling frequency ("0").
        if (it != rank.cend()) return u'1' + padded(*it) + u'\t' + r.text;
        if (n < 0) return QString();
        // Within the unranked rows, a larger number gives a smaller key, so higher frequency comes
        // first.
        return u'2' + padded(10000000 - n - others + 1000000000) + u'\t' + r.text;
      }
    }
    return r.text;
  };
  // Headings stay in place and split the rows into separately sorted runs.
  std::size_t start = 0;
  while (start < rows.size()) {
    if (rows[start].level == 0) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < rows.size() && rows[end].level != 0) ++end;
    // Rows whose number cannot be read keep their places; the others are sorted among them.
    std::vector<std::size_t> places;
    std::vector<std::pair<QString, SuggestionRow>> sortable;
    for (std::size_t i = start; i < end; ++i) {
      QString k = key(rows[i]);
      // Rows with an empty key keep their positions; the sorted rows refill only the collected
      // positions.
      if (k.isEmpty() && sort != SuggestionSort::Alphabetical) continue;
      places.push_back(i);
      sortable.emplace_back(std::move(k), rows[i]);
    }
    std::stable_sort(sortable.begin(), sortable.end(), [](const auto& a, const auto& b) {
      return compareText(a.first, b.first) < 0;
    });
    for (std::size_t j = 0; j < places.size(); ++j) rows[places[j]] = sortable[j].second;
    start = end;
  }
}

// Headings have no number and keep their hidden state. For minimum 3, "cat (2)" is hidden and "cat
// (3)" shown.
void ApplySuggestionFilter(SuggestionRows& rows, int minimum) {
  for (SuggestionRow& r : rows) {
    if (minimum <= 1) {
      r.hidden = false;
      continue;
    }
    const int n = SuggestionNumber(r.text);
    if (n >= 0) r.hidden = n < minimum;
  }
}

// Row 0 is left out of every count.
SuggestPopupState SuggestPopupFor(const SuggestionRows& rows, bool lockInclusion,
                                  bool lockExclusion, bool mayEdit) {
  int marked = 0, selectedWords = 0;
  bool allSelectedChecked = true;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const SuggestionRow& r = rows[i];
    if (r.checked || r.selected) ++marked;
    if (r.selected && r.level == 1) ++selectedWords;
    if (r.selected && !r.checked) allSelectedChecked = false;
  }
  SuggestPopupState s;
  s.toCategorization = marked > 0 && !lockInclusion && mayEdit;
  s.toExclusion = marked > 0 && !lockExclusion && mayEdit;
  s.keywordInContext = selectedWords > 0;
  // Also true when rows are checked but none is selected, since no selected row is then unchecked.
  s.showUncheck = allSelectedChecked && marked > 0;
  s.showCheck = !s.showUncheck;
  return s;
}

// Duplicates are dropped only on exact-case match.
QStringList MarkedSuggestionWords(const SuggestionRows& rows) {
  QStringList words;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const SuggestionRow& r = rows[i];
    if (r.level != 1 || !(r.checked || r.selected)) continue;
    const QString w = r.text.section(u'(', 0, 0).trimmed();
    if (!w.isEmpty() && !words.contains(w)) words << w;
  }
  return words;
}

// Appends without checking, so folding twice records the heading twice.
void NoteSectionFolded(QString& collapsed, const QString& heading) { collapsed += u'\t' + heading; }

void NoteSectionUnfolded(QString& collapsed, const QString& heading) {
  // Removes every recorded copy, ignoring case.
  collapsed.remove(u'\t' + heading, Qt::CaseInsensitive);
}

// A plain substring test, without the TAB and with case.
bool SectionFolded(const QString& collapsed, const QString& heading) {
  return collapsed.contains(heading);
}

SecondaryThesaurusChoice SecondaryThesaurusFor(const QStringList& entries, int chosen,
                                               const QString& previous) {
  SecondaryThesaurusChoice c;
  // Shown only for a real choice and more than two entries. For example, with entries none,
  // English, A and B, choosing A leaves none, English and B; previous "B" gives index 2, and an
  // absent previous gives 0.
  c.visible = chosen > 0 && entries.size() > 2;
  if (!c.visible) return c;
  for (int i = 0; i < entries.size(); ++i)
    if (i != chosen) c.entries << entries[i];
  const int kept = int(c.entries.indexOf(previous));
  c.index = kept > 0 ? kept : 0;
  return c;
}

}  // namespace vx
