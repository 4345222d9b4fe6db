/*
 * Runs a small HTTP server on the loopback address for tests. The constructor listens on a free
 * port and passes each accepted socket to serve. serve gathers bytes until the header block and
 * the Content-Length body are complete, stores the parsed request in requests, then writes the
 * reply from answer and disconnects. waitForRequest runs the event loop until requests grows, and
 * RefusedPort yields a port that nothing listens on.
 */
#include "FakeServer.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <memory>

namespace vx::test {

FakeServer::FakeServer(QTcpServer* server) : server_(server ? server : new QTcpServer) {
  server_->setParent(this);
  // Port 0 lets the system choose a free port, which port() reads back afterwards.
  server_->listen(QHostAddress::LocalHost, 0);
  const auto take = [this] {
    while (QTcpSocket* s = server_->nextPendingConnection()) serve(s);
  };
  connect(server_, &QTcpServer::newConnection, this, take);
  // A TLS server hands its sockets over only after the handshake.
  connect(server_, &QTcpServer::pendingConnectionAvailable, this, take);
}

QByteArray FakeServer::base() const { return "http://127.0.0.1:" + QByteArray::number(port()); }

void FakeServer::waitForRequest() {
  // Waits for one more request than were already recorded; if none ever arrives, the loop never
  // returns.
  const size_t before = requests.size();
  while (requests.size() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void FakeServer::serve(QTcpSocket* socket) {
  socket->setParent(this);
  // The buffer is shared by the lambda's copies, so bytes from several readyRead calls add up for
  // this socket.
  auto buffer = std::make_shared<QByteArray>();
  const auto read = [this, socket, buffer] {
    *buffer += socket->readAll();
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    if (end < 0) return;
    RecordedRequest r;
    const QList<QByteArray> lines = buffer->left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon > 0)
        r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = r.headers.value("content-length", "0").toLongLong();
    // Waits for the whole body. For example, a header ending at 40 with Content-Length 5 needs 49
    // bytes.
    if (buffer->size() < end + 4 + length) return;
    r.body = buffer->mid(end + 4, length);
    buffer->clear();
    requests.push_back(r);
    const CannedAnswer a = answer(r);
    // A negative status records the request but sends nothing, so the client keeps waiting.
    if (a.status < 0) return;
    socket->write("HTTP/1.1 " + QByteArray::number(a.status) +
                  " X\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body);
    socket->disconnectFromHost();
  };
  connect(socket, &QTcpSocket::readyRead, this, read);
  // A TLS socket may hand over data that arrived with the handshake.
  if (socket->bytesAvailable() > 0) read();
}

quint16 RefusedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  // The port was free a moment ago, and nothing listens on it once the probe closes.
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace vx::test
