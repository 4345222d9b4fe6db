// Personal storage files through libpff: one store per file, its folders and messages.
#include <libpff.h>

#include <QFileInfo>
#include <QTimeZone>
#include <map>

#include "import/MailImport.h"

namespace vx {

namespace {

// Formats a libpff error into text and frees it; with no error, or when nothing could be printed,
// the fallback is returned, so callers always get a message.
QString takeError(libpff_error_t*& error, const QString& fallback) {
  QString text = fallback;
  if (error) {
    char buffer[1024] = {};
    if (libpff_error_sprint(error, buffer, sizeof buffer) > 0) text = QString::fromUtf8(buffer);
    libpff_error_free(&error);
  }
  return text;
}

// Owns one libpff item and frees it when destroyed; it is held through shared_ptr so a folder
// stays alive while anything holds it.
struct Item {
  libpff_item_t* item = nullptr;
  ~Item() {
    if (item) libpff_item_free(&item, nullptr);
  }
};

// Asks for the UTF-8 size first, which counts the end-of-string byte, then reads into a buffer of
// that size; converting from constData stops at the first zero byte, so that byte is dropped. A
// failed call or a zero size gives an empty name.
QString folderName(libpff_item_t* folder) {
  size_t size = 0;
  if (libpff_folder_get_utf8_name_size(folder, &size, nullptr) != 1 || size == 0) return {};
  QByteArray bytes(qsizetype(size), '\0');
  if (libpff_folder_get_utf8_name(folder, reinterpret_cast<uint8_t*>(bytes.data()), size,
                                  nullptr) != 1)
    return {};
  return QString::fromUtf8(bytes.constData());
}

// The same two-step read as folderName, for a message entry of the given type; an absent or
// unreadable entry gives an empty string.
QString entryText(libpff_item_t* message, uint32_t type) {
  size_t size = 0;
  if (libpff_message_get_entry_value_utf8_string_size(message, type, &size, nullptr) != 1 ||
      size == 0)
    return {};
  QByteArray bytes(qsizetype(size), '\0');
  if (libpff_message_get_entry_value_utf8_string(
          message, type, reinterpret_cast<uint8_t*>(bytes.data()), size, nullptr) != 1)
    return {};
  return QString::fromUtf8(bytes.constData());
}

// No time when the lookup did not return 1 or the value is zero. Example: 116444736000000000 /
// 10000 = 11644473600000 ms, and minus the offset that is 0, i.e. 1970-01-01 00:00 UTC.
std::optional<QDateTime> fileTime(int found, uint64_t value) {
  if (found != 1 || value == 0) return std::nullopt;
  // FILETIME: 100 ns steps since 1 January 1601 (UTC).
  const qint64 msecs = qint64(value / 10000) - Q_INT64_C(11644473600000);
  return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime();
}

// Reads one body through the given size and read functions; trailing zero bytes counted in the
// size are chopped, so the bytes end at the last real character.
QByteArray body(libpff_item_t* message, int (*sizeOf)(libpff_item_t*, size_t*, libpff_error_t**),
                int (*read)(libpff_item_t*, uint8_t*, size_t, libpff_error_t**)) {
  size_t size = 0;
  if (sizeOf(message, &size, nullptr) != 1 || size == 0) return {};
  QByteArray bytes(qsizetype(size), '\0');
  if (read(message, reinterpret_cast<uint8_t*>(bytes.data()), size, nullptr) != 1) return {};
  while (bytes.endsWith('\0')) bytes.chop(1);
  return bytes;
}

class PffSource final : public MailStoreSource {
 public:
  // Opens the file read-only in the constructor, so the other members can assume file_ is open; on
  // failure the handle is freed here because the destructor does not run for a constructor that
  // throws.
  explicit PffSource(const QString& path) : path_(path) {
    libpff_error_t* error = nullptr;
    if (libpff_file_initialize(&file_, &error) != 1)
      throw MailStoreError(takeError(error, QStringLiteral("libpff")).toStdString());
    if (libpff_file_open(file_, QFile::encodeName(path).constData(), LIBPFF_OPEN_READ, &error) !=
        1) {
      const QString text = takeError(error, QString());
      libpff_file_free(&file_, nullptr);
      file_ = nullptr;
      throw MailStoreError(("Cannot open \"Personal Information Store\"" +
                            (text.isEmpty() ? QString() : QStringLiteral(": ") + text))
                               .toStdString());
    }
  }
  // Cached folder items are released before the file they came from is closed and freed.
  ~PffSource() override {
    folders_.clear();
    if (file_) {
      libpff_file_close(file_, nullptr);
      libpff_file_free(&file_, nullptr);
    }
  }

  // One file is one store: its id is "1" and its name is the file name without its last suffix,
  // e.g. "mail.pst" gives "mail".
  QList<MailStoreHead> stores() override {
    return {MailStoreHead{QStringLiteral("1"), QFileInfo(path_).completeBaseName()}};
  }
  // The store id is not used; once the root is held, later calls return at once, so the top-folder
  // search runs a single time.
  void openStore(const QString&) override {
    if (root_) return;
    libpff_error_t* error = nullptr;
    auto root = std::make_shared<Item>();
    if (libpff_file_get_root_folder(file_, &root->item, &error) != 1)
      throw MailStoreError(takeError(error, QStringLiteral("Unable to get stores.")).toStdString());
    root_ = root;
    // The personal folders sit below "Top of Personal Folders" (or a folder of another name
    // but the same place); the other top folders are the store's own.
    int count = 0;
    libpff_folder_get_number_of_sub_folders(root_->item, &count, nullptr);
    // top_ falls back to the root; the first sub-folder whose name starts with "Top of", in any
    // letter case, takes its place.
    top_ = root_;
    for (int i = 0; i < count; ++i) {
      auto sub = std::make_shared<Item>();
      if (libpff_folder_get_sub_folder(root_->item, i, &sub->item, nullptr) != 1) continue;
      const QString name = folderName(sub->item);
      if (name.startsWith(QLatin1String("Top of "), Qt::CaseInsensitive)) {
        top_ = sub;
        break;
      }
    }
  }
  QList<TFolderHead> folders(const QString& storeId, const QString& parentId) override {
    // An empty parent id lists the top folder's children; any other id must come from an earlier
    // call, since only listed folders enter folders_, and an unknown id yields an empty list.
    std::shared_ptr<Item> parent = parentId.isEmpty() ? top_ : folders_[parentId];
    QList<TFolderHead> out;
    if (!parent) return out;
    int count = 0;
    libpff_folder_get_number_of_sub_folders(parent->item, &count, nullptr);
    for (int i = 0; i < count; ++i) {
      auto sub = std::make_shared<Item>();
      if (libpff_folder_get_sub_folder(parent->item, i, &sub->item, nullptr) != 1) continue;
      uint32_t id = 0;
      // The id is the libpff identifier as decimal text, and the cache is keyed by it, so
      // message() can find the folder later.
      libpff_item_get_identifier(sub->item, &id, nullptr);
      TFolderHead head;
      head.ID = QString::number(id);
      head.DisplayName = folderName(sub->item);
      head.StoreID = storeId;
      libpff_folder_get_number_of_sub_messages(sub->item, &head.MsgCount, nullptr);
      int subCount = 0;
      libpff_folder_get_number_of_sub_folders(sub->item, &subCount, nullptr);
      head.HasSubFolders = subCount > 0;
      folders_[head.ID] = sub;
      out << head;
    }
    return out;
  }
  // The folder must have been listed by folders() first; a folder id that is not in the map, or an
  // index libpff refuses, gives no message.
  std::optional<MailStoreMessage> message(const TFolderHead& folder, int index) override {
    const auto it = folders_.find(folder.ID);
    if (it == folders_.end()) return std::nullopt;
    // Owns the message for this call only: each value below is converted into the result before
    // item frees the message on return.
    Item item;
    if (libpff_folder_get_sub_message(it->second->item, index, &item.item, nullptr) != 1)
      return std::nullopt;
    libpff_item_t* m = item.item;
    MailStoreMessage out;
    out.senderName = entryText(m, LIBPFF_ENTRY_TYPE_MESSAGE_SENDER_NAME);
    out.senderEmail = entryText(m, LIBPFF_ENTRY_TYPE_MESSAGE_SENDER_EMAIL_ADDRESS);
    out.displayTo = entryText(m, LIBPFF_ENTRY_TYPE_MESSAGE_DISPLAY_TO);
    out.displayCc = entryText(m, 0x0e03);
    out.displayBcc = entryText(m, 0x0e02);
    out.subject = entryText(m, LIBPFF_ENTRY_TYPE_MESSAGE_SUBJECT);
    // A stored subject may open with a control character and the length of a prefix.
    if (out.subject.size() >= 2 && out.subject[0] == QChar(1)) out.subject.remove(0, 2);
    out.transportHeaders = entryText(m, LIBPFF_ENTRY_TYPE_MESSAGE_TRANSPORT_HEADERS);
    uint64_t time = 0;
    out.received = fileTime(libpff_message_get_delivery_time(m, &time, nullptr), time);
    time = 0;
    out.sentOn = fileTime(libpff_message_get_client_submit_time(m, &time, nullptr), time);
    uint32_t importance = 0;
    // The record-set route that replaces this call needs three more objects for one number.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (libpff_item_get_entry_value_32bit(m, 0, LIBPFF_ENTRY_TYPE_MESSAGE_IMPORTANCE, &importance,
                                          0, nullptr) == 1)
      out.importance = int(importance);
#pragma GCC diagnostic pop
    // Only one body is kept, by preference: RTF, then HTML when there is no RTF, then plain text
    // decoded as UTF-8 only when both are empty.
    out.rtfBody = body(m, libpff_message_get_rtf_body_size, libpff_message_get_rtf_body);
    if (out.rtfBody.isEmpty())
      out.htmlBody = body(m, libpff_message_get_html_body_size, libpff_message_get_html_body);
    if (out.rtfBody.isEmpty() && out.htmlBody.isEmpty())
      out.plainBody = QString::fromUtf8(
          body(m, libpff_message_get_plain_text_body_size, libpff_message_get_plain_text_body));
    return out;
  }

 private:
  QString path_;
  libpff_file_t* file_ = nullptr;
  std::shared_ptr<Item> root_;
  std::shared_ptr<Item> top_;
  std::map<QString, std::shared_ptr<Item>> folders_;
};

}  // namespace

// Opening happens in the constructor, so a file that cannot be opened throws MailStoreError here.
std::unique_ptr<MailStoreSource> OpenPstFile(const QString& path) {
  return std::make_unique<PffSource>(path);
}

}  // namespace vx
