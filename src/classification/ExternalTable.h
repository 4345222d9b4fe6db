#pragma once
// The Apply page's view of an external data table: its cases as a read-only grid model and the
// text of the chosen text variables of one case for the preview.
#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <vector>

namespace vx {

class XbaseTable;

class ExternalTableModel : public QAbstractTableModel {
 public:
  explicit ExternalTableModel(QObject* parent = nullptr);
  ~ExternalTableModel() override;

  // Opens the table for reading (shared); throws std::runtime_error naming the file.
  void open(const QString& tablePath);
  // Lets go of the table (a writer needs it exclusively); `open` takes it again.
  void close();
  // Shows nothing.
  void clear();
  bool isOpen() const;
  QString tablePath() const { return path_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Record number of a row and the row of a record (-1 when not shown).
  int recordAt(int row) const;
  int rowOfRecord(int record) const;
  // The text a cell shows: missing values empty, documents as their first 1000 characters of
  // plain text.
  QString cellText(int row, int column) const;
  // For each variable: "[" name "]", an empty line, the lines of its plain text, an empty line.
  QString previewText(int record, const QStringList& variables) const;

 private:
  QString path_;
  std::unique_ptr<XbaseTable> table_;
  std::vector<int> fields_;   // shown fields (the record id left out)
  std::vector<int> records_;  // record number of each row
};

}  // namespace vx
