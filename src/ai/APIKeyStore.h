#pragma once
// Where API keys live: the desktop keyring when one answers, else a sealed
// file whose secret sits in another folder. Keys never appear in clear on disk.
#include <QString>

namespace vx {

class APIKeyStore {
 public:
  virtual ~APIKeyStore() = default;
  // Both throw std::runtime_error with a readable reason.
  virtual void store(const QString& engine, const QString& key) = 0;
  virtual QString read(const QString& engine) = 0;  // empty: no key
  virtual QString description() const = 0;
};

// Keys sealed with libsodium secretbox in `keyFile`, under a random 32-byte
// secret kept in `secretFile`. Both files mode 0600.
class SealedFileKeyStore : public APIKeyStore {
 public:
  SealedFileKeyStore(QString keyFile, QString secretFile);
  void store(const QString& engine, const QString& key) override;
  QString read(const QString& engine) override;
  QString description() const override;
  // Per-user config folder for the keys, per-user data folder for the secret.
  static QString defaultKeyFile();
  static QString defaultSecretFile();

 private:
  QString keyFile_, secretFile_;
};

class KeyringKeyStore : public APIKeyStore {
 public:
  void store(const QString& engine, const QString& key) override;
  QString read(const QString& engine) override;
  QString description() const override;
};

// The store of this run: the keyring when it answers, else the sealed file.
APIKeyStore& apiKeyStore();
// Tests put their own store in place; null goes back to the automatic choice.
void setAPIKeyStoreForTest(APIKeyStore* store);

}  // namespace vx
