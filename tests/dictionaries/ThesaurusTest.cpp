/*
 * Checks the thesaurus sources against answers worked out by hand or by another tool: WordNet
 * look-ups are compared with the wn command's output, the zip-based ".vth" package is built here
 * member by member and read through TThesaurus, and the old ENGLISH.THS format is written by
 * legacyFile so that the place of every byte is known. The quick-synonym helpers and the
 * suggested-words walk are driven through callbacks, which in SuggestFixture record the patterns
 * asked and answer from small fixed lists. WordNet tests are skipped when the database is absent,
 * and the WordNet.vth test when the build has not made the package.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QFile>
#include <QtEndian>
#include <map>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/MyThs.h"
#include "dictionaries/QuickSynonyms.h"
#include "dictionaries/SuggestedWords.h"
#include "dictionaries/WordNet.h"

namespace vx {
namespace {

// --- WordNet ----------------------------------------------------------------------------

// tests/fixtures/wordnet/wn-expected.txt holds the answers of Debian's `wn`
// command (wn-expected.sh beside it): word, kind, items joined by "|".
std::map<std::pair<QString, QString>, QStringList> wnExpected() {
  std::map<std::pair<QString, QString>, QStringList> out;
  QFile f(test::fixture("wordnet/wn-expected.txt"));
  // A missing answer file yields an empty map, which the test then reports.
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split(u'\t');
    // Lines without exactly three tab-separated fields are skipped, and an empty third field means
    // the tool gave no items.
    if (fields.size() != 3) continue;
    out[{fields[0], fields[1]}] = fields[2].isEmpty() ? QStringList() : fields[2].split(u'|');
  }
  return out;
}

QStringList glossesOf(const QStringList& definitions) {
  QStringList out;
  // Each definition reads "WORD (kind) - gloss", and only the text after ") - " is kept to match
  // the tool's output.
  for (const QString& d : definitions) out << d.mid(d.indexOf(QLatin1String(") - ")) + 4);
  return out;
}

class WordNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps every WordNet test off a database that is not there.
    if (!englishWordNet().isOpen()) GTEST_SKIP() << "wordnet-base is not installed";
  }
  // Bound when the fixture is constructed, before SetUp runs.
  const WordNet& db = englishWordNet();
};

TEST_F(WordNetTest, AnswersAsTheWnCommandDoes) {
  const auto expected = wnExpected();
  ASSERT_FALSE(expected.empty());
  // Maps the kinds in the answer file to relations; at() throws std::out_of_range on a kind
  // missing here.
  const std::map<QString, WordRelation> kinds = {{"typeof", WordRelation::TypeOf},
                                                 {"parts", WordRelation::Parts},
                                                 {"partof", WordRelation::PartOf},
                                                 {"antonyms", WordRelation::Antonym}};
  int checked = 0;
  for (const auto& [key, items] : expected) {
    const auto& [word, kind] = key;
    SCOPED_TRACE((word + u' ' + kind).toStdString());
    if (kind == u"gloss")
      EXPECT_EQ(glossesOf(db.Definitions(word)), items);
    else if (kind == u"synonyms")
      EXPECT_EQ(db.Synonyms(word), items);
    else
      EXPECT_EQ(db.Related(word, kinds.at(kind), false), items);
    ++checked;
  }
  // More than forty compared answers guard against an answer file that is cut short.
  EXPECT_GT(checked, 40);
}

TEST_F(WordNetTest, DefinitionLinesNameKeyWordAndPartOfSpeech) {
  const QStringList car = db.Definitions("car");
  // The noun car has five senses, one line each, the gloss and its quoted example after the dash.
  ASSERT_EQ(car.size(), 5);
  EXPECT_EQ(car[0],
            "CAR (noun) - a motor vehicle with four wheels; usually propelled by an internal "
            "combustion engine; \"he needs a car to get to work\"");
  // The senses of "ran" are those of "run", the key word the synset's first word.
  const QStringList ran = db.Definitions("ran");
  ASSERT_FALSE(ran.isEmpty());
  EXPECT_TRUE(ran[0].startsWith("RUN (verb) - move fast")) << ran[0].toStdString();
  EXPECT_TRUE(db.Definitions("happily").first().contains("(adverb)"));
  // An unknown word gives nothing from all three look-ups.
  EXPECT_TRUE(db.Definitions("qqqzz").isEmpty());
  EXPECT_TRUE(db.Synonyms("qqqzz").isEmpty());
  EXPECT_TRUE(db.Related("qqqzz", WordRelation::TypeOf, true).isEmpty());
}

TEST_F(WordNetTest, MorphyFindsBaseForms) {
  struct Case {
    const char* word;
    WordNetPos pos;
    QStringList bases;
  };
  const Case cases[] = {
      {"running", WordNetPos::Verb, {"run"}},      // exception list
      {"geese", WordNetPos::Noun, {"goose"}},      // exception list
      {"cars", WordNetPos::Noun, {"car"}},         // "s" detached
      {"churches", WordNetPos::Noun, {"church"}},  // "ches" -> "ch"
      {"carried", WordNetPos::Verb, {"carry"}},    // exception list
      {"walked", WordNetPos::Verb, {"walk"}},      // "ed" detached
      {"happier", WordNetPos::Adjective, {"happy"}},
      {"boss", WordNetPos::Noun, {}},     // "ss" nouns stay
      {"car", WordNetPos::Noun, {}},      // a lemma has no other base
      {"xyzzies", WordNetPos::Noun, {}},  // no rule gives a lemma
  };
  // An empty list means no base form other than the word itself, or none at all.
  for (const Case& c : cases) EXPECT_EQ(db.BaseForms(c.word, c.pos), c.bases) << c.word;
}

TEST_F(WordNetTest, AntonymsAreThoseOfTheWordItself) {
  EXPECT_EQ(db.Related("happy", WordRelation::Antonym, false), QStringList{"unhappy"});
  // "goodness" shares the synsets of the noun "good" but not its antonyms' words.
  EXPECT_FALSE(db.Related("goodness", WordRelation::Antonym, false).contains("evil"));
  // Derived forms: "happier" answers as "happy".
  EXPECT_EQ(db.Related("happier", WordRelation::Antonym, true), QStringList{"unhappy"});
}

// --- Thesaurus packages -------------------------------------------------------------------

struct Member {
  QString name;
  QByteArray bytes;
  // Marks the entry as a Unix symbolic link whose target is the member's bytes.
  bool link = false;
};

void writePackage(const QString& file, const std::vector<Member>& members) {
  // The old package is removed and the archive truncated, so each case starts from its own members
  // only.
  QFile::remove(file);
  int code = 0;
  zip_t* za = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(za, nullptr);
  for (const Member& m : members) {
    const QByteArray name = m.name.toUtf8();
    // libzip frees the buffer together with the source, so each member gets its own malloc'd copy;
    // the size is at least one byte because malloc(0) may return null.
    void* copy = malloc(size_t(std::max<qsizetype>(1, m.bytes.size())));
    memcpy(copy, m.bytes.constData(), size_t(m.bytes.size()));
    zip_source_t* src = zip_source_buffer(za, copy, zip_uint64_t(m.bytes.size()), 1);
    const zip_int64_t i = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0) << zip_strerror(za);
    // The upper sixteen bits of the external attributes hold the Unix mode, here a symbolic link
    // with all permissions.
    if (m.link)
      zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t(S_IFLNK | 0777) << 16);
  }
  // Closing writes the archive; nothing is on disk before this.
  ASSERT_EQ(zip_close(za), 0);
}

QByteArray words16(std::initializer_list<quint16> values) {
  QByteArray out;
  for (quint16 v : values) {
    char b[2];
    // Each value becomes two bytes, low byte first.
    qToLittleEndian(v, b);
    out.append(b, 2);
  }
  return out;
}

// LEAVES is a form of both LEAF and LEAVE; LEAF's second line joins its first.
const QByteArray kFlex =
    "leaf\t3\n\tF\n\tVES\n"
    "LEAF\t0\n\tLEAFY\n"
    "LEAVE\t4\n\tE\n\tES\n\tING\n"
    "DEPART\t6\n\t\n\tS\n\tED\n"
    "ABLE\t3\n\tE\n\tER\n";
// Sorted keys: DEPART 0, GO 1, LEAVE 2, QUIT 3 (stored unsorted).
const QByteArray kSidx = "quit\t7\nLEAVE\t0\nDEPART\t4\nGO\t10\n";
// Each record starts with its count, followed by that many sorted key numbers; an index value is
// the record's offset in 16-bit words, so QUIT at 7 reads 2, 0, 1, and 65535 fills a slot with no
// synonym.
const QByteArray kSdat = words16({3, 0, 65535, 3,  // LEAVE: DEPART, (empty), QUIT
                                  1, 2,            // DEPART: LEAVE
                                  0,               // 6: unused
                                  2, 0, 1,         // QUIT: DEPART, GO
                                  0});             // GO: none

QString goodPackage(const QString& folder) {
  const QString file = folder + "/Test.vth";
  // Member names may differ in case from the package name, as TEST.SDAT does, and still count as
  // the package's own.
  writePackage(file, {{"Test.flex", kFlex}, {"Test.sidx", kSidx}, {"TEST.SDAT", kSdat}});
  return file;
}

TEST(ThesaurusPackage, FormsAndHeadwords) {
  const QString folder = test::freshFolder("vth-forms");
  TThesaurus t(goodPackage(folder), folder);
  // leaf and LEAF make one headword, so the four are LEAF, LEAVE, DEPART and ABLE.
  EXPECT_EQ(t.HeadwordCount(), 4);
  // LEAVES is listed under both headwords whose forms produce it, joined by CR LF; an unknown word
  // comes back as itself.
  EXPECT_EQ(t.GetHeadwords("leaves"), "LEAF\r\nLEAVE");
  EXPECT_EQ(t.GetHeadwords("leaving"), "LEAVE");
  EXPECT_EQ(t.GetHeadwords("unknown"), "unknown");
  // The number after a headword is how many of its letters each tab line extends: LEA + F and LEA
  // + VES for leaf, then LEAFY from a zero-letter stem; the looked-up word comes first, then the
  // forms in sorted order.
  EXPECT_EQ(t.GetForms("leaf"), "leaf\r\nLEAF\r\nLEAFY\r\nLEAVES");
  EXPECT_EQ(t.GetForms("ABLE"), "ABLE\r\nABLE\r\nABLER");  // the first headword
  // DEPART with a six-letter stem and an empty ending gives DEPART itself as a form.
  EXPECT_EQ(t.GetForms("DEPART"), "DEPART\r\nDEPART\r\nDEPARTED\r\nDEPARTS");
  EXPECT_EQ(t.GetForms("nothing"), "nothing");
}

TEST(ThesaurusPackage, SynonymsSkipEmptySlots) {
  const QString folder = test::freshFolder("vth-synonyms");
  TThesaurus t(goodPackage(folder), folder);
  // LEAVE's record at offset 0 holds DEPART, the 65535 slot and QUIT; the empty slot is passed
  // over, and every line ends with CR LF.
  EXPECT_EQ(t.GetSynonyms("leave"), "DEPART\r\nQUIT\r\n");
  EXPECT_EQ(t.GetSynonyms("QUIT"), "DEPART\r\nGO\r\n");
  // GO's record has a count of zero.
  EXPECT_EQ(t.GetSynonyms("GO"), "");
  EXPECT_EQ(t.GetSynonyms("absent"), "");
  EXPECT_EQ(t.GetSynonymsWithForms("absent"), "");
  // Each synonym is followed by its own forms other than itself.
  EXPECT_EQ(t.GetSynonymsWithForms("leave"), "DEPART\r\nDEPARTED\r\nDEPARTS\r\nQUIT\r\n");
  EXPECT_EQ(t.GetSynonymsWithForms("depart"),
            "LEAVE\r\nLEAVES\r\nLEAVING\r\n");  // LEAVE's own form LEAVE once
}

TEST(ThesaurusPackage, WorkFilesLiveAsLongAsTheObject) {
  const QString folder = test::freshFolder("vth-life");
  QString data;
  {
    TThesaurus t(goodPackage(folder), folder);
    // Only the synonym data is unpacked into the work folder, beside BasePath.
    data = t.BasePath() + ".sdat";
    EXPECT_TRUE(QFile::exists(data));
    EXPECT_FALSE(QFile::exists(t.BasePath() + ".flex"));  // read in memory only
  }
  // Destroying the object deletes its work file.
  EXPECT_FALSE(QFile::exists(data));
}

TEST(ThesaurusPackage, RefusesHostileOrIncompletePackages) {
  const QString folder = test::freshFolder("vth-hostile");
  const QString file = folder + "/Test.vth";
  struct Case {
    const char* what;
    std::vector<Member> members;
    const char* message;
  };
  // Each case lacks a member, names one outside the folder or of another kind, stores a link, or
  // breaks a line's number field; the message has to say which.
  const Case cases[] = {
      {"missing data", {{"Test.flex", kFlex}, {"Test.sidx", kSidx}}, "no synonym data"},
      {"climbing name", {{"../Test.sdat", kSdat}}, "has a path"},
      {"absolute name", {{"/tmp/Test.sdat", kSdat}}, "has a path"},
      {"folder", {{"sub/Test.sdat", kSdat}}, "has a path"},
      {"other member", {{"Test.sdat", kSdat}, {"run.sh", "echo"}}, "not part of a thesaurus"},
      {"other package's member", {{"Other.sdat", kSdat}}, "not part of a thesaurus"},
      {"link", {{"Test.sdat", "/etc/passwd", true}}, "is a link"},
      {"malformed headword", {{"Test.flex", "RUN\tx\n"}, {"Test.sdat", kSdat}}, "Malformed"},
      {"malformed index", {{"Test.sidx", "RUN\t\n"}, {"Test.sdat", kSdat}}, "Malformed"},
  };
  for (const Case& c : cases) {
    writePackage(file, c.members);
    try {
      TThesaurus t(file, folder);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.message)) << c.what << ": " << e.what();
    }
  }
  // Nothing was written beside the package.
  EXPECT_FALSE(QFile::exists(folder + "/../Test.sdat"));
  EXPECT_FALSE(QFile::exists(folder + "/sub"));
  // A missing package has no synonym data either.
  EXPECT_THROW(TThesaurus(folder + "/Missing.vth", folder), std::runtime_error);
}

// The package the build writes from WordNet (left out when the build has not made it).
TEST(ThesaurusPackage, BuiltFromWordNet) {
  const QString file = test::binaryDir() + "/Proof/WordNet.vth";
  // Skipped rather than failed when the build did not produce the package.
  if (!QFile::exists(file)) GTEST_SKIP() << "WordNet.vth is not built";
  TThesaurus t(file, test::freshFolder("vth-wordnet"));
  EXPECT_GT(t.HeadwordCount(), 80000);
  EXPECT_EQ(t.GetHeadwords("geese"), "GOOSE");
  EXPECT_TRUE(ThesaurusLines(t.GetForms("car")).contains("CARS"));
  const QStringList synonyms = ThesaurusLines(t.GetSynonyms("car"));
  EXPECT_TRUE(synonyms.contains("AUTO"));
  EXPECT_TRUE(synonyms.contains("AUTOMOBILE"));
  EXPECT_TRUE(ThesaurusLines(t.GetSynonymsWithForms("car")).contains("AUTOS"));
}

// --- Legacy "ENGLISH.THS" -----------------------------------------------------------------

struct LegacyEntry {
  QByteArray coded;
  std::vector<int> synonyms;  // indexes of entries
};

QString decodedForTest(const QByteArray& coded) {
  QString w;
  // Expands letter-group bytes, so coded words can be compared in their spelled-out form when
  // filling the two-letter table.
  for (char c : coded)
    w += quint8(c) < 128 ? QString(QChar(quint8(c))) : LegacyLetterGroup(quint8(c));
  return w;
}

// Header, signature, the two-letter table, then the entries (sorted by word) on
// 6-byte blocks, each padded by g + 6 - (g mod 6).
QByteArray legacyFile(const std::vector<LegacyEntry>& entries, qint16 signature = -503) {
  // The header text ends in byte 0x1A, which the reader looks for before the signature.
  QByteArray head = "Test thesaurus\x1a";
  char sig[2];
  qToLittleEndian(signature, sig);
  head.append(sig, 2);
  const qsizetype tableAt = head.size();
  // 26 × 26 two-byte slots, one for each pair of starting letters, filled at the end.
  head.append(QByteArray(26 * 26 * 2, 0));
  while (head.size() % 6) head.append('\0');
  std::vector<qsizetype> at;
  // Entries start on 6-byte blocks, so that a 16-bit block number reaches them.
  qsizetype pos = head.size();
  for (const LegacyEntry& e : entries) {
    at.push_back(pos);
    const qsizetype g = e.coded.size() + 3 + 2 * qsizetype(e.synonyms.size());
    // The padding always adds at least one byte: GLAD has g = 4 + 3 + 2 = 9 and takes 12 bytes,
    // while HAPPINESS has g = 9 + 3 = 12 and takes 18, a whole spare block.
    pos += g + 6 - g % 6;
  }
  QByteArray out = head;
  out.resize(pos, '\0');
  for (size_t i = 0; i < entries.size(); ++i) {
    const LegacyEntry& e = entries[i];
    qsizetype p = at[i];
    // An entry is the word's length byte, the coded word, the synonym count, a fixed byte 7, then
    // each synonym's block number.
    out[p++] = char(e.coded.size());
    for (char c : e.coded) out[p++] = c;
    out[p++] = char(e.synonyms.size());
    out[p++] = 7;  // Back
    for (int s : e.synonyms) {
      // Synonyms point at block numbers, the byte offset divided by 6.
      qToLittleEndian(quint16(at[size_t(s)] / 6), out.data() + p);
      p += 2;
    }
  }
  // Each two-letter start points at the first entry not sorting before it.
  for (int a = 0; a < 26; ++a)
    for (int b = 0; b < 26; ++b) {
      const QString start = QString(QChar('A' + a)) + QChar('A' + b);
      size_t i = 0;
      while (i < entries.size() && decodedForTest(entries[i].coded) < start) ++i;
      // A pair that sorts after every entry points at the end of the data.
      const qsizetype block = (i < entries.size() ? at[i] : pos) / 6;
      qToLittleEndian(quint16(block), out.data() + tableAt + 2 * (a * 26 + b));
    }
  return out;
}

// Entries, sorted: 0 CHEERFUL (coded with letter groups), 1 GLAD, 2 HAPPINESS (no
// synonyms), 3 HAPPY, 4 MANY (100 synonyms), 5..104 SYN000..SYN099, 105 "[A JOKE", 106 "{X}".
std::vector<LegacyEntry> legacyEntries() {
  std::vector<LegacyEntry> e;
  // Its coded bytes hold letter groups, so the length byte counts five bytes, not the eight
  // letters of CHEERFUL.
  e.push_back({QByteArray("CH\xdbR\xa2"), {3, 1}});  // C H EE R FUL
  e.push_back({"GLAD", {3}});
  e.push_back({"HAPPINESS", {}});
  e.push_back({"HAPPY", {1, 0, 105, 106, 1}});  // GLAD twice, "[A JOKE", "{X}"
  std::vector<int> many;
  for (int i = 0; i < 100; ++i) many.push_back(5 + i);
  // MANY gets more synonyms than a look-up keeps.
  e.push_back({"MANY", many});
  for (int i = 0; i < 100; ++i)
    e.push_back({QString("SYN%1").arg(i, 3, 10, QChar('0')).toLatin1(), {}});
  e.push_back({QByteArray("\xbdJOKE"), {}});
  e.push_back({"{X}", {}});
  return e;
}

class LegacyThesaurusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = test::freshFolder("legacy") + "/ENGLISH.THS";
    test::writeAll(file, legacyFile(legacyEntries()));
    // Each test opens the same freshly written file and frees the data in TearDown.
    data = LegacyThesaurusCreate();
    ASSERT_TRUE(LegacyThesaurusOpen(*data, file));
  }
  void TearDown() override { LegacyThesaurusFree(data); }
  QString file;
  std::unique_ptr<ThesaurusData> data;
};

TEST_F(LegacyThesaurusTest, SynonymsTakeTheCaseOfTheSearchedWord) {
  // HAPPY lists GLAD twice and two entries starting with "[" and "{", yet the result holds
  // CHEERFUL and GLAD once each, in the case of the searched word.
  EXPECT_EQ(LegacyThesaurusSynonyms(*data, "happy"), (QStringList{"cheerful", "glad"}));
  EXPECT_EQ(LegacyThesaurusSynonyms(*data, "Happy"), (QStringList{"Cheerful", "Glad"}));
  EXPECT_EQ(LegacyThesaurusSynonyms(*data, "HAPPY"), (QStringList{"CHEERFUL", "GLAD"}));
  EXPECT_EQ(LegacyThesaurusSynonyms(*data, "cheerful"), (QStringList{"glad", "happy"}));
  // After a look-up the master record holds the found headword with its letter groups spelled out.
  EXPECT_EQ(data->MasterPointer.Wrd, "CHEERFUL");
}

TEST_F(LegacyThesaurusTest, WordsWithoutOwnEntryGiveNothing) {
  // HAPPINESS and SYN001 have entries but no synonyms; hap, zebra, 1st and the empty word have no
  // entries.
  for (const char* word : {"happiness", "hap", "zebra", "1st", "", "syn001"})
    EXPECT_TRUE(LegacyThesaurusSynonyms(*data, word).isEmpty()) << word;
}

TEST_F(LegacyThesaurusTest, KeepsTheFirstNinetySynonyms) {
  const QStringList many = LegacyThesaurusSynonyms(*data, "many");
  // Of the 100 listed, only the first ninety are kept, and the master record's count says the
  // same.
  ASSERT_EQ(many.size(), 90);
  EXPECT_EQ(many.first(), "syn000");
  EXPECT_EQ(many.last(), "syn089");
  EXPECT_EQ(data->MasterPointer.SCnt, 90);
}

TEST_F(LegacyThesaurusTest, OpenChecksSignatureAndHeader) {
  const QString folder = test::freshFolder("legacy-bad");
  auto opens = [&](const QByteArray& bytes) {
    test::writeAll(folder + "/x.ths", bytes);
    auto d = LegacyThesaurusCreate();
    const bool ok = LegacyThesaurusOpen(*d, folder + "/x.ths");
    // Look-ups have to fail exactly when the open failed.
    EXPECT_EQ(LegacyThesaurusSynonyms(*d, "happy").isEmpty(), !ok);
    return ok;
  };
  // A signature other than the default one is refused.
  EXPECT_FALSE(opens(legacyFile(legacyEntries(), -502)));
  // Text without the end-of-header byte is refused.
  EXPECT_FALSE(opens("no end of header"));
  // A file ending right after header and signature is too short for the table.
  EXPECT_FALSE(opens(QByteArray("short\x1a\x09\xfe", 8)));
  EXPECT_TRUE(opens(legacyFile(legacyEntries())));
  auto d = LegacyThesaurusCreate();
  // A missing file makes the open return false.
  EXPECT_FALSE(LegacyThesaurusOpen(*d, folder + "/missing.ths"));
}

TEST_F(LegacyThesaurusTest, QuickLookupAddsTheLemmaOnlyWhenItDiffers) {
  int lookups = 0;
  auto same = [](const QString& w) { return w; };
  EXPECT_EQ(LegacyThesaurusSynonymsOf(file, "happy", same, &lookups),
            (QStringList{"cheerful", "glad"}));
  // Each of these two calls adds one look-up to the counter.
  EXPECT_EQ(lookups, 1);
  auto lemma = [](const QString& w) { return w == "happier" ? QString("happy") : w; };
  EXPECT_EQ(LegacyThesaurusSynonymsOf(file, "happier", lemma, &lookups),
            (QStringList{"cheerful", "glad"}));
  EXPECT_EQ(lookups, 2);
  // An empty file name gives no synonyms.
  EXPECT_TRUE(LegacyThesaurusSynonymsOf(QString(), "happy", same, &lookups).isEmpty());
}

TEST(QuickSynonyms, LemmatizeEnglishWordAsksTheEnginesList) {
  const QString folder = test::freshFolder("lemmas");
  test::writeAll(folder + "/English.lemm", "running=run\ngeese=goose\n");
  // The lemma list is read from the folder named by TWCOMMON_LEMMA_DIR, one form=lemma pair per
  // line.
  test::ScopedEnv env("TWCOMMON_LEMMA_DIR", folder.toUtf8().constData());
  EXPECT_EQ(LemmatizeEnglishWord("running"), "run");
  EXPECT_EQ(LemmatizeEnglishWord("geese"), "goose");
  // Words not in the list, and the empty word, come back unchanged.
  EXPECT_EQ(LemmatizeEnglishWord("table"), "table");
  EXPECT_EQ(LemmatizeEnglishWord(""), "");
}

TEST(QuickSynonyms, DefinitionWordListOfAnEntry) {
  QStringList asked;
  auto match = [&asked](const QString& pattern) {
    asked << pattern;
    return QStringList{"RUN", "RUNNER", "RUNNING"};
  };
  // The trailing count is dropped and the wildcard pattern is handed to the match callback, whose
  // words are returned.
  EXPECT_EQ(DefinitionWordList("RUN* (1)", match), (QStringList{"RUN", "RUNNER", "RUNNING"}));
  // The "#" is removed before asking, so both calls ask for RUN*.
  EXPECT_EQ(DefinitionWordList("RUN#* ", match).size(), 3);
  EXPECT_EQ(asked, (QStringList{"RUN*", "RUN*"}));
  // A word without a wildcard comes back as it stands, without a call to the callback.
  EXPECT_EQ(DefinitionWordList("CAR (1)", match), QStringList{"CAR"});
  EXPECT_EQ(DefinitionWordList("CAR", match), QStringList{"CAR"});
  // An entry that is only a count yields nothing.
  EXPECT_TRUE(DefinitionWordList(" (1)", match).isEmpty());
}

// --- Suggested words ------------------------------------------------------------------------

TEST(SuggestedWords, StemCutsByLength) {
  const std::pair<const char*, const char*> cases[] = {
      {"RUN", "RUN"},       {"WALKS", "WALKS"},         {"RUNNER", "RUNNE"},
      {"RUNNING", "RUNNI"}, {"CATEGORIZE", "CATEGORI"}, {"RELATIONSHIP", "RELATIONS"}};
  // Words of up to five letters stay whole; RUNNER (6) and RUNNING (7) keep five letters,
  // CATEGORIZE (10) keeps eight and RELATIONSHIP (12) nine.
  for (const auto& [word, stem] : cases) EXPECT_EQ(SuggestionStem(word), stem) << word;
}

QStringList words(const std::vector<Suggestion>& items) {
  QStringList out;
  for (const Suggestion& s : items) out << s.word;
  return out;
}

// VERBS > COVERED > HAPPY, then VERBS > MOTION > RUNNING, WALK, JOG (the last
// item of the tree); a top-level word is not walked.
struct SuggestFixture {
  // Each entry is a name, its parent path and whether it is a category.
  std::vector<SuggestTreeEntry> entries = {
      {"VERBS", "", true},
      {"COVERED", "\\VERBS", true},
      {"HAPPY (1)", "\\VERBS\\COVERED", false},
      {"MOTION", "\\VERBS", true},
      {"RUNNING (1)", "\\VERBS\\MOTION", false},
      {"WALK (1)", "\\VERBS\\MOTION", false},
      {"JOG# (1)", "\\VERBS\\MOTION", false},
  };
  QStringList patterns;
  SuggestContext context;
  SuggestFixture() {
    // Words the model already holds; their forms and synonyms are not suggested.
    const QStringList model = {"RUNNING", "WALK", "JOG", "HAPPY", "GLAD"};
    context.findMatch = [this](const QString& pattern) {
      patterns << pattern;
      // Lower-case answers, one with a space, exercise the case rule and the filtering of forms.
      if (pattern == "RUNNI*") return QStringList{"running", "runnings", "runnier", "runni ng"};
      if (pattern == "WALK*") return QStringList{"walk", "walks", "walked"};
      if (pattern == "HAPPY*") return QStringList{"happy"};
      return QStringList();
    };
    // The model's words, and TRO* standing for a pattern item.
    context.covered = [model](const QString& w) {
      return model.contains(w) || w.startsWith("TRO");
    };
    // Only RACE has a frequency; every other word gets -1.
    context.frequency = [](const QString& w) { return w == "RACE" ? 5 : -1; };
    context.caseRule = [](const QString& w) { return w.toUpper(); };
    context.synonyms = [](const QString& w) -> QStringList {
      if (w == "RUNNING") return {"sprint", "dash", "race"};
      if (w == "WALK") return {"stroll", "race"};
      if (w == "JOG") return {"trot", "race", "1st", "running"};
      if (w == "HAPPY") return {"glad"};
      return {};
    };
  }
};

TEST(SuggestedWords, FormsAndSynonymsPerCategory) {
  SuggestFixture f;
  // The patterns follow tree order; HAPPY has five letters and keeps them all.
  const SuggestResult r = FindSuggestedWords(f.entries, f.context);
  // RUNNING (7 letters) looks up RUNNI*; JOG# loses its wildcard.
  EXPECT_EQ(f.patterns, (QStringList{"HAPPY*", "RUNNI*", "WALK*", "JOG*"}));
  ASSERT_EQ(r.forms.size(), 1u);  // the covered category has no header
  EXPECT_EQ(r.forms[0].category, "\\VERBS\\MOTION");
  // The looked-up words themselves, RUNNING and WALK, and the form with a space are left out; the
  // rest are upper-cased by the case rule.
  EXPECT_EQ(words(r.forms[0].items), (QStringList{"RUNNINGS", "RUNNIER", "WALKS", "WALKED"}));
  ASSERT_EQ(r.synonyms.size(), 1u);
  EXPECT_EQ(r.synonyms[0].category, "\\VERBS\\MOTION");
  // RACE from three words first; TROT covered by a pattern, 1ST skipped.
  EXPECT_EQ(words(r.synonyms[0].items), (QStringList{"RACE", "DASH", "SPRINT", "STROLL"}));
  // RACE comes from all three words of the category, so it scores 3; DASH, with frequency -1, is
  // hidden.
  EXPECT_EQ(r.synonyms[0].items[0].score, 3);
  EXPECT_EQ(r.synonyms[0].items[0].frequency, 5);
  EXPECT_EQ(r.synonyms[0].items[1].score, 1);
  EXPECT_TRUE(r.synonyms[0].items[1].hidden());
  EXPECT_FALSE(r.stopped);
}

TEST(SuggestedWords, WithoutThesaurusOnlyForms) {
  SuggestFixture f;
  // Without a synonyms callback only the form look-ups run.
  f.context.synonyms = nullptr;
  const SuggestResult r = FindSuggestedWords(f.entries, f.context);
  EXPECT_TRUE(r.synonyms.empty());
  EXPECT_EQ(r.forms.size(), 1u);
}

TEST(SuggestedWords, StopEndsTheWalk) {
  SuggestFixture f;
  int asked = 0;
  // The sixth call to stopRequested says stop, by which time only two patterns have been asked.
  f.context.stopRequested = [&asked] { return ++asked > 5; };
  const SuggestResult r = FindSuggestedWords(f.entries, f.context);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(f.patterns, (QStringList{"HAPPY*", "RUNNI*"}));
}

TEST(SuggestedWords, LaterSynonymsOfACategoryJoinItsHeader) {
  SuggestionTree tree;
  auto none = [](const QString&) { return -1; };
  // Synonyms flushed into a category already in the tree add to its items: Z scores 1 + 2 = 3,
  // ahead of Y with 2.
  FlushSynonyms(tree, "\\A", {{"X", 1}, {"Y", 2}, {"Z", 1}}, none);
  FlushSynonyms(tree, "\\B", {{"X", 1}}, none);
  FlushSynonyms(tree, "\\A", {{"Z", 2}, {"W", 1}}, none);
  FlushSynonyms(tree, "\\C", {{"0800", 1}, {"1ST", 1}}, none);  // nothing left: no header
  // Only \A and \B remain; \C's words start with digits and are dropped, leaving it no header.
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(words(tree[0].items), (QStringList{"Z", "Y", "X", "W"}));
  EXPECT_EQ(tree[0].items[0].score, 3);
}

TEST(SuggestedWords, AddTakesTickedShownItemsWithUnderscores) {
  // Items are word, score, frequency and checked; a frequency of -1 marks a word absent from the
  // text.
  SuggestionTree tree = {
      {"\\FOOD\\\\SWEET", {{"ICE CREAM", 2, 4, true}, {"CAKE", 1, -1, true}, {"PIE", 1, 3, false}}},
      {"\\DRINK", {{"TEA", 1, -1, false}}}};
  // Two items are checked, ICE CREAM and CAKE; PIE and TEA are not.
  EXPECT_EQ(CountChecked(tree, false), 2);
  EXPECT_EQ(CountChecked(tree, true), 1);  // CAKE is absent from the text
  std::vector<std::pair<QString, QString>> added;
  auto add = [&](const QString& w, const QString& c) {
    added.push_back({w, c});
    return true;
  };
  // Only ICE CREAM is both checked and present: it is added with its space turned into an
  // underscore and the doubled backslash in its category collapsed, and it leaves the tree.
  EXPECT_EQ(AddCheckedSuggestions(tree, true, add), 1);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], std::make_pair(QString("ICE_CREAM"), QString("\\FOOD\\SWEET")));
  EXPECT_EQ(words(tree[0].items), (QStringList{"CAKE", "PIE"}));
  // Without the presence rule CAKE is added too.
  EXPECT_EQ(AddCheckedSuggestions(tree, false, add), 1);
  EXPECT_EQ(added.back().first, "CAKE");
}

}  // namespace
}  // namespace vx
