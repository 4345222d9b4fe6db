/*
 * Generates synthetic English-like text for benchmarks. The constructor builds a ranked
 * vocabulary: common words with collocations mixed in, then invented syllable words until the
 * requested size. It then builds a normalised cumulative Zipf table over those ranks. document()
 * picks each word through drawRank() against that table using the shared rng_, so each call
 * advances one stream and the output depends on both the seed and the order of calls. documents()
 * repeats document() until a UTF-8 byte budget is met; dictionary() and stopWords() only read
 * words_ and draw nothing. Every output is ASCII widened to UTF-16 with CR LF line ends.
 */
#include "CorpusGenerator.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace vx::bench {
namespace {

// The most frequent words of English prose, by rank.
const char* const kCommon[] = {
    "the",         "of",         "and",        "to",         "a",         "in",
    "is",          "that",       "for",        "it",         "as",        "was",
    "with",        "be",         "by",         "on",         "not",       "he",
    "this",        "are",        "or",         "his",        "from",      "at",
    "which",       "but",        "have",       "an",         "had",       "they",
    "you",         "were",       "their",      "one",        "all",       "we",
    "can",         "her",        "has",        "there",      "been",      "if",
    "more",        "when",       "will",       "would",      "who",       "so",
    "no",          "she",        "other",      "its",        "may",       "these",
    "what",        "them",       "than",       "some",       "him",       "time",
    "into",        "only",       "do",         "could",      "new",       "about",
    "two",         "first",      "then",       "like",       "any",       "people",
    "my",          "made",       "over",       "such",       "our",       "after",
    "should",      "also",       "many",       "before",     "must",      "well",
    "very",        "much",       "where",      "your",       "most",      "years",
    "between",     "being",      "under",      "never",      "day",       "same",
    "another",     "know",       "while",      "last",       "might",     "us",
    "great",       "old",        "year",       "off",        "come",      "since",
    "against",     "go",         "came",       "right",      "used",      "take",
    "three",       "states",     "himself",    "few",        "house",     "use",
    "during",      "without",    "again",      "place",      "american",  "around",
    "however",     "home",       "small",      "found",      "mrs",       "thought",
    "went",        "say",        "part",       "once",       "general",   "high",
    "upon",        "school",     "every",      "don't",      "does",      "got",
    "united",      "left",       "number",     "course",     "war",       "until",
    "always",      "away",       "something",  "fact",       "though",    "water",
    "less",        "public",     "put",        "think",      "almost",    "hand",
    "enough",      "far",        "took",       "head",       "yet",       "government",
    "system",      "better",     "set",        "told",       "nothing",   "night",
    "end",         "why",        "called",     "didn't",     "eyes",      "find",
    "going",       "look",       "asked",      "later",      "knew",      "point",
    "next",        "program",    "city",       "business",   "give",      "group",
    "toward",      "young",      "let",        "room",       "president", "side",
    "social",      "given",      "present",    "several",    "order",     "national",
    "possible",    "rather",     "second",     "face",       "per",       "among",
    "form",        "important",  "often",      "things",     "looked",    "early",
    "white",       "case",       "john",       "become",     "large",     "big",
    "need",        "four",       "within",     "felt",       "along",     "children",
    "saw",         "best",       "church",     "ever",       "least",     "power",
    "development", "light",      "thing",      "seemed",     "family",    "interest",
    "want",        "members",    "mind",       "country",    "area",      "others",
    "done",        "turned",     "although",   "open",       "god",       "service",
    "certain",     "kind",       "problem",    "began",      "different", "door",
    "thus",        "help",       "sense",      "means",      "whole",     "matter",
    "perhaps",     "itself",     "york",       "times",      "law",       "human",
    "line",        "above",      "name",       "example",    "action",    "company",
    "hands",       "local",      "show",       "five",       "history",   "whether",
    "gave",        "either",     "today",      "act",        "feet",      "across",
    "taken",       "past",       "quite",      "anything",   "seen",      "having",
    "death",       "experience", "body",       "word",       "half",      "really",
    "week",        "field",      "car",        "words",      "already",   "themselves",
    "information", "tell",       "together",   "college",    "shall",     "money",
    "period",      "held",       "keep",       "sure",       "real",      "probably",
    "free",        "seems",      "political",  "cannot",     "behind",    "miss",
    "question",    "air",        "office",     "making",     "brought",   "whose",
    "special",     "heard",      "major",      "problems",   "ago",       "became",
    "federal",     "moment",     "study",      "available",  "known",     "result",
    "street",      "economic",   "boy",        "position",   "reason",    "change",
    "south",       "board",      "individual", "job",        "areas",     "society",
    "west",        "close",      "turn",       "love",       "community", "true",
    "court",       "force",      "full",       "seem",       "am",        "wife",
    "age",         "future",     "voice",      "center",     "woman",     "control",
    "common",      "necessary",  "policy",     "following",  "front",     "sometimes",
    "six",         "girl",       "clear",      "further",    "land",      "able",
    "feel",        "mother",     "music",      "party",      "provide",   "university",
    "child",       "effect",     "level",      "stood",      "military",  "town",
    "short",       "morning",    "total",      "outside",    "rate",      "figure",
    "class",       "art",        "century",    "washington", "north",     "usually",
    "plan",        "leave",      "therefore",  "evidence",   "top",       "million",
    "sound",       "black",      "strong",     "hard",       "various",   "says",
    "believe",     "type",       "value",      "play",       "surface",   "soon",
    "mean",        "near",       "lines",      "table",      "peace",     "modern",
    "tax",         "road",       "red",        "book",       "personal",  "process",
    "situation",   "minutes",    "increase",   "idea",       "english",   "nature",
    "private",     "alone",      "low",        "costs",      "taking",    "pressure",
    "price"};

// The constructor slots one of these in after every 19 common words, so the first lands at rank
// index 20; any left over are appended after the last common word.
const char* const kCollocations[] = {
    "new york",       "united states",  "white house",   "prime minister", "high school",
    "human rights",   "real estate",    "interest rate", "supreme court",  "civil war",
    "middle class",   "health care",    "los angeles",   "vice president", "world war",
    "police officer", "climate change", "stock market",  "united nations", "young people"};

// An invented word is one to three onset+nucleus syllables and one coda; the two empty codas make
// a bare ending 2 chances in 26.
const char* const kOnsets[] = {"b",  "c",  "d",  "f",  "g",  "h",  "j",  "k",  "l",
                               "m",  "n",  "p",  "r",  "s",  "t",  "v",  "w",  "br",
                               "cr", "dr", "gr", "pr", "tr", "st", "sp", "sl", "pl",
                               "cl", "fl", "sh", "ch", "th", "wh", "qu", "sc", "str"};
const char* const kNuclei[] = {"a", "e", "i", "o", "u", "ea", "ai", "ou", "io", "ee", "oo", "y"};
const char* const kCodas[] = {"",   "",   "n",  "r",  "s",   "t",    "l",    "m",    "nd",
                              "st", "nt", "ck", "ng", "rt",  "tion", "ment", "ness", "ly",
                              "ed", "er", "al", "ic", "ous", "ing",  "able", "ity"};

}  // namespace

CorpusGenerator::CorpusGenerator(const CorpusOptions& options)
    : rng_(options.seed), options_(options) {
  // seen keeps words_ free of duplicates: a word already present is dropped and does not take a
  // rank, so later words move up.
  std::set<std::string> seen;
  auto add = [&](const std::string& w) {
    if (seen.insert(w).second) words_.push_back(w);
  };
  // After the 20th common word words_.size() is 20, so a collocation goes in at index 20, making
  // 21; the next one follows once the size reaches 40.
  size_t nextCollocation = 0;
  for (const char* w : kCommon) {
    add(w);
    // Collocations are frequent enough to occur, rare enough to be phrases.
    if (words_.size() % 20 == 0 && nextCollocation < std::size(kCollocations))
      add(kCollocations[nextCollocation++]);
  }
  while (nextCollocation < std::size(kCollocations)) add(kCollocations[nextCollocation++]);
  // A separate generator derived from the seed makes the vocabulary reproducible without drawing
  // from rng_, so document() output for a seed does not shift with the vocabulary size.
  std::mt19937_64 g(options.seed * 7919 + 13);
  // If options.vocabulary is below the number of listed words, no words are invented, but every
  // common word and collocation is still kept.
  while (words_.size() < options.vocabulary) {
    std::string w;
    // Example: onset "br", nucleus "ea" and coda "ly" give "brealy"; three syllables plus "tion"
    // can give much longer words.
    int syllables = 1 + int(g() % 3);
    for (int s = 0; s < syllables; ++s) {
      w += kOnsets[g() % std::size(kOnsets)];
      w += kNuclei[g() % std::size(kNuclei)];
    }
    w += kCodas[g() % std::size(kCodas)];
    add(w);
  }
  // cumulative_[r] is the sum of 1/(i+1)^s for i up to r, divided by the full sum. For s = 1 and
  // three words that is 1, 1.5, 1.833 before and 0.545, 0.818, 1.0 after; the last entry is
  // exactly 1.0 because it is sum/sum.
  cumulative_.resize(words_.size());
  double sum = 0;
  for (size_t r = 0; r < words_.size(); ++r) {
    sum += 1.0 / std::pow(double(r + 1), options.zipfExponent);
    cumulative_[r] = sum;
  }
  for (double& c : cumulative_) c /= sum;
}

// Inverse-CDF sampling: u lies in [0, 1) and lower_bound returns the first rank whose cumulative
// value is at least u. Because the last entry is 1.0, the result is always a valid index; with the
// table above, u = 0.6 gives rank 1.
size_t CorpusGenerator::drawRank() {
  double u = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
  return size_t(std::lower_bound(cumulative_.begin(), cumulative_.end(), u) - cumulative_.begin());
}

// Each byte becomes one UTF-16 unit; only a leading a–z letter is uppercased, so "don't" becomes
// "Don't" and a digit stays as it is.
static void append(std::u16string& out, const std::string& ascii, bool capital) {
  for (size_t i = 0; i < ascii.size(); ++i) {
    char c = ascii[i];
    if (capital && i == 0 && c >= 'a' && c <= 'z') c = char(c - 32);
    out.push_back(char16_t(static_cast<unsigned char>(c)));
  }
}

std::u16string CorpusGenerator::document() {
  std::u16string out;
  // Sentences are 4 to 28 words long, except the last one, which is cut to the words remaining.
  std::uniform_int_distribution<size_t> sentenceLength(4, 28);
  std::uniform_int_distribution<int> percent(0, 99);
  // The length is documentWords/2 plus 0..documentWords, so 250 to 750 words with a mean of 500 by
  // default; a documentWords of 0 gives an empty document.
  size_t words = options_.documentWords / 2 + rng_() % (options_.documentWords + 1);
  size_t paragraphWords = 0;
  while (words > 0) {
    size_t n = std::min(words, sentenceLength(rng_));
    words -= n;
    for (size_t k = 0; k < n; ++k) {
      if (k) out.push_back(u' ');
      // A p of 0 or 1 (2%) gives a number from 1900 to 2024; a p of 98 or 99 (2%) gives a
      // capitalised word as a name.
      int p = percent(rng_);
      if (p < 2) {
        append(out, std::to_string(1900 + rng_() % 125), false);
      } else {
        const std::string& w = words_[drawRank()];
        // Sentence starts and a few names take a capital letter.
        append(out, w, k == 0 || p > 97);
      }
      // There is a 7% chance of a comma after each word, but never after the last word of a
      // sentence, where the end mark goes.
      if (k + 1 < n && percent(rng_) < 7) out.push_back(u',');
    }
    int end = percent(rng_);
    // Of the end marks, 4% are question marks, 2% exclamation marks and the rest full stops.
    out.push_back(end < 4 ? u'?' : end < 6 ? u'!' : u'.');
    paragraphWords += n;
    // A fresh threshold of 60 to 179 words is drawn after each sentence. The words test keeps the
    // document from ending in a line break or a blank.
    if (paragraphWords > 60 + rng_() % 120 && words) {
      out += u"\r\n";
      paragraphWords = 0;
    } else if (words) {
      out.push_back(u' ');
    }
  }
  return out;
}

// The loop stops once the running UTF-8 total reaches bytes, so the last document may overshoot;
// bytes of 0 returns no documents.
std::vector<std::u16string> CorpusGenerator::documents(size_t bytes) {
  std::vector<std::u16string> docs;
  size_t total = 0;
  while (total < bytes) {
    docs.push_back(document());
    total += utf8Size(docs.back());
  }
  return docs;
}

// Entries start at rank 60, past the most frequent words. The kind of entry depends on made % 10:
// 3 gives a collocation, 7 gives a four-letter prefix pattern, and anything else gives a whole
// word. Categories cycle through CAT0 to CAT49. If the ranks run out first, fewer than entries
// lines come back.
std::u16string CorpusGenerator::dictionary(size_t entries) const {
  std::u16string out;
  // Besides uppercasing, blanks become underscores, so "new york" is written NEW_YORK.
  auto upper = [](std::string w) {
    for (char& c : w)
      if (c >= 'a' && c <= 'z')
        c = char(c - 32);
      else if (c == ' ')
        c = '_';
    return w;
  };
  size_t made = 0, rank = 60, collocation = 0;
  while (made < entries && rank < words_.size()) {
    std::string category = "CAT" + std::to_string(made % 50);
    std::string expr;
    // Once all 20 collocations are used, slot 3 falls through to the whole-word branch.
    if (made % 10 == 3 && collocation < std::size(kCollocations)) {
      expr = upper(kCollocations[collocation++]);
    } else if (made % 10 == 7) {
      const std::string& w = words_[rank++];
      // A skipped word advances rank but not made, so the same slot tries the next word. For
      // example, at made = 7 "development" yields the line CAT7 TAB DEVE* TAB 1.
      if (w.size() < 5 || w.find(' ') != std::string::npos) continue;
      expr = upper(w.substr(0, 4)) + "*";
    } else {
      const std::string& w = words_[rank++];
      if (w.find(' ') != std::string::npos) continue;
      expr = upper(w);
    }
    append(out, category + "\t" + expr + "\t1\r\n", false);
    ++made;
  }
  return out;
}

// Words are taken in rank order from rank 0 and uppercased; only collocations are skipped. The
// output is shorter when the vocabulary has fewer than count single words.
std::u16string CorpusGenerator::stopWords(size_t count) const {
  std::u16string out;
  for (size_t r = 0, n = 0; r < words_.size() && n < count; ++r) {
    if (words_[r].find(' ') != std::string::npos) continue;
    std::string w = words_[r];
    for (char& c : w)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    append(out, w + "\r\n", false);
    ++n;
  }
  return out;
}

// Each UTF-16 unit is counted separately, and a surrogate unit counts 2, so a surrogate pair
// totals the 4 bytes of its UTF-8 form. For example, U+00E9 counts 2 and U+20AC counts 3.
size_t CorpusGenerator::utf8Size(const std::u16string& s) {
  size_t n = 0;
  for (char16_t c : s) n += c < 0x80 ? 1 : c < 0x800 ? 2 : (c >= 0xD800 && c <= 0xDFFF) ? 2 : 3;
  return n;
}

}  // namespace vx::bench
