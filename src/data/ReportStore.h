#pragma once
// The report stores: pages that the user keeps (tables, charts, pictures, diagrams, word clouds,
// rich-text documents), read by the maker's report program.
//
// Two stores exist while a project is open, each one SQLite database file beside the options
// file: the project's side store (".sup", a package member) with the tables OUTPUT, MM, LogT and
// Miscdata, and the run's session store (".session") with an OUTPUT table only, which receives
// the pages of automated runs. Memo and BLOB fields hold zlib streams (level 2 in the page
// tables, 9 in the others); an empty value is stored as an empty BLOB.
//
// Reach the stores through vx::reportStores(); its operations carry the data module's names
// (TDM.OpenSupStore, TDM.AddGridPage ...) and read and set the data module's report state
// (SupFileName, SessionFileName, CurrentUserName, ReportStoreChanged ...).
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;
struct sqlite3;

namespace vx {

// PageType of the OUTPUT table.
enum ReportPageType : int {
  PageRichText = 0,
  PageTable = 1,
  PageChart = 2,
  PagePicture = 3,
  PageFirst = 10,  // the project page and the "Sample note" page of a new store
  PageDiagram = 12,
  PageWordCloud = 13,
};

class ReportStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// zlib stream of the bytes at the level (0-9); empty input gives an empty result.
QByteArray CompressField(const QByteArray& data, int level);
// The bytes of a stored field; throws ReportStoreError when the stream is damaged.
QByteArray UncompressField(const QByteArray& stored);

// One row of an OUTPUT table.
struct ReportPage {
  qint64 PageId = 0;  // assigned by the store
  QDateTime PageDate;
  QString PageInfo;  // "W" (or "Q"), TAB, user name, TAB, title
  int PageType = PageRichText;
  QByteArray PageContent;
  QString PageComment;
  qint32 PageRandomKey = 0;

  QString title() const { return PageInfo.section(QLatin1Char('\t'), 2); }
  QString userName() const { return PageInfo.section(QLatin1Char('\t'), 1, 1); }
};

// One store file. Statements bind every value; nothing from outside is spliced into SQL.
class ReportStore {
 public:
  ReportStore() = default;
  ~ReportStore();
  ReportStore(const ReportStore&) = delete;
  ReportStore& operator=(const ReportStore&) = delete;

  // Opens the database file; a missing file is created empty when `create`, otherwise an
  // error. A file that is not a store of this program is refused. Throws ReportStoreError.
  void open(const QString& path, bool create);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  const QString& path() const { return path_; }
  bool hasTable(const QString& name) const;

  // Table creation; an existing OUTPUT table is dropped first, the others are created only
  // when missing.
  void createOutputTable();
  void createMMTable();
  void createLogTable();
  void createMiscTable();

  // Inserts the row and returns its PageId.
  qint64 appendPage(const ReportPage& page);
  void setPageContent(qint64 pageId, const QByteArray& content);
  // Pages in PageId order; contents only when asked for.
  std::vector<ReportPage> pages(bool withContent) const;
  std::optional<ReportPage> page(qint64 pageId) const;
  int pageCount() const;

  // Miscdata: one row per type.
  void writeMisc(int type, const QString& content);
  std::optional<QString> readMisc(int type) const;

 private:
  void exec(const char* sql);
  [[noreturn]] void fail(const QString& what) const;

  sqlite3* db_ = nullptr;
  QString path_;
};

// The tree of pages stored in the first page of a store (the report program's page tree).
struct ReportPageTree {
  struct Item {
    int level = 0;  // 0 root
    int image = 0;
    qint64 tag = 0;  // PageId of the page the item opens
    QString text;
    bool operator==(const Item&) const = default;
  };
  std::vector<Item> items;

  QByteArray toBytes() const;
  // Throws ReportStoreError on a damaged stream.
  static ReportPageTree fromBytes(const QByteArray& bytes);
};

// A result table as stored in a table page: cells with their display properties, fixed rows
// and columns, column widths and hidden columns. The grids of the windows are copied into one.
struct ReportGridCell {
  QString text;
  int alignment = 0;          // 0 left, 1 right, 2 centre
  int verticalAlignment = 0;  // 0 top, 1 centre, 2 bottom
  QColor brushColor;          // invalid: the grid's colour
  QColor fontColor;           // invalid: the grid's font colour
  int fontSize = 0;           // points; 0 the grid's font
  bool bold = false;
  bool italic = false;
  bool operator==(const ReportGridCell&) const = default;
};

class ReportGrid {
 public:
  static constexpr int DefaultColumnWidth = 64;

  ReportGrid(int colCount = 1, int rowCount = 2) { setSize(colCount, rowCount); }

  int colCount() const { return int(widths_.size()); }
  int rowCount() const { return rows_; }
  // Keeps the cells that stay inside the new size.
  void setSize(int colCount, int rowCount);
  void clear() { setSize(1, 2); }

  ReportGridCell& cell(int col, int row);
  const ReportGridCell& cell(int col, int row) const;
  const QString& text(int col, int row) const { return cell(col, row).text; }
  void setText(int col, int row, const QString& text) { cell(col, row).text = text; }

  int columnWidth(int col) const { return widths_.at(size_t(col)); }
  void setColumnWidth(int col, int width) { widths_.at(size_t(col)) = width; }
  bool isHidden(int col) const { return hidden_.at(size_t(col)); }
  void setHidden(int col, bool hidden) { hidden_.at(size_t(col)) = hidden; }
  void deleteColumn(int col);

  int fixedRows = 1;
  int fixedCols = 1;
  bool autoNumAlign = false;  // numbers right-aligned by the viewer

  // The grid's own binary stream (the content of a table page).
  QByteArray toBytes() const;
  // Throws ReportStoreError on a damaged stream.
  static ReportGrid fromBytes(const QByteArray& bytes);

  bool operator==(const ReportGrid&) const = default;

 private:
  int rows_ = 0;
  std::vector<ReportGridCell> cells_;  // row-major
  std::vector<int> widths_;
  std::vector<bool> hidden_;
};

// An object that writes itself into a page in its own stream form (charts, diagrams and word
// clouds: TtwWordCloud.SaveToStream).
class StreamablePage {
 public:
  virtual ~StreamablePage() = default;
  virtual void SaveToStream(QIODevice& stream) const = 0;
};

// --- Unit routines ---------------------------------------------------------------------------

// Whether the Shift key is held now (reportStores().hooks.ShiftDown when set).
bool IsShiftDown();
// Every "<B>" and "</B>" removed, in any letter case.
QString StripBoldTags(const QString& text);
// Formats a grid before it is stored as a session page (numbers, widths from the texts).
void FormatPageGrid(ReportGrid& grid);
// Lists the columns that are hidden or narrower than 2 pixels, then shows every column.
void SaveHiddenGridColumns(ReportGrid& grid);
// Hides the listed columns again (those that were only narrow too).
void RestoreHiddenGridColumns(ReportGrid& grid);
// The RTF document without its bookmark groups ("{\*\bkmkstart ...}", "{\*\bkmkend ...}").
QByteArray RemoveRtfBookmarks(const QByteArray& rtf);
// A plain text as a minimal RTF document (paragraphs at line breaks).
QByteArray PlainTextToRtf(const QString& text);

// The column type guess of a result table merged into the case table: "INTEGER", "DOUBLE",
// `stringType` or "BINARY"; `size` receives the longest cell of a text column.
QString GuessColumnFieldType(const QString& cell, const QString& stringType);
QString GuessColumnDefinition(const ReportGrid& grid, int col, const QString& stringType,
                              int& size);

// Loads a delimited text file into the grid (row 0 the header); quoted cells may hold the
// delimiter, line breaks and doubled quotes. False when the file cannot be read.
bool LoadDelimitedFile(ReportGrid& grid, const QString& path, QChar delimiter);

// --- The stores of the data module -----------------------------------------------------------

// What the stores ask of windows and services of other subsystems; empty hooks are skipped.
struct ReportStoreHooks {
  // The Shift key is held (default: the keyboard state of the application).
  std::function<bool()> ShiftDown;
  // The title-and-description dialog; false when cancelled (texts unchanged). Without it the
  // texts are asked through the program's input query.
  std::function<bool(QString& title, QString& description)> EditDescription;
  // Pixel width of a text in the project window's grid font.
  std::function<int(const QString& text)> TextWidth;
  // Loads a spreadsheet (".xls") into the grid; false when it cannot.
  std::function<bool(const QString& path, ReportGrid& grid)> LoadSpreadsheet;
  // After a result table was merged into the case table: the project window binds its grid
  // again, fills the structure grid and formats the columns.
  std::function<void()> DataReloaded;
};

class TReportStores {
 public:
  TReportStores() = default;
  TReportStores(const TReportStores&) = delete;
  TReportStores& operator=(const TReportStores&) = delete;

  ReportStore DB1;        // the project's side store
  ReportStore SessionDB;  // the run's session store
  ReportStoreHooks hooks;
  // Set while a series of topic models is being stored (its grids get a highlighted column).
  bool StoringTopicSeries = false;

  // Store management.
  void OpenSupStore();
  void CreateSupStore();
  void CloseSupStore();
  void OpenSessionStore();
  void CreateSessionStore();
  void CloseSessionStore();
  // Drops and creates OUTPUT with its first pages and page tree.
  void CreateOutputTable(ReportStore& store);
  // These swallow their failures.
  void CreateMMTable();
  void CreateLogTable();
  void CreateMiscTable();
  void WriteMiscData(int type, const QString& text);
  QString ReadMiscData(int type);
  // Writes "HMTree.new" (project store) or "session.new" beside the options file.
  void SignalReportChange(bool projectStore);

  // Page writers. A failure while the content is made goes on to the caller with no row added.
  void AddGridPage(QString title, QString description, bool session, ReportGrid& grid);
  void AddChartPage(QString title, QString description, const StreamablePage& chart);
  void AddBitmapPage(QString title, QString description, bool session, const QImage& bitmap);
  void AddDiagramPage(QString title, QString description, const StreamablePage& diagram);
  void AddWordCloudPage(QString title, QString description, const StreamablePage& wordCloud);
  // `document` is RTF (its bookmarks are removed) or HTML.
  void AddRichTextPage(QString title, QString description, bool session, int pageType,
                       const QByteArray& document);

  // Imports the result files a script run left in the folder into the session store; returns
  // the pages written. A file is deleted (when asked) only after it was imported.
  int ImportResultFolder(const QString& folder, const QString& title, bool deleteAfterImport);
  // A result table whose first header is "RECNO" merged into the case table, after asking;
  // true when merged. Any other table, a refusal or a failure gives false.
  bool MergeResultTable(const ReportGrid& table, const QString& fileName);

  // The hidden-column list of SaveHiddenGridColumns.
  std::optional<std::vector<int>> HiddenGridColumns;

 private:
  struct PageRow {
    QString title, description;
    int type = 0;
  };
  ReportPage newPage(const PageRow& row) const;
  void writeProjectPage(PageRow row, bool flash, const std::function<QByteArray()>& content,
                        bool setChangedFirst = false);
  void writeSessionPage(const PageRow& row, const std::function<QByteArray()>& content,
                        bool setsChanged);
  ReportStore& requireProjectStore();
  ReportStore& requireSessionStore();
  bool askTitleAndDescription(QString& title, QString& description);
};

TReportStores& reportStores();

// A new project store at `path` with its four tables and first pages, whatever is open (the
// creation of a new project package).
void CreateReportStoreFile(const QString& path, const QString& dataFileName,
                           const QString& userName);

}  // namespace vx
