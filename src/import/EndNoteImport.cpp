#include "import/EndNoteImport.h"

#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtEndian>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "import/DocumentLoader.h"
#include "import/MailImport.h"
#include "platform/Dbf.h"
#include "platform/RichText.h"
#include "platform/XbaseTable.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

const QString kCannotRead = QStringLiteral("Cannot read this EndNote file!");

struct Desc {
  const char* label;
  char type;  // I integer, C character, B binary, D date
};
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
    const QByteArray sql = QByteArray("SELECT * FROM \"") + table + "\"";
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const int n = sqlite3_column_count(st);
      std::vector<QByteArray> values;
      for (int i = 0; i < n; ++i) {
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

bool readsAsInteger(const QString& v) {
  bool ok = false;
  const qlonglong x = v.toLongLong(&ok);
  return ok && x != -999;
}

QDate readDate(const QString& v) { return QDate::fromString(v.trimmed(), DM().ShortDateFormat); }

QString layoutText(QString v, bool keep) {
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

QString EndNoteMemberList(const QByteArray& blob, int* count) {
  *count = 0;
  if (blob.size() < 8) return {};
  const auto* p = reinterpret_cast<const uchar*>(blob.constData());
  const quint32 declared = qFromLittleEndian<quint32>(p + 4);
  // The count is believed only as far as the bytes present go.
  const qint64 present = (blob.size() - 8) / 4;
  const qint64 n = std::min<qint64>(declared, present);
  QString list = QStringLiteral(";");
  for (qint64 i = 0; i < n; ++i)
    list += QString::number(qFromLittleEndian<quint32>(p + 8 + 4 * i)) + u';';
  *count = int(n);
  return n > 0 ? list : QString();
}

TEndNoteLibrary::TEndNoteLibrary() = default;
TEndNoteLibrary::~TEndNoteLibrary() = default;

void TEndNoteLibrary::Open(const QString& file) {
  if (!QFileInfo::exists(file)) throw std::runtime_error(kCannotRead.toStdString());
  if (file.toLower().contains(QLatin1String(".enlx"))) {
    QString base = programFolders().WorkFolder;
    if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
    unpacked_ = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("enlx-XXXXXX")));
    if (!unpacked_->isValid()) throw std::runtime_error(kCannotRead.toStdString());
    const ZipExtractResult r =
        ExtractZip(file, unpacked_->path(), QStringLiteral("*.*"), ZipOverwrite::Always, true);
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
  if (dataFolder.isEmpty() || !QFileInfo::exists(db)) {
    olderKind =
        !dataFolder.isEmpty() && QFileInfo::exists(dataFolder + QStringLiteral("rdb/refs.myd"));
    throw std::runtime_error(
        (olderKind ? QStringLiteral(
                         "Libraries of EndNote versions before X8 cannot be read in this version.")
                   : kCannotRead)
            .toStdString());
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
          if (k >= 60 || v.trimmed().isEmpty()) continue;
          EndNoteFieldDesc& f = fields[k];
          f.longest = std::max(f.longest, int(v.size()));
          if (f.type == u"INTEGER" && !readsAsInteger(v.trimmed())) f.type = character;
          if (f.type == u"DATE") {
            const QDate date = readDate(v);
            if (!date.isValid() || date == QDate(1900, 1, 1)) f.type = character;
          }
        }
        references.push_back(values);
      }))
    throw std::runtime_error(kCannotRead.toStdString());
  for (EndNoteFieldDesc& f : fields) {
    if (f.longest == 0) f.usable = false;
    if (f.type == character && f.longest > 249) f.type = QStringLiteral("BINARY");
  }
  groups.clear();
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
  d.rows("file_res", [&](const std::vector<QByteArray>& row) {
    if (row.size() >= 2) files.emplace_back(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
  });
}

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

void TEndNoteLibrary::Import(const EndNoteChoice& choice, const QString& folder) {
  const QString character = projectState().StringFieldType;
  const bool legacy = character.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  QStringList used{QStringLiteral("R3C_N0")};
  VariableList list;
  ClearFieldList();
  AddFieldDefinition(QStringLiteral("R3C_N0"), character, 12, 0);
  std::vector<QString> names;
  for (int k : choice.fields) {
    const EndNoteFieldDesc& f = fields.at(size_t(k));
    const QString name = MakeEmailFieldName(f.label, used);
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
      AddFieldDefinition(name, character, std::max(1, f.longest), 0);
      info.FieldType = legacy ? ftString : ftWideString;
    }
    if (k == 3)
      for (int t = 0; t < 38; ++t) info.ValueLabels.add(t, QString::fromLatin1(kReferenceTypes[t]));
  }
  if (choice.importDocuments) {
    AddFieldDefinition(QStringLiteral("DOCUMENT"), QStringLiteral("T"), 10, 0);
    VariableInfo& info = list.append(QStringLiteral("DOCUMENT"));
    info.FieldType = ftBlob;
    info.NbDec = 1;
  }
  QString filter;
  if (!choice.allReferences)
    for (int g : choice.groups) filter += groups.at(size_t(g)).members;
  const QString path = folder + QStringLiteral("HLDProj.DBF");
  XbaseTable out;
  if (!CreateDataTable(out, path, false)) throw std::runtime_error("The table cannot be created.");
  out.tableName = path;
  out.exclusive = true;
  if (!out.active()) out.open();
  QTextDocument editor;
  try {
    for (const QStringList& row : references) {
      const QString id = row.value(0).trimmed();
      // A reference in two checked groups is imported once.
      if (!choice.allReferences && !filter.contains(u';' + id + u';')) continue;
      out.append();
      out.setString(0, RandomId12());
      for (size_t i = 0; i < choice.fields.size(); ++i) {
        const int k = choice.fields[i];
        const QString v = row.value(k);
        if (v.trimmed().isEmpty()) continue;
        const int f = int(i) + 1;
        const QString& type = fields[size_t(k)].type;
        try {
          if (type == u"INTEGER")
            out.setInteger(f, v.trimmed().toLongLong());
          else if (type == u"DATE")
            out.setDayNumber(f, double(QDate(1899, 12, 30).daysTo(readDate(v))));
          else if (type == u"BINARY")
            out.setBytes(f, EncodeForRichEdit(layoutText(v.trimmed(), true)));
          else
            out.setString(f, layoutText(v.trimmed(), false));
        } catch (const std::exception&) {
          // A value that cannot be stored stays empty.
        }
      }
      if (choice.importDocuments) {
        const QString document = FindDocument(id);
        try {
          if (!document.isEmpty() && LoadDocumentFile(editor, document, choice.removeImages) &&
              !editor.isEmpty())
            out.setBytes(out.fieldIndexOrThrow(u"DOCUMENT"), TextDocumentToRtf(editor));
        } catch (const std::exception&) {
        }
      }
      out.post();
    }
  } catch (...) {
    out.close();
    throw;
  }
  out.close();
  WriteValueLabelFile(list, folder + QStringLiteral("HLDProj.VLB"), true);
  WriteVariableListFile(list, folder + QStringLiteral("HLDProj.STR"), legacy);
}

}  // namespace vx
