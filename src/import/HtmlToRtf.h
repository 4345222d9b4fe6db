#pragma once
// HTML (chapters of books, bodies of mail) to rich text: the bytes decoded by their byte-order
// mark, their declared character set or, when none is declared or the declared one is unknown,
// the set uchardet guesses; Qt's HTML import builds the document (no script runs, nothing is
// fetched) and the RTF writer writes it.
#include <QByteArray>
#include <QString>
#include <memory>

class QTextDocument;

namespace vx {

// Result codes of HtmlFileToRtf.
enum HtmlToRtfResult {
  htrOk = 0,
  htrNoMemory = 2,
  htrCannotCreateHtml = 3,
  htrCannotOpenRtf = 4,
  htrEmptyRtf = 5,
};
// The message of a result code: "" for 0, "Unknown Error" for a code without its own.
QString HtmlToRtfResultText(int code);

// The set that a file's text declares (DetectCharset over its first bytes); 0 when unreadable.
int DetectCharsetOfFile(const QString& fileName);

// HTML bytes to text. `charset` is a set number (1 to 13), 0 or -1: 0 and -1 guess the set from
// the bytes (a byte-order mark first, then the declaration, then uchardet).
QString DecodeHtmlBytes(const QByteArray& bytes, int charset = -1);

// A document built from HTML; pictures and other resources are never loaded.
std::unique_ptr<QTextDocument> HtmlToTextDocument(const QString& html);

// The page of a web archive (".mht", ".mhtml": a MIME multipart/related message): its first
// HTML part, transfer encoding undone and characters decoded; empty when it holds none.
QString MhtPageHtml(const QByteArray& archive);

// The RTF of an HTML text. `charset` -1 reads the declaration in the text. `second` is kept for
// callers that pass a second text; it is not used.
QByteArray HtmlToRtfString(const QByteArray& html, const QByteArray& second, int charset);
// Converts a file; the result code (a message is shown for a non-zero one).
int HtmlFileToRtf(const QString& htmlFile, const QString& rtfFile, int charset);

}  // namespace vx
