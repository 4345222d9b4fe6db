/*
 * Builds a new project from a list of document files, or adds documents to the open project, one
 * case per file. Both paths take the file list from the installed import library and let hooks
 * gather the user's choices. Each file is loaded through LoadDocumentFile into one reused
 * QTextDocument, and one table record is written per file. Files that fail are kept in
 * DocumentProjectState::FailedList as "path<tab>reason", retried in reverse order, then reported
 * together unless the user stopped. A guard object resets BatchImportActive and clears
 * DocumentList on every return path.
 */
#include "import/DocumentProjects.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextDocument>
#include <QThread>
#include <stdexcept>

#include "data/CaseDescriptor.h"
#include "data/DataModule.h"
#include "data/ProjectOptions.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "import/DocumentLoader.h"
#include "import/ImportLibrary.h"
#include "platform/RichText.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/OfficeConverter.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// How many documents the last run stored, read back through LastAddedDocumentCount.
int& lastAdded() {
  static int count = 0;
  return count;
}

// The folder always ends in "/", so prefix tests compare whole folder names.
QString folderOf(const QString& file) { return QFileInfo(file).absolutePath() + u'/'; }

bool isFileSystemRoot(const QString& root) {
  // Matches "/" or a drive root such as "C:" or "C:/".
  return root == QLatin1String("/") || (root.size() <= 3 && root.size() >= 2 && root[1] == u':');
}

// Progress of a document list, at most every quarter second.
class ListProgress {
 public:
  // firstAtOnce makes the first call show at once. Otherwise the first update waits 250 ms.
  ListProgress(bool firstAtOnce) {
    clock_.start();
    due_ = firstAtOnce;
  }
  void show(const QString& file, int index, int count) {
    if (!due_ && clock_.elapsed() < 250) return;
    due_ = false;
    clock_.restart();
    DocumentImportOptions& o = documentImportOptions();
    // The caption is kept in ImportProgressText, so the PDF reader's page progress extends it.
    // Index 4 of 10 shows "5 of 10" at 40%, and max(1, count) avoids dividing by zero.
    o.ImportProgressText = QStringLiteral("%1 of %2 - Extracting \"%3\"")
                               .arg(index + 1)
                               .arg(count)
                               .arg(QFileInfo(file).fileName());
    interaction().showProgress(o.ImportProgressText, true, 100.0 * index / std::max(1, count));
  }

 private:
  QElapsedTimer clock_;
  bool due_ = false;
};

void waitBeforeRetry() {
  // A delay of zero or less means retries run at once.
  const int ms = documentProjectState().RetryDelayMs;
  if (ms > 0) QThread::msleep(ulong(ms));
}

QString failureMessage(const QStringList& failed) {
  QStringList lines;
  for (const QString& f : failed) {
    // Everything after the first tab is the reason. A reason-less entry prints only the path.
    const QString reason = f.section(u'\t', 1);
    lines << QDir::toNativeSeparators(f.section(u'\t', 0, 0)) +
                 (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')');
  }
  // Lines are joined with CRLF under a count header.
  return QStringLiteral("The following %1 file(s) could not be imported:").arg(failed.size()) +
         QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n"));
}

// The file's document into the buffer; the reason when it fails.
QString loadOne(QTextDocument& buffer, const QString& file) {
  try {
    // Reasons are checked in order: picture, then stop, then empty text. A thrown reader error
    // becomes its message.
    if (LoadDocumentFile(buffer, file, documentImportOptions().RemoveImagesOption)) return {};
    if (IsImageFile(file)) return QStringLiteral("a picture is not a document");
    if (stopFlag()) return QStringLiteral("stopped");
    return QStringLiteral("no text");
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

QString timestampText(const QDateTime& t) {
  // Times are stored in UTC. An invalid time gives an empty string, so the field is left unset.
  return t.isValid() ? t.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

// The cases of a new project, built in the import folder.
struct NewDocumentTable {
  XbaseTable table;
  VariableInfo* folderLabels = nullptr;
  // -1 marks a field the new table does not have.
  int file = -1, folder = -1, created = -1, modified = -1, document = -1;
};

bool importDocumentRecord(NewDocumentTable& t, QTextDocument& buffer, const QString& file,
                          QString& reason) {
  XbaseTable& table = t.table;
  // A record is appended before loading, and every failure path cancels it, so no partial case
  // remains.
  table.append();
  try {
    // Without a DOCUMENT field nothing can be stored, and the file is refused as a picture.
    if (t.document >= 0) {
      reason = loadOne(buffer, file);
      if (!reason.isEmpty()) {
        table.cancel();
        return false;
      }
      table.setBytes(t.document, StoredDocument(file, buffer, false));
    } else {
      reason = QStringLiteral("a picture is not a document");
      table.cancel();
      return false;
    }
    // Field 0 is R3C_N0, the 12-character case identifier.
    table.setString(0, RandomId12());
    table.setString(t.file, QFileInfo(file).completeBaseName().trimmed());
    if (t.folder >= 0) {
      const QString rel = RelativeFolder(file, documentProjectState().DocumentsLocation).trimmed();
      ValueLabelTable& labels = t.folderLabels->ValueLabels;
      // Each relative folder becomes an integer code. A new folder gets the label count plus one,
      // so a third distinct folder gets 3.
      std::optional<double> code = labels.valueOf(rel);
      if (!code) {
        code = labels.size() + 1;
        labels.add(*code, rel);
      }
      table.setInteger(t.folder, qint64(*code));
    }
    const QFileInfo info(file);
    if (t.created >= 0) {
      // Birth time is used where the file system records it, otherwise the metadata change time.
      const QString s =
          timestampText(info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime());
      if (!s.isEmpty()) table.setString(t.created, s);
    }
    if (t.modified >= 0) {
      const QString s = timestampText(info.lastModified());
      if (!s.isEmpty()) table.setString(t.modified, s);
    }
    table.post();
    return true;
  } catch (const std::exception& e) {
    reason = QString::fromUtf8(e.what());
    // Cancel only while the record is still being edited, because post may already have finished.
    if (table.state() != XbaseTable::State::Browse) table.cancel();
    return false;
  }
}

}  // namespace

DocumentProjectHooks& documentProjectHooks() {
  static DocumentProjectHooks hooks;
  return hooks;
}

DocumentProjectState& documentProjectState() {
  static DocumentProjectState state;
  return state;
}

// For example, folders "/d/proj/" and "/d/prx/" share "/d/pr", which is cut back to whole names as
// "/d/". If a file lies directly in the result, the root moves up one level so that folder still
// shows as a relative name. A file-system root is left as it is.
QString FindCommonRoot(const QStringList& files) {
  if (files.isEmpty()) return {};
  QString root = folderOf(files.first());
  for (const QString& f : files.mid(1)) {
    const QString folder = folderOf(f);
    if (folder.startsWith(root)) continue;
    qsizetype i = 0;
    while (i < root.size() && i < folder.size() && root[i] == folder[i]) ++i;
    // Nothing in common, such as another drive: the loop stops and the root found so far is kept.
    if (i == 0) break;  // nothing in common (another drive): the root stays
    root = root.left(i);
    // Only whole folder names count.
    root = root.left(root.lastIndexOf(u'/') + 1);
  }
  if (!isFileSystemRoot(root)) {
    for (const QString& f : files) {
      if (folderOf(f) == root) {
        const qsizetype slash = root.lastIndexOf(u'/', root.size() - 2);
        if (slash >= 0) root = root.left(slash + 1);
        break;
      }
    }
  }
  return root;
}

// Root "/d/" and file "/d/x/y/a.txt" give "x/y". With no usable root, or a file outside it, the
// absolute folder is returned with its trailing slash.
QString RelativeFolder(const QString& file, const QString& root) {
  QString folder = folderOf(file);
  if (root.isEmpty() || isFileSystemRoot(root) || !folder.startsWith(root)) return folder;
  folder = folder.mid(root.size());
  if (folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

int LongestFileNameLength(const QStringList& files) {
  // The result is at least 10 characters, the longest name including its extension; it becomes the
  // FILE field's width.
  int longest = 10;
  for (const QString& f : files) longest = std::max(longest, int(QFileInfo(f).fileName().size()));
  return longest;
}

QStringList FileNameVariableChoices() {
  QStringList out;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const int type = dm.GetFieldTypeByIndex(i);
    const QString name = dm.GetFieldName(i);
    // The case identifier is never offered as a file name target.
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0) continue;
    if (type == ftString || type == ftWideString || type == ftInteger || type == ftSmallint)
      out << name;
  }
  return out;
}

QStringList DocumentVariableChoices() {
  QStringList out;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const QString name = dm.GetFieldName(i);
    const int type = dm.GetFieldTypeByIndex(i);
    // Only blob or memo fields that IsDocumentBlob accepts count as document variables.
    if ((type == ftBlob || type == ftMemo) && IsDocumentBlob(dm.Table1, name)) out << name;
  }
  return out;
}

QByteArray StoredDocument(const QString& fileName, const QTextDocument& buffer, bool forceRich) {
  static const QString rich =
      QStringLiteral(".rtf.doc.docx.odt.html.mht.mhtml.epub.wpd.wri.ppt.pptx.pdf.xps");
  // A file without a suffix gives ".", which contains would find inside the list as a substring.
  // The explicit test sends such files to plain text.
  const QString ext = u'.' + QFileInfo(fileName).suffix().toLower();
  const bool plain = !forceRich && (documentImportOptions().PlainTextOption ||
                                    !rich.contains(ext) || ext == QLatin1String("."));
  // Non-rich formats, or the plain-text option, store plain text unless forceRich is set.
  if (plain) return EncodeForRichEdit(buffer.toPlainText());
  return TextDocumentToRtf(buffer);
}

bool CreateProjectFromDocuments() {
  DocumentImportOptions& o = documentImportOptions();
  DocumentProjectState& s = documentProjectState();
  UserInteraction& ui = interaction();
  o.BatchImportActive = true;
  o.AddingToProject = false;
  struct BatchEnd {
    ~BatchEnd() {
      documentImportOptions().BatchImportActive = false;
      documentProjectState().DocumentList.clear();
    }
  } batchEnd;

  s.DocumentList = importLibrary().twData_GetListOfDocuments();
  // Empty entries are dropped before the emptiness check.
  s.DocumentList.removeAll(QString());
  if (s.DocumentList.isEmpty()) return false;
  DocumentProjectChoice choice;
  const DocumentProjectHooks& h = documentProjectHooks();
  // Without an ImportOptions hook, or when the user cancels it, no project is made.
  if (!h.ImportOptions || !h.ImportOptions(s.DocumentList, choice)) return false;
  o.FastPdfOption = choice.fastPdf;
  bool anyDocument = false;
  for (const QString& f : s.DocumentList) anyDocument = anyDocument || !IsImageFile(f);
  if (!anyDocument) {
    ShowMessageText(QStringLiteral("None of the chosen files is a document: no project was made."));
    return false;
  }

  // Tab-separated slots for the monitor setting. A switched-off column leaves an empty slot,
  // followed by ten spare slots.
  QString monitorFields = QStringLiteral("\tFILE\tDOCUMENT\t");
  monitorFields += choice.importLocation ? QStringLiteral("FOLDER\t") : QStringLiteral("\t");
  monitorFields += choice.importCreated ? QStringLiteral("CREATED\t") : QStringLiteral("\t");
  monitorFields += QString(10, u'\t');
  s.DocumentsLocation = choice.importLocation ? FindCommonRoot(s.DocumentList) : QString();

  const QString package = ui.chooseSaveFile(
      QStringLiteral("Save the new project as"), programFolders().ProjectsFolder,
      QStringLiteral("Verbolex Project (*.tprj);;Verbolex legacy format (*.tpj)"));
  if (package.isEmpty()) return false;
  // A ".tpj" name selects the legacy format, with CHAR fields and ANSI list files. Any other name
  // gets ".tprj" added when missing, so "Study" becomes "Study.tprj".
  const bool legacy = package.endsWith(QLatin1String(".tpj"), Qt::CaseInsensitive);
  const QString packageName =
      legacy || package.endsWith(QLatin1String(".tprj"), Qt::CaseInsensitive)
          ? package
          : package + QStringLiteral(".tprj");
  projectState().StringFieldType = legacy ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");

  // The open project is closed before its work folder is reused for the new files.
  CloseThefile();
  QString folder = programFolders().WorkHLDTempFolder;
  if (folder.isEmpty()) folder = programFolders().WorkFolder + QStringLiteral("HLD_Temp/");
  QDir().mkpath(folder);
  const QString dataFile = folder + QStringLiteral("HLDProj.DBF");
  DeleteCompanionFiles(dataFile, false);

  ClearFieldList();
  // The identifier is defined first, which makes it field 0 as importDocumentRecord expects.
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  AddFieldDefinition(QStringLiteral("FILE"), projectState().StringFieldType,
                     LongestFileNameLength(s.DocumentList), 0);
  if (choice.importLocation)
    AddFieldDefinition(QStringLiteral("FOLDER"), QStringLiteral("I"), 4, 0);
  if (choice.importCreated)
    AddFieldDefinition(QStringLiteral("CREATED"), QStringLiteral("Z"), 10, 0);
  if (choice.importModified)
    AddFieldDefinition(QStringLiteral("MODIFIED"), QStringLiteral("Z"), 10, 0);
  AddFieldDefinition(QStringLiteral("DOCUMENT"), QStringLiteral("T"), 10, 0);

  NewDocumentTable t;
  QTextDocument buffer;
  VariableList list;
  s.FailedList.clear();
  int imported = 0;
  bool stopped = false;
  try {
    if (!CreateDataTable(t.table, dataFile, false))
      throw std::runtime_error("The case table of the new project cannot be created.");
    t.table.exclusive = true;
    t.table.open();
    t.file = t.table.fieldIndex(u"FILE");
    t.folder = t.table.fieldIndex(u"FOLDER");
    t.created = t.table.fieldIndex(u"CREATED");
    t.modified = t.table.fieldIndex(u"MODIFIED");
    t.document = t.table.fieldIndex(u"DOCUMENT");
    // The variable list mirrors the created table field by field. FOLDER's entry collects the
    // folder value labels during import.
    for (int i = 0; i < t.table.fieldCount(); ++i) {
      const DbfField& f = t.table.field(i);
      VariableInfo& info = list.append(f.name);
      info.FieldType = f.typeCode();
      info.Width = std::uint8_t(std::min(255, f.length()));
      if (i == t.document) info.NbDec = 1;
      if (i == t.folder) t.folderLabels = &info;
    }

    // The stop flag is reset so an earlier Stop does not end this run.
    stopFlag() = false;
    ui.setBusyCursor(true);
    ListProgress progress(true);
    // Held for the whole list, including the retries.
    const OfficeBatch office(s.DocumentList);
    const int count = int(s.DocumentList.size());
    for (int i = 0; i < count; ++i) {
      const QString& file = s.DocumentList[i];
      progress.show(file, i, count);
      QString reason;
      if (importDocumentRecord(t, buffer, file, reason))
        ++imported;
      else
        s.FailedList << file + u'\t' + reason;
      ui.processEvents();
      if (stopFlag()) {
        stopped = true;
        break;
      }
    }
    // After an unstopped pass, the failed files are retried once from last to first. Files that
    // fail again keep their newest reason.
    if (!stopped && !s.FailedList.isEmpty()) {
      QStringList still;
      for (qsizetype i = s.FailedList.size() - 1; i >= 0; --i) {
        const QString file = s.FailedList[i].section(u'\t', 0, 0);
        waitBeforeRetry();
        QString reason;
        if (importDocumentRecord(t, buffer, file, reason))
          ++imported;
        else
          still.prepend(file + u'\t' + reason);
        ui.processEvents();
      }
      s.FailedList = still;
    }
    t.table.close();
    ui.showProgress(QString(), false, 0);
    ui.setBusyCursor(false);
    if (!stopped && !s.FailedList.isEmpty()) ShowMessageText(failureMessage(s.FailedList));

    // Variable list, value labels and options of the new project.
    const bool ansi = legacy;
    // The listing files are written next to the data file, ANSI only for the legacy format.
    WriteVariableListFile(list, folder + QStringLiteral("HLDProj.STR"), ansi);
    WriteValueLabelFile(list, folder + QStringLiteral("HLDProj.VLB"), ansi);
    QStringList options = DefaultOptionsLines();
    for (QString& line : options)
      if (line.startsWith(QLatin1String("Description=")))
        line = QStringLiteral("Description={FILE}");
    WriteListFileNoBom(options, folder + QStringLiteral("HLDProj.vpj"), ansi);
  } catch (const std::exception& e) {
    // On any error the half-built table and its companion files are removed and the user sees the
    // message.
    t.table.close();
    DeleteCompanionFiles(dataFile, false);
    ui.showProgress(QString(), false, 0);
    ui.setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return false;
  }
  if (!SaveNewDatafile(folder, packageName)) {
    DeleteCompanionFiles(dataFile, false);
    return false;
  }
  if (!OpenTheFile(packageName, false)) return false;
  // These settings are written only after the new package is open, since they belong to it.
  WriteProjectString(QStringLiteral("MONITOR"), QStringLiteral("Fields"), monitorFields);
  WriteProjectString(QStringLiteral("OPTIONS"), QStringLiteral("DOCUMENTS LOCATION"),
                     s.DocumentsLocation);
  WriteProjectString(QStringLiteral("OPTIONS"), QStringLiteral("FastPDF"),
                     choice.fastPdf ? QStringLiteral("T") : QStringLiteral("F"));
  SaveFileBtnClick();
  // The project is marked unmodified after the save.
  programState().ProjectModified = false;
  lastAdded() = imported;
  return true;
}

bool AddDocumentsToProject() {
  DocumentImportOptions& o = documentImportOptions();
  DocumentProjectState& s = documentProjectState();
  UserInteraction& ui = interaction();
  o.BatchImportActive = true;
  o.AddingToProject = true;
  // The counter starts at zero, so a cancelled run reports nothing added.
  lastAdded() = 0;
  struct BatchEnd {
    ~BatchEnd() {
      documentImportOptions().BatchImportActive = false;
      documentProjectState().DocumentList.clear();
    }
  } batchEnd;

  s.DocumentList = importLibrary().twData_GetListOfDocuments();
  s.DocumentList.removeAll(QString());
  if (s.DocumentList.isEmpty()) return false;
  s.DocumentsLocation =
      ReadProjectString(QStringLiteral("OPTIONS"), QStringLiteral("DOCUMENTS LOCATION"));
  o.FastPdfOption =
      ReadProjectString(QStringLiteral("OPTIONS"), QStringLiteral("FastPDF")) == QLatin1String("T");
  const QStringList documents = DocumentVariableChoices();
  bool anyDocument = false;
  for (const QString& f : s.DocumentList) anyDocument = anyDocument || !IsImageFile(f);
  // Refused only when some chosen file is not a picture and the project has no document variable.
  if (anyDocument && documents.isEmpty()) {
    ShowMessageText(
        QStringLiteral("No document variable in the current project. Cannot import documents!"));
    return false;
  }
  DocumentTargets targets;
  const DocumentProjectHooks& h = documentProjectHooks();
  // A cancelled variable choice still returns true, but adds nothing.
  if (!h.SelectVariables || !h.SelectVariables(targets)) return true;

  TDM& dm = DM();
  XbaseTable& table = dm.Table1;
  const int fileVar =
      targets.fileNameVariable.isEmpty() ? -1 : table.fieldIndex(targets.fileNameVariable);
  // The location is written only when the option is on and a variable was chosen.
  const int locationVar = targets.locationVariable.isEmpty() || !o.ImportLocationOption
                              ? -1
                              : table.fieldIndex(targets.locationVariable);
  const int documentVar =
      targets.documentVariable.isEmpty() ? -1 : table.fieldIndex(targets.documentVariable);
  const auto labelCode = [](int field, const QString& text) {
    const int index = FindVariableIndex(DM().Table1.field(field).name);
    // The value label code for the text, through the variable list. Empty when the field has no
    // variable entry.
    return index >= 0 ? GetOrAddValueLabel(index, text) : QString();
  };
  const auto addOne = [&](QTextDocument& buffer, const QString& file, QString& reason) {
    table.append();
    try {
      if (documentVar < 0) {
        reason = QStringLiteral("no document variable");
        table.cancel();
        return false;
      }
      reason = loadOne(buffer, file);
      if (!reason.isEmpty()) {
        table.cancel();
        return false;
      }
      // Added documents are always stored as RTF, whatever the extension.
      table.setBytes(documentVar, TextDocumentToRtf(buffer));
      if (fileVar >= 0) {
        const QString name = QFileInfo(file).completeBaseName().trimmed();
        const FieldTypeCode type = table.field(fileVar).typeCode();
        // Integer fields get the file name's value label code instead of the text.
        if (type == ftInteger || type == ftSmallint)
          table.setString(fileVar, labelCode(fileVar, name));
        else
          table.setString(fileVar, name);
      }
      if (locationVar >= 0)
        table.setString(locationVar,
                        labelCode(locationVar, RelativeFolder(file, s.DocumentsLocation)));
      table.post();
      return true;
    } catch (const std::exception& e) {
      reason = QString::fromUtf8(e.what());
      if (table.state() != XbaseTable::State::Browse) table.cancel();
      return false;
    }
  };

  QTextDocument buffer;
  s.FailedList.clear();
  stopFlag() = false;
  ui.setBusyCursor(true);
  // Data controls stay disabled while records are appended, and are re-enabled afterwards with the
  // first record shown.
  dm.DisableDataControls();
  ListProgress progress(false);
  const OfficeBatch office(s.DocumentList);
  bool stopped = false;
  const int count = int(s.DocumentList.size());
  for (int i = 0; i < count && !stopped; ++i) {
    progress.show(s.DocumentList[i], i, count);
    QString reason;
    if (addOne(buffer, s.DocumentList[i], reason))
      ++lastAdded();
    else
      s.FailedList << s.DocumentList[i] + u'\t' + reason;
    ui.processEvents();
    stopped = stopFlag();
  }
  // Up to three retry passes, from last to first. A pass that adds nothing ends the retries early.
  for (int pass = 0; pass < 3 && !stopped && !s.FailedList.isEmpty(); ++pass) {
    QStringList still;
    int now = 0;
    for (qsizetype i = s.FailedList.size() - 1; i >= 0 && !stopped; --i) {
      const QString file = s.FailedList[i].section(u'\t', 0, 0);
      waitBeforeRetry();
      QString reason;
      if (addOne(buffer, file, reason)) {
        ++lastAdded();
        ++now;
      } else {
        still.prepend(file + u'\t' + reason);
      }
      ui.processEvents();
      stopped = stopFlag();
    }
    s.FailedList = still;
    if (now == 0) break;
  }
  if (!stopped && !s.FailedList.isEmpty()) ShowMessageText(failureMessage(s.FailedList));
  // Saves the value labels that labelCode may have created.
  SaveValueLabelFile();
  ui.setBusyCursor(false);
  ui.showProgress(QString(), false, 0);
  dm.EnableDataControls();
  dm.FirstRecord();
  return true;
}

int LastAddedDocumentCount() { return lastAdded(); }

}  // namespace vx
