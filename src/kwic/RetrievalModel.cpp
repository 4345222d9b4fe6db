/*
 * Holds the hit rows of a keyword retrieval and shows them as a flat table. Column positions
 * follow from the last setResult(): keyword mode adds a matching column, each added variable adds
 * a value column, and the unit adds paragraph and sentence columns. cellText() is the single
 * source of cell strings, used for display, for the column sort and for the segment report built
 * below. Deletion and the three sorts reset the whole model rather than moving rows. The free
 * functions handle keyword marking, URL cells, font zoom, word picking in the text pane and the
 * reference lines of the segment report.
 */
#include "kwic/RetrievalModel.h"

#include <QColor>
#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

#include "kwic/KwicTable.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trRetrievalModel{"TKeywordRetrieveDlg"};

}  // namespace

RetrievalTableModel::RetrievalTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Replaces rows and layout inside one reset, so views re-query the column count; the highlight
// words are not touched and carry over to the new rows.
void RetrievalTableModel::setResult(std::vector<RetrievalRow> rows, int unit, bool keywordMode,
                                    const QStringList& addedVariables, bool wordCount) {
  beginResetModel();
  rows_ = std::move(rows);
  unit_ = unit;
  keywordMode_ = keywordMode;
  added_ = addedVariables;
  wordCount_ = wordCount;
  endResetModel();
}

// The word count always comes last. Example: keyword mode, two added variables, with both
// paragraph and sentence columns: variable 7, paragraph 8, sentence 9, word count 10.
int RetrievalTableModel::wordCountColumn() const {
  if (!wordCount_) return -1;
  return variableColumn() + 1 + (unit_ >= UnitParagraphs ? 1 : 0) +
         (unit_ == UnitSentences ? 1 : 0);
}

int RetrievalTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

int RetrievalTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const int w = wordCountColumn();
  // Same sum as wordCountColumn() without the word count. In the example above that gives 10
  // columns without word counts and 11 with them.
  return w >= 0 ? w + 1
                : variableColumn() + 1 + (unit_ >= UnitParagraphs) + (unit_ == UnitSentences);
}

QString RetrievalTableModel::cellText(int row, int c) const {
  const RetrievalRow& r = rows_[size_t(row)];
  // Rows whose caseNo is 0, such as a row emptied by deleteRows(), show blank case, frequency and
  // word count cells.
  if (c == 0) return r.caseNo ? QString::number(r.caseNo) : QString();
  if (c == 1) return r.text;
  if (c == matchingColumn()) return r.matching;
  // The frequency is printed with no decimals, so 2.6 shows as "3".
  if (c == frequencyColumn()) return r.caseNo ? QString::number(r.frequency, 'f', 0) : QString();
  if (c == descriptorColumn()) return r.descriptor;
  // Added-variable columns sit between the descriptor and the variable column; value() gives an
  // empty string when a row has fewer values than headings.
  if (c > descriptorColumn() && c < variableColumn())
    return r.values.value(c - descriptorColumn() - 1);
  if (c == variableColumn()) return r.variable;
  if (c == paragraphColumn()) return r.paragraph;
  if (c == sentenceColumn()) return r.sentence;
  if (c == wordCountColumn()) return r.caseNo ? QString::number(r.wordCount) : QString();
  return QString();
}

QVariant RetrievalTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return cellText(index.row(), index.column());
    case RetrievalHtmlRole:
      // Gives HTML only for the text column, and only when some highlight word is a whole-word
      // hit; every other cell returns an invalid QVariant for this role.
      if (index.column() == 1 && !highlight_.isEmpty()) {
        const QString& text = rows_[size_t(index.row())].text;
        if (!KwicWholeWordHits(text, highlight_).empty())
          return MarkRetrievalText(text, highlight_);
      }
      return {};
    case Qt::ForegroundRole:
      // Any cell whose text begins with "http" in any letter case is drawn blue, even one that
      // IsOpenableUrl() would refuse.
      if (cellText(index.row(), index.column())
              .startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return QColor(Qt::blue);
      return {};
    case Qt::TextAlignmentRole:
      return index.column() == 1 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    default:
      return {};
  }
}

QVariant RetrievalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
    return QAbstractTableModel::headerData(section, orientation, role);
  // Headings follow the same column order as cellText(); SegmentReference() trims and upper-cases
  // them, which turns " frequency" into "FREQUENCY".
  if (section == 0) return tr("Case #");
  if (section == 1) return tr("Text");
  if (section == matchingColumn()) return tr("Matching");
  if (section == frequencyColumn()) return tr(" frequency");
  if (section == descriptorColumn()) return tr("Case");
  if (section > descriptorColumn() && section < variableColumn())
    return added_.value(section - descriptorColumn() - 1);
  if (section == variableColumn()) return tr("Variable");
  if (section == paragraphColumn()) return tr("Paragraph");
  if (section == sentenceColumn()) return tr("Sentence");
  if (section == wordCountColumn()) return tr("Word Count");
  return {};
}

void RetrievalTableModel::setHighlightWords(const QStringList& words) {
  highlight_ = words;
  // Only the text column depends on the highlight words, so only that column is announced as
  // changed, for all rows.
  if (!rows_.empty()) Q_EMIT dataChanged(index(0, 1), index(rowCount() - 1, 1));
}

void RetrievalTableModel::deleteRows(QList<int> selected, int current) {
  beginResetModel();
  // With fewer than two selected rows, only the current row is deleted.
  if (selected.size() < 2) selected = {current};
  // Erasing from the highest index down keeps the lower indexes valid; e.g. {1, 3} erases row 3
  // and then row 1.
  std::sort(selected.begin(), selected.end(), std::greater<int>());
  for (int r : selected) {
    // Out-of-range indexes, including -1 for "no current row", are skipped.
    if (r < 0 || r >= int(rows_.size())) continue;
    // The last remaining row is reset to an empty RetrievalRow rather than erased, so deletion
    // never leaves the table without rows.
    if (rows_.size() == 1)
      rows_[0] = RetrievalRow{};
    else
      rows_.erase(rows_.begin() + r);
  }
  endResetModel();
}

void RetrievalTableModel::sortNatural() {
  beginResetModel();
  // The stable sort keeps rows that compare equal in their previous order.
  std::stable_sort(rows_.begin(), rows_.end(), NaturalOrderLess);
  endResetModel();
}

void RetrievalTableModel::sortByRelevance() {
  beginResetModel();
  std::stable_sort(rows_.begin(), rows_.end(), [](const RetrievalRow& a, const RetrievalRow& b) {
    // Greater-than gives the highest relevance first.
    return RelevanceValue(a) > RelevanceValue(b);
  });
  endResetModel();
}

void RetrievalTableModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  // Compare through the cell texts, numbers as numbers.
  std::vector<int> order_(rows_.size());
  // A permutation is sorted instead of the rows themselves, because the comparator reads cells
  // through cellText(), which indexes rows_ by position.
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
  std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
    const QString x = cellText(a, column), y = cellText(b, column);
    bool okx = false, oky = false;
    const double nx = x.trimmed().toDouble(&okx), ny = y.trimmed().toDouble(&oky);
    // Cells compare as numbers only when both parse, so "9" comes before "10"; otherwise, for
    // example "abc" against "9" or an empty cell, they compare as text with letter case ignored.
    const int c = okx && oky ? (nx < ny ? -1 : nx > ny ? 1 : 0) : x.compare(y, Qt::CaseInsensitive);
    return order == Qt::AscendingOrder ? c < 0 : c > 0;
  });
  std::vector<RetrievalRow> sorted;
  sorted.reserve(rows_.size());
  // Rows are copied in sorted order and the new vector then replaces rows_.
  for (int i : order_) sorted.push_back(rows_[size_t(i)]);
  rows_ = std::move(sorted);
  endResetModel();
}

// Copies the escaped gap before each hit, then the escaped hit inside the marks, and finally the
// escaped tail. Example: "a<b cat" with hit (4, 3) gives "a&lt;b <HI><B>cat</B></HI>".
QString MarkRetrievalText(const QString& text, const QStringList& words) {
  QString out;
  qsizetype at = 0;
  for (const auto& [start, length] : KwicWholeWordHits(text, words)) {
    out += text.mid(at, start - at).toHtmlEscaped();
    out += QStringLiteral("<HI><B>") + text.mid(start, length).toHtmlEscaped() +
           QStringLiteral("</B></HI>");
    at = start + length;
  }
  return out + text.mid(at).toHtmlEscaped();
}

bool IsOpenableUrl(const QString& cell) {
  const QString text = cell.trimmed();
  if (!text.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return false;
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

int ZoomedFontSize(int size, int step) {
  // Shrinking stops once the size is 6 or less, but 7 minus 2 still gives 5; growing has no limit.
  if (step < 0 && size <= 6) return size;
  return size + step;
}

QString WordAtSelection(const QString& text, int start, int end,
                        const std::function<bool(QChar)>& isWordChar) {
  const int n = int(text.size());
  const int lo = std::clamp(std::min(start, end), 0, n);
  // Swapped or out-of-range ends are clamped into [0, n], so a selection made right to left works
  // too.
  end = std::clamp(std::max(start, end), lo, n);
  start = lo;
  // The reach caps only the forward widening; the backward scan runs to the start of the word
  // however long it is.
  const int reach = start == end ? 100 : 200;
  while (start > 0 && isWordChar(text[start - 1])) --start;
  const int limit = std::min(n, end + reach);
  while (end < limit && isWordChar(text[end])) ++end;
  // Example: "hello world" with the caret at 2 widens back to 0 and forward to 5, giving "hello".
  return text.mid(start, end - start);
}

namespace {

// True as soon as two non-empty cells differ; blank cells are ignored, and a missing column (-1)
// gives false.
bool manyDistinct(const RetrievalTableModel& model, int column) {
  if (column < 0) return false;
  QString first;
  for (int r = 0; r < model.rowCount(); ++r) {
    const QString cell = model.cellText(r, column);
    if (cell.isEmpty()) continue;
    if (first.isEmpty())
      first = cell;
    else if (cell != first)
      return true;
  }
  return false;
}

}  // namespace

// Builds "HEADING: cell" parts joined by three blanks, e.g. "CASE: 12   MATCHING: cat   PARAGRAPH:
// 4".
QString SegmentReference(const RetrievalTableModel& model, int row, const SegmentReportOptions& o) {
  QStringList parts;
  const auto part = [&](int column) {
    parts << model.headerData(column, Qt::Horizontal).toString().trimmed().toUpper() +
                 QStringLiteral(": ") + model.cellText(row, column);
  };
  if (o.caseLabel)
    parts << QStringLiteral("CASE: ") + model.cellText(row, model.descriptorColumn());
  if (o.variables)
    for (int c = model.descriptorColumn() + 1; c < model.variableColumn(); ++c) part(c);
  const int matching = model.matchingColumn();
  // With manyMatches set, the matching column is reported only when its non-blank values differ
  // between the rows.
  if (o.matching && matching >= 0 && (!o.manyMatches || manyDistinct(model, matching)))
    part(matching);
  // manyDocuments does the same for the document variable column.
  if (o.documentVariable && (!o.manyDocuments || manyDistinct(model, model.variableColumn())))
    part(model.variableColumn());
  if (o.position) {
    if (model.paragraphColumn() >= 0) part(model.paragraphColumn());
    if (model.sentenceColumn() >= 0) part(model.sentenceColumn());
  }
  return parts.join(QStringLiteral("   "));
}

// For each row, emits the reference and the segment text as report pieces in a fixed order; when
// no `segment` callback is given, the text column is used.
std::vector<KwicReportPiece> BuildSegmentReport(const RetrievalTableModel& model,
                                                const SegmentReportOptions& o,
                                                const std::function<QString(int)>& segment) {
  std::vector<KwicReportPiece> out;
  const auto line = [&out](const QString& text = QString(), int spacing = 0) {
    out.push_back({0, text, spacing});
  };
  for (int r = 0; r < model.rowCount(); ++r) {
    const QString reference = SegmentReference(model, r, o);
    const QString text = segment ? segment(r) : model.cellText(r, 1);
    // Layout 0: two blank lines, the reference piece with first field 1, a blank, a blank and the
    // text both with spacing 300, then a blank. Any other layout: the text, a blank, the reference
    // with the fourth field set, then a blank.
    if (o.layout == 0) {
      line();
      line();
      out.push_back({1, reference, 0});
      line();
      line(QString(), 300);
      line(text, 300);
      line();
    } else {
      line(text);
      line();
      out.push_back({0, reference, 0, true});
      line();
    }
    // Each row ends with one more blank line, in both layouts.
    line();
  }
  return out;
}

}  // namespace vx
