/*
 * Keeps one API key per engine name behind the APIKeyStore interface, either in the desktop
 * keyring or in a sealed file. The sealed store reads the whole key file into a name-to-bytes map,
 * changes one entry and rewrites the file. Each entry is a random nonce followed by libsodium
 * secretbox output under a 32-byte secret held in a separate file, and both files are replaced
 * through writePrivateFile. The keyring store hands each call to vx::keyring and turns its error
 * text into an exception. apiKeyStore picks one backend per process unless a test store has been
 * set.
 */
#include "ai/APIKeyStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <map>
#include <stdexcept>

#include "ai/Keyring.h"

namespace vx {

namespace {

// Every failure in this file leaves as std::runtime_error carrying the Qt text converted to
// std::string.
[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Written beside the target and renamed over it; created 0600 so the content is never
// readable by others, not even for a moment.
void writePrivateFile(const QString& path, const QByteArray& content) {
  // Missing parent folders are created first so a fresh profile needs no setup; mkpath's result is
  // not checked, and a missing folder surfaces as the open failure below.
  QDir().mkpath(QFileInfo(path).absolutePath());
  const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".tmp"));
  ::unlink(tmp.constData());
  // O_EXCL makes open fail if the name already exists, so the content only ever goes into a file
  // this call just created; mode 0600 applies from creation.
  const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail(QStringLiteral("cannot write ") + path);
  qsizetype done = 0;
  // write may store fewer bytes than asked, so the loop resumes from the count already done; a
  // zero or negative result removes the temporary file and throws.
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.constData());
      fail(QStringLiteral("cannot write ") + path);
    }
    done += n;
  }
  ::fsync(fd);
  ::close(fd);
  // The data is flushed before the rename, and rename replaces the target in one step within a
  // file system, so a reader sees either the old file or the complete new one.
  if (::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0) {
    ::unlink(tmp.constData());
    fail(QStringLiteral("cannot write ") + path);
  }
}

// sodium_init returns a negative value only on failure and may be called repeatedly, which lets
// store and read call this every time.
void initSodium() {
  if (sodium_init() < 0) fail(QStringLiteral("the cryptography library could not start"));
}

// Engine name = Base64(nonce + sealed key), one per line.
std::map<QString, QByteArray> readEntries(const QString& path) {
  // A missing file yields an empty map, the same as a store with no keys; a file that exists but
  // cannot be opened throws instead.
  std::map<QString, QByteArray> entries;
  QFile f(path);
  if (!f.exists()) return entries;
  if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + path);
  for (const QByteArray& line : f.readAll().split('\n')) {
    const qsizetype eq = line.indexOf('=');
    // Skips blank lines, lines without '=' and lines starting with '=', which carry no engine
    // name.
    if (eq <= 0) continue;
    // A repeated engine name keeps the last line's value; the Base64 text is trimmed so a trailing
    // carriage return does not reach the decoder.
    entries[QString::fromUtf8(line.left(eq).trimmed())] =
        QByteArray::fromBase64(line.mid(eq + 1).trimmed());
  }
  return entries;
}

}  // namespace

SealedFileKeyStore::SealedFileKeyStore(QString keyFile, QString secretFile)
    : keyFile_(std::move(keyFile)), secretFile_(std::move(secretFile)) {}

QString SealedFileKeyStore::defaultKeyFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Tarnwick Research/APIKeys.sealed");
}

QString SealedFileKeyStore::defaultSecretFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Tarnwick Research/APIKeys.secret");
}

QString SealedFileKeyStore::description() const {
  return QStringLiteral("sealed key file ") + keyFile_;
}

// Rewrites the key file with one entry added, replaced or, for an empty key, removed; the other
// entries are copied through still sealed.
void SealedFileKeyStore::store(const QString& engine, const QString& key) {
  initSodium();
  std::map<QString, QByteArray> entries = readEntries(keyFile_);
  QByteArray secret;
  QFile s(secretFile_);
  if (s.exists()) {
    if (!s.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + secretFile_);
    secret = s.readAll();
  }
  // Any secret that is not exactly crypto_secretbox_KEYBYTES long, including a missing or empty
  // file, is replaced by fresh random bytes before the key file is written.
  if (secret.size() != crypto_secretbox_KEYBYTES) {
    // A lost or damaged secret makes the old entries unreadable: start afresh.
    secret.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(secret.data(), size_t(secret.size()));
    writePrivateFile(secretFile_, secret);
    entries.clear();
  }
  const auto* k = reinterpret_cast<const unsigned char*>(secret.constData());
  if (key.isEmpty()) {
    entries.erase(engine);
  } else {
    const QByteArray plain = key.toUtf8();
    // One entry is the nonce, then the authentication tag, then ciphertext as long as the UTF-8
    // key; a 6-byte key gives 24 + 16 + 6 = 46 bytes, or 64 Base64 characters.
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), 0);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    // Encrypts into the space after the nonce, using the nonce just drawn at the buffer's start; a
    // fresh nonce per call keeps two entries with the same key text from looking alike.
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), out, k);
    entries[engine] = sealed;
  }
  QByteArray content;
  // std::map iterates in name order, so the file lists engines sorted whatever order they were
  // stored in.
  for (const auto& [name, sealed] : entries)
    content += name.toUtf8() + '=' + sealed.toBase64() + '\n';
  // The secret is wiped from memory before the key file write, which can throw.
  sodium_memzero(secret.data(), size_t(secret.size()));
  writePrivateFile(keyFile_, content);
}

// Returns an empty string when the engine has no entry, without touching the secret file; only a
// present entry needs the secret.
QString SealedFileKeyStore::read(const QString& engine) {
  initSodium();
  const std::map<QString, QByteArray> entries = readEntries(keyFile_);
  const auto it = entries.find(engine);
  if (it == entries.end()) return {};
  QFile s(secretFile_);
  if (!s.exists())
    fail(QStringLiteral("the secret of the key file is missing (") + secretFile_ +
         QStringLiteral("); store the key again"));
  if (!s.open(QIODevice::ReadOnly)) fail(QStringLiteral("cannot read ") + secretFile_);
  QByteArray secret = s.readAll();
  const QByteArray& sealed = it->second;
  const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  // Both sizes are checked before decryption so a truncated entry cannot make the plaintext length
  // below negative.
  if (secret.size() != crypto_secretbox_KEYBYTES || sealed.size() < overhead)
    fail(QStringLiteral("the key file or its secret is damaged; store the key again"));
  QByteArray plain(sealed.size() - overhead, 0);
  const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
  // The length passed covers tag and ciphertext; open_easy checks the tag and returns non-zero for
  // a wrong secret or altered bytes.
  const int rc = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
      size_t(sealed.size() - crypto_secretbox_NONCEBYTES), in,
      reinterpret_cast<const unsigned char*>(secret.constData()));
  // Wiped before the result is checked, so the secret leaves memory on the failure path too.
  sodium_memzero(secret.data(), size_t(secret.size()));
  if (rc != 0) fail(QStringLiteral("the key file or its secret is damaged; store the key again"));
  return QString::fromUtf8(plain);
}

// toStdString yields UTF-8; an empty key reaches keyring::Store as an empty string, which removes
// the entry.
void KeyringKeyStore::store(const QString& engine, const QString& key) {
  std::string error;
  if (!keyring::Store(engine.toStdString(), key.toStdString(), error))
    fail(QString::fromStdString(error));
}

QString KeyringKeyStore::read(const QString& engine) {
  std::string secret, error;
  if (!keyring::Read(engine.toStdString(), secret, error)) fail(QString::fromStdString(error));
  return QString::fromStdString(secret);
}

QString KeyringKeyStore::description() const { return QStringLiteral("desktop keyring"); }

namespace {
APIKeyStore* testStore = nullptr;
}

// A store set by a test takes precedence on every call, even after the automatic choice has been
// made.
APIKeyStore& apiKeyStore() {
  if (testStore) return *testStore;
  // Initialised once on first use, so the keyring check runs only then; the backend stays fixed
  // for the process and keys stored in one backend are never looked up in the other.
  static std::unique_ptr<APIKeyStore> store = []() -> std::unique_ptr<APIKeyStore> {
    if (keyring::Available()) return std::make_unique<KeyringKeyStore>();
    return std::make_unique<SealedFileKeyStore>(SealedFileKeyStore::defaultKeyFile(),
                                                SealedFileKeyStore::defaultSecretFile());
  }();
  return *store;
}

// Only the pointer is kept; the caller keeps ownership and the object must outlive its use until
// this is reset to null.
void setAPIKeyStoreForTest(APIKeyStore* store) { testStore = store; }

}  // namespace vx
