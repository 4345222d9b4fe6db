/*
 * Reads and writes the project's monitoring settings and runs one monitoring pass that appends new
 * cases to the open project's table. Monitor dispatches on the stored type: a folder source
 * imports new documents, listed collected sources read rows from an encrypted zip container, and
 * other listed online sources are handed to the import library. CheckNow handles the data-file
 * choice separately by comparing the file's time and size with those recorded in "Source".
 * Confirmations for deleting or moving imported files are stored in the program's ini file, keyed
 * per project and folder. Decompression errors go into one shared string behind a mutex.
 */
#include "import/Monitoring.h"

#include <zip.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <mutex>
#include <set>

#include "data/DataMerge.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "data/Variables.h"
#include "import/DocumentLoader.h"
#include "import/DocumentProjects.h"
#include "import/ImportLibrary.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "platform/RichText.h"
#include "platform/Utf8.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/OfficeConverter.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

const QString kMonitor = QStringLiteral("MONITOR");
constexpr int kImportedFilesRecord = 8;
// Separators inside the "Connect" and "Source" settings: kItem splits items, and kField splits the
// field list in the second item.
const QChar kItem(30), kField(31);

QString monitorString(const char* key) {
  return ReadProjectString(kMonitor, QString::fromLatin1(key));
}
int monitorInt(const char* key, int fallback) {
  bool ok = false;
  const int v = monitorString(key).toInt(&ok);
  return ok ? v : fallback;
}

QString projectFolder() { return QFileInfo(projectState().ProjectFileName).absolutePath(); }

// True when `file` exists and lies inside the open project's folder.
bool insideProjectFolder(const QString& file) {
  const QString canonical = QFileInfo(file).canonicalFilePath();
  const QString folder = QFileInfo(projectFolder()).canonicalFilePath();
  // Both paths are canonical, so links and ".." are resolved first. Appending '/' rejects the
  // project folder itself and sibling folders whose names merely start with the same text, such as
  // "Proj2" beside "Proj".
  return !canonical.isEmpty() && !folder.isEmpty() && canonical.startsWith(folder + u'/');
}

bool isDocumentField(int type) { return type == ftBlob || type == ftMemo; }

QString folderKey(const QString& folder) {
  // The key mixes the project file name with the normalized folder. A confirmation therefore
  // applies to one project and one folder, and the same folder in another project asks again.
  const QByteArray id = (projectState().ProjectFileName + u'\n' + NormalizeFolder(folder)).toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex());
}
const QString kConfirmedSection = QStringLiteral("Monitored folders");

std::mutex decompressLock;
// A function-local static shared by every caller. It is written and read only under
// decompressLock.
QString& lastDecompressError() {
  static QString text;
  return text;
}

// Always returns false, so failure paths can record the reason and return in one statement.
bool decompressFailure(const QString& why) {
  const std::lock_guard<std::mutex> lock(decompressLock);
  lastDecompressError() = QStringLiteral("twDecompressFromFile error: ") + why;
  return false;
}

// A name that is not unused in `folder` gets " (2)", " (3)" ... before its extension.
QString freeName(const QString& folder, const QString& name) {
  const QFileInfo info(name);
  QString candidate = NormalizeFolder(folder) + name;
  // The first candidate is the plain name. For "a.txt" when it exists, the loop tries "a (2).txt",
  // then "a (3).txt", until it finds a free name. completeBaseName keeps inner dots, so "a.tar.gz"
  // becomes "a.tar (2).gz".
  for (int n = 2; QFileInfo::exists(candidate); ++n) {
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    candidate =
        NormalizeFolder(folder) + info.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix;
  }
  return candidate;
}

bool moveFile(const QString& file, const QString& storage) {
  const QString target = freeName(storage, QFileInfo(file).fileName());
  if (QFile::rename(file, target)) return true;
  // When rename fails, the file is copied and the source removed only if the copy succeeded, so a
  // failed copy leaves the original in place.
  return QFile::copy(file, target) && QFile::remove(file);
}

// A value stored as text; a value the variable refuses is skipped.
void setValue(XbaseTable& table, int field, const QString& value) {
  // An empty value clears the field instead of storing empty text. An exception from a refused
  // value is swallowed, so the rest of the record is still written.
  try {
    if (value.isEmpty())
      table.clear(field);
    else
      table.setString(field, value);
  } catch (const std::exception&) {
  }
}

int monitorFolder(const MonitorSettings& s) {
  TDM& dm = DM();
  XbaseTable& table = dm.Table1;
  const int documentVar = table.fieldIndex(s.DocumentVariable);
  // There is nothing to import without a memo or blob target field and an existing folder.
  if (documentVar < 0 || !QFileInfo(s.Folder).isDir()) return 0;
  static const QStringList mask = {"doc",  "docx", "htm",  "html", "rtf", "pdf",
                                   "epub", "ppt",  "pptx", "txt",  "odt", "xps"};
  QStringList imported =
      reportStores().ReadMiscData(kImportedFilesRecord).split(u'\n', Qt::SkipEmptyParts);
  for (QString& f : imported) f = f.trimmed();
  std::set<QString> known;
  for (const QString& f : imported) known.insert(f.toLower());
  const QString folder = NormalizeFolder(s.Folder);
  QStringList fresh;
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
    // Only files whose lowercased extension is in the mask are considered.
    if (!mask.contains(f.suffix().toLower())) continue;
    const QString full = folder + f.fileName();
    if (!known.count(full.toLower())) fresh << full;
  }
  // The user is asked only when something new exists, and once for the whole batch.
  if (fresh.isEmpty()) return 0;
  if (!AskYesNo(
          QStringLiteral("%1 new file(s) found! Do you want to import them?").arg(fresh.size())))
    return 0;
  int action = s.Action;
  // Delete and move are downgraded to leaving the file in place when this folder is not confirmed,
  // or when the storage folder is missing.
  if ((action == maDelete || action == maMove) && !FolderActionAllowed(s.Folder, action))
    action = maLeave;
  if (action == maMove && !QFileInfo(s.StorageFolder).isDir()) action = maLeave;

  // File-name labels are stored only when a real integer variable was chosen. fileVar is the table
  // field and fileVarIndex is the variable list index that GetOrAddValueLabel needs.
  const int fileVar = s.FileVariable == QLatin1String("<none>") || s.FileVariable.isEmpty()
                          ? -1
                          : table.fieldIndex(s.FileVariable);
  const int fileVarIndex = fileVar < 0 ? -1 : FindVariableIndex(s.FileVariable);
  const int idField = table.fieldIndex(u"R3C_N0");
  UserInteraction& ui = interaction();
  QTextDocument buffer;
  int added = 0;
  const OfficeBatch office(fresh);
  // Data controls stay disabled for the whole loop and are re-enabled after it. An exception other
  // than std::exception would skip the re-enable.
  dm.DisableDataControls();
  for (qsizetype i = 0; i < fresh.size(); ++i) {
    const QString& file = fresh[i];
    ui.showProgress(QStringLiteral("Importing file ") + QFileInfo(file).fileName(), false,
                    100.0 * double(i + 1) / double(fresh.size()));
    try {
      // A file that fails to load is neither recorded nor removed, so it counts as new again on
      // the next run.
      if (!LoadDocumentFile(buffer, file, true)) continue;
      table.append();
      table.setBytes(documentVar, TextDocumentToRtf(buffer));
      // Each new case gets a fresh random id in the id field when that field exists.
      if (idField >= 0) table.setString(idField, RandomId12());
      if (fileVarIndex >= 0)
        setValue(table, fileVar,
                 GetOrAddValueLabel(fileVarIndex, QFileInfo(file).completeBaseName()));
      table.post();
      ++added;
    } catch (const std::exception&) {
      if (table.state() != XbaseTable::State::Browse) table.cancel();
      continue;  // left where it is, tried again next time
    }
    // The file action runs only after post succeeded. With maLeave, the path is added to the
    // imported list so later runs skip it.
    if (action == maDelete)
      QFile::remove(file);
    else if (action == maMove)
      moveFile(file, s.StorageFolder);
    else
      imported << file;
  }
  dm.EnableDataControls();
  // The list is written back only for maLeave, because deleted or moved files leave the folder and
  // cannot reappear as new.
  if (action == maLeave) reportStores().WriteMiscData(kImportedFilesRecord, imported.join(u'\n'));
  SaveValueLabelFile();
  ui.showProgress(QString(), false, 0);
  if (added > 0) programState().ProjectModified = true;
  return added;
}

int monitorCollected(const QString& source, bool verbose) {
  // The first item is the container path. The second lists target field names, one per column of
  // the rows.
  const QStringList connect = monitorString("Connect").split(kItem);
  const QString container = connect.value(0);
  const QStringList fields = connect.value(1).split(kField);
  QStringList lines;
  // Only a container inside the project's folder is read, and so deleted.
  if (container.isEmpty() || !insideProjectFolder(container) ||
      !twDecompressFromFileToList(container, lines, QString()) || lines.size() < 2) {
    if (verbose) ShowMessageText(QStringLiteral("No new case!"));
    return 0;
  }
  const int rows = int(lines.size()) - 1;
  if (!AskYesNo(QStringLiteral("Do you want to import %1 new cases").arg(rows))) return 0;
  TDM& dm = DM();
  XbaseTable& table = dm.Table1;
  std::vector<int> targets;
  for (const QString& f : fields) {
    int index = f.isEmpty() ? -1 : table.fieldIndex(f);
    // A name that is not a field is looked up in the project's "OPERATION" section, and the mapped
    // name is tried. A column that still has no field gets -1 and is skipped.
    if (index < 0 && !f.isEmpty())
      index = table.fieldIndex(ReadProjectString(QStringLiteral("OPERATION"), f));
    targets.push_back(index);
  }
  UserInteraction& ui = interaction();
  QTextDocument buffer;
  QElapsedTimer clock;
  clock.start();
  int added = 0;
  dm.DisableDataControls();
  for (int r = 1; r <= rows; ++r) {
    // Progress appears only when the import takes longer than half a second.
    if (clock.elapsed() > 500)
      ui.showProgress(QStringLiteral("Importation"), false, 100.0 * r / rows);
    const QStringList values = lines[r].split(u'\t');
    try {
      table.append();
      for (size_t c = 0; c < targets.size(); ++c) {
        const int field = targets[c];
        if (field < 0) continue;
        // A row with fewer columns than fields gets empty values, which clear those fields.
        const QString value = values.value(qsizetype(c));
        if (source == QLatin1String("RSS") &&
            table.field(field).name.compare(QLatin1String("ARTICLE"), Qt::CaseInsensitive) == 0) {
          // For RSS, the ARTICLE column holds a document path. The document is loaded and stored
          // as RTF only when it lies inside the project folder; otherwise the field stays unset.
          if (!value.isEmpty() && insideProjectFolder(value) &&
              LoadDocumentFile(buffer, value, true))
            table.setBytes(field, TextDocumentToRtf(buffer));
          continue;
        }
        setValue(table, field, value);
      }
      table.post();
      ++added;
    } catch (const std::exception&) {
      // A failed row is cancelled and not counted, so added < rows and the container is kept.
      if (table.state() != XbaseTable::State::Browse) table.cancel();
    }
  }
  dm.EnableDataControls();
  ui.showProgress(QString(), false, 0);
  // Gone only once every row is in the project.
  if (added == rows) QFile::remove(container);
  if (added > 0) programState().ProjectModified = true;
  return added;
}

}  // namespace

MonitorSettings ReadMonitorSettings() {
  MonitorSettings s;
  s.Type = monitorInt("Type", mtNone);
  s.Folder = monitorString("Folder");
  s.DocumentVariable = monitorString("Document Variable");
  const QString fileVar = monitorString("File variable");
  if (!fileVar.isEmpty()) s.FileVariable = fileVar;
  s.RequiredVariables = monitorString("Required variables");
  s.OptionalVariables = monitorString("Optional variables");
  s.Action = monitorInt("Action", maDelete);
  s.StorageFolder = monitorString("Storage folder");
  s.Frequency = monitorInt("Frequency", 1);
  s.Unit = monitorInt("Unit", 2);
  return s;
}

void WriteMonitorSettings(const MonitorSettings& s) {
  WriteProjectInteger(kMonitor, QStringLiteral("Type"), s.Type);
  WriteProjectString(kMonitor, QStringLiteral("Folder"), s.Folder);
  WriteProjectString(kMonitor, QStringLiteral("Document Variable"), s.DocumentVariable);
  WriteProjectString(kMonitor, QStringLiteral("File variable"), s.FileVariable);
  WriteProjectString(kMonitor, QStringLiteral("Required variables"), s.RequiredVariables);
  WriteProjectString(kMonitor, QStringLiteral("Optional variables"), s.OptionalVariables);
  WriteProjectInteger(kMonitor, QStringLiteral("Action"), s.Action);
  WriteProjectString(kMonitor, QStringLiteral("Storage folder"), s.StorageFolder);
  WriteProjectInteger(kMonitor, QStringLiteral("Frequency"), s.Frequency);
  WriteProjectInteger(kMonitor, QStringLiteral("Unit"), s.Unit);
  // Choosing delete or move in the settings counts as this user's confirmation for the folder.
  if (s.Type == mtFolder && (s.Action == maDelete || s.Action == maMove))
    ConfirmFolderAction(s.Folder);
  ProjectDataChanged() = true;
}

QStringList MonitorDocumentVariables() {
  QStringList out;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i)
    if (dm.GetFieldName(i) != QLatin1String("R3C_N0") && isDocumentField(dm.GetFieldTypeByIndex(i)))
      out << dm.GetFieldName(i);
  return out;
}

QStringList MonitorFileVariables() {
  QStringList out = {QStringLiteral("<none>")};
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const QString name = dm.GetFieldName(i);
    const int type = dm.GetFieldTypeByIndex(i);
    // Only integer or smallint variables that already have value labels qualify, because
    // monitorFolder stores each file name as a label code.
    if (name != QLatin1String("R3C_N0") && (type == ftInteger || type == ftSmallint) &&
        VarHasLabelsByName(name))
      out << name;
  }
  return out;
}

QStringList MonitorOtherVariables() {
  QStringList out;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i)
    if (dm.GetFieldName(i) != QLatin1String("R3C_N0") &&
        !isDocumentField(dm.GetFieldTypeByIndex(i)))
      out << dm.GetFieldName(i);
  return out;
}

QString MonitoredDataFile() {
  // "Source" is tab-separated: kind, file path, recorded moment and recorded size. Only the kind
  // "File" names a monitored data file.
  const QStringList items = monitorString("Source").split(u'\t');
  if (items.value(0) != QLatin1String("File")) return QString();
  const QString file = items.value(1);
  const QString ext = QFileInfo(file).suffix().toUpper();
  // The extension, prefixed with '.', must appear in the list. For example "csv" becomes ".CSV",
  // which is found.
  if (ext.isEmpty() || !QStringLiteral(".XLSX.CSV.TAB.SAV.DAT.TSV").contains(u'.' + ext) ||
      !QFileInfo(file).isFile())
    return QString();
  return file;
}

QString OnlineSourceDescription() {
  if (monitorString("Connect").isEmpty()) return QString();
  return monitorString("Source").split(u'\t').value(1);
}

bool DataFileModified(const QString& source) {
  const QStringList items = source.split(u'\t');
  const QFileInfo info(items.value(1));
  if (!info.isFile()) return false;
  bool okDay = false, okSize = false;
  const double recorded = items.value(2).toDouble(&okDay);
  const qint64 size = items.value(3).toLongLong(&okSize);
  // A missing file or unparsable recorded values count as unmodified.
  if (!okDay || !okSize) return false;
  // The recorded moment is a day number with its fraction (days since 1899-12-30, local time).
  const QDateTime written = info.lastModified();
  // For example, 6 hours past midnight adds 21600000 / 86400000 = 0.25 day. The 1e-6 day tolerance
  // is about 86 ms.
  const double moment = double(QDate(1899, 12, 30).daysTo(written.date())) +
                        double(written.time().msecsSinceStartOfDay()) / 86400000.0;
  return moment > recorded + 1e-6 || info.size() != size;
}

bool FolderActionAllowed(const QString& folder, int action) {
  TIniFile ini(programFolders().ProgramIniFile);
  const QString key = folderKey(folder);
  const QString answer = ini.ReadString(kConfirmedSection, key, QString());
  // A stored "0" is remembered as a refusal, so the user is asked only while no answer exists for
  // this project and folder.
  if (!answer.isEmpty()) return answer == QLatin1String("1");
  const bool yes = AskYesNo(
      QStringLiteral("This project %1 the files it imports from the folder %2. Do you allow this "
                     "on this computer? (No: the files are left in place.)")
          .arg(action == maMove ? QStringLiteral("moves") : QStringLiteral("deletes"),
               NormalizeFolder(folder)));
  ini.WriteString(kConfirmedSection, key, yes ? QStringLiteral("1") : QStringLiteral("0"));
  // Writes the ini to disk immediately so the answer survives a crash.
  ini.UpdateFile();
  return yes;
}

void ConfirmFolderAction(const QString& folder) {
  // Without a project file name the key would not identify the project, so nothing is written.
  if (folder.isEmpty() || projectState().ProjectFileName.isEmpty()) return;
  TIniFile ini(programFolders().ProgramIniFile);
  ini.WriteString(kConfirmedSection, folderKey(folder), QStringLiteral("1"));
  ini.UpdateFile();
}

int Monitor(bool verbose) {
  if (!ProjectIsOpen()) return 0;
  const MonitorSettings s = ReadMonitorSettings();
  if (s.Type == mtFolder) return monitorFolder(s);
  if (s.Type != mtOnline) return 0;
  // Only the first kItem-separated item of "Source" names the source.
  const QString source = monitorString("Source").split(kItem).value(0);
  static const QStringList collected = {"Twitter", "RSS", "Facebook", "Reddit"};
  if (collected.contains(source)) return monitorCollected(source, verbose);
  // Listed sources other than "Monkey" go to the import library. This path always returns 0
  // because no cases are counted here.
  if (source != QLatin1String("Monkey") &&
      QStringLiteral(
          ";Monkey;Qualtrics;Voxco;Gizmo;QuestionPro;Zotero;Mendeley;Gmail;Outlook;Hotmail;")
          .contains(u';' + source + u';')) {
    // Records fetched by the import library: online collection is not available, so the library
    // hands back no folder.
    const QString folder = importLibrary().twData_Append(source, monitorString("Connect"));
    if ((folder.isEmpty() || !QFileInfo(folder).isDir()) && verbose)
      ShowMessageText(QStringLiteral("No new case!"));
  }
  return 0;
}

void MonitorAfterOpening() {
  try {
    // Only std::exception is caught; its message is shown and opening continues.
    Monitor(false);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void CheckNow(int type) {
  if (type == mtDataFile) {
    const QString source = monitorString("Source");
    const QString file = MonitoredDataFile();
    bool modified = false;
    try {
      // An exception while reading the file's information ends the check silently.
      modified = !file.isEmpty() && DataFileModified(source);
    } catch (...) {
      return;
    }
    if (!modified) {
      ShowMessageText(QStringLiteral("File not modified"));
      return;
    }
    if (AskYesNo(
            QStringLiteral("The file %1 has been modified. Do you want to append new cases (if "
                           "any)?")
                .arg(QFileInfo(file).fileName())))
      AppendFromDataFile(file);
    return;
  }
  // The online or folder choice runs a verbose pass only when a source is named.
  if (!monitorString("Source").split(kItem).value(0).isEmpty()) Monitor(true);
}

QString ContainerPassword() {
  // The second argument is the default used when the setting is absent.
  return ReadIniString(QStringLiteral("Monitoring"), QStringLiteral("Container password"),
                       QStringLiteral("{A3F60D91-5E2C-4A7B-9D16-E4F2A07C8B53}"));
}

bool twDecompressFromFile(const QString& fileName, QString& text, const QString& password) {
  text.clear();
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    const QString why = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return decompressFailure(why);
  }
  // The password is converted to the ANSI code page before it reaches libzip.
  const QByteArray pass = toAnsi(password.isEmpty() ? ContainerPassword() : password);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(za, "Data", 0, &st) != 0) {
    zip_close(za);
    return decompressFailure(QStringLiteral("the archive has no member \"Data\""));
  }
  constexpr zip_uint64_t kMax = zip_uint64_t(256) << 20;
  // The 256 MiB cap (256 << 20 bytes) is checked against the declared size here, and again while
  // reading, in case the size is missing or wrong.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > kMax) {
    zip_close(za);
    return decompressFailure(QStringLiteral("the member \"Data\" is too large"));
  }
  zip_file_t* zf = zip_fopen_encrypted(za, "Data", 0, pass.constData());
  if (!zf) {
    const QString why = QString::fromUtf8(zip_strerror(za));
    zip_close(za);
    return decompressFailure(why);
  }
  QByteArray bytes;
  char chunk[65536];
  zip_int64_t n = 0;
  // Data is read in 64 KiB chunks. Breaking at the cap leaves n > 0, so an oversized member ends
  // as a failure.
  while ((n = zip_fread(zf, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, qsizetype(n));
    if (zip_uint64_t(bytes.size()) > kMax) break;
  }
  const bool ok = n == 0;
  const QString why = ok ? QString() : QString::fromUtf8(zip_file_strerror(zf));
  zip_fclose(zf);
  zip_close(za);
  if (!ok) return decompressFailure(why);
  // A UTF-8 byte order mark is dropped, then the bytes are decoded as UTF-8 when valid, or from
  // the ANSI code page otherwise.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  text = IsValidUtf8(bytes.constData(), bytes.size()) ? QString::fromUtf8(bytes) : fromAnsi(bytes);
  return true;
}

bool twDecompressFromFileToList(const QString& fileName, QStringList& list,
                                const QString& password) {
  QString text;
  if (!twDecompressFromFile(fileName, text, password)) return false;
  // CRLF becomes LF first, so no line keeps a trailing '\r'.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  list = text.split(u'\n');
  while (!list.isEmpty() && list.back().isEmpty()) list.removeLast();
  return true;
}

QString LastDecompressError() {
  const std::lock_guard<std::mutex> lock(decompressLock);
  return lastDecompressError();
}

}  // namespace vx
