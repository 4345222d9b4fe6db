/*
 * Loads one document file into a QTextDocument, picking the reader by the file's extension (and,
 * for ".doc", by an RTF signature). Plain text, HTML, DOCX, ODT and PDF are read here. RTF, EPUB,
 * XPS, slides, web archives and converted formats go to helpers in other modules. Every reader
 * reports an unusable file by throwing std::runtime_error through fail, and that message becomes
 * the failure reason shown beside the file name. DOCX and ODT are walked as XML trees and written
 * through one DocumentWriter, so paragraphs and character formats pile up at a single cursor.
 * LoadDocumentFile clears the buffer, runs the reader, then flattens to plain text or strips
 * pictures, and reports whether any non-blank text remains.
 */
#include "import/DocumentLoader.h"

#include <iconv.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>

#include "import/HtmlToRtf.h"
#include "import/PackageReaders.h"
#include "platform/AnsiCodec.h"
#include "platform/RichText.h"
#include "platform/TextLineReader.h"
#include "platform/Utf8.h"
#include "platform/XmlNames.h"
#include "platform/ZipMembers.h"
#include "services/OfficeConverter.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Messages are worded to follow a file name, for example "is too large (600 MB)", because the
// batch report prints them after the path.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Larger files are refused rather than read into memory.
constexpr qint64 kMaxDocumentFile = qint64(512) << 20;

// The size is checked after opening and before readAll, so a file over 512 MB is never loaded.
// Shifting by 20 gives whole megabytes, so 600 MB reads as "600".
QByteArray readFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot be read: %1").arg(f.errorString()));
  if (f.size() > kMaxDocumentFile) fail(QStringLiteral("is too large (%1 MB)").arg(f.size() >> 20));
  return f.readAll();
}

// DetectCharset returns a position in this table plus one, and CharsetName and LoadHtmlDocument
// subtract one. The order therefore must match the numbers listed in the header.
const char* const kCharsets[] = {"ISO-8859-1",   "ISO-8859-5",   "KOI8-R",       "WINDOWS-1251",
                                 "UTF-8",        "WINDOWS-1254", "WINDOWS-1256", "WINDOWS-1250",
                                 "WINDOWS-1252", "WINDOWS-1253", "WINDOWS-1255", "WINDOWS-1257",
                                 "WINDOWS-1258"};

// Bytes in a code page to text through the C library's converter; invalid bytes are skipped.
QString decodeCharset(const QByteArray& bytes, const char* charset) {
  // The output is UTF-16LE so the bytes can be read directly as QChar units below. If iconv does
  // not know the charset, the text falls back to fromAnsi.
  iconv_t cd = iconv_open("UTF-16LE", charset);
  if (cd == iconv_t(-1)) return fromAnsi(bytes);
  // Four bytes per input byte allows two UTF-16 units for each byte. That covers single-byte code
  // pages and UTF-8 sequences, which never need more.
  QByteArray out(bytes.size() * 4 + 16, Qt::Uninitialized);
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  char* o = out.data();
  size_t outLeft = size_t(out.size());
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
      // An invalid or truncated sequence costs one skipped input byte, and conversion then
      // resumes. Any other error ends the loop and keeps what was converted so far.
      if (errno == EILSEQ || errno == EINVAL) {
        ++in;
        --inLeft;
        continue;
      }
      break;
    }
  }
  iconv_close(cd);
  // The length is the number of bytes written divided by two. For example, 10 bytes fully
  // converted use 20 output bytes and give 10 characters.
  return QString(reinterpret_cast<const QChar*>(out.constData()),
                 qsizetype((out.size() - qsizetype(outLeft)) / 2));
}

using namespace xmlnames;

// The part is checked by RefuseDoctype before parsing. parse_ws_pcdata keeps whitespace-only text
// nodes, so a run such as a single space still reaches the writer; without it pugixml would drop
// them.
void parsePart(pugi::xml_document& doc, const ZipMemberReader& zip, const QString& part) {
  const QByteArray bytes = zip.read(part);
  RefuseDoctype(bytes, part);
  const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                   pugi::parse_default | pugi::parse_ws_pcdata);
  if (!r)
    fail(QStringLiteral("the part %1 is not well-formed XML (%2)").arg(part, r.description()));
}

// Writes paragraphs into the buffer: the first one uses the document's first block.
class DocumentWriter {
 public:
  // started_ makes the first paragraph reuse the document's existing empty first block instead of
  // inserting a new one, so no blank line leads the text.
  explicit DocumentWriter(QTextDocument& doc) : cursor_(&doc) {}
  void paragraph(Qt::Alignment align = Qt::AlignLeft) {
    if (started_) cursor_.insertBlock();
    started_ = true;
    QTextBlockFormat f;
    f.setAlignment(align);
    cursor_.setBlockFormat(f);
  }
  void text(const QString& t, const QTextCharFormat& format) {
    // Text that arrives before any paragraph opens a left-aligned one first.
    if (!started_) paragraph();
    if (!t.isEmpty()) cursor_.insertText(t, format);
  }

 private:
  QTextCursor cursor_;
  bool started_ = false;
};

// An absent element means off. A present element without "val" means on. Only "0", "false" and
// "none" switch it off, so <b val="0"/> is not bold.
bool onOff(const pugi::xml_node& n) {
  if (!n) return false;
  const QString v = attrText(n, "val");
  return v.isEmpty() ||
         (v != QLatin1String("0") && v != QLatin1String("false") && v != QLatin1String("none"));
}

// --- DOCX

void docxRuns(const pugi::xml_node& parent, DocumentWriter& out) {
  // Bold, italic, underline and strike come only from each run's own rPr. Wrapper elements such as
  // hyperlinks, insertions and content controls are entered recursively to reach their runs, and
  // any other child is skipped.
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (is(n, "r")) {
      QTextCharFormat f;
      const pugi::xml_node pr = child(n, "rPr");
      if (onOff(child(pr, "b"))) f.setFontWeight(QFont::Bold);
      if (onOff(child(pr, "i"))) f.setFontItalic(true);
      if (onOff(child(pr, "u"))) f.setFontUnderline(true);
      if (onOff(child(pr, "strike"))) f.setFontStrikeOut(true);
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        // A "br" or "cr" becomes a Unicode line separator, a soft break inside the same paragraph.
        // A non-breaking hyphen is written as a plain "-".
        if (is(c, "t"))
          out.text(QString::fromUtf8(c.text().get()), f);
        else if (is(c, "tab"))
          out.text(QStringLiteral("\t"), f);
        else if (is(c, "br") || is(c, "cr"))
          out.text(QString(QChar::LineSeparator), f);
        else if (is(c, "noBreakHyphen"))
          out.text(QStringLiteral("-"), f);
      }
    } else if (is(n, "hyperlink") || is(n, "ins") || is(n, "smartTag") || is(n, "fldSimple") ||
               is(n, "sdt") || is(n, "sdtContent")) {
      docxRuns(n, out);
    }
  }
}

// Each "p" starts a new paragraph. Tables, rows and cells are only descended into, so every cell
// paragraph becomes a paragraph of its own in reading order.
void docxBlocks(const pugi::xml_node& parent, DocumentWriter& out) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (is(n, "p")) {
      const QString jc = attrText(child(child(n, "pPr"), "jc"), "val");
      Qt::Alignment align = Qt::AlignLeft;
      // "end" maps to right and "both" to justified; any other or missing value stays left.
      if (jc == QLatin1String("center"))
        align = Qt::AlignHCenter;
      else if (jc == QLatin1String("right") || jc == QLatin1String("end"))
        align = Qt::AlignRight;
      else if (jc == QLatin1String("both"))
        align = Qt::AlignJustify;
      out.paragraph(align);
      docxRuns(n, out);
    } else if (is(n, "tbl") || is(n, "tr") || is(n, "tc") || is(n, "sdt") || is(n, "sdtContent") ||
               is(n, "customXml")) {
      docxBlocks(n, out);
    }
  }
}

// --- ODT

struct OdtStyle {
  QString parent;
  // -1 means the style sets nothing, so an ancestor's value shows through. 0 and 1 are explicit
  // off and on.
  int weight = -1;  // -1 inherit
  int italic = -1, underline = -1;
};

// Styles are keyed by name, and a later read with the same name replaces the earlier entry. This
// is why content.xml's automatic styles, read last, win over styles.xml.
void readOdtStyles(const pugi::xml_node& container, std::map<QString, OdtStyle>& styles) {
  for (pugi::xml_node s = container.first_child(); s; s = s.next_sibling()) {
    if (!is(s, "style")) continue;
    OdtStyle st;
    st.parent = attrText(s, "parent-style-name");
    if (const pugi::xml_node tp = child(s, "text-properties")) {
      if (const pugi::xml_attribute w = attr(tp, "font-weight"))
        st.weight = std::strcmp(w.value(), "bold") == 0 || std::atoi(w.value()) >= 600;
      if (const pugi::xml_attribute i = attr(tp, "font-style"))
        st.italic = std::strcmp(i.value(), "italic") == 0 || std::strcmp(i.value(), "oblique") == 0;
      if (const pugi::xml_attribute u = attr(tp, "text-underline-style"))
        st.underline = std::strcmp(u.value(), "none") != 0;
    }
    styles[attrText(s, "name")] = st;
  }
}

// The parent chain is collected up to 16 levels, which also stops a cycle. It is then applied from
// the oldest ancestor down, so nearer styles override. For example, T1 (italic) with parent Strong
// (bold) gives bold italic.
void applyOdtStyle(const std::map<QString, OdtStyle>& styles, QString name, QTextCharFormat& f) {
  std::vector<const OdtStyle*> chain;
  for (int depth = 0; depth < 16 && !name.isEmpty(); ++depth) {
    auto it = styles.find(name);
    if (it == styles.end()) break;
    chain.push_back(&it->second);
    name = it->second.parent;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->weight >= 0) f.setFontWeight((*it)->weight ? QFont::Bold : QFont::Normal);
    if ((*it)->italic >= 0) f.setFontItalic((*it)->italic);
    if ((*it)->underline >= 0) f.setFontUnderline((*it)->underline);
  }
}

// Text nodes are written with the inherited format. A span applies its own style to a copy, so the
// change ends with the span.
void odtInline(const pugi::xml_node& parent, const std::map<QString, OdtStyle>& styles,
               const QTextCharFormat& format, DocumentWriter& out) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      out.text(QString::fromUtf8(n.value()), format);
    } else if (is(n, "span")) {
      QTextCharFormat f = format;
      applyOdtStyle(styles, attrText(n, "style-name"), f);
      odtInline(n, styles, f, out);
    } else if (is(n, "s")) {
      const pugi::xml_attribute c = attr(n, "c");
      // text:s stands for c spaces, kept between 1 and 1000. Without c it stands for one space.
      out.text(QString(c ? std::clamp(c.as_int(), 1, 1000) : 1, u' '), format);
    } else if (is(n, "tab")) {
      out.text(QStringLiteral("\t"), format);
    } else if (is(n, "line-break")) {
      out.text(QString(QChar::LineSeparator), format);
    } else if (is(n, "a") || is(n, "meta") || is(n, "ruby") || is(n, "ruby-base")) {
      odtInline(n, styles, format, out);
    }
  }
}

// Headings start bold before their style is applied, so a style with normal weight can still
// cancel it. Lists, sections and tables are flattened into their paragraphs.
void odtBlocks(const pugi::xml_node& parent, const std::map<QString, OdtStyle>& styles,
               DocumentWriter& out) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
    if (is(n, "p") || is(n, "h")) {
      QTextCharFormat f;
      if (is(n, "h")) f.setFontWeight(QFont::Bold);
      applyOdtStyle(styles, attrText(n, "style-name"), f);
      out.paragraph();
      odtInline(n, styles, f, out);
    } else if (is(n, "list") || is(n, "list-item") || is(n, "list-header") || is(n, "section") ||
               is(n, "table") || is(n, "table-row") || is(n, "table-rows") ||
               is(n, "table-header-rows") || is(n, "table-cell")) {
      odtBlocks(n, styles, out);
    }
  }
}

}  // namespace

DocumentImportOptions& documentImportOptions() {
  // A single options object shared by the loader and the importers for the whole process.
  static DocumentImportOptions options;
  return options;
}

// The check uses only the suffix, case-insensitively, so "Photo.JPG" counts as a picture.
bool IsImageFile(const QString& fileName) {
  static const QStringList images = {"bmp", "jpg", "jpeg", "wmf", "gif", "png"};
  return images.contains(QFileInfo(fileName).suffix().toLower());
}

bool HasRtfSignature(const QString& fileName) {
  if (QFileInfo(fileName).suffix().compare(QLatin1String("doc"), Qt::CaseInsensitive) != 0)
    return false;
  QFile f(fileName);
  // An RTF file saved with a ".doc" name is routed to the RTF reader instead of conversion.
  return f.open(QIODevice::ReadOnly) && f.read(20).contains("rtf1");
}

// The order decides. Pictures come first, then RTF, including signed ".doc" files. An unsigned
// ".doc" falls through to Converted. suffix() is the text after the last dot of the file name, so
// folder names never count.
DocumentKind DocumentKindOf(const QString& fileName) {
  const QString ext = QFileInfo(fileName).suffix().toLower();
  if (IsImageFile(fileName)) return DocumentKind::Image;
  if (ext == QLatin1String("rtf") || HasRtfSignature(fileName)) return DocumentKind::Rtf;
  if (ext == QLatin1String("txt") || ext == QLatin1String("text") || ext == QLatin1String("trs"))
    return DocumentKind::Text;
  if (ext == QLatin1String("htm") || ext == QLatin1String("html")) return DocumentKind::Html;
  if (ext == QLatin1String("docx")) return DocumentKind::Docx;
  if (ext == QLatin1String("odt")) return DocumentKind::Odt;
  if (ext == QLatin1String("pdf")) return DocumentKind::Pdf;
  if (ext == QLatin1String("epub")) return DocumentKind::Epub;
  if (ext == QLatin1String("xps")) return DocumentKind::Xps;
  if (ext == QLatin1String("pptx") || ext == QLatin1String("ppt")) return DocumentKind::Slides;
  if (ext == QLatin1String("mht") || ext == QLatin1String("mhtml")) return DocumentKind::Mht;
  for (const char* e : {"doc", "wri", "wpd"})
    if (ext == QLatin1String(e)) return DocumentKind::Converted;
  return DocumentKind::Unknown;
}

// The three patterns are tried in order, and the first match wins. The value ends at the next
// double quote, else at the next semicolon. For example, content="text/html; charset=utf-8" gives
// "UTF-8", which is number 5.
int DetectCharset(const QString& text) {
  qsizetype at = -1;
  int skip = 0;
  if ((at = text.indexOf(QLatin1String("encoding=\""), 0, Qt::CaseInsensitive)) >= 0)
    skip = 10;
  else if ((at = text.indexOf(QLatin1String("charset=\""), 0, Qt::CaseInsensitive)) >= 0)
    skip = 9;
  else if ((at = text.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive)) >= 0)
    skip = 8;
  if (at < 0) return 0;
  const qsizetype start = at + skip;
  qsizetype end = text.indexOf(u'"', start);
  if (end < 0) end = text.indexOf(u';', start);
  // With no end found, or an empty value, the function returns 0, the same as no declaration.
  if (end < 0 || end == start) return 0;
  const QString value = text.mid(start, end - start).trimmed().toUpper();
  for (int i = 0; i < 13; ++i)
    if (value == QLatin1String(kCharsets[i])) return i + 1;
  return -1;
}

QString CharsetName(int number) {
  return number >= 1 && number <= 13 ? QString::fromLatin1(kCharsets[number - 1]) : QString();
}

// Lines are joined with "\n" and no newline follows the last one.
void LoadTextDocument(const QString& fileName, QTextDocument& buffer) {
  TextLineReader reader(fileName);
  QString text, line;
  bool first = true;
  while (reader.readLine(line)) {
    if (!first) text += u'\n';
    first = false;
    text += line;
  }
  buffer.setPlainText(text);
}

void LoadHtmlDocument(const QString& fileName, QTextDocument& buffer) {
  const QByteArray bytes = readFile(fileName);
  QString html;
  // A UTF-8 byte-order mark is stripped, and UTF-16 is chosen by its mark.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    html = QString::fromUtf8(bytes.mid(3));
  } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    html = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16BE)
               .decode(bytes.mid(2));
  } else {
    // The first 4096 bytes are read as Latin-1 only to find an ASCII declaration. No declaration,
    // or an unknown name (-1), leads to Utf8ToWide.
    const int set = DetectCharset(QString::fromLatin1(bytes.left(4096)));
    if (set >= 1)
      html = decodeCharset(bytes, kCharsets[set - 1]);
    else
      html = Utf8ToWide(bytes);
  }
  // Qt's reader runs no script and fetches nothing from the network.
  buffer.setHtml(html);
  // Pictures are resolved after setHtml, once the document knows which image names the page uses.
  ResolvePageImages(buffer, fileName);
}

QString ResolvePageImage(const QString& pageFile, const QString& imageName) {
  const QUrl url(imageName);
  // Only relative or file: names are followed, so an http picture yields nothing.
  if (!url.scheme().isEmpty() && url.scheme() != QLatin1String("file")) return QString();
  QString name = url.isValid() ? url.path() : imageName;
  if (name.isEmpty()) name = imageName;
  name.replace(u'\\', u'/');
  // Absolute paths, drive letters such as "C:" and any ".." segment are refused, so a name cannot
  // leave the page's folders.
  if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(u'/') ||
      (name.size() > 1 && name[1] == u':'))
    return QString();
  for (const QString& part : name.split(u'/'))
    if (part == QLatin1String("..")) return QString();
  const QFileInfo page(pageFile);
  const QDir folder = page.absoluteDir();
  const QFileInfo direct(folder.filePath(name));
  if (direct.isFile()) return direct.absoluteFilePath();
  const QString leaf = name.section(u'/', -1);
  if (leaf.isEmpty()) return QString();
  // Second try: for page "/p/a.html" and name "img/x.png", the file "/p/a_files/x.png" is used.
  const QFileInfo saved(
      folder.filePath(page.completeBaseName() + QStringLiteral("_files/") + leaf));
  return saved.isFile() ? saved.absoluteFilePath() : QString();
}

void ResolvePageImages(QTextDocument& buffer, const QString& pageFile) {
  // Distinct image names are collected first, so each one is resolved and registered once.
  QStringList names;
  for (QTextBlock b = buffer.begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (f.isImageFormat() && !names.contains(f.toImageFormat().name()))
        names << f.toImageFormat().name();
    }
  for (const QString& name : names) {
    const QString file = ResolvePageImage(pageFile, name);
    // A registered empty picture keeps the document from reading the name on its own.
    buffer.addResource(QTextDocument::ImageResource, QUrl(name),
                       file.isEmpty() ? QImage() : QImage(file));
  }
}

void LoadDocxDocument(const QString& fileName, QTextDocument& buffer) {
  ZipMemberReader zip(fileName);
  pugi::xml_document doc;
  // Only word/document.xml is read, and a missing or malformed part throws through parsePart.
  parsePart(doc, zip, QStringLiteral("word/document.xml"));
  DocumentWriter out(buffer);
  docxBlocks(child(child(doc, "document"), "body"), out);
}

void LoadOdtDocument(const QString& fileName, QTextDocument& buffer) {
  ZipMemberReader zip(fileName);
  std::map<QString, OdtStyle> styles;
  // styles.xml is optional, while content.xml is required. Styles load in the order styles.xml,
  // then its automatic styles, then content.xml's automatic styles.
  if (zip.contains(QStringLiteral("styles.xml"))) {
    pugi::xml_document s;
    parsePart(s, zip, QStringLiteral("styles.xml"));
    const pugi::xml_node root = child(s, "document-styles");
    readOdtStyles(child(root, "styles"), styles);
    readOdtStyles(child(root, "automatic-styles"), styles);
  }
  pugi::xml_document doc;
  parsePart(doc, zip, QStringLiteral("content.xml"));
  const pugi::xml_node root = child(doc, "document-content");
  readOdtStyles(child(root, "automatic-styles"), styles);
  DocumentWriter out(buffer);
  odtBlocks(child(child(root, "body"), "text"), styles, out);
}

bool LoadPdfDocument(const QString& fileName, QTextDocument& buffer) {
  if (stopFlag()) return false;
  // Poppler's error output is silenced once per process by a function-local static initializer.
  static const bool quiet = [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    return true;
  }();
  (void)quiet;
  // The size limit is checked before poppler opens the file.
  if (QFileInfo(fileName).size() > kMaxDocumentFile)
    fail(QStringLiteral("is too large (%1 MB)").arg(QFileInfo(fileName).size() >> 20));
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_file(QFile::encodeName(fileName).toStdString()));
  if (!doc) fail(QStringLiteral("is not a readable PDF file"));
  if (doc->is_locked()) fail(QStringLiteral("is a PDF file protected by a password"));
  const int pages = doc->pages();
  DocumentImportOptions& o = documentImportOptions();
  UserInteraction& ui = interaction();
  QString text;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < pages; ++i) {
    // Progress appears only for multi-page files and at most every 250 ms. Page index 3 of 10
    // shows "(4 of 10 pages)" at 30%.
    if (pages > 1 && clock.elapsed() >= 250) {
      clock.restart();
      ui.showProgress(
          o.ImportProgressText + QStringLiteral("  (%1 of %2 pages)").arg(i + 1).arg(pages), true,
          100.0 * i / pages);
    }
    if (stopFlag()) break;
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    const poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    QString pageText = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    pageText.remove(u'\f');
    // Form feeds are removed and each page is trimmed. A newline separates pages only after some
    // text has been gathered.
    if (!text.isEmpty() && !pageText.isEmpty()) text += u'\n';
    text += pageText.trimmed();
  }
  // During a batch the list loop owns the progress bar, so it is left showing.
  if (!o.BatchImportActive) ui.showProgress(QString(), false, 0);
  if (stopFlag()) return false;
  buffer.setPlainText(text);
  return true;
}

void LoadThroughWord(const QString& fileName, QTextDocument& buffer) {
  // The temporary folder and Temp.rtf inside it are removed when dir goes out of scope.
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vx-word-XXXXXX"));
  const QString target = dir.filePath(QStringLiteral("Temp.rtf"));
  if (!ConvertWithWordAutomation(fileName, target, true, false)) {
    QString reason = LastWordError();
    // Blank-line breaks in the converter's message become ": " so the reason fits on one report
    // line.
    reason.replace(QLatin1String("\n\n"), QLatin1String(": "));
    fail(reason);
  }
  const std::unique_ptr<QTextDocument> doc = RtfToTextDocument(readFile(target));
  buffer.clear();
  QTextCursor(&buffer).insertFragment(QTextDocumentFragment(doc.get()));
}

void RemoveAllImages(QTextDocument& buffer) {
  // Each picture fragment is removed one character at a time from its end, so the positions of
  // earlier characters stay valid. The scan then restarts from the top, because editing
  // invalidates the block iterators. It ends after a pass that finds no picture.
  QTextCursor cursor(&buffer);
  for (QTextBlock b = buffer.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.charFormat().isImageFormat()) continue;
      // Object replacement characters are removed from the last to the first.
      for (int p = frag.position() + frag.length() - 1; p >= frag.position(); --p) {
        cursor.setPosition(p);
        cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
      }
      return RemoveAllImages(buffer);
    }
  }
}

bool LoadDocumentFile(QTextDocument& buffer, const QString& fileName, bool removeImages) {
  // Every path starts from an empty buffer, so nothing from a previous file is left behind.
  buffer.clear();
  const DocumentKind kind = DocumentKindOf(fileName);
  switch (kind) {
    case DocumentKind::Image:
      // A picture is not read at all, and false lets the caller report it as a picture.
      return false;
    case DocumentKind::Rtf: {
      // RTF is parsed into a separate document, then copied in as a fragment.
      const std::unique_ptr<QTextDocument> doc = RtfToTextDocument(readFile(fileName));
      QTextCursor(&buffer).insertFragment(QTextDocumentFragment(doc.get()));
      break;
    }
    case DocumentKind::Text:
      LoadTextDocument(fileName, buffer);
      break;
    case DocumentKind::Html:
      LoadHtmlDocument(fileName, buffer);
      break;
    case DocumentKind::Docx:
      LoadDocxDocument(fileName, buffer);
      break;
    case DocumentKind::Odt:
      LoadOdtDocument(fileName, buffer);
      break;
    case DocumentKind::Pdf:
      // A stopped PDF load returns false without the final text check.
      if (!LoadPdfDocument(fileName, buffer)) return false;
      break;
    case DocumentKind::Epub:
      TEpubBook().OpenEpub(fileName, buffer);
      break;
    case DocumentKind::Xps: {
      QString text = ExtractXpsText(fileName);
      text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
      buffer.setPlainText(text);
      break;
    }
    case DocumentKind::Slides:
      ImportPowerPointSlides(fileName, buffer, true);
      break;
    case DocumentKind::Converted:
      LoadThroughWord(fileName, buffer);
      break;
    case DocumentKind::Mht: {
      const QString html = MhtPageHtml(readFile(fileName));
      if (html.isEmpty()) fail(QStringLiteral("is not a web archive with a page"));
      QTextCursor(&buffer).insertFragment(QTextDocumentFragment(HtmlToTextDocument(html).get()));
      break;
    }
    case DocumentKind::NotAvailable:
      // Both cases throw, so the switch never falls out with an empty buffer.
      fail(QStringLiteral("%1 files cannot be imported in this version")
               .arg(QFileInfo(fileName).suffix().toUpper()));
    case DocumentKind::Unknown:
      fail(QStringLiteral("is not a known kind of document"));
  }
  // The plain-text option rebuilds the buffer as Arial 10 text, which drops every format and
  // picture. Otherwise pictures are stripped only on request.
  if (documentImportOptions().PlainTextOption) {
    const QString plain = buffer.toPlainText();
    buffer.clear();
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Arial")});
    f.setFontPointSize(10);
    QTextCursor(&buffer).insertText(plain, f);
  } else if (removeImages) {
    RemoveAllImages(buffer);
  }
  // True only when something other than whitespace was loaded.
  return !buffer.toPlainText().trimmed().isEmpty();
}

}  // namespace vx
