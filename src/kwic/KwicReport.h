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
  bool rightAligned = false;  // a paragraph (style 0) set flush right
  bool operator==(const KwicReportPiece&) const = default;
};

// What the reference-and-segment report writes beside each segment (the "Report Options").
struct SegmentReportOptions {
  bool caseLabel = true;
  bool documentVariable = false;
  bool matching = false;
  bool variables = false;
  bool position = false;
  bool manyMatches = false;    // matching only when the hits match more than one keyword set
  bool manyDocuments = false;  // the document variable only with more than one of them
  int layout = 0;  // 0 reference then segment (indented), 1 segment then reference (right)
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

namespace vx {

class CategoryItem;
class CategoryTree;

// The model entries behind a keyword of the Included list, for the grid popup's "Remove"
// and "Edit".
struct KwicModelEntries {
  bool categoryFound = false;  // the selected item is a category with children
  std::vector<const CategoryItem*> entries;
  QString category;  // the entries' category, "<Root>" for top-level entries
  // "car (1)<TAB>cars* (1)": the entries' texts, TAB-separated.
  QString entryText() const;
};

// The children of the category named by `selectedItem` (its part after the last "\") whose
// name (before " (") matches `keyword` (blanks become "_") as a wildcard pattern, both
// case-adjusted by `fold`; when none does but exactly one entry anywhere in the tree
// matches, that one.
KwicModelEntries FindKwicModelEntries(const CategoryTree& tree, const QString& selectedItem,
                                      const QString& keyword,
                                      const std::function<QString(const QString&)>& fold);

}  // namespace vx
