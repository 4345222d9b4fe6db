#pragma once
// Readers of zip packages the program understands itself: EPUB books (chapters in reading order,
// each chapter's HTML to rich text), XPS documents (text rebuilt from the glyph runs, running
// headers and footers removed) and PowerPoint slides (PPTX: slide texts and notes).
//
// Every part is read from the archive in memory; nothing is unpacked. References between parts
// resolve inside the package: absolute, "..", and URL references are refused.
#include <QString>
#include <QStringList>

class QTextDocument;

namespace vx {

// A package path: `reference` (percent-encoded, relative to `folder`) joined to the folder and
// normalised; empty when it is refused.
QString ResolvePackageReference(const QString& folder, const QString& reference,
                                bool rootRelativeAllowed = false);

class TEpubBook {
 public:
  // Appends the chapters of the book to the buffer. Returns an empty text. A file that is not
  // an ".epub" file leaves the buffer as it was; a package whose container or package document
  // cannot be read throws std::runtime_error.
  QString OpenEpub(const QString& fileName, QTextDocument& buffer);

  // The chapter paths of the last book, in reading order; refused references are left out.
  const QStringList& manifestList() const { return FManifestList; }
  // References the last book named that were refused.
  const QStringList& refused() const { return refused_; }

 private:
  QStringList FManifestList;
  QStringList refused_;
};

// The letters of a line in order, every run of digits as "{#}": "Page 12 of 30" -> "Page{#}of{#}".
QString LineShape(const QString& line);

// The text of an XPS document, lines separated by CR LF; empty when the file is not ".xps".
// Throws std::runtime_error when the package cannot be read.
QString ExtractXpsText(const QString& fileName);

// Replaces the buffer's content with the slides' texts: each text frame in shape order followed
// by a line break, then (with `includeNotes`) the notes texts that are not a whole number, and a
// form feed after every slide. ".ppt" files are converted to PPTX by LibreOffice first.
// Throws std::runtime_error when the file cannot be read.
void ImportPowerPointSlides(const QString& fileName, QTextDocument& buffer, bool includeNotes);

}  // namespace vx
