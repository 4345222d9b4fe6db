/*
 * Keeps report pages in SQLite files and converts page contents to and from bytes. A ReportStore
 * wraps one connection to the OUTPUT, MM, LogT and Miscdata tables, and compresses text and
 * content columns with zlib through CompressField and UncompressField. ReportPageTree and
 * ReportGrid serialize through QDataStream behind a magic number and a version, and reject counts
 * that the bytes could not hold. A single shared TReportStores opens the project ".sup" store and
 * the session ".session" store next to the options file, and creates them with their first pages
 * when they are missing. Its Add...Page methods build the content, append the page and signal the
 * change through marker files.
 */
#include "data/ReportStore.h"

#include <sqlite3.h>
#include <zlib.h>

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <cmath>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr int kPageLevel = 2;   // zlib level of the page tables
constexpr int kOtherLevel = 9;  // of MM, LogT and Miscdata

const char* const kDateFormat = "yyyy-MM-dd HH:mm:ss.zzz";

// Dates are stored as text in one fixed format. readDate gives an invalid QDateTime for text that
// does not match, such as the empty string that a NULL column reads as.
QString storeDate(const QDateTime& when) { return when.toString(QLatin1String(kDateFormat)); }
QDateTime readDate(const QString& text) {
  return QDateTime::fromString(text, QLatin1String(kDateFormat));
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // A failed prepare leaves stmt_ null, and callers test ok() before using the statement.
    // sqlite3_finalize accepts a null pointer.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  void bind(int i, qint64 v) { sqlite3_bind_int64(stmt_, i, v); }
  void bind(int i, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the utf8 array is
    // destroyed when bind returns.
    sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int i, const QByteArray& bytes) {
    // An empty array still binds a zero-length BLOB, not NULL.
    sqlite3_bind_blob(stmt_, i, bytes.isEmpty() ? "" : bytes.constData(), int(bytes.size()),
                      SQLITE_TRANSIENT);
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return sqlite3_step(stmt_); }
  qint64 integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  QString text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // A NULL column gives an empty string. The byte count is passed, so text containing zero bytes
    // is kept whole.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col)) : QString();
  }
  QByteArray blob(int col) const {
    const void* p = sqlite3_column_blob(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    // A NULL or zero-length BLOB gives an empty array, which UncompressField turns back into empty
    // content.
    return p && n > 0 ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Memo fields are stored as UTF-8 text compressed with zlib.
QString memoText(const QByteArray& stored) { return QString::fromUtf8(UncompressField(stored)); }
QByteArray memoBytes(const QString& text, int level) { return CompressField(text.toUtf8(), level); }

}  // namespace

// --- Compression -----------------------------------------------------------------------------

QByteArray CompressField(const QByteArray& data, int level) {
  // Empty input is stored as an empty BLOB rather than as a zlib stream, and UncompressField maps
  // empty back to empty.
  if (data.isEmpty()) return {};
  // compressBound gives the worst-case size. compress2 lowers size to the real length, and the
  // array is cut to that length.
  uLongf size = compressBound(uLong(data.size()));
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                           std::clamp(level, 0, 9));
  if (rc != Z_OK) throw ReportStoreError("The page could not be compressed");
  out.truncate(qsizetype(size));
  return out;
}

QByteArray UncompressField(const QByteArray& stored) {
  if (stored.isEmpty()) return {};
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw ReportStoreError("The page could not be read");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.constData()));
  zs.avail_in = uInt(stored.size());
  QByteArray out;
  char buffer[64 * 1024];
  int rc = Z_OK;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
  } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
  inflateEnd(&zs);
  // A truncated stream leaves the loop with Z_OK, and an inflate error breaks out of it. Both
  // cases throw here.
  if (rc != Z_STREAM_END) throw ReportStoreError("A page of the report store is damaged");
  return out;
}

// --- ReportStore -------------------------------------------------------------------------------

ReportStore::~ReportStore() { close(); }

void ReportStore::fail(const QString& what) const {
  // The message joins the action, the file name without its folder, and SQLite's last error for
  // the connection.
  QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
  throw ReportStoreError(
      QStringLiteral("%1 (%2): %3").arg(what, QFileInfo(path_).fileName(), detail).toStdString());
}

void ReportStore::open(const QString& path, bool create) {
  close();
  // Any earlier connection is closed first. path_ is set before the checks so that error messages
  // name this file.
  path_ = path;
  if (!create && !QFileInfo::exists(path))
    throw ReportStoreError(
        QStringLiteral("The report store %1 does not exist").arg(path).toStdString());
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr) != SQLITE_OK) {
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed before
    // throwing.
    sqlite3_close(db_);
    db_ = nullptr;
    throw ReportStoreError(
        QStringLiteral("The report store %1 cannot be opened: %2").arg(path, detail).toStdString());
  }
  // The report program reads the same file; a short wait beats a failed write.
  sqlite3_busy_timeout(db_, 5000);
  // A file of another kind is found here, not at the first page written.
  if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db_));
    // close() resets db_, so the store reads as closed after this throw.
    close();
    throw ReportStoreError(
        QStringLiteral("%1 is not a report store: %2").arg(path, detail).toStdString());
  }
}

void ReportStore::close() {
  // sqlite3_close_v2 puts off the real close until open statements are finalized. Resetting db_
  // makes a repeated close do nothing.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void ReportStore::exec(const char* sql) {
  if (!db_) fail(QStringLiteral("The report store is not open"));
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(QStringLiteral("The report store cannot be changed"));
}

bool ReportStore::hasTable(const QString& name) const {
  if (!db_) return false;
  // Table names match case-insensitively. A closed store or a failed prepare reports that the
  // table is absent.
  Statement st(db_,
               "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
  if (!st.ok()) return false;
  st.bind(1, name);
  return st.step() == SQLITE_ROW;
}

void ReportStore::createOutputTable() {
  // OUTPUT is dropped and created again, losing any pages it held. The other tables use IF NOT
  // EXISTS and keep their rows.
  exec("DROP TABLE IF EXISTS OUTPUT");
  exec(
      "CREATE TABLE OUTPUT (PageId INTEGER PRIMARY KEY AUTOINCREMENT, PageDate TEXT, "
      "PageInfo BLOB, PageType INTEGER, PageContent BLOB, PageComment BLOB, "
      "PageRandomKey INTEGER)");
}

void ReportStore::createMMTable() {
  exec(
      "CREATE TABLE IF NOT EXISTS MM (MMId INTEGER PRIMARY KEY AUTOINCREMENT, MMInfo BLOB, "
      "MMType INTEGER, MMContent BLOB, MMRandomKey INTEGER)");
}

void ReportStore::createLogTable() {
  exec(
      "CREATE TABLE IF NOT EXISTS LogT (SessionNo INTEGER, LogDate TEXT, Command CHAR(3), "
      "Options BLOB, Comment BLOB)");
}

void ReportStore::createMiscTable() {
  exec("CREATE TABLE IF NOT EXISTS Miscdata (Type INTEGER, Info TEXT, Content BLOB)");
}

qint64 ReportStore::appendPage(const ReportPage& page) {
  if (!db_) fail(QStringLiteral("The report store is not open"));
  Statement st(db_,
               "INSERT INTO OUTPUT (PageDate, PageInfo, PageType, PageContent, PageComment, "
               "PageRandomKey) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!st.ok()) fail(QStringLiteral("The page cannot be stored"));
  st.bind(1, storeDate(page.PageDate));
  st.bindBlob(2, memoBytes(page.PageInfo, kPageLevel));
  st.bind(3, page.PageType);
  st.bindBlob(4, CompressField(page.PageContent, kPageLevel));
  st.bindBlob(5, memoBytes(page.PageComment, kPageLevel));
  st.bind(6, page.PageRandomKey);
  if (st.step() != SQLITE_DONE) fail(QStringLiteral("The page cannot be stored"));
  // PageId is an INTEGER PRIMARY KEY, so it is the rowid and this returns the new page's id.
  return sqlite3_last_insert_rowid(db_);
}

void ReportStore::setPageContent(qint64 pageId, const QByteArray& content) {
  if (!db_) fail(QStringLiteral("The report store is not open"));
  // Updating a PageId that does not exist changes no row and still counts as success.
  Statement st(db_, "UPDATE OUTPUT SET PageContent = ?1 WHERE PageId = ?2");
  if (!st.ok()) fail(QStringLiteral("The page cannot be stored"));
  st.bindBlob(1, CompressField(content, kPageLevel));
  st.bind(2, pageId);
  if (st.step() != SQLITE_DONE) fail(QStringLiteral("The page cannot be stored"));
}

std::vector<ReportPage> ReportStore::pages(bool withContent) const {
  std::vector<ReportPage> result;
  if (!db_) fail(QStringLiteral("The report store is not open"));
  Statement st(db_,
               "SELECT PageId, PageDate, PageInfo, PageType, PageComment, PageRandomKey, "
               "CASE WHEN ?1 THEN PageContent END FROM OUTPUT ORDER BY PageId");
  if (!st.ok()) fail(QStringLiteral("The pages cannot be read"));
  st.bind(1, withContent ? 1 : 0);
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) {
    ReportPage p;
    p.PageId = st.integer(0);
    p.PageDate = readDate(st.text(1));
    p.PageInfo = memoText(st.blob(2));
    p.PageType = int(st.integer(3));
    p.PageComment = memoText(st.blob(4));
    p.PageRandomKey = qint32(st.integer(5));
    if (withContent) p.PageContent = UncompressField(st.blob(6));
    result.push_back(std::move(p));
  }
  // Stepping stops at the first result that is not a row, and anything other than SQLITE_DONE is
  // an error.
  if (rc != SQLITE_DONE) fail(QStringLiteral("The pages cannot be read"));
  return result;
}

std::optional<ReportPage> ReportStore::page(qint64 pageId) const {
  if (!db_) fail(QStringLiteral("The report store is not open"));
  Statement st(db_,
               "SELECT PageId, PageDate, PageInfo, PageType, PageComment, PageRandomKey, "
               "PageContent FROM OUTPUT WHERE PageId = ?1");
  if (!st.ok()) fail(QStringLiteral("The page cannot be read"));
  st.bind(1, pageId);
  // A PageId with no row gives nullopt rather than an error.
  if (st.step() != SQLITE_ROW) return std::nullopt;
  ReportPage p;
  p.PageId = st.integer(0);
  p.PageDate = readDate(st.text(1));
  p.PageInfo = memoText(st.blob(2));
  p.PageType = int(st.integer(3));
  p.PageComment = memoText(st.blob(4));
  p.PageRandomKey = qint32(st.integer(5));
  p.PageContent = UncompressField(st.blob(6));
  return p;
}

int ReportStore::pageCount() const {
  // Returns 0 when the store is closed or OUTPUT cannot be counted, for example when the table is
  // missing.
  if (!db_) return 0;
  Statement st(db_, "SELECT count(*) FROM OUTPUT");
  if (!st.ok() || st.step() != SQLITE_ROW) return 0;
  return int(st.integer(0));
}

void ReportStore::writeMisc(int type, const QString& content) {
  if (!db_) fail(QStringLiteral("The report store is not open"));
  // An update-then-insert upsert: every row of the type gets the new content, and a row is
  // inserted only when the update changed none.
  Statement update(db_, "UPDATE Miscdata SET Content = ?1 WHERE Type = ?2");
  if (!update.ok()) fail(QStringLiteral("The data cannot be stored"));
  update.bindBlob(1, memoBytes(content, kOtherLevel));
  update.bind(2, type);
  if (update.step() != SQLITE_DONE) fail(QStringLiteral("The data cannot be stored"));
  // sqlite3_changes counts the rows changed by the UPDATE just run on this connection.
  if (sqlite3_changes(db_) > 0) return;
  Statement insert(db_, "INSERT INTO Miscdata (Type, Content) VALUES (?1, ?2)");
  if (!insert.ok()) fail(QStringLiteral("The data cannot be stored"));
  insert.bind(1, type);
  insert.bindBlob(2, memoBytes(content, kOtherLevel));
  if (insert.step() != SQLITE_DONE) fail(QStringLiteral("The data cannot be stored"));
}

std::optional<QString> ReportStore::readMisc(int type) const {
  if (!db_) fail(QStringLiteral("The report store is not open"));
  // When several rows share a type, the earliest by rowid is read.
  Statement st(db_, "SELECT Content FROM Miscdata WHERE Type = ?1 ORDER BY rowid LIMIT 1");
  if (!st.ok()) fail(QStringLiteral("The data cannot be read"));
  st.bind(1, type);
  if (st.step() != SQLITE_ROW) return std::nullopt;
  return memoText(st.blob(0));
}

// --- Page tree and grid streams -----------------------------------------------------------------

namespace {

constexpr quint32 kTreeMagic = 0x56585452;  // "VXTR"
constexpr quint32 kGridMagic = 0x56584752;  // "VXGR"
constexpr quint16 kStreamVersion = 1;

void checkStream(const QDataStream& in, const char* what) {
  // A short input sets the status to ReadPastEnd, and damaged data can set ReadCorruptData. Any
  // status other than Ok throws.
  if (in.status() != QDataStream::Ok) throw ReportStoreError(what);
}

}  // namespace

QByteArray ReportPageTree::toBytes() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // A fixed stream version makes the bytes read the same way whatever Qt version wrote them.
  out.setVersion(QDataStream::Qt_6_0);
  out << kTreeMagic << kStreamVersion << quint32(items.size());
  for (const Item& item : items)
    out << qint32(item.level) << qint32(item.image) << qint64(item.tag) << item.text;
  return bytes;
}

ReportPageTree ReportPageTree::fromBytes(const QByteArray& bytes) {
  const char* damaged = "The page tree of the report store is damaged";
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0, count = 0;
  quint16 version = 0;
  in >> magic >> version >> count;
  checkStream(in, damaged);
  // Each item takes at least 20 bytes: a count beyond that is damage, not a tree.
  if (magic != kTreeMagic || version != kStreamVersion || count > quint32(bytes.size() / 20))
    throw ReportStoreError(damaged);
  ReportPageTree tree;
  for (quint32 i = 0; i < count; ++i) {
    qint32 level = 0, image = 0;
    qint64 tag = 0;
    QString text;
    in >> level >> image >> tag >> text;
    // The check runs after each item, so a truncated stream throws at the first short item.
    checkStream(in, damaged);
    tree.items.push_back({level, image, tag, text});
  }
  return tree;
}

void ReportGrid::setSize(int colCount, int rowCount) {
  colCount = std::max(0, colCount);
  rowCount = std::max(0, rowCount);
  // A new vector holds the cells, and the overlapping rectangle is moved across row by row. For
  // example, going from 3×2 to 2×4 moves the cells with c < 2 and r < 2 and leaves the rest
  // default.
  std::vector<ReportGridCell> cells(size_t(colCount) * size_t(rowCount));
  // The old column count is read before any member changes, because the copy below needs the old
  // row stride.
  const int oldCols = this->colCount();
  for (int r = 0; r < std::min(rows_, rowCount); ++r)
    for (int c = 0; c < std::min(oldCols, colCount); ++c)
      cells[size_t(r) * size_t(colCount) + size_t(c)] =
          std::move(cells_[size_t(r) * size_t(oldCols) + size_t(c)]);
  cells_ = std::move(cells);
  rows_ = rowCount;
  // Resizing keeps the existing widths and flags. New columns get the default width and are shown,
  // and shrinking drops columns from the right.
  widths_.resize(size_t(colCount), DefaultColumnWidth);
  hidden_.resize(size_t(colCount), false);
}

ReportGridCell& ReportGrid::cell(int col, int row) {
  if (col < 0 || row < 0 || col >= colCount() || row >= rows_)
    throw std::out_of_range("Grid cell out of range");
  return cells_[size_t(row) * size_t(colCount()) + size_t(col)];
}

const ReportGridCell& ReportGrid::cell(int col, int row) const {
  // The const overload reuses the bounds check, so it also throws std::out_of_range.
  return const_cast<ReportGrid*>(this)->cell(col, row);
}

void ReportGrid::deleteColumn(int col) {
  const int cols = colCount();
  // A column outside the grid is ignored.
  if (col < 0 || col >= cols) return;
  std::vector<ReportGridCell> cells;
  // The cells are rebuilt row by row without the column. Its width and hidden flag go at the same
  // index, and the row count stays the same.
  cells.reserve(size_t(cols - 1) * size_t(rows_));
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols; ++c)
      if (c != col) cells.push_back(std::move(cells_[size_t(r) * size_t(cols) + size_t(c)]));
  cells_ = std::move(cells);
  widths_.erase(widths_.begin() + col);
  hidden_.erase(hidden_.begin() + col);
}

QByteArray ReportGrid::toBytes() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  out << kGridMagic << kStreamVersion << qint32(colCount()) << qint32(rows_) << qint32(fixedRows)
      << qint32(fixedCols) << autoNumAlign;
  // The order is the header, then a width and hidden flag per column, then the cells row by row.
  // fromBytes reads in the same order.
  for (int c = 0; c < colCount(); ++c)
    out << qint32(widths_[size_t(c)]) << bool(hidden_[size_t(c)]);
  for (const ReportGridCell& cell : cells_)
    out << cell.text << qint8(cell.alignment) << qint8(cell.verticalAlignment) << cell.brushColor
        << cell.fontColor << qint16(cell.fontSize) << cell.bold << cell.italic;
  return bytes;
}

ReportGrid ReportGrid::fromBytes(const QByteArray& bytes) {
  const char* damaged = "The table page is damaged";
  QDataStream in(bytes);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  quint16 version = 0;
  qint32 cols = 0, rows = 0, fixedRows = 0, fixedCols = 0;
  bool autoNum = false;
  in >> magic >> version >> cols >> rows >> fixedRows >> fixedCols >> autoNum;
  checkStream(in, damaged);
  // A cell takes at least 8 bytes in the stream; larger sizes are damage.
  if (magic != kGridMagic || version != kStreamVersion || cols < 0 || rows < 0 ||
      qint64(cols) * qint64(rows) > bytes.size() / 8 + 1 || cols > bytes.size())
    throw ReportStoreError(damaged);
  ReportGrid grid(cols, rows);
  grid.fixedRows = fixedRows;
  grid.fixedCols = fixedCols;
  grid.autoNumAlign = autoNum;
  for (int c = 0; c < cols; ++c) {
    qint32 width = 0;
    bool hidden = false;
    in >> width >> hidden;
    grid.widths_[size_t(c)] = width;
    grid.hidden_[size_t(c)] = hidden;
  }
  for (ReportGridCell& cell : grid.cells_) {
    qint8 align = 0, valign = 0;
    qint16 size = 0;
    in >> cell.text >> align >> valign >> cell.brushColor >> cell.fontColor >> size >> cell.bold >>
        cell.italic;
    cell.alignment = align;
    cell.verticalAlignment = valign;
    cell.fontSize = size;
  }
  // The status is checked once after all reads. A short stream leaves it not Ok, and the whole
  // grid is rejected.
  checkStream(in, damaged);
  return grid;
}

// --- Unit routines
// --------------------------------------------------------------------------------

bool IsShiftDown() {
  // A set hook replaces the keyboard query. Without a GUI application the answer is false.
  if (reportStores().hooks.ShiftDown) return reportStores().hooks.ShiftDown();
  if (!qGuiApp) return false;
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

QString StripBoldTags(const QString& text) {
  QString result = text;
  // Only <B> and </B> are removed, in any letter case. Other tags stay.
  result.remove(QStringLiteral("<B>"), Qt::CaseInsensitive);
  result.remove(QStringLiteral("</B>"), Qt::CaseInsensitive);
  return result;
}

namespace {

int textWidth(const QString& text) {
  if (reportStores().hooks.TextWidth) return reportStores().hooks.TextWidth(text);
  if (qGuiApp) return QFontMetrics(QGuiApplication::font()).horizontalAdvance(text);
  // With no hook and no GUI application, each character counts as 7 pixels.
  return int(text.size()) * 7;
}

bool numericCell(const QString& text) {
  for (QChar c : text)
    if (!(c.isDigit() && c.unicode() < 128) && !QStringLiteral(" +,-.E").contains(c)) return false;
  return true;
}

}  // namespace

void FormatPageGrid(ReportGrid& grid) {
  grid.autoNumAlign = true;
  // Rows 0 to 50 at most are sampled for both the width and the numeric test.
  const int lastRow = std::min(grid.rowCount() - 1, 50);
  for (int c = 0; c < grid.colCount(); ++c) {
    if (c == 0 && grid.rowCount() > 0 &&
        (grid.text(0, 0) == QLatin1String("RECNO") || grid.text(0, 0) == QLatin1String("NO"))) {
      // A first column headed RECNO or NO gets alignment 2 in every row and keeps its width.
      for (int r = 0; r < grid.rowCount(); ++r) grid.cell(0, r).alignment = 2;
      continue;
    }
    QString longest;
    if (grid.rowCount() > 0) {
      const QString header = grid.text(c, 0);
      // Halves round to even, as the program always rounded them.
      longest = header + QString(int(std::nearbyint(header.size() / 6.0)) + 1, QLatin1Char('O'));
    }
    bool numeric = true;
    for (int r = 0; r <= lastRow; ++r) {
      const QString& t = grid.text(c, r);
      if (t.size() > longest.size()) longest = t;
      // The header row is left out of the numeric test.
      if (r >= 1 && !numericCell(t)) numeric = false;
    }
    // Only column 1 is styled, only while StoringTopicSeries is set and the column is not numeric.
    // Its header row gets the alignment but not the font.
    if (!numeric && c == 1 && reportStores().StoringTopicSeries) {
      for (int r = 0; r < grid.rowCount(); ++r) {
        ReportGridCell& cell = grid.cell(c, r);
        cell.alignment = 2;
        if (r >= 1) {
          cell.fontSize = 11;
          cell.bold = true;
          cell.fontColor = QColor(0, 0, 128);  // navy
        }
      }
    }
    // For example, a 30-pixel longest text gives 33, which the clamp raises to 50. A 600-pixel
    // text becomes 500.
    grid.setColumnWidth(c, std::clamp(int(std::lround(1.1 * textWidth(longest))), 50, 500));
  }
}

void SaveHiddenGridColumns(ReportGrid& grid) {
  // emplace replaces any earlier list with an empty one.
  std::vector<int>& list = reportStores().HiddenGridColumns.emplace();
  for (int c = 0; c < grid.colCount(); ++c)
    if (grid.isHidden(c) || grid.columnWidth(c) < 2) list.push_back(c);
  for (int c = 0; c < grid.colCount(); ++c) grid.setHidden(c, false);
}

void RestoreHiddenGridColumns(ReportGrid& grid) {
  const auto& list = reportStores().HiddenGridColumns;
  if (!list) return;
  // Indexes go from the highest down, and those at or past the current column count are skipped.
  for (auto it = list->rbegin(); it != list->rend(); ++it)
    if (*it < grid.colCount()) grid.setHidden(*it, true);
}

QByteArray RemoveRtfBookmarks(const QByteArray& rtf) {
  QByteArray out;
  out.reserve(rtf.size());
  const qsizetype n = rtf.size();
  auto opensBookmark = [&](qsizetype i) {
    // "{" then "\*" then "\bkmkstart" or "\bkmkend", blanks allowed between the words.
    qsizetype j = i + 1;
    auto skipBlanks = [&] {
      while (j < n && (rtf[j] == ' ' || rtf[j] == '\r' || rtf[j] == '\n')) ++j;
    };
    skipBlanks();
    // The brace must be followed by "\*" before a bookmark word can match.
    if (j + 1 >= n || rtf[j] != '\\' || rtf[j + 1] != '*') return false;
    j += 2;
    skipBlanks();
    for (const char* word : {"\\bkmkstart", "\\bkmkend"}) {
      const qsizetype len = qsizetype(qstrlen(word));
      // The word must not go on with a letter, so a longer control word that starts the same way
      // does not match.
      if (rtf.mid(j, len) == word && (j + len >= n || !std::isalpha(uchar(rtf[j + len]))))
        return true;
    }
    return false;
  };
  for (qsizetype i = 0; i < n; ++i) {
    const char c = rtf[i];
    // An escaped pair is copied as it stands, so "\{" or "\}" never opens or closes a group.
    if (c == '\\' && i + 1 < n) {
      out += c;
      out += rtf[++i];
      continue;
    }
    // The whole group from this brace to its matching brace is skipped, with nested groups and
    // escapes. The outer loop's increment steps past the closing brace. An unbalanced group drops
    // the rest of the input.
    if (c == '{' && opensBookmark(i)) {
      int depth = 0;
      for (; i < n; ++i) {
        if (rtf[i] == '\\') {
          ++i;
        } else if (rtf[i] == '{') {
          ++depth;
        } else if (rtf[i] == '}' && --depth == 0) {
          break;
        }
      }
      continue;
    }
    out += c;
  }
  return out;
}

QByteArray PlainTextToRtf(const QString& text) {
  // The header declares code page 1252 and one Arial font at \fs20, which RTF counts in
  // half-points.
  QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    const ushort u = ch.unicode();
    if (u == '\r') {
      // CR LF, a lone CR and a lone LF each become one paragraph break.
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
      out += "\\par\r\n";
    } else if (u == '\n') {
      out += "\\par\r\n";
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u < 128) {
      out += char(u);
    } else {
      out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
  }
  out += '}';
  return out;
}

QString GuessColumnFieldType(const QString& cell, const QString& stringType) {
  // An empty cell or "." proposes no type.
  if (cell.isEmpty() || cell == QLatin1String(".")) return {};
  const double value = StrToFloatAnySep(cell, QStringLiteral("."));
  // The cell is parsed with '.' as the decimal separator. A result equal to the system missing
  // value or not finite counts as not a number.
  if (value != SystemMissingValue && std::isfinite(value)) {
    // A whole number outside the integer range would not fit an INTEGER field.
    if (std::floor(value) == value && std::fabs(value) <= 2147483647.0)
      return QStringLiteral("INTEGER");
    return QStringLiteral("DOUBLE");
  }
  // Text of up to 150 characters takes the given string type, and longer text takes BINARY.
  return cell.size() <= 150 ? stringType : QStringLiteral("BINARY");
}

// --- The stores of the data module ------------------------------------------------------------

TReportStores& reportStores() {
  // One instance is shared by the whole program and created on first use.
  static TReportStores stores;
  return stores;
}

namespace {

// Creates OUTPUT with the first pages: the project page (holding the page tree) and, in the
// project store, the notes page.
void writeFirstPages(ReportStore& store, bool projectStore, const QString& dataFileName,
                     const QString& userName) {
  store.createOutputTable();
  const QString name = QFileInfo(dataFileName).completeBaseName();
  auto firstPage = [&](const QString& title) {
    ReportPage p;
    p.PageDate = QDateTime::currentDateTime();
    p.PageInfo = QStringLiteral("Q\t") + userName + u'\t' + title;
    p.PageType = PageFirst;
    // The key is drawn from 0 to 2147483646, which fits the qint32 field.
    p.PageRandomKey = qint32(QRandomGenerator::global()->bounded(2147483647));
    return store.appendPage(p);
  };
  const qint64 projectPage = firstPage(name);
  ReportPageTree tree;
  // The item fields are level, image, tag and text. The project item sits at level 0 with tag 0,
  // and the notes item sits under it with the notes page's id as its tag.
  tree.items.push_back({0, 10, 0, QStringLiteral("Project ") + name});
  if (projectStore) {
    const qint64 notes = firstPage(QStringLiteral("Sample note"));
    tree.items.push_back({1, 0, notes, QStringLiteral("Notes")});
  }
  // The tree is written into the project page after the notes page exists, because the tree needs
  // that page's id.
  store.setPageContent(projectPage, tree.toBytes());
}

QString optionsFileOrThrow() {
  const QString options = OptionsFileName();
  // An empty options file name throws, so the store paths below are never derived from an empty
  // name.
  if (options.isEmpty()) throw ReportStoreError("No project is open");
  return options;
}

}  // namespace

void CreateReportStoreFile(const QString& path, const QString& dataFileName,
                           const QString& userName) {
  ReportStore store;
  // create opens an existing file as well. writeFirstPages then replaces its OUTPUT, and the other
  // tables keep their rows.
  store.open(path, true);
  writeFirstPages(store, true, dataFileName, userName);
  store.createMMTable();
  store.createLogTable();
  store.createMiscTable();
}

void TReportStores::OpenSupStore() {
  TDM& dm = DM();
  DB1.close();
  // The store sits beside the options file with its extension replaced by ".sup".
  dm.SupFileName = ChangeFileExt(optionsFileOrThrow(), QStringLiteral(".sup"));
  if (!QFileInfo::exists(dm.SupFileName)) CreateSupStore();
  // CreateSupStore already opens the store, so the store is opened here only when still closed.
  if (!DB1.isOpen()) DB1.open(dm.SupFileName, false);
  // Tables missing from an existing file are filled in, and OUTPUT gets its first pages.
  if (!DB1.hasTable(QStringLiteral("OUTPUT"))) CreateOutputTable(DB1);
  if (!DB1.hasTable(QStringLiteral("Miscdata"))) CreateMiscTable();
  dm.ReportStoreOpen = true;
}

void TReportStores::CreateSupStore() {
  const QString path = DM().SupFileName;
  // An existing file is opened as it is, without creating any table.
  if (QFileInfo::exists(path)) {
    DB1.open(path, false);
    return;
  }
  DB1.open(path, true);
  CreateOutputTable(DB1);
  CreateMMTable();
  CreateLogTable();
  CreateMiscTable();
}

void TReportStores::CloseSupStore() { DB1.close(); }

void TReportStores::OpenSessionStore() {
  TDM& dm = DM();
  SessionDB.close();
  dm.SessionFileName = ChangeFileExt(optionsFileOrThrow(), QStringLiteral(".session"));
  if (!QFileInfo::exists(dm.SessionFileName)) CreateSessionStore();
  if (!SessionDB.isOpen()) SessionDB.open(dm.SessionFileName, false);
  if (!SessionDB.hasTable(QStringLiteral("OUTPUT"))) CreateOutputTable(SessionDB);
}

void TReportStores::CreateSessionStore() {
  SessionDB.open(DM().SessionFileName, true);
  CreateOutputTable(SessionDB);
}

void TReportStores::CloseSessionStore() { SessionDB.close(); }

void TReportStores::CreateOutputTable(ReportStore& store) {
  // Comparing the address with DB1 marks the project store, which also gets the notes page.
  writeFirstPages(store, &store == &DB1, projectState().DataFileName, DM().CurrentUserName);
}

void TReportStores::CreateMMTable() {
  try {
    // A failure is swallowed here, and it shows only later when the table is read or written.
    DB1.createMMTable();
  } catch (...) {
  }
}

void TReportStores::CreateLogTable() {
  try {
    DB1.createLogTable();
  } catch (...) {
  }
}

void TReportStores::CreateMiscTable() {
  try {
    DB1.createMiscTable();
  } catch (...) {
  }
}

void TReportStores::WriteMiscData(int type, const QString& text) {
  try {
    DB1.writeMisc(type, text);
    // MiscTableAfterPost runs only after a successful write. Every error, including one from it,
    // is swallowed.
    DM().MiscTableAfterPost();
  } catch (...) {
  }
}

QString TReportStores::ReadMiscData(int type) {
  try {
    // A missing row, a closed store and any error all give an empty string.
    return DB1.readMisc(type).value_or(QString());
  } catch (...) {
    return {};
  }
}

void TReportStores::SignalReportChange(bool projectStore) {
  try {
    const QString options = OptionsFileName();
    if (options.isEmpty()) return;
    // The marker file goes into the options folder: "HMTree.new" for the project store,
    // "session.new" for the session store. It holds the current session label.
    const QString folder = QFileInfo(options).absolutePath() + u'/';
    SaveListToFile(
        QStringList{DM().CurrentSessionLabel},
        folder + (projectStore ? QStringLiteral("HMTree.new") : QStringLiteral("session.new")));
  } catch (...) {
  }
}

ReportStore& TReportStores::requireProjectStore() {
  // The project store must already be open. The session store is opened on demand instead.
  if (!DB1.isOpen()) throw ReportStoreError("The project's report store is not open");
  return DB1;
}

ReportStore& TReportStores::requireSessionStore() {
  if (!SessionDB.isOpen()) OpenSessionStore();
  return SessionDB;
}

bool TReportStores::askTitleAndDescription(QString& title, QString& description) {
  if (hooks.EditDescription) return hooks.EditDescription(title, description);
  QString t = title, d = description;
  UserInteraction& ui = interaction();
  // Two questions in a row are asked. Cancelling either leaves title and description unchanged.
  if (!ui.inputQuery(QStringLiteral("Title and description"), QStringLiteral("Title:"), t, false,
                     1) ||
      !ui.inputQuery(QStringLiteral("Title and description"), QStringLiteral("Description:"), d,
                     true, 6))
    return false;
  title = t;
  description = d;
  return true;
}

ReportPage TReportStores::newPage(const PageRow& row) const {
  ReportPage p;
  p.PageDate = QDateTime::currentDateTime();
  // PageInfo is tab-separated: a letter, the user name, and the title. First pages use "Q".
  p.PageInfo = QStringLiteral("W\t") + DM().CurrentUserName + u'\t' + row.title;
  p.PageType = row.type;
  // Bold tags are stripped from the description only.
  p.PageComment = StripBoldTags(row.description);
  p.PageRandomKey = qint32(QRandomGenerator::global()->bounded(2147483647));
  return p;
}

void TReportStores::writeProjectPage(PageRow row, bool flash,
                                     const std::function<QByteArray()>& content,
                                     bool setChangedFirst) {
  ReportStore& store = requireProjectStore();
  // Holding Shift while saving brings up the title and description prompt. Declining keeps the
  // originals, and the page is saved either way.
  if (IsShiftDown()) askTitleAndDescription(row.title, row.description);
  UserInteraction& ui = interaction();
  ui.setBusyCursor(true);
  ReportPage page = newPage(row);
  // finish runs on both paths, so the cursor is restored and the change is signalled even when
  // building the content throws.
  auto finish = [&] {
    SignalReportChange(true);
    if (flash) ShowFlashNotice(QStringLiteral("Saved!"), 500);
    ui.setBusyCursor(false);
  };
  try {
    // Setting the flag before building the content keeps it set when the content throws.
    if (setChangedFirst) DM().ReportStoreChanged = true;
    page.PageContent = content();
    DM().ReportStoreChanged = true;
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // Appending comes after finish, so an append failure throws from here with the cursor already
  // restored.
  store.appendPage(page);
  DM().OutTableAfterPost();
}

void TReportStores::writeSessionPage(const PageRow& row, const std::function<QByteArray()>& content,
                                     bool setsChanged) {
  ReportStore& store = requireSessionStore();
  // A session page signals the project marker first and the session marker after building the
  // content.
  SignalReportChange(true);
  ReportPage page = newPage(row);
  // When the content throws, no page is added and the session marker is not written.
  page.PageContent = content();
  if (setsChanged) DM().ReportStoreChanged = true;
  SignalReportChange(false);
  store.appendPage(page);
  DM().OutTableAfterPost();
}

namespace {

QByteArray streamOf(const StreamablePage& object) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  object.SaveToStream(buffer);
  return buffer.data();
}

QByteArray bitmapBytes(const QImage& bitmap) {
  // A null image throws before anything is written. Otherwise the picture is stored as BMP.
  if (bitmap.isNull()) throw ReportStoreError("The picture is empty");
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!bitmap.save(&buffer, "BMP")) throw ReportStoreError("The picture cannot be stored");
  return buffer.data();
}

}  // namespace

void TReportStores::AddGridPage(QString title, QString description, bool session,
                                ReportGrid& grid) {
  // The table is copied with its hidden columns shown, then they are dropped from the copy;
  // the source grid gets its hidden columns back whatever happens.
  auto content = [&, session]() -> QByteArray {
    SaveHiddenGridColumns(grid);
    struct Restore {
      ReportGrid& g;
      ~Restore() { RestoreHiddenGridColumns(g); }
    } restore{grid};
    ReportGrid copy = grid;
    if (!session)
      for (int c = 0; c < copy.colCount(); ++c)
        copy.setColumnWidth(c, ReportGrid::DefaultColumnWidth);
    if (HiddenGridColumns)
      for (auto it = HiddenGridColumns->rbegin(); it != HiddenGridColumns->rend(); ++it)
        copy.deleteColumn(*it);
    if (session) {
      copy.fixedRows = grid.fixedRows;
      copy.fixedCols = grid.fixedCols;
      // Only session pages are formatted, which sets their widths, alignments and topic-series
      // styling.
      FormatPageGrid(copy);
    }
    QByteArray bytes = copy.toBytes();
    DM().ReportStoreChanged = true;
    return bytes;
  };
  const PageRow row{title, description, PageTable};
  // Session tables pass setsChanged as true, and project tables get the flash notice.
  if (session)
    writeSessionPage(row, content, true);
  else
    writeProjectPage(row, true, content);
}

void TReportStores::AddChartPage(QString title, QString description, const StreamablePage& chart) {
  writeProjectPage({title, description, PageChart}, true, [&] { return streamOf(chart); });
}

void TReportStores::AddBitmapPage(QString title, QString description, bool session,
                                  const QImage& bitmap) {
  const PageRow row{title, description, PagePicture};
  auto content = [&] { return bitmapBytes(bitmap); };
  if (session)
    writeSessionPage(row, content, false);
  else
    writeProjectPage(row, true, content);
}

void TReportStores::AddDiagramPage(QString title, QString description,
                                   const StreamablePage& diagram) {
  // Diagram and word-cloud pages are saved without the flash notice.
  writeProjectPage({title, description, PageDiagram}, false, [&] { return streamOf(diagram); });
}

void TReportStores::AddWordCloudPage(QString title, QString description,
                                     const StreamablePage& wordCloud) {
  writeProjectPage({title, description, PageWordCloud}, false, [&] { return streamOf(wordCloud); });
}

void TReportStores::AddRichTextPage(QString title, QString description, bool session, int pageType,
                                    const QByteArray& document) {
  auto content = [&] {
    // Only data starting with "{\rtf" loses its bookmarks. Any other bytes are stored unchanged.
    return document.startsWith("{\\rtf") ? RemoveRtfBookmarks(document) : document;
  };
  const PageRow row{title, description, pageType};
  if (session)
    writeSessionPage(row, content, false);
  else
    writeProjectPage(row, true, content, true);
}

}  // namespace vx
