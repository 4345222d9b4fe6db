/*
 * Checks how a categorization model is written out and read back. It covers encoding rule lines,
 * the model description text against a golden fixture, and the encrypted archive as listed and
 * extracted by an independent archiver. It also covers password order, errors that name the file,
 * and a failed write that leaves the old archive untouched. The last part merges lemma exceptions
 * and packs lemmatization lists from three source forms. Archive tests run in a fresh folder each
 * and call an external 7z program for an independent view of the archive.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/TextLines.h"
#include "platform/AnsiCodec.h"
#include "platform/Zip.h"
#include "services/Scrambling.h"

using namespace vx;

namespace {

// The non-breaking space that body() uses to join rule tokens.
const QString ModelArchiveNB(QChar(0x00A0));
// The password for archives written and read in these tests. It is also passed to the external
// archiver.
const QByteArray kPassword = "Q3hr_KWLMN:7T2R,Gxd-puYe=CVnqkwj8F";

// A rule body from blank-separated tokens ("_" stands for a blank inside a token).
QString body(const QString& tokens) {
  // "A NOT_NEAR B" becomes "A", "NOT NEAR" and "B" joined by the non-breaking space, so a two-word
  // operator stays one token.
  QStringList parts = tokens.split(' ');
  for (QString& p : parts) p.replace('_', ' ');
  return parts.join(ModelArchiveNB);
}

struct RuleCase {
  const char* name;
  const char* tokens;    // the rule body, see body()
  const char* expected;  // the rule line after "@R<TAB>", fields joined by "|"
  bool emptyCondition;
};

// Lets parameterized test output show the case name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const RuleCase& c) { return os << c.name; }

class RuleEncoding : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleEncoding, Line) {
  const RuleCase& c = GetParam();
  // The input is a tree line: category, tab, rule name with its bracketed body, tab, weight. The
  // table shows a lower-case or unknown operator giving -1, /Y changing the third field from 1 to
  // 0, "/Sx" giving 3 and 100000, and "/S" alone giving 0 and 0.
  const EncodedRule r = EncodeRule("CAT\t@R [" + body(c.tokens) + "]\t1");
  EXPECT_EQ(r.name, "@R");
  EXPECT_EQ(r.line, "@R\t" + QString(c.expected).replace('|', '\t'));
  EXPECT_EQ(r.emptyCondition, c.emptyCondition);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RuleEncoding,
    ::testing::Values(
        RuleCase{"english AND, D5", "A AND B /A /D5", "A|1|1|\\CAT\\|0|B|1|5", false},
        RuleCase{"french PROCHE", "A PROCHE B /A /D5", "A|1|1|\\CAT\\|3|B|1|5", false},
        RuleCase{"spanish DESPUÉS, mode Y", "A DESPUÉS B /Y /P2", "A|1|0|\\CAT\\|7|B|2|2", false},
        RuleCase{"two-word operator", "A NOT_NEAR B /A /S3", "A|1|1|\\CAT\\|4|B|3|3", false},
        RuleCase{"lookup is case-sensitive", "A near B /A /D5", "A|1|1|\\CAT\\|-1|B|1|5", false},
        RuleCase{"unknown operator", "A WITH B /A /D5", "A|1|1|\\CAT\\|-1|B|1|5", false},
        RuleCase{"Sx: distance not a number", "A AND B /A /Sx", "A|1|1|\\CAT\\|0|B|3|100000",
                 false},
        RuleCase{"S alone", "A AND B /A /S", "A|1|1|\\CAT\\|0|B|0|0", false},
        RuleCase{"other condition kept", "A AND B /A /C7", "A|1|1|\\CAT\\|0|B|C|7", false},
        RuleCase{"missing condition field", "A AND B OR C /A /D5", "A|2|1|\\CAT\\|0|B|1|5|1|C|0|0",
                 true}));

// Every list is active and the tree mixes words, a pattern and rules, one of them with five
// conditions. The description lines plus "[End]" must equal the fixture once encoded as UTF-8 with
// a BOM.
TEST(ModelDescription, GoldenTextOfTheFixtureModel) {
  test::ScopedInteraction script;
  TextProcessingSettings settings;
  settings.CategorizationActive = true;
  settings.ExclusionActive = true;
  settings.SubstitutionActive = true;
  settings.IncludeLevel = 1;
  TCategorizationModel model{settings};
  model.exclusionList = {"THE", "OF*"};
  model.substitutions = {{"COLOUR", "COLOR"}, {"=X", "Y"}};
  model.tree.fromTabLines({
      "POLITICS",
      "\tELECTIONS",
      "\t\tVOTE (1)",
      "\t\tBALLOT (0.5)",
      "\tTAX (2)",
      "\t@NEARTAX [" + body("TAX PROCHE CUT /A /D5") + "] (1)",
      "ECONOMY",
      "\tJOB* (1)",
      "\tUNEMPLOYMENT (1.5)",
      "\t@ECOREF [" + body("#POLITICS AND GROWTH /Y /Sx") + "] (1)",
      "\t@FIVE [" + body("A NEAR B OR C AND D NOT E AFTER F /A /D1/D2/P3/S4/C5") + "] (2)",
  });
  ActiveCategorizationModel active;
  BuildActiveCategorizationModel(model, active);

  CategorizationInfoInput in;
  in.settingsSignature = "SIGNATURE";
  in.settingsDescription = "DESCRIPTION";
  in.exclusionActive = in.substitutionActive = in.categorizationActive = true;
  in.model = &model;
  in.active = &active;
  in.lastCaseCount = 12;
  in.processedTokens = 3456.5;
  in.includedItems = {{"POLITICS", 7}, {"ECONOMY", 3}, {"@@", 1}};
  CategorizationInfo info = GetCategorizationInfo(in);
  info.lines << "[End]";
  // Only @FIVE, with five conditions, raises a warning. No rule has an empty condition.
  EXPECT_EQ(info.warnings,
            QStringList({"@FIVE contains more than 4 conditions and may not be compatible with "
                         "the SDK."}));
  EXPECT_TRUE(info.emptyConditionRules.isEmpty());
  const QByteArray expected = test::readAll(test::fixture("dictionaries/archive/MODEL.TEXT"));
  EXPECT_EQ(QString::fromUtf8(EncodeUtf8Lines(info.lines, true)), QString::fromUtf8(expected));
}

TEST(ModelDescription, EmptySubstitutionGridGivesOneTabLine) {
  TextProcessingSettings settings;
  TCategorizationModel model{settings};
  CategorizationInfoInput in;
  in.substitutionActive = true;
  in.model = &model;
  const QStringList lines = GetCategorizationInfo(in).lines;
  ASSERT_GE(lines.size(), 4);
  EXPECT_EQ(lines[2], "[Substitution list]");
  // An empty model's grid is written as a lone tab under its header.
  EXPECT_EQ(lines[3], "\t");
  EXPECT_EQ(lines[4], "[Statistics]");
}

class ModelArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override { folder = test::freshFolder("archive"); }

  // Waits up to 60 seconds and returns only standard output. A missing program is recorded as a
  // test failure.
  QString sevenZip(const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable("7z");
    if (program.isEmpty()) ADD_FAILURE() << "7z (p7zip-full) is needed by this test";
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  QString folder;
};

TEST_F(ModelArchiveTest, IndependentReaderOpensTheArchive) {
  const QString extra = folder + "/english.lem";
  test::writeAll(extra, "lemmas");
  const QStringList lines{"Signature", "Café crème", "[End]"};
  const QString archive = folder + "/model.vcat";
  // Arguments: the lines, the archive, an extra file, the comment text, a work folder and the
  // password. The MODEL.TXT written for the archive is not left in the folder.
  ZipStringList(lines, archive, extra, "Version 2", folder, kPassword);
  EXPECT_FALSE(QFile::exists(folder + "/MODEL.TXT"));

  // -slt prints one "Path = " and "Method = " per member. The archive's own Path line is skipped.
  const QString listing = sevenZip({"l", "-slt", "-p" + QString::fromLatin1(kPassword), archive});
  QStringList paths, methods;
  for (const QString& line : listing.split('\n')) {
    if (line.startsWith("Path = ") && !line.endsWith(".vcat")) paths << line.mid(7).trimmed();
    if (line.startsWith("Method = ")) methods << line.mid(9).trimmed();
  }
  EXPECT_EQ(paths, QStringList({"MODEL.TXT", "MODEL.TEXT", "english.lem"}));
  ASSERT_EQ(methods.size(), 3);
  for (const QString& m : methods) EXPECT_TRUE(m.contains("AES-256")) << m.toStdString();
  EXPECT_TRUE(listing.contains("Comment = Version 2")) << listing.toStdString();

  const QString out = folder + "/out";
  sevenZip({"x", "-y", "-o" + out, "-p" + QString::fromLatin1(kPassword), archive});
  // MODEL.TEXT is UTF-8 with a BOM and MODEL.TXT is ANSI (é as one byte). Both end lines in CRLF.
  EXPECT_EQ(test::readAll(out + "/MODEL.TEXT"),
            "\xEF\xBB\xBFSignature\r\nCaf\xC3\xA9 cr\xC3\xA8me\r\n[End]\r\n");
  EXPECT_EQ(test::readAll(out + "/MODEL.TXT"), "Signature\r\nCaf\xE9 cr\xE8me\r\n[End]\r\n");
}

TEST_F(ModelArchiveTest, ReaderTakesThePasswordsInOrderAndRefusesOthers) {
  const QString archive = folder + "/m.vcat";
  ZipStringList({"line one", "ligne deux é"}, archive, {}, {}, folder, "older");
  // "newer" fails first and "older" then opens the archive, so the passwords are tried in list
  // order.
  EXPECT_EQ(UnZipStringList(archive, {"newer", "older"}),
            QStringList({"line one", "ligne deux é"}));
  EXPECT_THROW(UnZipStringList(archive, {"wrong"}), std::runtime_error);
  try {
    UnZipStringList(archive, {"wrong"});
  } catch (const std::runtime_error& e) {
    // The error text names the archive file.
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("m.vcat"));
  }

  // Without a version text the comment is today's date.
  const QString listing = sevenZip({"l", "-slt", "-polder", archive});
  EXPECT_TRUE(listing.contains(
      "Comment = " + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));
}

TEST_F(ModelArchiveTest, ForeignOrTruncatedFilesAreNamed) {
  const QString foreign = folder + "/notes.vcat";
  test::writeAll(foreign, "plain text");
  // A file that is no zip at all also throws.
  EXPECT_THROW(UnZipStringList(foreign, {"x"}), std::runtime_error);

  const QString archive = folder + "/cut.vcat";
  ZipStringList({"a"}, archive, {}, {}, folder, kPassword);
  QByteArray bytes = test::readAll(archive);
  // Keeps only the first half of the archive's bytes.
  test::writeAll(archive, bytes.left(bytes.size() / 2));
  try {
    UnZipStringList(archive, {kPassword});
    ADD_FAILURE() << "a truncated archive was read";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("cut.vcat"));
  }
}

TEST_F(ModelArchiveTest, FailedWriteLeavesTheOldArchive) {
  const QString archive = folder + "/keep.vcat";
  test::writeAll(archive, "old");
  test::writeAll(folder + "/a.txt", "a");
  ZipWriteOptions options;
  options.aesPassword = kPassword;
  // The second source file does not exist, so the write throws after the first member.
  EXPECT_THROW(
      WriteZipArchive(archive, {{"a.txt", folder + "/a.txt"}, {"b.txt", folder + "/gone.txt"}},
                      options),
      std::runtime_error);
  // The old archive keeps its content and no temporary file is left in the folder.
  EXPECT_EQ(test::readAll(archive), "old");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"a.txt", "keep.vcat"}));
}

// --- Lemmatization lists -------------------------------------------------------------------

// Our scrambler keeps the first character of the first line, so a scrambled
// list is told from a plain one only when that line does not begin with "[".
const QStringList kList{"ENGLISH LEMMAS",
                        "WENT=GO [INFLECT]",
                        "GONE=GO [INFLECT]",
                        "MICE=MOUSE [INFLECT]",
                        "[RULES]",
                        "IES=Y",
                        "[END]"};

// The title and last lines are dropped and the block starts with "[EXCEPTIONS]", its entries
// sorted by word. An exception replaces the entry with the same word (WENT=GO becomes WENT=WALK)
// or is added. An exception with an empty word or no "=" is ignored. Lines after the block are
// kept.
TEST(LemmaExceptions, MergedIntoTheInflectionBlock) {
  struct Case {
    const char* name;
    QStringList list;
    QStringList exceptions;
    QStringList expected;
  } cases[] = {
      {"exception replaces an entry and adds one",
       kList,
       {"WENT=WALK", "ALUMNI=ALUMNUS", "=IGNORED", "NOEQUALS"},
       {"[EXCEPTIONS]", "ALUMNI=ALUMNUS", "GONE=GO [INFLECT]", "MICE=MOUSE [INFLECT]", "WENT=WALK",
        "[RULES]", "IES=Y"}},
      // Nothing between the block and the last line: nothing follows the block.
      {"nothing after the block",
       {"ENGLISH LEMMAS", "MICE=MOUSE [INFLECT]", "[END]"},
       {"GEESE=GOOSE"},
       {"[EXCEPTIONS]", "GEESE=GOOSE", "MICE=MOUSE [INFLECT]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MergeLemmaExceptions(c.list, c.exceptions), c.expected);
  }
}

class LemmaPacking : public ::testing::Test {
 protected:
  void SetUp() override {
    work = test::freshFolder("lemwork");
    lexicon = test::freshFolder("lexicon");
    sources = test::freshFolder("lemsources");
  }
  // The ".lemm" list inside a packed archive.
  QStringList packedList(const QString& archive) {
    // A status other than Ok records a failure with the reader's error text.
    const ZipMemberData r = ReadZipMember(archive, "english.lemm");
    EXPECT_EQ(r.status, ZipReadStatus::Ok) << r.error.toStdString();
    return DecodeTextLines(r.data).lines;
  }
  QString work, lexicon, sources;
};

TEST_F(LemmaPacking, EveryFormByItsContentWithAndWithoutExceptions) {
  // A zip list, the older deflate stream (made by Python's zlib, see the
  // script beside it) and the scrambled text list.
  const QString inner = work + "/english.lemm";
  // The inner list is UTF-8 with a BOM. It is removed after zipping, so only the archive holds it.
  test::writeAll(inner, EncodeUtf8Lines(kList, true));
  const QString zipped = sources + "/zip/english.lem";
  QDir().mkpath(sources + "/zip");
  WriteZipArchive(zipped, {{"english.lemm", inner}});
  QFile::remove(inner);
  QDir().mkpath(sources + "/zlib");
  QFile::copy(test::fixture("dictionaries/lemma/oldlist.lem"), sources + "/zlib/english.lem");
  QByteArray scrambled;
  for (int i = 0; i < kList.size(); ++i)
    scrambled += ScrambleString(toAnsi(kList[i]), static_cast<quint16>(i)) + "\r\n";
  QDir().mkpath(sources + "/scrambled");
  test::writeAll(sources + "/scrambled/english.lem", scrambled);

  for (const char* form : {"zip", "zlib", "scrambled"}) {
    SCOPED_TRACE(form);
    const QString source = sources + "/" + form + "/english.lem";
    // The date of a copied file says nothing about its format.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime(QDate(2010, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    f.close();
    const QString target = work + "/out/english.lem";
    QDir().mkpath(work + "/out");
    // With no .lex file the packed list must equal kList exactly, and the .lemm written in the
    // work folder must not remain.
    QFile::remove(lexicon + "/english.lex");
    PackLemmatizationList(source, target, lexicon, work);
    EXPECT_EQ(packedList(target), kList);
    EXPECT_FALSE(QFile::exists(work + "/english.lemm"));

    // With WENT=WALK as an exception, the packed list is merged as MergeLemmaExceptions does
    // above.
    test::writeAll(lexicon + "/english.lex", "WENT=WALK\r\n");
    PackLemmatizationList(source, target, lexicon, work);
    EXPECT_EQ(packedList(target),
              QStringList({"[EXCEPTIONS]", "GONE=GO [INFLECT]", "MICE=MOUSE [INFLECT]", "WENT=WALK",
                           "[RULES]", "IES=Y"}));
  }
}

TEST_F(LemmaPacking, ForeignSourceIsNamed) {
  const QString source = sources + "/broken.lem";
  // The data begins with the zip signature, so it is taken for a zip and must fail as one. The
  // error names the source, and no output file may be written.
  test::writeAll(source, QByteArray("PK\x03\x04garbage", 11));
  try {
    PackLemmatizationList(source, work + "/broken-out.lem", lexicon, work);
    ADD_FAILURE() << "a broken list was packed";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains("broken.lem"));
  }
  EXPECT_FALSE(QFile::exists(work + "/broken-out.lem"));
}

}  // namespace
