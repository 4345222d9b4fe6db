/*
 * Computes phonetic keys and spelling-similarity scores for words held in QStrings. The Soundex
 * family shares one path: the French, Spanish, Italian and Dutch functions rewrite letter groups
 * of the word, then hand it to SoundexNumber, which builds a code with SoundexCode and packs it
 * into a 32-bit integer. Phonex rewrites a French word through ordered substitution passes and
 * packs the reduced word into a base-22 double. Double Metaphone expands German letters, then runs
 * a one-pass coder that fills primary and alternate codes side by side. The edit-distance scores
 * share stripShared, which cuts the common prefix and suffix, and editRow, which updates one table
 * row in place, so memory grows only with the shorter stripped core.
 */
#include "dictionaries/WordSimilarity.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace vx {

namespace {

// Soundex digit of an ASCII letter in either case: 1 to 6 for the consonant groups, -1 for H and
// W, which SoundexCode passes over without breaking a run of equal digits, and 0 for vowels and
// every other character, which does break such a run.
int soundexValue(QChar ch) {
  switch (ch.unicode()) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
    case 'b':
    case 'f':
    case 'p':
    case 'v':
      return 1;
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
    case 'c':
    case 'g':
    case 'j':
    case 'k':
    case 'q':
    case 's':
    case 'x':
    case 'z':
      return 2;
    case 'D':
    case 'T':
    case 'd':
    case 't':
      return 3;
    case 'L':
    case 'l':
      return 4;
    case 'M':
    case 'N':
    case 'm':
    case 'n':
      return 5;
    case 'R':
    case 'r':
      return 6;
    case 'H':
    case 'W':
    case 'h':
    case 'w':
      return -1;
    default:
      return 0;
  }
}

// Replaces the first occurrence and searches again from the start until none is left.
QString replaceUntilGone(QString word, const QString& pattern, const QString& replacement) {
  // The search restarts from the start after each replacement, so the loop ends only if a
  // replacement cannot recreate the pattern. Equal strings or an empty pattern would be found
  // forever, hence the early return. A rewrite that creates a new match is applied again: "aaaa"
  // with "aa" to "a" ends as "a".
  if (pattern == replacement || pattern.isEmpty()) return word;
  for (qsizetype at = word.indexOf(pattern); at >= 0; at = word.indexOf(pattern))
    word.replace(at, pattern.size(), replacement);
  return word;
}

// Keeps the first character of each run of equal characters, so "aabbba" becomes "aba". The
// comparison is exact, so "Aa" stays as it is.
QString collapseRuns(const QString& word) {
  QString out;
  out.reserve(word.size());
  for (QChar ch : word)
    if (out.isEmpty() || out.back() != ch) out += ch;
  return out;
}

// Digits count as vowels because Phonex has by then turned sound groups such as "oua", "an" and
// "in" into 1 to 4, and these must act like the vowels they replaced.
bool isPhonexVowel(QChar ch) {
  switch (ch.unicode()) {
    case '1':
    case '2':
    case '3':
    case '4':
    case 'a':
    case 'e':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
      return true;
    default:
      return false;
  }
}

// Rewrites matches from the left while each is followed by a non-vowel or ends the word. It stops
// at the first match that stands before a vowel, leaving that match and every later one alone:
// with "an", "ana" is unchanged while "ant" becomes "1t".
QString replaceNotBeforeVowel(QString word, const QString& pattern, const QString& replacement) {
  if (pattern == replacement) return word;
  for (qsizetype at = word.indexOf(pattern); at >= 0; at = word.indexOf(pattern)) {
    const qsizetype after = at + pattern.size();
    if (after < word.size() && isPhonexVowel(word[after])) break;
    word.replace(at, pattern.size(), replacement);
  }
  return word;
}

// Rewrites matches that touch either end of the word or sit between two vowels, and stops at the
// first match that does neither, so later matches stay. With "s" to "z", "rose" becomes "roze"
// while "rosse" keeps both s.
QString replaceBetweenVowels(QString word, const QString& pattern, const QString& replacement) {
  if (pattern == replacement) return word;
  for (qsizetype at = word.indexOf(pattern); at >= 0; at = word.indexOf(pattern)) {
    const qsizetype after = at + pattern.size();
    const bool edge = at == 0 || after >= word.size();
    if (!edge && !(isPhonexVowel(word[at - 1]) && isPhonexVowel(word[after]))) break;
    word.replace(at, pattern.size(), replacement);
  }
  return word;
}

}  // namespace

// Produces exactly one character per input character. ASCII passes through, and the listed letters
// map to a fixed base letter, so "ß" becomes a single "s". Other characters become the first
// character of their canonical decomposition when that is ASCII ("é" to "e"), and "?" otherwise.
QString AsciiBestFit(const QString& word) {
  QString out;
  out.reserve(word.size());
  for (QChar ch : word) {
    if (ch.unicode() < 128) {
      out += ch;
      continue;
    }
    switch (ch.unicode()) {  // best-fit forms that are not plain decompositions
      case u'ß':
        out += u's';
        continue;
      case u'Æ':
        out += u'A';
        continue;
      case u'æ':
        out += u'a';
        continue;
      case u'Ø':
        out += u'O';
        continue;
      case u'ø':
        out += u'o';
        continue;
      case u'Œ':
        out += u'O';
        continue;
      case u'œ':
        out += u'o';
        continue;
      case u'Đ':
        out += u'D';
        continue;
      case u'đ':
        out += u'd';
        continue;
      case u'Ł':
        out += u'L';
        continue;
      case u'ł':
        out += u'l';
        continue;
      default:
        break;
    }
    const QString decomposed = QString(ch).normalized(QString::NormalizationForm_D);
    if (!decomposed.isEmpty() && decomposed[0].unicode() < 128)
      out += decomposed[0];
    else
      out += u'?';
  }
  return out;
}

// --- Phonetic keys ----------------------------------------------------------------------

QString SoundexCode(const QString& word, int length) {
  // Keeps the first character, upper-casing only a to z. It then appends one digit per consonant
  // whose code differs from the previous one, stopping when the code is length long, and pads with
  // zeros. "Robert" at 4 gives R, o resets, b gives 1, e resets, r gives 6, t gives 3: "R163". The
  // first letter's own code seeds previous, so "Pfister" skips its F and gives "P236".
  if (word.isEmpty()) return {};
  QString code;
  QChar first = word[0];
  if (first >= u'a' && first <= u'z') first = QChar(first.unicode() - 32);
  code += first;
  int previous = soundexValue(word[0]);
  for (qsizetype i = 1; i < word.size() && code.size() < length; ++i) {
    const int v = soundexValue(word[i]);
    if (v > 0 && v != previous) code += QChar(u'0' + v);
    // H and W (-1) leave previous unchanged, so letters of one group on both sides of them are
    // coded once. A vowel (0) sets previous to 0, so the same digit after it is coded again.
    if (v != -1) previous = v;
  }
  while (code.size() < length) code += u'0';
  return code;
}

// Packs the code as the first letter's distance from "A", then the second character in base 26,
// then each further digit in base 7. It finally multiplies by 9 and adds length, which mixes the
// length into the number. "R163" at length 4: 17, 17*26+1 = 443, 443*7+6 = 3107, 3107*7+3 = 21752,
// 21752*9+4 = 195772.
std::int32_t SoundexNumber(const QString& word, int length) {
  if (word.isEmpty()) return 0;
  const QString code = SoundexCode(word, length);
  // Unsigned arithmetic wraps like the 32-bit original for exotic first characters.
  std::uint32_t n = std::uint32_t(code[0].unicode()) - std::uint32_t('A');
  auto digit = [&](qsizetype i) { return std::uint32_t(code[i].unicode()) - std::uint32_t('0'); };
  if (length > 1 && code.size() > 1) n = n * 26 + digit(1);
  for (qsizetype i = 2; i < code.size(); ++i) n = n * 7 + digit(i);
  return std::int32_t(n * 9 + std::uint32_t(length));
}

// The rules below test upper-case letters only; lower-case input passes through them untouched
// except for the final collapse. An empty word gives four blanks, and a single character gives
// itself plus three blanks. Trace of "PHILIPPE": the vowels fold to "PHALAPPA", the PH prefix
// makes "FFALAPPA", the final A goes, the inner A's go, and "FFLPP" collapses to "FLP".
QString FrenchPhoneticCode(const QString& input) {
  if (input.isEmpty()) return QStringLiteral("    ");
  QString w = AsciiBestFit(input);
  if (w.size() == 1) return w + QStringLiteral("   ");
  for (auto [p, r] : {std::pair{"GUI", "KI"}, {"GUE", "KE"}, {"GA", "KA"}, {"GO", "KO"}})
    w = replaceUntilGone(w, QString::fromLatin1(p), QString::fromLatin1(r));
  // Every later E, I, O and U becomes A, so all vowels after the first letter look alike and the A
  // removal below clears them with one call. The first letter keeps its vowel.
  for (qsizetype i = 1; i < w.size(); ++i)
    if (w[i] == u'E' || w[i] == u'I' || w[i] == u'O' || w[i] == u'U') w[i] = u'A';
  if (w.startsWith(u"KN"))
    w.replace(0, 2, QStringLiteral("NN"));
  else if (w.startsWith(u"PH") || w.startsWith(u"PF"))
    w.replace(0, 2, QStringLiteral("FF"));
  if (w.size() >= 3) {
    if (w.startsWith(u"MAC"))
      w.replace(0, 3, QStringLiteral("MCC"));
    else if (w.startsWith(u"SCH"))
      w.replace(0, 3, QStringLiteral("SSS"));
    else if (w.startsWith(u"ASA"))
      w[1] = u'Z';
  }
  {
    // The inner rewrites run only on what follows the first letter, so the prefix forms handled
    // above are not rewritten again; the first letter is joined back afterwards.
    QString tail = w.mid(1);
    for (auto [p, r] :
         {std::pair{"ASA", "AZA"}, {"KN", "NN"}, {"PF", "FF"}, {"PH", "FF"}, {"SCH", "SSS"}})
      tail = replaceUntilGone(tail, QString::fromLatin1(p), QString::fromLatin1(r));
    w = w.left(1) + tail;
  }
  // Drops each copy of letter unless the character before it in the input is in keep; a copy at
  // the start is always dropped. With H and {C, S}, "CHAH" becomes "CHA".
  auto dropUnlessAfter = [](const QString& s, QChar letter, std::initializer_list<char16_t> keep) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
      if (s[i] == letter) {
        if (i == 0) continue;
        if (std::find(keep.begin(), keep.end(), s[i - 1].unicode()) == keep.end()) continue;
      }
      out += s[i];
    }
    return out;
  };
  w = dropUnlessAfter(w, u'H', {u'C', u'S'});
  w = dropUnlessAfter(w, u'Y', {u'A'});
  // Drops one final A, D, S or T; the next step then removes every remaining A after the first
  // letter.
  if (!w.isEmpty()) {
    const QChar last = w.back();
    if (last == u'A' || last == u'D' || last == u'S' || last == u'T') w.chop(1);
  }
  if (w.size() > 1) w = w.left(1) + w.mid(1).remove(u'A');
  return collapseRuns(w);
}

// The French code goes through the generic Soundex at length 4: "PHILIPPE" gives "FLP", which is
// coded as "F410" and then packed by SoundexNumber.
std::int32_t FrenchSoundex(const QString& word) {
  return SoundexNumber(FrenchPhoneticCode(word), 4);
}

// Works on upper-case letters as given. A leading H is dropped before the empty check, so "H"
// alone gives 0. The first letter is adjusted from its neighbour before the pairs are rewritten.
// QString::replace rewrites all matches of one pair in a single pass without rescanning, and the
// pairs apply in list order: "CHICO" becomes "KHICO", then "KHSO".
std::int32_t SpanishSoundex(const QString& input) {
  QString w = input;
  if (w.startsWith(u'H')) w.remove(0, 1);
  if (w.isEmpty()) return 0;
  w = AsciiBestFit(w);
  const QChar first = w[0];
  const QChar second = w.size() > 1 ? w[1] : QChar();
  if (first == u'V')
    w[0] = u'B';
  else if (first == u'Z' || first == u'X')
    w[0] = u'S';
  else if (first == u'G' && (second == u'E' || second == u'I'))
    w[0] = u'J';
  else if (first == u'C' && (second == u'H' || second == u'E' || second == u'I'))
    w[0] = u'K';
  for (auto [p, r] : {std::pair{"CH", "V"},
                      {"QU", "K"},
                      {"LL", "J"},
                      {"CE", "S"},
                      {"CI", "S"},
                      {"YA", "J"},
                      {"YE", "J"},
                      {"YI", "J"},
                      {"YO", "J"},
                      {"YU", "J"},
                      {"GE", "J"},
                      {"GI", "J"},
                      {"NY", "N"}})
    w.replace(QString::fromLatin1(p), QString::fromLatin1(r));
  return SoundexNumber(w, 5);
}

// Works on upper-case letters as given, after dropping a leading H. Each replace rewrites every
// match in one pass. X becomes SS before the clusters are handled, so "KX" turns into "KSS" and
// then "SSS".
std::int32_t ItalianSoundex(const QString& input) {
  QString w = input;
  if (w.startsWith(u'H')) w.remove(0, 1);
  if (w.isEmpty()) return 0;
  w.replace(QStringLiteral("GLI"), QStringLiteral("LLI"));
  w.replace(QStringLiteral("GN"), QStringLiteral("N"));
  w.replace(QStringLiteral("X"), QStringLiteral("SS"));
  for (const char* p : {"CS", "KS", "GS", "JS", "QS", "CZ", "KZ", "GZ", "JZ", "QZ"})
    w.replace(QString::fromLatin1(p), QStringLiteral("SS"));
  return SoundexNumber(w, 4);
}

// One left-to-right pass rewrites upper-case letter pairs in place without changing the word's
// length, so each pair sees the rewrites made before it. "CK" becomes "KK", and that second K is
// then checked against its own next letter. An SCH whose H is the last letter becomes "SEE":
// "BOSCH" gives "BOSEE" and then Soundex "B200".
std::int32_t DutchSoundex(const QString& input) {
  QString w = input;
  const qsizetype n = w.size();
  for (qsizetype i = 0; i + 1 < n; ++i) {
    const char16_t a = w[i].unicode();
    const char16_t b = w[i + 1].unicode();
    if (a == u'C' && b == u'K') {
      w[i] = u'K';
    } else if (a == u'C' && b == u'H') {
      w[i] = w[i + 1] = u'G';
    } else if (a == u'D' && b == u'T') {
      w[i] = u'T';
    } else if (a == u'I' && b == u'J') {
      w[i] = w[i + 1] = u'Y';
    } else if (a == u'K' && b == u'C') {
      w[i + 1] = u'K';
    } else if (a == u'K' && (b == u'S' || b == u'X')) {
      w[i] = w[i + 1] = u'X';
    } else if (a == u'Q' && b == u'U') {
      w[i] = u'K';
      w[i + 1] = u'W';
    } else if (a == u'S' && b == u'Z') {
      w[i + 1] = u'S';
    } else if (a == u'S' && b == u'C' && i + 2 == n - 1 && w[i + 2] == u'H') {
      w[i + 1] = w[i + 2] = u'E';
    } else if (a == u'T' && b == u'D') {
      w[i + 1] = u'T';
    }
  }
  return SoundexNumber(w, 4);
}

// Reduces a French word, through ordered substitution passes, to symbols of a 22-character
// alphabet. It returns their positions as base-22 digits, weighting the first symbol 22^9, and
// counts at most ten symbols. Only A to Z are lower-cased here; accented capitals are folded by
// the switch below.
double Phonex(const QString& input) {
  if (input.isEmpty()) return 0;
  QString w = input;
  for (QChar& ch : w)
    if (ch >= u'A' && ch <= u'Z') ch = QChar(ch.unicode() + 32);
  // y becomes i before the accents are folded, so any y after this point comes from è, é or ê or
  // from the rewrites below.
  w = replaceUntilGone(w, QStringLiteral("y"), QStringLiteral("i"));
  for (QChar& ch : w) {
    switch (ch.unicode()) {
      case u'à':
      case u'â':
      case u'ä':
      case u'À':
      case u'Â':
      case u'Ä':
        ch = u'a';
        break;
      case u'ç':
      case u'Ç':
        ch = u's';
        break;
      case u'è':
      case u'é':
      case u'ê':
      case u'È':
      case u'É':
      case u'Ê':
        ch = u'y';
        break;
      case u'ë':
      case u'Ë':
      case u'œ':
      case u'Œ':
        ch = u'e';
        break;
      case u'î':
      case u'ï':
      case u'Î':
      case u'Ï':
        ch = u'i';
        break;
      case u'ô':
      case u'ö':
      case u'Ô':
      case u'Ö':
        ch = u'o';
        break;
      case u'ù':
      case u'û':
      case u'ü':
      case u'Ù':
      case u'Û':
      case u'Ü':
        ch = u'u';
        break;
      default:
        break;
    }
  }
  // Silent h: the first h after c or s stays, and so does every later one.
  for (qsizetype pass = 0, n = w.size(); pass < n; ++pass) {
    const qsizetype at = w.indexOf(u'h');
    if (at < 0) break;
    if (at > 0 && (w[at - 1] == u'c' || w[at - 1] == u's')) break;
    w.remove(at, 1);
  }
  for (auto [p, r] :
       {std::pair{"ph", "f"}, {"gan", "kan"}, {"gain", "kain"}, {"gam", "kam"}, {"gaim", "kaim"}})
    w = replaceUntilGone(w, QString::fromLatin1(p), QString::fromLatin1(r));
  // Before a vowel, ain, ein, aim and eim become "yn" plus that vowel, which keeps them from
  // turning into the nasal symbol 4 in the next list.
  for (const char* stem : {"ain", "ein", "aim", "eim"})
    for (const char* vowel : {"a", "e", "i", "o", "u"})
      w.replace(QString::fromLatin1(stem) + QString::fromLatin1(vowel),
                QStringLiteral("yn") + QString::fromLatin1(vowel));
  // Digits stand for sound groups: 2 for oua and 4 for ein and ain. The later pairs turn ai, ei,
  // and e before r, ss, t or z into y.
  for (auto [p, r] : {std::pair{"eau", "o"},
                      {"oua", "2"},
                      {"ein", "4"},
                      {"ain", "4"},
                      {"ai", "y"},
                      {"ei", "y"},
                      {"er", "yr"},
                      {"ess", "yss"},
                      {"et", "yt"},
                      {"ez", "yz"}})
    w = replaceUntilGone(w, QString::fromLatin1(p), QString::fromLatin1(r));
  // The nasal groups an, am, en and em become 1, and in becomes 4, only when no vowel follows, so
  // "ane" keeps its n. Each pattern stops at its first match that stands before a vowel.
  for (auto [p, r] : {std::pair{"an", "1"}, {"am", "1"}, {"en", "1"}, {"em", "1"}, {"in", "4"}})
    w = replaceNotBeforeVowel(w, QString::fromLatin1(p), QString::fromLatin1(r));
  w = replaceUntilGone(w, QStringLiteral("sch"), QStringLiteral("5"));
  // The digits produced above count as vowels here, so an s beside one of them can become z.
  w = replaceBetweenVowels(w, QStringLiteral("s"), QStringLiteral("z"));
  // The pairs apply in list order. ce and ci become se and si before a lone c turns into k. ga,
  // go, gu, gy and g before 1 to 3 harden to k before j turns into g, so a g that came from j
  // stays g.
  for (auto [p, r] :
       {std::pair{"oe", "e"}, {"eu", "e"},  {"au", "o"},  {"oi", "2"},  {"oy", "2"},  {"ou", "3"},
        {"ch", "5"},          {"sh", "5"},  {"ss", "s"},  {"sc", "s"},  {"ce", "se"}, {"ci", "si"},
        {"c", "k"},           {"q", "k"},   {"qu", "k"},  {"ga", "ka"}, {"go", "ko"}, {"gu", "ku"},
        {"gy", "ky"},         {"g2", "k2"}, {"g1", "k1"}, {"g3", "k3"}, {"a", "o"},   {"d", "t"},
        {"p", "t"},           {"j", "g"},   {"b", "f"},   {"v", "f"},   {"m", "n"}})
    w = replaceUntilGone(w, QString::fromLatin1(p), QString::fromLatin1(r));
  // Collapses doubled symbols left by the rewrites, then drops one final t, x, s or z.
  w = collapseRuns(w);
  if (!w.isEmpty()) {
    const QChar last = w.back();
    if (last == u't' || last == u'x' || last == u's' || last == u'z') w.chop(1);
  }
  // Characters outside the alphabet are skipped without using a slot. The symbol at position 0
  // ("1") uses a slot but adds nothing. A word reduced to "lo" gives 11·22^9 + 13·22^8.
  static const QString alphabet = QStringLiteral("12345efghiklnorstuwxyz");
  double value = 0;
  int slot = 10;
  for (QChar ch : w) {
    if (slot < 1) break;
    const qsizetype position = alphabet.indexOf(ch);
    if (position < 0) continue;
    value += double(position) * std::pow(22.0, slot - 1);
    --slot;
  }
  return value;
}

// An empty word gives 0, and so does a word that reduces to no alphabet symbols, so such words
// compare equal.
bool SamePhonex(const QString& word1, const QString& word2) {
  return Phonex(word1) == Phonex(word2);
}

// --- Double Metaphone -------------------------------------------------------------------

namespace {

// Codes an upper-case word into two keys at once. run() walks the word letter by letter; each case
// appends to primary_ and alternate_ through add() and moves past every letter it consumed. word_
// carries one extra blank, so lookups just past the end see " ", which patterns such as "VAN " and
// "IER " rely on; length_ and last_ count the word without that blank. slavoGermanic_ is set when
// the word contains W, K, CZ or WITZ, and it steers several rules below.
class DoubleMetaphoneCoder {
 public:
  explicit DoubleMetaphoneCoder(const QString& word) : length_(int(word.size())) {
    word_ = word + u' ';
    last_ = length_ - 1;
    slavoGermanic_ = word.contains(u'W') || word.contains(u'K') || word.contains(u"CZ") ||
                     word.contains(u"WITZ");
  }

  TDoubleMetaphoneAnswer run();

 private:
  // Out-of-range indexes read as the null character, so lookbehind before the start and lookahead
  // past the blank match nothing.
  QChar at(int i) const { return i >= 0 && i < word_.size() ? word_[i] : QChar(); }
  bool vowel(int i) const {
    switch (at(i).unicode()) {
      case 'A':
      case 'E':
      case 'I':
      case 'O':
      case 'U':
      case 'Y':
        return true;
      default:
        return false;
    }
  }
  // A window that starts before the word or runs past the blank returns false, so callers can
  // probe positions such as current - 2 without bounds checks. Options are compared exactly, as
  // Latin-1 strings of length len.
  bool stringAt(int start, int len, std::initializer_list<const char*> options) const {
    if (start < 0 || start + len > word_.size()) return false;
    const QStringView part = QStringView(word_).mid(start, len);
    for (const char* o : options)
      if (part == QLatin1String(o)) return true;
    return false;
  }
  // Appends the same text to both codes; the two-argument form lets a rule give the alternate a
  // different reading or none.
  void add(const char* both) { add(both, both); }
  void add(const char* main, const char* alt) {
    primary_ += QLatin1String(main);
    alternate_ += QLatin1String(alt);
  }

  QString word_;
  int length_;
  int last_;
  bool slavoGermanic_;
  QString primary_;
  QString alternate_;
};

TDoubleMetaphoneAnswer DoubleMetaphoneCoder::run() {
  int current = 0;
  // An empty word gives two empty codes.
  if (length_ < 1) return {};
  // An initial GN, KN, PN, WR or PS has its first letter skipped.
  if (stringAt(0, 2, {"GN", "KN", "PN", "WR", "PS"})) ++current;
  if (at(0) == u'X') {
    add("S");
    ++current;
  }
  // The loop ends at the end of the word or once the primary code has five characters. One rule
  // can append two characters at once, so the primary can reach six, and the alternate has no
  // limit here.
  while (current < length_ && primary_.size() < 5) {
    const char16_t ch = at(current).unicode();
    switch (ch) {
      case u'A':
      case u'E':
      case u'I':
      case u'O':
      case u'U':
      case u'Y':
        // Vowels are coded only at the start, and always as A.
        if (current == 0) add("A");
        ++current;
        break;
      case u'B':
        add("P");
        current += at(current + 1) == u'B' ? 2 : 1;
        break;
      case u'Ç':
        add("S");
        ++current;
        break;
      case u'C':
        // An "ACH" after a consonant gives K, as in "BACHER" or "MACHER". "ACHI", and "ACHE"
        // outside those two words, fall through to the CH rules.
        if (current > 1 && !vowel(current - 2) && stringAt(current - 1, 3, {"ACH"}) &&
            at(current + 2) != u'I' &&
            (at(current + 2) != u'E' || stringAt(current - 2, 6, {"BACHER", "MACHER"}))) {
          add("K");
          current += 2;
          break;
        }
        if (current == 0 && stringAt(current, 6, {"CAESAR"})) {
          add("S");
          current += 2;
          break;
        }
        if (stringAt(current, 4, {"CHIA"})) {
          add("K");
          current += 2;
          break;
        }
        // CH gives K at the start of words such as "CHARACTER" and "CHORUS" (but not "CHORE"). It
        // also gives K in VAN, VON and SCH words, before T or S, and before the listed consonants
        // after a vowel or at the start. Otherwise it gives X with a K alternate in mid-word, K in
        // MC words, and X at the start.
        if (stringAt(current, 2, {"CH"})) {
          if (current > 0 && stringAt(current, 4, {"CHAE"})) {
            add("K", "X");
            current += 2;
            break;
          }
          if (current == 0 &&
              (stringAt(current + 1, 5, {"HARAC", "HARIS"}) ||
               stringAt(current + 1, 3, {"HOR", "HYM", "HIA", "HEM"})) &&
              !stringAt(0, 5, {"CHORE"})) {
            add("K");
            current += 2;
            break;
          }
          if (stringAt(0, 4, {"VAN ", "VON "}) || stringAt(0, 3, {"SCH"}) ||
              stringAt(current - 2, 6, {"ORCHES", "ARCHIT", "ORCHID"}) ||
              stringAt(current + 2, 1, {"T", "S"}) ||
              ((stringAt(current - 1, 1, {"A", "O", "U", "E"}) || current == 0) &&
               stringAt(current + 2, 1, {"L", "R", "N", "M", "B", "H", "F", "V", "W", " "}))) {
            add("K");
          } else if (current > 0) {
            if (stringAt(0, 2, {"MC"}))
              add("K");
            else
              add("X", "K");
          } else {
            add("X");
          }
          current += 2;
          break;
        }
        if (stringAt(current, 2, {"CZ"}) && !stringAt(current - 2, 4, {"WICZ"})) {
          add("S", "X");
          current += 2;
          break;
        }
        if (stringAt(current + 1, 3, {"CIA"})) {
          add("X");
          current += 3;
          break;
        }
        // A double C before I, E or H (but not HU) gives KS in "ACCIDENT"- and "SUCCEED"-style
        // spellings and X otherwise, consuming three letters. Any other double C gives K. "MCC" at
        // the start is left to the later rules.
        if (stringAt(current, 2, {"CC"}) && !(current == 1 && at(0) == u'M')) {
          if (stringAt(current + 2, 1, {"I", "E", "H"}) && !stringAt(current + 2, 2, {"HU"})) {
            if ((current == 1 && at(current - 1) == u'A') ||
                stringAt(current - 1, 5, {"UCCEE", "UCCES"}))
              add("KS");
            else
              add("X");
            current += 3;
            break;
          }
          add("K");
          current += 2;
          break;
        }
        if (stringAt(current, 2, {"CK", "CG", "CQ"})) {
          add("K");
          current += 2;
          break;
        }
        if (stringAt(current, 2, {"CI", "CE", "CY"})) {
          if (stringAt(current, 3, {"CIO", "CIE", "CIA"}))
            add("S", "X");
          else
            add("S");
          current += 2;
          break;
        }
        add("K");
        // A lone C gives K. A following C, K or Q is consumed with it unless that letter starts CE
        // or CI. A blank followed by C, Q or G is skipped as well, consuming three characters in
        // all.
        if (stringAt(current + 1, 2, {" C", " Q", " G"}))
          current += 3;
        else if (stringAt(current + 1, 1, {"C", "K", "Q"}) &&
                 !stringAt(current + 1, 2, {"CE", "CI"}))
          current += 2;
        else
          ++current;
        break;
      case u'D':
        // DG before I, E or Y gives J ("EDGE"); any other DG gives TK.
        if (stringAt(current, 2, {"DG"})) {
          if (stringAt(current + 2, 1, {"I", "E", "Y"})) {
            add("J");
            current += 3;
          } else {
            add("TK");
            current += 2;
          }
          break;
        }
        add("T");
        current += stringAt(current, 2, {"DT", "DD"}) ? 2 : 1;
        break;
      case u'F':
        add("F");
        current += at(current + 1) == u'F' ? 2 : 1;
        break;
      case u'G':
        if (at(current + 1) == u'H') {
          if (current > 0 && !vowel(current - 1)) {
            add("K");
            current += 2;
            break;
          }
          if (current == 0) {
            add(at(current + 2) == u'I' ? "J" : "K");
            current += 2;
            break;
          }
          if ((current > 1 && stringAt(current - 2, 1, {"B", "H", "D"})) ||
              (current > 2 && stringAt(current - 3, 1, {"B", "H", "D"})) ||
              (current > 3 && stringAt(current - 4, 1, {"B", "H"}))) {
            current += 2;
            break;
          }
          if (current > 2 && at(current - 1) == u'U' &&
              stringAt(current - 3, 1, {"C", "G", "L", "R", "T"}))
            add("F");
          else if (current > 0 && at(current - 1) != u'I')
            add("K");
          current += 2;
          break;
        }
        // GN gives KN with an N alternate when the word starts with a vowel and GN. Otherwise it
        // gives N with a KN alternate, unless EY follows or the word is slavoGermanic_, in which
        // case both codes get KN.
        if (at(current + 1) == u'N') {
          if (current == 1 && vowel(0) && !slavoGermanic_)
            add("KN", "N");
          else if (!stringAt(current + 2, 2, {"EY"}) && at(current + 1) != u'Y' && !slavoGermanic_)
            add("N", "KN");
          else
            add("KN");
          current += 2;
          break;
        }
        if (stringAt(current + 1, 2, {"LI"}) && !slavoGermanic_) {
          add("KL", "L");
          current += 2;
          break;
        }
        // At the start, G before Y or one of the listed pairs gives K with a J alternate.
        if (current == 0 &&
            (at(current + 1) == u'Y' ||
             stringAt(current + 1, 2,
                      {"ES", "EP", "EB", "EL", "EY", "IB", "IL", "IN", "IE", "EI", "ER"}))) {
          add("K", "J");
          current += 2;
          break;
        }
        if ((stringAt(current + 1, 2, {"ER"}) || at(current + 1) == u'Y') &&
            !stringAt(0, 6, {"DANGER", "RANGER", "MANGER"}) &&
            !stringAt(current - 1, 1, {"E", "I"}) && !stringAt(current - 1, 3, {"RGY", "OGY"})) {
          add("K", "J");
          current += 2;
          break;
        }
        if (stringAt(current + 1, 1, {"E", "I", "Y"}) ||
            stringAt(current - 1, 4, {"AGGI", "OGGI"})) {
          if (stringAt(0, 4, {"VAN ", "VON "}) || stringAt(0, 3, {"SCH"}) ||
              stringAt(current + 1, 2, {"ET"}))
            add("K");
          else if (stringAt(current + 1, 4, {"IER "}))
            add("J");
          else
            add("J", "K");
          current += 2;
          break;
        }
        add("K");
        current += at(current + 1) == u'G' ? 2 : 1;
        break;
      case u'H':
        // H is coded only when it starts the word or follows a vowel, and a vowel follows it. The
        // vowel after it is consumed too, since a non-initial vowel adds nothing.
        if ((current == 0 || vowel(current - 1)) && vowel(current + 1)) {
          add("H");
          current += 2;
        } else {
          ++current;
        }
        break;
      case u'J':
        // JOSE, and every J in a word starting with "SAN ", gives H when JOSE is the first word or
        // the word starts with "SAN ", and J with an H alternate otherwise.
        if (stringAt(current, 4, {"JOSE"}) || stringAt(0, 4, {"SAN "})) {
          if ((current == 0 && at(current + 4) == u' ') || stringAt(0, 4, {"SAN "}))
            add("H");
          else
            add("J", "H");
          ++current;
          break;
        }
        // At the start, J gives J with an A alternate. Between a vowel and A or O it gives J with
        // an H alternate, unless the word is slavoGermanic_. At the very end it gives J with an
        // empty alternate. Elsewhere it gives J unless a listed consonant follows or S, K or L
        // precedes, in which case it adds nothing.
        if (current == 0 && !stringAt(current, 4, {"JOSE"})) {
          add("J", "A");
        } else if (vowel(current - 1) && !slavoGermanic_ &&
                   (at(current + 1) == u'A' || at(current + 1) == u'O')) {
          add("J", "H");
        } else if (current == last_) {
          add("J", "");
        } else if (!stringAt(current + 1, 1, {"L", "T", "K", "S", "N", "M", "B", "Z"}) &&
                   !stringAt(current - 1, 1, {"S", "K", "L"})) {
          add("J");
        }
        current += at(current + 1) == u'J' ? 2 : 1;
        break;
      case u'K':
        add("K");
        current += at(current + 1) == u'K' ? 2 : 1;
        break;
      case u'L':
        // A double L in an ending such as -ILLO, -ILLA or -ALLE, or in ALLE before a final A, O,
        // AS or OS, keeps L in the primary only. Every other L or LL gives L.
        if (at(current + 1) == u'L') {
          if ((current == length_ - 3 && stringAt(current - 1, 4, {"ILLO", "ILLA", "ALLE"})) ||
              ((stringAt(last_ - 1, 2, {"AS", "OS"}) || stringAt(last_, 1, {"A", "O"})) &&
               stringAt(current - 1, 4, {"ALLE"}))) {
            add("L", "");
            current += 2;
            break;
          }
          current += 2;
        } else {
          ++current;
        }
        add("L");
        break;
      case u'M':
        // The M of a "UMB" at the end or before ER also consumes the B, as in "DUMB" and
        // "PLUMBER".
        if ((stringAt(current - 1, 3, {"UMB"}) &&
             (current + 1 == last_ || stringAt(current + 2, 2, {"ER"}))) ||
            at(current + 1) == u'M')
          current += 2;
        else
          ++current;
        add("M");
        break;
      case u'N':
      case u'Ñ':
        current += (at(current + 1) == u'N' || at(current + 1) == u'Ñ') ? 2 : 1;
        add("N");
        break;
      case u'P':
        if (at(current + 1) == u'H') {
          add("F");
          current += 2;
          break;
        }
        current += stringAt(current + 1, 1, {"P", "B"}) ? 2 : 1;
        add("P");
        break;
      case u'Q':
        current += at(current + 1) == u'Q' ? 2 : 1;
        add("K");
        break;
      case u'R':
        // A final R after IE, unless ME or MA comes just before the IE, is left out of the primary
        // in words that are not slavoGermanic_. An "RRI" adds an extra R to the alternate only.
        if (current == last_ && !slavoGermanic_ && stringAt(current - 2, 2, {"IE"}) &&
            !stringAt(current - 4, 2, {"ME", "MA"}))
          add("", "R");
        else
          add("R");
        if (stringAt(current, 3, {"RRI"})) alternate_ += u'R';
        current += at(current + 1) == u'R' ? 2 : 1;
        break;
      case u'S':
        // An S in ISL or YSL adds nothing, as in "ISLAND".
        if (stringAt(current - 1, 3, {"ISL", "YSL"})) {
          ++current;
          break;
        }
        if (current == 0 && stringAt(current, 5, {"SUGAR"})) {
          add("X", "S");
          ++current;
          break;
        }
        if (stringAt(current, 2, {"SH"})) {
          if (stringAt(current + 1, 4, {"HEIM", "HOEK", "HOLM", "HOLZ"}))
            add("S");
          else
            add("X");
          current += 2;
          break;
        }
        // SIO, SIA and SIAN give S with an X alternate, or S alone in slavoGermanic_ words; three
        // letters are consumed.
        if (stringAt(current, 3, {"SIO", "SIA"}) || stringAt(current, 4, {"SIAN"})) {
          if (!slavoGermanic_)
            add("S", "X");
          else
            add("S");
          current += 3;
          break;
        }
        // An initial S before M, N, L or W, and any S before Z, give S with an X alternate.
        if ((current == 0 && stringAt(current + 1, 1, {"M", "N", "L", "W"})) ||
            stringAt(current + 1, 1, {"Z"})) {
          add("S", "X");
          current += stringAt(current + 1, 1, {"Z"}) ? 2 : 1;
          break;
        }
        // SCH gives X with an SK alternate before ER or EN, and SK before OO, UY, ED or EM. An
        // initial SCH followed by neither a vowel nor W gives X with an S alternate, and any other
        // SCH gives X. SC before I, E or Y gives S, and any other SC gives SK. Every form consumes
        // three letters.
        if (stringAt(current, 2, {"SC"})) {
          if (at(current + 2) == u'H') {
            if (stringAt(current + 3, 2, {"OO", "ER", "EN", "UY", "ED", "EM"})) {
              if (stringAt(current + 3, 2, {"ER", "EN"}))
                add("X", "SK");
              else
                add("SK");
            } else if (current == 0 && !vowel(3) && at(3) != u'W') {
              add("X", "S");
            } else {
              add("X");
            }
            current += 3;
            break;
          }
          if (stringAt(current + 2, 1, {"I", "E", "Y"}))
            add("S");
          else
            add("SK");
          current += 3;
          break;
        }
        // A final S after AI or OI is left out of the primary only.
        if (current == last_ && stringAt(current - 2, 2, {"AI", "OI"}))
          add("", "S");
        else
          add("S");
        current += stringAt(current + 1, 1, {"S", "Z"}) ? 2 : 1;
        break;
      case u'T':
        // TION, TIA and TCH give X and consume three letters. TH or TTH gives 0 with a T
        // alternate, but T in both codes before OM or AM and in VAN, VON and SCH words.
        if (stringAt(current, 4, {"TION"})) {
          add("X");
          current += 3;
          break;
        }
        if (stringAt(current, 3, {"TIA", "TCH"})) {
          add("X");
          current += 3;
          break;
        }
        if (stringAt(current, 2, {"TH"}) || stringAt(current, 3, {"TTH"})) {
          if (stringAt(current + 2, 2, {"OM", "AM"}) || stringAt(0, 4, {"VAN ", "VON "}) ||
              stringAt(0, 3, {"SCH"}))
            add("T");
          else
            add("0", "T");
          current += 2;
          break;
        }
        current += stringAt(current + 1, 1, {"T", "D"}) ? 2 : 1;
        add("T");
        break;
      case u'V':
        current += at(current + 1) == u'V' ? 2 : 1;
        add("F");
        break;
      case u'W':
        // WR gives R. An initial W before a vowel adds A with an F alternate, and an initial WH
        // adds A. These do not break, so the rules below still run for the same W.
        if (stringAt(current, 2, {"WR"})) {
          add("R");
          current += 2;
          break;
        }
        if (current == 0 && (vowel(current + 1) || stringAt(current, 2, {"WH"}))) {
          if (vowel(current + 1))
            add("A", "F");
          else
            add("A");
        }
        // A final W after a vowel, a W in endings such as -EWSKI or -OWSKY, and a W in SCH words
        // add F to the alternate only. WICZ and WITZ give TS with an FX alternate and consume four
        // letters. Any other W adds nothing.
        if ((current == last_ && vowel(current - 1)) ||
            stringAt(current - 1, 5, {"EWSKI", "EWSKY", "OWSKI", "OWSKY"}) ||
            stringAt(0, 3, {"SCH"})) {
          add("", "F");
          ++current;
          break;
        }
        if (stringAt(current, 4, {"WICZ", "WITZ"})) {
          add("TS", "FX");
          current += 4;
          break;
        }
        ++current;
        break;
      case u'X':
        // X gives KS except at the end after IAU, EAU, AU or OU, where it adds nothing; a
        // following C or X is consumed with it.
        if (!(current == last_ &&
              (stringAt(current - 3, 3, {"IAU", "EAU"}) || stringAt(current - 2, 2, {"AU", "OU"}))))
          add("KS");
        current += stringAt(current + 1, 1, {"C", "X"}) ? 2 : 1;
        break;
      case u'Z':
        // ZH gives J. Z gives S with a TS alternate before ZO, ZI or ZA ("PIZZA") and after any
        // letter but T in slavoGermanic_ words, and S otherwise.
        if (at(current + 1) == u'H') {
          add("J");
          current += 2;
          break;
        }
        if (stringAt(current + 1, 2, {"ZO", "ZI", "ZA"}) ||
            (slavoGermanic_ && current > 0 && at(current - 1) != u'T'))
          add("S", "TS");
        else
          add("S");
        current += at(current + 1) == u'Z' ? 2 : 1;
        break;
      // Characters the switch does not list, including lower-case letters, digits and blanks, are
      // skipped.
      default:
        ++current;
        break;
    }
  }
  return {primary_, alternate_};
}

}  // namespace

// Trims the input and spells Ä, Ö and Ü as AE, OE and UE, and both forms of ß as SS, before
// coding. Case is not changed, and the coder's rules test upper-case letters only, so "smith"
// gives two empty codes.
TDoubleMetaphoneAnswer DoubleMetaphone(const QString& input) {
  QString word;
  word.reserve(input.size() + 4);
  for (QChar ch : input.trimmed()) {
    switch (ch.unicode()) {
      case u'Ä':
        word += u"AE";
        break;
      case u'Ö':
        word += u"OE";
        break;
      case u'Ü':
        word += u"UE";
        break;
      case u'ß':
      case u'ẞ':
        word += u"SS";
        break;
      default:
        word += ch;
        break;
    }
  }
  return DoubleMetaphoneCoder(word).run();
}

// Two words match when any of the four pairings of primary and alternate codes is equal; two words
// that both code to empty strings therefore match.
bool SameDoubleMetaphone(const QString& word1, const QString& word2) {
  const TDoubleMetaphoneAnswer a = DoubleMetaphone(word1);
  const TDoubleMetaphoneAnswer b = DoubleMetaphone(word2);
  return a.primary == b.primary || a.primary == b.alternate || a.alternate == b.primary ||
         a.alternate == b.alternate;
}

// --- Metaphone --------------------------------------------------------------------------

QString Metaphone(const QString& input) {
  // Upper-cases the input and keeps only A to Z. "KNIGHT" loses its K, the G and H of GHT are
  // silent, and the code is "NT".
  QString w;
  for (QChar ch : input.toUpper())
    if (ch >= u'A' && ch <= u'Z') w += ch;
  if (w.isEmpty()) return {};
  // These rewrites run before coding: a silent first letter is dropped, an initial X becomes S, WH
  // becomes W, and one final S is removed from words of two or more letters, so "CATS" codes like
  // "CAT".
  if (w.startsWith(u"AE") || w.startsWith(u"GN") || w.startsWith(u"KN") || w.startsWith(u"PN") ||
      w.startsWith(u"WR"))
    w.remove(0, 1);
  if (w.startsWith(u'X')) w[0] = u'S';
  if (w.size() >= 3 && w.startsWith(u"WH")) w.remove(1, 1);
  if (w.size() >= 2 && w.endsWith(u'S')) w.chop(1);

  // maxLength comes from the raw input, so it also counts characters dropped above.
  const qsizetype maxLength = input.size();
  const qsizetype n = w.size();
  auto at = [&](qsizetype i) { return i >= 0 && i < n ? w[i] : QChar(); };
  auto isVowel = [](QChar c) {
    return c == u'A' || c == u'E' || c == u'I' || c == u'O' || c == u'U';
  };
  auto frontVowel = [](QChar c) { return c == u'E' || c == u'I' || c == u'Y'; };
  auto consonant = [&](QChar c) { return !c.isNull() && !isVowel(c); };
  QString code;
  for (qsizetype i = 0; i < n && code.size() < maxLength; ++i) {
    const QChar c = w[i];
    const QChar prev = at(i - 1);
    const QChar next = at(i + 1);
    const QChar after = at(i + 2);
    if (c == next) continue;  // a doubled letter is coded once, by its second occurrence
    switch (c.unicode()) {
      case u'A':
      case u'E':
      case u'I':
      case u'O':
      case u'U':
        if (i == 0) code += c;
        break;
      case u'B':
        if (!(i == n - 1 && prev == u'M')) code += u'B';
        break;
      case u'C':
        if (i >= 2 && prev == u'S' && frontVowel(next)) break;
        if (i > 0 && next == u'I' && after == u'A')
          code += u'X';
        else if (frontVowel(next))
          code += u'S';
        else if (i >= 2 && prev == u'S' && next == u'H')
          code += u'K';
        else if (next == u'H')
          code += (i == 0 && consonant(after)) ? u'K' : u'X';
        else if (prev == u'C')
          code += u'C';
        else
          code += u'K';
        break;
      case u'D':
        code += (next == u'G' && frontVowel(after)) ? u'J' : u'T';
        break;
      case u'F':
      case u'J':
      case u'L':
      case u'M':
      case u'N':
      case u'R':
        code += c;
        break;
      case u'G':
        if (next == u'H' && !isVowel(after)) break;
        if (next == u'N' && n - (i + 2) == 1) break;
        if (QStringView(w).mid(i + 1, 3) == u"NED" && n - (i + 4) == 1) break;
        if (prev == u'D' && frontVowel(next)) break;
        code += (frontVowel(next) && prev != u'G') ? u'J' : u'K';
        break;
      case u'H':
        // H is silent after C, S, P, T or G, whose own cases read the pair, and after a vowel when
        // no vowel follows.
        if (prev == u'C' || prev == u'S' || prev == u'P' || prev == u'T' || prev == u'G') break;
        if (isVowel(prev) && !isVowel(next)) break;
        code += u'H';
        break;
      case u'K':
        if (prev != u'C') code += u'K';
        break;
      case u'P':
        code += next == u'H' ? u'F' : u'P';
        break;
      case u'Q':
        code += u'K';
        break;
      case u'S':
        // S gives X in SH and, from the third letter on, in SIO and SIA.
        if (next == u'H' || (i >= 2 && next == u'I' && (after == u'O' || after == u'A')))
          code += u'X';
        else
          code += u'S';
        break;
      case u'T':
        // T gives X in TIA and TIO. TH gives 0, or T at the start before a consonant. A T in TCH
        // with at least two letters after the H adds nothing. T applies elsewhere.
        if (next == u'I' && (after == u'A' || after == u'O')) {
          code += u'X';
        } else if (next == u'H') {
          if (i == 0 && consonant(after))
            code += u'T';
          else
            code += u'0';
        } else if (next == u'C' && after == u'H' && n - (i + 3) >= 2) {
        } else {
          code += u'T';
        }
        break;
      case u'V':
        code += u'F';
        break;
      case u'W':
      case u'Y':
        // W and Y are coded only before a vowel that is not the last letter.
        if (isVowel(next) && i + 2 < n) code += c;
        break;
      case u'X':
        code += u"KS";
        break;
      case u'Z':
        code += u'S';
        break;
      default:
        break;
    }
  }
  return code;
}

bool SameMetaphone(const QString& word1, const QString& word2) {
  return Metaphone(word1) == Metaphone(word2);
}

// --- String similarity ------------------------------------------------------------------

double JaroWinklerSimilarity(const QString& word1, const QString& word2, bool ignoreCase) {
  // Letters match when they are equal and no further apart than window, and each letter of b is
  // used once. t is half the number of matched letters that are out of order. The Jaro score then
  // rises by 0.1 per shared leading letter, up to four. "MARTHA"/"MARHTA": window 2, m = 6, t = 1,
  // Jaro 0.944, prefix 3, result 0.961.
  const QString a = ignoreCase ? word1.toUpper() : word1;
  const QString b = ignoreCase ? word2.toUpper() : word2;
  const qsizetype len1 = a.size();
  const qsizetype len2 = b.size();
  if (len1 == 0 || len2 == 0) return 0;
  // std::nearbyint follows the current rounding mode, by default to nearest even, so a longer
  // length of 5 gives 2.5 → 2 and a window of 1.
  const int window = int(std::nearbyint(double(std::max(len1, len2)) / 2.0)) - 1;
  std::vector<char> matched1(size_t(len1), 0), matched2(size_t(len2), 0);
  int m = 0;
  for (qsizetype i = 0; i < len1; ++i) {
    const qsizetype from = std::max<qsizetype>(0, i - window);
    const qsizetype to = std::min<qsizetype>(len2 - 1, i + window);
    // Each letter of a takes the first unused equal letter of b inside its window.
    for (qsizetype j = from; j <= to; ++j) {
      if (matched2[size_t(j)] || a[i] != b[j]) continue;
      matched1[size_t(i)] = matched2[size_t(j)] = 1;
      ++m;
      break;
    }
  }
  if (m == 0) return 0;
  QString s1, s2;
  for (qsizetype i = 0; i < len1; ++i)
    if (matched1[size_t(i)]) s1 += a[i];
  for (qsizetype j = 0; j < len2; ++j)
    if (matched2[size_t(j)]) s2 += b[j];
  int differing = 0;
  for (qsizetype k = 0; k < s1.size(); ++k)
    if (s1[k] != s2[k]) ++differing;
  const int t = differing / 2;
  const double jaro = (double(m - t) / m + double(m) / len1 + double(m) / len2) / 3.0;
  int prefix = 0;
  const qsizetype limit = std::min<qsizetype>(4, std::min(len1, len2));
  while (prefix < limit && a[prefix] == b[prefix]) ++prefix;
  const double result = jaro + 0.1 * prefix * (1.0 - jaro);
  // A perfect score is reported as 0.999.
  return result >= 1.0 ? 0.999 : result;
}

namespace {

// Views into the caller's strings, valid only while those strings live.
struct Stripped {
  QStringView p;  // the longer word, without the shared prefix and suffix
  QStringView q;
};

// Requires p to be at least as long as q, which keeps p[start] and p.back() in range. If anything
// is left of q, its first and last letters differ from p's. "testing"/"tasting" leave "e" and "a".
Stripped stripShared(QStringView p, QStringView q) {
  qsizetype start = 0;
  while (start < q.size() && p[start] == q[start]) ++start;
  p = p.mid(start);
  q = q.mid(start);
  while (!q.isEmpty() && p.back() == q.back()) {
    p.chop(1);
    q.chop(1);
  }
  return {p, q};
}

// One row of the edit table; `limit` bounds the columns filled for row i.
template <typename Limit>
void editRow(std::vector<int>& r, QStringView p, QStringView q, qsizetype i, Limit limit) {
  const QChar pc = p[i - 1];
  int diag = int(i - 1);
  int cur = int(i);
  const qsizetype last = limit(i);
  for (qsizetype j = 1; j <= last; ++j) {
    const QChar qc = q[j - 1];
    if (pc == qc)
      cur = diag;
    else if (i > 1 && j > 1 && pc == q[j - 2] && qc == p[i - 2])
      cur = diag;
    else
      cur = std::min({cur, diag, r[size_t(j)]}) + 1;
    diag = r[size_t(j)];
    r[size_t(j)] = cur;
  }
}

}  // namespace

int DamerauLevenshteinDistance(const QString& word1, const QString& word2) {
  // The longer word becomes p so that stripShared's precondition holds. When stripping uses up the
  // shorter word, the distance is what remains of the longer. "testing"/"tasting" strip to "e" and
  // "a", distance 1.
  const bool firstLonger = word1.size() >= word2.size();
  const Stripped s = stripShared(firstLonger ? QStringView(word1) : QStringView(word2),
                                 firstLonger ? QStringView(word2) : QStringView(word1));
  const qsizetype n = s.p.size();
  const qsizetype m = s.q.size();
  if (m == 0) return int(n);
  std::vector<int> r(size_t(m + 1));
  for (qsizetype k = 0; k <= m; ++k) r[size_t(k)] = int(k);
  for (qsizetype i = 1; i <= n; ++i) editRow(r, s.p, s.q, i, [m](qsizetype) { return m; });
  return r[size_t(m)];
}

double DamerauLevenshteinSimilarity(const QString& word1, const QString& word2) {
  // The score is 1 minus the distance over the longer length. Two empty words give 1, and
  // identical non-empty words give 0.999. "testing"/"tasting": 1 - 1/7 ≈ 0.857.
  const qsizetype longer = std::max(word1.size(), word2.size());
  if (longer == 0) return 1;
  const double s = 1.0 - double(DamerauLevenshteinDistance(word1, word2)) / double(longer);
  return s >= 1.0 ? 0.999 : s;
}

double BoundedEditSimilarity(const QString& word1, const QString& word2, double threshold) {
  // Scores (L - d) / L, but returns 0 once the length difference or a diagonal cell already
  // exceeds maxd, and fills only a band of columns per row. maxd is the largest distance allowed
  // under the threshold less 0.01: L = 10 and threshold 0.8 give t = 0.79 and maxd = 2.
  const double t = threshold - 0.01;
  const bool firstLonger = word1.size() >= word2.size();
  const QStringView longer = firstLonger ? QStringView(word1) : QStringView(word2);
  const QStringView shorter = firstLonger ? QStringView(word2) : QStringView(word1);
  const qsizetype L = longer.size();
  if (L == 0) return 1;  // two empty words are equal
  const qsizetype diff = L - shorter.size();
  const qsizetype maxd = qsizetype(double(L) - double(L) * t);
  if (diff > maxd) return 0;
  const Stripped s = stripShared(longer, shorter);
  const qsizetype n = s.p.size();
  const qsizetype m = s.q.size();
  // With nothing left of the shorter word, the n leftover letters are all insertions, so d = n.
  // Identical words land here and score 1 rather than 0.999.
  if (m == 0) return double(L - n) / double(L);
  // p is the longer, so n == 1 leaves m == 1: a single substitution.
  if (n == 1) return double(L - 1) / double(L);
  // After stripping, the leftovers differ at both ends, and with more than two letters no single
  // edit reaches both, so a bound of one cannot be met.
  if (n > 2 && maxd == 1) return 0;
  std::vector<int> r(size_t(m + 1));
  for (qsizetype k = 0; k <= m; ++k) r[size_t(k)] = int(k);
  for (qsizetype i = 1; i <= n; ++i) {
    // Row i fills columns only up to i + diff + 1, a band around the diagonal widened by the
    // length difference.
    editRow(r, s.p, s.q, i, [m, diff](qsizetype row) { return std::min(m, row + diff + 1); });
    // r[i] is the diagonal cell of row i; once it exceeds maxd, the function gives up with 0.
    if (i < m && r[size_t(i)] > maxd) return 0;
  }
  const int d = r[size_t(m)];
  return d == 0 ? 0.999 : double(L - d) / double(L);
}

double LevenshteinSimilarity(const QString& word1, const QString& word2) {
  // Plain Levenshtein over a full (len1 + 1) by (len2 + 1) table, with no transpositions, no
  // prefix stripping and no 0.999 cap. Identical words score 1, and "kitten"/"sitting" scores 1 -
  // 3/7 ≈ 0.571.
  const qsizetype len1 = word1.size();
  const qsizetype len2 = word2.size();
  const qsizetype longer = std::max(len1, len2);
  if (longer == 0) return 1;
  std::vector<std::vector<int>> d(size_t(len1 + 1), std::vector<int>(size_t(len2 + 1)));
  for (qsizetype i = 0; i <= len1; ++i) d[size_t(i)][0] = int(i);
  for (qsizetype j = 0; j <= len2; ++j) d[0][size_t(j)] = int(j);
  for (qsizetype i = 1; i <= len1; ++i)
    for (qsizetype j = 1; j <= len2; ++j)
      d[size_t(i)][size_t(j)] =
          word1[i - 1] == word2[j - 1]
              ? d[size_t(i - 1)][size_t(j - 1)]
              : 1 + std::min({d[size_t(i - 1)][size_t(j)], d[size_t(i)][size_t(j - 1)],
                              d[size_t(i - 1)][size_t(j - 1)]});
  return 1.0 - double(d[size_t(len1)][size_t(len2)]) / double(longer);
}

}  // namespace vx
