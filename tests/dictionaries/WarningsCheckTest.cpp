// The warnings check: the documented conflicts, and the indexed check against
// the plain all-pairs algorithm on random small dictionaries.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <set>

#include "dictionaries/WarningsCheck.h"
#include "services/WideMatch.h"

using namespace vx;

namespace {

// The plain algorithm: every pair compared.
QStringList pairwise(const WarningLists& l) {
  // Each conflict is stored as one "first\tsecond" line in a set. Duplicate findings collapse, and
  // the lines take the same shape as CheckWarnings' result.
  std::set<QString> out;
  auto add = [&](const QString& a, const QString& b) { out.insert(a + "\t" + b); };
  for (int i = 0; i < l.phrases.size(); ++i)
    for (int j = i + 1; j < l.phrases.size(); ++j) {
      // Underscores wrap each phrase so containment only matches whole underscore-separated parts:
      // "_day_" is inside "_good_day_", but "_da_" is not.
      const QString p = "_" + l.phrases[i] + "_", q = "_" + l.phrases[j] + "_";
      // The shorter wrapped phrase is reported first. On equal lengths q counts as the shorter,
      // and containment then means the two phrases are equal.
      const bool pShorter = p.size() < q.size();
      const QString& s = pShorter ? p : q;
      const QString& g = pShorter ? q : p;
      // mid(1).chopped(1) strips the added underscores again before the pair is reported.
      if (g.contains(s)) add(s.mid(1).chopped(1), g.mid(1).chopped(1));
    }
  // A word conflicts with a phrase when it is one whole part of it, and the word is reported
  // first.
  for (const QString& phrase : l.phrases)
    for (const QString& w : l.words)
      if (("_" + phrase + "_").contains("_" + w + "_")) add(w, phrase);
  // Patterns are tried against plain words and against the words taken from phrases. The pattern
  // is reported first.
  for (const QString& w : l.words)
    for (const QString& p : l.patterns)
      if (MatchWideWildcard(p, w)) add(p, w);
  for (const QString& w : l.phraseWords)
    for (const QString& p : l.patterns)
      if (MatchWideWildcard(p, w)) add(p, w);
  // A pattern pair counts only when the earlier one matches the later as text. "fam*" then
  // "famil*" gives "fam*\tfamil*", while "famil*" then "fam*" gives nothing. Equal patterns are
  // skipped.
  for (int i = 0; i < l.patterns.size(); ++i)
    for (int j = i + 1; j < l.patterns.size(); ++j) {
      const QString &p = l.patterns[i], &q = l.patterns[j];
      if (!MatchWideWildcard(p, q)) continue;
      if (WarningPatternSpecificity(q) >= WarningPatternSpecificity(p)) {
        if (p != q) add(p, q);
      } else {
        add(q, p);
      }
    }
  // The set's order is case-sensitive. The stable case-insensitive sort keeps that order among
  // lines equal when case is ignored, so the result is deterministic.
  QStringList lines(out.begin(), out.end());
  std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return lines;
}

QStringList check(const QStringList& tree, const QStringList& exclusion = {}) {
  return CheckWarnings(CollectWarningLists(tree, exclusion));
}

TEST(WarningsCheckTest, DocumentedConflicts) {
  struct Case {
    const char* name;
    QStringList tree;
    QStringList exclusion;
    QStringList expected;
  } cases[] = {
      {"phrase in phrase", {"good_day (1)", "good_day_sir (1)"}, {}, {"good_day\tgood_day_sir"}},
      {"word in phrase", {"day (1)", "good_day (1)"}, {}, {"day\tgood_day"}},
      {"wider pattern first", {"fam* (1)", "famil* (1)"}, {}, {"fam*\tfamil*"}},
      {"narrower pattern first", {"famil* (1)", "fam* (1)"}, {}, {}},
      {"pattern over a word and a phrase word",
       {"family (1)", "big_family (1)", "fam* (1)"},
       {},
       {"fam*\tfamily", "family\tbig_family"}},
      {"categories and plain exclusion items are not entries",
       {"Family", "fam* (1)"},
       {"family"},
       {}},
      {"an exclusion item with \" (\" is taken whole", {"day (1)"}, {"day (x)"}, {}},
      {"rule terms are words and patterns",
       {QString("@R [TAX\u00A0NEAR\u00A0RATE\u00A0AND\u00A0pay*\u00A0/A\u00A0/D/S5] (1)"),
        "TAX_RATE (1)", "payment (1)"},
       {},
       {"pay*\tpayment", "RATE\tTAX_RATE", "TAX\tTAX_RATE"}},
      {"no overlap", {"alpha (1)", "beta_gamma (1)", "d?lta (1)"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.tree, c.exclusion), c.expected);
  }
  EXPECT_EQ(WarningsMessage({}), "No conflict");
  EXPECT_EQ(WarningPatternSpecificity("a*?"), 3 - 1.3 - 1.2);
}

TEST(WarningsCheckTest, IndexedCheckEqualsPairwise) {
  // A fresh seed each run widens coverage. It is traced so a failing round can be replayed by
  // fixing the seed.
  const quint32 seed = QRandomGenerator::global()->generate();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  QRandomGenerator rng(seed);
  // A tiny alphabet of overlapping syllables makes containments and wildcard matches frequent.
  const QStringList syllables{"a", "b", "ab", "ba", "c"};
  auto word = [&] {
    QString w;
    for (int n = rng.bounded(1, 3); n > 0; --n) w += syllables[rng.bounded(syllables.size())];
    return w;
  };
  for (int round = 0; round < 200; ++round) {
    QStringList tree;
    for (int n = rng.bounded(1, 12); n > 0; --n) {
      QString e = word();
      // Out of five draws: 0 makes a two-word phrase, 1 a three-word phrase, and 2 inserts a
      // wildcard anywhere, the end included. 3 and 4 keep a plain word.
      switch (rng.bounded(5)) {
        case 0:
          e += "_" + word();
          break;
        case 1:
          e += "_" + word() + "_" + word();
          break;
        case 2:
          e.insert(rng.bounded(e.size() + 1), rng.bounded(2) ? "*" : "?");
          break;
        default:
          break;
      }
      // The " (1)" suffix makes the line an entry; a bare "Family" is not one.
      tree << e + " (1)";
    }
    const WarningLists lists = CollectWarningLists(tree, {});
    // ASSERT stops at the first mismatching round and prints the tree that caused it.
    ASSERT_EQ(CheckWarnings(lists), pairwise(lists)) << tree.join(" | ").toStdString();
  }
}

}  // namespace
