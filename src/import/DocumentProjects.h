#pragma once
// Document files to cases: a new project with one case per document (file name, folder, file
// dates, document), or new cases of the open project. Files that fail are tried again after the
// first pass and those that still fail are listed with their reason.
#include <QString>
#include <QStringList>
#include <functional>

class QTextDocument;

namespace vx {

// What the import options dialog gives a new project.
struct DocumentProjectChoice {
  bool importLocation = false;
  bool importCreated = false;
  bool importModified = false;
  bool fastPdf = false;
};

// The variables that receive added documents (empty: none).
struct DocumentTargets {
  QString fileNameVariable;
  QString locationVariable;
  QString documentVariable;
};

struct DocumentProjectHooks {
  // TImportOptionsDlg for the listed documents; true on OK (it also sets the loader's options).
  std::function<bool(const QStringList& documents, DocumentProjectChoice& choice)> ImportOptions;
  // TSelectVarDlg; true on OK.
  std::function<bool(DocumentTargets& targets)> SelectVariables;
};
DocumentProjectHooks& documentProjectHooks();

struct DocumentProjectState {
  QStringList DocumentList;
  QStringList FailedList;     // file, TAB, reason
  QString DocumentsLocation;  // the common root, ending with "/"
  int RetryDelayMs = 1000;    // wait before each retried file
};
DocumentProjectState& documentProjectState();

// The deepest folder (ending with "/") holding all files; moved up once when a file lies in it
// directly (a file system root stays).
QString FindCommonRoot(const QStringList& files);
// The file's folder relative to the root, without a final "/"; the full folder with its final
// "/" when the root is a file system root or does not hold the file.
QString RelativeFolder(const QString& file, const QString& root);
// The length of the longest file name (without folder) of the list, at least 10.
int LongestFileNameLength(const QStringList& files);
// Text and wide-text, integer and document variables of the open project, for the selection.
QStringList FileNameVariableChoices();
QStringList DocumentVariableChoices();

// The file's document in its stored form for a new project: plain text for plain kinds or when
// the plain-text option is set, else RTF.
QByteArray StoredDocument(const QString& fileName, const QTextDocument& buffer, bool forceRich);

// CreateProjectFromDocuments: asks for the documents, the options and the project file, builds
// and opens the new project. False when a dialog was cancelled, nothing was chosen, no chosen
// file is a document, or the project could not be built (the reason is shown).
bool CreateProjectFromDocuments();
// AddDocumentsToProject: appends documents to the open project. False when no file was chosen or
// the project has no document variable; true otherwise (also when the selection was cancelled).
bool AddDocumentsToProject();
// Cases added by the last AddDocumentsToProject.
int LastAddedDocumentCount();

}  // namespace vx
