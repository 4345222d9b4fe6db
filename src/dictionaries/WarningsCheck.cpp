/*
 * Finds pairs of dictionary entries that could match the same text. CollectWarningLists passes
 * each entry to warningsCheckCollect, which files it into words, phrases (holding "_"), the words
 * of those phrases, and wildcard patterns; an entry starting with "@" is a proximity rule, which
 * is split into its terms and wildcard tokens first. CheckWarnings runs four independent passes
 * over these lists. It gathers "first TAB second" lines in a std::set, so a pair found twice is
 * reported once.
 */
#include "dictionaries/WarningsCheck.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <set>

#include "services/WideMatch.h"

namespace vx {
namespace {

constexpr QChar kNoBreak = QChar(0x00A0);

bool isWildcard(QChar c) { return c == u'*' || c == u'?' || c == u'#'; }

// The text before the first wildcard: every match starts with it.
QString literalPrefix(const QString& pattern) {
  // Besides "*" and "?", "#" also ends the prefix. Example: "colo?r" gives "colo"; "*ing" gives
  // "", so every word is tried against that pattern.
  qsizetype i = 0;
  while (i < pattern.size() && !isWildcard(pattern[i])) ++i;
  return pattern.left(i);
}

// Terms of a proximity rule: between "[" and the "/" of its match code,
// split at no-break spaces; terms at even positions (the operators sit between).
QStringList ruleTerms(const QString& rule) {
  // Showing no-break spaces as "~", the rule "@[alpha~NEAR~beta~/2]" gives the parts alpha, NEAR,
  // beta and /2. Positions 0, 2 and 4 are read, and "/2" ends the loop, which leaves alpha and
  // beta.
  const qsizetype open = rule.indexOf(u'[');
  if (open < 0) return {};
  QString inner = rule.mid(open + 1);
  const qsizetype close = inner.indexOf(u']');
  if (close >= 0) inner.truncate(close);
  const QStringList parts = inner.split(kNoBreak);
  QStringList terms;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString t = parts[i].trimmed();
    if (t.startsWith(u'/')) break;
    if (!t.isEmpty()) terms << t;
  }
  return terms;
}

// A token's left end may stop at "[" and its right end at "]", so tokens never take in the rule's
// brackets.
bool isBoundary(QChar c, bool left) {
  return c == u' ' || c == u'_' || c == kNoBreak || c == (left ? u'[' : u']');
}

// Every token of a rule that holds `wildcard`, cut out of the text as taken.
QStringList ruleWildcardTokens(QString text, QChar wildcard) {
  // Each token is removed before the next search; otherwise indexOf would find the same wildcard
  // forever. Example: for "*", "@[ab*c~x]" gives "ab*c". A token holding both "*" and "?" is
  // returned by the call for each wildcard.
  QStringList tokens;
  qsizetype at;
  while ((at = text.indexOf(wildcard)) >= 0) {
    qsizetype from = at, to = at;
    while (from > 0 && !isBoundary(text[from - 1], true)) --from;
    while (to + 1 < text.size() && !isBoundary(text[to + 1], false)) ++to;
    tokens << text.mid(from, to - from + 1);
    text.remove(from, to - from + 1);
  }
  return tokens;
}

void addPhrase(WarningLists& l, const QString& phrase) {
  l.phrases << phrase;
  l.phraseWords << phrase.split(u'_');
}

// Rule terms without wildcards become words or phrases. The wildcard parts of a rule enter only as
// tokens cut from the whole entry. A plain entry holding both a wildcard and "_" becomes both a
// phrase and a pattern.
void warningsCheckCollect(WarningLists& l, const QString& entry) {
  if (entry.isEmpty()) return;
  const bool rule = entry.startsWith(u'@');
  if (rule) {
    for (const QString& term : ruleTerms(entry)) {
      if (term.contains(u'?') || term.contains(u'*')) continue;
      if (term.contains(u'_'))
        addPhrase(l, term);
      else
        l.words << term;
    }
    for (QChar w : {QChar(u'*'), QChar(u'?')}) l.patterns << ruleWildcardTokens(entry, w);
    return;
  }
  const bool wild = entry.contains(u'?') || entry.contains(u'*');
  if (entry.contains(u'_'))
    addPhrase(l, entry);
  else if (!wild)
    l.words << entry;
  if (wild) l.patterns << entry;
}

QString line(const QString& a, const QString& b) { return a + u'\t' + b; }

}  // namespace

// Higher means more specific: "colo?r" scores 6 - 1.2 = 4.8 and "col*" scores 4 - 1.3 = 2.7.
double WarningPatternSpecificity(const QString& pattern) {
  return pattern.size() - 1.3 * pattern.count(u'*') - 1.2 * pattern.count(u'?');
}

// A tree text without " (" is skipped, and "colour (x)" yields "colour". Exclusion texts are
// passed whole, with their " (" part.
WarningLists CollectWarningLists(const QStringList& treeTexts, const QStringList& exclusionTexts) {
  WarningLists l;
  for (const QString& t : treeTexts) {
    const qsizetype cut = t.indexOf(QStringLiteral(" ("));
    if (cut >= 0) warningsCheckCollect(l, t.left(cut));
  }
  for (const QString& t : exclusionTexts)
    if (t.contains(QStringLiteral(" ("))) warningsCheckCollect(l, t);
  return l;
}

QStringList CheckWarnings(const WarningLists& l) {
  std::set<QString> out;

  // Phrase inside phrase: every run of whole words of a phrase looked up.
  QHash<QString, QList<int>> phraseAt;
  // Equal phrase texts keep all their indices, so two identical entries still report each other.
  for (int i = 0; i < l.phrases.size(); ++i) phraseAt[l.phrases[i]] << i;
  for (int qi = 0; qi < l.phrases.size(); ++qi) {
    const QString& q = l.phrases[qi];
    const QStringList parts = q.split(u'_');
    // A phrase of n words gives n(n+1)/2 runs, each needing one hash lookup, instead of comparing
    // every pair of phrases.
    for (qsizetype from = 0; from < parts.size(); ++from) {
      QString run;
      for (qsizetype to = from; to < parts.size(); ++to) {
        run += (to == from ? QString() : QStringLiteral("_")) + parts[to];
        const auto it = phraseAt.constFind(run);
        if (it == phraseAt.constEnd()) continue;
        for (int pi : *it) {
          if (pi == qi) continue;
          // Each pair once, named shorter first (the earlier one when equal).
          const QString& p = l.phrases[pi];
          // A run is part of q, so p is never longer than q; equal size means the same text was
          // entered twice.
          if (p.size() < q.size())
            out.insert(line(p, q));
          else if (p.size() == q.size())
            out.insert(line(pi < qi ? p : q, pi < qi ? q : p));
        }
      }
    }
  }

  // Word inside phrase.
  const QSet<QString> words(l.words.begin(), l.words.end());
  for (const QString& p : l.phrases)
    for (const QString& part : p.split(u'_'))
      if (words.contains(part)) out.insert(line(part, p));

  // Patterns against words and phrase words: only the words that begin with
  // the pattern's literal prefix can match.
  auto sortedUnique = [](QStringList list) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
  };
  // Sorted strings that begin with the prefix lie together from lower_bound on. Example: the
  // prefix "colo" over [cold, color, colour, cool] tries color and colour, then stops at cool.
  auto matchAll = [&](const QStringList& sorted) {
    for (const QString& pattern : l.patterns) {
      const QString prefix = literalPrefix(pattern);
      for (auto it = std::lower_bound(sorted.begin(), sorted.end(), prefix);
           it != sorted.end() && it->startsWith(prefix); ++it)
        if (MatchWideWildcard(pattern, *it)) out.insert(line(pattern, *it));
    }
  };
  matchAll(sortedUnique(l.words));
  matchAll(sortedUnique(l.phraseWords));

  // Pattern against pattern, p before q, p used as the pattern.
  QList<std::pair<QString, int>> byText;
  for (int i = 0; i < l.patterns.size(); ++i) byText.append({l.patterns[i], i});
  // Sorting by text, then by index, allows the same prefix-range search over patterns; the -1 in
  // the search key sorts before any index.
  std::sort(byText.begin(), byText.end());
  for (int pi = 0; pi < l.patterns.size(); ++pi) {
    const QString& p = l.patterns[pi];
    const QString prefix = literalPrefix(p);
    const double sp = WarningPatternSpecificity(p);
    for (auto it = std::lower_bound(byText.begin(), byText.end(), std::make_pair(prefix, -1));
         it != byText.end() && it->first.startsWith(prefix); ++it) {
      // Only later positions are taken, so each pair of positions is tried once, with the earlier
      // entry used as the pattern.
      if (it->second <= pi || !MatchWideWildcard(p, it->first)) continue;
      const QString& q = it->first;
      // The less specific pattern is named first, and identical texts are dropped.
      if (WarningPatternSpecificity(q) >= sp) {
        if (p != q) out.insert(line(p, q));
      } else {
        out.insert(line(q, p));
      }
    }
  }

  QStringList lines(out.begin(), out.end());
  // The set ordered the lines by code unit; the stable sort keeps that order among lines that are
  // equal without letter case.
  std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return lines;
}

QString WarningsMessage(const QStringList& conflicts) {
  return conflicts.isEmpty() ? QStringLiteral("No conflict")
                             : conflicts.join(QStringLiteral("\r\n"));
}

}  // namespace vx
