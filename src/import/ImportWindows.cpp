/*
 * Connects the program's import dialogs to the hook tables that other parts call, by assigning a
 * lambda to each hook. Most lambdas build a modal dialog on the stack, parented to `mainWindow`,
 * run it and return its result, so nothing outlives the call. The options dialog is the exception:
 * it is created once here and reached through a guarded pointer. The text readers for
 * word-processor files and for substitution lists are also set. Finally a "New Project..." action
 * is added to the file menu when one is given.
 */
#include "import/ImportWindows.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTextDocument>

#include "data/DataDlgFrm.h"
#include "data/DataWindow.h"
#include "data/ProjectPackage.h"
#include "dictionaries/SubstitutionEdits.h"
#include "import/DocumentListFrm.h"
#include "import/DocumentLoader.h"
#include "import/DocumentProjects.h"
#include "import/EndNoteFrm.h"
#include "import/ImportAccessFrm.h"
#include "import/ImportOptionsFrm.h"
#include "import/ImportSpreadsheetFrm.h"
#include "import/MailImportFrm.h"
#include "import/MonitorFrm.h"
#include "import/Monitoring.h"
#include "import/NewFrm.h"
#include "import/NewProject.h"
#include "import/RisImportFrm.h"
#include "import/SecFilingFrm.h"
#include "import/SelectVarFrm.h"
#include "platform/CsvReader.h"
#include "platform/RichText.h"
#include "platform/Spreadsheet.h"
#include "services/Messages.h"
#include "services/ProgramState.h"

namespace vx {

void InstallImportWindows(QWidget* mainWindow, QMenu* fileMenu) {
  InstallDocumentChooser(mainWindow);
  InstallMergeImport();
  // The options dialog lives for the run and keeps its ticks between uses.
  QPointer<TImportOptionsDlg> options = new TImportOptionsDlg(mainWindow);
  DocumentProjectHooks& d = documentProjectHooks();
  // The QPointer is captured by value, so once the options dialog is destroyed it reads null and
  // the hook returns false instead of using a dangling object.
  d.ImportOptions = [options](const QStringList& documents, DocumentProjectChoice& choice) {
    return options && options->Execute(documents, choice);
  };
  d.SelectVariables = [mainWindow](DocumentTargets& targets) {
    TSelectVarDlg dialog(mainWindow);
    return dialog.Execute(targets);
  };
  // `OutputFile` must be set before `LoadSpreadsheet`, because that call writes the tab-separated
  // file there. A workbook that cannot be read throws; the error is shown and false tells the
  // caller no file was written.
  importHooks().ChooseSpreadsheetBlock = [mainWindow](const QString& workbook,
                                                      const QString& tabFile) {
    TImportSpreadsheetDlg dialog(mainWindow);
    dialog.OutputFile = tabFile;
    try {
      return dialog.LoadSpreadsheet(workbook);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
      return false;
    }
  };
  importHooks().ImportMboxFile = [mainWindow](const QString& file, const QString& folder) {
    TfrmMbox dialog(mainWindow);
    return dialog.ImportMbox(file, folder);
  };
  importHooks().ImportFromPSTFile = [mainWindow](const QString& file, const QString& folder) {
    TFrmImportPST dialog(mainWindow);
    dialog.targetFolder = folder;
    return dialog.OpenPSTFile(file);
  };
  importHooks().ImportEndNoteX = [mainWindow](const QString& file, const QString& folder) {
    TEndNoteX8Dlg dialog(mainWindow);
    return dialog.ImportEndNoteX(file, folder);
  };
  importHooks().ImportAccessFile = [mainWindow](const QString& file, const QString& base,
                                                bool askProjectName) {
    TImportAccessDlg dialog(mainWindow);
    return dialog.Execute(file, base, askProjectName);
  };
  importHooks().ImportRisFile = [mainWindow](const QString& file, const QString& base) {
    TImportRISDlg dialog(mainWindow);
    return dialog.Execute(file, base);
  };
  importHooks().ImportSECFilings = [mainWindow](const QString& dataFileBase) {
    TSECFilings dialog(mainWindow);
    dialog.dataFileBase = dataFileBase;
    // Only an accepted dialog counts as success; closing it any other way returns false.
    return dialog.exec() == QDialog::Accepted;
  };
  projectPackageHooks().ShowNewProjectDialog = [mainWindow] {
    TNewDlg dialog(mainWindow);
    // Runs after a project is created. Each step is skipped when its hook is unset or no data
    // dialog exists.
    dialog.projectCreated = [] {
      if (importHooks().ResetTextProcessingSettings) importHooks().ResetTextProcessingSettings();
      if (TDataDlg* data = DataDlg()) data->FixAllColumnGrid(true);
    };
    dialog.exec();
  };
  dataWindowCommands().AddDocuments = [] { return AddDocumentsToProject(); };
  // "Filename -> Document" reads word-processor files through the document loader.
  wordDocumentReader() = [](const QString& path) {
    QTextDocument buffer;
    // A document that fails to load yields an empty string, not an error.
    if (!LoadDocumentFile(buffer, path, true)) return QString();
    return QString::fromLatin1(TextDocumentToRtf(buffer));
  };
  dataWindowCommands().Monitoring = [mainWindow] {
    TMonitorDlg dialog(mainWindow);
    dialog.LoadMonitoringInfo();
    dialog.exec();
    // The project is marked modified after the dialog closes, whatever button closed it.
    programState().ProjectModified = true;
  };
  projectPackageHooks().StartMonitoring = [] { MonitorAfterOpening(); };
  // The substitution list imports read tables through the same readers.
  SubstitutionFileReaders& readers = substitutionFileReaders();
  readers.csv = [](const QString& file) { return ReadDelimitedFile(file); };
  readers.xlsx = [](const QString& file) { return ReadFirstWorksheet(file); };
  // Called once the commands above are assigned, and only when a data dialog exists.
  if (TDataDlg* data = DataDlg()) data->RefreshButtons();

  if (fileMenu) {
    auto* action = new QAction(QObject::tr("New Project..."), fileMenu);
    action->setObjectName("NewProject1");
    // `value(0)` gives null on an empty menu, and Qt then appends, so the action is first or the
    // only entry.
    fileMenu->insertAction(fileMenu->actions().value(0), action);
    QObject::connect(action, &QAction::triggered, fileMenu, [] {
      // Exceptions are caught inside the slot so none passes through Qt's event loop; they are
      // shown as an error message.
      try {
        NewFileClick();
      } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
      }
    });
  }
}

}  // namespace vx
