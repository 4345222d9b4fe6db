#pragma once
// The Haldemir codebook kept in the "[CODES]" section of the project options
// file, and the names of the bookmarks that mark coded segments.
//
// Section lines: a category is "<depth-1 tabs>name TAB 0"; a code is
// "<depth of its category × '\'>" and eight TAB-separated fields: name,
// description ("†" for each line break), stamp "days-hms", empty, colour (BGR
// decimal), "F", empty, empty. A code follows its category's line and earlier
// codes; subcategories follow the codes.
//
// The file is rewritten with every line outside the inserted ones kept byte for
// byte, through a temporary file.
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

struct CodebookItem {
  QString name;
  bool isCode = false;
  int parent = -1;       // index of the category above, -1 at the top
  int level = 0;         // 0 for a top category
  QString description;   // codes: line breaks as CR LF
  QString stamp;         // codes: field 3
  QString field4;        // codes: field 4, kept
  int colour = 255;      // codes: BGR
  bool checked = false;  // codes: field 6 is "T"
  int line = -1;         // index of its line in the file's lines
};

class Codebook {
 public:
  std::vector<CodebookItem> items;  // in file order
  QStringList skippedLines;         // lines that could not be read

  // Any item of that name, letter case ignored; -1 when none.
  int indexOf(const QString& name) const;
  // The category of that full path ("A\B"), letter case ignored; -1 when none.
  int categoryByPath(const QString& path) const;
  QString pathOf(int index) const;
  QStringList categoryPaths() const;
  QStringList codeNames() const;
  // The first code directly under a category; -1 when it has none.
  int firstCode(int category) const;
  bool empty() const { return items.empty(); }
};

// Reads the codebook section of an options file's lines (line indices kept).
Codebook ParseCodebook(const QStringList& fileLines);

// CR LF becomes "†"; a "†" left at the end by a final line break is dropped.
QString EncodeCodeDescription(const QString& description);
QString DecodeCodeDescription(const QString& stored);
// Whole days since 30 December 1899.
int DaysSince1899(const QDateTime& moment);
// "45000-957" for 9:05:07 on day 45000.
QString CodeCreationStamp(const QDateTime& moment);
// Colours as the codebook stores them: blue, green, red from the high byte down.
int ColourToBgr(const QColor& colour);
QColor BgrToColour(int bgr);

// A name part cleaned of the bookmark separators ":", "&", "%", "¦" and of
// control characters.
QString CleanBookmarkPart(const QString& text);
// code ":" day "&" coder "%" id "¦"; the code loses everything up to its last "\".
QString CodeBookmarkName(const QString& code, int day, const QString& coder, const QString& id);

// "\ " and " \" become "\", runs of "\" one, and leading and trailing "\" go.
QString NormaliseCategoryPath(const QString& path);

// The options file's lines, each kept as the bytes it was read from.
class OptionsFileLines {
 public:
  // A missing file reads as empty. `legacy`: text without a byte-order mark is ANSI.
  void load(const QString& fileName, bool legacy);
  const QStringList& lines() const { return lines_; }
  void insert(int index, const QStringList& newLines);
  // Replaces the file through a temporary file; throws std::runtime_error on failure.
  void save() const;

 private:
  QByteArray encode(const QString& line) const;
  QString fileName_;
  QStringList lines_;
  std::vector<QByteArray> raw_;  // each with its line end
  QByteArray lineEnd_ = "\r\n";
  bool utf8_ = true;
};

struct NewCode {
  QString name;
  QString categoryPath;
  QString description;
  int colour = 255;  // BGR
  QDateTime now;
};
enum class CodeField { None, Name, Category };
struct AddCodeOutcome {
  bool added = false;
  QString message;  // the error shown when not added
  CodeField focus = CodeField::None;
  QString codeName;      // trimmed
  QString categoryPath;  // normalised
};

// AddCode on the options file: checks the name and the path, writes the missing
// categories and the code line. Nothing is written when a check fails.
AddCodeOutcome AddCodeToOptionsFile(const QString& fileName, bool legacy, const NewCode& code);

// The codebook of an options file, and the coder ("User" of "HLD", "Unknown").
Codebook ReadCodebook(const QString& fileName, bool legacy);
QString ReadCoderName(const QString& fileName);

}  // namespace vx
