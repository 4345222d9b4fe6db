#pragma once
// The maker's messenger between the same user's programs (`TtwAppMessenger`):
// announcements, heartbeats, silent-peer detection, a request to quit sent to
// a second copy, and numbers, texts and records from peers.
//
// Each listening messenger owns a local socket named by its handle in a bus
// folder that only the user may enter; a broadcast goes to every other socket
// there. Frames (little-endian): "TWAM", version 1, message, two reserved
// bytes, sender handle (u64), parameter (i64), copy-data kind (u32), byte
// count (u32), bytes.
#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace vx {

// Message numbers on the wire.
enum class AppMessage : quint8 {
  Message = 1,
  Heartbeat = 2,
  Subscribe = 3,
  Resubscribe = 4,
  Terminate = 5,
  Unsubscribe = 6,
  CopyData = 74,
};

struct MessengerFrame {
  AppMessage message = AppMessage::Message;
  quint64 sender = 0;
  qint64 lParam = 0;
  quint32 kind = 0;
  QByteArray bytes;
};

constexpr int kMessengerHeaderSize = 32;
constexpr quint32 kMessengerMaxBytes = 16u << 20;

QByteArray encodeMessengerFrame(const MessengerFrame& frame);
// Takes one frame off the front of `buffer`. Nothing when more bytes are needed;
// `malformed` is set (and nothing returned) when the bytes are no frame.
std::optional<MessengerFrame> takeMessengerFrame(QByteArray& buffer, bool& malformed);

// Milliseconds of a monotonic clock; tests install their own.
using MessengerClock = std::function<quint64()>;

class TtwAppMessenger : public QObject {
  Q_OBJECT
 public:
  struct Options {
    // A messenger inside a plug-in library sends no heartbeats.
    bool hostedInPlugin = false;
    // Empty: "tarnwick-messenger" in the user's runtime folder.
    QString busFolder;
    MessengerClock clock;
  };

  explicit TtwAppMessenger(QObject* parent = nullptr);
  TtwAppMessenger(Options options, QObject* parent = nullptr);
  ~TtwAppMessenger() override;

  // 0 when not listening.
  quint64 Handle() const { return handle_; }

  quint16 HeartbeatInterval() const { return heartbeatInterval_; }
  void setHeartbeatInterval(quint16 ms);
  quint16 HeartbeatMonitorInterval() const { return monitorInterval_; }
  void setHeartbeatMonitorInterval(quint16 ms);
  bool HeartbeatMonitorOn() const { return monitorOn_; }
  void setHeartbeatMonitorOn(bool on);
  bool HeartbeatOn() const { return heartbeatOn_; }
  void setHeartbeatOn(bool on);
  bool Subscribe() const { return subscribe_; }
  void setSubscribe(bool on);
  quint16 ThreadInterval() const { return threadInterval_; }
  void setThreadInterval(quint16 ms);

  quint16 HeartbeatTimeoutThreshold = 2000;
  qint64 Id = 0;
  bool Listen = false;
  bool Singleton = false;

  bool Initialized() const { return initialized_; }
  // Why the messenger stays silent (a bus folder it may not use); empty when fine.
  QString ErrorText() const { return error_; }
  QString BusFolder() const { return busFolder_; }

  // Ids of the peers heard from, ascending.
  QList<qint64> Peers() const;

  // Runs once; later calls do nothing.
  void twInitialize();

  bool twBroadcastMessage(qint64 aMessage);
  bool twPostMessage(quint64 aHandle, qint64 aMessage);
  bool twSendMessage(quint64 aHandle, qint64 aMessage);
  bool twSendError(quint64 aHandle, const QString& aMessage);
  bool twSendErrorA(quint64 aHandle, const QString& aMessage);
  bool twSendRecord(quint64 aHandle, const QByteArray& aMessage);
  bool twSendString(quint64 aHandle, const QString& aMessage);
  bool twSendStringA(quint64 aHandle, const QString& aMessage);
  bool twSendUpdate(quint64 aHandle, const QString& aMessage);
  bool twSendUpdateA(quint64 aHandle, const QString& aMessage);
  bool twSendSubscriptionRequest();
  // Copy data of any kind (tests send the kinds the methods above do not).
  bool sendCopyData(quint64 aHandle, quint32 kind, const QByteArray& bytes);

  // Drops peers silent longer than the threshold (the monitor timer runs it).
  void CheckHeartbeatTimeouts();

  // How an accepted request to quit ends the program (default: the
  // application's quit, which closes the windows first).
  void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

 Q_SIGNALS:
  void OnReceiveMessage(qint64 aMessage, quint64 aSenderHandle);
  void OnSubscribe(qint64 aMessage, quint64 aSenderHandle);
  void OnUnsubscribe(qint64 aMessage, quint64 aSenderHandle);
  void OnHeartbeat(qint64 id);
  void OnHeartbeatTimeout(qint64 id);
  void OnReceiveRecord(const QByteArray& bytes, quint64 aSenderHandle);
  void OnError(const QString& text, quint64 aSenderHandle);
  void OnErrorA(const QString& text, quint64 aSenderHandle);
  void OnReceiveString(const QString& text, quint64 aSenderHandle);
  void OnReceiveStringA(const QString& text, quint64 aSenderHandle);
  void OnUpdate(const QString& text, quint64 aSenderHandle);
  void OnUpdateA(const QString& text, quint64 aSenderHandle);
  // Connect directly; clearing the flag vetoes the termination.
  void OnTerminate(bool& terminate);

 private:
  class Worker;
  quint64 now() const;
  bool prepareBus();
  void broadcast(AppMessage message, qint64 lParam);
  bool deliver(quint64 handle, const QByteArray& frame, bool waitForAck);
  bool sendText(quint64 handle, quint32 kind, const QString& text, bool eightBit);
  void onNewConnection();
  void onReadyRead(QLocalSocket* socket);
  void dispatch(const MessengerFrame& frame);
  void dispatchCopyData(const MessengerFrame& frame);
  void stampPeer(qint64 id);

  Options options_;
  QString busFolder_;
  QString error_;
  quint64 handle_ = 0;
  quint16 heartbeatInterval_ = 1000;
  quint16 monitorInterval_ = 1000;
  bool monitorOn_ = true;
  bool heartbeatOn_ = true;
  bool subscribe_ = true;
  quint16 threadInterval_ = 100;
  bool initialized_ = false;
  bool silent_ = false;

  mutable QMutex peersMutex_;
  std::map<qint64, quint64> peers_;       // Id → clock of its last heartbeat
  std::map<quint64, qint64> knownPeers_;  // handle → Id, from subscriptions and heartbeats

  QLocalServer* server_ = nullptr;
  QTimer* monitor_ = nullptr;
  std::unique_ptr<Worker> worker_;
  std::function<void()> quit_;
};

}  // namespace vx
