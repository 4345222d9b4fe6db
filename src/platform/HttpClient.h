#pragma once
// The program's one HTTP client, over libcurl. Each caller brings its own
// policy; every request and every redirect hop is checked against it.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <memory>

class QThread;

namespace vx {

struct HttpPolicy {
  QStringList schemes{QStringLiteral("https")};  // lower case
  QStringList hosts;                             // empty: any host
  qint64 maxBytes = 16 * 1024 * 1024;            // answer size cap
  int maxRedirects = 0;
  int connectTimeoutMs = 10000;
  int timeoutMs = 90000;  // whole transfer
  // Extra CA bundle; empty means the system store. Only tests name one.
  QString caFile;
};

struct HttpRequest {
  QByteArray method = "GET";
  QUrl url;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
};

struct HttpResponse {
  int status = 0;  // 0: no answer (refused, time-out, TLS failure, policy, cancel)
  QByteArray body;
  QString error;  // why status is 0, or empty
  bool cancelled = false;
};

// Whether `url` may be fetched under `policy` (scheme and host).
bool HttpAllowed(const QUrl& url, const HttpPolicy& policy, QString* why = nullptr);

// Runs one request on the calling thread; `cancel` is polled during the transfer.
HttpResponse HttpPerform(const HttpRequest& request, const HttpPolicy& policy,
                         const std::atomic<bool>* cancel = nullptr);

// One request on a worker thread; `finished` arrives on the thread that created the call.
class HttpCall : public QObject {
  Q_OBJECT
 public:
  HttpCall(HttpRequest request, HttpPolicy policy, QObject* parent = nullptr);
  ~HttpCall() override;
  void start();
  void cancel() { cancel_ = true; }
  bool isRunning() const { return running_; }
  // Starts the call and waits for it, keeping this thread's events flowing.
  HttpResponse wait();

 Q_SIGNALS:
  void finished(const vx::HttpResponse& response);

 private:
  HttpRequest request_;
  HttpPolicy policy_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
  bool done_ = false;
  HttpResponse response_;
  QThread* thread_ = nullptr;
};

}  // namespace vx
