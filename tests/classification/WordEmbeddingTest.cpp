// The word-vector table against numpy (tests/fixtures/embedding/embedding_expected.py):
// loading, similar words and phrases, topic vectors and topic phrases, and the runs
// of the companion programs with a fake program and with the real vx-word2vec.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QThread>
#include <random>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "classification/WordEmbedding.h"
#include "services/UserInteraction.h"

namespace vx {

// Google Test finds this overload beside ScoredItem, so a failed EXPECT_EQ on a ScoredList prints
// entries as {text, score} instead of raw bytes.
void PrintTo(const ScoredItem& item, std::ostream* os) {
  *os << '{' << item.text.toStdString() << ", " << item.score << '}';
}

namespace {

using test::fixture;
using test::freshFolder;
using test::readAll;
using test::writeAll;

// Sets the default QLocale for the scope's lifetime and restores the one found at construction;
// nested scopes unwind in reverse, so the French scopes below fall back to the fixture's English
// one.
class LocaleScope {
 public:
  explicit LocaleScope(const QLocale& locale) : old_(QLocale()) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(old_); }

 private:
  QLocale old_;
};

// QFile::copy does not overwrite, so any earlier copy is removed first; the copy is then made
// owner-readable and writable so tests can rewrite or delete it.
QString copyFixture(const QString& name, const QString& folder) {
  const QString target = QDir(folder).filePath(name);
  QFile::remove(target);
  QFile::copy(fixture(QStringLiteral("embedding/") + name), target);
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  return target;
}

class WordEmbeddingTest : public ::testing::Test {
 protected:
  // Every test gets a new folder, and the global hooks are saved so TearDown can restore them.
  // Mode 1 is set each time because one test switches to mode 2.
  void SetUp() override {
    folder_ = freshFolder(QStringLiteral("embedding"));
    saved_ = embeddingHooks();
    // The hooks capture `this`, so they must not outlive the fixture; TearDown replaces them with
    // the saved ones.
    embeddingHooks().workFolder = [this] { return folder_ + u'/'; };
    embeddingHooks().phraseHidden = [this](const QString& p) { return hidden_.contains(p); };
    embeddingHooks().setCaption = [this](const QString& c) { captions_ << c; };
    PhraseSimilarityMode() = 1;
  }
  void TearDown() override {
    // Stops any trainer forcibly first, so a fake program that sleeps cannot outlive the test or
    // its hooks.
    table_.KillWord2Vec(true);
    embeddingHooks() = saved_;
  }
  void load(const QString& name) { table_.FastLoadFromTextFile(copyFixture(name, folder_)); }
  // Reads a word's row through WordIndex, one column at a time up to NbCols, so vectors compare
  // exactly with EXPECT_EQ.
  std::vector<double> row(const QString& word) const {
    const int r = table_.WordIndex.value(word, -1);
    std::vector<double> out;
    for (int k = 0; k < table_.NbCols; ++k) out.push_back(table_.at(r, k));
    return out;
  }

  // Members are destroyed in reverse order, so table_ goes first while the scripted interaction
  // and the English locale are still installed.
  LocaleScope locale_{QLocale(QLocale::English, QLocale::UnitedStates)};
  test::ScopedInteraction script_;
  QString folder_;
  EmbeddingHooks saved_;
  QStringList hidden_, captions_;
  TWordEmbedding table_;
};

TEST_F(WordEmbeddingTest, LoadsWord2VecOutput) {
  // The header "3 2" is skipped, as are blank and space-only lines and trailing spaces; words come
  // out in upper case and sorted, so ANT comes first although it is last in the file.
  writeAll(folder_ + "/a.w2v", "3 2\ncat 0.5 0.25 \ndog 1 2 \n\n  \nAnt 3 -4 \n");
  table_.FastLoadFromTextFile(folder_ + "/a.w2v");
  EXPECT_TRUE(table_.Loaded);
  EXPECT_EQ(table_.NbCols, 2);
  EXPECT_EQ(table_.WordList, QStringList({"ANT", "CAT", "DOG"}));
  EXPECT_EQ(row("CAT"), std::vector<double>({0.5, 0.25}));
  EXPECT_EQ(row("ANT"), std::vector<double>({3, -4}));
  EXPECT_EQ(table_.EmbFilename, folder_ + "/a.w2v");

  // Without a header the short first line is dropped all the same.
  writeAll(folder_ + "/b.w2v", "emu 1 2 3 \nfox 4 5 6 \n");
  table_.FastLoadFromTextFile(folder_ + "/b.w2v");
  EXPECT_EQ(table_.WordList, QStringList({"FOX"}));
  EXPECT_EQ(table_.NbCols, 3);
}

// Under a decimal-comma locale, commas in numbers are read as points, but a comma inside a word
// such as "cow,x" is kept.
TEST_F(WordEmbeddingTest, CommaLocaleConvertsBesideAndNeverTouchesW2v) {
  LocaleScope french(QLocale(QLocale::French, QLocale::France));
  // The long first line is treated as a header and skipped, so only cat and cow,x become words.
  const QByteArray text = "header line of thirty or more characters\ncat 0,5 0,25\ncow,x 1,5 2\n";
  writeAll(folder_ + "/v.txt", text);
  table_.FastLoadFromTextFile(folder_ + "/v.txt");
  EXPECT_EQ(row("CAT"), std::vector<double>({0.5, 0.25}));
  EXPECT_EQ(row("COW,X"), std::vector<double>({1.5, 2}));
  EXPECT_EQ(readAll(folder_ + "/v.txt"), text);
  // The converted copy beside the ".txt" source has a UTF-8 byte order mark, CRLF line ends and
  // points for decimals, while the source stays byte for byte the same.
  EXPECT_EQ(readAll(folder_ + "/v.emb"),
            "\xEF\xBB\xBFheader line of thirty or more characters\r\ncat 0.5 0.25\r\ncow,x "
            "1.5 2\r\n");

  // An ".emb" source is read converted and left as it is.
  writeAll(folder_ + "/w.emb", "header line of thirty or more characters\ncat 0,5 0,25\n");
  table_.FastLoadFromTextFile(folder_ + "/w.emb");
  EXPECT_EQ(row("CAT"), std::vector<double>({0.5, 0.25}));
  EXPECT_EQ(readAll(folder_ + "/w.emb"),
            "header line of thirty or more characters\ncat 0,5 0,25\n");

  const QByteArray w2v = "header line of thirty or more characters\ncat 0.5 0.25\n";
  writeAll(folder_ + "/x.w2v", w2v);
  // A ".w2v" file is read as it is, so no ".emb" copy is written.
  table_.FastLoadFromTextFile(folder_ + "/x.w2v");
  EXPECT_EQ(row("CAT"), std::vector<double>({0.5, 0.25}));
  EXPECT_EQ(readAll(folder_ + "/x.w2v"), w2v);
  EXPECT_FALSE(QFile::exists(folder_ + "/x.emb"));
}

TEST_F(WordEmbeddingTest, EmptyFileIsRefused) {
  // Both an empty file and a header with no vector line throw, leaving the table unloaded with
  // zero rows.
  for (const QByteArray& text : {QByteArray(), QByteArray("3 2\n\n")}) {
    writeAll(folder_ + "/e.w2v", text);
    EXPECT_THROW(table_.FastLoadFromTextFile(folder_ + "/e.w2v"), std::runtime_error);
    EXPECT_FALSE(table_.Loaded);
    EXPECT_EQ(table_.NbRows, 0);
  }
  EXPECT_THROW(table_.FastLoadFromTextFile(folder_ + "/missing.w2v"), std::runtime_error);
}

// Scores from embedding_expected.py (numpy.corrcoef); the constant row FLAT never
// correlates.
TEST_F(WordEmbeddingTest, FindSimilarMatchesNumpy) {
  load(QStringLiteral("vectors.w2v"));
  struct Case {
    const char* query;
    ScoredList expected;
  };
  // Scores are correlations times 10000, so APPLE against itself gives 10000. Words are
  // upper-cased and unknown ones ignored. A "-" subtracts every following word until a "+": in the
  // second case WOMAN stays subtracted and scores -8035. Ties such as APPLE and APPLES keep
  // alphabetical order.
  const Case cases[] = {
      {"king - man + woman",
       {{"QUEEN", 9797},
        {"WOMAN", 6988},
        {"CROWN", 6310},
        {"KING", -1240},
        {"APPLE", -4773},
        {"APPLES", -4773},
        {"PEAR", -5806},
        {"MAN", -6662}}},
      {"KING - MAN WOMAN",
       {{"KING", 7085},
        {"CROWN", 3847},
        {"MAN", 673},
        {"QUEEN", 259},
        {"PEAR", -1851},
        {"APPLE", -2837},
        {"APPLES", -2837},
        {"WOMAN", -8035}}},
      {"- KING QUEEN unknown",
       {{"APPLE", 9345},
        {"APPLES", 9345},
        {"PEAR", 9284},
        {"MAN", 70},
        {"WOMAN", -131},
        {"KING", -7137},
        {"QUEEN", -7522},
        {"CROWN", -9928}}},
      {"  apple ",
       {{"APPLE", 10000},
        {"APPLES", 10000},
        {"PEAR", 9904},
        {"WOMAN", -819},
        {"MAN", -2741},
        {"QUEEN", -6208},
        {"KING", -7542},
        {"CROWN", -9623}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    ScoredList got;
    table_.FindSimilar(QString::fromLatin1(c.query), got, -1);
    EXPECT_EQ(got, c.expected);
  }
  ScoredList got;
  // The threshold is compared on the 10000 scale: 0.99 keeps 9900 and above, so PEAR at 9904 stays
  // and WOMAN at -819 goes.
  table_.FindSimilar(QStringLiteral("apple"), got, 0.99);
  EXPECT_EQ(got, ScoredList({{"APPLE", 10000}, {"APPLES", 10000}, {"PEAR", 9904}}));
  // No known word: nothing, not the previous query's answer.
  table_.FindSimilar(QStringLiteral("nothing here"), got, -1);
  EXPECT_TRUE(got.isEmpty());
}

TEST_F(WordEmbeddingTest, TopicModelColumnsAndScores) {
  // Columns are words and rows are topics, so the table is transposed into 4 word rows by 2 topic
  // columns. The Eigenvalue and PctVar columns are left out, and the words keep their case.
  writeAll(folder_ + "/FACTORS.OUT",
           "w1\tw2\tw3\tw4\tEigenvalue\tPctVar\t\n"
           "0.6\t0.3\t0.6\t0.1\t2.5\t40\n"
           "0.5\t0.5\t0.5\t0.5\t1.5\t20\n");
  table_.LoadTopicModel(folder_ + "/FACTORS.OUT");
  EXPECT_EQ(table_.NbRows, 4);
  EXPECT_EQ(table_.NbCols, 2);
  // A topic model does not count as a loaded embedding.
  EXPECT_FALSE(table_.Loaded);
  EXPECT_EQ(table_.WordList, QStringList({"w1", "w2", "w3", "w4"}));
  EXPECT_DOUBLE_EQ(table_.ScoreWordList({"w1"}, 1), 0.3);
  EXPECT_DOUBLE_EQ(table_.ScoreWordList({"w1", "w2", "W3", "none"}, 1), 0.3);
  // A list with no known word scores 0.
  EXPECT_DOUBLE_EQ(table_.ScoreWordList({"none"}, 1), 0);
  EXPECT_DOUBLE_EQ(table_.CorrelCols(0, 0), 1);
  // Column 1 holds the constant 0.5, so its correlation with column 0 comes back as -9 in either
  // order.
  EXPECT_DOUBLE_EQ(table_.CorrelCols(0, 1), -9);
  EXPECT_DOUBLE_EQ(table_.CorrelCols(1, 0), -9);

  QFile::copy(folder_ + "/FACTORS.OUT", folder_ + "/other.out");
  table_.LoadTopicModel(folder_ + "/other.out");
  EXPECT_EQ(table_.NbRows, 6);

  writeAll(folder_ + "/NMF.OUT", "a\tb\n0.1\tx\n");
  // A non-numeric cell throws invalid_argument, and a row shorter than the header throws
  // out_of_range.
  EXPECT_THROW(table_.LoadTopicModel(folder_ + "/NMF.OUT"), std::invalid_argument);
  writeAll(folder_ + "/NMF.OUT", "a\tb\n0.1\n");
  EXPECT_THROW(table_.LoadTopicModel(folder_ + "/NMF.OUT"), std::out_of_range);
}

TEST_F(WordEmbeddingTest, PhraseIndexKeepsFrequentPhrasesAndFirstWords) {
  writeAll(folder_ + "/v.w2v", "header line of thirty or more characters\na 1 0 \nb 0 1 \n");
  table_.FastLoadFromTextFile(folder_ + "/v.w2v");
  writeAll(folder_ + "/hits.sen",
           "five\t0\t1\t2\t3\t4\nfour\t0\t1\t2\t3\nagain\t1\t1\t1\t1\t1\nlow\t0\n"
           "late\t0\t1\t2\t3\t4\n");
  writeAll(folder_ + "/sentences.txt", "7\tA B X\n7\tB\n8\tX\n9\tA A\n9\t\n");
  // The fourth argument is the minimum number of sentence numbers: "five" and "again" have five
  // each, even though "again" repeats sentence 1, while "four" and "low" have too few.
  table_.LoadPhrasesAndSentences(folder_ + "/hits.sen", folder_ + "/sentences.txt", nullptr, 5, 3);
  // Lines 0 to 3 examined: "late" on line 4 is never read.
  EXPECT_EQ(table_.PhraseOrder, QStringList({"five", "again"}));
  EXPECT_FALSE(table_.NeedToLoadSentences);
  // The empty fifth sentence still takes a slot. In sentence 0 the unknown X is dropped, leaving A
  // and B as indexes 0 and 1, and "A A" keeps its repeat.
  ASSERT_EQ(table_.SentenceWordIndex.size(), 5u);
  EXPECT_EQ(table_.SentenceWordIndex[0], WordArray({0, 1}));
  EXPECT_EQ(table_.SentenceWordIndex[3], WordArray({0, 0}));
  EXPECT_EQ(captions_, QStringList({"D0"}));

  // Loaded indexes stay until cleared.
  table_.LoadPhrasesAndSentences(folder_ + "/none", folder_ + "/none", nullptr, 0, 9);
  EXPECT_EQ(table_.PhraseIndex2.size(), 2);
  table_.ClearSentences();
  EXPECT_TRUE(table_.PhraseIndex2.isEmpty());
  EXPECT_THROW(
      table_.LoadPhrasesAndSentences(folder_ + "/none", folder_ + "/sentences.txt", nullptr, 0, 9),
      std::runtime_error);
  EXPECT_TRUE(table_.NeedToLoadSentences);

  // Sentence numbers of another run's phrase file are skipped, with one warning.
  writeAll(folder_ + "/hits.sen", "far\t0\t50\t60\n");
  script_->clear();
  table_.LoadPhrasesAndSentences(folder_ + "/hits.sen", folder_ + "/sentences.txt", nullptr, 1, 9);
  EXPECT_EQ(script_->texts("message").size(), 1);
  ScoredList result;
  table_.FindSimilarPhrases(QStringLiteral("far"), {"far"}, result, nullptr, -1);
  // The phrase is still found even though its sentence numbers 50 and 60 are past the five
  // sentences in the file.
  EXPECT_EQ(result.size(), 1);
}

TEST_F(WordEmbeddingTest, FindSimilarPhrasesScoresAndWords) {
  // 200 random words, and the phrases' words with fixed vectors.
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> uni(-1, 1);
  QByteArray text = "header line of thirty or more characters\n";
  const auto add = [&](const QByteArray& w, std::vector<double> v) {
    text += w;
    for (double x : v) text += ' ' + QByteArray::number(x);
    text += '\n';
  };
  for (int i = 0; i < 200; ++i) add("R" + QByteArray::number(i), {uni(gen), uni(gen), uni(gen)});
  add("NEW", {1, 0, 0});
  add("YORK", {1, 0.2, 0});
  add("CITY", {0.9, 0.1, 0.1});
  add("RIVER", {0, 1, 0});
  add("BANK", {0, 0.8, 0.5});
  writeAll(folder_ + "/v.w2v", text);
  table_.FastLoadFromTextFile(folder_ + "/v.w2v");
  writeAll(folder_ + "/hits.sen",
           "NEW YORK\t0\t1\t2\t3\t4\nRIVER BANK\t5\t6\t7\t8\t9\nCITY\t0\t1\t2\t3\n");
  QByteArray sentences;
  for (int i = 0; i < 5; ++i) sentences += "1\tNEW YORK CITY\n";
  for (int i = 0; i < 5; ++i) sentences += "2\tRIVER BANK\n";
  writeAll(folder_ + "/sentences.txt", sentences);

  // After the unit separator, char 31, each entry carries a count, and a result returns the whole
  // entry. HIDDEN CITY is hidden through the hook, and UNKNOWN WORDS has no known word.
  const QStringList phrases{QStringLiteral("RIVER BANK") + QChar(31) + "5",
                            QStringLiteral("NEW YORK") + QChar(31) + "5", "HIDDEN CITY",
                            "UNKNOWN WORDS"};
  hidden_ << "HIDDEN CITY";
  ScoredList result, words;
  // The hyphen and the final dot are normalised away, giving the query "NEW YORK". With a
  // threshold of 0.5, only the NEW YORK entry is kept, not RIVER BANK.
  table_.FindSimilarPhrases(QStringLiteral("NEW-YORK."), phrases, result, &words, 0.5);
  EXPECT_EQ(LastPhraseQuery(), "NEW YORK");
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result[0].text, phrases[1]);
  // Phrases and sentences are loaded from the work folder with no explicit call. CITY lists only
  // four sentences and is left out, while the other two list five.
  EXPECT_EQ(table_.PhraseOrder, QStringList({"NEW YORK", "RIVER BANK"}));
  EXPECT_LE(words.size(), 150);
  EXPECT_FALSE(words.isEmpty());
  // The word list leaves out the query's own words and is sorted by falling score.
  for (const ScoredItem& w : words) {
    EXPECT_NE(w.text, "NEW");
    EXPECT_NE(w.text, "YORK");
  }
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end(),
                             [](auto& a, auto& b) { return a.score > b.score; }));
  table_.FindSimilarPhrases(QStringLiteral("NEW YORK"), phrases, result, &words, -1);
  // With no threshold, the list is filled to its cap of 150 out of the 205 known words.
  EXPECT_EQ(words.size(), 150);

  // Full context: the phrase's sentences against the query's.
  PhraseSimilarityMode() = 2;
  // In mode 2, NEW YORK's sentences are exactly the query's sentences, so its score is the full
  // 10000.
  table_.FindSimilarPhrases(QStringLiteral("NEW YORK"), phrases, result, nullptr, 0.5);
  ASSERT_EQ(result.size(), 1);
  EXPECT_EQ(result[0], (ScoredItem{phrases[1], 10000}));
  // No known word: an empty answer.
  table_.FindSimilarPhrases(QStringLiteral("zzz"), phrases, result, &words, 0.1);
  EXPECT_TRUE(result.isEmpty());
  EXPECT_TRUE(words.isEmpty());
}

// Expected lines from embedding_expected.py: MinR 0.1, TMR 0.2; in NMF.OUT word A weighs
// 0.3 on topic 1 (member), B 0.15 (adds, no member), C 0.05 (adds nothing).
TEST_F(WordEmbeddingTest, TopicPhrasesAndExceptionsMatchNumpy) {
  for (const char* name : {"NMF.OUT", "hits.sen", "sentences.txt"}) copyFixture(name, folder_);
  table_.LoadTopicModel(folder_ + "/NMF.OUT");
  table_.LoadPhrasesAndSentences(folder_ + "/hits.sen", folder_ + "/sentences.txt", nullptr, 1,
                                 100);
  ScoredList tp, fp;
  // Arguments are MinR 0.1 and TMR 0.2. Text lines are tab-separated with three decimals, and a
  // score is the second field times 10000, so r 0.9246 is shown as 0.925 and scored 9246.
  table_.CreateTopicVectors(0.1, 0.2, tp, fp);
  EXPECT_EQ(fp, ScoredList({{"1\t0.000\t0.010\tA D", 1000990}, {"2\t0.000\t0.000\tA D", 1000000}}));
  EXPECT_EQ(tp, ScoredList({
                    {"3\t0.925\t0.200\tA D\t6", 9246},
                    {"1\t1.000\t0.250\tA A\t6", 10000},  // a word twice: no exception test
                    {"1\t1.000\t0.300\tA Z\t1", 10000},  // p_k = N
                    {"1\t-0.996\t0.053\tB F\t6", -9965},
                    {"2\t0.737\t0.217\tB F\t6", 7371},
                    {"3\t0.786\t0.233\tB F\t6", 7856},
                }));

  LocaleScope french(QLocale(QLocale::French, QLocale::France));
  tp.clear();
  fp.clear();
  // Under the French locale the same lines use decimal commas in their text.
  table_.CreateTopicVectors(0.1, 0.2, tp, fp);
  EXPECT_EQ(tp[0].text, "3\t0,925\t0,200\tA D\t6");
}

// A fake trainer: records its arguments, then sleeps or writes vectors.
QString fakeProgram(const QString& folder, const QString& body) {
  const QString path = QDir(folder).filePath(QStringLiteral("fake-tool"));
  // The script appends its working directory and arguments to args.log, then runs the body, so
  // tests can check both the folder and the command line.
  writeAll(path,
           ("#!/bin/sh\necho \"$PWD|$*\" >> \"" + folder + "/args.log\"\n" + body + "\n").toUtf8());
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// Waits for a whole line: the shell creates the file before it writes to it.
QStringList argsLog(const QString& folder) {
  // Waits at most 1000 × 10 ms, ten seconds, for the log's first complete line.
  for (int i = 0; i < 1000 && !readAll(folder + "/args.log").endsWith('\n'); ++i)
    QThread::msleep(10);
  return QString::fromUtf8(readAll(folder + "/args.log")).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(WordEmbeddingTest, Word2VecRunsStartWatchAndStop) {
  const QString tools = freshFolder(QStringLiteral("tools"));
  const QString program = fakeProgram(tools, QStringLiteral("exec sleep 30"));
  embeddingHooks().word2vecProgram = [program] { return program; };
  embeddingHooks().extractProgram = [program] { return program; };
  writeAll(folder_ + "/corpus.txt", "1\ta b\n");

  EXPECT_FALSE(table_.EmbeddingStillRunning());
  // With no output name given, the vectors go to corpus.w2v beside the input. The program runs in
  // the work folder with relative names and the default options.
  table_.ComputeWord2Vec(folder_ + "/corpus.txt", false, QString());
  EXPECT_EQ(table_.EmbFilename, folder_ + "/corpus.w2v");
  EXPECT_TRUE(table_.IsComputing);
  EXPECT_TRUE(table_.EmbeddingStillRunning());
  EXPECT_TRUE(EmbeddingProcessStarted());
  EXPECT_EQ(argsLog(tools),
            QStringList({folder_ + "|-train corpus.txt -output corpus.w2v -size 100 -cbow "
                                   "1 -min-count 5 -debug 0"}));
  // A kill without force still stops a word2vec run and clears both flags.
  table_.KillWord2Vec(false);
  EXPECT_FALSE(table_.EmbeddingStillRunning());
  EXPECT_FALSE(table_.IsComputing);
  EXPECT_FALSE(EmbeddingProcessStarted());

  // With a vocabulary; only the phrase tool runs: not reported, not stopped without force.
  QFile::remove(tools + "/args.log");
  writeAll(folder_ + "/vocab.txt", "A\n");
  // Since vocab.txt is in the work folder, -read-vocab vocab.txt replaces -min-count 5, and the
  // output goes to temp.w2v.
  table_.ComputeWord2Vec(folder_ + "/corpus.txt", false, folder_ + "/temp.w2v");
  EXPECT_TRUE(argsLog(tools).value(0).endsWith(
      "-output temp.w2v -size 100 -cbow 1 -read-vocab vocab.txt -debug 0"));
  table_.KillWord2Vec(true);
  QFile::remove(tools + "/args.log");
  EXPECT_TRUE(table_.ExtractPhrases(folder_ + "/sentences.txt", QStringLiteral("2 7")));
  // The phrase tool receives the work folder followed by the words of its second argument.
  EXPECT_EQ(argsLog(tools).value(0).section(u'|', 1), folder_ + "/ 2 7");
  // A running phrase tool does not count as an embedding run, and a kill without force leaves it
  // running.
  EXPECT_FALSE(table_.EmbeddingStillRunning());
  table_.KillWord2Vec(false);
  EXPECT_TRUE(EmbeddingProcessStarted());
  table_.KillWord2Vec(true);
  EXPECT_FALSE(EmbeddingProcessStarted());

  // A program that cannot start: one message, the run stays marked until stopped.
  embeddingHooks().word2vecProgram = [tools] { return tools + "/missing"; };
  embeddingHooks().extractProgram = [tools] { return tools + "/missing"; };
  table_.ComputeWord2Vec(folder_ + "/corpus.txt", false, QString());
  // A program that fails to start gives a single plain message. IsComputing stays set until a
  // later KillWord2Vec clears it.
  EXPECT_EQ(script_->texts("plain"), QStringList({"Cannot compute embedding"}));
  EXPECT_TRUE(table_.IsComputing);
  EXPECT_FALSE(table_.EmbeddingStillRunning());
  EXPECT_FALSE(table_.ExtractPhrases(folder_ + "/sentences.txt", QStringLiteral("2 5")));
  // The failed phrase tool returns false without adding a second message.
  EXPECT_EQ(script_->texts("plain").size(), 1);
  table_.KillWord2Vec(false);
  EXPECT_FALSE(table_.IsComputing);
}

TEST_F(WordEmbeddingTest, WaitedRunLoadsItsOutput) {
  const QString tools = freshFolder(QStringLiteral("tools2"));
  const QString program =
      fakeProgram(tools, QStringLiteral("printf '2 2\\ncat 1 2 \\ndog 2 1 \\n' > \"$4\""));
  embeddingHooks().word2vecProgram = [program] { return program; };
  writeAll(folder_ + "/sentences.txt", "1\tcat dog\n");
  // A waited run loads its output once the program finishes, so the words are present as soon as
  // the call returns.
  table_.ComputeWord2Vec(folder_ + "/sentences.txt", true, folder_ + "/temp.w2v");
  EXPECT_FALSE(table_.IsComputing);
  EXPECT_TRUE(table_.Loaded);
  EXPECT_EQ(table_.WordList, QStringList({"CAT", "DOG"}));
}

TEST(VxWord2Vec, TrainsOneVectorPerVocabularyWord) {
  const QString folder = freshFolder(QStringLiteral("w2v"));
  std::mt19937 gen(3);
  const QStringList words{"KING", "QUEEN", "CROWN", "APPLE", "PEAR", "FRUIT", "RARE"};
  QByteArray text;
  for (int i = 0; i < 400; ++i) {
    text += QByteArray::number(i + 1) + '\t';
    // Because gen() % 6 stays below 6, RARE never appears, and OUTSIDE is not in the vocabulary,
    // so only the six listed words get trained.
    for (int k = 0; k < 6; ++k) text += words[int(gen() % 6)].toUtf8() + ' ';
    text += "OUTSIDE\r\n";
  }
  writeAll(folder + "/sentences.txt", text);
  writeAll(folder + "/vocab.txt", "KING 10\nQUEEN 9\nCROWN 8\nAPPLE 7\nPEAR 6\nFRUIT 5\n");
  QProcess tool;
  tool.setWorkingDirectory(folder);
  tool.start(test::binaryDir() + "/vx-word2vec",
             {"-train", "sentences.txt", "-output", "temp.w2v", "-size", "8", "-cbow", "1",
              "-read-vocab", "vocab.txt", "-debug", "0", "-threads", "1"});
  ASSERT_TRUE(tool.waitForFinished(120000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QStringList lines =
      QString::fromUtf8(readAll(folder + "/temp.w2v")).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 7);
  // The header reads 6 words of 8 dimensions, and each line holds a word followed by 8 numbers,
  // giving 9 pieces.
  EXPECT_EQ(lines[0], "6 8");
  QStringList trained;
  for (int i = 1; i < lines.size(); ++i) {
    const QStringList pieces = lines[i].split(u' ', Qt::SkipEmptyParts);
    EXPECT_EQ(pieces.size(), 9);
    trained << pieces[0];
  }
  trained.sort();
  EXPECT_EQ(trained, QStringList({"APPLE", "CROWN", "FRUIT", "KING", "PEAR", "QUEEN"}));
  // Only sentences.txt, vocab.txt and temp.w2v remain.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);  // no work files left

  QProcess bad;
  // An -output with no value makes the tool exit with code 1.
  bad.start(test::binaryDir() + "/vx-word2vec", {"-train", "x", "-output"});
  ASSERT_TRUE(bad.waitForFinished(10000));
  EXPECT_EQ(bad.exitCode(), 1);
}

}  // namespace
}  // namespace vx
