#pragma once
// Plain text of the stored documents: RTF, UTF-8 marked by a byte-order mark,
// or plain text; the selection of the segments that the sibling program
// Haldemir coded (RTF bookmarks named "code:..."); and the text of PDF files.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

// The segment selection of the program settings (section "HLD").
struct SegmentSelection {
  bool SelectedCodes = false;  // "SelectedCodes": only coded segments are considered
  int Included = 0;            // "Included": 0 keeps the selected segments, else removes them
  QString CodeList;            // ";code;code;" (see SetCodeList)

  bool keepMode() const { return Included == 0; }
  // Stores the "Code list" setting: "[" and "]" removed, wrapped in ";".
  void SetCodeList(const QString& setting);
  // True when ";" + code + ";" occurs in the list (case-sensitive).
  bool Matches(const QString& code) const;
};
SegmentSelection& segmentSelection();

// The field access GetDocumentText needs of the data module (TDM) or of
// another table; the data layer adapts itself to it.
class DocumentFieldSource {
 public:
  virtual ~DocumentFieldSource() = default;
  // Field type code of the variable (15: document, a binary memo).
  virtual int fieldType(const QString& variable) = 0;
  // The variable's value for the current case, as text.
  virtual QString fieldAsString(const QString& variable) = 0;
};
inline constexpr int DocumentFieldType = 15;

// The plain text of a stored value: "{\rtf" (case-sensitive) is read as RTF;
// a value beginning with the UTF-8 byte-order mark read as ANSI ("ï»¿") is
// decoded as UTF-8; anything else is returned as it is. RTF that cannot be
// read shows "File may be too big! It will be ignored" and gives an empty text.
QString DocumentToPlainText(const QString& value);

// A coded segment: character start (from 0) and length in the plain text.
struct TextSegment {
  qsizetype start = 0;
  qsizetype length = 0;
  qsizetype end() const { return start + length; }
};
// Sorts the segments and merges those that overlap or touch.
void MergeOverlappingSegments(std::vector<TextSegment>& segments);
// The same on the stored form: "start + 10000000", TAB, "length" per item.
void MergeOverlappingSegments(QStringList& segments);

// The plain text of a stored document value with `selection` applied:
//  - selection off: DocumentToPlainText;
//  - keep mode: CR LF before the text of each selected segment (empty when
//    the document has none);
//  - remove mode: the whole text without the selected segments (the whole
//    text when the document has none).
// The stored value is never changed.
QString DocumentTextWithSelection(const QString& value, const SegmentSelection& selection);

// The plain text of `variable` for the current case of `source`: a variable
// that is not a document variable gives its value as text; a document goes
// through DocumentTextWithSelection with segmentSelection().
QString GetDocumentText(DocumentFieldSource& source, const QString& variable);
// The same for the current record of another table (the classifier's test database).
inline QString GetTableDocumentText(DocumentFieldSource& table, const QString& variable) {
  return GetDocumentText(table, variable);
}

// The text of a PDF file, each line followed by CR LF, pages separated by a
// line break; "ERROR! Cannot import <file name>" and CR LF when it cannot be read.
QString ExtractPdfText(const QString& pdfFile);

}  // namespace vx
