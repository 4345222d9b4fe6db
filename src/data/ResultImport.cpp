// The import of the result files of a script run into the session store, and the merge of a
// result table keyed by record number into the case table.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/TextUtilities.h"
#include "services/UserInteraction.h"

namespace vx {

// Guesses one field type and width for column col from its cells below the heading row (row 0).
// The type starts at INTEGER and a cell can only widen it: the first cell of any other type
// replaces INTEGER, and a DOUBLE column can still become stringType. Any other type stays once
// reached. Example: cells "3", "2.5", "abc" give INTEGER, then DOUBLE, then stringType. size ends
// as the longest text of the typed cells. A column without typed cells gives INTEGER with size 0.
QString GuessColumnDefinition(const ReportGrid& grid, int col, const QString& stringType,
                              int& size) {
  const QString binary = QStringLiteral("BINARY");
  QString type = QStringLiteral("INTEGER");
  size = 0;
  for (int r = 1; r < grid.rowCount(); ++r) {
    const QString& text = grid.text(col, r);
    const QString cellType = GuessColumnFieldType(text, stringType);
    // Cells for which GuessColumnFieldType gives no type (an empty result) add neither to the type
    // nor to the size.
    if (cellType.isEmpty()) continue;
    size = std::max(size, int(text.size()));
    // BINARY ends the scan at once, so size then covers only the rows read so far.
    if (cellType == binary) return binary;
    if (type == QLatin1String("INTEGER")) {
      if (cellType != type) type = cellType;
    } else if (type == QLatin1String("DOUBLE")) {
      if (cellType == stringType) type = cellType;
    }
  }
  return type;
}

// Reads a quoted delimited file into grid, one grid row per line and one column per field. It
// returns false only when the file cannot be opened.
bool LoadDelimitedFile(ReportGrid& grid, const QString& path, QChar delimiter) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The bytes are decoded as list text, and the legacy flag of the project decides how they are
  // read.
  const QString text = DecodeListText(file.readAll(), projectState().LegacyProject);
  std::vector<QStringList> rows;
  QStringList row;
  QString cell;
  bool quoted = false, cellStarted = false;
  // Closing a cell also resets cellStarted, so a quote can open quoting again only at the start of
  // the next cell.
  auto endCell = [&] {
    row.append(cell);
    cell.clear();
    cellStarted = false;
  };
  auto endRow = [&] {
    endCell();
    rows.push_back(row);
    row.clear();
  };
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      // Inside quotes a doubled quote gives one literal quote. Any other quote closes the quoting.
      // Delimiters and line breaks met before it stay in the cell.
      if (c == u'"') {
        if (i + 1 < n && text.at(i + 1) == u'"') {
          cell += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    // A quote opens quoting only as the first character of a cell. After the closing quote
    // cellStarted stays true, so a later quote in the same cell is kept as text.
    if (c == u'"' && !cellStarted) {
      quoted = true;
      cellStarted = true;
    } else if (c == delimiter) {
      endCell();
    } else if (c == u'\r' || c == u'\n') {
      // CR LF, a lone CR and a lone LF each end one row, and the pair is consumed as a single
      // break.
      if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
      endRow();
    } else {
      cell += c;
      cellStarted = true;
    }
  }
  // Flushes a last line that has no line break after it. A file that ends with a break adds no
  // extra empty row, because everything was reset by that break. A trailing delimiter, as in "a,",
  // still yields an empty last cell.
  if (cellStarted || !cell.isEmpty() || !row.isEmpty()) endRow();
  int cols = 1;
  for (const QStringList& r : rows) cols = std::max(cols, int(r.size()));
  // The grid takes the widest row as its column count and always has at least one column and one
  // row, so an empty file gives a single empty cell. Shorter rows are padded with empty texts.
  grid.setSize(cols, std::max<int>(int(rows.size()), 1));
  for (int r = 0; r < grid.rowCount(); ++r)
    for (int c = 0; c < cols; ++c)
      grid.setText(
          c, r,
          r < int(rows.size()) && c < rows[size_t(r)].size() ? rows[size_t(r)][c] : QString());
  return true;
}

namespace {

// Line feeds of a merged text become CR LF, without doubling those already there.
QString crlfText(QString text) {
  // Example: "a\r\nb\nc" first becomes "a\nb\nc" and then "a\r\nb\r\nc". A lone CR is left as it
  // is.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text;
}

// Writes text into the current record's field according to its type. Throwing makes the caller
// drop only this one value.
void storeValue(TDM& dm, int field, int type, const QString& name, const QString& text) {
  switch (type) {
    case ftFloat: {
      const double value = StrToFloatAnySep(text);
      // A text that does not parse yields SystemMissingValue, and that value is refused rather
      // than stored.
      if (value == SystemMissingValue) throw std::runtime_error("not a number");
      dm.SetFieldAsFloatByIndex(field, value);
      break;
    }
    // Document fields are addressed by name, while all other fields use their index.
    case ftBlob:
      dm.SetFieldAsDocument(name, crlfText(text));
      break;
    case ftMemo:
      dm.SetFieldAsStringByIndex(field, crlfText(text));
      break;
    default:
      dm.SetFieldAsStringByIndex(field, text);
      break;
  }
}

}  // namespace

// Merges a grid whose top-left heading is "RECNO" into the case table. Each further column becomes
// a variable, and its values go to the case whose record number equals the row's first cell.
// Returning false leaves the data untouched. The folder import then keeps the grid as a page, and
// it does so also after a failed merge.
bool TReportStores::MergeResultTable(const ReportGrid& table, const QString& fileName) {
  if (table.colCount() < 2 || table.rowCount() < 1 || table.text(0, 0) != QLatin1String("RECNO"))
    return false;
  // Both user rights must be held, and an open project on data backend 1 with an active case table
  // is required. Otherwise nothing has been changed yet.
  if (!UserHasRight(3) || !UserHasRight(15)) return false;
  TDM& dm = DM();
  if (!ProjectIsOpen() || dm.DataBackend != 1 || !dm.Table1.active()) return false;

  // 1. Rows by the text of their record-number cell.
  std::vector<std::pair<QString, int>> keys;
  // Keys are compared as text against QString::number(recNo), so a cell such as "07" matches no
  // case.
  for (int r = 1; r < table.rowCount(); ++r) keys.emplace_back(table.text(0, r), r);
  // The sort is stable, so duplicate record numbers keep their row order, and the lower_bound
  // below picks the first of them.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // 2. The fields to add.
  ClearFieldList();
  const QString stringType = projectState().StringFieldType;
  QStringList names, existing;
  int newCount = 0;
  for (int c = 1; c < table.colCount(); ++c) {
    const QString name = MakeFieldName(table.text(c, 0));
    int size = 0;
    const QString type = GuessColumnDefinition(table, c, stringType, size);
    // Text columns keep their guessed width. Numeric columns are defined with 0 and 2 as the last
    // two arguments.
    if (type == stringType)
      AddFieldDefinition(name, type, size, 0);
    else
      AddFieldDefinition(name, type, 0, 2);
    names << name;
    // Fields already present are counted as replaced; they are dropped and then defined again from
    // the guessed type.
    if (dm.FieldExists(name)) {
      existing << name;
    } else {
      ++newCount;
    }
  }

  // 3. The question.
  const QString question =
      QStringLiteral("The file %1 contains record specific information.").arg(fileName.toUpper()) +
      QStringLiteral(" \r\n\r\n") +
      QStringLiteral("Do you want to append %1 new variables and replace %2 existing ones?")
          .arg(newCount)
          .arg(existing.size());
  // A declined question must also empty the pending field list, because the definitions above are
  // still in it.
  if (!AskYesNo(question)) {
    ClearFieldList();
    return false;
  }

  UserInteraction& ui = interaction();
  // step records how far the merge got, and it is shown in the failure message. 0 means
  // restructuring, 1 means the table was reopened, 100 means the filter was lifted, 2 means a case
  // is being read and 100 plus the key index means a matched row is being written.
  int step = 0;
  try {
    // 4. Old fields out, new ones in.
    dm.CloseDataTable();
    ui.showProgress(QStringLiteral("Restructuring"), false, 0);
    // The existing fields go first. The list is joined with a trailing ";", and the second
    // argument is the one used for removal.
    if (!existing.isEmpty()) dm.RestructureTable(QString(), existing.join(u';') + u';', QString());
    ui.showProgress(QStringLiteral("Restructuring"), false, 50);
    // The pending list must be taken before it is cleared, because the second restructure adds
    // exactly these definitions.
    const QString added = PendingFieldList();
    ClearFieldList();
    dm.RestructureTable(added, QString(), QString());
    dm.OpenDataFile(projectState().DataFileName);
    step = 1;
    dm.DisableDataControls();

    // 5. The values, by record number, over every case whatever the filter.
    std::vector<int> fields, types;
    // Field indices are looked up only after the restructure. A name that still cannot be found
    // gets -1, and its column is skipped.
    for (const QString& name : names) {
      const int index = dm.GetFieldIndex(name);
      fields.push_back(index);
      types.push_back(index >= 0 ? dm.GetFieldTypeByIndex(index) : 0);
    }
    XbaseTable& t = dm.Table1;
    const bool wasFiltered = t.filtered();
    // The filter is lifted so that every case is visited, and it is put back after the loop.
    t.setFiltered(false);
    step = 100;
    QElapsedTimer clock;
    clock.start();
    // At least 1, so that the percentage never divides by zero on an empty table.
    const int total = std::max(1, t.recordCount());
    int done = 0;
    for (t.first(); !t.eof(); t.next()) {
      step = 2;
      const QString key = QString::number(t.recNo());
      // Binary search over the sorted keys with the same text order that was used for sorting.
      const auto found = std::lower_bound(
          keys.begin(), keys.end(), key,
          [](const std::pair<QString, int>& a, const QString& k) { return a.first < k; });
      if (found != keys.end() && found->first == key) {
        step = 100 + int(found - keys.begin());
        const int row = found->second;
        t.edit();
        for (int c = 1; c < table.colCount(); ++c) {
          const QString& text = table.text(c, row);
          const int field = fields[size_t(c - 1)];
          // An empty cell writes nothing, so that field of the case keeps whatever the restructure
          // left in it.
          if (text.isEmpty() || field < 0) continue;
          try {
            storeValue(dm, field, types[size_t(c - 1)], names[c - 1], text);
          } catch (const std::exception&) {
            // A value that cannot be stored is left out; the others of the case still go in.
          }
        }
        t.post();
      }
      ++done;
      // The clock is never restarted, so after the first half second the progress is updated on
      // every case.
      if (clock.elapsed() >= 500)
        ui.showProgress(QStringLiteral("Saving data"), false, 100.0 * done / total);
    }
    t.setFiltered(wasFiltered);

    // 6. The windows and the variable list follow the new structure.
    if (hooks.DataReloaded) hooks.DataReloaded();
    ReloadVariableListFromDM();
    dm.EnableDataControls();
    programState().ResultsOutOfDate = true;
    ui.showProgress(QString(), false, 0);
    return true;
  } catch (const std::exception&) {
    ClearFieldList();
    try {
      if (!dm.Table1.active()) dm.OpenDataFile(projectState().DataFileName);
    } catch (...) {
    }
    dm.EnableDataControls();
    ui.showProgress(QString(), false, 0);
    ShowMessageText(QStringLiteral("Importation failed! Step #%1").arg(step));
    return false;
  }
}

// Imports the result files of folder into the session store, oldest first, under a new session
// label "N - title". Tables with a RECNO heading are merged into the case data instead of becoming
// pages. The count returned covers only the pages added.
int TReportStores::ImportResultFolder(const QString& folder, const QString& title,
                                      bool deleteAfterImport) {
  TDM& dm = DM();
  ++dm.SessionCounter;
  dm.CurrentSessionLabel = QString::number(dm.SessionCounter) + QStringLiteral(" - ") + title;

  static const QStringList kinds = {"tsv",  "tab", "csv", "xls", "txt", "rtf", "docx",
                                    "html", "png", "bmp", "jpg", "gif", "jpeg"};
  QFileInfoList files;
  // Hidden files are included. The extension is taken after the last dot and compared in lower
  // case, and names without a dot are ignored.
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) continue;
    if (kinds.contains(name.mid(dot + 1).toLower())) files.append(info);
  }
  // Ordered by modification time, with the file name breaking ties, so the pages follow the order
  // in which the run wrote the files.
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
    const QDateTime ta = a.lastModified(), tb = b.lastModified();
    if (ta != tb) return ta < tb;
    return a.fileName() < b.fileName();
  });

  OpenSessionStore();
  UserInteraction& ui = interaction();
  static const QStringList inputs = {"sources.tab", "tokens.tab", "input.tab"};
  int pages = 0;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QFileInfo& info = files[i];
    const QString name = info.fileName();
    // The program's own input files of the script stay where they are.
    if (inputs.contains(name.toLower())) continue;
    ui.showProgress(QStringLiteral("Importing file ") + name, false, 100.0 * i / files.size());
    const QString path = info.absoluteFilePath();
    // The page title is the file name without its last extension.
    const QString pageTitle = name.left(name.lastIndexOf(u'.'));
    const QString ext = name.mid(name.lastIndexOf(u'.') + 1).toLower();
    bool imported = false;
    try {
      if (ext == u"tsv" || ext == u"tab" || ext == u"csv" || ext == u"xls") {
        ReportGrid grid(1, 2);
        bool loaded = false;
        if (ext == u"xls")
          loaded = hooks.LoadSpreadsheet && hooks.LoadSpreadsheet(path, grid);
        else
          loaded = LoadDelimitedFile(grid, path, ext == u"csv" ? u',' : u'\t');
        if (!loaded) throw ReportStoreError("unreadable");
        FormatPageGrid(grid);
        // A merged table adds no page and no page count, but it still counts as imported and so
        // can be deleted.
        if (!MergeResultTable(grid, name)) {
          AddGridPage(pageTitle, QString(), true, grid);
          ++pages;
        }
        imported = true;
      } else if (ext == u"txt" || ext == u"rtf" || ext == u"html") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw ReportStoreError("unreadable");
        QByteArray bytes = file.readAll();
        // A ".txt" file that already begins with an RTF header is stored as it is. Other text is
        // decoded and converted to RTF. HTML is decoded without the legacy flag and stored as
        // UTF-8.
        if (ext == u"txt" && !bytes.startsWith("{\\rtf"))
          bytes = PlainTextToRtf(DecodeListText(bytes, projectState().LegacyProject));
        else if (ext == u"html")
          bytes = DecodeListText(bytes, false).toUtf8();
        AddRichTextPage(pageTitle, QString(), true, PageRichText, bytes);
        ++pages;
        imported = true;
      } else if (ext != u"docx") {
        QImage picture;
        LoadPictureFile(picture, path);
        if (picture.isNull()) throw ReportStoreError("unreadable");
        AddBitmapPage(pageTitle, QString(), true, picture);
        ++pages;
        imported = true;
      }
    } catch (const std::exception&) {
      imported = false;
    }
    // A result that did not become a page or data stays in the folder.
    if (!imported) ui.showPlainMessage(QDir::toNativeSeparators(path) + " cannot be imported");
    ui.processEvents();
    // Deletion happens only for files that became a page or data, so a file that failed stays
    // available.
    if (deleteAfterImport && imported) ForceDeleteFile(path);
  }
  ui.showProgress(QString(), false, 0);
  return pages;
}

}  // namespace vx
