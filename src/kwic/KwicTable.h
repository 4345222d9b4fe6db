#pragma once
// The rows of the keyword-in-context list and what is done to them as a whole:
// the column layout, the sort keys and their order, the filter flags of the
// filter dialog's rows, and the whole-word marks of the highlight list.
//
// Columns: 0 case number, 1 left context, 2 keyword, 3 right context, one per
// independent variable, the source document variable (only with several
// document variables), then the hidden filter flag.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vx {

struct KwicRow {
  QString caseText;
  QString left;
  QString keyword;
  QString right;
  QStringList values;   // one per independent variable
  QString source;       // the document variable, with several of them
  bool flag = true;     // kept by the filter
  bool hidden = false;  // left out by the outline
};

struct KwicLayout {
  QStringList variables;  // independent variables, in column order
  bool sourceColumn = false;
};

class KwicTable {
 public:
  KwicLayout layout;
  std::vector<KwicRow> rows;

  int variableCount() const { return int(layout.variables.size()); }
  int columnCount() const { return 5 + variableCount() + (layout.sourceColumn ? 1 : 0); }
  int sourceColumnIndex() const { return layout.sourceColumn ? 4 + variableCount() : -1; }
  int flagColumn() const { return columnCount() - 1; }
  QString heading(int column) const;
  // Column whose heading equals the text exactly; -1 when none.
  int columnOfHeading(const QString& text) const;
  QString cell(int row, int column) const;
  void clear() { rows.clear(); }
};

// --- Sorting ----------------------------------------------------------------------------

// "Case number", "Keyword & Before", "Keyword & After", "Keyword & <variable>" ...,
// ["Keyword & VARIABLE"], "<variable> & Keyword" ..., ["VARIABLE & Keyword"].
QStringList KwicSortItems(const KwicLayout& layout);
// Column of a variable sort item (index 3 and above); -1 for the first three.
int KwicSortColumn(const KwicLayout& layout, int sortIndex);
// Whether a sort item puts the keyword first.
bool KwicSortKeywordFirst(const KwicLayout& layout, int sortIndex);

// How a variable column's values become sort keys.
enum class KwicValueKind { Text, Number, Date };
using KwicValueKindOf = std::function<KwicValueKind(const QString& heading)>;
// The kind of the data file's variable of that name (Text when unknown).
KwicValueKind KwicValueKindOfVariable(const QString& name);
// Numbers and dates as 10 hexadecimal digits of the rounded value; the cell
// text when it does not convert (a value label).
QString KwicValueKey(const QString& cell, KwicValueKind kind);

// The sort key of a row (before the row suffix), for tests and the outline.
QString KwicSortKey(const KwicTable& table, int row, int sortIndex, const KwicValueKindOf& kindOf);
// Orders the rows by their keys, compared as text without regard to case; the
// row number, compared as text, breaks ties. `kindOf` defaults to the data file.
void SortKwicRows(KwicTable& table, int sortIndex, KwicValueKindOf kindOf = {});

// --- Filter -------------------------------------------------------------------------------

// The filter dialog's stored rows: "column TAB operator TAB criteria", or empty.
struct KwicFilterState {
  QString rows[3];
  bool matchAll = true;
};
KwicFilterState& kwicFilterState();

// Entries 1 to 3 of the dialog's column lists (the contexts), in the current
// interface language; the filter recognises them by position in this list.
QStringList KwicFilterContextEntries();
// A "[a,b]" criteria list: comma- or blank-separated, double quotes group.
QStringList ParseKwicCriteriaList(const QString& text);
// The checked values as stored: "[" values "]", quoted where needed.
QString FormatKwicCriteriaList(const QStringList& values);
// Sets every row's flag from the stored rows (match all: every row starts
// kept and a failed test drops it; match any: a passed test keeps it).
void ApplyKwicFilter(KwicTable& table, const QString (&rows)[3], bool matchAll);
// Distinct values of a column over all rows, sorted.
QStringList KwicColumnValues(const KwicTable& table, int column);

// --- Highlights ---------------------------------------------------------------------------

// The items of ";"-delimited highlight list: trimmed, "_" as blanks, empty ones dropped.
QStringList KwicHighlightItems(const QString& list);
// Whole-word occurrences (start, length) of the items, without regard to case,
// in text order, not overlapping.
std::vector<std::pair<qsizetype, qsizetype>> KwicWholeWordHits(const QString& cell,
                                                               const QStringList& items);
// The cell with every hit wrapped in "<HI>" and "</HI>". With `html` the rest
// of the text is escaped, and a marked cell with `rightAligned` (the left
// context) is wrapped in a right-aligned paragraph to keep its alignment.
QString MarkKwicHits(const QString& cell, const QStringList& items, bool html = false,
                     bool rightAligned = false);

// ";"-joined distinct keywords of the rows (case folded by the dictionaries'
// mode), sorted: the highlight list after a search of the included items.
QString KwicKeywordList(const KwicTable& table, const std::function<QString(const QString&)>& fold);

}  // namespace vx
