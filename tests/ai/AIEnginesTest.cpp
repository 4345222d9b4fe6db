/*
 * Tests the AI query layer and the HTTP client against a local fake server that records each
 * request and replies with a canned answer. The fixture points an engine's base address at that
 * server, starts an AIQuery and blocks on wait(); TearDown restores the default addresses. A table
 * of engines checks each request's path, auth header and body layout, and how each answer is read.
 * Further tests cover service errors with the key masked, status 0 on silence, refusal or cancel,
 * loopback-only overrides, local-server settings and consent, and HttpCall's scheme, host,
 * redirect, size and TLS checks.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

#include "FakeServer.h"
#include "TestEnv.h"
#include "ai/AIEngines.h"
#include "platform/HttpClient.h"

using namespace vx;
using vx::test::CannedAnswer;
using vx::test::FakeServer;
using vx::test::RecordedRequest;

namespace {

// The key appears in every expected auth value and in the error body that must come back masked as
// ****, so changing it means changing the Services table and the error test too.
const QString Key = QStringLiteral("sk-test-0123456789");

// Every field is set so the body checks can find each one; data keeps its CRLF so the expected
// user text is prompt, CRLF CRLF, then data unchanged.
AIRequest request(const QString& engine) {
  AIRequest r;
  r.engine = engine;
  r.key = Key;
  r.model = QStringLiteral("m-1");
  r.temperature = 0.25;
  r.systemRole = QStringLiteral("You are a linguist");
  r.prompt = QStringLiteral("Name the themes.");
  r.data = QStringLiteral("doc one\r\ndoc two");
  r.timeoutMs = 5000;
  return r;
}

class AIEngines : public ::testing::Test {
 protected:
  // Resets overrides made through ask or SetAIBaseAddressForTest so they do not carry into later
  // tests.
  void TearDown() override { ResetAIBaseAddresses(); }
  AIAnswer ask(const AIRequest& r) {
    // EXPECT rather than ASSERT because a helper returning a value cannot use ASSERT; a failed
    // override is still reported.
    EXPECT_TRUE(SetAIBaseAddressForTest(r.engine, QUrl(QString::fromLatin1(server.base()))));
    AIQuery query;
    EXPECT_TRUE(query.start(r));
    return query.wait();
  }
  FakeServer server;
};

// One row per engine: where its request must go, which header carries the key (nullptr for none),
// the canned reply, and the counts and model the parser must pull from it.
struct ServiceCase {
  const char* engine;
  const char* path;
  const char* authHeader;
  const char* authValue;
  const char* answer;  // canned body
  // Where a reply has no total, it is the sum: 20 + 5 = 25 for the messages engine and 30 + 6 = 36
  // for the local one.
  int promptTokens, completionTokens, totalTokens;
  const char* model;
};

// Shared by the four chat-completions engines; the content's trailing newline must not produce an
// empty third line.
const char* ChatAnswer =
    R"({"model":"svc-7","choices":[{"message":{"content":"Theme A\nTheme B\n"}}],)"
    R"("usage":{"prompt_tokens":11,"completion_tokens":4,"total_tokens":15}})";

// The generateContent row puts model m-1 in the path, splits its text over two parts that must
// join into two lines, and takes the model from modelVersion; the messages row uses CRLF inside
// its text.
const ServiceCase Services[] = {
    {"OpenAI", "/v1/chat/completions", "authorization", "Bearer sk-test-0123456789", ChatAnswer, 11,
     4, 15, "svc-7"},
    {"Perplexity", "/chat/completions", "authorization", "Bearer sk-test-0123456789", ChatAnswer,
     11, 4, 15, "svc-7"},
    {"Mistral", "/v1/chat/completions", "authorization", "Bearer sk-test-0123456789", ChatAnswer,
     11, 4, 15, "svc-7"},
    {"DeepSeek", "/chat/completions", "authorization", "Bearer sk-test-0123456789", ChatAnswer, 11,
     4, 15, "svc-7"},
    {"Gemini", "/v1beta/models/m-1:generateContent", "x-goog-api-key", "sk-test-0123456789",
     R"({"candidates":[{"content":{"parts":[{"text":"Theme A\n"},{"text":"Theme B"}]}}],)"
     R"("usageMetadata":{"promptTokenCount":9,"candidatesTokenCount":3,"totalTokenCount":12},)"
     R"("modelVersion":"gem-2"})",
     9, 3, 12, "gem-2"},
    {"Claude", "/v1/messages", "x-api-key", "sk-test-0123456789",
     R"({"model":"cl-4","content":[{"type":"text","text":"Theme A\r\nTheme B"}],)"
     R"("usage":{"input_tokens":20,"output_tokens":5}})",
     20, 5, 25, "cl-4"},
    {"Ollama", "/api/chat", nullptr, nullptr,
     R"({"model":"llama3","message":{"role":"assistant","content":"Theme A\nTheme B"},)"
     R"("prompt_eval_count":30,"eval_count":6,"done":true})",
     30, 6, 36, "llama3"},
};

// Messages of the request body as (role, text), whatever the service's layout.
std::pair<QString, QString> systemAndUser(const QString& engine, const QJsonObject& body) {
  // Chat-style bodies hold the system message at messages[0] and the user message at messages[1];
  // the other two layouts keep the system text apart from the messages.
  if (engine == "Gemini")
    return {body["system_instruction"]["parts"][0]["text"].toString(),
            body["contents"][0]["parts"][0]["text"].toString()};
  if (engine == "Claude")
    return {body["system"].toString(), body["messages"][0]["content"].toString()};
  return {body["messages"][0]["content"].toString(), body["messages"][1]["content"].toString()};
}

TEST_F(AIEngines, EachServiceGetsItsRequestAndItsAnswerIsRead) {
  for (const ServiceCase& c : Services) {
    SCOPED_TRACE(c.engine);
    // Cleared for each engine so the size check counts only this engine's request.
    server.requests.clear();
    server.answer = [&](const RecordedRequest&) { return CannedAnswer{200, c.answer}; };
    const AIAnswer a = ask(request(c.engine));
    ASSERT_EQ(server.requests.size(), 1u);
    const RecordedRequest& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, c.path);
    if (c.authHeader) EXPECT_EQ(r.headers.value(c.authHeader), c.authValue);
    // An engine with no auth header in its row must send no authorization header at all.
    EXPECT_FALSE(r.headers.contains("authorization") && !c.authHeader)
        << "no key to a local server";
    const QJsonObject body = QJsonDocument::fromJson(r.body).object();
    // The generateContent engine names the model in the URL path, not in the body.
    if (QString(c.engine) != "Gemini") EXPECT_EQ(body["model"].toString(), "m-1");
    const double temperature =
        QString(c.engine) == "Gemini"   ? body["generationConfig"]["temperature"].toDouble()
        : QString(c.engine) == "Ollama" ? body["options"]["temperature"].toDouble()
                                        : body["temperature"].toDouble();
    EXPECT_DOUBLE_EQ(temperature, 0.25);
    if (QString(c.engine) == "Claude") EXPECT_GT(body["max_tokens"].toInt(), 0);
    if (QString(c.engine) == "Ollama") EXPECT_EQ(body["stream"], QJsonValue(false));
    const auto [system, user] = systemAndUser(c.engine, body);
    // The system role gets PlainTextRule appended after a CRLF, for every engine.
    EXPECT_EQ(system, "You are a linguist\r\n" + PlainTextRule);
    EXPECT_EQ(user, "Name the themes.\r\n\r\ndoc one\r\ndoc two");

    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.lines, QStringList({"Theme A", "Theme B"}));
    EXPECT_EQ(a.promptTokens, c.promptTokens);
    EXPECT_EQ(a.completionTokens, c.completionTokens);
    EXPECT_EQ(a.totalTokens, c.totalTokens);
    EXPECT_EQ(a.serviceModel, c.model);
  }
}

TEST_F(AIEngines, ServiceErrorsPassThroughWithTheKeyMasked) {
  // For each status the raw body comes back with the key replaced by ****, and no answer lines are
  // parsed from it.
  for (int status : {401, 429, 500}) {
    SCOPED_TRACE(status);
    server.answer = [&](const RecordedRequest&) {
      return CannedAnswer{status, R"({"error":"Incorrect API key provided: sk-test-0123456789"})"};
    };
    const AIAnswer a = ask(request("OpenAI"));
    EXPECT_EQ(a.status, status);
    EXPECT_TRUE(a.lines.isEmpty());
    EXPECT_EQ(a.rawText, R"({"error":"Incorrect API key provided: ****"})");
  }
}

TEST_F(AIEngines, NoAnswerGivesStatusZero) {
  // The -1 answer leaves the request unanswered here, so the 300 ms timeout ends the query with
  // status 0 and a non-empty error.
  server.answer = [](const RecordedRequest&) { return CannedAnswer{-1, {}}; };
  AIRequest silent = request("Mistral");
  silent.timeoutMs = 300;
  const AIAnswer late = ask(silent);
  EXPECT_EQ(late.status, 0);
  EXPECT_FALSE(late.error.isEmpty());

  // Pointing at the RefusedPort port on loopback gives a connection failure, which also ends with
  // status 0.
  ASSERT_TRUE(SetAIBaseAddressForTest(
      "Claude", QUrl("http://127.0.0.1:" + QString::number(test::RefusedPort()))));
  AIQuery refused;
  ASSERT_TRUE(refused.start(request("Claude")));
  EXPECT_EQ(refused.wait().status, 0);
}

TEST_F(AIEngines, CancelEndsAWaitingQuery) {
  server.answer = [](const RecordedRequest&) { return CannedAnswer{-1, {}}; };
  ASSERT_TRUE(SetAIBaseAddressForTest("Gemini", QUrl(QString::fromLatin1(server.base()))));
  AIQuery query;
  AIRequest r = request("Gemini");
  // A ten-minute timeout means only cancel can end the wait within the test; waitForRequest makes
  // sure the request is in flight before cancelling.
  r.timeoutMs = 600000;
  ASSERT_TRUE(query.start(r));
  server.waitForRequest();
  query.cancel();
  EXPECT_EQ(query.wait().status, 0);
}

TEST_F(AIEngines, OnlyLoopbackAddressesReplaceAService) {
  // A non-loopback host is refused, and so is an unknown engine name even with a loopback address.
  EXPECT_FALSE(SetAIBaseAddressForTest("OpenAI", QUrl("http://example.com:8080")));
  EXPECT_FALSE(SetAIBaseAddressForTest("Nobody", QUrl("http://127.0.0.1:1")));
  // Without the hook every online service goes out over https only, to its own host.
  const HttpPolicy p = AIPolicy(request("OpenAI"));
  EXPECT_EQ(p.schemes, QStringList{"https"});
  EXPECT_EQ(p.hosts, QStringList{"api.openai.com"});
  EXPECT_EQ(p.maxRedirects, 0);
  // 16 * 1024 * 1024 = 16777216 bytes is the largest answer an online service may return.
  EXPECT_EQ(p.maxBytes, 16 * 1024 * 1024);
  EXPECT_EQ(BuildAIRequest(request("OpenAI")).url.scheme(), "https");
}

TEST(AILocalServer, ARemoteServerNeedsInternetAccessAndConsent) {
  // aiEnvironment is shared state, so it is copied here and restored at the end; only EXPECTs run
  // before that, so the restore is always reached.
  AIEnvironment saved = aiEnvironment();
  aiEnvironment().localServer = {QStringLiteral("192.0.2.7"), 11434};
  bool internetOff = true;
  int asked = 0;
  aiEnvironment().internetDisabled = [&] { return internetOff; };
  aiEnvironment().allowRemoteLocalServer = [&](const QString& host) {
    ++asked;
    EXPECT_EQ(host, "192.0.2.7");
    return false;
  };
  AIQuery query;
  QString why;
  // With internet off, start fails with that message before consent is asked (asked stays 0); once
  // internet is on, the consent callback runs once and its false makes start fail.
  EXPECT_FALSE(query.start(request("Ollama"), &why));
  EXPECT_EQ(why, "Internet connection forbidden!");
  EXPECT_EQ(asked, 0);
  internetOff = false;
  EXPECT_FALSE(query.start(request("Ollama"), &why));
  EXPECT_EQ(asked, 1);
  aiEnvironment() = saved;
}

TEST(AILocalServer, OllamaHostNamesTheServer) {
  struct Case {
    const char* value;
    const char* host;
    int port;
  } cases[] = {{nullptr, "127.0.0.1", 11434},
               {"", "127.0.0.1", 11434},
               {"192.168.1.20", "192.168.1.20", 11434},
               {"gpu-box:8080", "gpu-box", 8080},
               {"http://10.0.0.5:11434", "10.0.0.5", 11434}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // nullptr leaves the variable unset for this case.
    test::ScopedEnv env("Ollama_host", c.value);
    const LocalServerAddress a = LocalServerFromEnvironment();
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
  }
}

// The call runs on a worker thread while this thread serves the fake server.
HttpResponse fetch(const HttpRequest& request, const HttpPolicy& policy) {
  HttpCall call(request, policy);
  return call.wait();
}

// The client's own policy: schemes, hosts, redirects hop by hop, size cap.
TEST(HttpClient, PolicyHoldsForEveryHop) {
  FakeServer server;
  // The same fake server under the name localhost, which is not in the policy's host list, so a
  // redirect to it exercises the host check.
  const QByteArray other = "http://localhost:" + QByteArray::number(server.port());
  server.answer = [&](const RecordedRequest& r) {
    if (r.path == "/big") return CannedAnswer{200, QByteArray(5000, 'x')};
    return CannedAnswer{200, "fine"};
  };
  HttpPolicy policy;
  policy.schemes = {"http"};
  policy.hosts = {"127.0.0.1"};
  policy.maxRedirects = 2;
  policy.timeoutMs = 5000;
  HttpRequest req;
  req.url = QUrl(QString::fromLatin1(server.base() + "/fine"));
  EXPECT_EQ(fetch(req, policy).body, "fine");

  HttpPolicy httpsOnly = policy;
  httpsOnly.schemes = {"https"};
  // The http URL fails an https-only policy with an error naming the scheme.
  HttpResponse refused = fetch(req, httpsOnly);
  EXPECT_EQ(refused.status, 0);
  EXPECT_TRUE(refused.error.contains("Scheme")) << refused.error.toStdString();

  HttpPolicy small = policy;
  // The 5000-byte body exceeds the 1000-byte cap, so the call ends with status 0.
  small.maxBytes = 1000;
  req.url = QUrl(QString::fromLatin1(server.base() + "/big"));
  EXPECT_EQ(fetch(req, small).status, 0);

  // A redirect to a host outside the policy is refused before that host is asked.
  server.requests.clear();
  QTcpServer raw;
  raw.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&raw, &QTcpServer::newConnection, [&] {
    QTcpSocket* s = raw.nextPendingConnection();
    QObject::connect(s, &QTcpSocket::readyRead, s, [s, other] {
      s->readAll();
      s->write("HTTP/1.1 302 Found\r\nLocation: " + other +
               "/fine\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      s->disconnectFromHost();
    });
  });
  req.url = QUrl("http://127.0.0.1:" + QString::number(raw.serverPort()) + "/start");
  HttpCall call(req, policy);
  const HttpResponse hop = call.wait();
  EXPECT_EQ(hop.status, 0);
  EXPECT_TRUE(hop.error.contains("Host not allowed")) << hop.error.toStdString();
  EXPECT_TRUE(server.requests.empty());
  // Adding localhost lets the one redirect through, within maxRedirects of 2.
  policy.hosts << "localhost";
  HttpCall allowed(req, policy);
  EXPECT_EQ(allowed.wait().body, "fine");
}

TEST(HttpClient, TlsPeerIsCheckedAgainstTheNamedAuthority) {
  QFile certFile(test::fixture("ai/loopback-cert.pem")),
      keyFile(test::fixture("ai/loopback-key.pem"));
  ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
  auto* tls = new QSslServer;
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(QSslCertificate(certFile.readAll()));
  config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
  tls->setSslConfiguration(config);
  FakeServer server(tls);
  server.answer = [](const RecordedRequest&) { return CannedAnswer{200, "secret page"}; };
  HttpRequest req;
  req.url = QUrl("https://127.0.0.1:" + QString::number(server.port()) + "/");
  HttpPolicy policy;
  policy.timeoutMs = 5000;
  // A CA file other than the server's certificate must make the handshake fail with status 0 and
  // no body; using the server's own certificate as the CA then succeeds.
  policy.caFile = test::fixture("ai/other-ca.pem");
  HttpCall untrusted(req, policy);
  const HttpResponse refused = untrusted.wait();
  EXPECT_EQ(refused.status, 0);
  EXPECT_TRUE(refused.body.isEmpty());
  policy.caFile = test::fixture("ai/loopback-cert.pem");
  HttpCall trusted(req, policy);
  const HttpResponse ok = trusted.wait();
  EXPECT_EQ(ok.status, 200) << ok.error.toStdString();
  EXPECT_EQ(ok.body, "secret page");
}

}  // namespace
