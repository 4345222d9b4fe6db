/*
 * Turns HTML bytes, and the page inside a MIME web archive, into text and then into RTF.
 * DecodeHtmlBytes tries decodings in a fixed order: a byte-order mark, then the set number given
 * or found by DetectCharset, then valid UTF-8, then the set uchardet guesses, and last fromAnsi.
 * MhtPageHtml walks the archive through splitPart, headerValue and parameter, undoes the transfer
 * encoding and decodes the first HTML part. HtmlFileToRtf reads a file, builds a QTextDocument
 * that loads no resources, writes the RTF and shows the message of any failure code.
 */
#include "import/HtmlToRtf.h"

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>

#include <QFile>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include "import/DocumentLoader.h"
#include "platform/AnsiCodec.h"
#include "platform/RichText.h"
#include "platform/Utf8.h"
#include "services/Messages.h"

namespace vx {

namespace {

// Every resource comes back as an empty variant, so setHtml loads none of the pictures or style
// sheets the HTML names.
class NoResourceDocument final : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// Bytes in a named set to text through ICU; empty name or an unknown set: null.
QString decodeWithIcu(const QByteArray& bytes, const QByteArray& set) {
  if (set.isEmpty()) return QString();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(set.constData(), &status);
  if (U_FAILURE(status) || !conv) return QString();
  // The first try leaves room for the byte count plus 16 UTF-16 units, so 10 input bytes get 26
  // units.
  QString out(bytes.size() + 16, Qt::Uninitialized);
  status = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                            bytes.constData(), int32_t(bytes.size()), &status);
  // On overflow, n holds the length needed, so the buffer grows to n + 1 and the whole input is
  // converted again.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(n + 1);
    status = U_ZERO_ERROR;
    n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                      bytes.constData(), int32_t(bytes.size()), &status);
  }
  ucnv_close(conv);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return QString();
  out.resize(n);
  return out;
}

// When uchardet names no set, decodeWithIcu gives null for it, and DecodeHtmlBytes falls back to
// fromAnsi.
QByteArray guessSet(const QByteArray& bytes) {
  uchardet_t d = uchardet_new();
  uchardet_handle_data(d, bytes.constData(), size_t(bytes.size()));
  uchardet_data_end(d);
  const QByteArray set = uchardet_get_charset(d);
  uchardet_delete(d);
  return set;
}

struct MimePart {
  QByteArray headers;  // unfolded, lower-case names kept as written
  QByteArray body;
};

// The headers end at the first blank line, in its CRLF form unless a bare LF blank line comes
// earlier. With "A: b\n\nbody", end is 4 and skip is 2, so the body is "body". Without any blank
// line, all the bytes are headers and the body is empty.
MimePart splitPart(const QByteArray& bytes) {
  qsizetype end = bytes.indexOf("\r\n\r\n");
  qsizetype skip = 4;
  const qsizetype lf = bytes.indexOf("\n\n");
  if (end < 0 || (lf >= 0 && lf < end)) {
    end = lf;
    skip = 2;
  }
  if (end < 0) return {bytes, {}};
  QByteArray headers = bytes.left(end);
  headers.replace("\r\n", "\n");
  // Folded header lines continue with a blank or a tab.
  headers.replace("\n ", " ");
  headers.replace("\n\t", " ");
  return {headers, bytes.mid(end + skip)};
}

// Only the line's name is lowered, so `name` must be given in lower case. The first matching line
// wins.
QByteArray headerValue(const QByteArray& headers, const QByteArray& name) {
  for (const QByteArray& line : headers.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == name)
      return line.mid(colon + 1).trimmed();
  }
  return {};
}

// One pair of surrounding quotes is removed, so `text/html; charset="utf-8"` gives utf-8 for
// "charset".
QByteArray parameter(const QByteArray& value, const QByteArray& name) {
  for (QByteArray item : value.split(';')) {
    item = item.trimmed();
    const qsizetype eq = item.indexOf('=');
    if (eq > 0 && item.left(eq).trimmed().toLower() == name) {
      QByteArray v = item.mid(eq + 1).trimmed();
      if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
      return v;
    }
  }
  return {};
}

QByteArray undoTransferEncoding(const QByteArray& body, const QByteArray& encoding) {
  const QByteArray e = encoding.toLower();
  if (e == "base64") return QByteArray::fromBase64(body);
  if (e != "quoted-printable") return body;
  QByteArray out;
  out.reserve(body.size());
  for (qsizetype i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c != '=') {
      out += c;
      continue;
    }
    // A "=" at a line end is a soft break: "=\r\n" or "=\n" is dropped, and the loop's own step
    // passes over its last character.
    if (body.mid(i + 1, 2) == "\r\n") {
      i += 2;
    } else if (i + 1 < body.size() && body[i + 1] == '\n') {
      i += 1;
    } else {
      // Two hex digits give one byte, so "=3D" gives 61. When they do not parse, the "=" is kept
      // and the following characters pass through unchanged.
      bool ok = false;
      const int v = body.mid(i + 1, 2).toInt(&ok, 16);
      if (ok) {
        out += char(v);
        i += 2;
      } else {
        out += c;
      }
    }
  }
  return out;
}

QString decodePart(const MimePart& part) {
  const QByteArray type = headerValue(part.headers, "content-type");
  const QByteArray bytes =
      undoTransferEncoding(part.body, headerValue(part.headers, "content-transfer-encoding"));
  // The upper-cased charset is matched against CharsetName of 1 to 13, and the last match wins. No
  // match leaves -1, so DecodeHtmlBytes guesses.
  const QString declared = QString::fromLatin1(parameter(type, "charset")).toUpper();
  int set = -1;
  for (int i = 1; i <= 13; ++i)
    if (CharsetName(i) == declared) set = i;
  return DecodeHtmlBytes(bytes, set);
}

// Searches depth-first for the first text/html part. Depth past 4 stops the search, so at most
// five levels of multiparts are opened.
QString findHtml(const MimePart& message, int depth) {
  const QByteArray type = headerValue(message.headers, "content-type");
  const QByteArray lower = type.toLower();
  if (lower.startsWith("text/html")) return decodePart(message);
  if (!lower.startsWith("multipart/") || depth > 4) return QString();
  const QByteArray boundary = "--" + parameter(type, "boundary");
  if (boundary.size() <= 2) return QString();
  const QList<QByteArray> bodyLines = message.body.split('\n');
  QByteArray current;
  bool inPart = false;
  // Lines are rejoined with CRLF so that splitPart finds each part's blank line. Text before the
  // first boundary is never collected. A boundary line first searches the part it closes, and the
  // closing "--" form then ends the search.
  for (QByteArray line : bodyLines) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith(boundary)) {
      if (inPart) {
        const QString html = findHtml(splitPart(current), depth + 1);
        if (!html.isEmpty()) return html;
      }
      if (line.startsWith(boundary + "--")) return QString();
      current.clear();
      inPart = true;
      continue;
    }
    if (inPart) current += line + "\r\n";
  }
  return QString();
}

}  // namespace

QString MhtPageHtml(const QByteArray& archive) { return findHtml(splitPart(archive), 0); }

QString HtmlToRtfResultText(int code) {
  switch (code) {
    case htrOk:
      return QString();
    case htrNoMemory:
      return QStringLiteral("Not enough memory");
    case htrCannotCreateHtml:
      return QStringLiteral("Can't create HTML file");
    case htrCannotOpenRtf:
      return QStringLiteral("Can't open RTF file");
    case htrEmptyRtf:
      return QStringLiteral("RTF file has zero length");
    default:
      return QStringLiteral("Unknown Error");
  }
}

int DetectCharsetOfFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  return DetectCharset(QString::fromLatin1(f.read(8192)));
}

QString DecodeHtmlBytes(const QByteArray& bytes, int charset) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (bytes.startsWith("\xFF\xFE"))
    return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
  if (bytes.startsWith("\xFE\xFF"))
    return QStringDecoder(QStringConverter::Utf16BE).decode(bytes.mid(2));
  // Both 0 and -1 ask DetectCharset over the first 8192 bytes read as Latin-1. A result of 1 or
  // more is tried through ICU by its name.
  if (charset < 0 || charset == 0) charset = DetectCharset(QString::fromLatin1(bytes.left(8192)));
  if (charset >= 1) {
    const QString text = decodeWithIcu(bytes, CharsetName(charset).toLatin1());
    if (!text.isNull()) return text;
  }
  // Nothing declared, or a set we do not list: the bytes tell.
  if (IsValidUtf8(bytes.constData(), bytes.size())) return QString::fromUtf8(bytes);
  const QString guessed = decodeWithIcu(bytes, guessSet(bytes));
  return guessed.isNull() ? fromAnsi(bytes) : guessed;
}

std::unique_ptr<QTextDocument> HtmlToTextDocument(const QString& html) {
  auto doc = std::make_unique<NoResourceDocument>();
  doc->setHtml(html);
  return doc;
}

QByteArray HtmlToRtfString(const QByteArray& html, const QByteArray&, int charset) {
  return TextDocumentToRtf(*HtmlToTextDocument(DecodeHtmlBytes(html, charset)));
}

// An unreadable input gives htrCannotCreateHtml, an output that will not open gives
// htrCannotOpenRtf, and a write of nothing or a failed write gives htrEmptyRtf.
int HtmlFileToRtf(const QString& htmlFile, const QString& rtfFile, int charset) {
  int code = htrOk;
  QFile in(htmlFile);
  if (!in.open(QIODevice::ReadOnly)) {
    code = htrCannotCreateHtml;
  } else {
    const QByteArray rtf = HtmlToRtfString(in.readAll(), QByteArray(), charset);
    QFile out(rtfFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      code = htrCannotOpenRtf;
    else if (out.write(rtf) <= 0)
      code = htrEmptyRtf;
  }
  if (code != htrOk) ShowMessageText(HtmlToRtfResultText(code));
  return code;
}

}  // namespace vx
