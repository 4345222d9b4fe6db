/*
 * Checks how documents load into a QTextDocument. It covers the kind chosen from a file's
 * extension, the text and bold runs each kind yields, the reasons thrown for damaged files, the
 * stop flag, declared character sets, and which pictures a saved web page may pull in. Each test
 * writes its files into a fresh folder, copied from fixtures or built from literal bytes. It then
 * walks a table of expected results, so a failure names its file through SCOPED_TRACE or a
 * streamed message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "import/DocumentLoader.h"
#include "services/UserInteraction.h"

using namespace vx;

namespace {

// The words of the buffer written in bold, joined by blanks.
QString boldText(const QTextDocument& doc) {
  QStringList out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().fontWeight() >= QFont::Bold) out << it.fragment().text();
  return out.join(u' ');
}

}  // namespace

// letter.odt and letter.docx were written by LibreOffice from letter.fodt
// (tests/fixtures/documents/make_documents.sh); sample.pdf from tests/fixtures/pdf/source.
TEST(DocumentLoader, EachKindByItsOwnExtension) {
  test::ScopedInteraction ui;
  const QString dir = test::freshFolder("loader");
  // The folder name carries ".txt", so the PDF row shows the kind comes from the file's own
  // extension, not from anything earlier in the path.
  QDir(dir).mkpath("My.txt files");
  QFile::copy(test::fixture("pdf/sample.pdf"), dir + "/My.txt files/report.pdf");
  QFile::copy(test::fixture("documents/letter.odt"), dir + "/letter.odt");
  QFile::copy(test::fixture("documents/letter.docx"), dir + "/letter.docx");
  // RTF content under a last extension of .txt: the row expects Text, the raw RTF as plain
  // characters and the CR LF turned into a single line break.
  test::writeAll(dir + "/notes.rtf.txt", "{\\rtf1 plain}\r\nsecond line");
  // An upper-case .DOC holding RTF content is expected to be read as Rtf, with its bold run kept.
  test::writeAll(dir + "/old.DOC", "{\\rtf1\\ansi Hello {\\b bold} world}");
  // The contents do not matter here: the row expects the Image kind from .jpg and a load that
  // returns false rather than throwing.
  test::writeAll(dir + "/photo.jpg", "\xFF\xD8\xFF\xE0 not really");
  // The page declares windows-1252, so its single byte after "Caf" must come out as the é in the
  // row, and the script's output must not appear in the text.
  test::writeAll(dir + "/page.html",
                 "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                 "charset=windows-1252\"></head><body><p>Caf\xE9 <b>strong</b></p>"
                 "<script>document.write('never')</script></body></html>");
  const QString letter =
      QString::fromUtf8("Dear reader, thank you.\nZo\u00eb wrote a second paragraph.");
  struct Row {
    const char* file;
    DocumentKind kind;
    bool loaded;
    QString text;
    QString bold;
  };
  const Row rows[] = {
      {"notes.rtf.txt", DocumentKind::Text, true, "{\\rtf1 plain}\nsecond line", ""},
      {"My.txt files/report.pdf", DocumentKind::Pdf, true,
       QString::fromUtf8("Annual report of the garden club.\nMembers: 42, visitors: 17.\n"
                         "Caf\u00e9 na\u00efve \u2014 \u201cquoted\u201d.\nSecond page text."),
       ""},
      {"old.DOC", DocumentKind::Rtf, true, "Hello bold world", "bold"},
      {"photo.jpg", DocumentKind::Image, false, "", ""},
      {"letter.odt", DocumentKind::Odt, true, letter, "reader"},
      {"letter.docx", DocumentKind::Docx, true, letter, "reader"},
      {"page.html", DocumentKind::Html, true, QString::fromUtf8("Caf\u00e9 strong"), "strong"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const QString path = dir + '/' + row.file;
    EXPECT_EQ(DocumentKindOf(path), row.kind);
    QTextDocument buffer;
    // Seeded with text so every row also proves that a load replaces what was there; the picture
    // row expects an empty buffer even though its load fails.
    buffer.setPlainText("left over from the last file");
    EXPECT_EQ(LoadDocumentFile(buffer, path, true), row.loaded);
    EXPECT_EQ(buffer.toPlainText().trimmed(), row.text);
    EXPECT_EQ(boldText(buffer), row.bold);
  }
}

// Each damaged or absent file must throw std::runtime_error whose message contains the row's
// phrase; missing.txt is never written, so it covers a file that is not there.
TEST(DocumentLoader, DamagedFilesThrowTheirReasonAndStopIsHonoured) {
  test::ScopedInteraction ui;
  const QString dir = test::freshFolder("loader-bad");
  const QByteArray docx = test::readAll(test::fixture("documents/letter.docx"));
  test::writeAll(dir + "/cut.docx", docx.left(docx.size() / 2));
  test::writeAll(dir + "/broken.pdf", "%PDF-1.4 truncated");
  test::writeAll(dir + "/old.wri", "not a Write file");
  QFile::copy(test::fixture("pdf/locked.pdf"), dir + "/locked.pdf");
  struct Row {
    const char* file;
    const char* reason;
  };
  const Row rows[] = {{"cut.docx", "damaged"},
                      {"broken.pdf", "not a readable PDF"},
                      {"locked.pdf", "password"},
                      {"old.wri", "does not match its extension"},
                      {"missing.txt", "cannot be read"}};
  for (const Row& row : rows) {
    QTextDocument buffer;
    QString why;
    try {
      LoadDocumentFile(buffer, dir + '/' + row.file, true);
    } catch (const std::runtime_error& e) {
      why = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(why.contains(row.reason)) << row.file << ": " << why.toStdString();
  }
  // stopFlag() is assigned through a reference the loader reads: while it is set, even a good PDF
  // returns false and leaves the buffer empty. It is cleared at the end so later tests are not
  // stopped.
  stopFlag() = true;
  QTextDocument buffer;
  EXPECT_FALSE(LoadDocumentFile(buffer, test::fixture("pdf/sample.pdf"), true));
  EXPECT_TRUE(buffer.isEmpty());
  stopFlag() = false;
}

// Each row pairs a declaration with the number DetectCharset must return; an unknown name gives
// -1, while no declaration and an empty name both give 0. Unquoted content values are read too.
TEST(DocumentLoader, DeclaredCharacterSets) {
  const std::pair<const char*, int> rows[] = {
      {"<meta content=\"text/html; charset=windows-1252\">", 9},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 5},
      {"<?xml encoding=\"iso-8859-1\"?><meta charset=\"koi8-r\">", 1},
      {"<meta http-equiv=\"x\" content=\"text/html;charset=utf-8\">", 5},
      {"<meta charset=\"big5\">", -1},
      {"<p>no declaration</p>", 0},
      {"charset=;", 0},
      {"content=text/html; charset=windows-1251; x", 4},
  };
  for (const auto& [text, number] : rows) EXPECT_EQ(DetectCharset(text), number) << text;
}

// Pictures of a saved web page come from the page's folder or the "<page>_files" folder a
// browser writes beside it; names that leave those folders read nothing, even when the file
// exists.
TEST(DocumentLoader, WebPagePicturesStayBesideThePage) {
  // secret.png is written one level above the page's folder, so every name that reaches it must
  // resolve to nothing even though the file exists.
  const QString dir = test::freshFolder("pagepictures");
  QDir(dir).mkpath("site/news_files");
  QDir(dir).mkpath("site/pics");
  QImage red(3, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  QImage blue(5, 4, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(red.save(dir + "/site/pics/red.png"));
  ASSERT_TRUE(blue.save(dir + "/site/news_files/blue.png"));
  ASSERT_TRUE(red.save(dir + "/secret.png"));
  const QString page = dir + "/site/news.html";
  struct Case {
    QString name;
    QString file;  // empty: refused or not found
  };
  // The fourth row shows that a name whose folders do not exist falls back to the same file name
  // in news_files. Web addresses, absolute paths, file URLs, drive paths and .. escapes all give
  // an empty result.
  const Case cases[] = {
      {"pics/red.png", dir + "/site/pics/red.png"},
      {"http://example.org/x/blue.png", ""},
      {"https://example.org/x/blue.png", ""},
      {"somewhere/else/blue.png", dir + "/site/news_files/blue.png"},
      {"news_files/blue.png", dir + "/site/news_files/blue.png"},
      {"../secret.png", ""},
      {"pics/../../secret.png", ""},
      {dir + "/secret.png", ""},
      {"file://" + dir + "/secret.png", ""},
      {"C:\\secret.png", ""},
      {"missing.png", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolvePageImage(page, c.name), c.file) << c.name.toStdString();

  // The page is then loaded for real: each picture must be registered as a resource under the
  // exact name used in the page, and refused names must stay null.
  test::writeAll(page, ("<html><body><p>News <img src=\"pics/red.png\"> <img src=\"old/blue.png\">"
                        " <img src=\"../secret.png\"> <img src=\"" +
                        dir + "/secret.png\"></p></body></html>")
                           .toUtf8());
  QTextDocument buffer;
  ASSERT_TRUE(LoadDocumentFile(buffer, page, false));
  const auto picture = [&](const QString& name) {
    return buffer.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
  };
  EXPECT_EQ(picture("pics/red.png").size(), QSize(3, 2));
  EXPECT_EQ(picture("old/blue.png").size(), QSize(5, 4));
  EXPECT_TRUE(picture("../secret.png").isNull());
  EXPECT_TRUE(picture(dir + "/secret.png").isNull());
}
