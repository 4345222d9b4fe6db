/*
 * Tests the readers that turn packaged documents into text: EPUB books, HTML pages and web
 * archives through the RTF binding, XPS fixed documents, pptx slide decks, and office files
 * converted by an external soffice process. Most inputs are zip archives that writeZip builds on
 * the spot, and a few are fixtures. Each input goes either to its own reader or to
 * LoadDocumentFile, which chooses a reader from the file. The conversion tests put a shell-script
 * soffice first on PATH. That script logs each run's arguments, so a test can count the runs and
 * inspect the command line. Each test holds a ScopedInteraction so that it can check the messages
 * shown to the user.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTextDocument>
#include <QThread>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "import/DocumentLoader.h"
#include "import/HtmlToRtf.h"
#include "import/PackageReaders.h"
#include "services/OfficeConverter.h"
#include "services/UserInteraction.h"

using namespace vx;

namespace {

// Builds a zip at path with one entry per (name, content) pair, in the given order, and replaces
// any file already there. zip_source_buffer gets freeflag 0, so libzip reads the bytes straight
// from members without taking them over. Those bytes must therefore stay alive until zip_close,
// which is when the archive is written. A failed ASSERT here returns from this helper only, not
// from the calling test.
void writeZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& members) {
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(za);
  for (const auto& [name, content] : members) {
    zip_source_t* src = zip_source_buffer(za, content.constData(), zip_uint64_t(content.size()), 0);
    ASSERT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8), 0) << name.constData();
  }
  ASSERT_EQ(zip_close(za), 0);
}

// The META-INF/container.xml that points a reader at the package document. %1 is a literal
// placeholder that container() replaces; it is not a QString argument.
const QByteArray kContainer =
    "<?xml version=\"1.0\"?><container version=\"1.0\" "
    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
    "<rootfile full-path=\"%1\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles></container>";

// The replace works on a copy, so kContainer itself is left unchanged. For example,
// container("content.opf") gives a rootfile whose full-path is content.opf.
QByteArray container(const char* opf) { return QByteArray(kContainer).replace("%1", opf); }

// The declaration comes first, so an XML declaration that names an encoding tells the reader how
// to decode the body bytes. An empty declaration gives a page with none.
QByteArray xhtml(const QByteArray& declaration, const QByteArray& body) {
  return declaration +
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
         "<body><p>" +
         body + "</p></body></html>";
}

// Twelve Chinese words in BIG5 (Python: text.encode("big5")), said three times.
const QByteArray kBig5 = QByteArray(
    "\xB2\xC4\xA4\x40\xB3\xB9\x20\xA4\xD1\xAE\xF0\xAB\xDC\xA6\x6E\xA1\x41\xA7\xDA\xAD\xCC\xA5\x68"
    "\xA4\xBD\xB6\xE9\xB4\xB2\xA8\x42\xA1\x43\xAB\xC4\xA4\x6C\xAD\xCC\xA6\x62\xAF\xF3\xA6\x61\xA4"
    "\x57\xAA\xB1\xAD\x41\xA1\x41\xA6\xD1\xA4\x48\xAD\xCC\xA7\xA4\xA6\x62\xAA\xF8\xB4\xC8\xA4\x57"
    "\xB2\xE1\xA4\xD1\xA1\x43\xB3\x6F\xAC\x4F\xA4\x40\xAD\xD3\xAC\xFC\xA6\x6E\xAA\xBA\xA4\x55\xA4"
    "\xC8\xA1\x43");
// The expected decoding of one copy of kBig5. The EPUB test expects this text three times because
// that chapter holds kBig5.repeated(3).
const QString kChinese = QString::fromUtf8(
    "第一章 "
    "天氣很好，我們去公園散步。孩子們在草地上玩耍，老人們坐在長椅上聊天。這是一個美好的下午。");

}  // namespace

TEST(EpubBook, ChaptersInSpineOrderWithTheirOwnCharacterSets) {
  test::ScopedInteraction ui;
  const QString dir = test::freshFolder("epub");
  // The spine order c3, out, c1, abs, c2 differs from the manifest order. Two hrefs leave the
  // package folder: "out" climbs above OEBPS and "abs" is absolute. The href of c2 is
  // percent-encoded, while its zip entry has a real space.
  const QByteArray opf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\">"
      "<manifest>"
      "<item id=\"c1\" href=\"Text/one.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"c2\" href=\"Text/two%20big5.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"c3\" href=\"three.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"out\" href=\"../outside.xhtml\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"abs\" href=\"/etc/passwd\" media-type=\"application/xhtml+xml\"/>"
      "</manifest><spine><itemref idref=\"c3\"/><itemref idref=\"out\"/><itemref idref=\"c1\"/>"
      "<itemref idref=\"abs\"/><itemref idref=\"c2\"/></spine></package>";
  // The zip also holds entries named outside.xhtml and ../outside.xhtml. The expected text
  // contains neither, which shows that the refused hrefs are not read from them.
  writeZip(dir + "/book.epub",
           {{"mimetype", "application/epub+zip"},
            {"META-INF/container.xml", container("OEBPS/content.opf")},
            {"OEBPS/content.opf", opf},
            {"OEBPS/Text/one.xhtml",
             xhtml("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "Caf\xE9 na\xEFve")},
            {"OEBPS/Text/two big5.xhtml",
             xhtml("<?xml version=\"1.0\" encoding=\"big5\"?>", kBig5.repeated(3))},
            {"OEBPS/three.xhtml", xhtml("", "Chapter three <b>first</b>")},
            {"outside.xhtml", xhtml("", "never read")},
            {"../outside.xhtml", xhtml("", "never read either")}});
  TEpubBook book;
  QTextDocument buffer;
  EXPECT_TRUE(book.OpenEpub(dir + "/book.epub", buffer).isEmpty());
  // manifestList holds the chapters actually read, in spine order, as paths inside the zip. Each
  // href is resolved against OEBPS, the folder of the OPF, and %20 becomes a space.
  EXPECT_EQ(book.manifestList(), QStringList({"OEBPS/three.xhtml", "OEBPS/Text/one.xhtml",
                                              "OEBPS/Text/two big5.xhtml"}));
  // Refused hrefs are listed as written in the OPF, in spine order.
  EXPECT_EQ(book.refused(), QStringList({"../outside.xhtml", "/etc/passwd"}));
  // Each chapter is decoded with its own declared charset, and bold markup contributes only its
  // text. Chapters are joined by a newline, with none after the last.
  EXPECT_EQ(buffer.toPlainText(), QString::fromUtf8("Chapter three first\nCafé naïve\n") +
                                      kChinese + kChinese + kChinese);

  // The package document at the root; the loader takes the book by its extension.
  writeZip(dir + "/flat.EPUB", {{"META-INF/container.xml", container("content.opf")},
                                {"content.opf",
                                 "<package><manifest><item id=\"a\" href=\"a.html\"/></manifest>"
                                 "<spine><itemref idref=\"a\"/></spine></package>"},
                                {"a.html", "<html><body><p>Only chapter</p></body></html>"}});
  // The extension is matched regardless of case. The OPF here has no namespace and its item has no
  // media-type, yet the .html chapter is still read.
  EXPECT_TRUE(LoadDocumentFile(buffer, dir + "/flat.EPUB", true));
  EXPECT_EQ(buffer.toPlainText(), "Only chapter");

  // Not a book: nothing read; no container: the reason reaches the loader.
  buffer.setPlainText("kept");
  // This file has the same content as flat.EPUB under a .zip name. The buffer keeps "kept", so
  // OpenEpub writes nothing into it when the file is not taken as a book.
  QFile::copy(dir + "/flat.EPUB", dir + "/flat.zip");
  book.OpenEpub(dir + "/flat.zip", buffer);
  EXPECT_EQ(buffer.toPlainText(), "kept");
  writeZip(dir + "/bare.epub", {{"a.html", "<p>x</p>"}});
  // A zip without META-INF/container.xml makes the loader throw std::runtime_error rather than
  // return false.
  EXPECT_THROW(LoadDocumentFile(buffer, dir + "/bare.epub", true), std::runtime_error);
}

TEST(EpubBook, HtmlToRichTextBinding) {
  test::ScopedInteraction ui;
  const QString dir = test::freshFolder("html2rtf");
  // DecodeHtmlBytes follows the meta charset: the six windows-1251 bytes come back as Cyrillic,
  // and the markup is kept verbatim.
  EXPECT_EQ(DecodeHtmlBytes("<meta charset=\"windows-1251\"><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>"),
            QString::fromUtf8("<meta charset=\"windows-1251\"><p>Привет</p>"));
  test::writeAll(dir + "/page.htm", "<html><body><p>Hello <b>there</b></p></body></html>");
  // htrOk is the success code, and the file written starts with an RTF header.
  EXPECT_EQ(HtmlFileToRtf(dir + "/page.htm", dir + "/page.rtf", -1), htrOk);
  EXPECT_TRUE(test::readAll(dir + "/page.rtf").startsWith("{\\rtf1"));
  // Converts markup held in memory; the italics come out as an \i control word.
  EXPECT_TRUE(HtmlToRtfString("<p>x <i>y</i></p>", {}, -1).contains("\\i"));
  // A missing input gives htrCannotCreateHtml and also leaves one user message, which the next
  // line checks.
  EXPECT_EQ(HtmlFileToRtf(dir + "/missing.htm", dir + "/m.rtf", -1), htrCannotCreateHtml);
  EXPECT_EQ(ui->texts("message"), QStringList({"Can't create HTML file"}));
  // A code with no text of its own, such as 9, maps to the generic text.
  EXPECT_EQ(HtmlToRtfResultText(9), "Unknown Error");

  // A web archive: its HTML part, quoted-printable in windows-1252, after a plain-text part.
  test::writeAll(dir + "/saved.mht",
                 "From: <Saved>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
                 "\tboundary=\"b1\"; type=\"text/html\"\r\n\r\n--b1\r\n"
                 "Content-Type: text/plain\r\n\r\nnot this\r\n--b1\r\n"
                 "Content-Type: text/html; charset=\"windows-1252\"\r\n"
                 "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                 "<html><body><p>Caf=E9 <b>au</b> l=\r\nait</p></body></html>\r\n--b1--\r\n");
  QTextDocument buffer;
  EXPECT_TRUE(LoadDocumentFile(buffer, dir + "/saved.mht", true));
  EXPECT_EQ(buffer.toPlainText().trimmed(), QString::fromUtf8("Café au lait"));
  // A web archive without an HTML part is an error for the loader, not an empty document.
  test::writeAll(dir + "/empty.mhtml", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx");
  EXPECT_THROW(LoadDocumentFile(buffer, dir + "/empty.mhtml", true), std::runtime_error);
}

namespace {

// One XPS page: each line a glyph run on its own baseline.
QByteArray xpsPage(const QStringList& lines) {
  // The page size is fixed; only the glyph runs vary between pages.
  QByteArray page =
      "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" "
      "Height=\"1056\"><Canvas>";
  int y = 40;
  int n = 0;
  // Glyph runs are named g1, g2 and so on in line order, which is the naming the structure
  // fragments refer to. The baseline starts at 60 and each line is 20 below the last, so three
  // lines sit at 60, 80 and 100.
  for (const QString& line : lines) {
    page += QStringLiteral(
                "<Glyphs Name=\"g%1\" OriginX=\"40\" OriginY=\"%2\" FontRenderingEmSize=\"12\" "
                "UnicodeString=\"%3\"/>")
                .arg(++n)
                .arg(y += 20)
                .arg(line)
                .toUtf8();
  }
  return page + "</Canvas></FixedPage>";
}

// Each page gets its own body line, so only the header and footer repeat. There are six entries,
// so xpsDocument accepts at most six pages.
const QString kBodies[] = {"Roses grow here", "Tulips bloom", "Lilies wait",
                           "Daisies stay",    "Orchids rest", "Poppies fade"};

// A document of `pages` pages, each with a running header, a body line and "Page n of m".
std::vector<std::pair<QByteArray, QByteArray>> xpsDocument(int pages) {
  // The sequence part sits at the root and points to one fixed document. That document lists
  // Pages/n.fpage relative to its own folder.
  std::vector<std::pair<QByteArray, QByteArray>> m = {
      {"FixedDocSeq.fdseq",
       "<FixedDocumentSequence xmlns=\"http://schemas.microsoft.com/xps/2005/06\">"
       "<DocumentReference Source=\"/Documents/1/FixedDoc.fdoc\"/></FixedDocumentSequence>"}};
  QByteArray doc = "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\">";
  for (int p = 1; p <= pages; ++p) {
    doc += QStringLiteral("<PageContent Source=\"Pages/%1.fpage\"/>").arg(p).toUtf8();
    // Each page has three lines in order: the "Annual Report" header, its body line, and the "Page
    // n of m" footer. So g1, g2 and g3 are the header, body and footer.
    m.emplace_back(QStringLiteral("Documents/1/Pages/%1.fpage").arg(p).toUtf8(),
                   xpsPage({"Annual Report", kBodies[p - 1],
                            QStringLiteral("Page %1 of %2").arg(p).arg(pages)}));
  }
  // The document part is added after the pages, so the pages are found through its references, not
  // by zip order.
  m.emplace_back("Documents/1/FixedDoc.fdoc", doc + "</FixedDocument>");
  return m;
}

}  // namespace

TEST(XpsDocument, RunningLinesGoOnlyWhenEnoughPagesRepeatThem) {
  test::ScopedInteraction ui;
  const QString dir = test::freshFolder("xps");
  writeZip(dir + "/six.xps", xpsDocument(6));
  writeZip(dir + "/three.xps", xpsDocument(3));
  // With six pages, the repeated header and the footers, which differ only in their numbers, are
  // dropped. Only the body lines remain, joined by CRLF.
  EXPECT_EQ(ExtractXpsText(dir + "/six.xps"),
            "Roses grow here\r\nTulips bloom\r\nLilies wait\r\nDaisies stay\r\nOrchids rest\r\n"
            "Poppies fade");
  // With three pages every line is kept, so the number of repeating pages needed to drop a line is
  // above three and at most six.
  EXPECT_EQ(ExtractXpsText(dir + "/three.xps"),
            "Annual Report\r\nRoses grow here\r\nPage 1 of 3\r\nAnnual Report\r\nTulips bloom\r\n"
            "Page 2 of 3\r\nAnnual Report\r\nLilies wait\r\nPage 3 of 3");
  QFile::copy(dir + "/six.xps", dir + "/six.zip");
  // ExtractXpsText returns an empty string for the same content under a .zip name.
  EXPECT_EQ(ExtractXpsText(dir + "/six.zip"), "");

  // Structure for the first page only: its header fragment is left out and its reading order
  // followed; the second page, without a fragment, is read without structure.
  auto m = xpsDocument(2);
  // This fragment marks g1 as Header and lists g3 before g2 as Content. So on page 1 the header is
  // dropped and the footer comes before the body.
  m.emplace_back("Documents/1/Structure/Fragments/1.frag",
                 "<FixedPage.FixedPageStructure xmlns=\"x\">"
                 "<StoryFragment FragmentType=\"Header\"><ParagraphStructure>"
                 "<NamedElement NameReference=\"g1\"/></ParagraphStructure></StoryFragment>"
                 "<StoryFragment FragmentType=\"Content\"><ParagraphStructure>"
                 "<NamedElement NameReference=\"g3\"/><NamedElement NameReference=\"g2\"/>"
                 "</ParagraphStructure></StoryFragment></FixedPage.FixedPageStructure>");
  writeZip(dir + "/structured.xps", m);
  QTextDocument buffer;
  EXPECT_TRUE(LoadDocumentFile(buffer, dir + "/structured.xps", true));
  // Page 1's footer and body are joined with no separator, in fragment order. Page 2 keeps its
  // header and footer, because two pages are too few for removal.
  EXPECT_EQ(buffer.toPlainText(),
            "Page 1 of 2Roses grow here\nAnnual Report\nTulips bloom\nPage 2 of 2");

  // LineShape replaces the numbers with {#} and drops the spaces and dashes next to them. So
  // footers from different pages share one shape, and "1.2" counts as a single number.
  EXPECT_EQ(LineShape("Page 12 of 30"), "Page{#}of{#}");
  EXPECT_EQ(LineShape("- 3 -"), "{#}");
  EXPECT_EQ(LineShape("v1.2 draft"), "v{#}draft");
}

// slides.pptx was written by LibreOffice from slides.fodp with its slide list reordered
// (tests/fixtures/documents/make_documents.sh).
TEST(PowerPointSlides, SlideListOrderTextFramesAndNotes) {
  test::ScopedInteraction ui;
  QTextDocument buffer;
  buffer.setPlainText("old");
  EXPECT_TRUE(LoadDocumentFile(buffer, test::fixture("documents/slides.pptx"), true));
  // Slides follow the presentation's slide list, each text frame gives a line, and form feeds
  // separate the slides. The loaded text replaces the earlier "old", and the speaker note is
  // included.
  EXPECT_EQ(buffer.toPlainText(),
            "Budget\n\fGarden club\nRoses first\nTulips second\nSpeaker note one\n\f\f");
  // Passing false leaves out the speaker note; all other text stays the same.
  ImportPowerPointSlides(test::fixture("documents/slides.pptx"), buffer, false);
  EXPECT_EQ(buffer.toPlainText(), "Budget\n\fGarden club\nRoses first\nTulips second\n\f\f");
}

namespace {

// A fake `soffice` first on PATH: it logs its arguments (one per line, then "--end--"), runs
// `body`, and nothing else of LibreOffice is reachable.
class FakeOffice {
 public:
  // Writes a shell script named soffice into a fresh folder and sets PATH to that folder alone.
  // The script resets its own PATH so that its body can use basename, sleep and printf. It appends
  // its arguments and then --end-- to the log before running body, so even a run that hangs in
  // body is logged.
  explicit FakeOffice(const QByteArray& body)
      : dir_(test::freshFolder("fake-office")),
        path_(("/no-such-folder:" + dir_).toUtf8()),
        env_("PATH", nullptr) {
    const QByteArray script =
        "#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do echo \"$a\"; "
        "done >> '" +
        log().toUtf8() + "'\necho --end-- >> '" + log().toUtf8() + "'\n" + body + "\n";
    test::writeAll(dir_ + "/soffice", script);
    // The converter starts the script by name, so the script must be executable; owner-only
    // permissions are enough.
    QFile::setPermissions(dir_ + "/soffice",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("PATH", dir_.toUtf8().constData(), 1);
  }
  QString log() const { return dir_ + "/log"; }
  // Splits the log at each --end-- line, giving one string per run with its arguments on separate
  // lines. Before any run there is no log text and so no runs.
  QStringList runs() const {
    return QString::fromUtf8(test::readAll(log())).split("--end--\n", Qt::SkipEmptyParts);
  }
  QString dir() const { return dir_; }

 private:
  QString dir_;
  QByteArray path_;
  test::ScopedEnv env_;
};

// Writes "{\rtf1 converted <name>}" for every input after the options.
const QByteArray kConvertingBody =
    "out=''; prev=''\n"
    "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; done\n"
    "for a in \"$@\"; do case \"$a\" in */in/*) b=$(basename \"$a\"); "
    "printf '{\\\\rtf1 converted %s}' \"$b\" > \"$out/${b%.*}.rtf\";; esac; done";

// Prefixes the eight fixed bytes that these tests' .doc and .wps files start with. fake.doc lacks
// them and is refused as not matching its extension.
QByteArray oleFile(const QByteArray& rest) {
  return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + rest;
}

}  // namespace

TEST(OfficeConversion, OneRunPerBatchPrivateCopiesAndProfile) {
  test::ScopedInteraction ui;
  FakeOffice office(kConvertingBody);
  const QString dir = test::freshFolder("convert");
  // This name begins with a dash and contains a space, so it would read as an option on a command
  // line.
  test::writeAll(dir + "/-rf first.doc", oleFile("one"));
  test::writeAll(dir + "/second.DOC", oleFile("two"));
  test::writeAll(dir + "/fake.doc", "plain text pretending");
  // The .wpd has its own leading bytes and is accepted, as its output shows.
  test::writeAll(dir + "/old.wpd", "\xFFWPC rest");
  OfficeConverter converter;
  // One Convert call for four files starts soffice once, for the three accepted files. The
  // mismatched file gets an error instead.
  const auto results = converter.Convert(
      {dir + "/-rf first.doc", dir + "/second.DOC", dir + "/fake.doc", dir + "/old.wpd"}, "rtf");
  ASSERT_EQ(results.size(), 4u);
  ASSERT_EQ(office.runs().size(), 1);
  const QStringList args = office.runs().front().split('\n', Qt::SkipEmptyParts);
  // Fixed options come first, then a UserInstallation URL for the program's own profile, then
  // --convert-to rtf.
  EXPECT_EQ(args.mid(0, 5),
            QStringList({"--headless", "--norestore", "--nologo", "--nodefault", "--nolockcheck"}));
  EXPECT_TRUE(args[5].startsWith("-env:UserInstallation=file:///")) << args[5].toStdString();
  EXPECT_EQ(args.mid(6, 2), QStringList({"--convert-to", "rtf"}));
  // The user's names never reach the command line.
  EXPECT_EQ(args.size(), 13);
  // Arguments 8 and 9 must be --outdir and its folder, because the script finds its output folder
  // there. Arguments 10 to 12 are the three private copies, so fake.doc never reached soffice.
  for (const QString& a : args.mid(10)) EXPECT_TRUE(a.contains("/in/f0000")) << a.toStdString();
  // ProfileFolder holds the profile the converter passes to soffice. Its registry file fixes
  // MacroSecurityLevel with a fuse operation.
  EXPECT_TRUE(test::readAll(OfficeConverter::ProfileFolder() + "/user/registrymodifications.xcu")
                  .contains("<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3"));
  // The copies are numbered by their position in the input list, f00001 to f00004. Number 3
  // belongs to fake.doc, which produced no output.
  EXPECT_EQ(test::readAll(results[0].output), "{\\rtf1 converted f00001.doc}");
  EXPECT_EQ(test::readAll(results[1].output), "{\\rtf1 converted f00002.doc}");
  EXPECT_EQ(results[2].error, "The file's content does not match its extension.");
  EXPECT_EQ(test::readAll(results[3].output), "{\\rtf1 converted f00004.wpd}");
  // Outputs are not written next to the user's files.
  EXPECT_FALSE(QFile::exists(dir + "/-rf first.rtf"));

  // Through the loader: the converted RTF is the document.
  QTextDocument buffer;
  // A single-file load starts a second run, and its copy is numbered f00001 again.
  EXPECT_TRUE(LoadDocumentFile(buffer, dir + "/second.DOC", true));
  EXPECT_EQ(buffer.toPlainText(), "converted f00001.doc");
  ASSERT_EQ(office.runs().size(), 2);

  // A list of files is converted ahead in one run, and the loader takes those results.
  {
    // OfficeBatch converts its list in one run when it is constructed. While the batch lives, the
    // loader takes its prepared output without starting soffice, and the refused fake.doc still
    // throws.
    const OfficeBatch batch({dir + "/-rf first.doc", dir + "/fake.doc", dir + "/second.DOC"});
    ASSERT_EQ(office.runs().size(), 3);
    EXPECT_TRUE(LoadDocumentFile(buffer, dir + "/second.DOC", true));
    EXPECT_EQ(buffer.toPlainText(), "converted f00002.doc");
    EXPECT_THROW(LoadDocumentFile(buffer, dir + "/fake.doc", true), std::runtime_error);
    EXPECT_EQ(office.runs().size(), 3);
  }
  // Once the batch is destroyed, no prepared conversion remains for its files.
  EXPECT_EQ(PreparedConversion(dir + "/second.DOC"), nullptr);
}

TEST(OfficeConversion, RefusalsFailuresTimeOutAndMissingProgram) {
  test::ScopedInteraction ui;
  const QString dir = test::freshFolder("convert-bad");
  test::writeAll(dir + "/works.wps", oleFile("x"));
  test::writeAll(dir + "/letter.doc", oleFile("x"));
  {
    FakeOffice office(kConvertingBody);
    // Of the failures below, only this call, whose last argument is true, leaves a user message,
    // as checked further down.
    EXPECT_FALSE(ConvertWithWordAutomation(dir + "/works.wps", "", false, true));
    EXPECT_EQ(LastWordError(), "File " + dir + "/works.wps is not supported.");
    EXPECT_FALSE(ConvertWithWordAutomation(dir + "/gone.doc", "", false, false));
    EXPECT_EQ(LastWordError(), "File " + dir + "/gone.doc does not exist.");
    test::writeAll(dir + "/target.rtf", "mine");
    // An existing target is left as it is: the call fails, the file keeps "mine", and soffice is
    // not started.
    EXPECT_FALSE(ConvertWithWordAutomation(dir + "/letter.doc", dir + "/target.rtf", false, false));
    EXPECT_EQ(test::readAll(dir + "/target.rtf"), "mine");
    EXPECT_TRUE(office.runs().isEmpty());
    // With an empty target, the output goes next to the input under the .rtf extension.
    EXPECT_TRUE(ConvertWithWordAutomation(dir + "/letter.doc", "", false, false));
    EXPECT_EQ(test::readAll(dir + "/letter.rtf"), "{\\rtf1 converted f00001.doc}");
    EXPECT_EQ(ui->texts("message"), QStringList({"File " + dir + "/works.wps is not supported."}));
    QTextDocument buffer;
    // The loader refuses the .wps file too, by throwing.
    EXPECT_THROW(LoadDocumentFile(buffer, dir + "/works.wps", true), std::runtime_error);
  }
  {
    // Another instance of the program is converting with the same profile: wait, then give up.
    FakeOffice office(kConvertingBody);
    // This process holds vx-conversion.lock in the profile folder. ConvertOne waits up to its 100
    // ms timeout, then returns an empty path without starting soffice.
    QLockFile other(OfficeConverter::ProfileFolder() + "/vx-conversion.lock");
    ASSERT_TRUE(other.tryLock(0));
    OfficeConverter converter;
    converter.setTimeoutMs(100);
    QString error;
    EXPECT_EQ(converter.ConvertOne(dir + "/letter.doc", "rtf", &error), "");
    EXPECT_EQ(error, "LibreOffice is busy with another conversion.");
    EXPECT_TRUE(office.runs().isEmpty());
  }
  {
    // Exit code 0 and no output: a failure.
    FakeOffice office("exit 0");
    QString error;
    // The script exits with 0 but writes no file, and ConvertOne still reports a failure.
    EXPECT_EQ(OfficeConverter().ConvertOne(dir + "/letter.doc", "rtf", &error), "");
    EXPECT_EQ(error, "LibreOffice could not convert the file.");
  }
  {
    // A converter that hangs is killed with what it started.
    FakeOffice office("sleep 300 & echo $! > '" + (dir + "/child").toUtf8() + "'\nwait");
    OfficeConverter converter;
    converter.setTimeoutMs(300);
    QString error;
    EXPECT_EQ(converter.ConvertOne(dir + "/letter.doc", "rtf", &error), "");
    // The message gives the timeout in seconds: 300 ms appears as 0.3 s.
    EXPECT_TRUE(error.contains("did not finish within 0.3 s")) << error.toStdString();
    const int child = test::readAll(dir + "/child").trimmed().toInt();
    ASSERT_GT(child, 0);
    // Gone, or a zombie waiting for the system to reap it.
    const auto alive = [child] {
      const QByteArray stat = test::readAll(QStringLiteral("/proc/%1/stat").arg(child));
      // The process state follows the ")" that closes the command name; lastIndexOf copes with a
      // name that contains parentheses itself. An empty stat, meaning the process has been reaped,
      // and state Z both count as not alive.
      return !stat.isEmpty() && stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
    };
    // Polls up to 100 times at 50 ms intervals, about five seconds, to give the kill time to take
    // effect.
    for (int i = 0; i < 100 && alive(); ++i) QThread::msleep(50);
    EXPECT_FALSE(alive());
  }
  {
    FakeOffice office("");
    // PATH now names an empty folder, so no soffice can be found.
    setenv("PATH", test::freshFolder("empty-path").toUtf8().constData(), 1);
    EXPECT_FALSE(OfficeConverter::IsInstalled());
    ui->clear();
    QTextDocument buffer;
    // The same file is loaded twice, and each load throws with the not-installed reason.
    for (const char* f : {"/letter.doc", "/letter.doc"}) {
      try {
        LoadDocumentFile(buffer, dir + f, true);
        ADD_FAILURE();
      } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("LibreOffice is not installed"));
      }
    }
    // Told once per run, whatever the number of files.
    EXPECT_LE(ui->texts("message").size(), 1);
  }
}

// letter.doc was written by LibreOffice from letter.fodt (make_documents.sh).
TEST(OfficeConversion, RealLibreOfficeReadsWordFiles) {
  // Needs a real soffice; without one the test is skipped rather than failed.
  if (!OfficeConverter::IsInstalled()) GTEST_SKIP() << "LibreOffice is not installed";
  test::ScopedInteraction ui;
  QTextDocument buffer;
  EXPECT_TRUE(LoadDocumentFile(buffer, test::fixture("documents/letter.doc"), true));
  EXPECT_EQ(buffer.toPlainText().trimmed(),
            QString::fromUtf8("Dear reader, thank you.\nZo\u00eb wrote a second paragraph."));
}
