/*
 * Provides a table model for editing the data grid as a spreadsheet, keeping edits aside until
 * they are written. load maps each usable grid field to a SheetColumn whose kind decides checking,
 * alignment and choices; sheet column 0 shows record numbers and column c > 0 is columns_[c - 1].
 * Typing, paste, repeat and cut all store through putCell, which keeps text keyed by record and
 * column in edits_ and marks the record in modified_. text prefers a pending edit over the grid's
 * cell. sort only reorders rows through order_, which gridRow follows, and apply writes pending
 * cells back, leaving failed ones pending.
 */
#include "data/SpreadsheetEdits.h"

#include <QColor>
#include <QDate>
#include <QElapsedTimer>
#include <QFont>
#include <algorithm>
#include <climits>
#include <numeric>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

bool isWholeType(int t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}
bool isFloatType(int t) { return t == ftFloat || t == ftCurrency || t == ftBCD; }
bool isTextType(int t) { return t == ftString || t == ftWideString; }

// Dates are read as the table writes them: its own format, else ISO.
bool readsAsDate(const QString& text, bool withTime) {
  // Splits at the first space. Without a space, the text must read as a date alone. With one, it
  // passes only when withTime is set and the rest reads as h:mm:ss or h:mm.
  const QString t = text.trimmed();
  const int space = int(t.indexOf(u' '));
  const QString datePart = space < 0 ? t : t.left(space);
  QDate d = QDate::fromString(datePart, DM().Table1.dateFormat);
  if (!d.isValid()) d = QDate::fromString(datePart, Qt::ISODate);
  if (!d.isValid()) return false;
  if (space < 0) return true;
  if (!withTime) return false;
  const QString time = t.mid(space + 1).trimmed();
  return QTime::fromString(time, QStringLiteral("h:mm:ss")).isValid() ||
         QTime::fromString(time, QStringLiteral("h:mm")).isValid();
}

QStringList labelChoices(int variable) {
  QStringList lines;
  // Labels come from the variable that owns them (labelOwner), keeping the text after the first
  // tab of each line; kNewValueItem is always the last choice.
  ListValueLabels(variableList()[variableList().labelOwner(variable)].Name, lines, true, true);
  QStringList out;
  for (const QString& line : lines) out << line.section(u'\t', 1);
  out << kNewValueItem;
  return out;
}

}  // namespace

QChar PasteSignatureLetter(int fieldType) {
  if (isTextType(fieldType)) return u'C';
  if (isWholeType(fieldType)) return u'I';
  if (isFloatType(fieldType)) return u'F';
  if (fieldType == ftDate) return u'D';
  if (fieldType == ftDateTime) return u'T';
  // Types without a letter get a blank, which IsPasteCompatible lets into any column.
  return u' ';
}

bool IsPasteCompatible(const QString& signature, int blockRows, int row, int column, int rowCount,
                       const std::vector<SheetColumn>& columns) {
  // One signature letter per copied column. Example: "CI" pasted at column 3 needs columns 3 and
  // 4, since 3 + 2 - 1 = 4 must not exceed columns.size(), and enough rows below row for the
  // block.
  if (signature.isEmpty()) return true;
  // Sheet column c > 0 is columns[c - 1]; column 0 holds the record numbers.
  if (column < 1 || row < 0) return false;
  if (column + signature.size() - 1 > int(columns.size()) || row + blockRows > rowCount)
    return false;
  for (int k = 0; k < signature.size(); ++k) {
    const QChar s = signature[k];
    const int t = columns[size_t(column - 1 + k)].fieldType;
    QString refused;
    // Each target type lists the source letters it refuses; text and other targets refuse none.
    if (isWholeType(t))
      refused = QStringLiteral("CFT");
    else if (isFloatType(t))
      refused = QStringLiteral("CDT");
    else if (t == ftDate)
      refused = QStringLiteral("CFIT");
    else if (t == ftDateTime)
      refused = QStringLiteral("CFI");
    if (s != u' ' && refused.contains(s)) return false;
  }
  return true;
}

// Returns the text to store, or nullopt to refuse the cell. For most kinds, an empty trimmed text
// is accepted and clears the cell.
std::optional<QString> CheckPastedCell(const SheetColumn& column, const QString& text) {
  if (column.readOnly) return std::nullopt;
  const QString t = text.trimmed();
  switch (column.kind) {
    case SheetColumnKind::Text:
      // Text cells keep their spaces and are cut to the field size when one is known.
      return column.fieldSize > 0 ? text.left(column.fieldSize) : text;
    case SheetColumnKind::Whole: {
      if (t.isEmpty()) return t;
      bool ok = false;
      const qlonglong v = t.toLongLong(&ok);
      if (!ok || v >= INT_MAX || v < INT_MIN) return std::nullopt;
      return t;
    }
    case SheetColumnKind::LabelledWhole:
      // Only the texts the column shows: its labels.
      if (t.isEmpty() || (column.choices.contains(t) && t != kNewValueItem)) return t;
      return std::nullopt;
    case SheetColumnKind::Float: {
      if (t.isEmpty()) return t;
      if (!ParseValueText(t)) return std::nullopt;
      return t;
    }
    case SheetColumnKind::Date:
    case SheetColumnKind::DateTime:
      if (t.isEmpty() || readsAsDate(t, column.kind == SheetColumnKind::DateTime)) return t;
      return std::nullopt;
    case SheetColumnKind::Boolean:
      // Boolean cells are not checked at all.
      return text;
  }
  return std::nullopt;
}

SpreadsheetModel::SpreadsheetModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset drops pending edits, the sort order and the change count along with the columns, since
// records and fields may differ after the reload.
void SpreadsheetModel::load() {
  beginResetModel();
  grid_.reload();
  columns_.clear();
  order_.clear();
  edits_.clear();
  modified_.clear();
  changes_ = 0;
  for (int c = 0; c < grid_.columnCount(); ++c) {
    const int type = grid_.fieldType(c);
    SheetColumn col;
    col.gridColumn = c;
    col.name = grid_.fieldName(c);
    col.fieldType = type;
    col.fieldSize = grid_.fieldSize(c);
    const int variable = FindVariableIndex(col.name);
    // Read-only comes from the matching variable; a field without one stays editable.
    col.readOnly = variable >= 0 && variableList()[variable].isReadOnly;
    if (isTextType(type)) {
      col.kind = SheetColumnKind::Text;
      col.alignment = 0;
    } else if (isWholeType(type)) {
      if (variable >= 0 && VarHasLabels(variable)) {
        col.kind = SheetColumnKind::LabelledWhole;
        col.choices = labelChoices(variable);
        col.alignment = 0;
      } else {
        col.kind = SheetColumnKind::Whole;
        col.alignment = 1;
      }
    } else if (type == ftBoolean) {
      col.kind = SheetColumnKind::Boolean;
      col.choices = {QStringLiteral("True"), QStringLiteral("False")};
    } else if (isFloatType(type)) {
      col.kind = SheetColumnKind::Float;
      col.alignment = 1;
    } else if (type == ftDate) {
      col.kind = SheetColumnKind::Date;
    } else if (type == ftDateTime) {
      col.kind = SheetColumnKind::DateTime;
    } else {
      // Skipped fields leave gaps, so a sheet column's gridColumn can differ from its position.
      continue;  // documents, memos, pictures
    }
    columns_.push_back(col);
  }
  endResetModel();
}

int SpreadsheetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.rowCount();
}

int SpreadsheetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size()) + 1;
}

const SheetColumn* SpreadsheetModel::columnAt(int column) const {
  return column >= 1 && column <= int(columns_.size()) ? &columns_[size_t(column - 1)] : nullptr;
}

int SpreadsheetModel::gridRow(int row) const {
  if (row < 0 || row >= grid_.rowCount()) return -1;
  // After a sort, view row r shows grid row order_[r]; out-of-range rows give -1.
  return order_.empty() ? row : order_[size_t(row)];
}

std::uint32_t SpreadsheetModel::recordAt(int row) const { return grid_.recordAt(gridRow(row)); }

QString SpreadsheetModel::text(int row, int column) const {
  const std::uint32_t record = recordAt(row);
  // Record 0 means no record, which yields an empty text.
  if (record == 0) return QString();
  if (column == 0) return QString::number(record);
  const SheetColumn* c = columnAt(column);
  if (!c) return QString();
  const auto it = edits_.constFind(key(record, column));
  if (it != edits_.constEnd()) return *it;
  return grid_.cellText(gridRow(row), c->gridColumn);
}

bool SpreadsheetModel::isChanged(int row, int column) const {
  return edits_.contains(key(recordAt(row), column));
}

bool SpreadsheetModel::isRowModified(int row) const { return modified_.contains(recordAt(row)); }

QVariant SpreadsheetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const SheetColumn* c = columnAt(index.column());
  try {
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return text(index.row(), index.column());
      case Qt::TextAlignmentRole: {
        // Alignment 0 is left, 1 right and anything else centred; column 0 has no SheetColumn and
        // is centred.
        const int a = c ? c->alignment : 2;
        return int((a == 0   ? Qt::AlignLeft
                    : a == 1 ? Qt::AlignRight
                             : Qt::AlignHCenter) |
                   Qt::AlignVCenter);
      }
      case Qt::BackgroundRole:
        // A pending edit's colour takes precedence over the read-only colour.
        if (isChanged(index.row(), index.column())) return QColor(0xCE, 0xFF, 0xFF);
        if (c && c->readOnly) return QColor(0xFA, 0xF8, 0xF1);
        return {};
      default:
        return {};
    }
  } catch (const std::exception&) {
    return {};
  }
}

QVariant SpreadsheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) return {};
  if (role == Qt::DisplayRole) {
    if (section == 0) return tr("Case");
    const SheetColumn* c = columnAt(section);
    return c ? QVariant(c->name) : QVariant();
  }
  if (role == Qt::FontRole) {
    QFont f;
    f.setBold(true);
    return f;
  }
  return {};
}

Qt::ItemFlags SpreadsheetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  const SheetColumn* c = columnAt(index.column());
  if (c && !c->readOnly) f |= Qt::ItemIsEditable;
  return f;
}

bool SpreadsheetModel::putCell(int row, int column, const QString& value) {
  const SheetColumn* c = columnAt(column);
  const std::uint32_t record = recordAt(row);
  // Refused for the record column, read-only columns and rows without a record.
  if (!c || c->readOnly || record == 0) return false;
  edits_.insert(key(record, column), value);
  modified_.insert(record);
  // Counts every store, repeats on one cell included; apply resets it to the number of cells still
  // pending.
  ++changes_;
  const QModelIndex i = index(row, column);
  Q_EMIT dataChanged(i, i);
  return true;
}

bool SpreadsheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  const SheetColumn* c = columnAt(index.column());
  if (!c || c->readOnly) return false;
  const QString v = value.toString();
  // Committing an editor with unchanged text stores nothing and leaves the row unmarked.
  if (v == text(index.row(), index.column())) return false;  // the same text again: no change
  return putCell(index.row(), index.column(), v);
}

int SpreadsheetModel::pasteBlock(int row, int column, const QString& block,
                                 QStringList* refusedDates) {
  QString b = block;
  b.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Drops one trailing newline so "a\tb\n" is one line, not a line plus an empty one.
  if (b.endsWith(u'\n')) b.chop(1);
  int taken = 0;
  const QStringList lines = b.split(u'\n');
  // Lines past the last row are dropped, and cells past the last column end their line.
  for (int i = 0; i < lines.size() && row + i < rowCount(); ++i) {
    const QStringList cells = lines[i].split(u'\t');
    for (int k = 0; k < cells.size(); ++k) {
      const SheetColumn* c = columnAt(column + k);
      if (!c) break;  // a paste never adds columns
      const auto accepted = CheckPastedCell(*c, cells[k]);
      if (!accepted) {
        // Refused date texts from editable columns are handed back for the caller to report.
        if (refusedDates && !c->readOnly &&
            (c->kind == SheetColumnKind::Date || c->kind == SheetColumnKind::DateTime))
          refusedDates->append(cells[k]);
        continue;
      }
      if (putCell(row + i, column + k, *accepted)) ++taken;
    }
  }
  return taken;
}

// Copies one row's cells into each listed row from firstColumn on, without CheckPastedCell;
// read-only columns are skipped and trailing CR or LF removed.
int SpreadsheetModel::repeatRow(const QList<int>& rows, int firstColumn, const QString& copiedRow) {
  QString line = copiedRow;
  while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
  const QStringList cells = line.split(u'\t');
  int taken = 0;
  for (int row : rows) {
    for (int k = 0; k < cells.size(); ++k) {
      const SheetColumn* c = columnAt(firstColumn + k);
      if (!c) break;
      if (c->readOnly) continue;
      if (putCell(row, firstColumn + k, cells[k])) ++taken;
    }
  }
  return taken;
}

int SpreadsheetModel::cut(int top, int left, int bottom, int right) {
  int taken = 0;
  // Starts at column 1 at least, so the record numbers are never cut; each cleared cell is stored
  // as an empty pending edit.
  for (int r = top; r <= bottom; ++r)
    for (int c = std::max(1, left); c <= right; ++c)
      if (putCell(r, c, QString())) ++taken;
  return taken;
}

QString SpreadsheetModel::copyText(int top, int left, int bottom, int right,
                                   QString* signature) const {
  QStringList lines;
  for (int r = top; r <= bottom; ++r) {
    QStringList cells;
    for (int c = left; c <= right; ++c) cells << text(r, c);
    lines << cells.join(u'\t');
  }
  if (signature) {
    signature->clear();
    for (int c = left; c <= right; ++c) {
      const SheetColumn* col = columnAt(c);
      // Column 0 and unknown columns get 'I'. Example: columns 0 to 2 over a text and a float
      // field give "ICF".
      signature->append(col ? PasteSignatureLetter(col->fieldType) : QChar(u'I'));
    }
  }
  return lines.join(u'\n') + u'\n';
}

void SpreadsheetModel::addLabel(int column, const QString& label) {
  const SheetColumn* c = columnAt(column);
  if (!c || c->kind != SheetColumnKind::LabelledWhole || label.trimmed().isEmpty()) return;
  const int variable = FindVariableIndex(c->name);
  if (variable < 0) return;
  // The label is added and the label file saved only when looking it up by name gives back the
  // same text; the choices are rebuilt either way.
  if (GetLabelValueByName(label.trimmed(), c->name) == label.trimmed()) {
    GetOrAddValueLabel(variable, label);
    SaveValueLabelFile();
  }
  columns_[size_t(column - 1)].choices = labelChoices(variable);
}

void SpreadsheetModel::setAlignment(int column, int alignment) {
  if (!columnAt(column)) return;
  columns_[size_t(column - 1)].alignment = alignment;
  // Repaints the whole column so the new alignment shows.
  Q_EMIT dataChanged(index(0, column), index(rowCount() - 1, column));
}

void SpreadsheetModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount() || rowCount() == 0) return;
  Q_EMIT layoutAboutToBeChanged();
  std::vector<int> rows(static_cast<size_t>(rowCount()));
  std::iota(rows.begin(), rows.end(), 0);
  // The column is read once; numbers sort as numbers when every text is one.
  std::vector<QString> texts(rows.size());
  std::vector<double> numbers(rows.size());
  bool numeric = true;
  // A single non-empty text that doesn't parse makes the whole column sort as text.
  for (size_t i = 0; i < rows.size(); ++i) {
    texts[i] = text(int(i), column);
    if (numeric && !texts[i].isEmpty()) {
      const auto v = ParseValueText(texts[i]);
      if (v)
        numbers[i] = *v;
      else
        numeric = false;
    }
  }
  std::vector<int> grid(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) grid[i] = gridRow(int(i));
  // Empty cells sort first; the rest as numbers or as texts without regard to case.
  auto less = [&](int a, int b) {
    const QString &x = texts[size_t(a)], &y = texts[size_t(b)];
    // Example: "10", "9", "" ascending as numbers gives "", "9", "10"; as texts "10" comes before
    // "9".
    if (x.isEmpty() || y.isEmpty()) return x.isEmpty() && !y.isEmpty();
    return numeric ? numbers[size_t(a)] < numbers[size_t(b)]
                   : x.compare(y, Qt::CaseInsensitive) < 0;
  };
  // Stable, so rows with equal keys keep their current order.
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
  });
  order_.assign(rows.size(), 0);
  // New position i shows the grid row that old view row rows[i] showed, so a sort builds on any
  // earlier one.
  for (size_t i = 0; i < rows.size(); ++i) order_[i] = grid[size_t(rows[i])];
  Q_EMIT layoutChanged();
}

int SpreadsheetModel::apply(const std::function<void(double)>& progress) {
  TDM& dm = DM();
  const int current = dm.GetRecordNum();
  int written = 0;
  QElapsedTimer clock;
  clock.start();
  const int rows = rowCount();
  for (int r = 0; r < rows; ++r) {
    // Progress is reported at most every 500 ms as the fraction of rows passed, then once as 1.0
    // at the end.
    if (progress && clock.elapsed() >= 500) {
      progress(double(r) / rows);
      clock.restart();
    }
    const std::uint32_t record = recordAt(r);
    if (!modified_.contains(record)) continue;
    for (int c = 1; c <= int(columns_.size()); ++c) {
      const auto it = edits_.find(key(record, c));
      if (it == edits_.end()) continue;
      try {
        // Writing through the grid may move the current record, so the one current at the start is
        // restored afterwards.
        grid_.storeCell(gridRow(r), columns_[size_t(c - 1)].gridColumn, *it);
      } catch (const std::exception&) {
        continue;  // the cell keeps its change
      }
      edits_.erase(it);
      ++written;
      const QModelIndex i = index(r, c);
      Q_EMIT dataChanged(i, i);
    }
  }
  if (current > 0) dm.GoToRecord(current);
  if (written > 0) programState().ProjectModified = true;
  // Cells that could not be written are still pending.
  changes_ = int(edits_.size());
  if (progress) progress(1.0);
  return written;
}

}  // namespace vx
