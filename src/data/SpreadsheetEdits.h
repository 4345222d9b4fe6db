#pragma once
// The spreadsheet editor's cases: the project's filtered cases under their record numbers, with
// typed columns, edits held apart from the table until Apply writes them in one pass, and the
// clipboard rules between columns of different types. Cells are read from the table only when
// shown; only changed cells are kept in memory.
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/DataWindow.h"

namespace vx {

enum class SheetColumnKind { Text, Whole, LabelledWhole, Boolean, Float, Date, DateTime };

struct SheetColumn {
  int gridColumn = -1;  // in DataGridModel
  QString name;
  int fieldType = 0;
  int fieldSize = 0;
  SheetColumnKind kind = SheetColumnKind::Text;
  bool readOnly = false;
  // Drop-down items: labels, then "<new value>"; or "True" and "False".
  QStringList choices;
  int alignment = 2;  // 0 left, 1 right, 2 centre
};

inline const QString kNewValueItem = QStringLiteral("<new value>");

// The letter a copied column puts into the type signature ("C", "I", "F", "D", "T"); a blank for
// types that any target accepts.
QChar PasteSignatureLetter(int fieldType);
// True when a block copied with `signature` may be pasted starting at the sheet's (row, column):
// the block ends inside the sheet and every target column accepts its source letter.
bool IsPasteCompatible(const QString& signature, int blockRows, int row, int column, int rowCount,
                       const std::vector<SheetColumn>& columns);
// The text a pasted cell becomes in the column, or none when the column refuses it.
std::optional<QString> CheckPastedCell(const SheetColumn& column, const QString& text);

class SpreadsheetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit SpreadsheetModel(QObject* parent = nullptr);

  // Reads the columns and the rows of the project's filtered cases; no cell is read yet.
  void load();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // Column 0 holds the record number; column c > 0 is sheetColumns()[c - 1].
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A typed edit: refused in read-only columns; counts one change when the text differs.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  const std::vector<SheetColumn>& sheetColumns() const { return columns_; }
  const SheetColumn* columnAt(int column) const;
  std::uint32_t recordAt(int row) const;
  QString text(int row, int column) const;
  bool isChanged(int row, int column) const;
  bool isRowModified(int row) const;
  int changeCount() const { return changes_; }

  // Marks a cell changed with `text` (also when equal) and counts one, as block operations do;
  // false in a read-only column.
  bool putCell(int row, int column, const QString& text);
  // A clipboard block (lines of TAB-separated cells) from (row, column): every cell the column
  // accepts is changed; refused date texts are added to `refusedDates`. Returns the cells taken.
  int pasteBlock(int row, int column, const QString& block, QStringList* refusedDates = nullptr);
  // The copied single row repeated into each of `rows`, from `firstColumn` on.
  int repeatRow(const QList<int>& rows, int firstColumn, const QString& copiedRow);
  // Empties the cells of the rectangle in columns that are not read-only.
  int cut(int top, int left, int bottom, int right);
  // The rectangle as clipboard text (TAB between cells, line breaks between rows) and its
  // type signature.
  QString copyText(int top, int left, int bottom, int right, QString* signature = nullptr) const;

  // "<new value>" in a labelled column: the label gets the lowest free code (unless it exists)
  // and joins the column's drop-down; the label file is saved.
  void addLabel(int column, const QString& label);
  void setAlignment(int column, int alignment);

  // Writes every changed cell to the table; a cell that cannot be written keeps its change.
  // `progress` gets the share done (0..1). Returns the cells written.
  int apply(const std::function<void(double)>& progress = {});

 private:
  static quint64 key(std::uint32_t record, int column) {
    return (quint64(record) << 16) | quint64(column);
  }
  int gridRow(int row) const;

  DataGridModel grid_;
  std::vector<SheetColumn> columns_;
  std::vector<int> order_;  // sheet row -> grid row; empty in table order
  QHash<quint64, QString> edits_;
  QSet<std::uint32_t> modified_;
  int changes_ = 0;
};

}  // namespace vx
