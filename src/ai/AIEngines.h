#pragma once
// One request and one answer type for every generative-AI service, with an
// adapter per service over the program's HTTP client.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

#include "platform/HttpClient.h"

namespace vx {

// Engine names in the order of the engine numbers 0 to 6.
const QStringList& AIEngineNames();
inline constexpr int LocalEngineNumber = 6;
extern const QString LocalEngineName;  // "Ollama"
extern const QString PlainTextRule;    // the last line of every system role

struct AIRequest {
  QString engine;
  QString key;
  QString model;
  double temperature = 0.7;
  QString systemRole;
  QString prompt;
  QString data;
  int timeoutMs = 90000;
};

struct AIAnswer {
  QStringList lines;
  int promptTokens = 0;
  int completionTokens = 0;
  int totalTokens = 0;
  QString serviceModel;
  int status = 0;
  QString rawText;  // the body as received, the key masked
  QString error;    // why status is 0
};

// Host (and port) of the local server: "127.0.0.1:11434", or "Ollama_host" when set.
struct LocalServerAddress {
  QString host = QStringLiteral("127.0.0.1");
  int port = 11434;
};
LocalServerAddress LocalServerFromEnvironment();
bool IsLoopbackHost(const QString& host);

// Which outside state the adapters consult; the shell fills these in.
struct AIEnvironment {
  std::function<bool()> internetDisabled = [] { return false; };
  // Asked once per run before documents go to a local server on another computer.
  std::function<bool(const QString& host)> allowRemoteLocalServer = [](const QString&) {
    return false;
  };
  LocalServerAddress localServer;
};
AIEnvironment& aiEnvironment();

// Test hook: points an engine at a loopback address (anything else is refused).
bool SetAIBaseAddressForTest(const QString& engine, const QUrl& base);
void ResetAIBaseAddresses();

// The HTTP request for a query, and its policy; throws for an unknown engine.
HttpRequest BuildAIRequest(const AIRequest& request);
HttpPolicy AIPolicy(const AIRequest& request);
// The answer read from the HTTP response; `key` is masked in the raw text.
AIAnswer ReadAIAnswer(const QString& engine, const HttpResponse& response, const QString& key);

// One query on a worker thread; `finished` arrives on the creating thread.
class AIQuery : public QObject {
  Q_OBJECT
 public:
  explicit AIQuery(QObject* parent = nullptr);
  ~AIQuery() override;
  // False (and no signal) when the query may not go out; `error` says why.
  bool start(const AIRequest& request, QString* error = nullptr);
  void cancel();
  AIAnswer wait();

 Q_SIGNALS:
  void finished(const vx::AIAnswer& answer);

 private:
  std::unique_ptr<HttpCall> call_;
  AIAnswer answer_;
  bool done_ = false;
};

}  // namespace vx
