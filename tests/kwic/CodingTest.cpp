// The codebook in the options file, bookmark names, finding hits again in edited
// documents, and coding hits as bookmarks read back by the RTF reader.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextDocument>
#include <map>

#include "TestEnv.h"
#include "dictionaries/CategoryTree.h"
#include "kwic/AutoCoding.h"
#include "kwic/Codebook.h"
#include "kwic/Coding.h"
#include "platform/RichText.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file fails the byte
// comparisons instead of stopping the test.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper returns only from this helper; the failure is recorded, but the
// calling test goes on running.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Builds the creation time used for new codes: day 45000 counted from 30 December 1899, at the
// given clock time; CodeCreationStamp turns 9:05:07 on that day into "45000-957".
QDateTime day45000At(int h, int m, int s) {
  return QDateTime(QDate(1899, 12, 30).addDays(45000), QTime(h, m, s));
}

// Voiceover comes first so that a match on the beginning of a line would take it for Voice.
const QByteArray kOptions =
    "[OPTIONS]\r\nDescription=Case #\r\n\r\n[CODES]\r\nStyle\t0\r\n"
    "\tVoiceover\t0\r\n\\\\Narrator\t\t45000-100\t\t255\tF\t\t\r\n"
    "\tVoice\t0\r\n\\\\Pitch\tHigh\xE2\x80\xA0or low\t45000-101\t\t65280\tT\t\t\r\n"
    "\t\tInner\t0\r\nMood\t0\r\n\\Happy\t\t\t\tnot a number\tF\t\t\r\n"
    "[HLD]\r\nUser=Ann\r\n";

// Each test starts from a fresh HLDProj.vpj holding exactly kOptions, so tests can compare the
// whole file byte for byte after an edit.
class CodebookFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = test::freshFolder("codebook") + "/HLDProj.vpj";
    writeBytes(path_, kOptions);
  }
  // Every code added here gets colour 255 and the fixed 9:05:07 stamp, which is why each expected
  // line ends in "45000-957\t\t255\tF\t\t".
  AddCodeOutcome add(const QString& name, const QString& path, const QString& description = {}) {
    NewCode c;
    c.name = name;
    c.categoryPath = path;
    c.description = description;
    c.colour = 255;
    c.now = day45000At(9, 5, 7);
    return AddCodeToOptionsFile(path_, false, c);
  }
  QString path_;
};

TEST_F(CodebookFile, ReadsTheTreeWithItsFields) {
  const Codebook book = ReadCodebook(path_, false);
  QStringList paths;
  // Items come back in file order: categories are indented by tabs, and codes carry one leading
  // backslash per level of their parent's path, so "\\Narrator" sits under the depth-one Voiceover
  // while "\Happy" sits under the top-level Mood.
  for (size_t i = 0; i < book.items.size(); ++i)
    paths << (book.items[i].isCode ? "code " : "cat ") + book.pathOf(int(i));
  EXPECT_EQ(paths,
            QStringList({"cat Style", "cat Style\\Voiceover", "code Style\\Voiceover\\Narrator",
                         "cat Style\\Voice", "code Style\\Voice\\Pitch", "cat Style\\Voice\\Inner",
                         "cat Mood", "code Mood\\Happy"}));
  // Index 4 is Pitch in the order listed above; its line holds tab-separated name, description,
  // stamp, an empty field, colour and the "T" flag read as checked.
  const CodebookItem& pitch = book.items[4];
  EXPECT_EQ(pitch.description, "High\r\nor low");
  EXPECT_EQ(pitch.colour, 65280);
  EXPECT_TRUE(pitch.checked);
  // Happy's colour field reads "not a number", and 255 is expected in its place.
  EXPECT_EQ(book.items[7].colour, 255);  // unreadable colour
  EXPECT_EQ(ReadCoderName(path_), "Ann");

  // A code before any category and nameless lines are skipped and reported.
  const Codebook bad = ParseCodebook({"[CODES]", "\\Orphan\tx", "Top\t0", "\t \t0", "\\\tx"});
  EXPECT_EQ(bad.items.size(), 1u);
  EXPECT_EQ(bad.skippedLines, QStringList({"\\Orphan\tx", "\t \t0", "\\\tx"}));
}

TEST_F(CodebookFile, ACodeUnderAnExistingPathKeepsEveryOtherByte) {
  // The path has blanks around its parts and a trailing backslash, yet the outcome reports
  // "Style\Voice"; the description's final line break is dropped and the inner one is encoded.
  const AddCodeOutcome out = add("Tone", "Style \\ Voice\\", "a\r\nb\r\n");
  ASSERT_TRUE(out.added) << out.message.toStdString();
  EXPECT_EQ(out.categoryPath, "Style\\Voice");
  QByteArray expected = kOptions;
  // After Voice's own code, before its subcategory; the description loses its last "†".
  const QByteArray line =
      "\\\\Tone\ta\xE2\x80\xA0"
      "b\t45000-957\t\t255\tF\t\t\r\n";
  // Inserting right before "\t\tInner" and comparing the whole file checks both the placement
  // (after Pitch, before Voice's subcategory) and that no other byte changed.
  expected.insert(expected.indexOf("\t\tInner"), line);
  EXPECT_EQ(readBytes(path_), expected);
  // Under Voice, not under Voiceover, which comes first in the file.
  const Codebook book = ReadCodebook(path_, false);
  EXPECT_EQ(book.pathOf(book.indexOf("Tone")), "Style\\Voice\\Tone");
}

// Neither New nor New\Sub exists, so both category lines are written with increasing tab depth
// just before the next section header "[HLD]", followed by the code with two backslashes.
TEST_F(CodebookFile, ANewPathCreatesItsCategoriesAtTheEndOfTheSection) {
  ASSERT_TRUE(add("Code1", "New\\Sub").added);
  QByteArray expected = kOptions;
  expected.insert(expected.indexOf("[HLD]"),
                  "New\t0\r\n\tSub\t0\r\n\\\\Code1\t\t45000-957\t\t255\tF\t\t\r\n");
  EXPECT_EQ(readBytes(path_), expected);
  // A new subcategory of an existing one goes after that category's codes.
  ASSERT_TRUE(add("Code2", "Mood\\Dark").added);
  const QByteArray bytes = readBytes(path_);
  // Dark gets one tab because it sits one level below Mood, and it follows Happy, Mood's last
  // code; Code2 comes right after it.
  EXPECT_TRUE(bytes.contains("\\Happy\t\t\t\tnot a number\tF\t\t\r\n\tDark\t0\r\n\\\\Code2\t"));
}

TEST_F(CodebookFile, RefusalsWriteNothing) {
  // Name clashes ignore letter case: "voice" hits the category Voice and "pitch" the code Pitch;
  // using the code Happy as a category is refused with its name in upper case, and a code may not
  // share the name of its own category.
  struct Case {
    const char* name;
    const char* path;
    const char* message;
    CodeField focus;
  } cases[] = {
      {"  ", "Style", "Code name required", CodeField::Name},
      {"X", " \\ ", "Category name required", CodeField::Category},
      {"voice", "Mood", "Code name voice already exists!", CodeField::Name},  // a category
      {"pitch", "Mood", "Code name pitch already exists!", CodeField::Name},  // a code
      {"X", "Mood\\Happy\\Y", "Code name HAPPY already exists!", CodeField::Category},
      {"Leaf", "Mood\\leaf", "Cannot create a code", CodeField::Category},
  };
  for (const Case& c : cases) {
    const AddCodeOutcome out = add(c.name, c.path);
    EXPECT_FALSE(out.added) << c.name;
    EXPECT_EQ(out.message, c.message) << c.name;
    EXPECT_EQ(out.focus, c.focus) << c.name;
  }
  // None of the six refusals may touch the file, so it must still equal kOptions.
  EXPECT_EQ(readBytes(path_), kOptions);
}

// A file without a [CODES] section and with LF-only line ends gets the section appended after a
// blank line; LF is kept for the new lines and a line end is added after "A=1".
TEST_F(CodebookFile, AFileWithoutSectionGetsOne) {
  writeBytes(path_, "[OPTIONS]\nA=1");  // LF line ends, no final line end
  ASSERT_TRUE(add("C", "Top").added);
  EXPECT_EQ(readBytes(path_),
            "[OPTIONS]\nA=1\n\n[CODES]\nTop\t0\n\\C\t\t45000-957\t\t255\tF\t\t\n");
}

TEST(CodebookNames, StampColourDescriptionAndBookmarkName) {
  EXPECT_EQ(CodeCreationStamp(day45000At(9, 5, 7)), "45000-957");
  // Parts are written without zero padding, so 23:59:10 gives "235910" while 9:05:07 gives "957";
  // stamps vary in length.
  EXPECT_EQ(CodeCreationStamp(day45000At(23, 59, 10)), "45000-235910");
  // ColourToBgr puts red in the low byte and blue in the high byte: red is 255 and blue is
  // 0xFF0000; BgrToColour reverses this.
  EXPECT_EQ(ColourToBgr(QColor(255, 0, 0)), 255);
  EXPECT_EQ(ColourToBgr(QColor(0, 0, 255)), 0xFF0000);
  EXPECT_EQ(BgrToColour(255), QColor(255, 0, 0));
  EXPECT_EQ(EncodeCodeDescription("a\r\nb"), "a\u2020b");
  // A trailing line break is dropped before encoding, so both inputs give the same text.
  EXPECT_EQ(EncodeCodeDescription("a\r\nb\r\n"), "a\u2020b");
  EXPECT_EQ(DecodeCodeDescription("a\u2020b"), "a\r\nb");
  // Blanks around parts, empty parts and leading or trailing backslashes all disappear.
  EXPECT_EQ(NormaliseCategoryPath("\\A \\ \\\\ B\\"), "A\\B");

  const QString name = CodeBookmarkName("Style\\Tone", 45000, "Ann", "abcdefghijkl");
  EXPECT_EQ(name, "Tone:45000&Ann%abcdefghijkl\u00A6");
  // A coder name cannot forge the separators of the name.
  EXPECT_EQ(CodeBookmarkName("Tone", 45000, "A:n&n%\u00A6\x01\r\nx", "abcdefghijkl"),
            "Tone:45000&Annx%abcdefghijkl\u00A6");
}

// --- Finding hits again -------------------------------------------------------------------

struct FindCase {
  const char* name;
  QStringList paragraphs;
  // The hit text as it was recorded, possibly before the paragraphs were edited.
  QString hit;
  // Paragraph where the hit is expected; the cases find it there, one paragraph before or one
  // after.
  int start;
  bool sentence;
  // Expected paragraph index of the match.
  int paragraph;  // -1: not found
  // Exact paragraph text that the found start and length must cover.
  QString covered;
};

TEST(CodingRelocation, FindsHitsInEditedDocuments) {
  const QString longHit = "This paragraph is long enough to be matched on its first forty letters";
  // Matching compares letters and digits, so changed punctuation and spacing still match; a hit
  // that is only a prefix of a longer paragraph matches when it is long enough, as the long hit of
  // 70 characters does, and the 15-character "Short text here" does not.
  const std::vector<FindCase> cases = {
      {"edited punctuation",
       {"Intro.", "The red car,  parked!"},
       "The red car parked.",
       1,
       false,
       1,
       "The red car,  parked"},
      {"one paragraph earlier",
       {"The red car.", "Other."},
       "The red car.",
       1,
       false,
       0,
       "The red car."},
      {"one paragraph later",
       {"New first.", "Other.", "The red car."},
       "The red car.",
       1,
       false,
       2,
       "The red car."},
      {"the 40-character rule",
       {"x", longHit + " and more added later."},
       longHit,
       0,
       false,
       1,
       longHit},
      {"too short for the rule", {"Short text here added"}, "Short text here", 0, false, -1, ""},
      {"sentence with other punctuation",
       {"He said: the car, red! Then left."},
       "the car red",
       0,
       true,
       0,
       "the car, red"},
      {"nothing to find", {"Abc."}, "!!!", 0, true, -1, ""},
  };
  for (const FindCase& c : cases) {
    const ParagraphHit hit = FindHitInParagraphs(c.paragraphs, c.hit, c.start, c.sentence);
    EXPECT_EQ(hit.paragraph, c.paragraph) << c.name;
    if (hit.found()) {
      // Slicing the paragraph with the returned start and length checks that the range covers the
      // edited text, punctuation included.
      EXPECT_EQ(c.paragraphs[hit.paragraph].mid(hit.start, hit.length), c.covered) << c.name;
    }
  }
  // Letter case is ignored. With exactly 40 characters on one side the texts must agree fully;
  // with 41 on both sides, agreement in the first forty is enough.
  EXPECT_TRUE(CodingTextsMatch("ABC", "abc"));
  EXPECT_FALSE(CodingTextsMatch(QString(40, 'a'), QString(40, 'a') + "b"));
  EXPECT_TRUE(CodingTextsMatch(QString(41, 'a'), QString(40, 'a') + "b"));
  // Markup tags are removed and the text between them is kept.
  EXPECT_EQ(StripHitMarkup("<HI><B>car</B></HI> x"), "car x");
}

// --- Coding hits --------------------------------------------------------------------------

class MemoryStore : public CodingStore {
 public:
  // Stored text per (record, variable), either RTF or plain text as the cases below show.
  std::map<std::pair<int, QString>, QString> fields;
  // Counts store() calls, so the test can see exactly when a document is written back.
  int stores = 0;
  // A missing field gives null, which makes coding record 3 fail.
  std::unique_ptr<CodingDocument> load(int record, const QString& variable) override {
    auto it = fields.find({record, variable});
    return it == fields.end() ? nullptr : CodingDocument::FromStoredText(it->second);
  }
  void store(int record, const QString& variable, const QTextDocument& document) override {
    ++stores;
    // Kept as Latin-1 text of the RTF bytes, the form StoredBookmarks reads back later.
    fields[{record, variable}] = QString::fromLatin1(TextDocumentToRtf(document));
  }
};

// The coder keeps the current record's document open across its hits and stores it once when the
// record changes or flush() is called; hits it cannot place are counted by notLocated().
TEST(RetrievalCoding, BookmarksAroundTheHitsStoredOncePerDocument) {
  MemoryStore store;
  store.fields[{1, "BODY"}] =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b red} car.\\par A blue bike.\\par "
      "Last one. It ends.}";
  store.fields[{2, "BODY"}] = "Plain text only.\r\nSecond line.";
  RetrievalCoder coder(store);
  EXPECT_TRUE(
      coder.code({1, "BODY", CodeParagraphs, "<HI><B>The red car.</B></HI>", 1}, "A:1&x%1\u00A6"));
  EXPECT_TRUE(coder.code({1, "BODY", CodeParagraphs, "A blue bike.", 2}, "A:1&x%2\u00A6"));
  EXPECT_TRUE(coder.code({1, "BODY", CodeSentences, "It ends.", 3}, "B:1&x%3\u00A6"));
  // A sentence absent from the document returns false, the first of the two unlocated hits.
  EXPECT_FALSE(coder.code({1, "BODY", CodeSentences, "Not there", 3}, "B:1&x%4\u00A6"));
  EXPECT_EQ(store.stores, 0);  // still open
  // Plain stored text is accepted, and a document-level coding covers the whole text.
  EXPECT_TRUE(coder.code({2, "BODY", CodeDocuments, "Click to see the case", 0}, "C:1&x%5\u00A6"));
  EXPECT_EQ(store.stores, 1);  // the first document, stored once when the case changed
  // Record 3 has no stored field, the second unlocated hit.
  EXPECT_FALSE(coder.code({3, "BODY", CodeDocuments, "x", 0}, "C:1&x%6\u00A6"));  // no document
  coder.flush();
  EXPECT_EQ(store.stores, 2);
  EXPECT_EQ(coder.notLocated(), 2);

  using Marks = std::vector<std::pair<QString, QString>>;
  const QString first = store.fields[{1, "BODY"}];
  const QString second = store.fields[{2, "BODY"}];
  // Bookmarks read back in document order with the plain text they cover; no markup remains.
  EXPECT_EQ(StoredBookmarks(first), Marks({{"A:1&x%1\u00A6", "The red car."},
                                           {"A:1&x%2\u00A6", "A blue bike."},
                                           {"B:1&x%3\u00A6", "It ends."}}));
  const auto rich = RtfToTextDocument(first.toLatin1());
  // The bold "red" survives the round trip through the coder's RTF output.
  EXPECT_TRUE(rich->toHtml().contains("font-weight:700"));  // formatting kept
  // The document bookmark spans the whole text, its line break included.
  EXPECT_EQ(StoredBookmarks(second),
            Marks({{"C:1&x%5\u00A6", "Plain text only.\r\nSecond line."}}));
}

TEST(RetrievalCoding, OverlappingBookmarksReadBackAroundTheirText) {
  auto doc = CodingDocument::FromStoredText("Alpha beta gamma.");
  // Arguments are start, length and name; A covers all 17 characters.
  ASSERT_TRUE(doc->addBookmark(0, 17, "A"));
  ASSERT_TRUE(doc->addBookmark(1, 17, "B"));  // runs to the end only
  // A zero length is refused.
  EXPECT_FALSE(doc->addBookmark(5, 0, "C"));
  using Marks = std::vector<std::pair<QString, QString>>;
  EXPECT_EQ(StoredBookmarks(QString::fromLatin1(TextDocumentToRtf(doc->document()))),
            Marks({{"A", "Alpha beta gamma."}, {"B", "lpha beta gamma."}}));
}

// --- Autocoding -----------------------------------------------------------------------------

TEST(Autocoding, SentencesAreSplitAtTheirEnds) {
  // A period splits when it follows a word of several letters and a capitalised word comes next,
  // as with "Mr."; a period after a single capital or after a number does not split, and text
  // without an end mark stays whole.
  const struct {
    const char* paragraph;
    QStringList sentences;
  } cases[] = {
      {"I met Mr. Brown today. He was late!", {"I met Mr.", "Brown today.", "He was late!"}},
      {"I met J. Smith today.", {"I met J. Smith today."}},
      {"See Version 2. Next comes more.", {"See Version 2. Next comes more."}},
      {"Is it? Yes it is.", {"Is it?", "Yes it is."}},
      {"It is A. B. next.", {"It is A. B. next."}},  // a capital followed by "."
      {"Short", {"Short"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitAutocodingSentences(c.paragraph), c.sentences) << c.paragraph;
}

TEST(Autocoding, SegmentsAreLocatedInTheDocumentText) {
  const QString text = "First one. Second one.\nNext\tpara.";
  // With sentences on, the first paragraph yields two segments: "Second one." starts after "First
  // one. " at 11 and is 11 long; "Next\tpara." starts at 23, after the 22 characters of the first
  // line and its "\n".
  const auto segments = SegmentDocument(text, {"First one. Second one.", "Next\tpara."}, true);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[1].start, 11);
  EXPECT_EQ(segments[1].length, 11);
  // The tab inside the text is skipped when reading, but counted in the length.
  EXPECT_EQ(segments[2].start, 23);
  EXPECT_EQ(segments[2].length, 10);
  // Edited punctuation: found by its letters and digits.
  const auto edited = SegmentDocument("Alpha, beta!", {"Alpha beta."}, false);
  EXPECT_EQ(edited[0].start, 0);
  // A text that cannot be located gets start -1.
  EXPECT_EQ(SegmentDocument("Alpha", {"Gamma"}, false)[0].start, -1);
}

TEST(Autocoding, ColoursOfTheFirstNewCodes) {
  // (red, green, blue): hues 0, 110, 220, 330, then 80 darkened once.
  CodeColourSequence colours;
  // The hue advances 110 degrees per code and wraps past 360: 330 + 110 = 440 gives 80, which is
  // then darkened.
  const QColor expected[] = {{255, 0, 0}, {43, 255, 0}, {0, 85, 255}, {255, 0, 128}, {113, 170, 0}};
  for (const QColor& c : expected) EXPECT_EQ(BgrToColour(colours.next()), c);
}

TEST(Autocoding, CodePathsFollowTheDictionaryAndRenameClashes) {
  CategoryTree tree;
  // The tree lines are tab-indented like the codebook; "POSITIVE (2)" is taken as the name
  // POSITIVE.
  tree.fromTabLines({"TONE", "\tPOSITIVE (2)", "\t\tgood", "\tNEGATIVE", "PLAIN"});
  CodeRenames renames;
  const Codebook empty;
  // A dictionary category's code goes under the prefix "MOOD" plus its ancestors' names; a
  // top-level category ("plain", matched ignoring case) and an unknown one both get "MOOD" alone.
  EXPECT_EQ(NewCodeCategoryPath(tree, "POSITIVE", "MOOD", empty, renames), "MOOD\\TONE");
  EXPECT_EQ(NewCodeCategoryPath(tree, "plain", "MOOD", empty, renames), "MOOD");
  EXPECT_EQ(NewCodeCategoryPath(tree, "UNKNOWN", "MOOD", empty, renames), "MOOD");
  EXPECT_TRUE(renames.empty());
  // TONE is a code already: its categories go under TONE_1, also for later codes.
  const Codebook book = ParseCodebook({"[CODES]", "Other\t0", "\\TONE\t", "\\TONE_2\t"});
  EXPECT_EQ(NewCodeCategoryPath(tree, "POSITIVE", "MOOD", book, renames), "MOOD\\TONE_1");
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(NewCodeCategoryPath(tree, "NEGATIVE", "MOOD", book, renames), "MOOD\\TONE_1");
  // An ancestor that is a category of the codebook takes its place with its path.
  const Codebook placed = ParseCodebook({"[CODES]", "Feelings\t0", "\tTONE\t0"});
  CodeRenames none;
  // Feelings\TONE is already a category path in the codebook, so it replaces "MOOD\TONE", and
  // good's own category POSITIVE follows it.
  EXPECT_EQ(NewCodeCategoryPath(tree, "good", "MOOD", placed, none), "Feelings\\TONE\\POSITIVE");
}

TEST(Autocoding, ItemsDocumentsAndCodesThatCouldNotBeAdded) {
  const Codebook book = ParseCodebook({"[CODES]", "C\t0", "\\Red colour\t"});
  // "RED_COLOUR" matches the existing code "Red colour" with its underscore read as a blank and
  // case ignored; "A:B\C" loses its backslash in the item, and its ":" becomes "_" in the new code
  // name.
  const auto items = AutocodingItems({"RED_COLOUR", "A:B\\C"}, book);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].isNew);
  EXPECT_EQ(items[0].code, "Red colour");
  EXPECT_TRUE(items[1].isNew);
  EXPECT_EQ(items[1].item, "A:BC");
  EXPECT_EQ(items[1].code, "A_BC");

  std::vector<AutocodingItem> table{
      {"A", "CodeA", false, false}, {"B", "CodeB", false, false}, {"X", "CodeX", true, true}};
  auto doc = CodingDocument::FromStoredText("one two\nthree\n\nfour");
  AutocodingCounts counts;
  // Stands in for categorising a segment, returning "CATEGORY=count" entries; Z is not in the
  // table, and the other segments get nothing.
  const auto categories = [](const QString& s) -> QStringList {
    if (s == "one two") return {"B=2", "A=1", "Z=0"};
    if (s == "three") return {"X=1"};
    return {};
  };
  const int n = AutocodeDocument(
      *doc, false, categories, table, [](const QString& code) { return code; }, counts);
  // Two codings are made: A and B on "one two"; X's coding on "three" is skipped.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(counts.segments, 3);  // the empty paragraph is not examined
  EXPECT_EQ(counts.withCategory, 2);
  EXPECT_EQ(counts.codings, 2);
  EXPECT_EQ(counts.skipped, 1);  // X's code could not be added
  using Marks = std::vector<std::pair<QString, QString>>;
  // A and B mark the same segment; B starts one character later, so it reads "ne two", and CodeA
  // comes first although the categoriser lists B first.
  EXPECT_EQ(StoredBookmarks(QString::fromLatin1(TextDocumentToRtf(doc->document()))),
            Marks({{"CodeA", "one two"}, {"CodeB", "ne two"}}));
}

}  // namespace
}  // namespace vx
