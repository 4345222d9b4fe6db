// Throws arbitrary bytes at a listening messenger's socket: the reader must
// close bad connections and never crash, whatever arrives.
#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <cstdint>
#include <memory>

#include "platform/AppMessenger.h"

namespace {

// Builds one messenger on first use and shares it across all fuzz inputs. The statics keep argc,
// argv and the QCoreApplication alive, and the application is created before the messenger.
vx::TtwAppMessenger* messenger() {
  static int argc = 1;
  static char name[] = "fuzz_messenger";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static std::unique_ptr<vx::TtwAppMessenger> m = [] {
    vx::TtwAppMessenger::Options o;
    o.busFolder =
        QDir::tempPath() + "/fuzz-messenger-" + QString::number(QCoreApplication::applicationPid());
    auto p = std::make_unique<vx::TtwAppMessenger>(o);
    p->Id = 1;
    p->Listen = true;
    p->setHeartbeatOn(false);
    p->setQuitHandler([] {});
    // Listens under Id 1 with the heartbeat off and a no-op quit handler.
    p->twInitialize();
    return p;
  }();
  return m.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::TtwAppMessenger* m = messenger();
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  bool malformed = false;
  QByteArray copy = bytes;
  // Feeds the frame parser directly on a copy until it takes no more frames.
  while (vx::takeMessengerFrame(copy, malformed)) {
  }
  QLocalSocket socket;
  // The socket name joins the bus folder and the messenger's handle.
  socket.connectToServer(m->BusFolder() + "/" + QString::number(m->Handle()));
  if (!socket.waitForConnected(1000)) return 0;
  socket.write(bytes);
  socket.flush();
  // Pumps events up to 20 times while connected, so the messenger reads the bytes and can drop the
  // connection.
  for (int i = 0; i < 20 && socket.state() == QLocalSocket::ConnectedState; ++i) {
    QCoreApplication::processEvents();
    socket.waitForReadyRead(1);
  }
  return 0;
}
