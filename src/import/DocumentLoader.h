#pragma once
// One document file of any supported kind into a rich-text buffer (a QTextDocument), from which
// the caller stores it as a case's document: RTF through the rich-text layer, plain text by its
// byte-order mark or as UTF-8 or ANSI, HTML decoded by its declared character set, DOCX and ODT
// by own readers over their zip container (parts read in memory, never extracted), PDF text by
// poppler with page progress and Stop, EPUB, XPS and PPTX by the package readers, MHT web archives
// by their page, and DOC, WPD, WRI and PPT through LibreOffice. Layout and pictures of PDF files
// are not kept.
//
// The reader is chosen by the file's own extension (and, for ".doc" files, by an RTF signature):
// folder names and inner dots never decide.
#include <QString>

class QTextDocument;

namespace vx {

// The flags through which the importers steer the loader.
struct DocumentImportOptions {
  bool RemoveImagesOption = true;
  bool PlainTextOption = false;
  bool ImportLocationOption = false;
  bool FastPdfOption = false;
  bool BatchImportActive = false;  // a list of documents is being imported
  bool AddingToProject = false;    // documents were last added to an open project
  QString ImportProgressText;      // progress caption of the current file
};
DocumentImportOptions& documentImportOptions();

enum class DocumentKind {
  Unknown,
  Image,
  Rtf,
  Text,
  Html,
  Docx,
  Odt,
  Pdf,
  Epub,
  Xps,
  Slides,     // PPTX, and PPT through LibreOffice
  Converted,  // DOC, WPD, WRI through LibreOffice to RTF
  Mht,        // web archives: their page
  NotAvailable
};

// The reader a file goes to.
DocumentKind DocumentKindOf(const QString& fileName);
bool IsImageFile(const QString& fileName);
// A ".doc" file whose first 20 bytes hold "rtf1".
bool HasRtfSignature(const QString& fileName);

// Loads the file into the buffer, replacing its content. True when the buffer then holds text;
// false for pictures and for files without text. A file that cannot be read throws
// std::runtime_error with the reason (damaged, too large, not supported, protected ...).
bool LoadDocumentFile(QTextDocument& buffer, const QString& fileName, bool removeImages);

// The separate readers.
void LoadTextDocument(const QString& fileName, QTextDocument& buffer);
// False when the stop flag was set (before or during the pages).
bool LoadPdfDocument(const QString& fileName, QTextDocument& buffer);
void LoadHtmlDocument(const QString& fileName, QTextDocument& buffer);
void LoadDocxDocument(const QString& fileName, QTextDocument& buffer);
void LoadOdtDocument(const QString& fileName, QTextDocument& buffer);
// DOC, WPD and WRI files: converted to RTF by LibreOffice, then read.
void LoadThroughWord(const QString& fileName, QTextDocument& buffer);
// Removes every picture from the buffer.
void RemoveAllImages(QTextDocument& buffer);

// The file a picture of a saved web page names: the name in the page's folder, else its last
// part in the folder a browser saves beside the page ("<page>_files"). Empty for a name that
// leaves those folders (absolute, "..", another scheme) or names no file there.
QString ResolvePageImage(const QString& pageFile, const QString& imageName);
// Gives each picture of a loaded web page its file through ResolvePageImage; a picture without
// one stays empty, so nothing else on the disk is read for it.
void ResolvePageImages(QTextDocument& buffer, const QString& pageFile);

// The character set an HTML or XML text declares: 0 none, 1 to 13 for "ISO-8859-1",
// "ISO-8859-5", "KOI8-R", "WINDOWS-1251", "UTF-8", "WINDOWS-1254", "WINDOWS-1256",
// "WINDOWS-1250", "WINDOWS-1252", "WINDOWS-1253", "WINDOWS-1255", "WINDOWS-1257",
// "WINDOWS-1258", -1 for another one.
int DetectCharset(const QString& text);
// The name of a set number 1 to 13; empty otherwise.
QString CharsetName(int number);

}  // namespace vx
