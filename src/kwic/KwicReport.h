#pragma once
// The keyword-in-context report without widgets: one block per row, the case with its
// values as a header, then the context with the keyword set apart, as the calls that fill
// the rich-text "Report" dialog.
#include <QString>
#include <functional>
#include <vector>

namespace vx {

class KwicTable;
struct KwicRow;

// One call on the report: a new paragraph indented by `spacing` twips (style 0), or a run
// appended at the caret in style 1 (header), 2 (body) or 3 (keyword).
struct KwicReportPiece {
  int style = 0;
  QString text;
  int spacing = 0;
  bool operator==(const KwicReportPiece&) const = default;
};

// Contexts longer than this, in context mode None, are shown as the keyword's paragraph.
constexpr int kKwicReportLongContext = 1000;

// The report of every row of the table, in table order. With `contextNone` a row whose
// left or right cell is over 1000 characters is rebuilt from its document (`document`),
// as the paragraph that holds its keyword. `progress` gets the percentage before each row.
std::vector<KwicReportPiece> BuildKwicReport(const KwicTable& table, bool contextNone,
                                             const std::function<QString(const KwicRow&)>& document,
                                             const std::function<bool(QChar)>& isWordChar,
                                             const std::function<void(int percent)>& progress = {});

// The paragraph of `document` that holds the row's keyword as runs: the text before the
// keyword (when over one character), the keyword, the rest of the paragraph.
std::vector<KwicReportPiece> KwicReportParagraph(const KwicRow& row, const QString& document,
                                                 const std::function<bool(QChar)>& isWordChar);

}  // namespace vx
