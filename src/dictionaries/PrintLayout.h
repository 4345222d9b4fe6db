#pragma once
// Where every line of a printed dictionary or exclusion list goes: columns per page, lines per
// column, indents, bullets and category pictures, worked out from the page size, the printer's
// resolution and the font's measures (all in printer units) so that it needs no printer.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

class CategoryTree;

struct PrintMetrics {
  int pageWidth = 0, pageHeight = 0;
  double dpiX = 600, dpiY = 600;
  int unprintableTop = 0;
  int lineTextHeight = 0;   // text height of "QW" in the print font
  int indentWidth = 0;      // text width of "TTT" in the print font
  int titleTextHeight = 0;  // text height in the title font
  int dateTextHeight = 0;   // text height of today's date in the footer font
};

struct PrintOptions {
  int columns = 2;
  bool title = false;
  bool footer = true;
  bool pageBreak = false;
};

struct PrintGeometry {
  int margin = 0;          // M
  int top = 0;             // T
  int bottomReserve = 0;   // R
  int lineHeight = 0;      // L
  int linesPerColumn = 0;  // N
  int picture = 0;         // P; drawn as a square of round(1.2 P)
  int footerY = 0;
  int columnX(int column) const;  // x0 of a 1-based column
  int lineY(int k, const PrintMetrics& m) const;
  int columns = 1;
  int pageWidth = 0;
};
PrintGeometry ComputePrintGeometry(const PrintMetrics& m, const PrintOptions& o);

// One line to print: its text as printed, its level, and whether it is a dictionary entry
// (bullet) or a category (picture); `rootBreak` marks a root category that may begin a page.
struct PrintEntry {
  QString text;
  int level = 0;
  enum Mark { None, Bullet, Picture } mark = None;
  bool rootBreak = false;
};

enum class PrintContent { All = 0, AsShown = 1, Selected = 2 };
std::vector<PrintEntry> PrintEntriesOfTree(const CategoryTree& tree, PrintContent content,
                                           bool noWeight);
std::vector<PrintEntry> PrintEntriesOfList(const QStringList& list);

struct PlacedLine {
  int page = 1;    // from 1
  int column = 1;  // from 1
  int line = 1;    // k, from 1
  int textX = 0, y = 0;
  int markX = 0, markY = 0;  // bullet on the line's y; picture with its top at markY
  const PrintEntry* entry = nullptr;
};
struct PrintPlan {
  PrintGeometry geometry;
  std::vector<PlacedLine> lines;
  int pages = 1;
};
PrintPlan PlanPrint(const std::vector<PrintEntry>& entries, const PrintMetrics& m,
                    const PrintOptions& o);

}  // namespace vx
