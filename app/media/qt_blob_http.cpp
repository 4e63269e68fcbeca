/*
 * Sends HTTP requests through Qt and lets a coroutine pull each answer: head() first, then
 * nextChunk() until it gives nullopt. Both loop over the reply's state and sleep in progress()
 * when there is nothing to take; a Qt signal or abort() wakes them to look again. There is room
 * for one sleeper in waiting_, so an exchange must have one reader at a time.
 */
#include "media/qt_blob_http.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <array>

#include "network/transport_errors.h"
#include "relay_client/one_shot.h"

namespace velaro::app {
namespace {

constexpr qint64 kChunkBytes = 256 * 1024;

// Errors of the connection itself, as opposed to those Qt derives from an
// HTTP status (whose answer is still read).
bool isTransportError(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  // For example HostNotFoundError (3) counts, while ContentNotFoundError (203), which Qt sets for
  // a 404, does not.
  return (code >= 1 && code <= 199) || (code >= 301 && code <= 399);
}

class QtBlobExchange final : public BlobHttpExchange {
 public:
  explicit QtBlobExchange(QNetworkReply* reply) : reply_(reply) {
    reply->setReadBufferSize(kChunkBytes * 4);  // the socket waits while the body is being taken
    const auto wake = [this] {
      // waiting_ is emptied before set(), so a reader that resumes and waits again does not have
      // its new wait wiped.
      if (waiting_) std::exchange(waiting_, std::nullopt)->set(true);
    };
    wakeUps_ = {QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, wake),
                QObject::connect(reply, &QNetworkReply::readyRead, reply, wake),
                QObject::connect(reply, &QNetworkReply::finished, reply, wake)};
  }
  ~QtBlobExchange() override {
    if (reply_) {
      // Comes before abort(), which emits finished() and would otherwise run a lambda on an
      // exchange being destroyed.
      for (const auto& connection : wakeUps_) QObject::disconnect(connection);
      reply_->abort();
      reply_->deleteLater();
    }
  }

  // Any HTTP status, a 404 too, is returned as a head; only a reply that finished without a status
  // throws. failed() is tested first because reply_ may have become null during the wait, and
  // statusKnown() dereferences it.
  QCoro::Task<BlobHttpHead> head() override {
    while (!failed() && !statusKnown() && !reply_->isFinished()) co_await progress();
    throwIfFailed();
    if (!statusKnown()) throwTransportError();
    BlobHttpHead out;
    out.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& [name, value] : reply_->rawHeaderPairs()) out.headers.push_back({name.toLower(), value});
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Stays unset when the answer gives no length.
    if (length.isValid()) out.contentLength = length.toLongLong();
    co_return out;
  }

  QCoro::Task<std::optional<QByteArray>> nextChunk() override {
    while (true) {
      throwIfFailed();
      // Buffered bytes go out before the end or an error is looked at, so data that arrived ahead
      // of a failure is still delivered. With 600 KiB buffered, the calls return 256, 256 and 88
      // KiB.
      if (reply_->bytesAvailable() > 0) co_return reply_->read(kChunkBytes);
      if (reply_->isFinished()) {
        if (isTransportError(reply_->error())) throwTransportError();
        co_return std::nullopt;
      }
      // No event loop runs between the checks above and the storing of the wait, so no signal is
      // missed.
      co_await progress();
    }
  }

  void abort() override {
    // Set first, since the reply's abort() emits finished() and the woken reader must find the
    // cancellation, not a transport error.
    aborted_ = true;
    if (reply_) reply_->abort();
    // Still needed when the reply is gone or already finished and emits nothing.
    if (waiting_) std::exchange(waiting_, std::nullopt)->set(true);
  }

 private:
  bool failed() const { return aborted_ || !reply_; }
  bool statusKnown() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() > 0; }

  void throwIfFailed() const {
    if (failed()) throw SocketException(QStringLiteral("Operation canceled"), true);
  }
  [[noreturn]] void throwTransportError() const {
    const auto error = reply_->error();
    if (error == QNetworkReply::ProtocolFailure || error == QNetworkReply::ProtocolUnknownError) {
      throw HttpException(reply_->errorString(), true);
    }
    // The flag is false for the three errors met while the connection is being set up, and true
    // for the rest.
    throw SocketException(reply_->errorString(), error != QNetworkReply::ConnectionRefusedError &&
                                                     error != QNetworkReply::HostNotFoundError &&
                                                     error != QNetworkReply::SslHandshakeFailedError);
  }

  QCoro::Task<void> progress() {
    OneShot<bool> wake;
    // Both copies stand for the same wait; the local one lives on in this frame after the waker
    // has emptied waiting_.
    waiting_ = wake;
    co_await wake;
  }

  QPointer<QNetworkReply> reply_;
  std::array<QMetaObject::Connection, 3> wakeUps_;  // their lambdas refer to this exchange
  std::optional<OneShot<bool>> waiting_;
  bool aborted_ = false;
};

}  // namespace

QtBlobHttp::QtBlobHttp(const RelayEndpoint& endpoint) : tls_(relayTlsConfiguration(endpoint)) {}

std::unique_ptr<BlobHttpExchange> QtBlobHttp::start(BlobHttpRequest request) {
  QNetworkRequest out(request.url);
  out.setSslConfiguration(tls_);
  // Without followRedirects a 3xx answer reaches the caller through head(); with it, Qt refuses to
  // go from https to http.
  out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, request.followRedirects
                                                                 ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                 : QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [name, value] : request.headers) out.setRawHeader(name, value);
  QNetworkReply* reply = nullptr;
  // An empty body that is present still sends a Content-Length of 0, unlike no body.
  if (request.body) {
    out.setHeader(QNetworkRequest::ContentLengthHeader, request.body->size());
    reply = manager_.sendCustomRequest(out, request.method, *request.body);
  } else {
    reply = manager_.sendCustomRequest(out, request.method);
  }
  return std::make_unique<QtBlobExchange>(reply);
}

}  // namespace velaro::app
