/*
 * Builds a new project, or only a case table, from a data file in one of many formats.
 * ImportDataFile takes a given file or asks for one, then picks a Route from the upper-cased path,
 * its extension and the shared NewProjectState. The matching importer or ImportHooks callback
 * writes the table at DataFileBase in the import folder. For a file chosen in the dialog, the
 * folder is then packed into the chosen package, which is opened and given its monitoring entries.
 * The PST and SEC-filing entries reach the same folder through PrepareImportFolder and finish in
 * SaveAndOpenNewProject. The state singleton carries the folder, base names, package extension and
 * last result between these calls, so AskNewProjectFile and PrepareImportFolder must have run
 * before a package is saved.
 */
#include "import/NewProject.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/DataMerge.h"
#include "data/DataModule.h"
#include "data/ProjectOptions.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "import/SpssImport.h"
#include "import/StataImport.h"
#include "import/TextTableImport.h"
#include "import/TripleSImport.h"
#include "platform/XbaseTable.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Filter used when a kind has no entry of its own. Qt splits the entries at ";;", and the first
// entry gathers the patterns of most formats so one choice shows them all.
const QString kAllData = QStringLiteral(
    "All data formats (*.mdb *.accdb *.xls *.xlsx *.ods *.tab *.csv *.tsv *.dat *.sav *.sss "
    "*.dta);;"
    "MS Access (*.mdb *.accdb);;MS Excel (*.xls *.xlsx);;OpenDocument spreadsheet (*.ods);;"
    "Tab delimited (*.tab *.tsv);;Comma delimited (*.csv);;SPSS for Windows (*.sav);;"
    "Triple-S (*.sss *.xml);;"
    "Stata file (*.dta)");

// The configured temp folder, or HLD_Temp/ under the work folder when none is set. The fallback
// appends without a separator, so WorkFolder must end in a slash. The folder is created on each
// call, so importers can write into it at once.
QString importFolder() {
  QString folder = programFolders().WorkHLDTempFolder;
  if (folder.isEmpty()) folder = programFolders().WorkFolder + QStringLiteral("HLD_Temp/");
  QDir().mkpath(folder);
  return folder;
}

// Removes the table left at `base`: the .DBF with its companion files, and the .TAB a spreadsheet
// import writes. It runs before each import and after each failure, so an earlier table is not
// packed into a new project.
void clearImportFolder(const QString& base) {
  DeleteCompanionFiles(base + QStringLiteral(".DBF"), false);
  QFile::remove(base + QStringLiteral(".TAB"));
}

// Which importer reads the file; empty when none does.
enum class Route {
  None,
  Delimited,
  Spreadsheet,
  Stata,
  Spss,
  TripleS,
  Mbox,
  EndNote,
  Ris,
  Access,
  // Extensions that are recognised but refused with their own message, unlike None.
  NotAvailable
};

// The first matching rule wins, and most tests use contains on the whole upper-cased path, not
// just its extension. For example, "REPORT.SAV.CSV" goes to Spss because ".SAV" is tested before
// the delimited markers. Only ".ACCDB", the spreadsheet types and the refused list must be the
// real extension.
Route routeOf(const QString& upper, const QString& ext, const NewProjectState& s) {
  if (upper.contains(QLatin1String(".MBOX"))) return Route::Mbox;
  if (upper.contains(QLatin1String(".ENL"))) return Route::EndNote;
  // The RIS entry's own filter leads any file it lets through to the RIS dialog.
  if (upper.contains(QLatin1String(".RIS")) || s.ImportKind == ImportKindRis) return Route::Ris;
  if (upper.contains(QLatin1String(".MDB")) || ext == QLatin1String(".ACCDB")) return Route::Access;
  // XmlKind is 2 when DetectXmlImportKind found "<sss version", so an XML file holding that marker
  // goes to the Triple-S reader.
  if (upper.contains(QLatin1String(".SSS")) || s.XmlKind == 2) return Route::TripleS;
  if (upper.contains(QLatin1String(".SAV"))) return Route::Spss;
  for (const char* e : {".TAB", ".CSV", ".TSV", ".DAT"})
    if (upper.contains(QLatin1String(e))) return Route::Delimited;
  // A ".TXT" file counts as delimited only when tab-separated was chosen; otherwise it falls
  // through to the later rules, usually to None.
  if (upper.endsWith(QLatin1String(".TXT")) && s.TabSeparatedChosen) return Route::Delimited;
  if (ext == QLatin1String(".XLSX") || ext == QLatin1String(".XLS") || ext == QLatin1String(".ODS"))
    return Route::Spreadsheet;
  if (upper.contains(QLatin1String(".DTA"))) return Route::Stata;
  // ".XML" reaches this list only when the content test did not give kind 2 and no earlier marker
  // matched.
  for (const char* e : {".FFD", ".HS2", ".STP", ".TRS", ".XML", ".DBF"})
    if (ext == QLatin1String(e)) return Route::NotAvailable;
  return Route::None;
}

}  // namespace

// Function-local static: one state shared by every caller, built on first use.
NewProjectState& newProjectState() {
  static NewProjectState state;
  return state;
}

// The hooks stay empty until user-interface code assigns them. The callers in this file test each
// hook before calling it, so an empty hook counts as a failed import.
ImportHooks& importHooks() {
  static ImportHooks hooks;
  return hooks;
}

QString ImportFilter(int kind) {
  switch (kind) {
    case ImportKindAccess:
      return QStringLiteral("MS Access (*.mdb *.accdb)");
    case ImportKindExcel:
      return QStringLiteral("MS Excel (*.xls *.xlsx);;OpenDocument spreadsheet (*.ods)");
    case ImportKindCsv:
      return QStringLiteral("Comma Separated Value (*.csv)");
    case ImportKindTab:
      return QStringLiteral("Tab Separated Value (*.txt *.tsv *.tab)");
    case ImportKindSpss:
      return QStringLiteral("SPSS data file (*.sav)");
    case ImportKindStata:
      return QStringLiteral("Stata file (*.dta)");
    case ImportKindTripleS:
      return QStringLiteral("Triple-S XML files (*.sss)");
    case ImportKindMbox:
      return QStringLiteral("MBox (*.mbox)");
    case ImportKindRis:
      return QStringLiteral("RIS file (*.ris)");
    case ImportKindEndNote:
      return QStringLiteral("EndNote (*.enl *.enlx)");
    case ImportKindPst:
      return QStringLiteral("Personal Storage Table (*.pst)");
    // ImportKindNone and any number without a case get the combined filter.
    default:
      return kAllData;
  }
}

// At most 64 MiB (64 << 20 bytes) is read. A file that cannot be opened leaves the text empty, so
// only lastKind can still give a non-zero result. The markers are tested in order and the first
// one found decides. The last test decodes the bytes as UTF-8 because its marker holds a non-ASCII
// letter.
int DetectXmlImportKind(const QString& fileName, int lastKind) {
  QFile f(fileName);
  QByteArray text;
  if (f.open(QIODevice::ReadOnly)) text = f.read(qint64(64) << 20);
  if (text.contains("TransanaData")) return 1;
  if (text.contains("<sss version")) return 2;
  if (text.contains("<storedHU")) return 3;
  if (text.contains("Haldemir")) return 4;
  if (QString::fromUtf8(text).contains(QStringLiteral("S\u00e9mato")) || lastKind == 27) return 4;
  return 0;
}

void InstallMergeImport() {
  // A merge gets the path of the built table, or an empty string when the import failed. With
  // closeCurrent false the open project stays open. Because a name is given, no project is
  // created.
  MergeFileImporter() = [](const QString& fileName) {
    if (!ImportDataFile(fileName, false)) return QString();
    return newProjectState().DataFileBase + QStringLiteral(".DBF");
  };
}

bool ImportDataFile(const QString& givenName, bool closeCurrent) {
  NewProjectState& s = newProjectState();
  UserInteraction& ui = interaction();
  // `given` needs an existing file. A name whose file is missing falls back to the open dialog
  // instead of failing.
  const bool given = !givenName.isEmpty() && QFileInfo::exists(givenName);
  // Reset on each call: ImportResult is assumed true until an importer reports, and XmlKind is
  // only set again for paths holding ".XML".
  s.ImportResult = true;
  s.XmlKind = 0;

  QString file = given ? givenName : QString();
  if (!given) {
    QString folder = s.ImportFolder;
    // A remembered folder that no longer exists falls back to the projects folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = programFolders().ProjectsFolder;
    file =
        ui.chooseOpenFile(QStringLiteral("Import data file"), folder, ImportFilter(s.ImportKind));
    // An empty name means the dialog was cancelled; nothing has been changed yet.
    if (file.isEmpty()) return false;
    if (!QFileInfo::exists(file)) {
      ShowErrorMessage(QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(file)));
      return false;
    }
  }
  const QString upper = file.toUpper();
  // This runs before routeOf, which needs XmlKind. The last menu kind goes in as lastKind.
  if (upper.contains(QLatin1String(".XML"))) s.XmlKind = DetectXmlImportKind(file, s.ImportKind);
  // The current project is closed before the import folder is cleared and rewritten.
  if (closeCurrent) CloseThefile();
  // Remembered so that the next open dialog starts in this folder.
  s.ImportFolder = QFileInfo(file).absolutePath();

  // Only the part after the last dot counts, e.g. "/d/Data.v1.xlsx" gives ".XLSX".
  const QString ext = u'.' + QFileInfo(upper).suffix();
  const Route route = routeOf(upper, ext, s);
  // The Access dialog asks for the project's name once a table is chosen.
  if (!given && route != Route::Access && !AskNewProjectFile(file)) return false;
  // PrepareImportFolder sets DataFileBase and empties the folder, so it must run before any
  // importer writes there.
  const QString folder = PrepareImportFolder();

  switch (route) {
    case Route::Access:
      s.ImportResult = importHooks().ImportAccessFile &&
                       importHooks().ImportAccessFile(file, s.DataFileBase, !given);
      break;
    case Route::Delimited:
      s.ImportResult = ImportTextTable(file, s.DataFileBase, s.TabSeparatedChosen);
      break;
    case Route::Spreadsheet: {
      // The spreadsheet dialog writes the chosen block as tab-separated text beside the table, and
      // that text is then read as a tab-delimited table.
      const QString tabFile = s.DataFileBase + QStringLiteral(".TAB");
      const ImportHooks& h = importHooks();
      s.ImportResult = h.ChooseSpreadsheetBlock && h.ChooseSpreadsheetBlock(file, tabFile) &&
                       QFileInfo::exists(tabFile) && ImportTextTable(tabFile, s.DataFileBase, true);
      // The intermediate file goes whether or not the steps above succeeded, so a later
      // clearImportFolder finds no .TAB.
      QFile::remove(tabFile);
      break;
    }
    case Route::Stata:
      s.ImportResult = ImportStataFile(file, s.DataFileBase);
      break;
    case Route::TripleS:
      s.ImportResult = ImportTripleS(file, s.DataFileBase);
      break;
    case Route::Spss:
      s.ImportResult = ImportSPSSFile(file, s.DataFileBase);
      break;
    case Route::EndNote:
      // The EndNote and mail hooks are given the folder, not DataFileBase.
      s.ImportResult = importHooks().ImportEndNoteX && importHooks().ImportEndNoteX(file, folder);
      break;
    case Route::Ris:
      s.ImportResult =
          importHooks().ImportRisFile && importHooks().ImportRisFile(file, s.DataFileBase);
      break;
    case Route::Mbox:
      s.ImportResult = importHooks().ImportMboxFile && importHooks().ImportMboxFile(file, folder);
      break;
    case Route::NotAvailable:
      ShowErrorMessage(
          QStringLiteral("Files of the kind %1 cannot be imported in this version.").arg(ext));
      s.ImportResult = false;
      break;
    case Route::None:
      ShowErrorMessage(QStringLiteral("Unknown file extension"));
      s.ImportResult = false;
      break;
  }
  // Any importer failure removes its partial table before returning.
  if (!s.ImportResult) {
    clearImportFolder(s.DataFileBase);
    return false;
  }
  // With a given file the table stays at DataFileBase + ".DBF" for the caller, such as a merge, to
  // read.
  if (given) return true;

  // The new project: options file, package, opened, and the options of its source.
  QString dataFile = s.DataFileBase + QStringLiteral(".DBF");
  QStringList fields;
  {
    // The field names are read from the imported table before packing. The loop starts at 1, so
    // the first field is left out of the list.
    XbaseTable table;
    table.databaseName = folder;
    table.tableName = QStringLiteral("HLDProj.DBF");
    table.open();
    for (int i = 1; i < table.fieldCount(); ++i) fields << table.field(i).name;
    table.close();
  }
  CreateVPJIfNotExists(dataFile);
  const QString packageName = s.ProjectBaseName + s.PackageExtension;
  // A package that cannot be saved leaves no table behind.
  if (!SaveNewDatafile(folder, packageName)) {
    clearImportFolder(s.DataFileBase);
    return false;
  }
  // From here the package exists, and the writes below go into the opened project.
  if (!OpenTheFile(packageName, false)) return false;
  WriteProjectString(QStringLiteral("OPTIONS"), QStringLiteral("SUP Modified"),
                     QStringLiteral("F"));
  // The file's own last-write moment, as a day number with its fraction: an edit later the same
  // day is still seen by the monitoring.
  const QDateTime written = QFileInfo(file).lastModified();
  // Whole days since the epoch in the code, plus the fraction of the day. For example, a file
  // written one day after the epoch at 18:00 gives 1 + 64800000 / 86400000 = 1.75, written with 8
  // decimals.
  const double moment = double(QDate(1899, 12, 30).daysTo(written.date())) +
                        double(written.time().msecsSinceStartOfDay()) / 86400000.0;
  // The name is kept as it is written: file names here tell letter cases apart.
  WriteProjectString(QStringLiteral("MONITOR"), QStringLiteral("Source"),
                     QStringLiteral("File\t%1\t%2\t%3")
                         .arg(file)
                         .arg(moment, 0, 'f', 8)
                         .arg(QFileInfo(file).size()));
  WriteProjectString(QStringLiteral("MONITOR"), QStringLiteral("Monitor file"), file);
  QString fieldText;
  for (const QString& f : fields) fieldText += f + u'\t';
  // Each name is followed by a tab, e.g. fields A and B give "A\tB\t". The entry is empty when the
  // table had only one field.
  WriteProjectString(QStringLiteral("MONITOR"), QStringLiteral("Fields"), fieldText);
  SaveFileBtnClick();
  // Cleared after saving, so the entries written above do not leave the new project marked as
  // changed.
  programState().ProjectModified = false;
  return true;
}

bool AskNewProjectFile(const QString& suggested) {
  NewProjectState& s = newProjectState();
  const QFileInfo info(suggested);
  // The suggestion is the data file's folder and base name with ".tprj".
  const QString package = interaction().chooseSaveFile(
      QStringLiteral("Save the new project as"),
      info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".tprj"),
      QStringLiteral("Project file (*.tprj);;Project file 2012-2020 (*.tpj)"));
  if (package.isEmpty()) return false;
  // Only a ".tpj" ending, in any letter case, picks the legacy package and the CHAR string type.
  const bool legacy = package.endsWith(QLatin1String(".tpj"), Qt::CaseInsensitive);
  s.PackageExtension = legacy ? QStringLiteral(".tpj") : QStringLiteral(".tprj");
  projectState().StringFieldType = legacy ? QStringLiteral("CHAR") : QStringLiteral("NVARCHAR");
  const QFileInfo p(package);
  // A "tprj" or "tpj" suffix is stripped; any other name is kept whole. For example, "/p/study.v2"
  // gives "/p/study.v2" and the package "/p/study.v2.tprj", while "/p/Study.TPJ" gives "/p/Study"
  // with ".tpj".
  s.ProjectBaseName = p.absolutePath() + u'/' +
                      (p.suffix().compare(QLatin1String("tprj"), Qt::CaseInsensitive) == 0 ||
                               p.suffix().compare(QLatin1String("tpj"), Qt::CaseInsensitive) == 0
                           ? p.completeBaseName()
                           : p.fileName());
  return true;
}

QString PrepareImportFolder() {
  NewProjectState& s = newProjectState();
  const QString folder = importFolder();
  // DataFileBase is always "<folder>HLDProj", the name that ImportDataFile later opens as
  // HLDProj.DBF.
  s.DataFileBase = folder + QStringLiteral("HLDProj");
  clearImportFolder(s.DataFileBase);
  return folder;
}

// The same packing as the end of ImportDataFile, without the monitoring entries. It needs
// ProjectBaseName and PackageExtension from AskNewProjectFile and a table at DataFileBase.
bool SaveAndOpenNewProject() {
  NewProjectState& s = newProjectState();
  // importFolder gives the same folder PrepareImportFolder used, as long as the settings did not
  // change in between.
  const QString folder = importFolder();
  QString dataFile = s.DataFileBase + QStringLiteral(".DBF");
  CreateVPJIfNotExists(dataFile);
  const QString packageName = s.ProjectBaseName + s.PackageExtension;
  if (!SaveNewDatafile(folder, packageName)) {
    clearImportFolder(s.DataFileBase);
    return false;
  }
  if (!OpenTheFile(packageName, false)) return false;
  WriteProjectString(QStringLiteral("OPTIONS"), QStringLiteral("SUP Modified"),
                     QStringLiteral("F"));
  SaveFileBtnClick();
  programState().ProjectModified = false;
  return true;
}

bool ImportPstProject() {
  NewProjectState& s = newProjectState();
  QString start = s.ImportFolder;
  if (start.isEmpty() || !QFileInfo(start).isDir()) start = programFolders().ProjectsFolder;
  const QString file = interaction().chooseOpenFile(QStringLiteral("Import data file"), start,
                                                    ImportFilter(ImportKindPst));
  if (file.isEmpty()) return false;
  s.ImportFolder = QFileInfo(file).absolutePath();
  // The current project is closed before its import folder is cleared.
  CloseThefile();
  const QString folder = PrepareImportFolder();
  const ImportHooks& h = importHooks();
  s.ImportResult = h.ImportFromPSTFile && h.ImportFromPSTFile(file, folder);
  // Here the project name is asked after the import. A cancelled name still removes the imported
  // table.
  if (!s.ImportResult || !AskNewProjectFile(file)) {
    clearImportFolder(s.DataFileBase);
    return false;
  }
  return SaveAndOpenNewProject();
}

// No name is asked here. SaveAndOpenNewProject uses the ProjectBaseName and PackageExtension the
// state already holds.
bool ImportSecFilingsProject() {
  NewProjectState& s = newProjectState();
  const ImportHooks& h = importHooks();
  CloseThefile();
  const QString folder = PrepareImportFolder();
  s.ImportResult = h.ImportSECFilings && h.ImportSECFilings(s.DataFileBase);
  if (!s.ImportResult) {
    clearImportFolder(s.DataFileBase);
    return false;
  }
  return SaveAndOpenNewProject();
}

}  // namespace vx
