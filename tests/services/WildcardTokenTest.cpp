/*
 * Tests the wildcard matchers and the token helpers. Three matcher entry points (QString, wide and
 * char16_t pointer) are held to one table of fixed cases, and the QString one is also compared
 * with a plain recursive reading of the rules on random inputs. The token tests cover three
 * things: field counting, fetching the n-th field with a default, and a sequential walk. In that
 * walk the caller carries the position and the field index from one call to the next until the
 * position drops to 0.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <random>

#include "services/Tokens.h"
#include "services/WideMatch.h"
#include "services/Wildcards.h"

using namespace vx;

namespace {

// The recursive reading of the rules, for comparison with the matcher.
bool naiveMatch(QStringView p, QStringView t) {
  // An empty pattern matches only an empty text; this is the base case every branch below recurses
  // toward.
  if (p.isEmpty()) return t.isEmpty();
  const QChar c = p[0];
  // A star tries every split of the text, from taking nothing (i = 0) to taking all of it (i =
  // t.size(), hence <=). This makes the cost exponential, which is acceptable only because the
  // random test keeps both strings short.
  if (c == u'*') {
    for (qsizetype i = 0; i <= t.size(); ++i)
      if (naiveMatch(p.mid(1), t.mid(i))) return true;
    return false;
  }
  // Every pattern character other than a star must consume exactly one text character, so an
  // exhausted text fails here.
  if (t.isEmpty()) return false;
  // '?' takes any character. '#' takes an ASCII digit or a literal '#'; QChar::isDigit also
  // accepts non-ASCII digits, and the < 0x80 check refuses them. Anything else must be equal, case
  // included, so "A?C" fails on "abc".
  const bool one =
      c == u'?' || (c == u'#' ? (t[0].isDigit() && t[0] < u'\u0080') || t[0] == u'#' : c == t[0]);
  return one && naiveMatch(p.mid(1), t.mid(1));
}

}  // namespace

// Every row is checked through all three matcher entry points, so they must agree on each case.
TEST(Wildcards, MatchTable) {
  struct Row {
    const char* pattern;
    const char* text;
    bool match;
  };
  // The last row has five stars and a final 'b' against sixty 'a' with no 'b', so a backtracking
  // matcher has very many splits to reject; the expected answer is false.
  const Row rows[] = {
      {"a*", "a", true},
      {"*", "", true},
      {"?", "", false},
      {"", "", true},
      {"", "a", false},
      {"#", "7", true},
      {"#", "#", true},
      {"#", "x", false},
      {"A?C", "abc", false},
      {"a?c", "abc", true},
      {"*b", "abb", true},
      {"a*b*c", "a_b_", false},
      {"abc*", "axyz", false},
      {"a*b*c", "aXbYc", true},
      {"**", "x", true},
      {"*x*", "abc", false},
      {"ab", "abc", false},
      {"abc", "ab", false},
      {"#?#", "1x2", true},
      {"*.txt", "a.txt.txt", true},
      {"a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  for (const Row& row : rows) {
    // The trace labels any failing expectation with its pattern and text, since one row feeds
    // three checks.
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.text);
    const QString p = QString::fromLatin1(row.pattern);
    const QString t = QString::fromLatin1(row.text);
    EXPECT_EQ(MatchWildcardStr(p, t), row.match);
    EXPECT_EQ(MatchWideWildcard(p, t), row.match);
    // QString::utf16 gives a null-terminated buffer, which the pointer overload needs to find the
    // ends.
    EXPECT_EQ(MatchWildcard(reinterpret_cast<const char16_t*>(p.utf16()),
                            reinterpret_cast<const char16_t*>(t.utf16())),
              row.match);
  }
  // A null pattern pointer is expected to behave like an empty pattern, matching the empty text.
  EXPECT_TRUE(MatchWildcard(static_cast<const char16_t*>(nullptr), u""));
  // Non-ASCII characters compare as themselves, and '?' takes one of them.
  EXPECT_TRUE(MatchWildcardStr(QString::fromUtf8("\u00E9t?"), QString::fromUtf8("\u00E9t\u00E9")));
}

TEST(Wildcards, AgreesWithRecursiveRulesOnRandomInputs) {
  // The seed comes from the device on each run; the trace prints it so a failing run can be
  // repeated by fixing the seed.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  // The pattern alphabet holds all three special characters. The text alphabet includes both '1'
  // and '#', so '#' is tried against each kind it accepts and against letters it refuses.
  const QString patternChars = "ab*?#1";
  const QString textChars = "ab1#";
  for (int n = 0; n < 20000; ++n) {
    QString p, t;
    // Patterns have 0 to 6 characters and texts 0 to 7, which keeps the recursive reference fast
    // over 20000 rounds.
    for (int i = rng() % 7; i > 0; --i) p += patternChars[rng() % patternChars.size()];
    for (int i = rng() % 8; i > 0; --i) t += textChars[rng() % textChars.size()];
    // ASSERT stops at the first disagreement, and the message prints the pair that caused it.
    ASSERT_EQ(MatchWildcardStr(p, t), naiveMatch(p, t))
        << p.toStdString() << " ~ " << t.toStdString();
  }
}

TEST(Tokens, CountsFields) {
  // An empty text has no fields, a text without the delimiter has one, and an empty field between
  // two delimiters still counts: "a,b,,c" gives 4.
  EXPECT_EQ(twGetTokenCount("", ','), 0);
  EXPECT_EQ(twGetTokenCount("abc", ','), 1);
  EXPECT_EQ(twGetTokenCount("a,b,,c", ','), 4);
  EXPECT_EQ(twGetTokenCountStr("a<>b<>c", "<>"), 3);
  EXPECT_EQ(twGetTokenCountStr("", "<>"), 0);
  // Occurrences may overlap: "aa" is found at positions 1, 2 and 3 of "aaaa". An empty substring
  // is counted as zero occurrences.
  EXPECT_EQ(twCountSubString("aaaa", "aa"), 3);
  EXPECT_EQ(twCountSubString("abc", ""), 0);
  EXPECT_EQ(twCountSubString("a;b;c", ";"), 2);
  // A given start counts as an occurrence without being checked.
  EXPECT_EQ(twCountChar("a,b,c", ',', 1), 3);
  // Positions are 1-based. From position 2 (itself a comma) the count is that start plus the comma
  // at 4, giving 2. Likewise, "xyxy" from 2 counts the start plus the "xy" at 3.
  EXPECT_EQ(twCountChar("a,b,c", ',', 2), 2);
  EXPECT_EQ(twCountSubString("xyxy", "xy", 2), 2);
}

TEST(Tokens, GetTokenTable) {
  struct Row {
    const char* text;
    unsigned n;
    const char* delimiter;
    const char* expected;  // "<d>" is the default
  };
  const Row rows[] = {
      {"a,b,,c", 1, ",", "a"},  {"a,b,,c", 2, ",", "b"},       {"a,b,,c", 3, ",", "<d>"},
      {"a,b,,c", 4, ",", "c"},  {"a,b,,c", 5, ",", "<d>"},     {"a,b,,c", 0, ",", "<d>"},
      {",x", 1, ",", "<d>"},    {",x", 2, ",", "x"},           {"whole", 1, ";", "whole"},
      {"whole", 2, ";", "<d>"}, {"k1::k2::k3", 3, "::", "k3"}, {"k1::k2::", 3, "::", "<d>"},
      {"", 1, ",", "<d>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " #" + std::to_string(row.n));
    // Field numbers are 1-based. Field 0, a field past the end, and an empty field (the third of
    // "a,b,,c", the first of ",x", the third of "k1::k2::") all give the default. Multi-character
    // delimiters such as "::" split the same way.
    EXPECT_EQ(twGetToken(row.text, row.n, row.delimiter, "<d>"), QString(row.expected));
  }
}

TEST(Tokens, SequentialWalk) {
  int position = 1, index = 1;
  // The walk starts at position 1 and field 1; the integer argument is the delimiter's length.
  // After "a" the position points past ";" at 3, and the index has moved to 2.
  EXPECT_EQ(twGetTokenAtPosSeq("a;b", position, index, ";", 1, "-"), "a");
  EXPECT_EQ(position, 3);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(twGetTokenAtPosSeq("a;b", position, index, ";", 1, "-"), "b");
  // Position 0 marks that the last field has been returned.
  EXPECT_EQ(position, 0);
  // A call after the walk has ended throws instead of returning a field.
  EXPECT_THROW(twGetTokenAtPosSeq("a;b", position, index, ";", 1, "-"), std::runtime_error);

  // Every field of a longer text, empty ones as the default.
  QStringList fields;
  position = 1;
  index = 1;
  while (position != 0) fields << twGetTokenAtPosSeq("x||yy||||z", position, index, "||", 2, "-");
  EXPECT_EQ(fields, QStringList({"x", "yy", "-", "z"}));

  position = 1;
  index = 1;
  // A text without the delimiter yields itself and ends the walk in one call.
  EXPECT_EQ(twGetTokenAtPosSeq("alone", position, index, ";", 1, "-"), "alone");
  EXPECT_EQ(position, 0);
}
