#pragma once
// Office files the own readers do not understand (old Word, WordPerfect, Write, MHT web archives,
// old PowerPoint and Excel files) converted by LibreOffice running headless: one `soffice` run
// per batch of files, started with an argument list, in a private user profile whose macro
// security is at its highest, killed with everything it started when the time-out passes or the
// user presses Stop.
//
// The inputs are sniffed first (a ".doc" that is no Word file is refused) and copied under
// numbered names into a private folder, so LibreOffice never sees a user's file name and never
// writes beside the user's files. Its exit code means nothing: a conversion succeeded when its
// output file exists and is not empty.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

// The kinds of input a conversion accepts, sniffed from the first bytes.
enum class OfficeInputKind { Unknown, Ole2, WordPerfect, Write, Mht, Rtf, Zip };
OfficeInputKind SniffOfficeInput(const QString& fileName);
// True when the file's content matches what its extension announces (".doc", ".xls", ".ppt",
// ".wpd", ".wri", ".mht", ".mhtml", ".rtf").
bool OfficeInputMatchesExtension(const QString& fileName);

// The outcome of one input of a batch.
struct OfficeConversionResult {
  QString input;
  QString output;  // the converted file (inside the converter's folder); empty on failure
  QString error;   // why it failed; empty on success
};

class OfficeConverter {
 public:
  static constexpr int kDefaultTimeoutMs = 120000;
  static QString notInstalledText() { return QStringLiteral("LibreOffice is not installed"); }

  OfficeConverter();
  ~OfficeConverter();
  OfficeConverter(const OfficeConverter&) = delete;
  OfficeConverter& operator=(const OfficeConverter&) = delete;

  // The `soffice` program found on PATH (or "libreoffice"); empty when none.
  static QString FindProgram();
  static bool IsInstalled() { return !FindProgram().isEmpty(); }

  void setTimeoutMs(int ms) { timeoutMs_ = ms; }
  int timeoutMs() const { return timeoutMs_; }

  // Converts the files in one LibreOffice run to `targetFormat` (an extension LibreOffice knows
  // with --convert-to: "rtf", "pptx", "xlsx", "docx", "csv" ...). The outputs live in this
  // converter's private folder until the next call or the converter's end. One result per input,
  // in order. Nothing is started when no input passes the sniffing.
  std::vector<OfficeConversionResult> Convert(const QStringList& inputs,
                                              const QString& targetFormat);
  // One file; the converted file's path, or empty with `error` set.
  QString ConvertOne(const QString& input, const QString& targetFormat, QString* error = nullptr);

  // The private profile folder (created on first use, under the local data folder).
  static QString ProfileFolder();

 private:
  QString outFolder_;
  int timeoutMs_ = kDefaultTimeoutMs;
};

// While it lives, the files of a list that the loader would convert one by one are converted
// ahead in one LibreOffice run (to RTF; PPT files to PPTX), and the loader takes these results.
class OfficeBatch {
 public:
  explicit OfficeBatch(const QStringList& files);
  ~OfficeBatch();
  OfficeBatch(const OfficeBatch&) = delete;
  OfficeBatch& operator=(const OfficeBatch&) = delete;
};
// The batch's result for a file; null when the file was not in a living batch.
const OfficeConversionResult* PreparedConversion(const QString& file);

// The time-out the loader's converter uses (tests set it low).
int& officeConversionTimeoutMs();

// A word-processor file (".doc", ".docx", ".wpd", ".wri", ".mht", ".mhtml") to RTF through
// LibreOffice. An empty target means the file's name with ".rtf". False with LastWordError() set
// (and shown when `showMessages`) on failure: "File <name> is not supported.", "... does not
// exist.", "... already exists.", "Error converting file <name>.\n\n<reason>".
bool ConvertWithWordAutomation(const QString& fileName, const QString& targetFile, bool overwrite,
                               bool showMessages);
QString LastWordError();

// Told once per run of the program: which kinds of file need LibreOffice when it is missing.
void ReportLibreOfficeMissingOnce();

}  // namespace vx
