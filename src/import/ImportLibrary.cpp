/*
 * Holds the process-wide ImportLibrary and lists the document files the loader reads. installed()
 * creates a QuietLibrary on first use. installImportLibrary swaps it and returns the previous one
 * so that callers such as tests can restore it, and a null library puts a quiet one back.
 */
#include "import/ImportLibrary.h"

#include <QDirIterator>
#include <QFileInfo>

#include "import/DocumentLoader.h"

namespace vx {

namespace {
class QuietLibrary final : public ImportLibrary {
 public:
  // An empty list reads as a cancelled choice.
  QStringList twData_GetListOfDocuments() override { return {}; }
};
std::unique_ptr<ImportLibrary>& installed() {
  static std::unique_ptr<ImportLibrary> library = std::make_unique<QuietLibrary>();
  return library;
}
}  // namespace

ImportLibrary& importLibrary() { return *installed(); }

std::unique_ptr<ImportLibrary> installImportLibrary(std::unique_ptr<ImportLibrary> library) {
  // A reference taken from importLibrary() still points at the replaced object, which lives only
  // as long as the returned pointer.
  std::unique_ptr<ImportLibrary> previous = std::move(installed());
  installed() = library ? std::move(library) : std::make_unique<QuietLibrary>();
  return previous;
}

QStringList ListDocumentsInFolder(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const DocumentKind kind = DocumentKindOf(path);
    // Kinds Unknown and NotAvailable are left out.
    if (kind != DocumentKind::Unknown && kind != DocumentKind::NotAvailable) out << path;
  }
  out.sort();
  return out;
}

QString DocumentFileFilter() {
  return QStringLiteral(
      "Documents (*.txt *.text *.rtf *.htm *.html *.mht *.mhtml *.doc *.docx *.odt *.pdf *.epub "
      "*.xps *.ppt *.pptx *.wpd *.wri);;Plain text files (*.txt *.text);;Rich text files "
      "(*.rtf);;Web pages (*.htm *.html *.mht *.mhtml);;Word documents (*.doc *.docx);;"
      "OpenDocument texts (*.odt);;PDF files (*.pdf);;Books (*.epub);;XPS documents (*.xps);;"
      "PowerPoint slides (*.ppt *.pptx);;WordPerfect and Write files (*.wpd *.wri);;All files "
      "(*)");
}

}  // namespace vx
