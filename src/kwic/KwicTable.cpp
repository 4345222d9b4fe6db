/*
 * Presents the keyword-in-context rows as a grid of columns and works on all rows at once. heading
 * and cell map column numbers onto row fields by the layout, and the sort, filter and value
 * functions reach rows only through them, so a change of column order must keep both in step.
 * SortKwicRows builds one key per row with buildKey and then reorders the rows by index.
 * ApplyKwicFilter sets each row's flag from up to three stored filter rows, and the highlight
 * functions find and wrap whole-word hits in a cell. The filter dialog's rows live in one shared
 * static state.
 */
#include "kwic/KwicTable.h"

#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "data/DataModule.h"
#include "platform/Dbf.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trKwicTable{"TKwicDlg"};

// Sort keys keep this much of a context; longer equal heads compare the whole contexts.
constexpr qsizetype kKeyContextLength = 64;

// Keeps the lowest 4 × digits bits and prints them as fixed-width upper-case hex, so keys of equal
// width sort as text in numeric order; hex(255, 7) gives "00000FF".
QString hex(qint64 value, int digits) {
  const quint64 bits = quint64(value) & ((quint64(1) << (4 * digits)) - 1);
  return QString::number(bits, 16).toUpper().rightJustified(digits, u'0');
}

QString noTabs(QString text) { return text.replace(u'\t', u' '); }

}  // namespace

// Columns 1 and 3, the contexts, have empty headings, as does any column past the flag, so
// columnOfHeading of an empty text finds column 1.
QString KwicTable::heading(int column) const {
  const int v = variableCount();
  if (column == 0) return QStringLiteral("CASENO");
  if (column == 2) return QStringLiteral("KEYWORD");
  if (column == 1 || column == 3) return QString();
  if (column >= 4 && column < 4 + v) return layout.variables[column - 4];
  if (column == sourceColumnIndex()) return QStringLiteral("VARIABLE");
  if (column == flagColumn()) return QStringLiteral("F");
  return QString();
}

int KwicTable::columnOfHeading(const QString& text) const {
  for (int c = 0; c < columnCount(); ++c)
    if (heading(c) == text) return c;
  return -1;
}

QString KwicTable::cell(int row, int column) const {
  const KwicRow& r = rows[size_t(row)];
  switch (column) {
    case 0:
      return r.caseText;
    case 1:
      return r.left;
    case 2:
      return r.keyword;
    case 3:
      return r.right;
    default:
      break;
  }
  // A row with fewer values than the layout has variables shows empty cells for the rest.
  if (column >= 4 && column < 4 + variableCount())
    return column - 4 < r.values.size() ? r.values[column - 4] : QString();
  if (column == sourceColumnIndex()) return r.source;
  if (column == flagColumn()) return r.flag ? QStringLiteral("1") : QStringLiteral("0");
  return QString();
}

// --- Sorting ----------------------------------------------------------------------------

QStringList KwicSortItems(const KwicLayout& layout) {
  // Items come in the order that KwicSortColumn and KwicSortKeywordFirst decode. The three fixed
  // items come first, then one keyword-first item per variable (and source column), then as many
  // items with the value first.
  QStringList items{trKwicTable("Case number"), trKwicTable("Keyword & Before"),
                    trKwicTable("Keyword & After")};
  for (const QString& v : layout.variables) items << trKwicTable("Keyword & %1").arg(v);
  if (layout.sourceColumn) items << trKwicTable("Keyword & VARIABLE");
  for (const QString& v : layout.variables) items << trKwicTable("%1 & Keyword").arg(v);
  if (layout.sourceColumn) items << trKwicTable("VARIABLE & Keyword");
  return items;
}

bool KwicSortKeywordFirst(const KwicLayout& layout, int sortIndex) {
  const int perSide = int(layout.variables.size()) + (layout.sourceColumn ? 1 : 0);
  return sortIndex >= 3 && sortIndex < 3 + perSide;
}

// With two variables and a source column, perSide is 3. Indices 3 to 5 put the keyword first and
// give columns 4 to 6. Indices 6 to 8 give 6 + 1 − 3 = 4 up to 6, and index 9 and above give -1.
int KwicSortColumn(const KwicLayout& layout, int sortIndex) {
  if (sortIndex < 3) return -1;
  const int perSide = int(layout.variables.size()) + (layout.sourceColumn ? 1 : 0);
  if (sortIndex >= 3 + 2 * perSide) return -1;
  return KwicSortKeywordFirst(layout, sortIndex) ? sortIndex + 1 : sortIndex + 1 - perSide;
}

KwicValueKind KwicValueKindOfVariable(const QString& name) {
  // Empty or unknown names, and every field type not listed, sort as text.
  if (name.isEmpty() || !DM().FieldExists(name)) return KwicValueKind::Text;
  switch (DM().GetFieldType(name)) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftLargeint:
    case ftAutoInc:
    case ftCurrency:
    case ftBCD:
      return KwicValueKind::Number;
    case ftDate:
    case ftDateTime:
      return KwicValueKind::Date;
    default:
      return KwicValueKind::Text;
  }
}

// A number that does not read with a point is retried with the comma as decimal point, rounded to
// a whole number and printed as 10 hex digits: "3,7" gives 4, "0000000004". A date is read from
// its first 10 characters in the short date format, else as ISO, and becomes its day count from a
// fixed day. Any cell that converts neither way, such as a value label, keeps its text.
QString KwicValueKey(const QString& cell, KwicValueKind kind) {
  if (kind == KwicValueKind::Number) {
    bool ok = false;
    double value = cell.trimmed().toDouble(&ok);
    if (!ok) value = QString(cell.trimmed()).replace(u',', u'.').toDouble(&ok);
    if (ok && std::isfinite(value)) return hex(std::llround(std::nearbyint(value)), 10);
  } else if (kind == KwicValueKind::Date) {
    const QString text = cell.trimmed().left(10);
    QDate date = QDate::fromString(text, DM().ShortDateFormat);
    if (!date.isValid()) date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) return hex(QDate(1899, 12, 30).daysTo(date), 10);
  }
  return cell;
}

namespace {

struct SortKey {
  QString head;                   // folded key with at most kKeyContextLength of the context
  const QString* tail = nullptr;  // the whole context, when it was cut
  QString rowText;
};

QString fold(const QString& text) { return text.toLower(); }

SortKey buildKey(const KwicTable& table, int row, int sortIndex, const KwicValueKindOf& kindOf,
                 bool cutContext) {
  const KwicRow& r = table.rows[size_t(row)];
  SortKey key;
  QString head;
  const QString* context = nullptr;
  if (sortIndex == 0) {
    bool ok = false;
    const int caseNo = r.caseText.toInt(&ok);
    // A whole case number becomes 7 hex digits so case 10 sorts after case 9; other case texts are
    // used as they are.
    head = (ok ? hex(caseNo, 7) : r.caseText) + u' ' + r.keyword;
  } else if (sortIndex == 1) {
    head = r.keyword + LeadingWords(r.left);
  } else if (sortIndex == 2) {
    head = r.keyword + u' ';
    context = &r.right;
  } else {
    // A variable item puts the value's key before or after the keyword, and the right context
    // follows to order equal values.
    const int column = KwicSortColumn(table.layout, sortIndex);
    const QString value =
        column < 0 ? QString()
                   : KwicValueKey(table.cell(row, column),
                                  kindOf ? kindOf(table.heading(column)) : KwicValueKind::Text);
    head = KwicSortKeywordFirst(table.layout, sortIndex) ? r.keyword + u' ' + value + u' '
                                                         : value + u' ' + r.keyword + u' ';
    context = &r.right;
  }
  if (context) {
    // When cutting, only the first 64 characters go into the head and tail points into the row's
    // context, so the row must stay in place while the key is used.
    if (cutContext && context->size() > kKeyContextLength) {
      head += context->left(kKeyContextLength);
      key.tail = context;
    } else {
      head += *context;
    }
  }
  // The whole head is lower-cased, hex digits included, alike for every key.
  key.head = fold(noTabs(head));
  // The row number is kept as text, and SortKwicRows compares it as text.
  key.rowText = QString::number(row + 1);
  return key;
}

}  // namespace

QString KwicSortKey(const KwicTable& table, int row, int sortIndex, const KwicValueKindOf& kindOf) {
  // Uncut, the head holds the whole context, so it is the key that the sort's head and tail
  // together stand for.
  return buildKey(table, row, sortIndex, kindOf, false).head;
}

void SortKwicRows(KwicTable& table, int sortIndex, KwicValueKindOf kindOf) {
  const int n = int(table.rows.size());
  if (n == 0) return;
  // Without a kind function the kinds come from the data file; the lambda holds its own copy of
  // the hash, so it outlives this block.
  if (!kindOf) {
    // One look-up per variable column, not per row.
    QHash<QString, KwicValueKind> kinds;
    for (const QString& name : table.layout.variables)
      kinds.insert(name, KwicValueKindOfVariable(name));
    kindOf = [kinds](const QString& heading) { return kinds.value(heading, KwicValueKind::Text); };
  }
  std::vector<SortKey> keys;
  keys.reserve(size_t(n));
  for (int r = 0; r < n; ++r) keys.push_back(buildKey(table, r, sortIndex, kindOf, true));
  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted instead of rows because the keys' tail pointers refer to the rows' right
  // contexts; the rows are moved only after the sort ends.
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
    const SortKey& x = keys[size_t(a)];
    const SortKey& y = keys[size_t(b)];
    if (const int c = x.head.compare(y.head); c != 0) return c < 0;
    // If only one key was cut, the other's rest is empty and the cut one sorts after it.
    if (x.tail || y.tail) {
      const QStringView xs = x.tail ? QStringView(*x.tail).mid(kKeyContextLength) : QStringView();
      const QStringView ys = y.tail ? QStringView(*y.tail).mid(kKeyContextLength) : QStringView();
      if (const int c = xs.compare(ys, Qt::CaseInsensitive); c != 0) return c < 0;
    }
    // Ties fall back to the row numbers as text, so among equal keys row 10 comes before row 9.
    return x.rowText < y.rowText;
  });
  std::vector<KwicRow> sorted;
  sorted.reserve(size_t(n));
  for (int index : order) sorted.push_back(std::move(table.rows[size_t(index)]));
  table.rows = std::move(sorted);
}

// --- Filter -------------------------------------------------------------------------------

KwicFilterState& kwicFilterState() {
  // One state, shared by every caller for the life of the program.
  static KwicFilterState state;
  return state;
}

QStringList KwicFilterContextEntries() {
  return {QCoreApplication::translate("TKwicFilterDlg", "Before"),
          QCoreApplication::translate("TKwicFilterDlg", "After"),
          QCoreApplication::translate("TKwicFilterDlg", "Before or after")};
}

// Commas and any character up to code 32 separate items. A double quote opens an item that may
// hold separators, in which two quotes stand for one, and an unclosed quote takes the rest of the
// text. For example, a, "b,c" "x""y" gives a, b,c and x"y, and "" gives an empty item.
QStringList ParseKwicCriteriaList(const QString& text) {
  QStringList items;
  qsizetype i = 0;
  const qsizetype n = text.size();
  const auto separator = [](QChar c) { return c == u',' || c.unicode() <= 32; };
  while (i < n) {
    while (i < n && separator(text[i])) ++i;
    if (i >= n) break;
    QString item;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && !separator(text[i])) item += text[i++];
    }
    items << item;
  }
  return items;
}

QString FormatKwicCriteriaList(const QStringList& values) {
  QStringList parts;
  for (const QString& v : values) {
    // Exactly the values that ParseKwicCriteriaList would split or lose are quoted: empty ones and
    // those with commas, quotes, blanks or control characters. Parsing the text between the
    // brackets therefore gives the values back.
    const bool quote = v.isEmpty() || std::any_of(v.begin(), v.end(), [](QChar c) {
                         return c == u',' || c == u'"' || c.unicode() <= 32;
                       });
    parts << (quote ? u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"' : v);
  }
  return u'[' + parts.join(u',') + u']';
}

void ApplyKwicFilter(KwicTable& table, const QString (&rows)[3], bool matchAll) {
  // Each flag starts at matchAll, and a stored row is tested only on rows whose flag still has
  // that value. Match all thus drops a row at its first failure, and match any keeps it at its
  // first pass. With no stored rows, match all keeps every row and match any keeps none.
  for (KwicRow& r : table.rows) r.flag = matchAll;
  const QStringList translated = KwicFilterContextEntries();
  const QStringList english{QStringLiteral("Before"), QStringLiteral("After"),
                            QStringLiteral("Before or after")};
  QStringList valueList;
  for (const QString& stored : rows) {
    if (stored.isEmpty()) continue;
    // A stored row splits at tabs into target, negate flag ("1") and criteria, the criteria
    // keeping any later tabs.
    const QString target = stored.section(u'\t', 0, 0);
    const bool negate = stored.section(u'\t', 1, 1) == QStringLiteral("1");
    QString criteria = stored.section(u'\t', 2);
    // 0: a table column; 1 Before, 2 After, 3 Before or after.
    int context = 0;
    // The target is a context when it equals one of the three entries, in the interface language
    // or in English, without regard to case.
    for (int e = 0; e < 3; ++e)
      if (target.compare(translated[e], Qt::CaseInsensitive) == 0 ||
          target.compare(english[e], Qt::CaseInsensitive) == 0)
        context = e + 1;
    int column = 0;
    // An unknown heading falls back to column 0, the case number.
    if (context == 0) column = std::max(0, table.columnOfHeading(target));
    // Context tests look for the criteria as a substring of lower-cased text, so the criteria is
    // lower-cased once here.
    if (context > 0) criteria = criteria.toLower();
    // A bracketed criteria is parsed without its brackets, and a column test passes when the cell
    // equals one of the values exactly.
    if (criteria.startsWith(u'['))
      valueList = ParseKwicCriteriaList(criteria.mid(1, criteria.size() - 2));
    else
      valueList << criteria;
    for (int i = 0; i < int(table.rows.size()); ++i) {
      KwicRow& r = table.rows[size_t(i)];
      if (r.flag != matchAll) continue;
      bool passed = false;
      switch (context) {
        case 1:
          passed = r.left.toLower().contains(criteria);
          break;
        case 2:
          passed = r.right.toLower().contains(criteria);
          break;
        case 3:
          passed = (r.left + u' ' + r.right).toLower().contains(criteria);
          break;
        default:
          passed = valueList.contains(table.cell(i, column));
          break;
      }
      if (negate) passed = !passed;
      if (matchAll && !passed) r.flag = false;
      if (!matchAll && passed) r.flag = true;
    }
  }
}

// First occurrences are collected in row order, then sorted as text with regard to case.
QStringList KwicColumnValues(const KwicTable& table, int column) {
  QSet<QString> seen;
  QStringList values;
  for (int i = 0; i < int(table.rows.size()); ++i) {
    const QString v = table.cell(i, column);
    if (!seen.contains(v)) {
      seen.insert(v);
      values << v;
    }
  }
  values.sort();
  return values;
}

// --- Highlights ---------------------------------------------------------------------------

QStringList KwicHighlightItems(const QString& list) {
  QStringList items;
  for (const QString& part : list.split(u';')) {
    // Each part is trimmed, has "_" made blanks and is trimmed again, so "_red_car_" becomes "red
    // car".
    const QString item = TrimBlanks(QString(TrimBlanks(part)).replace(u'_', u' '));
    if (!item.isEmpty()) items << item;
  }
  return items;
}

std::vector<std::pair<qsizetype, qsizetype>> KwicWholeWordHits(const QString& cell,
                                                               const QStringList& items) {
  std::vector<std::pair<qsizetype, qsizetype>> hits;
  // Cell and items are both lower-cased. A hit is whole when the characters on each side are not
  // letters, so digits or punctuation may touch it: "car" counts in "car2".
  const QString lower = cell.toLower();
  for (const QString& item : items) {
    const QString needle = item.toLower();
    if (needle.isEmpty()) continue;
    qsizetype from = 0;
    while ((from = lower.indexOf(needle, from)) >= 0) {
      const qsizetype end = from + needle.size();
      const bool whole = (from == 0 || !lower[from - 1].isLetter()) &&
                         (end >= lower.size() || !lower[end].isLetter());
      if (whole) hits.emplace_back(from, needle.size());
      // The search for the same item resumes after the end of this match.
      from = end;
    }
  }
  // Items may overlap ("red", "red car"): the earlier, then longer, hit wins.
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  std::vector<std::pair<qsizetype, qsizetype>> kept;
  // For "a red car" with items "red" and "red car", the hits (2,3) and (2,7) sort as (2,7), (2,3).
  // The second starts before 9, the end reached, and is dropped.
  qsizetype reached = 0;
  for (const auto& hit : hits) {
    if (hit.first < reached) continue;
    kept.push_back(hit);
    reached = hit.first + hit.second;
  }
  return kept;
}

QString MarkKwicHits(const QString& cell, const QStringList& items, bool html, bool rightAligned) {
  const auto hits = KwicWholeWordHits(cell, items);
  // Text around the hits is escaped only with html; the tags themselves are never escaped.
  const auto plain = [html](QStringView text) {
    return html ? QString(text.toString()).toHtmlEscaped() : text.toString();
  };
  QString out;
  qsizetype at = 0;
  for (const auto& [start, length] : hits) {
    out += plain(QStringView(cell).mid(at, start - at));
    out += QStringLiteral("<HI>") + plain(QStringView(cell).mid(start, length)) +
           QStringLiteral("</HI>");
    at = start + length;
  }
  out += plain(QStringView(cell).mid(at));
  if (html && rightAligned && !hits.empty())
    out = QStringLiteral("<p align=\"right\">") + out + QStringLiteral("</p>");
  return out;
}

QString KwicKeywordList(const KwicTable& table,
                        const std::function<QString(const QString&)>& foldCase) {
  QSet<QString> seen;
  QStringList words;
  for (const KwicRow& r : table.rows) {
    // Keywords are folded before the duplicate check, so with a folding function "Car" and "car"
    // count once. The list is then sorted with regard to case and joined by ";".
    const QString w = foldCase ? foldCase(r.keyword) : r.keyword;
    if (!seen.contains(w)) {
      seen.insert(w);
      words << w;
    }
  }
  words.sort();
  return words.join(u';');
}

}  // namespace vx
