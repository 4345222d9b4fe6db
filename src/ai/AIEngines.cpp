/*
 * Turns one AIRequest into an HTTP request for any of seven engine names, which map onto four wire
 * formats, and turns the response back into an AIAnswer of text lines and token counts. serviceOf
 * resolves an engine to its format and address, taking the local server from the environment and
 * allowing loopback-only test overrides; BuildAIRequest, AIPolicy and ReadAIAnswer all go through
 * it. AIQuery joins these steps: it checks whether the request may go out, runs an HttpCall with
 * the built request and policy, and emits finished with the parsed answer, while wait blocks in an
 * event loop until then.
 */
#include "ai/AIEngines.h"

#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <stdexcept>

namespace vx {

// Must match the local entry in AIEngineNames and in the serviceOf table.
const QString LocalEngineName = QStringLiteral("Ollama");
const QString PlainTextRule =
    QStringLiteral("Write the response in plain text, without Markdown formatting.");

const QStringList& AIEngineNames() {
  // Order is significant: a name's index is its engine number, so Ollama at index 6 matches
  // LocalEngineNumber.
  static const QStringList names{"OpenAI",  "Gemini",   "Claude", "Perplexity",
                                 "Mistral", "DeepSeek", "Ollama"};
  return names;
}

AIEnvironment& aiEnvironment() {
  // Built once on first use, so the local server address is read from the environment only then.
  static AIEnvironment environment{.localServer = LocalServerFromEnvironment()};
  return environment;
}

// Case-insensitive; accepts localhost, ::1 with or without brackets, and any address starting with
// 127.
bool IsLoopbackHost(const QString& host) {
  const QString h = host.toLower();
  return h == QLatin1String("localhost") || h == QLatin1String("::1") ||
         h == QLatin1String("[::1]") || h.startsWith(QLatin1String("127."));
}

LocalServerAddress LocalServerFromEnvironment() {
  LocalServerAddress address;
  const QString value = qEnvironmentVariable("Ollama_host").trimmed();
  if (value.isEmpty()) return address;
  const QUrl url = QUrl::fromUserInput(
      value.contains(QLatin1String("://")) ? value : QStringLiteral("http://") + value);
  if (url.host().isEmpty()) return address;
  address.host = url.host();
  address.port = url.port(11434);
  return address;
}

namespace {

enum class Style { Chat, Gemini, Claude, Local };

struct Service {
  Style style;
  QUrl base;  // the chat path is added per style
};

// Engine overrides set only through SetAIBaseAddressForTest; an override also switches AIPolicy to
// plain http.
QHash<QString, QUrl>& testBases() {
  static QHash<QString, QUrl> bases;
  return bases;
}

Service serviceOf(const QString& engine) {
  static const QHash<QString, Service> services{
      {"OpenAI", {Style::Chat, QUrl("https://api.openai.com/v1/chat/completions")}},
      {"Perplexity", {Style::Chat, QUrl("https://api.perplexity.ai/chat/completions")}},
      {"Mistral", {Style::Chat, QUrl("https://api.mistral.ai/v1/chat/completions")}},
      {"DeepSeek", {Style::Chat, QUrl("https://api.deepseek.com/chat/completions")}},
      {"Gemini", {Style::Gemini, QUrl("https://generativelanguage.googleapis.com/v1beta/models/")}},
      {"Claude", {Style::Claude, QUrl("https://api.anthropic.com/v1/messages")}},
      {"Ollama", {Style::Local, QUrl()}},
  };
  const auto it = services.constFind(engine);
  // Names outside the table throw, so BuildAIRequest, AIPolicy and, for a 200 answer, ReadAIAnswer
  // throw too.
  if (it == services.constEnd())
    throw std::runtime_error(("Unknown AI engine: " + engine).toStdString());
  Service s = *it;
  // The local address is rebuilt on each call from aiEnvironment(), so a changed localServer
  // applies to the next request.
  if (s.style == Style::Local) {
    const LocalServerAddress& a = aiEnvironment().localServer;
    s.base.setScheme(QStringLiteral("http"));
    s.base.setHost(a.host);
    s.base.setPort(a.port);
    s.base.setPath(QStringLiteral("/api/chat"));
  }
  const auto test = testBases().constFind(engine);
  if (test != testBases().constEnd()) {
    // Keep the service's own path under the loopback address.
    const QString path = s.base.path();
    s.base = *test;
    s.base.setPath(path);
  }
  return s;
}

QString systemText(const AIRequest& r) {
  // The plain-text rule is always the last line of the system text, after any system role.
  return r.systemRole.isEmpty() ? PlainTextRule
                                : r.systemRole + QStringLiteral("\r\n") + PlainTextRule;
}

QString userText(const AIRequest& r) {
  // Prompt and data are separated by one blank line; without data the prompt is sent alone.
  return r.data.isEmpty() ? r.prompt : r.prompt + QStringLiteral("\r\n\r\n") + r.data;
}

// Line ends are normalized before splitting; trailing empty lines are dropped but inner ones kept,
// so empty text yields an empty list.
QStringList toLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

bool SetAIBaseAddressForTest(const QString& engine, const QUrl& base) {
  // Refused for unknown engine names and for any host IsLoopbackHost rejects.
  if (!AIEngineNames().contains(engine) || !IsLoopbackHost(base.host())) return false;
  testBases()[engine] = base;
  return true;
}

void ResetAIBaseAddresses() { testBases().clear(); }

HttpRequest BuildAIRequest(const AIRequest& r) {
  const Service s = serviceOf(r.engine);
  HttpRequest h;
  h.method = "POST";
  h.url = s.base;
  h.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  const QString system = systemText(r);
  const QString user = userText(r);
  QJsonObject body;
  // The Chat style sends the key as a Bearer token; the Local style sends no key.
  switch (s.style) {
    case Style::Chat:
      h.headers.append(
          qMakePair(QByteArray("Authorization"), QByteArray("Bearer " + r.key.toUtf8())));
      body[QStringLiteral("model")] = r.model;
      body[QStringLiteral("temperature")] = r.temperature;
      body[QStringLiteral("messages")] =
          QJsonArray{QJsonObject{{"role", "system"}, {"content", system}},
                     QJsonObject{{"role", "user"}, {"content", user}}};
      break;
    case Style::Gemini:
      // The model is percent-encoded into the path: the .../models/ base plus model m becomes
      // .../models/m:generateContent.
      h.url.setPath(h.url.path() + QString::fromLatin1(QUrl::toPercentEncoding(r.model)) +
                    QStringLiteral(":generateContent"));
      h.headers.append(qMakePair(QByteArray("x-goog-api-key"), QByteArray(r.key.toUtf8())));
      body[QStringLiteral("system_instruction")] =
          QJsonObject{{"parts", QJsonArray{QJsonObject{{"text", system}}}}};
      body[QStringLiteral("contents")] = QJsonArray{
          QJsonObject{{"role", "user"}, {"parts", QJsonArray{QJsonObject{{"text", user}}}}}};
      body[QStringLiteral("generationConfig")] = QJsonObject{{"temperature", r.temperature}};
      break;
    case Style::Claude:
      h.headers.append(qMakePair(QByteArray("x-api-key"), QByteArray(r.key.toUtf8())));
      h.headers.append(qMakePair(QByteArray("anthropic-version"), QByteArray("2023-06-01")));
      body[QStringLiteral("model")] = r.model;
      // This format requires an output token limit, fixed here at 4096.
      body[QStringLiteral("max_tokens")] = 4096;
      body[QStringLiteral("temperature")] = r.temperature;
      body[QStringLiteral("system")] = system;
      body[QStringLiteral("messages")] =
          QJsonArray{QJsonObject{{"role", "user"}, {"content", user}}};
      break;
    case Style::Local:
      body[QStringLiteral("model")] = r.model;
      // Turns off streaming so the server replies with one JSON object, which ReadAIAnswer reads
      // whole.
      body[QStringLiteral("stream")] = false;
      body[QStringLiteral("options")] = QJsonObject{{"temperature", r.temperature}};
      body[QStringLiteral("messages")] =
          QJsonArray{QJsonObject{{"role", "system"}, {"content", system}},
                     QJsonObject{{"role", "user"}, {"content", user}}};
      break;
  }
  h.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  return h;
}

HttpPolicy AIPolicy(const AIRequest& r) {
  const Service s = serviceOf(r.engine);
  HttpPolicy p;
  const bool test = testBases().contains(r.engine);
  // Plain http only for the local server or a test override; every other service must use https.
  // The host is pinned to the resolved address.
  p.schemes = {s.style == Style::Local || test ? QStringLiteral("http") : QStringLiteral("https")};
  p.hosts = {s.base.host().toLower()};
  p.maxBytes = 16 * 1024 * 1024;
  // No redirects and a 16 MiB body cap; the connect timeout is the overall timeout capped at 10 s,
  // e.g. 90000 ms gives 10000 and 5000 gives 5000.
  p.maxRedirects = 0;
  p.timeoutMs = r.timeoutMs;
  p.connectTimeoutMs = qMin(r.timeoutMs, 10000);
  return p;
}

AIAnswer ReadAIAnswer(const QString& engine, const HttpResponse& response, const QString& key) {
  AIAnswer a;
  a.status = response.status;
  a.error = response.error;
  a.rawText = QString::fromUtf8(response.body);
  // Some services quote the key in their error bodies.
  if (key.size() >= 4) a.rawText.replace(key, QStringLiteral("****"));
  // Non-200 answers return unparsed, so lines stay empty and the caller reads status, error and
  // rawText.
  if (a.status != 200) return a;
  // A malformed or non-object body gives an empty object; missing fields then read as empty text
  // and zero counts.
  const QJsonObject o = QJsonDocument::fromJson(response.body).object();
  QString text;
  switch (serviceOf(engine).style) {
    case Style::Chat: {
      const QJsonObject u = o.value("usage").toObject();
      text = o.value("choices")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("message")
                 .toObject()
                 .value("content")
                 .toString();
      a.promptTokens = u.value("prompt_tokens").toInt();
      a.completionTokens = u.value("completion_tokens").toInt();
      a.totalTokens = u.value("total_tokens").toInt();
      a.serviceModel = o.value("model").toString();
      break;
    }
    case Style::Gemini: {
      const QJsonArray parts = o.value("candidates")
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value("content")
                                   .toObject()
                                   .value("parts")
                                   .toArray();
      // All parts of the first candidate are concatenated.
      for (const QJsonValue& p : parts) text += p.toObject().value("text").toString();
      const QJsonObject u = o.value("usageMetadata").toObject();
      a.promptTokens = u.value("promptTokenCount").toInt();
      a.completionTokens = u.value("candidatesTokenCount").toInt();
      a.totalTokens = u.value("totalTokenCount").toInt();
      a.serviceModel = o.value("modelVersion").toString();
      break;
    }
    case Style::Claude: {
      // Only blocks of type text are concatenated; other content blocks are skipped.
      for (const QJsonValue& c : o.value("content").toArray())
        if (c.toObject().value("type").toString() == QLatin1String("text"))
          text += c.toObject().value("text").toString();
      const QJsonObject u = o.value("usage").toObject();
      a.promptTokens = u.value("input_tokens").toInt();
      a.completionTokens = u.value("output_tokens").toInt();
      // No total is read here, so it is the sum of input and output tokens; the local format does
      // the same.
      a.totalTokens = a.promptTokens + a.completionTokens;
      a.serviceModel = o.value("model").toString();
      break;
    }
    case Style::Local:
      text = o.value("message").toObject().value("content").toString();
      a.promptTokens = o.value("prompt_eval_count").toInt();
      a.completionTokens = o.value("eval_count").toInt();
      a.totalTokens = a.promptTokens + a.completionTokens;
      a.serviceModel = o.value("model").toString();
      break;
  }
  a.lines = toLines(text);
  return a;
}

AIQuery::AIQuery(QObject* parent) : QObject(parent) {}
AIQuery::~AIQuery() = default;

bool AIQuery::start(const AIRequest& request, QString* error) {
  // A query still running makes start return false without setting error.
  if (call_ && call_->isRunning()) return false;
  QString why;
  // A local server on another computer receives documents over plain http, so it needs the
  // internet allowed and a yes from allowRemoteLocalServer. Loopback servers and test overrides
  // skip this, even with the internet disabled.
  if (request.engine == LocalEngineName && !testBases().contains(request.engine)) {
    const QString host = aiEnvironment().localServer.host;
    if (!IsLoopbackHost(host)) {
      // Approved hosts are remembered for the rest of the process; a refusal is not stored, so the
      // question comes again on the next query.
      static QSet<QString> allowed;
      if (aiEnvironment().internetDisabled())
        why = QStringLiteral("Internet connection forbidden!");
      else if (!allowed.contains(host)) {
        if (aiEnvironment().allowRemoteLocalServer(host))
          allowed.insert(host);
        else
          why = QStringLiteral("Documents are not sent unencrypted to ") + host;
      }
    }
  }
  // Every non-local engine is refused while the internet is disabled.
  if (why.isEmpty() && request.engine != LocalEngineName && aiEnvironment().internetDisabled())
    why = QStringLiteral("Internet connection forbidden!");
  if (!why.isEmpty()) {
    if (error) *error = why;
    return false;
  }
  done_ = false;
  // Captured by value so the handler does not depend on the request after start returns; the key
  // is needed to mask the answer.
  const QString engine = request.engine, key = request.key;
  // Replaces, and so destroys, any earlier finished call; for an unknown engine BuildAIRequest
  // throws before that.
  call_ = std::make_unique<HttpCall>(BuildAIRequest(request), AIPolicy(request));
  connect(call_.get(), &HttpCall::finished, this, [this, engine, key](const HttpResponse& r) {
    answer_ = ReadAIAnswer(engine, r, key);
    done_ = true;
    Q_EMIT finished(answer_);
  });
  call_->start();
  return true;
}

void AIQuery::cancel() {
  if (call_) call_->cancel();
}

AIAnswer AIQuery::wait() {
  // Without a started call it returns the default answer with status 0; after completion, repeated
  // calls return the stored answer at once.
  if (call_ && !done_) {
    QEventLoop loop;
    connect(this, &AIQuery::finished, &loop, &QEventLoop::quit);
    if (!done_) loop.exec();
  }
  return answer_;
}

}  // namespace vx
