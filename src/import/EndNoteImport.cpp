/*
 * Reads EndNote libraries and writes a chosen set of their references into a new table, together
 * with its variable list and value labels. Open locates the library's data folder, unpacking .enlx
 * archives into a temporary folder first. It then reads the newer SQLite database, or, when that
 * file is absent, the older table files through ReadMyisamTable and OpenOlder. Both readers fill
 * fields, references, groups and files, and infer each field's type from the values they see.
 * Import must follow Open: it turns the chosen field indexes into field definitions, writes cases,
 * and can attach each reference's document from the library's PDF folder or download it.
 */
#include "import/EndNoteImport.h"

#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QtEndian>
#include <set>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "import/DocumentLoader.h"
#include "import/MailImport.h"
#include "import/NewProject.h"
#include "platform/Dbf.h"
#include "platform/HttpClient.h"
#include "platform/RichText.h"
#include "platform/XbaseTable.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Text of every std::runtime_error thrown when a library cannot be opened or read.
const QString kCannotRead = QStringLiteral("Cannot read this EndNote file!");

struct Desc {
  const char* label;
  char type;  // I integer, C character, B binary, D date
};
// Column layout of the newer refs table by position: Open gives field k the label and starting
// type of entry k, and an empty label keeps that column out of the selection. Columns past the
// 60th are kept in the rows but get no field.
const Desc kDescs[60] = {
    {"Id", 'I'},
    {"", 'I'},
    {"Text Styles", 'I'},
    {"Reference Type", 'I'},
    {"Author", 'C'},
    {"Year", 'I'},
    {"Title", 'C'},
    {"Pages", 'C'},
    {"Secondary Title", 'C'},
    {"Volume", 'I'},
    {"Number", 'I'},
    {"Number of Volumes", 'C'},
    {"Secondary Author", 'C'},
    {"Place Published", 'C'},
    {"Publisher", 'C'},
    {"Subsidiary Author", 'C'},
    {"Edition", 'C'},
    {"Keywords", 'B'},
    {"Type Of Work", 'C'},
    {"Date", 'C'},
    {"Abstract", 'B'},
    {"Label", 'C'},
    {"Url", 'C'},
    {"Tertiary Title", 'C'},
    {"Tertiary Author", 'C'},
    {"Notes", 'B'},
    {"ISBN", 'C'},
    {"Custom 1", 'C'},
    {"Custom 2", 'C'},
    {"Custom 3", 'C'},
    {"Custom 4", 'C'},
    {"Alternate Title", 'C'},
    {"Accession Number", 'C'},
    {"Call Number", 'C'},
    {"Short Title", 'C'},
    {"Custom 5", 'C'},
    {"Custom 6", 'C'},
    {"Section", 'C'},
    {"Original Publication", 'C'},
    {"Reprint Edition", 'C'},
    {"Reviewed Item", 'C'},
    {"Author Address", 'C'},
    {"Caption", 'C'},
    {"Custom 7", 'C'},
    {"Electronic Resource Number", 'C'},
    {"Translated Author", 'C'},
    {"Translated Title", 'C'},
    {"Name Of Database", 'C'},
    {"Database Provider", 'C'},
    {"Research Notes", 'C'},
    {"Language", 'C'},
    {"Access Date", 'D'},
    {"Last Modified Date", 'D'},
    {"", 'C'},
    {"", 'D'},
    {"", 'D'},
    {"", 'C'},
    {"Full external downloads", 'C'},
    {"", 'I'},
    {"rating", 'I'},
};

// Value labels for the reference type field, attached as values 0 to 37 in this order; several
// values share the same label.
const char* const kReferenceTypes[38] = {"Journal article",
                                         "Book",
                                         "Thesis",
                                         "Conference proceeding",
                                         "Personal communication",
                                         "Newspaper article",
                                         "Computer program",
                                         "Book section",
                                         "Magazine article",
                                         "Edited book",
                                         "Report",
                                         "Map",
                                         "Audiovisual material",
                                         "Artwork",
                                         "Journal article",
                                         "Patent",
                                         "Webpage",
                                         "Bill",
                                         "Case",
                                         "Hearing",
                                         "Manuscript",
                                         "Film or broadcast",
                                         "Statute",
                                         "Journal article",
                                         "Journal article",
                                         "Figure",
                                         "Chart table",
                                         "Equation",
                                         "Electronic article",
                                         "Electronic book",
                                         "Online database",
                                         "Generic",
                                         "Government document",
                                         "Conference paper",
                                         "Online multimedia",
                                         "Classical work",
                                         "Legal rule or regulation",
                                         "Unpublished work"};

// Read-only SQLite connection owned for the object's lifetime; a failed open throws with
// kCannotRead.
class Database {
 public:
  explicit Database(const QString& path) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error(kCannotRead.toStdString());
  }
  ~Database() { sqlite3_close(db_); }
  // Every row of a table; text columns as UTF-8 text, BLOB columns as their bytes.
  template <class F>
  bool rows(const char* table, F each) {
    sqlite3_stmt* st = nullptr;
    // The table name is put in double quotes; the only names passed here are the fixed 'refs',
    // 'groups' and 'file_res'.
    const QByteArray sql = QByteArray("SELECT * FROM \"") + table + "\"";
    // False when the statement cannot be prepared, for example when the table does not exist. Open
    // treats that as unreadable only for refs.
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const int n = sqlite3_column_count(st);
      std::vector<QByteArray> values;
      for (int i = 0; i < n; ++i) {
        // Every column is read as bytes whatever its stored type, so a number arrives as its text
        // form and a NULL column gives an empty array.
        const void* data = sqlite3_column_blob(st, i);
        values.emplace_back(static_cast<const char*>(data), sqlite3_column_bytes(st, i));
      }
      each(values);
    }
    sqlite3_finalize(st);
    return true;
  }

 private:
  sqlite3* db_ = nullptr;
};

// True for a value that parses entirely as a 64-bit integer other than -999. For example '12' is
// true, while '12a' and '-999' are false; a single false value turns an INTEGER field into text.
bool readsAsInteger(const QString& v) {
  bool ok = false;
  const qlonglong x = v.toLongLong(&ok);
  return ok && x != -999;
}

// Trims, then parses with the data module's short date format; an invalid QDate marks a value that
// is not a date.
QDate readDate(const QString& v) { return QDate::fromString(v.trimmed(), DM().ShortDateFormat); }

// With keep, every line break form becomes CR LF, so 'a\rb\nc' gives 'a\r\nb\r\nc'. Without it,
// each CR, LF and tab becomes one space. collapse first folds runs of breaks into one, so
// 'a\n\n\nb' keeps a single break.
QString layoutText(QString v, bool keep, bool collapse = false) {
  if (collapse) {
    // Older libraries: runs of line breaks count as one.
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(u'\r', u'\n');
    // Repeated until no pair remains, because one pass turns four breaks into two.
    while (v.contains(QStringLiteral("\n\n")))
      v.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
  }
  if (keep) {
    v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    v.replace(u'\r', u'\n');
    v.replace(u'\n', QStringLiteral("\r\n"));
    return v;
  }
  for (QChar& c : v)
    if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  return v;
}

}  // namespace

// Trims, then resolves backslash escapes: '\\\\' gives one backslash, while '\\r' gives CR LF and
// '\\t' a tab when keepLayout is set, else a space each. Any other backslash, including a final
// one, is kept, and the character after it is then read normally. For example 'a\\rb' without
// keepLayout gives 'a b'.
QString UnescapeTsvValue(const QString& given, bool keepLayout) {
  const QString value = given.trimmed();
  if (value.isEmpty() || !value.contains(u'\\')) return value;
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c != u'\\' || i + 1 >= value.size()) {
      out += c;
      continue;
    }
    const QChar n = value[i + 1];
    if (n == u'\\') {
      out += u'\\';
      ++i;
    } else if (n == u'r') {
      out += keepLayout ? QStringLiteral("\r\n") : QStringLiteral(" ");
      ++i;
    } else if (n == u't') {
      out += keepLayout ? QStringLiteral("\t") : QStringLiteral(" ");
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Decodes a member blob: a little-endian 32-bit count at byte 4, then that many little-endian
// 32-bit ids from byte 8; bytes 0 to 3 are not read. Ids come back as ';1;5;9;' so a ';id;' search
// matches whole ids only, and *count is set. Fewer than 8 bytes or no ids give an empty string and
// 0.
QString EndNoteMemberList(const QByteArray& blob, int* count) {
  *count = 0;
  if (blob.size() < 8) return {};
  const auto* p = reinterpret_cast<const uchar*>(blob.constData());
  const quint32 declared = qFromLittleEndian<quint32>(p + 4);
  // The count is believed only as far as the bytes present go.
  const qint64 present = (blob.size() - 8) / 4;
  // For example, a 20-byte blob declaring 5 ids yields only (20 - 8) / 4 = 3 ids.
  const qint64 n = std::min<qint64>(declared, present);
  QString list = QStringLiteral(";");
  for (qint64 i = 0; i < n; ++i)
    list += QString::number(qFromLittleEndian<quint32>(p + 8 + 4 * i)) + u';';
  *count = int(n);
  return n > 0 ? list : QString();
}

// Fetches a reference's document from an http or https address into folder and returns its path.
// On failure it returns an empty string and, when why is given, the reason in *why.
QString DownloadAttachment(const QString& address, const QString& referenceId,
                           const QString& folder, QString* why) {
  const auto refuse = [why](const QString& text) {
    if (why) *why = text;
    return QString();
  };
  if (importHooks().InternetDisabled())
    return refuse(QStringLiteral("Internet connection forbidden!"));
  const QUrl url(address.trimmed());
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
    return refuse(QStringLiteral("Not an http or https address: ") + address);
  QString last = url.path().section(u'/', -1);
  // The extension comes from the last path segment and must be one of the listed kinds; a segment
  // without a suffix gives '.' and is refused.
  const QString ext = u'.' + QFileInfo(last).suffix().toUpper();
  if (!QStringLiteral(";.PDF;.DOC;.DOCX;.TXT;.EPUB;.PPT;.PPTX;")
           .contains(u';' + ext.mid(0) + u';') ||
      ext == u".")
    return refuse(QStringLiteral("Not a document: ") + address);
  // The name is the reference's and the address's last part, without anything a path could use.
  QString safeId = referenceId;
  // For example, id '12/3' and segment 'a b.pdf' give the file name '12_3_a_b.pdf'.
  for (QChar& c : safeId)
    if (!c.isLetterOrNumber()) c = u'_';
  for (QChar& c : last)
    if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_')) c = u'_';
  QDir().mkpath(folder);
  const QString file = QDir(folder).filePath(safeId + u'_' + last);
  // A file already present under that name is returned as it is, with no download and no check of
  // its content.
  if (QFileInfo(file).isFile()) return file;
  HttpRequest request;
  request.url = url;
  HttpPolicy policy;
  policy.schemes = {QStringLiteral("http"), QStringLiteral("https")};
  // Downloads are limited to http and https, 100 MiB and five redirects.
  policy.maxBytes = qint64(100) * 1024 * 1024;
  policy.maxRedirects = 5;
  interaction().showProgress(QStringLiteral("Downloading: ") + url.path().section(u'/', -1), false,
                             0);
  HttpCall call(request, policy);
  const HttpResponse answer = call.wait();
  interaction().showProgress(QString(), false, 0);
  // Status 0 means no HTTP answer came back, so the transport error is reported instead of a
  // status code.
  if (answer.status != 200)
    return refuse(answer.status == 0 ? answer.error : QStringLiteral("HTTP %1").arg(answer.status));
  // A page sent in place of the document is not kept.
  const QByteArray& b = answer.body;
  // The body must begin with the bytes this code expects for its extension. Other kinds are
  // accepted when their first 4096 bytes hold no NUL and do not open as an HTML page.
  bool fits = false;
  if (ext == u".PDF")
    fits = b.startsWith("%PDF");
  else if (ext == u".DOCX" || ext == u".PPTX" || ext == u".EPUB")
    fits = b.startsWith("PK\x03\x04");
  else if (ext == u".DOC" || ext == u".PPT")
    fits = b.startsWith("\xD0\xCF\x11\xE0");
  else {
    const QByteArray head = b.left(4096).trimmed().toLower();
    fits = !head.contains('\0') && !head.startsWith("<!doctype") && !head.startsWith("<html");
  }
  if (!fits) return refuse(QStringLiteral("Not the document asked for: ") + address);
  QFile out(file);
  // A partly written file is removed so that a later call does not reuse it as a finished
  // download.
  if (!out.open(QIODevice::WriteOnly) || out.write(b) != b.size()) {
    out.remove();
    return refuse(QStringLiteral("Cannot write ") + file);
  }
  return file;
}

TEndNoteLibrary::TEndNoteLibrary() = default;
TEndNoteLibrary::~TEndNoteLibrary() = default;

// Finds the data folder and loads the library, throwing std::runtime_error on any failure. For a
// plain library file the data folder is the sibling folder named after the file plus '.Data', so
// '/x/Lib.enl' gives '/x/Lib.Data/'.
void TEndNoteLibrary::Open(const QString& file) {
  if (!QFileInfo::exists(file)) throw std::runtime_error(kCannotRead.toStdString());
  // Any name containing '.enlx' is unpacked into a temporary folder under the work folder, or the
  // system temp folder when that is unusable. unpacked_ holds the folder, so it lasts as long as
  // this object or until the next such Open.
  if (file.toLower().contains(QLatin1String(".enlx"))) {
    QString base = programFolders().WorkFolder;
    if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
    unpacked_ = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("enlx-XXXXXX")));
    if (!unpacked_->isValid()) throw std::runtime_error(kCannotRead.toStdString());
    const ZipExtractResult r =
        ExtractZip(file, unpacked_->path(), QStringLiteral("*.*"), ZipOverwrite::Always, true);
    // Extraction must succeed and refuse no entry; any refused names are appended to the message.
    if (!r.ok || !r.refused.isEmpty())
      throw std::runtime_error(
          (kCannotRead + (r.refused.isEmpty() ? QString()
                                              : QStringLiteral(" Unsafe names: ") +
                                                    r.refused.join(QStringLiteral(", "))))
              .toStdString());
    // The data folder: the first unpacked folder holding "sdb" or "rdb".
    QStringList candidates{unpacked_->path()};
    QDirIterator it(unpacked_->path(), QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) candidates << it.next();
    // Sorting makes the choice repeatable: the first path in name order holding an sdb or rdb
    // subfolder becomes dataFolder. When none does, dataFolder is not assigned here and the check
    // below decides.
    candidates.sort();
    for (const QString& c : candidates)
      if (QFileInfo(c + QStringLiteral("/sdb")).isDir() ||
          QFileInfo(c + QStringLiteral("/rdb")).isDir()) {
        dataFolder = c + u'/';
        break;
      }
  } else {
    const QFileInfo info(file);
    dataFolder = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".Data/");
  }
  const QString db = dataFolder + QStringLiteral("sdb/sdb.eni");
  // Without the newer database the older layout is tried, and it needs rdb/refs.myd. olderKind
  // records which reader filled the members and steers Import.
  if (dataFolder.isEmpty() || !QFileInfo::exists(db)) {
    olderKind =
        !dataFolder.isEmpty() && QFileInfo::exists(dataFolder + QStringLiteral("rdb/refs.myd"));
    if (!olderKind) throw std::runtime_error(kCannotRead.toStdString());
    OpenOlder();
    return;
  }
  Database d(db);
  const QString character = projectState().StringFieldType;
  fields.assign(60, {});
  for (int k = 0; k < 60; ++k) {
    fields[size_t(k)].label = QString::fromLatin1(kDescs[k].label);
    fields[size_t(k)].usable = !fields[size_t(k)].label.isEmpty();
    switch (kDescs[k].type) {
      case 'I':
        fields[size_t(k)].type = QStringLiteral("INTEGER");
        break;
      case 'B':
        fields[size_t(k)].type = QStringLiteral("BINARY");
        break;
      case 'D':
        fields[size_t(k)].type = QStringLiteral("DATE");
        break;
      default:
        fields[size_t(k)].type = character;
        break;
    }
  }
  references.clear();
  if (!d.rows("refs", [&](const std::vector<QByteArray>& row) {
        QStringList values;
        for (size_t k = 0; k < row.size(); ++k) {
          const QString v = QString::fromUtf8(row[k]);
          values << v;
          // Every column is kept in the row, but only non-blank values of the first 60 columns
          // update the field statistics.
          if (k >= 60 || v.trimmed().isEmpty()) continue;
          EndNoteFieldDesc& f = fields[k];
          f.longest = std::max(f.longest, int(v.size()));
          // One non-integer value makes the whole field text. A date field turns to text on an
          // unreadable date or on a date equal to the fixed one tested here.
          if (f.type == u"INTEGER" && !readsAsInteger(v.trimmed())) f.type = character;
          if (f.type == u"DATE") {
            const QDate date = readDate(v);
            if (!date.isValid() || date == QDate(1900, 1, 1)) f.type = character;
          }
        }
        references.push_back(values);
      }))
    throw std::runtime_error(kCannotRead.toStdString());
  // A field with no non-blank value is left out of the selection. A text field longer than 249
  // characters becomes BINARY, which Import stores as rich text in a 'T' field; for example a
  // 300-character Title turns Title into BINARY.
  for (EndNoteFieldDesc& f : fields) {
    if (f.longest == 0) f.usable = false;
    if (f.type == character && f.longest > 249) f.type = QStringLiteral("BINARY");
  }
  groups.clear();
  // A group row needs at least four columns. Column 0 is the id, column 2 a definition whose text
  // between <name> and </name> becomes the name, and column 3 the member blob. Rows with an empty
  // id or definition, or with no members, are dropped.
  d.rows("groups", [&](const std::vector<QByteArray>& row) {
    if (row.size() < 4) return;
    EndNoteGroup g;
    g.id = QString::fromUtf8(row[0]);
    const QString definition = QString::fromUtf8(row[2]);
    const qsizetype a = definition.indexOf(QLatin1String("<name>"));
    const qsizetype b = definition.indexOf(QLatin1String("</name>"));
    if (a >= 0 && b > a) g.name = definition.mid(a + 6, b - a - 6);
    g.members = EndNoteMemberList(row[3], &g.count);
    if (!g.id.isEmpty() && !definition.isEmpty() && g.count > 0) groups.push_back(g);
  });
  files.clear();
  // Each file_res row pairs a reference id with a path under the data folder's PDF folder, and one
  // reference may have several rows.
  d.rows("file_res", [&](const std::vector<QByteArray>& row) {
    if (row.size() >= 2) files.emplace_back(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
  });
}

// Returns the first path of the reference that resolves to an existing regular file inside
// dataFolder/PDF, or empty when that folder is missing or no entry qualifies. canonicalFilePath
// follows links and '..' and is empty for a missing file, so paths leading out of the folder fail
// the prefix test.
QString TEndNoteLibrary::FindDocument(const QString& id) const {
  const QString pdf = QDir(dataFolder + QStringLiteral("PDF")).canonicalPath();
  if (pdf.isEmpty()) return {};
  for (const auto& [ref, path] : files) {
    if (ref != id) continue;
    // Only files inside the library's own "PDF" folder are read.
    const QString full = QFileInfo(dataFolder + QStringLiteral("PDF/") + path).canonicalFilePath();
    if (!full.isEmpty() && full.startsWith(pdf + u'/') && QFileInfo(full).isFile()) return full;
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// Older libraries.

namespace {

// Labels of the older library's columns by position; columns past these use their own column name
// as label.
const char* const kOlderLabels[54] = {"Id",
                                      "Reference Type",
                                      "Text Styles",
                                      "Author",
                                      "Year",
                                      "Title",
                                      "Pages",
                                      "Secondary Title",
                                      "Volume",
                                      "Number",
                                      "Number Of Volumes",
                                      "Secondary Author",
                                      "Place Published",
                                      "Publisher",
                                      "Subsidiary Author",
                                      "Edition",
                                      "Keywords",
                                      "Type Of Work",
                                      "Date",
                                      "Abstract",
                                      "Label",
                                      "Url",
                                      "Tertiary Title",
                                      "Tertiary Author",
                                      "Notes",
                                      "ISBN",
                                      "Custom 1",
                                      "Custom 2",
                                      "Custom 3",
                                      "Custom 4",
                                      "Alternate Title",
                                      "Accession Number",
                                      "Call Number",
                                      "Short Title",
                                      "Custom 5",
                                      "Custom 6",
                                      "Section",
                                      "Original Publication",
                                      "Reprint Edition",
                                      "Reviewed Item",
                                      "Author Address",
                                      "Image",
                                      "Caption",
                                      "Custom 7",
                                      "Electronic Resource Number",
                                      "Link To PDF",
                                      "Translated Author",
                                      "Translated Title",
                                      "Name Of Database",
                                      "Database Provider",
                                      "Research Notes",
                                      "Language",
                                      "Access Date",
                                      "Last Modified Date"};

QByteArray endNoteImportReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(kCannotRead.toStdString());
  return f.readAll();
}

// Reads size bytes from at as a big-endian number; the caller must make sure the range lies inside
// b.
quint64 bigEndian(const QByteArray& b, qint64 at, int size) {
  quint64 v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | uchar(b[at + i]);
  return v;
}

// Header of a block: bytes after the type byte, where its data starts, how many data bytes it
// holds, the next block (-1 for none) and whether a record starts there.
struct Block {
  // Absolute offset of the block's first data byte.
  qint64 data = 0;
  qint64 length = 0;
  qint64 next = -1;
  // Offset just past the block; the scan reads the next block from here.
  qint64 end = 0;
  bool start = false;
  bool valid = false;
};

// Decodes the header at at by its type byte. valid stays false for an unknown type, a truncated
// header or a block reaching past the end. Types 1 to 6 and 13 start a record and 7 to 12 continue
// one; 5, 6, 11, 12 and 13 carry an 8-byte next offset. For example, type 3 at 100 followed by
// bytes 00 10 05 gives length 16, data at 104 and end 104 + 16 + 5 = 125.
Block blockAt(const QByteArray& b, qint64 at) {
  Block k;
  const qint64 size = b.size();
  const int type = uchar(b[at]);
  const auto need = [&](qint64 n) { return at + 1 + n <= size; };
  const auto be = [&](int offset, int width) {
    return qint64(bigEndian(b, at + 1 + offset, width));
  };
  switch (type) {
    case 0:
      if (!need(3)) return k;
      // Type 0 only gives an end, read from three bytes and at least 4 bytes past its start.
      k.end = at + std::max<qint64>(4, be(0, 3));
      k.valid = k.end <= size;
      return k;
    case 1:
    case 2:
    case 3:
    case 4: {
      const int w = (type == 1 || type == 3) ? 2 : 3;
      const int h = w + (type >= 3 ? 1 : 0);
      if (!need(h)) return k;
      k.length = be(0, w);
      k.data = at + 1 + h;
      k.end = k.data + k.length + (type >= 3 ? be(w, 1) : 0);
      k.start = true;
      break;
    }
    case 5:
    case 6:
    case 13: {
      const int rw = type == 5 ? 2 : type == 6 ? 3 : 4;
      const int dw = type == 5 ? 2 : 3;
      if (!need(rw + dw + 8)) return k;
      k.length = be(rw, dw);
      k.next = be(rw + dw, 8);
      k.data = at + 1 + rw + dw + 8;
      k.end = k.data + k.length;
      k.start = true;
      break;
    }
    case 7:
    case 8:
    case 9:
    case 10: {
      const int w = (type == 7 || type == 9) ? 2 : 3;
      const int h = w + (type >= 9 ? 1 : 0);
      if (!need(h)) return k;
      k.length = be(0, w);
      k.data = at + 1 + h;
      k.end = k.data + k.length + (type >= 9 ? be(w, 1) : 0);
      break;
    }
    case 11:
    case 12: {
      const int w = type == 11 ? 2 : 3;
      if (!need(w + 8)) return k;
      k.length = be(0, w);
      k.next = be(w, 8);
      k.data = at + 1 + w + 8;
      k.end = k.data + k.length;
      break;
    }
    default:
      return k;
  }
  // Both the block's end and its data must lie inside the file.
  k.valid = k.end <= size && k.data + k.length <= size;
  return k;
}

// The bytes of one record across its chain of blocks.
class ChainReader {
 public:
  // The first block's data offset is recorded so that a chain coming back to it is detected as a
  // loop.
  ChainReader(const QByteArray& file, const Block& first) : f_(file), cur_(first) {
    seen_.insert(first.data);
  }
  // Returns exactly n bytes, moving to the next block each time the current one is used up. It
  // throws std::out_of_range when the chain ends early, leaves the file, meets a type other than 7
  // to 12 or revisits a block; ReadMyisamTable counts such a record as refused.
  QByteArray read(qint64 n) {
    QByteArray out;
    while (n > 0) {
      if (pos_ >= cur_.length) {
        // Onward to the next block: it must lie in the file, be a continuation and not loop.
        if (cur_.next < 0 || cur_.next == 0xFFFFFFFFFFFFFFFFLL || cur_.next >= f_.size())
          throw std::out_of_range("chain");
        const int type = uchar(f_[cur_.next]);
        if (type < 7 || type > 12) throw std::out_of_range("chain");
        const Block b = blockAt(f_, cur_.next);
        if (!b.valid || !seen_.insert(b.data).second) throw std::out_of_range("chain");
        cur_ = b;
        // Blocks of types 7 to 10 end the chain; only 11 and 12 lead on.
        if (type < 11) cur_.next = -1;
        pos_ = 0;
        continue;
      }
      const qint64 take = std::min(n, cur_.length - pos_);
      out += f_.mid(cur_.data + pos_, take);
      pos_ += take;
      n -= take;
    }
    return out;
  }

 private:
  const QByteArray& f_;
  Block cur_;
  qint64 pos_ = 0;
  std::set<qint64> seen_;
};

// Builds a little-endian unsigned number from all the bytes, so the bytes 34 12 give 0x1234.
quint64 littleEndian(const QByteArray& b) {
  quint64 v = 0;
  for (qsizetype i = b.size() - 1; i >= 0; --i) v = (v << 8) | uchar(b[i]);
  return v;
}

}  // namespace

// Reads the column names and type codes from frmFile at fixed offsets, then scans mydFile block by
// block and decodes each record start into one byte array per column. Columns that are absent,
// read nothing or follow an unknown code stay empty. Broken chains are counted in refused instead
// of stopping the scan, and any out-of-range read of frmFile throws kCannotRead.
MyisamTable ReadMyisamTable(const QString& frmFile, const QString& mydFile) {
  MyisamTable t;
  const QByteArray frm = endNoteImportReadFile(frmFile);
  const auto byteAt = [&](qint64 at) {
    if (at < 0 || at >= frm.size()) throw std::runtime_error(kCannotRead.toStdString());
    return uchar(frm[at]);
  };
  // Column count is a little-endian 16-bit number; each name entry is a length byte n, then n - 1
  // name bytes, then the position moves 1 + n + 2 bytes, with 48 more bytes skipped before every
  // 19th entry.
  const int count = byteAt(8450) | (byteAt(8451) << 8);
  qint64 at = 8530;
  for (int i = 0; i < count; ++i) {
    if (i > 0 && i % 19 == 0) at += 48;
    const int n = byteAt(at);
    byteAt(at + n);  // the whole entry lies in the file
    t.names.push_back(QString::fromUtf8(frm.mid(at + 1, std::max(0, n - 1))));
    at += 1 + n + 2;
  }
  at += 11;
  // One type code per column, 17 bytes apart, starting 11 bytes after the last name entry.
  for (int i = 0; i < count; ++i) {
    t.codes.push_back(byteAt(at));
    at += 17;
  }
  const QByteArray myd = endNoteImportReadFile(mydFile);
  // The leading bit array holds one bit per column plus one, rounded up to whole bytes: 10 columns
  // need (10 + 1 + 7) / 8 = 2 bytes.
  const int bitmap = (count + 1 + 7) / 8;
  for (qint64 pos = 0; pos < myd.size();) {
    const int type = uchar(myd[pos]);
    const Block b = blockAt(myd, pos);
    if (!b.valid) {
      ++pos;  // not a block: the next byte is read as a type byte
      continue;
    }
    // Always at least one byte forward, so a block ending at its own start cannot stall the scan.
    const qint64 next = std::max(b.end, pos + 1);
    if (b.start) {
      std::vector<QByteArray> values(static_cast<size_t>(count));
      try {
        Block first = b;
        // A record start of types 1 to 4 is read without following any next block.
        if (type >= 1 && type <= 4) first.next = -1;
        ChainReader r(myd, first);
        const QByteArray bits = r.read(bitmap);
        bool rest = true;
        for (int j = 0; j < count && rest; ++j) {
          // Bit j is bit j % 8 of byte j / 8; when set, column j takes no bytes.
          if (uchar(bits[j / 8]) & (1u << (j % 8))) continue;  // absent
          const int code = t.codes[size_t(j)];
          // Codes 1, 2 and 3 are signed little-endian integers of 1, 2 and 4 bytes, stored as
          // decimal text. Code 6 reads nothing. Codes 249 and 250 are a 1- or 3-byte length
          // followed by that many bytes.
          switch (code) {
            case 1:
              values[size_t(j)] = QByteArray::number(qint8(littleEndian(r.read(1))));
              break;
            case 2:
              values[size_t(j)] = QByteArray::number(qint16(littleEndian(r.read(2))));
              break;
            case 3:
              values[size_t(j)] = QByteArray::number(qint32(littleEndian(r.read(4))));
              break;
            case 6:
              break;
            case 249:
              values[size_t(j)] = r.read(qint64(littleEndian(r.read(1))));
              break;
            case 250:
              values[size_t(j)] = r.read(qint64(littleEndian(r.read(3))));
              break;
            default:
              // Without its width the field's bytes cannot be passed over: the rest stays
              // empty rather than read from the wrong place.
              t.unknownCode = true;
              rest = false;
              break;
          }
        }
        t.records.push_back(std::move(values));
      } catch (const std::out_of_range&) {
        ++t.refused;
      }
    }
    pos = next;
  }
  return t;
}

void TEndNoteLibrary::OpenOlder() {
  const MyisamTable refs = ReadMyisamTable(dataFolder + QStringLiteral("rdb/refs.frm"),
                                           dataFolder + QStringLiteral("rdb/refs.myd"));
  const QString character = projectState().StringFieldType;
  fields.assign(refs.names.size(), {});
  int linkColumn = -1;
  for (size_t k = 0; k < refs.names.size(); ++k) {
    EndNoteFieldDesc& f = fields[k];
    // The first 54 columns take labels from kOlderLabels, while f.column keeps the table's own
    // name, which Import uses for variable names.
    f.label = k < 54 ? QString::fromLatin1(kOlderLabels[k]) : refs.names[k];
    f.column = refs.names[k];
    f.type = refs.codes[k] <= 14 ? QStringLiteral("INTEGER") : character;
    f.usable = true;
    if (refs.names[k] == u"link_to_pdf") linkColumn = int(k);
  }
  references.clear();
  files.clear();
  for (const auto& record : refs.records) {
    QStringList values;
    for (size_t k = 0; k < record.size(); ++k) {
      const QString v = QString::fromUtf8(record[k]);
      values << v;
      // Blank values also count here, so longest is the longest value of any kind and only grows.
      fields[k].longest = std::max(fields[k].longest, int(v.size()));
    }
    if (linkColumn >= 0) {
      const QString link = values.value(linkColumn);
      const qsizetype at = link.indexOf(QLatin1String("internal-pdf://"));
      if (at >= 0) files.emplace_back(values.value(0), link.mid(at + 15).trimmed());
    }
    references.push_back(values);
  }
  for (EndNoteFieldDesc& f : fields)
    if (f.type == character && f.longest > 255) f.type = QStringLiteral("BINARY");
  groups.clear();
  groupSet.clear();
  setNames.clear();
  const QString frm = dataFolder + QStringLiteral("rdb/misc.frm");
  const QString myd = dataFolder + QStringLiteral("rdb/misc.myd");
  // Groups are optional: without both misc files the library has none.
  if (!QFileInfo::exists(frm) || !QFileInfo::exists(myd)) return;
  const MyisamTable misc = ReadMyisamTable(frm, myd);
  struct Set {
    QString id, name;
    QStringList members;
  };
  std::vector<Set> sets;
  struct Group {
    QString code, id, name;
  };
  std::vector<Group> found;
  std::map<QString, std::pair<QString, int>> memberships;  // code -> list, count
  // Collects the text of every element whose path of open element names, joined by '/', ends with
  // path; for example 'ids/id' matches text inside <x><ids><id>.
  const auto xml = [](const QByteArray& text, const QString& path) {
    QXmlStreamReader r(text);
    QStringList at;
    QStringList out;
    while (!r.atEnd()) {
      r.readNext();
      if (r.isStartElement()) {
        at << r.name().toString();
      } else if (r.isEndElement()) {
        at.removeLast();
      } else if (r.isCharacters() && at.join(u'/').endsWith(path)) {
        out << r.text().toString();
      }
    }
    return out;
  };
  // Kind 17 records give sets (id, name, member group ids), kind 15 groups (row code, id, name)
  // and kind 16 a member blob for a group code. Records shorter than five columns, or with an
  // empty fifth column, are skipped.
  for (const auto& v : misc.records) {
    if (v.size() < 5) continue;
    const QByteArray kind = v[0];
    if (kind == "17" && !v[4].isEmpty()) {
      Set s{xml(v[4], QStringLiteral("ids/id")).value(0),
            xml(v[4], QStringLiteral("ids/name")).value(0),
            xml(v[4], QStringLiteral("members/member"))};
      if (!s.id.isEmpty() && !s.members.isEmpty()) sets.push_back(s);
    } else if (kind == "15" && !v[4].isEmpty()) {
      found.push_back({QString::fromUtf8(v[1]), xml(v[4], QStringLiteral("ids/id")).value(0),
                       xml(v[4], QStringLiteral("ids/Name")).value(0)});
    } else if (kind == "16" && !v[4].isEmpty()) {
      int count = 0;
      const QString list = EndNoteMemberList(v[4], &count);
      memberships[QString::fromUtf8(v[1])] = {list, count};
    }
  }
  for (size_t si = 0; si < sets.size(); ++si) setNames << sets[si].name;
  // A group is kept only when some set lists its id, and it belongs to the first such set;
  // groupSet holds that set's index at the group's position. A group without a kind 16 record
  // keeps no members and a count of 0.
  for (const Group& g : found) {
    int set = -1;
    for (size_t si = 0; si < sets.size() && set < 0; ++si)
      if (sets[si].members.contains(g.id)) set = int(si);
    if (set < 0) continue;
    EndNoteGroup e;
    e.id = g.id;
    e.name = g.name;
    const auto m = memberships.find(g.code);
    if (m != memberships.end()) {
      e.members = m->second.first;
      e.count = m->second.second;
    }
    groups.push_back(e);
    groupSet.push_back(set);
  }
}

// Writes HLDProj.DBF, HLDProj.VLB and HLDProj.STR into folder, which must end with a separator,
// and needs a prior Open. Column 0 is R3C_N0, a 12-character random id. In groups mode GROUP_SET
// and GROUP follow, and the chosen fields then come in choice.fields order, with an optional
// document column last.
void TEndNoteLibrary::Import(const EndNoteChoice& choice, const QString& folder) {
  const QString character = projectState().StringFieldType;
  // A string type named CHAR in any case gives ftString variables and is passed to
  // WriteVariableListFile; any other gives ftWideString.
  const bool legacy = character.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  QStringList used{QStringLiteral("R3C_N0")};
  VariableList list;
  ClearFieldList();
  AddFieldDefinition(QStringLiteral("R3C_N0"), character, 12, 0);
  // An older library in groups mode: one case per checked group that holds the reference.
  const bool perGroup = olderKind && !choice.allReferences;
  // Only sets holding a checked group are numbered, in order of first appearance. For example,
  // checked groups in sets 2, 0, 2 give set 2 position 0 and set 0 position 1, written as
  // GROUP_SET values 1 and 2.
  std::vector<int> setPosition(size_t(setNames.size()), -1);
  QStringList remainingSets;
  if (perGroup) {
    for (int g : choice.groups) {
      const int set = groupSet.at(size_t(g));
      if (setPosition[size_t(set)] < 0) {
        setPosition[size_t(set)] = int(remainingSets.size());
        remainingSets << setNames.value(set);
      }
    }
    for (const char* name : {"GROUP_SET", "GROUP"}) {
      AddFieldDefinition(QLatin1String(name), QStringLiteral("I"), 4, 0);
      VariableInfo& info = list.append(QLatin1String(name));
      info.FieldType = ftInteger;
      info.ShortDesc = QLatin1String(name);
      if (info.Name == u"GROUP_SET")
        for (int i = 0; i < remainingSets.size(); ++i)
          info.ValueLabels.add(i + 1, remainingSets[i]);
      else
        for (size_t i = 0; i < choice.groups.size(); ++i)
          info.ValueLabels.add(int(i) + 1, groups[size_t(choice.groups[i])].name);
    }
    used << QStringLiteral("GROUP_SET") << QStringLiteral("GROUP");
  }
  const int first = perGroup ? 3 : 1;
  std::vector<QString> names;
  for (int k : choice.fields) {
    const EndNoteFieldDesc& f = fields.at(size_t(k));
    // Names are built from the column name for older libraries and from the label otherwise, with
    // every name already taken passed in.
    const QString name = MakeEmailFieldName(f.column.isEmpty() ? f.label : f.column, used);
    used << name;
    names.push_back(name);
    VariableInfo& info = list.append(name);
    info.ShortDesc = f.label;
    if (f.type == u"INTEGER") {
      AddFieldDefinition(name, QStringLiteral("I"), 4, 0);
      info.FieldType = ftInteger;
    } else if (f.type == u"DATE") {
      AddFieldDefinition(name, QStringLiteral("D"), 8, 0);
      info.FieldType = ftDate;
    } else if (f.type == u"BINARY") {
      AddFieldDefinition(name, QStringLiteral("T"), 10, 0);
      info.FieldType = ftBlob;
      info.NbDec = 1;
    } else {
      // Text width is the longest value seen, at least 1.
      AddFieldDefinition(name, character, std::max(1, f.longest), 0);
      info.FieldType = legacy ? ftString : ftWideString;
    }
    // Reference type labels go on the field labelled Reference Type for older libraries and on
    // field 3 for newer ones.
    if (olderKind ? f.label == u"Reference Type" : k == 3)
      for (int t = 0; t < 38; ++t) info.ValueLabels.add(t, QString::fromLatin1(kReferenceTypes[t]));
  }
  if (choice.importDocuments) {
    AddFieldDefinition(olderKind ? QStringLiteral("ARTICLE") : QStringLiteral("DOCUMENT"),
                       QStringLiteral("T"), 10, 0);
    VariableInfo& info =
        list.append(olderKind ? QStringLiteral("ARTICLE") : QStringLiteral("DOCUMENT"));
    info.FieldType = ftBlob;
    info.NbDec = 1;
  }
  QString filter;
  // The filter joins the checked groups' ';id;' lists, so a reference is kept when any of them
  // holds it: ';1;2;' plus ';2;5;' still finds ';5;'.
  if (!choice.allReferences)
    for (int g : choice.groups) filter += groups.at(size_t(g)).members;
  const QString path = folder + QStringLiteral("HLDProj.DBF");
  XbaseTable out;
  // The table is built from the field definitions added above; a failure throws.
  if (!CreateDataTable(out, path, false)) throw std::runtime_error("The table cannot be created.");
  out.tableName = path;
  out.exclusive = true;
  if (!out.active()) out.open();
  // One document buffer is reused for loading every case's document.
  QTextDocument editor;
  // The address of a reference's article: an older library's PDF link, else its "url" column.
  int linkColumn = -1, urlColumn = olderKind ? -1 : 22;
  for (size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].column == u"link_to_pdf") linkColumn = int(k);
    if (fields[k].column == u"url") urlColumn = int(k);
  }
  // A link_to_pdf value is used when it mentions http and is not an internal link; otherwise the
  // url column's value, or empty when there is none.
  const auto webAddress = [&](const QStringList& row) {
    const QString link = linkColumn >= 0 ? row.value(linkColumn) : QString();
    if (link.contains(QLatin1String("http"), Qt::CaseInsensitive) &&
        !link.contains(QLatin1String("internal-pdf://")))
      return link.trimmed();
    return urlColumn >= 0 ? row.value(urlColumn).trimmed() : QString();
  };
  try {
    // Appends and posts one case. Chosen field i goes to column i + first; blank values are
    // skipped, and a value that fails to convert leaves its column empty.
    const auto writeCase = [&](const QStringList& row, const QString& id, int group, int set) {
      out.append();
      out.setString(0, RandomId12());
      if (perGroup) {
        out.setInteger(1, set);
        out.setInteger(2, group);
      }
      for (size_t i = 0; i < choice.fields.size(); ++i) {
        const int k = choice.fields[i];
        const QString v = row.value(k);
        if (v.trimmed().isEmpty()) continue;
        const int f = int(i) + first;
        const QString& type = fields[size_t(k)].type;
        try {
          if (type == u"INTEGER")
            out.setInteger(f, v.trimmed().toLongLong());
          else if (type == u"DATE")
            out.setDayNumber(f, double(QDate(1899, 12, 30).daysTo(readDate(v))));
          else if (type == u"BINARY")
            out.setBytes(f, EncodeForRichEdit(layoutText(v.trimmed(), true, olderKind)));
          else
            out.setString(f, layoutText(v.trimmed(), false, olderKind));
        } catch (const std::exception&) {
          // A value that cannot be stored stays empty.
        }
      }
      // A document is looked up in the library's PDF folder first. Only when none is found and On
      // disk only is off is the web address downloaded into tmpendnote under the target folder. A
      // document that fails to load, or loads empty, leaves the last column empty.
      if (choice.importDocuments) {
        QString document = FindDocument(id);
        if (document.isEmpty() && !choice.onDiskOnly) {
          const QString address = webAddress(row);
          if (address.contains(QLatin1String("http"), Qt::CaseInsensitive))
            document = DownloadAttachment(address, id, folder + QStringLiteral("tmpendnote/"));
        }
        try {
          if (!document.isEmpty() && LoadDocumentFile(editor, document, choice.removeImages) &&
              !editor.isEmpty())
            out.setBytes(out.fieldCount() - 1, TextDocumentToRtf(editor));
        } catch (const std::exception&) {
        }
      }
      out.post();
    };
    for (const QStringList& row : references) {
      const QString id = row.value(0).trimmed();
      const QString key = u';' + id + u';';
      // In groups mode a reference gives one case for each checked group holding it, so it can
      // appear several times; GROUP is that group's place in the checked list plus one.
      if (perGroup) {
        for (size_t p = 0; p < choice.groups.size(); ++p) {
          const int g = choice.groups[p];
          if (groups[size_t(g)].members.contains(key))
            writeCase(row, id, int(p) + 1, setPosition[size_t(groupSet[size_t(g)])] + 1);
        }
        continue;
      }
      // A reference in two checked groups is imported once.
      if (!choice.allReferences && !filter.contains(key)) continue;
      writeCase(row, id, 0, 0);
    }
  } catch (...) {
    // The table is closed before the error is passed on, so a failed import does not leave it
    // open.
    out.close();
    throw;
  }
  out.close();
  // The value label and variable list files are written only once every case has been written.
  WriteValueLabelFile(list, folder + QStringLiteral("HLDProj.VLB"), true);
  WriteVariableListFile(list, folder + QStringLiteral("HLDProj.STR"), legacy);
}

}  // namespace vx
