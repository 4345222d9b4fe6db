#pragma once
// EndNote libraries as cases: the SQLite database of a library (".enl" with its ".Data" folder,
// or a packed ".enlx") read directly, one case per reference, the chosen fields as variables,
// groups as filters and the attached article as a document.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTemporaryDir;

namespace vx {

struct EndNoteFieldDesc {
  bool usable = false;
  bool selected = false;
  QString type;  // "INTEGER", "DATE", "BINARY" or the project's character type
  int longest = 0;
  QString label;
  QString column;  // the variable name is made from this, else from the label
};

struct EndNoteGroup {
  QString id;
  QString name;
  QString members;  // ";12;40;77;"
  int count = 0;
  QString text() const { return name + QStringLiteral(" (") + QString::number(count) + u')'; }
};

// Escapes of the tab-separated export undone: "\\", "\r" and "\t" (layout kept or blanks).
QString UnescapeTsvValue(const QString& value, bool keepLayout);
// The member list of a group's binary column: 4 bytes passed over, a little-endian count, then
// that many little-endian record identifiers, as far as the bytes go. Empty when none.
QString EndNoteMemberList(const QByteArray& blob, int* count);

// A table of an older library (MySQL MyISAM files: ".frm" definition, ".myd" dynamic records),
// read with every length, offset and chain checked against the file.
struct MyisamTable {
  std::vector<QString> names;                    // field names in definition order
  std::vector<int> codes;                        // their type codes
  std::vector<std::vector<QByteArray>> records;  // values (empty: absent); in file order
  int refused = 0;           // records whose chain was cut short, looped or ran out of the file
  bool unknownCode = false;  // a field of an unknown type left the rest of its record empty
};
// Throws std::runtime_error when the definition cannot be read.
MyisamTable ReadMyisamTable(const QString& frmFile, const QString& mydFile);

// Fetches an attached article for a reference into `folder`, under a name made of the reference
// and the address's last part, so that two references never share a file. Only while Internet
// access is allowed, only http and https, at most 100 MB, only the kinds a document can be
// (".pdf", ".doc", ".docx", ".txt", ".epub", ".ppt", ".pptx") and only when the first bytes are
// those of that kind. Returns the file, or empty with the reason in `why`.
QString DownloadAttachment(const QString& address, const QString& referenceId,
                           const QString& folder, QString* why = nullptr);

struct EndNoteChoice {
  std::vector<int> fields;  // description numbers (0-based columns), in column order
  bool allReferences = true;
  std::vector<int> groups;  // indexes into groups, when not all references
  bool importDocuments = false;
  bool removeImages = true;
  bool onDiskOnly = true;  // no downloads
};

class TEndNoteLibrary {
 public:
  TEndNoteLibrary();
  ~TEndNoteLibrary();
  // Reads the library's database. Throws std::runtime_error with the message for the user
  // ("Cannot read this EndNote file!" when it has no database).
  void Open(const QString& libraryFile);
  // Makes HLDProj.DBF (and .STR, .VLB) in `targetFolder`. Throws on table errors.
  void Import(const EndNoteChoice& choice, const QString& targetFolder);
  // The attached file of a reference inside the library's "PDF" folder; empty when none.
  QString FindDocument(const QString& referenceId) const;

  std::vector<EndNoteFieldDesc> fields;  // the sixty descriptions
  std::vector<QStringList> references;   // values by column
  std::vector<EndNoteGroup> groups;
  std::vector<std::pair<QString, QString>> files;  // reference id, path under "PDF/"
  QString dataFolder;                              // ends with "/"
  bool olderKind = false;                          // only "rdb/refs.myd": an older library
  // Older libraries: the set of each group (by index) and the set names.
  std::vector<int> groupSet;
  QStringList setNames;

 private:
  void OpenOlder();
  std::unique_ptr<QTemporaryDir> unpacked_;
};

}  // namespace vx
