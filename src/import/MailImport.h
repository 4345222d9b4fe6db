#pragma once
// Mail as cases: an mbox store or the folders of a personal storage (".pst") file become the
// table of a new project, one case per message. Both importers write the chosen values of each
// message to a record file first, so that the table can be made with text columns exactly as
// wide as their longest value.
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QTemporaryDir;

namespace vx {

// Kinds of a mail field (the table layer's type codes).
enum EmailFieldKind : int {
  efkString = 1,
  efkInteger = 3,
  efkDateTime = 11,
  efkBlob = 15,
};

struct TEmailField {
  QString sID;           // not used
  QString sName;         // the label, then the table field name
  QString sDescription;  // the label
  int FType = efkString;
  int iLength = 1;        // the longest value seen (characters)
  bool FEncoded = false;  // Base64 in the record file
  QString internalName;   // what the field name is made from
  bool selected = true;
};
using TFieldArray = std::vector<TEmailField>;

// Upper case, letters first, other characters "_", at most 10 characters, unique against
// `used` by a number at the end (NAME, NAME1, NAME2).
QString MakeEmailFieldName(const QString& name, const QStringList& used);
// The last public IPv4 address of the "Received: " lines; empty when there is none.
QString ExtractSenderIP(const QString& headers);
bool IsLocalAddress(const QString& address);
// `count` values of a record; missing ones empty, the last takes the rest.
QStringList SplitRecord(const QString& record, int count);
// Raises the field's longest length; a text longer than 254 characters makes the field a memo.
void NoteEmailValue(TEmailField& field, const QString& value);
// A text body as HTML: every line end a "<br>".
QString PlainTextToHtml(const QString& text);
// The rich text of an HTML body (UTF-8 bytes), Base64-encoded; empty when it cannot be made.
QString EncodedRtfOfHtml(const QString& html);
// A moment as it goes into the record file (local time); empty for none.
QString RecordDateText(const std::optional<QDateTime>& moment);

// The work file of one import: records of U+001E-separated values, UTF-16, in a private
// temporary folder that goes with the object.
class MailRecordFile {
 public:
  MailRecordFile();
  ~MailRecordFile();
  MailRecordFile(const MailRecordFile&) = delete;
  MailRecordFile& operator=(const MailRecordFile&) = delete;
  // A fresh empty file (the previous one deleted); false when it cannot be made.
  bool create();
  void clear();
  void append(const QString& record);
  int count() const { return int(index_.size()); }
  QString record(int i);
  QString path() const { return file_.fileName(); }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  QFile file_;
  std::vector<std::pair<qint64, int>> index_;  // offset in bytes, length in characters
};

// Options-file lines written beside a new mail table when it has none.
struct MailTableLayout {
  QStringList optionLines;
  bool listsInAnsi = false;
};
// Creates HLDProj.DBF, .STR and (when missing) .VPJ in `folder` from the selected fields and the
// records. Field names are given to the fields (sName). Throws on table errors.
void CreateMailProjectTable(TFieldArray& fields, MailRecordFile& records, const QString& folder,
                            const MailTableLayout& layout);

// The mbox importer.
class TMbox {
 public:
  static const QStringList& FieldLabels();  // the seven labels, by index
  void Clear();
  // `fieldIndexes`: the indexes of the chosen fields in check-list order. True when the table
  // was made (also without messages).
  bool MboxToHLD(const QString& mboxFile, const QStringList& fieldIndexes,
                 const QString& targetFolder);
  int FCountRecord = 0;
  int FCountField = 0;
  TFieldArray FFields;
  bool bStopped = false;

 private:
  void BuildEmailFields(const QStringList& indexes);
  MailRecordFile records_;
};

// A source of mail folders: a personal storage file through libpff, or a stand-in in tests.
struct MailStoreHead {
  QString ID;
  QString DisplayName;
};
struct TFolderHead {
  QString ID;
  QString DisplayName;
  int MsgCount = 0;
  bool HasSubFolders = false;
  QString StoreID;
};
struct MailStoreMessage {
  QString senderName, senderEmail, displayTo, displayCc, displayBcc, subject;
  std::optional<QDateTime> received, sentOn;
  QByteArray rtfBody;   // RTF when the message has it
  QByteArray htmlBody;  // else its HTML (bytes as stored)
  QString plainBody;    // else its plain text
  std::optional<int> importance;
  QString transportHeaders;
};
class MailStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class MailStoreSource {
 public:
  virtual ~MailStoreSource() = default;
  virtual QList<MailStoreHead> stores() = 0;
  // Throws MailStoreError when the store cannot be opened.
  virtual void openStore(const QString& storeId) = 0;
  // The folders below the store's top of personal folders (`parentId` empty) or below a folder.
  virtual QList<TFolderHead> folders(const QString& storeId, const QString& parentId) = 0;
  // The message at a position of a folder; none when there is no message there.
  virtual std::optional<MailStoreMessage> message(const TFolderHead& folder, int index) = 0;
};
// A personal storage file opened through libpff; throws MailStoreError with libpff's text.
std::unique_ptr<MailStoreSource> OpenPstFile(const QString& path);

// The folder tree of a source: one node per store, folders below.
struct MailFolderNode {
  TFolderHead head;
  bool isStore = false;
  QList<MailFolderNode> children;
};
struct MailFolderTree {
  QList<MailFolderNode> stores;
  QString error;  // the message of a store that could not be opened (the earlier ones stay)
};
MailFolderTree FillFolderTree(MailStoreSource& source);

// The Outlook importer's work behind its dialog.
class TPstImport {
 public:
  static const QStringList& FieldLabels();    // the twelve labels
  static const QStringList& InternalNames();  // "Folder", "From_Name" ...
  // Makes the record file; false when it cannot be made.
  bool ResetImport();
  // `selected`: one flag per label. `checked`: the checked tree nodes in tree order (store
  // nodes included). Empty on success; otherwise the message to show.
  QString Import(MailStoreSource& source, const std::vector<bool>& selected,
                 const QList<MailFolderNode>& checked, const QString& targetFolder);
  // Appends the folder's messages to the record file; throws MailStoreError.
  void ExportFolderMessages(MailStoreSource& source, const TFolderHead& folder);
  int recordsWritten() const { return records_.count(); }
  TFieldArray fields;

 private:
  MailRecordFile records_;
  int total_ = 0;
};

}  // namespace vx
