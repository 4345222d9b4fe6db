#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network tests: it records each
// request and answers from `answer`; a negative status leaves the client waiting.
#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <functional>
#include <vector>

namespace vx::test {

struct RecordedRequest {
  QByteArray method, path, body;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
};

struct CannedAnswer {
  int status = 200;
  QByteArray body;
};

class FakeServer : public QObject {
 public:
  // Takes an unlistened server (a QSslServer for TLS); null makes a plain one.
  explicit FakeServer(QTcpServer* server = nullptr);
  quint16 port() const { return server_->serverPort(); }
  QByteArray base() const;  // "http://127.0.0.1:<port>"
  std::vector<RecordedRequest> requests;
  std::function<CannedAnswer(const RecordedRequest&)> answer = [](const RecordedRequest&) {
    return CannedAnswer{200, "{}"};
  };
  // Runs the event loop until a request has arrived.
  void waitForRequest();

 private:
  void serve(QTcpSocket* socket);
  QTcpServer* server_;
};

// A port on 127.0.0.1 that refuses connections.
quint16 RefusedPort();

}  // namespace vx::test
