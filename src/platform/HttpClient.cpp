/*
 * Runs HTTP requests through libcurl one hop at a time. HttpPerform checks each hop against the
 * policy and follows redirects itself, since curl is told not to. performOnce configures an easy
 * handle whose callbacks fill a Transfer with body bytes up to the size cap and the last Location
 * header, and poll a cancel flag during the transfer. HttpCall runs HttpPerform on its own thread
 * and posts the response back to the thread that owns the call, where finished is emitted; wait
 * runs a local event loop until then.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <mutex>

namespace vx {

namespace {

// curl's global setup runs once per process, however many threads call HttpPerform.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  QByteArray body;
  qint64 cap = 0;
  bool overCap = false;
  const std::atomic<bool>* cancel = nullptr;
  QByteArray location;
};

// Returning fewer bytes than given makes curl stop with a write error, and overCap lets
// performOnce report that as an oversize answer instead. With a 16 MiB cap, a 16 KiB chunk
// arriving when the body is 10 bytes short of the cap is refused whole.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->body.size() + qint64(n) > t->cap) {
    t->overCap = true;
    return 0;  // ends the transfer
  }
  t->body.append(data, qsizetype(n));
  return n;
}

// Header names are matched case-insensitively. Each status line clears the stored location, so
// after an interim response only a Location sent with the final status remains.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const QByteArray line(data, qsizetype(n));
  if (line.size() > 9 && line.left(9).toLower() == "location:")
    t->location = line.mid(9).trimmed();
  else if (line.startsWith("HTTP/"))
    t->location.clear();
  return n;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which performOnce reports
// as cancelled.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->cancel && t->cancel->load() ? 1 : 0;
}

// Owns the handle and the header list, so every return path out of performOnce frees them.
struct Easy {
  CURL* h = curl_easy_init();
  curl_slist* headers = nullptr;
  ~Easy() {
    curl_slist_free_all(headers);
    if (h) curl_easy_cleanup(h);
  }
};

// One hop: no redirect is followed here.
HttpResponse performOnce(const HttpRequest& request, const HttpPolicy& policy,
                         const std::atomic<bool>* cancel, QByteArray* location) {
  HttpResponse response;
  Easy easy;
  if (!easy.h) {
    response.error = QStringLiteral("HTTP client could not start");
    return response;
  }
  Transfer t;
  t.cap = policy.maxBytes;
  t.cancel = cancel;
  CURL* h = easy.h;
  const QByteArray url = request.url.toEncoded();
  // Only the policy's schemes are given to curl as protocols, so curl itself refuses any other
  // scheme.
  const QByteArray protocols = policy.schemes.join(QLatin1Char(',')).toLatin1();
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols.constData());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  const QByteArray ca = policy.caFile.toLocal8Bit();
  if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(policy.connectTimeoutMs));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(policy.timeoutMs));
  // The size cap is enforced twice: curl refuses a declared length above it before the body
  // arrives, and onWrite stops a body that grows past it.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(policy.maxBytes));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  // Proxies from the environment would take requests past the host policy.
  curl_easy_setopt(h, CURLOPT_PROXY, "");
  for (const auto& [name, value] : request.headers)
    easy.headers = curl_slist_append(easy.headers, (name + ": " + value).constData());
  // curl would otherwise wait for a "100 Continue" on larger bodies.
  easy.headers = curl_slist_append(easy.headers, "Expect:");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
  const QByteArray method = request.method.toUpper();
  if (method == "GET") {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    if (method == "POST")
      curl_easy_setopt(h, CURLOPT_POST, 1L);
    else
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.constData());
    // Every method but GET sends the body, even an empty one, with an explicit size so embedded
    // zero bytes are kept.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
  }
  const CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    // A cancel, an oversize answer or any curl failure leaves status 0 with an error text; the
    // body and location are dropped.
    response.cancelled = rc == CURLE_ABORTED_BY_CALLBACK;
    response.error = t.overCap || rc == CURLE_FILESIZE_EXCEEDED
                         ? QStringLiteral("The answer is larger than allowed")
                         : QString::fromUtf8(curl_easy_strerror(rc));
    return response;
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  response.status = int(status);
  response.body = std::move(t.body);
  if (location) *location = t.location;
  return response;
}

}  // namespace

// Scheme and host are compared in lower case, so the policy's lists must be lower case too, and an
// empty host list allows any host. why is set whenever given, empty when the URL is allowed.
bool HttpAllowed(const QUrl& url, const HttpPolicy& policy, QString* why) {
  QString reason;
  if (!url.isValid() || url.host().isEmpty())
    reason = QStringLiteral("Invalid address");
  else if (!policy.schemes.contains(url.scheme().toLower()))
    reason = QStringLiteral("Scheme not allowed: ") + url.scheme();
  else if (!policy.hosts.isEmpty() && !policy.hosts.contains(url.host().toLower()))
    reason = QStringLiteral("Host not allowed: ") + url.host();
  if (why) *why = reason;
  return reason.isEmpty();
}

HttpResponse HttpPerform(const HttpRequest& request, const HttpPolicy& policy,
                         const std::atomic<bool>* cancel) {
  globalInit();
  HttpRequest hop = request;
  for (int redirects = 0;; ++redirects) {
    HttpResponse response;
    // Every hop, the first included, is checked, so a redirect to a refused scheme or host ends
    // with that reason and status 0.
    if (!HttpAllowed(hop.url, policy, &response.error)) return response;
    QByteArray location;
    response = performOnce(hop, policy, cancel, &location);
    const bool redirect = response.status >= 300 && response.status < 400 && !location.isEmpty();
    // With maxRedirects 0, a 3xx answer is handed back as it is. Otherwise up to maxRedirects hops
    // are followed: with 2, the third 3xx in a row gives "Too many redirects".
    if (!redirect || policy.maxRedirects == 0) return response;
    if (redirects >= policy.maxRedirects) {
      HttpResponse refused;
      refused.error = QStringLiteral("Too many redirects");
      return refused;
    }
    // A relative Location is resolved against the current URL. A 303, or a 301 or 302 after a
    // POST, turns the next hop into a GET without a body; 307 and 308 keep the method and body.
    hop.url = hop.url.resolved(QUrl::fromEncoded(location));
    if (response.status == 303 ||
        ((response.status == 301 || response.status == 302) && hop.method.toUpper() == "POST")) {
      hop.method = "GET";
      hop.body.clear();
    }
  }
}

HttpCall::HttpCall(HttpRequest request, HttpPolicy policy, QObject* parent)
    : QObject(parent), request_(std::move(request)), policy_(std::move(policy)) {}

// Destroying a running call sets the cancel flag and blocks until the worker ends; the self guard
// keeps a late result from touching the destroyed call.
HttpCall::~HttpCall() {
  if (thread_) {
    cancel_ = true;
    thread_->wait();
    delete thread_;
  }
}

// Starts at most once, since thread_ stays set after the first start. The worker only reads
// request_ and policy_ and polls cancel_; all other member writes happen in the queued lambda on
// the owning thread.
void HttpCall::start() {
  if (running_ || thread_) return;
  running_ = true;
  QPointer<HttpCall> self(this);
  thread_ = QThread::create([this, self] {
    HttpResponse response = HttpPerform(request_, policy_, &cancel_);
    // Delivered on the creating thread; a call destroyed meanwhile waits for this thread
    // in its destructor, so `this` stays valid here.
    QMetaObject::invokeMethod(
        this,
        [self, response] {
          if (!self) return;
          self->running_ = false;
          self->done_ = true;
          self->response_ = response;
          Q_EMIT self->finished(response);
        },
        Qt::QueuedConnection);
  });
  thread_->start();
}

// The loop is connected before start so the queued finished cannot be missed, and it is skipped
// when done_ is already set. A call that has already finished returns its stored response at once.
HttpResponse HttpCall::wait() {
  if (!done_) {
    QEventLoop loop;
    connect(this, &HttpCall::finished, &loop, &QEventLoop::quit);
    start();
    if (!done_) loop.exec();
  }
  return response_;
}

}  // namespace vx
