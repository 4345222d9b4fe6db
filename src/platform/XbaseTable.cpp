/*
 * Puts a cursor over a DbfTable: it walks records in physical order or in the order of one
 * in-memory index, skipping records marked deleted and records that fail the compiled filter.
 * Fields are read and written as typed values through a record-length buffer_. Memo contents are
 * held in pending_ until post() or updateRecords() writes them. open() must come first. edit() or
 * append() must come before any setter, and then post() or cancel() ends the edit. Any move
 * through checkBrowse() posts an open edit. recno_ 0 means there is no current record, and each
 * change to data or filter bumps dataVersion_, which clears the cached recordCount().
 */
#include "platform/XbaseTable.h"

#include <QDate>
#include <QDir>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "platform/AnsiCodec.h"
#include "platform/DateText.h"

namespace vx {
namespace {

// Zero is caught first, and infinities and NaN get fixed words. Other values get 15 significant
// digits through %G, which drops trailing zeros. For example, 123456789012345678 gives
// "1.23456789012346E+17", which is then trimmed to "1.23456789012346E17".
QString floatText(double v, QChar decimalSeparator) {
  if (v == 0) return QStringLiteral("0");
  if (!std::isfinite(v))
    return std::isnan(v) ? QStringLiteral("NAN")
                         : (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  QString s = QString::fromLatin1(buf);
  const qsizetype e = s.indexOf(u'E');
  if (e >= 0) {  // 1E+20 -> 1E20, 1E-05 -> 1E-5
    QString mant = s.left(e), exp = s.mid(e + 1);
    const bool neg = exp.startsWith(u'-');
    if (exp.startsWith(u'+') || neg) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(u'0')) exp.remove(0, 1);
    s = mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
  }
  if (decimalSeparator != u'.') s.replace(u'.', decimalSeparator);
  return s;
}

bool parseFloatText(QString t, QChar decimalSeparator, double& v) {
  t = t.trimmed();
  if (decimalSeparator != u'.') t.replace(decimalSeparator, u'.');
  bool ok;
  v = t.toDouble(&ok);
  if (!ok && t.count(u',') == 1 && !t.contains(u'.')) {
    t.replace(u',', u'.');
    v = t.toDouble(&ok);
  }
  return ok;
}

QByteArray storedDocument(const QString& text) {
  // Text that the code page holds is stored in it; anything else as UTF-8 after a BOM.
  const QByteArray ansi = toAnsi(text);
  // Any character that the code page conversion loses or alters makes this round trip differ, and
  // the text then goes out as UTF-8 instead.
  if (fromAnsi(ansi) == text) return ansi;
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace

XbaseTable::XbaseTable() = default;
// A destructor must not throw, so errors from closing are swallowed.
XbaseTable::~XbaseTable() {
  try {
    close();
  } catch (...) {
  }
}

// A relative tableName is resolved against databaseName: "data" and "cust.dbf" give
// "data/cust.dbf". An absolute tableName, or an empty databaseName, uses tableName as it is.
QString XbaseTable::filePath() const {
  if (databaseName.isEmpty()) return tableName;
  if (QDir::isAbsolutePath(tableName)) return tableName;
  return QDir(databaseName).filePath(tableName);
}

void XbaseTable::requireActive() const {
  if (!table_.isOpen())
    throw DbfError(tableName.isEmpty() ? QStringLiteral("table") : tableName,
                   QStringLiteral("the table is not open"));
}

void XbaseTable::requireEditing() const {
  requireActive();
  if (state_ != State::Edit && state_ != State::Insert)
    throw DbfError(table_.path(), QStringLiteral("the table is not in edit or append mode"));
}

// Opening an active table does nothing. The per-field arrays are sized to the table just opened,
// and deletedCount_ -1 marks the deleted count as unknown.
void XbaseTable::open() {
  if (active()) return;
  table_.open(filePath(), readOnly ? DbfTable::Access::ReadOnly : DbfTable::Access::ReadWrite,
              exclusive);
  buffer_.assign(std::size_t(table_.recordLength()), ' ');
  pending_.assign(std::size_t(table_.fieldCount()), std::nullopt);
  alignments_.assign(std::size_t(table_.fieldCount()), -1);
  state_ = State::Browse;
  deletedCount_ = -1;
  ++dataVersion_;
  // The filter text kept across close() is compiled again, because field names may differ in the
  // table now open.
  try {
    filterExpr_.reset();
    if (!filterText_.trimmed().isEmpty())
      filterExpr_ = std::make_unique<XbaseExpression>(filterText_, &table_, context_);
  } catch (const XbaseError&) {
    // A filter that does not fit this table is dropped, as setting it would have been.
    filterExpr_.reset();
    // A dropped filter also turns filtering off, so the filtered_ flag cannot point at a missing
    // expression.
    filtered_ = false;
  }
  for (auto& index : indexes_) index->build(table_);
  first();
}

// filterText_ is kept so that the next open() compiles it again. The indexes are discarded, which
// puts the order back to physical.
void XbaseTable::close() {
  if (!active()) return;
  state_ = State::Inactive;
  filterExpr_.reset();
  indexes_.clear();
  indexOrder_ = 0;
  recno_ = 0;
  eof_ = bof_ = true;
  table_.close();
}

// On a closed table only the text is stored, and open() compiles it. A compile error or a
// non-logical result throws before any member changes, so the earlier filter stays. Any is
// accepted because its type is known only per call.
void XbaseTable::setFilter(const QString& expression) {
  if (active() && !expression.trimmed().isEmpty()) {
    auto compiled = std::make_unique<XbaseExpression>(expression, &table_, context_);
    if (compiled->resultType() != XValue::Logical && compiled->resultType() != XValue::Any)
      throw XbaseError(QStringLiteral("The filter is not a logical expression"), 0);
    filterExpr_ = std::move(compiled);
  } else {
    filterExpr_.reset();
  }
  filterText_ = expression;
  ++dataVersion_;
  // The cursor goes back to the first match only when the filter takes effect and no edit is open.
  if (active() && filtered_ && state_ == State::Browse) first();
}

void XbaseTable::setFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  ++dataVersion_;
  if (active() && state_ == State::Browse) first();
}

// Unlike visible(), this ignores the deletion mark.
bool XbaseTable::passesFilter(std::uint32_t recno) const {
  if (!filtered_ || !filterExpr_) return true;
  return filterExpr_->isTrue(XbaseRow{&table_, table_.record(recno), recno});
}

bool XbaseTable::visible(std::uint32_t recno) const {
  const uchar* rec = table_.record(recno);
  if (DbfTable::isDeleted(rec)) return false;
  if (!filtered_ || !filterExpr_) return true;
  return filterExpr_->isTrue(XbaseRow{&table_, rec, recno});
}

// Positions are 0-based. In order 0 (physical), position p is record p+1, so position 0 is record
// 1.
std::uint32_t XbaseTable::orderCount() const {
  if (indexOrder_ == 0) return table_.recordCount();
  return indexes_[std::size_t(indexOrder_ - 1)]->count();
}

std::uint32_t XbaseTable::recnoAt(std::uint32_t pos) const {
  if (indexOrder_ == 0) return pos + 1;
  return indexes_[std::size_t(indexOrder_ - 1)]->recnoAt(pos);
}

std::uint32_t XbaseTable::positionOf(std::uint32_t recno) const {
  if (indexOrder_ == 0) return recno - 1;
  // When pos_ still points at the record, the index search is skipped. Callers treat a result at
  // or past orderCount() as "not in the order".
  if (pos_ < orderCount() && recnoAt(pos_) == recno) return pos_;
  return indexes_[std::size_t(indexOrder_ - 1)]->positionOf(recno, table_.record(recno));
}

// With no current record the buffer is left as it is.
void XbaseTable::loadCurrent() {
  if (recno_ == 0) return;
  table_.readRecord(recno_, buffer_.data());
}

void XbaseTable::moveTo(std::uint32_t recno) {
  recno_ = recno;
  loadCurrent();
}

void XbaseTable::scrolled() {
  if (afterScroll && !controlsDisabled()) afterScroll(*this);
}

// Every move first posts an open edit or insert. If post() throws, the move does not happen.
void XbaseTable::checkBrowse() {
  requireActive();
  if (state_ == State::Edit || state_ == State::Insert) post();
}

// The cursor stops on record `r` at order position `p`.
void XbaseTable::landAt(std::uint32_t p, std::uint32_t r, bool bof, bool eof) {
  pos_ = p;
  moveTo(r);
  bof_ = bof;
  eof_ = eof;
  scrolled();
}

// The scan costs one filter test per hidden record. When nothing is visible, both flags are set
// and recno_ 0 marks "no record".
void XbaseTable::first() {
  checkBrowse();
  const std::uint32_t n = orderCount();
  for (std::uint32_t p = 0; p < n; ++p) {
    const std::uint32_t r = recnoAt(p);
    if (visible(r)) {
      landAt(p, r, true, false);
      return;
    }
  }
  recno_ = 0;
  pos_ = 0;
  bof_ = eof_ = true;
  scrolled();
}

void XbaseTable::last() {
  checkBrowse();
  // Written as p-- > 0 so the unsigned count runs down to 0 without wrapping.
  for (std::uint32_t p = orderCount(); p-- > 0;) {
    const std::uint32_t r = recnoAt(p);
    if (visible(r)) {
      landAt(p, r, false, true);
      return;
    }
  }
  recno_ = 0;
  bof_ = eof_ = true;
  scrolled();
}

// Reaching the end sets eof_ but keeps the cursor on the current record, and no scroll is
// announced.
void XbaseTable::next() {
  checkBrowse();
  if (recno_ == 0) {
    eof_ = true;
    return;
  }
  const std::uint32_t n = orderCount();
  std::uint32_t p = positionOf(recno_);
  // p becomes n, so ++p passes n, the loop does not run, and the result is eof.
  if (p >= n) p = n;  // the current record left the order: nothing follows reliably
  for (++p; p < n; ++p) {
    const std::uint32_t r = recnoAt(p);
    if (visible(r)) {
      landAt(p, r, false, false);
      return;
    }
  }
  eof_ = true;
}

void XbaseTable::prior() {
  checkBrowse();
  if (recno_ == 0) {
    bof_ = true;
    return;
  }
  std::uint32_t p = positionOf(recno_);
  // A position outside the order is set to 0, so the loop is skipped and only bof_ is set.
  if (p >= orderCount()) p = 0;
  while (p-- > 0) {
    const std::uint32_t r = recnoAt(p);
    if (visible(r)) {
      landAt(p, r, false, false);
      return;
    }
  }
  bof_ = true;
}

// Each step is a full next() or prior(). The loop stops early once eof_ or bof_ is set, so skip(5)
// two records before the end makes two moves and one failed move.
void XbaseTable::skip(int count) {
  for (; count > 0 && !eof_; --count) next();
  for (; count < 0 && !bof_; ++count) prior();
}

// The target only has to exist physically: deleted or filtered-out records can be reached. pos_ is
// then found in the current order.
void XbaseTable::goTo(std::uint32_t recno) {
  checkBrowse();
  if (recno < 1 || recno > table_.recordCount())
    throw DbfError(table_.path(), QStringLiteral("record %1 does not exist (%2 records)")
                                      .arg(recno)
                                      .arg(table_.recordCount()));
  moveTo(recno);
  pos_ = positionOf(recno);
  eof_ = bof_ = false;
  scrolled();
}

int XbaseTable::physicalRecordCount() const {
  requireActive();
  return int(table_.recordCount());
}

// The cached count is valid only for the same dataVersion_, the same counting mode and the same
// physical record count.
int XbaseTable::recordCount() const {
  requireActive();
  if (countVersion_ == dataVersion_ && countMode_ == filterCounting &&
      countRecords_ == table_.recordCount())
    return cachedCount_;
  int n = 0;
  const bool useFilter = filterCounting == FilterCounting::Respect && filtered_ && filterExpr_;
  // Without the filter, the count is physical records minus deleted ones: 10 records with 2
  // deleted give 8. The deleted tally has its own cache and is rescanned only when the record
  // count changes.
  if (!useFilter) {
    if (deletedCount_ < 0 || deletedRecords_ != table_.recordCount()) {
      int deleted = 0;
      for (std::uint32_t r = 1; r <= table_.recordCount(); ++r)
        if (DbfTable::isDeleted(table_.record(r))) ++deleted;
      deletedCount_ = deleted;
      deletedRecords_ = table_.recordCount();
    }
    n = int(table_.recordCount()) - deletedCount_;
  } else {
    // With the filter respected, every record is tested through visible().
    for (std::uint32_t r = 1; r <= table_.recordCount(); ++r)
      if (visible(r)) ++n;
  }
  countVersion_ = dataVersion_;
  countMode_ = filterCounting;
  countRecords_ = table_.recordCount();
  cachedCount_ = n;
  return n;
}

// Calling it while already editing does nothing. The record is reread from the table, and
// original_ keeps the copy that cancel() restores and that index updates compare against.
void XbaseTable::edit() {
  requireActive();
  if (state_ == State::Edit || state_ == State::Insert) return;
  if (recno_ == 0)
    throw DbfError(table_.path(), QStringLiteral("there is no current record to edit"));
  if (readOnly) throw DbfError(table_.path(), QStringLiteral("is open read-only"));
  loadCurrent();
  original_ = buffer_;
  state_ = State::Edit;
}

// Any open edit is posted first. previous_ is where cancel() returns to. Nothing reaches the file
// until post().
void XbaseTable::append() {
  checkBrowse();
  if (readOnly) throw DbfError(table_.path(), QStringLiteral("is open read-only"));
  previous_ = recno_;
  table_.blankRecord(buffer_.data());
  state_ = State::Insert;
}

// Memo contents are written through setMemoBytes, not into the buffer bytes. A null array clears
// the field to null, while an empty non-null array stores empty content. Each entry is reset once
// applied.
void XbaseTable::applyPending() {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (!pending_[i]) continue;
    const DbfField& f = table_.fields()[i];
    if (pending_[i]->isNull())
      table_.setValue(buffer_.data(), f, DbfValue::null());
    else
      table_.setMemoBytes(buffer_.data(), f, *pending_[i]);
    pending_[i].reset();
  }
}

// beforePost runs before pending memos are applied, so it can still set values. On insert,
// appendRecord gives the new record number and the index is updated with no old key. On edit, the
// index is updated using original_ for the old key. If beforePost throws, the edit stays open.
void XbaseTable::post() {
  requireActive();
  if (state_ != State::Edit && state_ != State::Insert) return;
  if (beforePost) beforePost(*this);
  applyPending();
  if (state_ == State::Insert) {
    recno_ = table_.appendRecord(buffer_.data());
    for (auto& index : indexes_) index->update(recno_, nullptr, buffer_.data());
  } else {
    table_.writeRecord(recno_, buffer_.data());
    for (auto& index : indexes_) index->update(recno_, original_.data(), buffer_.data());
  }
  state_ = State::Browse;
  eof_ = bof_ = false;
  ++dataVersion_;
  if (indexOrder_ != 0) pos_ = positionOf(recno_);
  if (afterPost) afterPost(*this);
}

// Every number is checked before anything is written, so one bad number writes nothing. write()
// runs with the record loaded and in edit state, so it can use the setters.
void XbaseTable::updateRecords(const std::vector<std::uint32_t>& recnos,
                               const std::function<void(std::uint32_t)>& write) {
  checkBrowse();
  if (readOnly) throw DbfError(table_.path(), QStringLiteral("is open read-only"));
  for (std::uint32_t r : recnos)
    if (r < 1 || r > table_.recordCount())
      throw DbfError(
          table_.path(),
          QStringLiteral("record %1 does not exist (%2 records)").arg(r).arg(table_.recordCount()));
  const std::uint32_t cursor = recno_;
  bool written = false;
  // Records that follow each other go to the file in one write; a record out of that run
  // sends the run out first, so that what it reads is what was written.
  const std::size_t length = std::size_t(table_.recordLength());
  // A run is capped near 1 MiB: a 200-byte record gives 5242 records per run, and a record over 1
  // MiB gives 1.
  const std::size_t perRun = std::max<std::size_t>(1, (1u << 20) / length);
  std::vector<uchar> run;
  run.reserve(length * std::min<std::size_t>(perRun, recnos.size()));
  std::uint32_t runFirst = 0, runCount = 0;
  auto writeRun = [&] {
    if (runCount == 0) return;
    table_.writeRecords(runFirst, run.data(), runCount);
    written = true;
    runCount = 0;
    run.clear();
  };
  // Whatever happens, the table is back in browse state on its record, and those who watch
  // posts hear once of what was written.
  auto finish = [&] {
    // A failure while flushing the last run is held, so that the cursor is still restored before
    // it is rethrown.
    std::exception_ptr failure;
    try {
      writeRun();
    } catch (...) {
      failure = std::current_exception();
      runCount = 0;
    }
    for (auto& p : pending_) p.reset();
    state_ = State::Browse;
    recno_ = cursor;
    if (recno_ != 0) {
      loadCurrent();
      if (indexOrder_ != 0) pos_ = positionOf(recno_);
    }
    // afterPost and the version bump happen only if some run reached the file.
    if (written) {
      ++dataVersion_;
      table_.flush();
      if (afterPost) afterPost(*this);
    }
    if (failure) std::rethrow_exception(failure);
  };
  try {
    for (std::uint32_t r : recnos) {
      // For example, records 5, 6, 7 and 10 give one write for 5 to 7, and 10 starts a new run.
      if (runCount > 0 && (r != runFirst + runCount || runCount == perRun)) writeRun();
      recno_ = r;
      loadCurrent();
      // original_ is needed only for the old index keys.
      if (!indexes_.empty()) original_ = buffer_;
      state_ = State::Edit;
      write(r);
      if (beforePost) beforePost(*this);
      applyPending();
      if (runCount == 0) runFirst = r;
      run.insert(run.end(), buffer_.begin(), buffer_.end());
      ++runCount;
      for (auto& index : indexes_) index->update(r, original_.data(), buffer_.data());
    }
  } catch (...) {
    // An error inside finish() is swallowed here, so the first error is the one that propagates.
    try {
      finish();
    } catch (...) {
    }
    throw;
  }
  finish();
}

// Pending memo changes are dropped in every state. An insert returns to the record that was
// current before append(), or to an empty cursor if there was none.
void XbaseTable::cancel() {
  requireActive();
  for (auto& p : pending_) p.reset();
  if (state_ == State::Insert) {
    state_ = State::Browse;
    recno_ = previous_;
    if (recno_ != 0) loadCurrent();
    eof_ = bof_ = recno_ == 0;
  } else if (state_ == State::Edit) {
    buffer_ = original_;
    state_ = State::Browse;
  }
}

// The deletion mark is written at once and is not undone by cancel(). The cursor then moves to the
// next visible record.
void XbaseTable::deleteRecord() {
  checkBrowse();
  if (recno_ == 0)
    throw DbfError(table_.path(), QStringLiteral("there is no current record to delete"));
  loadCurrent();
  buffer_[0] = '*';
  table_.writeRecord(recno_, buffer_.data());
  if (deletedCount_ >= 0) ++deletedCount_;
  ++dataVersion_;
  const std::uint32_t was = recno_;
  next();
  // next() leaves recno_ unchanged when nothing follows. If prior() also leaves it unchanged, no
  // other visible record exists.
  if (recno_ == was) {  // nothing after it: the one before, or none
    eof_ = false;
    prior();
    if (recno_ == was) {
      recno_ = 0;
      eof_ = bof_ = true;
    }
  }
}

const DbfField& XbaseTable::field(int index) const {
  requireActive();
  if (index < 0 || index >= table_.fieldCount())
    throw DbfError(table_.path(), QStringLiteral("field index %1 is out of range (%2 fields)")
                                      .arg(index)
                                      .arg(table_.fieldCount()));
  return table_.fields()[std::size_t(index)];
}

int XbaseTable::fieldIndexOrThrow(QStringView name) const {
  requireActive();
  const int i = table_.fieldIndex(name);
  if (i < 0)
    throw DbfError(table_.path(), QStringLiteral("Field '%1' not found").arg(name.toString()));
  return i;
}

// In edit or insert state the buffer is returned even with recno_ 0, as when appending to an empty
// table.
const uchar* XbaseTable::currentRecord() const {
  if (state_ == State::Browse && recno_ == 0)
    throw DbfError(table_.path(), QStringLiteral("there is no current record"));
  return buffer_.data();
}

// A pending memo counts as null when it is empty, whether null or not. Blank Char, WideChar,
// Varchar and Date fields count as null, and so does a memo with no bytes. Other kinds are null
// only when explicitly null.
bool XbaseTable::isNull(int index) const {
  const DbfField& f = field(index);
  if (f.isMemo() && pending_[std::size_t(index)]) return pending_[std::size_t(index)]->isEmpty();
  const uchar* rec = currentRecord();
  if (table_.isNull(rec, f)) return true;
  switch (f.kind) {
    case DbfKind::Char:
    case DbfKind::WideChar:
    case DbfKind::Varchar:
    case DbfKind::Date:
      return table_.isEmpty(rec, f);
    default:
      return f.isMemo() && table_.memoBytes(rec, f).isEmpty();
  }
}

// A non-memo field goes through asString() and is then encoded into the code page.
QByteArray XbaseTable::asBytes(int index) const {
  const DbfField& f = field(index);
  if (f.isMemo()) {
    if (pending_[std::size_t(index)]) return *pending_[std::size_t(index)];
    const QByteArrayView b = table_.memoBytes(currentRecord(), f);
    return QByteArray(b.data(), b.size());
  }
  return toAnsi(asString(index));
}

// A pending memo is viewed in place, so the view is valid only until that entry changes. A
// non-memo field gives an empty view.
QByteArrayView XbaseTable::memoView(int index) const {
  const DbfField& f = field(index);
  if (!f.isMemo()) return {};
  if (pending_[std::size_t(index)]) return *pending_[std::size_t(index)];
  return table_.memoBytes(currentRecord(), f);
}

QString XbaseTable::asString(int index) const {
  const DbfField& f = field(index);
  const uchar* rec = currentRecord();
  if (f.isMemo()) {
    const QByteArray b = asBytes(index);
    if (f.kind == DbfKind::WideMemo)
      return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    return fromAnsi(b);
  }
  if (table_.isNull(rec, f)) return {};
  switch (f.kind) {
    case DbfKind::Char:
    case DbfKind::WideChar:
    case DbfKind::Varchar:
    case DbfKind::Varbinary:
      return table_.text(rec, f);
    case DbfKind::Integer:
    case DbfKind::AutoInc:
      return QString::number(qint64(table_.number(rec, f)));
    case DbfKind::Logical:
      return table_.logical(rec, f) ? QStringLiteral("True") : QStringLiteral("False");
    case DbfKind::Date: {
      int y, m, d;
      if (!dateFromDayNumber(table_.dayNumber(rec, f), y, m, d)) return {};
      return QDate(y, m, d).toString(dateFormat);
    }
    case DbfKind::DateTime: {
      const double v = table_.dayNumber(rec, f);
      int y, m, d;
      if (!dateFromDayNumber(v, y, m, d)) return {};
      QString s = QDate(y, m, d).toString(dateFormat);
      // The day fraction is rounded to milliseconds. The modulo turns a round-up to a full day
      // into midnight, and midnight shows no time. For example, 0.5 gives 43200000 ms, which is
      // "12:00:00".
      const qint64 ms = std::llround((v - std::floor(v)) * 86400000.0) % 86400000;
      if (ms != 0)
        s += QLatin1Char(' ') +
             QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm:ss"));
      return s;
    }
    default:
      return floatText(table_.number(rec, f), decimalSeparator);
  }
}

// Text kinds are parsed, and blank text gives 0. Null numeric fields also give 0.
double XbaseTable::asFloat(int index) const {
  const DbfField& f = field(index);
  if (isTextKindField(f)) {
    const QString t = asString(index);
    if (t.trimmed().isEmpty()) return 0;
    double v;
    if (!parseFloatText(t, decimalSeparator, v))
      throw DbfError(table_.path(),
                     QStringLiteral("'%1' is not a valid floating point value").arg(t));
    return v;
  }
  const uchar* rec = currentRecord();
  if (table_.isNull(rec, f)) return 0;
  return table_.number(rec, f);
}

// Text must be a whole integer, so "1.5" throws. Numbers are rounded with nearbyint, which under
// the default rounding mode takes 2.5 to 2. The 9.2e18 bound keeps the result inside qint64.
qint64 XbaseTable::asInteger(int index) const {
  const DbfField& f = field(index);
  if (isTextKindField(f)) {
    const QString t = asString(index).trimmed();
    if (t.isEmpty()) return 0;
    bool ok;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
      throw DbfError(table_.path(), QStringLiteral("'%1' is not a valid integer value").arg(t));
    return v;
  }
  const double v = asFloat(index);
  if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
    throw DbfError(table_.path(),
                   QStringLiteral("field %1: %2 is out of the integer range").arg(f.name).arg(v));
  return qint64(std::nearbyint(v));
}

// Text other than the accepted yes-forms gives false rather than an error.
bool XbaseTable::asBoolean(int index) const {
  const DbfField& f = field(index);
  const uchar* rec = currentRecord();
  if (isTextKindField(f)) {
    const QString t = asString(index).trimmed().toUpper();
    return t == u"T" || t == u"TRUE" || t == u"Y" || t == u"YES" || t == u"1";
  }
  return table_.logical(rec, f);
}

// A pending memo is returned as its typed value without reading the record. A null pending array
// gives a default-constructed DbfValue.
DbfValue XbaseTable::value(int index) const {
  const DbfField& f = field(index);
  if (f.isMemo() && pending_[std::size_t(index)]) {
    DbfValue v;
    const QByteArray& b = *pending_[std::size_t(index)];
    if (b.isNull()) return v;
    if (f.kind == DbfKind::WideMemo) {
      v.type = DbfValue::Text;
      v.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    } else if (f.kind == DbfKind::Memo) {
      v.type = DbfValue::Text;
      v.text = fromAnsi(b);
    } else {
      v.type = DbfValue::Bytes;
      v.bytes = b;
    }
    return v;
  }
  return table_.value(currentRecord(), f);
}

// Memo and binary kinds count as text here, so numeric and boolean setters send them through
// setString().
bool XbaseTable::isTextKindField(const DbfField& f) {
  switch (f.kind) {
    case DbfKind::Char:
    case DbfKind::WideChar:
    case DbfKind::Varchar:
    case DbfKind::Varbinary:
    case DbfKind::Memo:
    case DbfKind::WideMemo:
    case DbfKind::BinaryMemo:
    case DbfKind::Picture:
    case DbfKind::General:
    case DbfKind::Blob:
      return true;
    default:
      return false;
  }
}

// Editing state is not checked here, so callers must check it.
void XbaseTable::setMemoPending(int index, QByteArray bytes) {
  pending_[std::size_t(index)] = std::move(bytes);
}

void XbaseTable::setString(int index, const QString& value) {
  requireEditing();
  const DbfField& f = field(index);
  switch (f.kind) {
    case DbfKind::Memo: {
      QByteArray b = toAnsi(value);
      // A null array would mean "clear to null" in applyPending(), so empty text is stored as an
      // empty non-null array.
      if (b.isNull()) b = QByteArray("");
      return setMemoPending(index, b);
    }
    case DbfKind::WideMemo: {
      // Stored as raw UTF-16: two bytes per unit.
      QByteArray b(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
      if (b.isNull()) b = QByteArray("");
      return setMemoPending(index, b);
    }
    case DbfKind::BinaryMemo:
    case DbfKind::Picture:
    case DbfKind::General:
    case DbfKind::Blob: {
      QByteArray b = storedDocument(value);
      if (b.isNull()) b = QByteArray("");
      return setMemoPending(index, b);
    }
    case DbfKind::Char:
    case DbfKind::WideChar:
    case DbfKind::Varchar:
    case DbfKind::Varbinary:
      // Text kinds take the value untrimmed.
      return table_.setText(buffer_.data(), f, value);
    default:
      break;
  }
  const QString t = value.trimmed();
  // For other kinds, blank text clears the field to null.
  if (t.isEmpty()) return table_.setValue(buffer_.data(), f, DbfValue::null());
  switch (f.kind) {
    case DbfKind::Logical: {
      const QString u = t.toUpper();
      if (u == u"T" || u == u"TRUE" || u == u"Y" || u == u"YES" || u == u"1" || u == u".T.")
        return table_.setLogical(buffer_.data(), f, true);
      if (u == u"F" || u == u"FALSE" || u == u"N" || u == u"NO" || u == u"0" || u == u".F.")
        return table_.setLogical(buffer_.data(), f, false);
      throw DbfError(table_.path(), QStringLiteral("'%1' is not a valid boolean value").arg(value));
    }
    case DbfKind::Date:
    case DbfKind::DateTime: {
      // Only the part before the first space is the date. It is read with dateFormat and then as
      // ISO. A time is used only for DateTime fields; a Date field ignores it.
      const int space = int(t.indexOf(u' '));
      const QString datePart = space < 0 ? t : t.left(space);
      QDate d = dateFromText(datePart, dateFormat);
      if (!d.isValid()) d = QDate::fromString(datePart, Qt::ISODate);
      if (!d.isValid())
        throw DbfError(table_.path(), QStringLiteral("'%1' is not a valid date").arg(value));
      double day = dayNumberFromDate(d.year(), d.month(), d.day());
      if (space >= 0 && f.kind == DbfKind::DateTime) {
        QTime tm = QTime::fromString(t.mid(space + 1).trimmed(), QStringLiteral("h:mm:ss"));
        if (!tm.isValid())
          tm = QTime::fromString(t.mid(space + 1).trimmed(), QStringLiteral("h:mm"));
        if (!tm.isValid())
          throw DbfError(table_.path(), QStringLiteral("'%1' is not a valid time").arg(value));
        // For example, "14:30" is 52200000 ms, which adds 0.6041667 of a day.
        day += tm.msecsSinceStartOfDay() / 86400000.0;
      }
      return table_.setDayNumber(buffer_.data(), f, day);
    }
    default: {
      double v;
      if (!parseFloatText(t, decimalSeparator, v))
        throw DbfError(table_.path(), QStringLiteral("'%1' is not a valid number").arg(value));
      // setFloat() repeats the integer range check.
      return setFloat(index, v);
    }
  }
}

void XbaseTable::setFloat(int index, double value) {
  requireEditing();
  const DbfField& f = field(index);
  if (isTextKindField(f)) return setString(index, floatText(value, decimalSeparator));
  // Integer and AutoInc fields hold 32 bits, so 3e9 is rejected.
  if ((f.kind == DbfKind::Integer || f.kind == DbfKind::AutoInc) &&
      (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0))
    throw DbfError(table_.path(),
                   QStringLiteral("field %1: %2 does not fit an integer").arg(f.name).arg(value));
  table_.setNumber(buffer_.data(), f, value);
}

void XbaseTable::setInteger(int index, qint64 value) {
  requireEditing();
  const DbfField& f = field(index);
  // Text fields get the exact decimal digits. Other fields go through double, which loses
  // precision beyond 2^53.
  if (isTextKindField(f)) return setString(index, QString::number(value));
  setFloat(index, double(value));
}

void XbaseTable::setBoolean(int index, bool value) {
  requireEditing();
  const DbfField& f = field(index);
  if (isTextKindField(f))
    return setString(index, value ? QStringLiteral("T") : QStringLiteral("F"));
  table_.setLogical(buffer_.data(), f, value);
}

// The value is written with no kind check or conversion.
void XbaseTable::setDayNumber(int index, double value) {
  requireEditing();
  table_.setDayNumber(buffer_.data(), field(index), value);
}

void XbaseTable::setBytes(int index, QByteArrayView value) {
  requireEditing();
  const DbfField& f = field(index);
  if (f.isMemo()) {
    QByteArray b(value.data(), value.size());
    if (b.isNull()) b = QByteArray("");
    return setMemoPending(index, b);
  }
  // Non-memo bytes are decoded from the code page and stored as text.
  table_.setText(buffer_.data(), f, fromAnsi(value.data(), value.size()));
}

void XbaseTable::setValue(int index, const DbfValue& value) {
  requireEditing();
  const DbfField& f = field(index);
  if (f.isMemo()) {
    // A null memo value is queued as a null array, which clears the field at post.
    if (value.type == DbfValue::Null) return setMemoPending(index, QByteArray());
    if (value.type == DbfValue::Bytes) return setBytes(index, value.bytes);
    if (value.type == DbfValue::Text) return setString(index, value.text);
  }
  table_.setValue(buffer_.data(), f, value);
}

void XbaseTable::clear(int index) {
  requireEditing();
  const DbfField& f = field(index);
  if (f.isMemo()) return setMemoPending(index, QByteArray());
  table_.setValue(buffer_.data(), f, DbfValue::null());
}

// -1 in alignments_ means unset. Then numeric kinds give 1 and all others give 0.
int XbaseTable::alignment(int index) const {
  const DbfField& f = field(index);
  const int a = alignments_[std::size_t(index)];
  if (a >= 0) return a;
  switch (f.kind) {
    case DbfKind::Numeric:
    case DbfKind::Float:
    case DbfKind::Integer:
    case DbfKind::AutoInc:
    case DbfKind::Double:
    case DbfKind::Currency:
      return 1;
    default:
      return 0;
  }
}

void XbaseTable::setAlignment(int index, int alignment) {
  // Called only for its check that the table is open and the index is valid.
  field(index);
  // Stored values stay within 0 to 2: 5 becomes 2 and -3 becomes 0.
  alignments_[std::size_t(index)] = std::clamp(alignment, 0, 2);
}

// The index is built before it is stored, so a build error leaves the existing indexes as they
// are. A tag equal to an existing one, ignoring case, replaces it in its slot. The result is the
// 1-based order number that setIndexOrder() takes.
int XbaseTable::addIndex(const QString& tag, const QString& keyExpression, bool descending,
                         const QString& forCondition) {
  requireActive();
  auto index =
      std::make_unique<DbfIndex>(tag, keyExpression, descending, forCondition, table_, context_);
  index->build(table_);
  for (std::size_t i = 0; i < indexes_.size(); ++i)
    if (indexes_[i]->tag().compare(tag, Qt::CaseInsensitive) == 0) {
      indexes_[i] = std::move(index);
      return int(i) + 1;
    }
  indexes_.push_back(std::move(index));
  return int(indexes_.size());
}

void XbaseTable::dropIndexes() {
  indexes_.clear();
  indexOrder_ = 0;
}

// The range is checked before checkBrowse(), so a bad order does not post an open edit. Order 0 is
// physical. The current record stays, and only its position is recomputed.
void XbaseTable::setIndexOrder(int order) {
  requireActive();
  if (order < 0 || order > int(indexes_.size()))
    throw DbfError(table_.path(), QStringLiteral("there is no index order %1").arg(order));
  checkBrowse();
  indexOrder_ = order;
  if (recno_ != 0) pos_ = positionOf(recno_);
}

// Every index is rebuilt from the table, and the current record keeps its place in the new order.
void XbaseTable::reindex() {
  requireActive();
  for (auto& index : indexes_) index->build(table_);
  if (recno_ != 0) pos_ = positionOf(recno_);
}

// The tag at list position i belongs to order number i+1.
QStringList XbaseTable::indexTags() const {
  QStringList tags;
  for (const auto& index : indexes_) tags << index->tag();
  return tags;
}

}  // namespace vx
