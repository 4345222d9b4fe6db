/*
 * Shows an xBase table read-only as a Qt table model. open collects the indexes of the shown
 * fields and the record numbers of all records once, and each view row and column maps back into
 * the table through these two lists. Cell texts are read on demand by moving the single open
 * XbaseTable to the record, so every read changes its current record. previewText builds the
 * document text of chosen variables for one record.
 */
#include "classification/ExternalTable.h"

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "classification/TableDocumentFields.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/MissingValues.h"

namespace vx {

ExternalTableModel::ExternalTableModel(QObject* parent) : QAbstractTableModel(parent) {}
ExternalTableModel::~ExternalTableModel() = default;

void ExternalTableModel::open(const QString& tablePath) {
  // The reset spans the whole open. On failure it is ended before the throw, which leaves an empty
  // model with no table.
  beginResetModel();
  table_.reset();
  fields_.clear();
  records_.clear();
  path_ = QFileInfo(tablePath).absoluteFilePath();
  auto table = std::make_unique<XbaseTable>();
  const QFileInfo info(path_);
  table->databaseName = info.absolutePath();
  table->tableName = info.fileName();
  table->readOnly = true;
  try {
    table->open();
    // Fields named R3C_N0, in any letter case, get no column.
    for (int i = 0; i < table->fieldCount(); ++i)
      if (table->field(i).name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) != 0)
        fields_.push_back(i);
    // rowOfRecord's binary search assumes this pass stores the record numbers in ascending order.
    for (table->first(); !table->eof(); table->next()) records_.push_back(int(table->recNo()));
  } catch (const std::exception& e) {
    fields_.clear();
    records_.clear();
    endResetModel();
    throw std::runtime_error(
        QStringLiteral("Cannot open %1: %2").arg(path_, QString::fromUtf8(e.what())).toStdString());
  }
  table_ = std::move(table);
  endResetModel();
}

void ExternalTableModel::close() {
  // Closes the table but keeps the lists, so the rows remain while every cell reads empty.
  if (table_) table_->close();
}

void ExternalTableModel::clear() {
  beginResetModel();
  table_.reset();
  fields_.clear();
  records_.clear();
  path_.clear();
  endResetModel();
}

bool ExternalTableModel::isOpen() const { return table_ && table_->active(); }

int ExternalTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(records_.size());
}

int ExternalTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(fields_.size());
}

QVariant ExternalTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
  if (role == Qt::TextAlignmentRole && isOpen()) {
    const int type = static_cast<int>(table_->field(fields_[size_t(index.column())]).typeCode());
    if (type == ftMemo || type == ftBlob) return int(Qt::AlignLeft | Qt::AlignBottom);
  }
  return {};
}

QVariant ExternalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Vertical headers are 1-based row positions, not record numbers.
  if (orientation == Qt::Vertical) return section + 1;
  if (!table_ || section < 0 || size_t(section) >= fields_.size()) return {};
  return table_->field(fields_[size_t(section)]).name;
}

int ExternalTableModel::recordAt(int row) const {
  return row >= 0 && size_t(row) < records_.size() ? records_[size_t(row)] : -1;
}

int ExternalTableModel::rowOfRecord(int record) const {
  const auto it = std::lower_bound(records_.begin(), records_.end(), record);
  return it != records_.end() && *it == record ? int(it - records_.begin()) : -1;
}

QString ExternalTableModel::cellText(int row, int column) const {
  if (!isOpen() || row < 0 || size_t(row) >= records_.size() || column < 0 ||
      size_t(column) >= fields_.size())
    return {};
  XbaseTable& t = *table_;
  const int f = fields_[size_t(column)];
  try {
    // Null values and the missing-value codes read as empty. Memo and blob fields become plain
    // text cut at 1000 characters, and any read error gives an empty cell.
    t.goTo(std::uint32_t(records_[size_t(row)]));
    if (t.isNull(f)) return {};
    const int type = static_cast<int>(t.field(f).typeCode());
    if (type == ftMemo || type == ftBlob) return DocumentToPlainText(t.asString(f)).left(1000);
    if (type == ftFloat && t.asFloat(f) == SystemMissingValue) return {};
    if ((type == ftInteger || type == ftSmallint) && t.asFloat(f) == IntegerMissingCode) return {};
    return t.asString(f).trimmed();
  } catch (const std::exception&) {
    return {};
  }
}

QString ExternalTableModel::previewText(int record, const QStringList& variables) const {
  // Record numbers start at 1. Each variable adds "[name]", a blank line and its text with CR LF
  // and lone CR turned into LF, plus a closing newline and a blank line. An error returns the text
  // built so far.
  if (!isOpen() || record <= 0) return {};
  XbaseTable& t = *table_;
  QString text;
  try {
    t.goTo(std::uint32_t(record));
    TableDocumentFields fields(t);
    for (const QString& v : variables) {
      text += QLatin1Char('[') + v + QStringLiteral("]\n\n");
      QString plain = GetTableDocumentText(fields, v);
      plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
      text += plain;
      if (!plain.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
      text += QLatin1Char('\n');
    }
  } catch (const std::exception&) {
    return text;
  }
  return text;
}

}  // namespace vx
