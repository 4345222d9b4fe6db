#pragma once
// Reading RTF documents: the text of the body with its breaks and bookmarks,
// decoded to Unicode. The reader walks the document once and reports what it
// finds to a sink; RtfToPlainDocument is the sink the analyses use, and the
// document editor plugs in its own.
//
// Decoding follows the document: "\ansicpg" and the code page or charset of
// the current font decide what 8-bit text and "\'xx" escapes mean, "\uN"
// gives a UTF-16 unit and skips the "\ucN" fallback characters after it.
// Destinations that hold no body text (font and colour tables, style sheet,
// document information, pictures, headers and footers, footnotes, field
// instructions, and every "\*" destination the reader does not know) are
// skipped; field results and list numbering text are read as body text.
// Hidden text ("\v") is left out.
//
// Malformed input gives whatever text is readable: unbalanced groups, a
// truncated file, bad escapes, oversized parameters and "\bin" lengths beyond
// the end of the data never make the reader fail.
#include <QByteArrayView>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <string_view>
#include <vector>

namespace vx {

// Breaks of the body, in document order with its text.
enum class RtfBreak {
  Paragraph,  // \par, and a backslash before a line end
  Line,       // \line
  Tab,        // \tab
  Cell,       // \cell, \nestcell
  Row,        // \row, \nestrow
  Section,    // \sect
  Page,       // \page
};

struct RtfFont {
  int number = 0;
  int charset = -1;  // \fcharset, -1 when not given
  int codePage = 0;  // \cpg or the charset's code page; 0: the document's
  QString name;
};

class RtfSink {
 public:
  virtual ~RtfSink() = default;
  // A run of body text (never empty).
  virtual void text(QStringView run) = 0;
  virtual void breakMark(RtfBreak kind) = 0;
  virtual void bookmarkStart(const QString& name) { (void)name; }
  virtual void bookmarkEnd(const QString& name) { (void)name; }
  // A group opens or closes while the body is being read (formatting scopes).
  virtual void groupStart() {}
  virtual void groupEnd() {}
  // A control word of the body that the reader does not interpret itself
  // (character and paragraph formatting). Words longer than 32 letters are cut.
  virtual void controlWord(std::string_view word, bool hasParameter, int parameter) {
    (void)word;
    (void)hasParameter;
    (void)parameter;
  }
  // An entry of the font table or of the colour table (index from 0; the
  // "auto" entry that many tables begin with comes as an invalid colour 0).
  virtual void font(const RtfFont& entry) { (void)entry; }
  virtual void color(int index, QRgb rgb, bool isAuto) {
    (void)index;
    (void)rgb;
    (void)isAuto;
  }
};

// True when the data begins with "{\rtf" (case-sensitive, as RTF readers expect).
bool IsRtf(QByteArrayView data);

// Reads `rtf` and reports its body to `sink`.
void ReadRtf(QByteArrayView rtf, RtfSink& sink);

struct RtfBookmark {
  QString name;
  qsizetype start = 0;   // position in the plain text, UTF-16 units from 0
  qsizetype length = 0;  // a bookmark that is never closed runs to the end of the text
};

struct RtfPlainDocument {
  // Paragraph, line, section and page breaks come as CR LF; the cells of a
  // table row are separated by TAB and the row ends in CR LF.
  QString text;
  std::vector<RtfBookmark> bookmarks;  // in the order of their starts
};

RtfPlainDocument RtfToPlainDocument(QByteArrayView rtf);
QString RtfToPlainText(QByteArrayView rtf);

}  // namespace vx
