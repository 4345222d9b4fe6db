#pragma once
// Rich text: RTF read into a QTextDocument for the editor, and a QTextDocument
// written back as RTF. Qt reads and writes no RTF, so both directions are ours.
//
// Kept: fonts, sizes, bold, italic, underline, strike-through, superscript and
// subscript, text and background colours, alignment, indents, spacing before
// and after, line spacing, tab stops, line and page breaks, tabs, Unicode.
// Bookmarks ride on the text: each character carries the names of the
// bookmarks that cover it (RichTextBookmarkProperty), so that edits move and
// shrink them like the text they mark; a bookmark that covers no character is
// lost. Pictures, tables, fields, headers, footers and footnotes have no place
// in the editor: RtfContentEditorCannotHold names them before an edit.
//
// Written RTF is plain ASCII: "\ansicpg1252", a font and a colour table,
// Windows-1252 characters as "\'xx", others as "\uN" followed by an ANSI
// stand-in, and bookmarks as "{\*\bkmkstart}" / "{\*\bkmkend}".
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QTextFormat>
#include <memory>

class QTextDocument;

namespace vx {

// Character format property: QStringList of the bookmark names covering the
// character, in the order the bookmarks begin.
inline constexpr int RichTextBookmarkProperty = QTextFormat::UserProperty + 0x5242;

// A new document holding the RTF's body with its formatting.
std::unique_ptr<QTextDocument> RtfToTextDocument(QByteArrayView rtf);

// What the document holds that the editor cannot ("pictures", "tables", "fields",
// "headers", "footers", "footnotes"), each named once, in that order.
QStringList RtfContentEditorCannotHold(QByteArrayView rtf);

// The document as RTF (ASCII only).
QByteArray TextDocumentToRtf(const QTextDocument& document);

}  // namespace vx
