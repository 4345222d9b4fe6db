#pragma once
// TIniFile: the program's INI files, kept byte for byte.
//
// The file is read once when the object is created. Lines the program does not
// change are written back exactly as they were (line ends, comments, blank
// lines, spacing, unknown bytes), and a file that no write changed is never
// rewritten. Section and key names compare without regard to case; when a name
// occurs twice, the first occurrence is the one read and written.
//
// Values are byte strings: a file without a byte-order mark is in the ANSI code
// page (Windows-1252), one with a UTF-8 or UTF-16LE mark in that encoding. The
// Raw accessors hand out the stored bytes (UTF-8 for a UTF-16 file) for callers
// that apply their own decoding rule.
//
// Every write goes to disk at once (write-through), and a write-through object
// reads the file again when it changed on disk since, so that several objects
// on one file never undo each other's writes. With setAutoFlush(false) the
// object is a snapshot and UpdateFile() writes it. Writes go to a temporary file in
// the same folder that is then renamed over the original; a failure throws
// IniFileError "Unable to write to <file>".
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace vx {

class IniFileError : public std::runtime_error {
 public:
  explicit IniFileError(const QString& message);
};

class TIniFile {
 public:
  enum class Encoding { Ansi, Utf8Bom, Utf16LE };

  // Reads the file when it exists; a missing or unreadable file reads as empty
  // (see readFailed()).
  explicit TIniFile(const QString& fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const QString& FileName() const { return fileName_; }

  // Strings, decoded in the file's encoding.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  void WriteString(const QString& section, const QString& key, const QString& value);

  // Stored bytes of a value as they are in the file (trimmed of blanks); the
  // default when the key is absent.
  QByteArray ReadRaw(const QString& section, const QString& key,
                     const QByteArray& defaultValue) const;
  void WriteRaw(const QString& section, const QString& key, const QByteArray& value);

  // Decimal text; "0x" or "$" hexadecimal is read too. A value that is not an
  // integer reads as the default.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  void WriteInteger(const QString& section, const QString& key, int value);
  // Written "1"/"0"; read as an integer, non-zero is true.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
  void WriteBool(const QString& section, const QString& key, bool value);
  // Text in the user's locale format (the C format is accepted on reading too).
  double ReadFloat(const QString& section, const QString& key, double defaultValue) const;
  void WriteFloat(const QString& section, const QString& key, double value);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // Key names of the section, in file order, each once.
  QStringList ReadSection(const QString& section) const;
  // Section names, in file order, each once.
  QStringList ReadSections() const;
  // "key=value" lines of the section (values decoded).
  QStringList ReadSectionValues(const QString& section) const;
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);

  // With auto-flush off, writes collect in memory until UpdateFile().
  void setAutoFlush(bool on) { autoFlush_ = on; }
  // Writes the file when something changed since it was read or last written.
  // Refuses (IniFileError) when the existing file could not be read.
  void UpdateFile();
  bool modified() const { return modified_; }

  // What reading found: the file exists but could not be read; lines that are
  // neither a section, a key line, a comment nor blank (kept as they are).
  bool readFailed() const { return readFailed_; }
  int malformedLineCount() const { return malformedLines_; }
  int firstMalformedLine() const { return firstMalformedLine_; }  // 1-based, 0 when none
  Encoding encoding() const { return encoding_; }

 private:
  struct Line {
    QByteArray text;  // without its line end
    QByteArray end;   // "\r\n", "\n", "\r" or empty (last line)
    // What the text is, read once (see describe()).
    char kind = 0;
    QString name;              // section or key name, decoded and trimmed
    QString folded;            // the name for comparing without regard to case
    qsizetype valueStart = 0;  // key lines: first byte of the value
  };
  // Where each section's headers and first keys are, so that a read costs no pass over
  // the file. Built on first use after a load, kept current by the common writes.
  struct SectionIndex {
    std::vector<int> headers;  // header lines in file order
    QHash<QString, int> keys;  // folded key name -> its first line
  };
  struct Stamp {
    bool exists = false;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Located {
    int line = -1;
    qsizetype valueStart = 0;
  };

  void load();
  void refresh() const;
  Stamp stampOnDisk() const;
  void parse();
  void describe(Line& line) const;
  void ensureIndex() const;
  void invalidateIndex() const { indexValid_ = false; }
  // A line was inserted at `at`: every indexed line from there on moves down.
  void shiftIndex(int at) const;
  QString decode(const QByteArray& bytes) const;
  QByteArray encode(const QString& text) const;
  QByteArray serialize() const;
  void changed();
  // Line index of each section header with that name, in file order.
  std::vector<int> sectionHeaders(const QString& section) const;
  int sectionEnd(int header) const;  // index one past the section's last line
  Located find(const QString& section, const QString& key) const;
  QByteArray lineEnd() const;

  QString fileName_;
  // Reloaded by refresh() when the file changed on disk.
  mutable std::vector<Line> lines_;
  mutable QByteArray bom_;
  mutable Encoding encoding_ = Encoding::Ansi;
  mutable Stamp stamp_;
  mutable bool readFailed_ = false;
  mutable int malformedLines_ = 0;
  mutable int firstMalformedLine_ = 0;
  mutable QHash<QString, SectionIndex> index_;  // by folded section name
  mutable std::vector<int> headerLines_;        // every section header, in file order
  mutable bool duplicateKeys_ = false;          // a key occurs twice in one section
  mutable bool indexValid_ = false;
  bool autoFlush_ = true;
  bool modified_ = false;
};

}  // namespace vx
