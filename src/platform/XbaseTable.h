#pragma once
// A table component over a Visual FoxPro table: cursor, filter, record counting, in-memory
// index orders and the edit buffer, with the conventions of a dataset: record numbers from 1,
// deleted records hidden, Eof/Bof marks, Edit/Append then Post or Cancel.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Dbf.h"
#include "platform/DbfIndex.h"
#include "platform/XbaseExpr.h"

namespace vx {

class XbaseTable {
 public:
  enum class State { Inactive, Browse, Edit, Insert };
  // Whether RecordCount counts only the records that pass the filter.
  enum class FilterCounting { Respect, Ignore };

  XbaseTable();
  ~XbaseTable();
  XbaseTable(const XbaseTable&) = delete;
  XbaseTable& operator=(const XbaseTable&) = delete;

  // Settings of the component (take effect at the next open).
  QString databaseName;  // folder
  QString tableName;     // file name in the folder
  bool exclusive = false;
  bool readOnly = false;
  FilterCounting filterCounting = FilterCounting::Respect;
  QString filePath() const;

  void open();
  void close();
  bool active() const { return table_.isOpen(); }
  State state() const { return state_; }
  DbfTable& file() { return table_; }
  const DbfTable& file() const { return table_; }

  // Filter expression (xBase). Setting a text that does not compile throws XbaseError and
  // keeps the previous filter. The filter works only while `filtered` is on.
  void setFilter(const QString& expression);
  const QString& filter() const { return filterText_; }
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }
  // Whether the current record passes the filter (true without a filter).
  bool passesFilter(std::uint32_t recno) const;

  // Navigation in the current order; deleted records and those failing the filter are
  // skipped.
  void first();
  void last();
  void next();
  void prior();
  void skip(int count);
  void goTo(std::uint32_t recno);  // physical record number, whatever the filter
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  std::uint32_t recNo() const { return recno_; }  // 0 when there is no current record
  int recordCount() const;                        // under `filterCounting`
  int physicalRecordCount() const;

  // Editing.
  void edit();
  void append();
  void post();
  void cancel();
  void deleteRecord();  // marks the current record deleted and moves to the next one
  // Bulk edit of many records in one sweep: each record of `recnos` (physical numbers, whatever
  // the filter and order; ascending is fastest) is put into the edit buffer, `write` sets its
  // fields through the writers below, and the record goes back to the file. beforePost runs
  // for each record; afterScroll never, afterPost once at the end. The cursor stays where it
  // was. A record that `write` throws on is left unchanged; those before it stay written.
  void updateRecords(const std::vector<std::uint32_t>& recnos,
                     const std::function<void(std::uint32_t recno)>& write);

  // Fields of the current record (the edit buffer while editing).
  int fieldCount() const { return table_.fieldCount(); }
  const DbfField& field(int index) const;
  int fieldIndex(QStringView name) const { return table_.fieldIndex(name); }
  // Index of the named field; throws DbfError "Field 'X' not found" when absent.
  int fieldIndexOrThrow(QStringView name) const;
  bool isNull(int index) const;
  QString asString(int index) const;
  double asFloat(int index) const;
  qint64 asInteger(int index) const;
  bool asBoolean(int index) const;
  QByteArray asBytes(int index) const;
  // The stored bytes of a memo field without a copy (valid until the next read or write of
  // a memo); a pending edit shows its new bytes.
  QByteArrayView memoView(int index) const;
  DbfValue value(int index) const;
  // Writers need Edit or Insert state.
  void setString(int index, const QString& value);
  void setFloat(int index, double value);
  void setInteger(int index, qint64 value);
  void setBoolean(int index, bool value);
  void setDayNumber(int index, double value);
  void setBytes(int index, QByteArrayView value);
  void setValue(int index, const DbfValue& value);
  void clear(int index);

  // Display alignment of a field (0 left, 1 right, 2 centre); numbers start right-aligned.
  int alignment(int index) const;
  void setAlignment(int index, int alignment);

  // Date texts: the Qt format of the program's short date format; the decimal separator.
  QString dateFormat = QStringLiteral("MM/dd/yyyy");
  QChar decimalSeparator = QLatin1Char('.');

  // In-memory index orders: 0 natural order, 1.. the indexes in the order added.
  int addIndex(const QString& tag, const QString& keyExpression, bool descending,
               const QString& forCondition = QString());
  void dropIndexes();
  void setIndexOrder(int order);
  int indexOrder() const { return indexOrder_; }
  void reindex();
  QStringList indexTags() const;

  // Data controls: a counter; while above zero AfterScroll is not raised.
  void disableControls() { ++controlsDisabled_; }
  void enableControls() {
    if (controlsDisabled_ > 0) --controlsDisabled_;
  }
  bool controlsDisabled() const { return controlsDisabled_ > 0; }

  std::function<void(XbaseTable&)> beforePost;
  std::function<void(XbaseTable&)> afterPost;
  std::function<void(XbaseTable&)> afterScroll;

  // Evaluation settings for expressions compiled on this table.
  XbaseContext& context() { return context_; }

 private:
  void requireActive() const;
  void requireEditing() const;
  const uchar* currentRecord() const;
  bool visible(std::uint32_t recno) const;
  // Position (in the current order) helpers.
  std::uint32_t orderCount() const;
  std::uint32_t recnoAt(std::uint32_t pos) const;
  std::uint32_t positionOf(std::uint32_t recno) const;
  void moveTo(std::uint32_t recno);
  void scrolled();
  void landAt(std::uint32_t p, std::uint32_t r, bool bof, bool eof);
  void loadCurrent();
  // Pending field writes into the record buffer.
  void applyPending();
  void checkBrowse();
  void setMemoPending(int index, QByteArray bytes);
  static bool isTextKindField(const DbfField& f);

  DbfTable table_;
  State state_ = State::Inactive;
  std::vector<uchar> buffer_;    // current record, or the edit buffer
  std::vector<uchar> original_;  // record before Edit (for index upkeep and Cancel)
  // Memo values set in Edit/Append, written at Post (a null array: the memo is cleared).
  std::vector<std::optional<QByteArray>> pending_;
  std::uint32_t recno_ = 0;
  std::uint32_t previous_ = 0;  // current record before Append
  std::uint32_t pos_ = 0;       // position of the current record in the order
  bool eof_ = true;
  bool bof_ = true;
  QString filterText_;
  bool filtered_ = false;
  std::unique_ptr<XbaseExpression> filterExpr_;
  std::vector<std::unique_ptr<DbfIndex>> indexes_;
  int indexOrder_ = 0;
  std::vector<int> alignments_;
  int controlsDisabled_ = 0;
  XbaseContext context_;
  // Record counts are cached until data, filter or mode change.
  std::uint64_t dataVersion_ = 0;
  mutable std::uint64_t countVersion_ = ~0ull;
  mutable FilterCounting countMode_ = FilterCounting::Respect;
  mutable std::uint32_t countRecords_ = 0;
  mutable int cachedCount_ = 0;
  mutable int deletedCount_ = -1;
  mutable std::uint32_t deletedRecords_ = 0;
};

}  // namespace vx
