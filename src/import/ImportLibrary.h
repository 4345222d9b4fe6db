#pragma once
// The import library: the document dialog and the import services of outside sources. The
// program's own dialog is installed by the forms layer; tests install their own. Online sources
// are not available: their entries give nothing, silently.
#include <QString>
#include <QStringList>
#include <memory>

namespace vx {

class ImportLibrary {
 public:
  virtual ~ImportLibrary() = default;
  // The chosen documents' full names; empty when cancelled.
  virtual QStringList twData_GetListOfDocuments() = 0;
  // The file filter of the next document choice: lines "Caption (*.a;*.b)"; empty for the
  // documents' own filter. The next list taken clears it.
  virtual void twData_SetCustomFileMask(const QString& mask) { customMask = mask; }
  QString customMask;
  // The project file built from an online source; empty (not available).
  virtual QString twData_Import(const QString& sourceKey) { return {}; }
  // The folder holding records newly fetched from an online source; empty (not available).
  virtual QString twData_Append(const QString& sourceName, const QString& connection) { return {}; }
};

// The installed library (a quiet one that returns nothing until another is installed).
ImportLibrary& importLibrary();
std::unique_ptr<ImportLibrary> installImportLibrary(std::unique_ptr<ImportLibrary> library);

// The document files of a folder and its subfolders that the loader reads (pictures included,
// so that they can be reported), sorted by path.
QStringList ListDocumentsInFolder(const QString& folder);
// The open-dialog filter of document files.
QString DocumentFileFilter();

}  // namespace vx
