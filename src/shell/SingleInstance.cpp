/*
 * Keeps one primary copy per name by means of a lock file and a local socket in the same folder.
 * acquire takes the lock and, once it holds it, listens on the socket. A copy that fails to get
 * the lock calls handOver to send its arguments, and the primary emits argumentsReceived. A
 * message is a QDataStream of a marker word followed by a string list, read as a transaction so
 * that a partial message waits for more bytes.
 */
#include "shell/SingleInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace vx {
namespace {

constexpr quint32 kMagic = 0x56584C31;  // "VXL1"
// A command line is small; anything larger is not ours.
constexpr qint64 kMaxMessage = 1 << 20;

QString runtimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // Falls back to the temp folder where the platform gives no runtime location; mkpath makes sure
  // the folder exists.
  if (folder.isEmpty()) folder = QDir::tempPath();
  QDir().mkpath(folder);
  return folder;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder, QObject* parent)
    : QObject(parent), name_(name), folder_(folder) {}

SingleInstance::~SingleInstance() { release(); }

QString SingleInstance::folder() const { return folder_.isEmpty() ? runtimeFolder() : folder_; }
QString SingleInstance::lockFilePath() const { return folder() + '/' + name_ + ".lock"; }
QString SingleInstance::serverPath() const { return folder() + '/' + name_ + ".socket"; }

bool SingleInstance::acquire() {
  // A second call on the primary changes nothing.
  if (primary_) return true;
  lock_ = std::make_unique<QLockFile>(lockFilePath());
  // A lock left by a copy that no longer runs is taken over (QLockFile checks
  // the process); a live copy's lock never goes stale by age.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    // Only LockFailedError means another copy holds the lock. Any other error leaves this copy
    // primary without a lock or a server.
    const bool heldByOther = lock_->error() == QLockFile::LockFailedError;
    lock_.reset();
    if (heldByOther) return false;
    primary_ = true;  // no lock to be had: run, but unguarded
    return true;
  }
  primary_ = true;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString path = serverPath();
  QLocalServer::removeServer(path);  // we hold the lock: a socket there is stale
  // If listening fails, the copy still counts as primary but cannot receive handed-over arguments.
  if (server_->listen(path))
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  return true;
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Anything buffered beyond the cap aborts the connection before parsing.
      if (socket->bytesAvailable() > kMaxMessage) {
        socket->abort();
        return;
      }
      QDataStream in(socket);
      in.setVersion(QDataStream::Qt_6_0);
      in.startTransaction();
      quint32 magic = 0;
      QStringList arguments;
      in >> magic >> arguments;
      // An incomplete message rolls the stream back, so the next readyRead starts again from the
      // same bytes.
      if (!in.commitTransaction()) return;  // wait for the rest
      socket->disconnectFromServer();
      // A message with the wrong marker is dropped without a signal.
      if (magic == kMagic) Q_EMIT argumentsReceived(arguments);
    });
  }
}

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(serverPath());
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // Must match the reader's stream version so both ends encode the list the same way.
  out.setVersion(QDataStream::Qt_6_0);
  out << kMagic << arguments;
  socket.write(bytes);
  // Counts as sent when the write finished within the timeout or nothing is left in the buffer.
  const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return sent;
}

// Each part is skipped once it has been released, so a second call, as the destructor makes after
// an explicit release, has no effect.
void SingleInstance::release() {
  if (server_) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  if (lock_) {
    lock_->unlock();
    lock_.reset();
  }
  primary_ = false;
}

}  // namespace vx
