#pragma once
// A new project from a data file: the file is chosen, the project's name asked, the importer
// chosen from the file's name and content builds the case table in the import folder, and the
// folder is packed into the new project, which is then opened. A failed or cancelled import
// leaves no project behind and nothing in the import folder.
#include <QString>
#include <QStringList>
#include <functional>

namespace vx {

// Sources of the new-project dialog's menu, by the number each menu entry carries.
enum ImportSourceKind {
  ImportKindNone = 0,
  ImportKindAccess = 1,
  ImportKindExcel = 2,
  ImportKindCsv = 3,
  ImportKindTab = 4,
  ImportKindSpss = 5,
  ImportKindStata = 6,
  ImportKindTripleS = 7,
  ImportKindEndNote = 14,
  ImportKindRis = 17,
  ImportKindMbox = 18,
  ImportKindPst = 41,
};

struct NewProjectState {
  int ImportKind = ImportKindNone;  // the menu entry last chosen
  bool ImportResult = false;        // the last importer's result
  QString DataFileBase;             // import folder + "HLDProj"
  QString ProjectBaseName;          // the chosen project file without extension
  QString PackageExtension = QStringLiteral(".tprj");
  bool TabSeparatedChosen = false;
  int XmlKind = 0;
  QString ImportFolder;  // folder of the last chosen data file ([OPTIONS] "Import folder")
};
NewProjectState& newProjectState();

// What the dialogs of the import give the core.
struct ImportHooks {
  // The spreadsheet dialog: the user picks a sheet and range of `workbook`, which are written as
  // a tab-separated file to `tabFile`; true when it was written.
  std::function<bool(const QString& workbook, const QString& tabFile)> ChooseSpreadsheetBlock;
  // The main window's text-processing settings go back to a new project's.
  std::function<void()> ResetTextProcessingSettings;
  // The mail dialogs: the table of the store's messages is made in `folder`; true when made.
  std::function<bool(const QString& mboxFile, const QString& folder)> ImportMboxFile;
  std::function<bool(const QString& pstFile, const QString& folder)> ImportFromPSTFile;
  // The program's Internet switch (true: no outside connection).
  std::function<bool()> InternetDisabled = [] { return true; };
  // The EndNote dialog: the table is made in `folder`; true when made.
  std::function<bool(const QString& library, const QString& folder)> ImportEndNoteX;
  // The RIS dialog: the table is made at `dataFileBase` + ".DBF"; true when made.
  std::function<bool(const QString& risFile, const QString& dataFileBase)> ImportRisFile;
  // The Access dialog: the user picks a table, which becomes `dataFileBase` + ".DBF"; with
  // `askProjectName` the dialog asks for the new project's file itself. True when made.
  std::function<bool(const QString& database, const QString& dataFileBase, bool askProjectName)>
      ImportAccessFile;
  // The SEC filing dialog: its own choice of files; the table is made at `dataFileBase` + ".DBF"
  // with the value labels beside it. True when made.
  std::function<bool(const QString& dataFileBase)> ImportSECFilings;
};
ImportHooks& importHooks();

// The file filter of the open dialog for a source kind.
QString ImportFilter(int kind);
// Kind of an XML data file by its content: 1 Transana, 2 Triple-S, 3 Atlas.ti, 4 the sibling
// program's own XML (also every XML file chosen through the generic XML entry), else 0.
int DetectXmlImportKind(const QString& fileName, int lastKind);

// TNewDlg.ImportFile: with an empty name the file and the project's name are asked and a new
// project is created and opened; with the name of an existing file only the case table is built
// at DataFileBase + ".DBF" (for appending or joining). True when the table (and, without a
// given name, the project) was made.
bool ImportDataFile(const QString& fileName, bool closeCurrent);

// Lets merges read spreadsheets, delimited text and Stata files through ImportDataFile.
void InstallMergeImport();

// Asks for the new project's file (".tprj" or the legacy ".tpj"), which sets the package
// extension, the string field type and ProjectBaseName. False when cancelled.
bool AskNewProjectFile(const QString& suggestedFile);
// The import folder (emptied of an earlier table) and DataFileBase for a new import.
QString PrepareImportFolder();
// Packs the import folder's table into the chosen package and opens it. False when it fails.
bool SaveAndOpenNewProject();

// The Outlook entry: a ".pst" file is chosen, its folders imported, the project saved and opened.
bool ImportPstProject();
// The SEC filings entry: the dialog chooses the filings; the project is saved and opened.
bool ImportSecFilingsProject();

}  // namespace vx
