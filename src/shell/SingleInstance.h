#pragma once
// One running copy per user. The first copy holds a lock file in the user's
// runtime folder and listens on a local socket there (readable by this user
// only); a later copy finds the lock taken, hands its command line over
// through the socket and ends.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;

namespace vx {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `folder`: where the lock and the socket live; empty: the user's runtime folder.
  explicit SingleInstance(const QString& name, const QString& folder = QString(),
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when no other copy runs: this copy then holds the lock and listens.
  // A lock that cannot be made at all (no writable folder) never keeps the
  // program from starting: the copy then runs unguarded.
  bool acquire();
  bool isPrimary() const { return primary_; }
  // Sends a command line to the running copy; false when it cannot be reached.
  bool handOver(const QStringList& arguments, int timeoutMs = 3000) const;
  // Stops listening and frees the lock (also done by the destructor).
  void release();

  QString lockFilePath() const;
  QString serverPath() const;

 Q_SIGNALS:
  // A later copy handed over its command line (entry 0 its program file).
  void argumentsReceived(const QStringList& arguments);

 private:
  void acceptConnections();

  QString folder() const;

  QString name_;
  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  bool primary_ = false;
};

// The instance name of the program.
inline constexpr const char* kProgramInstanceName = "Verbolex";

}  // namespace vx
