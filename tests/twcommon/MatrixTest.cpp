// Occurrence and frequency matrices and the record-by-category table: a small
// case counted by hand, then random corpora against a naive reference built
// only for this test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "EngineTestSupport.h"

namespace vx::twc::test {
namespace {

// A matrix in the engine's array layout: row pointers, each row an array.
template <class T>
class EngineMatrix {
 public:
  // Lays out the table the engine reads: one block of 64-bit words whose first 8 bytes hold the
  // array header with Length = rows, followed by one row pointer per row. Each row is its own
  // vector with a header in its first 8 bytes and the cells after it. For example,
  // `EngineMatrix<uint32_t>(3, 3)` gives rows of 2 + 3 + 1 = 6 words, with the cells at indices 2
  // to 4.
  EngineMatrix(uint32_t rows, uint32_t cols) {
    table_.assign(2 + rows * 2, 0);  // header + 64-bit pointers
    header(table_.data(), rows);
    for (uint32_t i = 0; i < rows; ++i) {
      // `2 * sizeof(uint32_t) / sizeof(T)` is the number of T elements taken by the 8-byte header:
      // 2 for `uint32_t` and 1 for double. The trailing + 1 adds one spare cell past the last
      // column.
      rows_.emplace_back(2 * sizeof(uint32_t) / sizeof(T) + cols + 1, T());
      header(rows_.back().data(), cols);
      // The stored pointer skips the row's 8-byte header, so `pointers()[i][0]` is the first cell
      // of row i.
      pointers()[i] = reinterpret_cast<T*>(reinterpret_cast<char*>(rows_.back().data()) + 8);
    }
  }
  // Both views hand the engine the same row-pointer array. The typed one is for
  // `createOccurrenceMatrix` and the `void*` one is for `createFrequencyMatrix`, which fills
  // either `uint32_t` or double cells depending on its option.
  T* const* data() { return pointers(); }
  void* const* untyped() { return reinterpret_cast<void* const*>(pointers()); }
  // No bounds check: i and j must be below the sizes given to the constructor.
  T at(uint32_t i, uint32_t j) { return pointers()[i][j]; }

 private:
  template <class U>
  static void header(U* block, uint32_t n) {
    // Writes the header over the first bytes of a block of any element type, so the table and both
    // kinds of row share one routine.
    auto* h = reinterpret_cast<twArrayHeader*>(block);
    h->RefCount = 1;
    h->Length = n;
  }
  T** pointers() { return reinterpret_cast<T**>(reinterpret_cast<char*>(table_.data()) + 8); }
  std::vector<uint64_t> table_;
  std::vector<std::vector<T>> rows_;
};

// Prints the top-left n by n cells, row by row. For example, n = 2 on the sentence matrix gives
// "3,2 / 2,3".
std::string renderMatrix(EngineMatrix<uint32_t>& m, uint32_t n) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    if (i) out += " / ";
    for (uint32_t j = 0; j < n; ++j) out += (j ? "," : "") + std::to_string(m.at(i, j));
  }
  return out;
}

// Three texts: record 1 has documents 1 and 2, and record 2 has document 1. A and B are categories
// and PEAR stays a leftover word, so all three can be asked for as items.
class SmallCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    e.setDictionary(u"A\tAPPLE\nB\tBANANA\n");
    // Document 1.1 splits into sentences "Apple banana", "Apple", "Banana pear", and into
    // paragraphs at the line break: (Apple banana Apple) and (Banana pear).
    e.processText(u"Apple banana. Apple.\nBanana pear.", 1, 1);
    e.processText(u"Apple x x x x banana.", 1, 2);
    e.processText(u"Pear.", 2, 1);
    e.endUpdate();
  }
  // Items go one per CRLF line and the unit is one letter (S, P, D or R). A non-empty record list
  // limits the count to those records. The matrix is read only after `waitForJobs` and the
  // finished flag.
  std::string occurrence(const char* unit, int32_t window = 0, const char* records = "") {
    EngineMatrix<uint32_t> m(3, 3);
    e.createOccurrenceMatrix(u"A\r\nB\r\nPEAR\r\n", m.data(), u16(unit), window, u16(records));
    e.waitForJobs();
    EXPECT_TRUE(e.occurrenceMatrixFinished());
    return renderMatrix(m, 3);
  }
  Instance e{1};
};

TEST_F(SmallCorpus, OccurrencesByUnit) {
  // Units holding A, B, PEAR counted by hand.
  EXPECT_EQ(occurrence("S"), "3,2,0 / 2,3,1 / 0,1,2");
  // By paragraph, A falls in paragraph 1 of document 1.1 and in document 1.2, so it has 2. B also
  // falls in the second paragraph of 1.1, so it has 3. The only PEAR/B unit is that second
  // paragraph.
  EXPECT_EQ(occurrence("P"), "2,2,0 / 2,3,1 / 0,1,2");
  // By document, every item appears in document 1.1, and PEAR also in 2.1. So each pair with PEAR
  // counts 1 and PEAR's diagonal counts 2.
  EXPECT_EQ(occurrence("D"), "2,2,1 / 2,2,1 / 1,1,2");
  // By record, A and B appear only in record 1, and PEAR in both records.
  EXPECT_EQ(occurrence("R"), "1,1,1 / 1,1,1 / 1,1,2");
  // Restricted to record 2, only PEAR occurs, once.
  EXPECT_EQ(occurrence("R", 0, "2\r\n"), "0,0,0 / 0,0,0 / 0,0,1");
}

TEST_F(SmallCorpus, OccurrencesInAWindow) {
  // Window of 2 words in a document: neighbours only. Document 1.1 reads
  // Apple banana Apple Banana pear: both apples have a banana beside them, so
  // do both bananas; document 1.2 has "Apple x x x x banana". Diagonal =
  // occurrences; a pair takes the smaller of its two directions.
  EXPECT_EQ(occurrence("D", 2), "3,2,0 / 2,3,1 / 0,1,2");
  // Window of 6 words also reaches across document 1.2 and from the apples of
  // document 1.1 to its pear.
  EXPECT_EQ(occurrence("D", 6), "3,3,1 / 3,3,1 / 1,1,2");
}

TEST_F(SmallCorpus, MatrixSmallerThanTheItemsIsNeverOverrun) {
  // The item list names three items, but the table and row headers give length 2. Only the A/B
  // block is compared, and it must equal the sentence counts of `OccurrencesByUnit`.
  EngineMatrix<uint32_t> m(2, 2);
  e.createOccurrenceMatrix(u"A\r\nB\r\nPEAR\r\n", m.data(), u"S", 0, u"");
  e.waitForJobs();
  EXPECT_EQ(renderMatrix(m, 2), "3,2 / 2,3");
}

TEST_F(SmallCorpus, FrequencyMatrixHoldsSquaredCosinesUnderOption1) {
  EngineMatrix<double> m(2, 2);
  // Option 1 on a double matrix. By record, A and B each occur 3 times in record 1 and never in
  // record 2.
  ASSERT_TRUE(e.createFrequencyMatrix(u"A\r\nB\r\n", m.untyped(), u"R", 0, 1));
  e.waitForJobs();
  // Record vectors: A = (3, 0), B = (3, 0): cosine 1.
  EXPECT_DOUBLE_EQ(m.at(0, 1), 1.0);
  EngineMatrix<double> s(3, 3);
  ASSERT_TRUE(e.createFrequencyMatrix(u"A\r\nB\r\nPEAR\r\n", s.untyped(), u"D", 0, 1));
  e.waitForJobs();
  // Documents (1.1, 1.2, 2.1): A = (2,1,0), B = (2,1,0), PEAR = (1,0,1).
  // cos(A, PEAR) = 2 / (sqrt 5 * sqrt 2); squared 0.4.
  EXPECT_DOUBLE_EQ(s.at(0, 0), 1.0);
  // Equal vectors, so only rounding keeps this from being exactly 1.
  EXPECT_NEAR(s.at(0, 1), 1.0, 1e-12);
  // The dot product of (2,1,0) and (1,0,1) is 2, and the squared norms are 5 and 2. That gives 2²
  // / (5 · 2) = 0.4.
  EXPECT_NEAR(s.at(0, 2), 0.4, 1e-12);
  EXPECT_NEAR(s.at(2, 1), 0.4, 1e-12);
}

TEST_F(SmallCorpus, FrequencyMatrixRefusesOtherOptions) {
  EngineMatrix<uint32_t> m(2, 2);
  // Each refused option must return false, still report finished so a caller polling the flag does
  // not wait, name "option" in the error, and leave the zero-filled matrix untouched.
  for (int32_t option : {-1, 2, 7}) {
    // The error is cleared first so the message checked is the one this call set.
    clearLastError();
    EXPECT_FALSE(e.createFrequencyMatrix(u"A\r\nB\r\n", m.untyped(), u"R", 0, option));
    EXPECT_TRUE(e.frequencyMatrixFinished());
    EXPECT_NE(u8(lastError()).find("option"), std::string::npos);
  }
  EXPECT_EQ(renderMatrix(m, 2), "0,0 / 0,0");
}

TEST_F(SmallCorpus, RecordByCategoryTable) {
  // Before the table is created, any record reads as an empty vector.
  EXPECT_FALSE(e.recordCategoryTableExists());
  EXPECT_TRUE(e.recordCategoryFrequencies(1).empty());
  e.createRecordCategoryTable(u"B\r\nA\r\nPEAR\r\n");
  EXPECT_TRUE(e.recordCategoryTableExists());
  // Values follow the order of the item list, B, A, PEAR, not dictionary order. Record 1 has three
  // bananas, three apples and one pear.
  EXPECT_EQ(e.recordCategoryFrequencies(1), (std::vector<double>{3, 3, 1}));
  EXPECT_TRUE(e.recordCategoryTableFinished());
  EXPECT_EQ(e.recordCategoryFrequencies(2), (std::vector<double>{0, 0, 1}));
  // An unknown record gives zeros of the table's width, not an empty vector.
  EXPECT_EQ(e.recordCategoryFrequencies(7), (std::vector<double>{0, 0, 0}));
  e.deleteRecordCategoryTable();
  EXPECT_FALSE(e.recordCategoryTableExists());
}

// ---- Random corpora against a naive reference -----------------------------------

struct Tok {
  // `sent` counts on through all paragraphs of a document, and `pos` counts tokens in the document
  // from 1. So a sentence or position number alone is unique within its document.
  uint32_t rec, doc, para, sent, pos;  // pos: token number within the document
  int word;
};

// The index of a word here is also its row and column in the differential tables.
const char* kWords[] = {"apple", "banana", "cherry", "grape", "lemon", "mango", "olive", "peach"};

struct Corpus {
  std::vector<Tok> tokens;
  // Keyed by (record, document), so iterating feeds texts in record order with each record's
  // documents together.
  std::map<std::pair<uint32_t, uint32_t>, U16> docs;
};

// Six records, each with documents, paragraphs, sentences and words drawn at random. Each token is
// recorded here as the ground truth for the reference counts.
Corpus randomCorpus(std::mt19937& rng) {
  Corpus c;
  std::uniform_int_distribution<int> word(0, 7), small(1, 3), len(1, 6);
  for (uint32_t rec = 1; rec <= 6; ++rec)
    for (uint32_t doc = 1; doc <= uint32_t(small(rng)); ++doc) {
      U16 text;
      uint32_t pos = 0, sent = 0;
      for (uint32_t para = 1; para <= uint32_t(small(rng)); ++para) {
        // A line break between paragraphs, which the engine reads as a paragraph end, as
        // `SmallCorpus` shows.
        if (para > 1) text += u"\n";
        for (int s = small(rng); s > 0; --s) {
          ++sent;
          for (int k = len(rng), first = 1; k > 0; --k, first = 0) {
            int w = word(rng);
            c.tokens.push_back(Tok{rec, doc, para, sent, ++pos, w});
            U16 form = u16(kWords[w]);
            // A capital letter after the point, so that the point ends the sentence.
            if (first) form[0] = char16_t(form[0] - 32);
            text += form;
            // The last word of a sentence gets ". ", so every text ends with a period and a blank.
            text += k > 1 ? u" " : u". ";
          }
        }
      }
      c.docs[{rec, doc}] = text;
    }
  return c;
}

uint64_t unitOf(const Tok& t, char unit) {
  // Packs the record above bit 40 and the document in bits 32 to 39, which is enough since
  // documents are passed as `uint8_t`. Paragraph or sentence goes in the low bits. Equal keys mean
  // the same unit. For example, record 2, document 3, sentence 5 gives (2<<40)|(3<<32)|5.
  uint64_t base = (uint64_t(t.rec) << 40) | (uint64_t(t.doc) << 32);
  switch (unit) {
    case 'R':
      return uint64_t(t.rec) << 40;
    case 'D':
      return base;
    case 'P':
      return base | t.para;
    // Any unit letter other than R, D or P counts by sentence.
    default:
      return base | t.sent;
  }
}

struct Streaming {
  const char* name;
  int threads;
  // `apply` skips a budget of 0, so the engine keeps whatever it had.
  size_t budget;  // 0: the default
  void apply(Instance& e) const {
    e.setWorkerThreads(threads);
    if (budget) e.setMemoryBudget(budget);
  }
};
const Streaming kStreaming[] = {{"one thread, one pass", 1, 0},
                                {"three threads, passes of 64 hits", 3, 1}};

TEST(MatrixDifferential, OccurrencesMatchANaiveCount) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Corpus c = randomCorpus(rng);
    // One thread in one pass, or three threads over passes of a few hits (the
    // hit lists then also live in the work file).
    for (const Streaming& how : kStreaming) {
      SCOPED_TRACE(how.name);
      Instance e(1);
      how.apply(e);
      // Half the words are categories, the rest stay leftover words.
      e.setDictionary(u"C0\tAPPLE\nC1\tBANANA\nC2\tCHERRY\nC3\tGRAPE\n");
      for (const auto& [key, text] : c.docs) e.processText(text, key.first, uint8_t(key.second));
      const U16 items = u"C0\r\nC1\r\nC2\r\nC3\r\nLEMON\r\nMANGO\r\nOLIVE\r\nPEACH\r\n";
      for (char unit : {'R', 'D', 'P', 'S'})
        for (int window : {0, 3}) {
          // A window over token positions is not combined with the record unit.
          if (window && unit == 'R') continue;
          SCOPED_TRACE(std::string(1, unit) + " window " + std::to_string(window));
          EngineMatrix<uint32_t> m(8, 8);
          e.createOccurrenceMatrix(items, m.data(), U16(1, char16_t(unit)), window, u"");
          e.waitForJobs();
          uint32_t expect[8][8] = {};
          // Without a window, each unit adds 1 to every pair of distinct words it contains, itself
          // included. So the diagonal counts the units holding the word.
          if (!window) {
            std::map<uint64_t, std::set<int>> units;
            for (const Tok& t : c.tokens) units[unitOf(t, unit)].insert(t.word);
            for (const auto& [u, words] : units)
              for (int i : words)
                for (int j : words) ++expect[i][j];
          } else {
            // With a window, the diagonal counts occurrences. `near[i][j]` counts the tokens of
            // word i that have a different word j fewer than `window` positions away in the same
            // unit, each j at most once per token. A pair keeps the smaller direction. With window
            // 3, positions 1 and 2 apart qualify.
            uint32_t near[8][8] = {};
            for (const Tok& a : c.tokens) {
              ++expect[a.word][a.word];
              std::set<int> seen;
              for (const Tok& b : c.tokens)
                if (unitOf(a, unit) == unitOf(b, unit) && &a != &b &&
                    uint32_t(std::abs(int(a.pos) - int(b.pos))) < uint32_t(window) &&
                    b.word != a.word)
                  seen.insert(b.word);
              for (int j : seen) ++near[a.word][j];
            }
            for (int i = 0; i < 8; ++i)
              for (int j = 0; j < 8; ++j)
                if (i != j) expect[i][j] = std::min(near[i][j], near[j][i]);
          }
          for (uint32_t i = 0; i < 8; ++i)
            for (uint32_t j = 0; j < 8; ++j) ASSERT_EQ(m.at(i, j), expect[i][j]) << i << "," << j;
        }
    }
  }
}

// Both frequency matrices against unit frequency vectors built from the tokens:
// weighted records (one with weight 0) and a weighted category, so that sums
// end in halves and option 0 must round them to even.
TEST(MatrixDifferential, FrequencyMatricesMatchANaiveCount) {
  // BANANA's weight of 1.5 repeats the dictionary's C1 weight. Record 3 weighs 0 and the others
  // 0.5 per record number, so a banana in record 1 adds 0.75.
  const double wordWeight[8] = {1, 1.5, 1, 1, 1, 1, 1, 1};
  auto recordWeight = [](uint32_t rec) { return rec == 3 ? 0.0 : 0.5 * rec; };
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Corpus c = randomCorpus(rng);
    for (const Streaming& how : kStreaming) {
      SCOPED_TRACE(how.name);
      Instance e(1);
      how.apply(e);
      e.setDictionary(u"C0\tAPPLE\nC1\tBANANA\t1.5\nC2\tCHERRY\n");
      e.setUseRecordWeight(true);
      for (const auto& [key, text] : c.docs) {
        // The record weight is set before each text, so it applies to that text.
        e.setRecordWeight(recordWeight(key.first));
        e.processText(text, key.first, uint8_t(key.second));
      }
      // GRAPE is not in this dictionary, so it is asked for as a leftover word. The last item has
      // no trailing CRLF.
      const U16 items = u"C0\r\nC1\r\nC2\r\nGRAPE\r\nLEMON\r\nMANGO\r\nOLIVE\r\nPEACH";
      for (char unit : {'R', 'D', 'P', 'S'}) {
        SCOPED_TRACE(std::string(1, unit));
        std::map<uint64_t, std::map<int, double>> units;
        for (const Tok& t : c.tokens)
          units[unitOf(t, unit)][t.word] += wordWeight[t.word] * recordWeight(t.rec);
        // `beside[i][j]` sums j's weighted frequency over the units where i also has an entry.
        // `dot[i][j]` is the dot product of the two unit frequency vectors.
        double beside[8][8] = {}, dot[8][8] = {};
        for (const auto& [u, f] : units)
          for (const auto& [i, fi] : f)
            for (const auto& [j, fj] : f) {
              beside[i][j] += fj;
              dot[i][j] += fi * fj;
            }
        EngineMatrix<uint32_t> counts(8, 8);
        // Option 0 writes whole numbers into a `uint32_t` matrix. `nearbyint` in the default
        // rounding mode sends halves to even, so 2.5 becomes 2 and 3.5 becomes 4.
        ASSERT_TRUE(e.createFrequencyMatrix(items, counts.untyped(), U16(1, char16_t(unit)), 0, 0));
        e.waitForJobs();
        EngineMatrix<double> cosines(8, 8);
        ASSERT_TRUE(
            e.createFrequencyMatrix(items, cosines.untyped(), U16(1, char16_t(unit)), 0, 1));
        e.waitForJobs();
        for (int i = 0; i < 8; ++i)
          for (int j = 0; j < 8; ++j) {
            ASSERT_EQ(counts.at(i, j), uint32_t(std::nearbyint(beside[i][j]))) << i << "," << j;
            const double d = dot[i][i] * dot[j][j];
            // The squared cosine is dot_ij² / (dot_ii · dot_jj). The diagonal is 1 only when the
            // word has some weight, and a zero vector gives 0.
            const double expect =
                i == j ? (dot[i][i] > 0 ? 1.0 : 0.0) : (d > 0 ? dot[i][j] * dot[i][j] / d : 0.0);
            ASSERT_NEAR(cosines.at(i, j), expect, 1e-12) << i << "," << j;
          }
      }
    }
  }
}

TEST(MatrixDifferential, FrequenciesAndCasesMatchANaiveCount) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Corpus c = randomCorpus(rng);
    Instance e(1);
    // Three words share one category, so FRUIT's frequency is the sum of theirs.
    e.setDictionary(u"FRUIT\tAPPLE\nFRUIT\tBANANA\nFRUIT\tCHERRY\n");
    e.beginUpdate();
    for (const auto& [key, text] : c.docs) e.processText(text, key.first, uint8_t(key.second));
    e.endUpdate();
    std::map<std::string, double> freq;
    std::map<std::string, std::set<uint32_t>> cases;
    for (const Tok& t : c.tokens) {
      std::string name = t.word < 3 ? "FRUIT" : u8(uni::upper(u16(kWords[t.word])));
      freq[name] += 1;
      cases[name].insert(t.rec);
    }
    std::string expected;
    // The expected table is the category first, then " |" and every leftover word in alphabetical
    // order. Each entry is NAME:frequency, with "@records" added only when its record count is not
    // 1.
    for (const auto& [name, f] : freq) {
      if (name != "FRUIT") continue;
      expected += name + ":" + std::to_string(int(f)) +
                  (cases[name].size() != 1 ? "@" + std::to_string(cases[name].size()) : "");
    }
    expected += " |";
    for (const auto& [name, f] : freq) {
      if (name == "FRUIT") continue;
      expected += " " + name + ":" + std::to_string(int(f)) +
                  (cases[name].size() != 1 ? "@" + std::to_string(cases[name].size()) : "");
    }
    EXPECT_EQ(table(e), expected);
    EXPECT_EQ(e.counters().tokens, c.tokens.size());
  }
}

// The one-pass counts by column equal the sums of the per-record route
// (record-by-category table), weighted, for frequencies and for records.
TEST(MatrixDifferential, ItemColumnCountsMatchThePerRecordRoute) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Corpus c = randomCorpus(rng);
    Instance e(1);
    e.setDictionary(u"C0\tAPPLE\nC1\tBANANA\nFRUIT\tCHERRY\nFRUIT\tGRAPE\n");
    e.setUseRecordWeight(true);
    uint32_t lastRecord = 0;
    for (const auto& [key, text] : c.docs) {
      // The weight is set only when the record changes. Documents arrive grouped by record, so
      // each text still carries its record's weight.
      if (key.first != lastRecord) e.setRecordWeight(key.first == 3 ? 0.0 : 0.5 * key.first);
      lastRecord = key.first;
      e.processText(text, key.first, uint8_t(key.second));
    }
    // NOWHERE occurs nowhere, so its row must stay 0 in both modes.
    const U16 items = u"C0\r\nFRUIT\r\nLEMON\r\nNOWHERE\r\nOLIVE\r\nC1";
    const int n = 6, columns = 3;
    // Records 1..6 into columns; record 4 stays out of the table.
    const std::vector<int32_t> recordColumn = {-1, 2, 0, 1, -1, 0, 2};
    e.createRecordCategoryTable(items);
    for (bool countRecords : {false, true}) {
      std::vector<double> expected(n * columns, 0.0);
      for (uint32_t rec = 1; rec < recordColumn.size(); ++rec) {
        if (recordColumn[rec] < 0) continue;
        const std::vector<double> f = e.recordCategoryFrequencies(rec);
        for (int i = 0; i < n; ++i)
          if (f[i] > 0) expected[i * columns + recordColumn[rec]] += countRecords ? 1 : f[i];
      }
      // The cells start at -1 so that every cell the call leaves unwritten shows up as a mismatch.
      std::vector<double> counts(n * columns, -1.0);
      ASSERT_TRUE(e.itemColumnCounts(items, recordColumn.data(), uint32_t(recordColumn.size()),
                                     columns, countRecords, counts.data()));
      EXPECT_EQ(counts, expected) << (countRecords ? "records" : "frequencies");
    }
  }
}

TEST(MatrixDifferential, ItemColumnCountsRefuseBadArguments) {
  Instance e(1);
  e.processText(u"apple", 1, 1);
  // A null record map with length 0 must be refused.
  EXPECT_FALSE(e.itemColumnCounts(u"APPLE", nullptr, 0, 2, false, nullptr));
  const int32_t map[] = {-1, 5};  // a column beyond the table is ignored
  double counts[2] = {-1, -1};
  EXPECT_TRUE(e.itemColumnCounts(u"APPLE", map, 2, 2, false, counts));
  EXPECT_EQ(counts[0] + counts[1], 0);
}

}  // namespace
}  // namespace vx::twc::test
