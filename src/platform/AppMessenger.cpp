/*
 * Carries messages between programs of the same user over local sockets kept in one bus folder.
 * twInitialize checks the folder, listens on a randomly chosen handle, starts the heartbeat
 * monitor timer and the Worker thread when enabled, and broadcasts a subscription. Outgoing frames
 * are either posted without waiting or delivered with a wait for one acknowledgement byte per
 * frame. Incoming bytes are buffered per connection, split into frames by takeMessengerFrame and
 * routed by dispatch to the signals. peers_ is guarded by peersMutex_, and knownPeers_ decides
 * which senders may ask the program to quit.
 */
#include "platform/AppMessenger.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/AnsiCodec.h"

namespace vx {
namespace {

// The first four bytes of every frame; a buffer that differs from them at any position already
// received is refused.
constexpr char kMagic[] = "TWAM";
// A receiver writes this one byte back after dispatching each frame, and deliver expects exactly
// one per frame it sent.
constexpr char kAck = 6;
constexpr int kConnectMs = 1000;
// Bounds both the wait for acknowledgements and each single wait for written bytes.
constexpr int kAckMs = 2000;

// Passes exactly the AppMessage values 1 to 6 and 74, so the message byte is cast to AppMessage
// only after this check.
bool knownMessage(quint8 m) { return (m >= 1 && m <= 6) || m == 74; }

QString socketPath(const QString& folder, quint64 handle) {
  return folder + QLatin1Char('/') + QString::number(handle);
}

// lstat judges a symbolic link itself, not its target, so only files the current user owns are
// ever removed.
bool ownedByUser(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::getuid();
}

// Writes a frame to one peer without waiting for its answer. A socket file
// nobody listens on any more is removed (ours only).
bool postTo(const QString& path, const QByteArray& frame) {
  // Returns true only when every byte is written, with each wait bounded by kAckMs.
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kConnectMs)) {
    // A refused connection means the socket file exists but nobody is listening on it, so the
    // stale file is removed.
    if (socket.error() == QLocalSocket::ConnectionRefusedError && ownedByUser(path))
      QFile::remove(path);
    return false;
  }
  socket.write(frame);
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(kAckMs)) break;
  const bool ok = socket.bytesToWrite() == 0;
  socket.disconnectFromServer();
  return ok;
}

// Posts to every socket of the bus folder but the sender's own.
bool postToAll(const QString& folder, quint64 ownHandle, const QByteArray& frame) {
  // Only entries whose names parse as unsigned numbers count as peers. The result is true even if
  // every post fails.
  if (folder.isEmpty()) return false;
  const QString own = QString::number(ownHandle);
  // QDir::System is needed for socket files to be listed, since they are not regular files.
  const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden);
  for (const QString& name : names) {
    bool number = false;
    name.toULongLong(&number);
    if (!number || name == own) continue;
    postTo(folder + QLatin1Char('/') + name, frame);
  }
  return true;
}

// A monotonic clock, so heartbeat ages do not jump when the wall clock is changed.
quint64 steadyMs() {
  return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count());
}

QByteArray frameOf(AppMessage message, quint64 sender, qint64 lParam) {
  MessengerFrame f;
  f.message = message;
  f.sender = sender;
  f.lParam = lParam;
  return encodeMessengerFrame(f);
}

}  // namespace

// Bytes 6 and 7 keep the zero fill, which takeMessengerFrame requires. The count is the payload
// size truncated to 32 bits, so senders check the size first.
QByteArray encodeMessengerFrame(const MessengerFrame& frame) {
  QByteArray out(kMessengerHeaderSize, '\0');
  char* p = out.data();
  std::memcpy(p, kMagic, 4);
  p[4] = 1;
  p[5] = char(frame.message);
  qToLittleEndian<quint64>(frame.sender, p + 8);
  qToLittleEndian<qint64>(frame.lParam, p + 16);
  qToLittleEndian<quint32>(frame.kind, p + 24);
  qToLittleEndian<quint32>(quint32(frame.bytes.size()), p + 28);
  out += frame.bytes;
  return out;
}

// For example, a three-byte buffer that matches the first three magic bytes waits for more, while
// one whose third byte differs is reported as malformed at once.
std::optional<MessengerFrame> takeMessengerFrame(QByteArray& buffer, bool& malformed) {
  malformed = false;
  const char* p = buffer.constData();
  const qsizetype n = buffer.size();
  // Refuse as early as the bytes allow, so garbage never piles up.
  for (qsizetype i = 0; i < std::min<qsizetype>(n, 4); ++i)
    if (p[i] != kMagic[i]) return malformed = true, std::nullopt;
  if (n > 4 && p[4] != 1) return malformed = true, std::nullopt;
  if (n > 5 && !knownMessage(quint8(p[5]))) return malformed = true, std::nullopt;
  if (n > 7 && (p[6] != 0 || p[7] != 0)) return malformed = true, std::nullopt;
  // A full header is needed before any field is read.
  if (n < kMessengerHeaderSize) return std::nullopt;
  MessengerFrame f;
  f.message = AppMessage(quint8(p[5]));
  f.sender = qFromLittleEndian<quint64>(p + 8);
  f.lParam = qFromLittleEndian<qint64>(p + 16);
  f.kind = qFromLittleEndian<quint32>(p + 24);
  const quint32 count = qFromLittleEndian<quint32>(p + 28);
  // The cap is checked before the payload arrives, so a receiver never waits to buffer more than
  // that.
  if (count > kMessengerMaxBytes) return malformed = true, std::nullopt;
  // Only CopyData may carry a kind or bytes.
  if (f.message != AppMessage::CopyData && (count != 0 || f.kind != 0))
    return malformed = true, std::nullopt;
  if (n < kMessengerHeaderSize + qsizetype(count)) return std::nullopt;
  f.bytes = buffer.mid(kMessengerHeaderSize, count);
  // Exactly one frame is removed, and any frames after it stay for the next call.
  buffer.remove(0, kMessengerHeaderSize + count);
  return f;
}

// ---- heartbeat thread ------------------------------------------------------

// Beats from its own thread with its own sockets, so that a busy main thread
// does not make the program look dead.
class TtwAppMessenger::Worker {
 public:
  // The settings are copied into the thread. Because the stamp is taken at construction, the first
  // beat comes one interval after the Worker is created.
  Worker(QString folder, quint64 handle, qint64 id, quint16 interval, quint16 sleepMs,
         MessengerClock clock)
      // The first stamp is taken here, not when the thread gets going.
      : thread_([=, this, stamp = clock()]() mutable {
          const QByteArray frame = frameOf(AppMessage::Heartbeat, handle, id);
          std::unique_lock lock(mutex_);
          while (!stop_) {
            const quint64 now = clock();
            // With an interval of 1000 and a sleep of 100, the thread wakes about every 100 ms and
            // posts once more than 1000 ms have passed, so beats come roughly every 1000 to 1100
            // ms.
            if (quint32(now - stamp) > interval) {
              // The lock is released while posting, which can take up to kConnectMs per peer, so
              // the destructor can set stop_ without waiting for the posts.
              lock.unlock();
              postToAll(folder, handle, frame);
              lock.lock();
              stamp = now;
            }
            // The predicate sees a stop set while the lock was released, so the thread does not
            // sleep through a notify it missed.
            wake_.wait_for(lock, std::chrono::milliseconds(sleepMs), [this] { return stop_; });
          }
        }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: starts after the fields above exist
};

// ---- messenger -------------------------------------------------------------

TtwAppMessenger::TtwAppMessenger(QObject* parent) : TtwAppMessenger(Options{}, parent) {}

// The default quit is queued, so it runs from the event loop after dispatch has returned.
TtwAppMessenger::TtwAppMessenger(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  if (!options_.clock) options_.clock = steadyMs;
  quit_ = [] {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
  };
}

// The server is closed first so that no frame is dispatched during teardown, and the worker is
// joined before the final Unsubscribe. A silent or never-initialized messenger does not announce
// its leaving.
TtwAppMessenger::~TtwAppMessenger() {
  if (server_) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  if (monitor_) {
    monitor_->stop();
    QMutexLocker lock(&peersMutex_);
    peers_.clear();
  }
  worker_.reset();
  if (initialized_ && !silent_)
    postToAll(busFolder_, handle_, frameOf(AppMessage::Unsubscribe, handle_, Id));
}

quint64 TtwAppMessenger::now() const { return options_.clock(); }

// Settings the heartbeat thread and the monitor copy are fixed once running.
void TtwAppMessenger::setHeartbeatInterval(quint16 ms) {
  // Each of these setters is ignored once twInitialize has run.
  if (!initialized_) heartbeatInterval_ = ms;
}
void TtwAppMessenger::setHeartbeatMonitorInterval(quint16 ms) {
  if (!initialized_) monitorInterval_ = ms;
}
void TtwAppMessenger::setHeartbeatMonitorOn(bool on) {
  if (!initialized_) monitorOn_ = on;
}
void TtwAppMessenger::setHeartbeatOn(bool on) {
  if (!initialized_) heartbeatOn_ = on;
}
void TtwAppMessenger::setSubscribe(bool on) {
  if (!initialized_) subscribe_ = on;
}
void TtwAppMessenger::setThreadInterval(quint16 ms) {
  if (!initialized_) threadInterval_ = ms;
}

QList<qint64> TtwAppMessenger::Peers() const {
  QMutexLocker lock(&peersMutex_);
  QList<qint64> out;
  for (const auto& [id, stamp] : peers_) out << id;
  return out;
}

// mkdir's result is ignored because lstat then checks the folder itself: it must be a real
// directory, owned by the user, with no group or other permission bits. Mode 0750 gives 0750 & 077
// = 050, so such a folder is refused.
bool TtwAppMessenger::prepareBus() {
  busFolder_ = options_.busFolder;
  if (busFolder_.isEmpty()) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    busFolder_ = runtime + QStringLiteral("/tarnwick-messenger");
  }
  const QByteArray path = QFile::encodeName(busFolder_);
  ::mkdir(path.constData(), 0700);  // an existing folder is checked below
  struct stat st;
  QString fault;
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
    fault = tr("it cannot be created");
  else if (st.st_uid != ::getuid())
    fault = tr("it belongs to another user");
  else if (st.st_mode & 077)
    fault = tr("other users may enter it");
  if (fault.isEmpty()) return true;
  error_ = tr("The messenger stays silent: the folder %1 cannot be used, %2.")
               .arg(QDir::toNativeSeparators(busFolder_), fault);
  return false;
}

void TtwAppMessenger::twInitialize() {
  if (initialized_) return;
  // A plug-in host turns heartbeats off even if they were enabled.
  if (options_.hostedInPlugin) heartbeatOn_ = false;
  if (!prepareBus()) {
    // A silent messenger still counts as initialized, so later sends return false and twInitialize
    // does not retry.
    silent_ = true;
    monitorOn_ = false;
    initialized_ = true;
    return;
  }
  if (Listen) {
    if (monitorOn_) {
      monitor_ = new QTimer(this);
      monitor_->setInterval(monitorInterval_);
      connect(monitor_, &QTimer::timeout, this, &TtwAppMessenger::CheckHeartbeatTimeouts);
      monitor_->start();
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Up to 8 random handles are tried, each below 2^63. Zero is skipped because it means "not
    // listening", and a handle whose socket file already exists is skipped too.
    for (int attempt = 0; attempt < 8 && !handle_; ++attempt) {
      const quint64 h = QRandomGenerator::system()->generate64() & 0x7fffffffffffffffULL;
      if (h == 0 || QFile::exists(socketPath(busFolder_, h))) continue;
      if (server_->listen(socketPath(busFolder_, h))) handle_ = h;
    }
    // When every attempt fails, the handle stays 0; broadcasts and heartbeats still go out, with
    // sender 0.
    if (!handle_) {
      error_ = tr("The messenger cannot listen: %1").arg(server_->errorString());
      delete server_;
      server_ = nullptr;
    } else {
      connect(server_, &QLocalServer::newConnection, this, &TtwAppMessenger::onNewConnection);
    }
  } else {
    monitorOn_ = false;
  }
  if (subscribe_) broadcast(AppMessage::Subscribe, Id);
  if (heartbeatOn_)
    worker_ = std::make_unique<Worker>(busFolder_, handle_, Id, heartbeatInterval_, threadInterval_,
                                       options_.clock);
  initialized_ = true;
}

void TtwAppMessenger::broadcast(AppMessage message, qint64 lParam) {
  if (silent_ || busFolder_.isEmpty()) return;
  postToAll(busFolder_, handle_, frameOf(message, handle_, lParam));
}

// Handle 0 is refused. For a Heartbeat frame joined to a Terminate frame, the count below comes to
// 2, so two acknowledgement bytes are awaited.
bool TtwAppMessenger::deliver(quint64 handle, const QByteArray& frame, bool waitForAck) {
  if (silent_ || busFolder_.isEmpty() || handle == 0) return false;
  const QString path = socketPath(busFolder_, handle);
  if (!waitForAck) return postTo(path, frame);
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kConnectMs)) {
    if (socket.error() == QLocalSocket::ConnectionRefusedError && ownedByUser(path))
      QFile::remove(path);
    return false;
  }
  // Count the frames, each is acknowledged once handled.
  int frames = 0;
  QByteArray rest = frame;
  bool bad = false;
  while (takeMessengerFrame(rest, bad)) ++frames;
  socket.write(frame);
  // The receiver may live in this thread (a plug-in's messenger): keep its
  // events going, but not the user's input.
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
  connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
  connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(kAckMs);
  // Each readyRead, disconnect or timeout ends one run of the loop, so the condition is checked
  // again until enough bytes arrive, time runs out or the peer goes away.
  while (socket.bytesAvailable() < frames && timer.isActive() &&
         socket.state() == QLocalSocket::ConnectedState)
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  const bool ok =
      socket.bytesAvailable() >= frames && socket.read(frames) == QByteArray(frames, kAck);
  socket.disconnectFromServer();
  return ok;
}

// True means the broadcast was attempted, not that any peer received it.
bool TtwAppMessenger::twBroadcastMessage(qint64 aMessage) {
  if (silent_ || !initialized_) return false;
  broadcast(AppMessage::Message, aMessage);
  return true;
}
bool TtwAppMessenger::twPostMessage(quint64 aHandle, qint64 aMessage) {
  return deliver(aHandle, frameOf(AppMessage::Message, handle_, aMessage), false);
}
bool TtwAppMessenger::twSendMessage(quint64 aHandle, qint64 aMessage) {
  return deliver(aHandle, frameOf(AppMessage::Message, handle_, aMessage), true);
}
bool TtwAppMessenger::twSendSubscriptionRequest() {
  if (silent_ || !initialized_) return false;
  broadcast(AppMessage::Resubscribe, 0);
  return true;
}

// The size is checked before encoding because the frame stores the count in 32 bits and receivers
// refuse anything above the cap.
bool TtwAppMessenger::sendCopyData(quint64 aHandle, quint32 kind, const QByteArray& bytes) {
  if (quint64(bytes.size()) > kMessengerMaxBytes) return false;
  MessengerFrame f;
  f.message = AppMessage::CopyData;
  f.sender = handle_;
  f.kind = kind;
  f.bytes = bytes;
  return deliver(aHandle, encodeMessengerFrame(f), true);
}

// Wide text is sent as UTF-16LE code units followed by two zero bytes: "ab" becomes 61 00 62 00 00
// 00. Eight-bit text is Windows-1252 followed by one zero byte.
bool TtwAppMessenger::sendText(quint64 handle, quint32 kind, const QString& text, bool eightBit) {
  QByteArray bytes;
  if (eightBit) {
    bytes = toAnsi(text);
    bytes.append('\0');
  } else {
    bytes.resize((text.size() + 1) * 2);
    for (qsizetype i = 0; i < text.size(); ++i)
      qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    qToLittleEndian<quint16>(0, bytes.data() + 2 * text.size());
  }
  return sendCopyData(handle, kind, bytes);
}

// Kinds 0, 3 and 5 carry wide text, 1, 4 and 6 eight-bit text, and 2 raw bytes; dispatchCopyData
// maps the same numbers back.
bool TtwAppMessenger::twSendError(quint64 h, const QString& m) { return sendText(h, 0, m, false); }
bool TtwAppMessenger::twSendErrorA(quint64 h, const QString& m) { return sendText(h, 1, m, true); }
bool TtwAppMessenger::twSendRecord(quint64 h, const QByteArray& m) { return sendCopyData(h, 2, m); }
bool TtwAppMessenger::twSendString(quint64 h, const QString& m) { return sendText(h, 3, m, false); }
bool TtwAppMessenger::twSendStringA(quint64 h, const QString& m) { return sendText(h, 4, m, true); }
bool TtwAppMessenger::twSendUpdate(quint64 h, const QString& m) { return sendText(h, 5, m, false); }
bool TtwAppMessenger::twSendUpdateA(quint64 h, const QString& m) { return sendText(h, 6, m, true); }

void TtwAppMessenger::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // Each connection gets its own buffer, which lives as long as its readyRead handler.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
      // The pointer clears if the socket is destroyed while a frame is being dispatched, which
      // ends the loop.
      QPointer<QLocalSocket> alive(socket);
      *buffer += socket->readAll();
      while (alive) {
        bool malformed = false;
        const auto frame = takeMessengerFrame(*buffer, malformed);
        // After a malformed frame the rest of the stream cannot be framed, so the buffer is
        // dropped and the connection aborted without an acknowledgement.
        if (malformed) {
          buffer->clear();
          socket->abort();
          return;
        }
        if (!frame) return;
        dispatch(*frame);
        // One acknowledgement byte per dispatched frame matches the count deliver waits for.
        if (alive && socket->state() == QLocalSocket::ConnectedState) socket->write(&kAck, 1);
      }
    });
    // Bytes that arrived before the handler was connected would otherwise wait for another
    // readyRead.
    if (socket->bytesAvailable() > 0) Q_EMIT socket->readyRead();
  }
}

// The key is the peer's Id taken from the heartbeat's parameter, not its handle.
void TtwAppMessenger::stampPeer(qint64 id) {
  QMutexLocker lock(&peersMutex_);
  peers_[id] = now();
}

void TtwAppMessenger::dispatch(const MessengerFrame& f) {
  // Our own broadcasts come back through the folder.
  if (f.sender != 0 && f.sender == handle_) return;
  switch (f.message) {
    case AppMessage::Message:
      Q_EMIT OnReceiveMessage(f.lParam, f.sender);
      break;
    case AppMessage::Heartbeat:
      // The handle-to-Id pair recorded here is what a later Terminate from this sender is checked
      // against.
      if (f.sender) knownPeers_[f.sender] = f.lParam;
      if (monitorOn_) stampPeer(f.lParam);
      Q_EMIT OnHeartbeat(f.lParam);
      break;
    case AppMessage::Subscribe:
      if (f.sender) knownPeers_[f.sender] = f.lParam;
      // Both frames go in one acknowledged delivery, and the newcomer's subscription is not
      // reported through OnSubscribe.
      if (Singleton && f.lParam == Id) {
        // A heartbeat first, so that the newcomer knows who asks it to quit.
        deliver(f.sender,
                frameOf(AppMessage::Heartbeat, handle_, Id) +
                    frameOf(AppMessage::Terminate, handle_, 0),
                true);
      } else {
        Q_EMIT OnSubscribe(f.lParam, f.sender);
      }
      break;
    case AppMessage::Resubscribe:
      // A request to resubscribe is answered only by messengers that subscribe themselves.
      if (subscribe_) broadcast(AppMessage::Subscribe, Id);
      break;
    case AppMessage::Terminate: {
      // Only a known copy of this same program may ask it to quit.
      const auto known = knownPeers_.find(f.sender);
      if (f.sender == 0 || known == knownPeers_.end() || known->second != Id) break;
      bool terminate = true;
      // A directly connected handler may clear the flag, and the program quits only if it stays
      // set and a quit handler exists.
      Q_EMIT OnTerminate(terminate);
      if (terminate && quit_) quit_();
      break;
    }
    case AppMessage::Unsubscribe:
      if (monitorOn_) {
        QMutexLocker lock(&peersMutex_);
        peers_.erase(f.lParam);
      }
      // After this, a Terminate from that handle is ignored.
      knownPeers_.erase(f.sender);
      Q_EMIT OnUnsubscribe(f.lParam, f.sender);
      break;
    case AppMessage::CopyData:
      dispatchCopyData(f);
      break;
  }
}

// Texts without their terminator are dropped, and kinds above 6 are ignored. Eight-bit "a\0b\0"
// yields "a", because the text ends at the first zero.
void TtwAppMessenger::dispatchCopyData(const MessengerFrame& f) {
  const QByteArray& b = f.bytes;
  if (f.kind == 2) {
    Q_EMIT OnReceiveRecord(b, f.sender);
    return;
  }
  if (f.kind > 6) return;
  const bool eightBit = f.kind == 1 || f.kind == 4 || f.kind == 6;
  QString text;
  // Texts must carry their terminator; they end at the first one.
  if (eightBit) {
    if (b.isEmpty() || b.back() != '\0') return;
    text = fromAnsi(b.constData(), qsizetype(std::strlen(b.constData())));
  } else {
    // The size must be even and end in a zero code unit; a 5-byte payload is dropped.
    if (b.size() < 2 || b.size() % 2 || b.at(b.size() - 1) || b.at(b.size() - 2)) return;
    for (qsizetype i = 0; i + 1 < b.size(); i += 2) {
      const quint16 unit = qFromLittleEndian<quint16>(b.constData() + i);
      if (unit == 0) break;
      text.append(QChar(unit));
    }
  }
  switch (f.kind) {
    case 0:
      Q_EMIT OnError(text, f.sender);
      break;
    case 1:
      Q_EMIT OnErrorA(text, f.sender);
      break;
    case 3:
      Q_EMIT OnReceiveString(text, f.sender);
      break;
    case 4:
      Q_EMIT OnReceiveStringA(text, f.sender);
      break;
    case 5:
      Q_EMIT OnUpdate(text, f.sender);
      break;
    case 6:
      Q_EMIT OnUpdateA(text, f.sender);
      break;
  }
}

void TtwAppMessenger::CheckHeartbeatTimeouts() {
  QList<qint64> dropped;
  {
    QMutexLocker lock(&peersMutex_);
    const quint64 t = now();
    // erase returns the entry after the one removed, so decrementing from it continues with the
    // earlier entries.
    for (auto it = peers_.end(); it != peers_.begin();) {
      --it;
      // With a threshold of 2000, a peer last stamped at 10000 is dropped at 12001, since 2001 >
      // 2000.
      if (quint32(t - it->second) > HeartbeatTimeoutThreshold) {
        dropped << it->first;
        it = peers_.erase(it);
      }
    }
  }
  // Handlers run outside the lock.
  for (qint64 id : dropped) Q_EMIT OnHeartbeatTimeout(id);
}

}  // namespace vx
