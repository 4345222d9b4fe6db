/*
 * Turns page size, printer resolution and font measures into a PrintGeometry, turns the category
 * tree or a plain list into PrintEntry values, and gives each entry a page, column, line and the
 * x/y of its text and mark. PlanPrint calls ComputePrintGeometry itself. Each PlacedLine points
 * into the entries vector, so that vector must outlive the plan.
 */
#include "dictionaries/PrintLayout.h"

#include <algorithm>
#include <cmath>

#include "dictionaries/CategoryTree.h"

namespace vx {
namespace {

int rnd(double v) { return int(std::lround(v)); }

}  // namespace

int PrintGeometry::columnX(int column) const {
  // The margin is not included here; callers add it. Example: width 4800, margin 160 and 2 columns
  // give 0 for column 1 and 4480 * 1 / 2 = 2240 for column 2.
  return (pageWidth - 2 * margin) * (column - 1) / columns;
}

int PrintGeometry::lineY(int k, const PrintMetrics& m) const {
  return top + rnd(k * lineHeight * m.dpiY / m.dpiX);
}

PrintGeometry ComputePrintGeometry(const PrintMetrics& m, const PrintOptions& o) {
  PrintGeometry g;
  g.pageWidth = m.pageWidth;
  g.columns = std::max(1, o.columns);
  g.margin = m.pageWidth / 30;
  g.top = o.title ? rnd(2.0 * m.titleTextHeight) : m.pageHeight / 30;
  g.bottomReserve = std::max(m.unprintableTop, m.pageHeight / 40);
  g.lineHeight = m.lineTextHeight + 3;
  // Example: height 6600 and unprintable top 100 give reserve 165 and, without a title, top 220.
  // With L 53, round(6215 / 53) = 117, less 2, less 2 for the footer, leaves 113 lines.
  g.linesPerColumn =
      rnd(double(m.pageHeight - g.bottomReserve - g.top) / g.lineHeight) - 2 - (o.footer ? 2 : 0);
  // A font too large for the page still prints one line per column instead of none.
  g.linesPerColumn = std::max(1, g.linesPerColumn);
  g.picture = rnd(0.9 * m.lineTextHeight);
  g.footerY = m.pageHeight - rnd(2.5 * m.dateTextHeight);
  return g;
}

std::vector<PrintEntry> PrintEntriesOfTree(const CategoryTree& tree, PrintContent content,
                                           bool noWeight) {
  std::vector<PrintEntry> out;
  const std::vector<CategoryItem*> items = tree.items();
  for (size_t i = 0; i < items.size(); ++i) {
    const CategoryItem* item = items[i];
    if (content == PrintContent::AsShown && !item->isVisible()) continue;
    if (content == PrintContent::Selected && !item->checked) continue;
    PrintEntry e;
    e.level = item->level();
    e.text = item->text;
    // Any "(" makes a bullet entry. With noWeight the text is cut at the first " (", so "word (3)"
    // prints "word", while "a(b)" has no " (" and stays whole.
    if (item->text.contains(u'(')) {
      e.mark = PrintEntry::Bullet;
      if (noWeight) {
        const int cut = int(e.text.indexOf(QStringLiteral(" (")));
        if (cut >= 0) e.text.truncate(cut);
      }
    } else {
      e.mark = PrintEntry::Picture;
      // Only top-level items with children, other than the first item, may start a page.
      e.rootBreak = e.level == 0 && i > 0 && item->hasChildren();
    }
    out.push_back(e);
  }
  return out;
}

std::vector<PrintEntry> PrintEntriesOfList(const QStringList& list) {
  std::vector<PrintEntry> out;
  for (const QString& s : list) out.push_back({s, 0, PrintEntry::None, false});
  return out;
}

PrintPlan PlanPrint(const std::vector<PrintEntry>& entries, const PrintMetrics& m,
                    const PrintOptions& o) {
  PrintPlan plan;
  PrintGeometry& g = plan.geometry;
  g = ComputePrintGeometry(m, o);
  const int N = g.linesPerColumn;
  const int I = m.indentWidth;
  int page = 1, column = 1, n = 0;
  for (const PrintEntry& e : entries) {
    ++n;
    if (o.pageBreak && e.rootBreak) {
      ++page;
      column = 1;
      n = 1;
    }
    PlacedLine p;
    p.entry = &e;
    p.page = page;
    p.column = column;
    p.line = ((n - 1) % N) + 1;
    const int x0 = g.columnX(column);
    const int v = e.level;
    p.y = g.lineY(p.line, m);
    if (e.mark == PrintEntry::Bullet) {
      // The bullet sits half an indent left of the text: I 90 and level 1 put the mark at x0+M+45
      // and the text at x0+M+90.
      p.markX = x0 + rnd((v - 0.5) * I) + g.margin;
      p.markY = p.y;
    } else if (e.mark == PrintEntry::Picture) {
      p.markX = x0 + rnd((v - 0.7) * I) + g.margin;
      p.markY = g.top + rnd((p.line - 0.1) * g.lineHeight * m.dpiY / m.dpiX);
    }
    p.textX = x0 + rnd(v * I) + g.margin;
    plan.lines.push_back(p);
    if (n % N == 0) {
      if (column >= g.columns) {
        ++page;
        column = 1;
        n = 0;
      } else {
        ++column;
      }
    }
  }
  // A page begun by the last full column holds nothing.
  plan.pages = plan.lines.empty() ? 1 : plan.lines.back().page;
  return plan;
}

}  // namespace vx
