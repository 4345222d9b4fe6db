// Document text: stored values to plain text, coded segments, PDF text.
// tests/fixtures/rtf/bookmarks.rtf was written by LibreOffice from
// tests/fixtures/rtf/source/bookmarks.fodt; its coded passages are:
//   Anger:1 "really furious about the delay", Joy:2 "the parcel came and I was glad",
//   Anger:3 "the invoice was wrong and I worried", Fear:4 "and I worried about money",
//   and "Intro" (not a code: no colon) "Interview with the client.".
// tests/fixtures/pdf/sample.pdf was written by LibreOffice from
// tests/fixtures/pdf/source/sample.fodt; locked.pdf is the same with an open password.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "platform/AnsiCodec.h"
#include "services/DocumentText.h"

namespace vx {
namespace {

QString u(const char16_t* s) { return QString::fromUtf16(s); }

// A stored RTF value as the data module hands it over: its bytes read as ANSI.
QString storedRtf() { return fromAnsi(test::readAll(test::fixture("rtf/bookmarks.rtf"))); }

const QString kWholeText =
    u(u"Interview with the client.\r\n"
      u"I was really furious about the delay but then the parcel came and I was glad.\r\n"
      u"Later the invoice was wrong and I worried about money all week.\r\n"
      u"Café naïve — “quoted” text.\r\n");

TEST(DocumentToPlainText, StoredForms) {
  EXPECT_EQ(DocumentToPlainText(storedRtf()), kWholeText);
  EXPECT_EQ(DocumentToPlainText("{\\RTF1 not rich}"), "{\\RTF1 not rich}");
  // RTF kept in a wide-character field may hold characters outside ANSI as they are.
  EXPECT_EQ(DocumentToPlainText(u(u"{\\rtf1 Жук? \\'e9 \U0001F600}")), u(u"Жук? é \U0001F600"));
  EXPECT_EQ(DocumentToPlainText(fromAnsi(QByteArray("\xEF\xBB\xBF"
                                                    "caf\xC3\xA9"))),
            u(u"café"));
  EXPECT_EQ(DocumentToPlainText("just text"), "just text");
  EXPECT_EQ(DocumentToPlainText(""), "");
}

TEST(Segments, MergeOverlappingAndTouching) {
  struct Row {
    const char* label;
    std::vector<TextSegment> in, out;
  };
  const std::vector<Row> rows = {
      {"overlap", {{10, 10}, {15, 25}}, {{10, 30}}},
      {"chain of three", {{15, 15}, {0, 10}, {5, 15}}, {{0, 30}}},
      {"touching", {{0, 5}, {5, 5}}, {{0, 10}}},
      {"apart", {{20, 1}, {0, 5}}, {{0, 5}, {20, 1}}},
      {"contained", {{0, 50}, {10, 5}, {60, 1}}, {{0, 50}, {60, 1}}},
      {"empty", {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    std::vector<TextSegment> s = r.in;
    MergeOverlappingSegments(s);
    ASSERT_EQ(s.size(), r.out.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      EXPECT_EQ(s[i].start, r.out[i].start);
      EXPECT_EQ(s[i].length, r.out[i].length);
    }
  }
  // The stored text form: start + 10000000, TAB, length.
  QStringList stored{"10000015\t25", "10000010\t10", "10000100\t1"};
  MergeOverlappingSegments(stored);
  EXPECT_EQ(stored, (QStringList{"10000010\t30", "10000100\t1"}));
}

TEST(Segments, CodeList) {
  SegmentSelection s;
  s.SetCodeList("[Anger];[Joy]");
  EXPECT_EQ(s.CodeList, ";Anger;Joy;");
  EXPECT_TRUE(s.Matches("Joy"));
  EXPECT_FALSE(s.Matches("joy"));  // case-sensitive
  EXPECT_FALSE(s.Matches("Ang"));
  EXPECT_FALSE(s.Matches(""));
  s.SetCodeList(";Fear;");
  EXPECT_EQ(s.CodeList, ";Fear;");
  s.SetCodeList("");
  EXPECT_FALSE(s.Matches(""));
}

TEST(Segments, SelectionOfCodedPassages) {
  struct Row {
    const char* label;
    QString codes;
    int included;
    QString expected;
  };
  const std::vector<Row> rows = {
      {"keep one code", "Anger", 0,
       "\r\nreally furious about the delay\r\nthe invoice was wrong and I worried"},
      {"keep overlapping codes once", "Anger;Fear", 0,
       "\r\nreally furious about the delay\r\nthe invoice was wrong and I worried about money"},
      {"remove", "Anger;Fear", 1,
       u(u"Interview with the client.\r\nI was  but then the parcel came and I was glad.\r\n"
         u"Later  all week.\r\nCafé naïve — “quoted” text.\r\n")},
      {"keep: no such code", "Sadness", 0, ""},
      // Former bug: removing the segments of a code that the document lacks emptied it.
      {"remove: no such code", "Sadness", 1, kWholeText},
      {"a bookmark without colon is no code", "Intro", 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    SegmentSelection s;
    s.SelectedCodes = true;
    s.Included = r.included;
    s.SetCodeList(r.codes);
    EXPECT_EQ(DocumentTextWithSelection(storedRtf(), s), r.expected);
  }
  SegmentSelection off;
  off.SetCodeList("Anger");
  EXPECT_EQ(DocumentTextWithSelection(storedRtf(), off), kWholeText);

  SegmentSelection on;
  on.SelectedCodes = true;
  on.SetCodeList("Anger");
  EXPECT_EQ(DocumentTextWithSelection("plain text has no codes", on), "");
  on.Included = 1;
  EXPECT_EQ(DocumentTextWithSelection("plain text has no codes", on), "plain text has no codes");
  EXPECT_EQ(DocumentTextWithSelection("", on), "");
}

class FakeCase : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return variable == "DOC" ? 15 : 1; }
  QString fieldAsString(const QString& variable) override {
    return variable == "DOC" ? storedRtf() : QString("plain value");
  }
};

TEST(Segments, GetDocumentTextUsesTheProgramSelectionAndLeavesTheValue) {
  FakeCase source;
  SegmentSelection& s = segmentSelection();
  const SegmentSelection saved = s;
  s = SegmentSelection{};
  EXPECT_EQ(GetDocumentText(source, "DOC"), kWholeText);
  EXPECT_EQ(GetDocumentText(source, "NAME"), "plain value");
  s.SelectedCodes = true;
  s.SetCodeList("Joy");
  EXPECT_EQ(GetDocumentText(source, "DOC"), "\r\nthe parcel came and I was glad");
  EXPECT_EQ(GetTableDocumentText(source, "DOC"), "\r\nthe parcel came and I was glad");
  EXPECT_EQ(GetDocumentText(source, "NAME"), "plain value");  // not a document
  s.Included = 1;
  GetDocumentText(source, "DOC");
  EXPECT_EQ(source.fieldAsString("DOC"), storedRtf());  // the stored value is never touched
  s = saved;
}

TEST(PdfText, SampleDocument) {
  EXPECT_EQ(ExtractPdfText(test::fixture("pdf/sample.pdf")),
            u(u"Annual report of the garden club.\r\n"
              u"Members: 42, visitors: 17.\r\n"
              u"Café naïve — “quoted”.\r\n"
              u"Second page text.\r\n"));
}

TEST(PdfText, NamesWithBlanksQuotesAndDollar) {
  const QString dir = test::freshFolder("pdf names");
  const QString name = dir + "/a \"b\" $HOME 'c'.pdf";
  ASSERT_TRUE(QFile::copy(test::fixture("pdf/sample.pdf"), name));
  EXPECT_TRUE(ExtractPdfText(name).startsWith("Annual report"));
}

TEST(PdfText, FailuresGiveTheErrorLine) {
  const QString dir = test::freshFolder("pdf failures");
  // Former bug: a "pdf.txt" left by an earlier extraction was read as the new PDF's text.
  test::writeAll(dir + "/pdf.txt", "stale text of another document");
  test::writeAll(dir + "/broken.pdf", "%PDF-1.4 truncated");
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir);
  EXPECT_EQ(ExtractPdfText(dir + "/broken.pdf"), "ERROR! Cannot import broken.pdf\r\n");
  QDir::setCurrent(previous);
  EXPECT_EQ(ExtractPdfText(dir + "/missing.pdf"), "ERROR! Cannot import missing.pdf\r\n");
  EXPECT_EQ(ExtractPdfText(test::fixture("pdf/locked.pdf")), "ERROR! Cannot import locked.pdf\r\n");
}

}  // namespace
}  // namespace vx
