/*
 * Carries relay requests over Qt's network classes. QtHttpTransport::start builds the request and
 * wraps Qt's reply in a QtHttpExchange, whose answer() waits for the end and gives either an
 * HttpAnswer or an exception. The reply is held through a QPointer because the network manager is
 * its parent and may delete it first.
 */
#include "relay_client/qt_http_transport.h"

#include <qcoro/qcoronetworkreply.h>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "network/transport_errors.h"

namespace velaro::app {
namespace {

// Failures that leave no doubt the request never reached the relay.
bool neverSent(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
      return true;
    default:
      return false;
  }
}

bool isProtocolFailure(QNetworkReply::NetworkError error) {
  return error == QNetworkReply::ProtocolFailure || error == QNetworkReply::UnknownContentError ||
         error == QNetworkReply::ProtocolInvalidOperationError || error == QNetworkReply::ProtocolUnknownError;
}

class QtHttpExchange final : public HttpExchange {
 public:
  explicit QtHttpExchange(QNetworkReply* reply) : reply_(reply) {}
  ~QtHttpExchange() override {
    if (reply_) {
      reply_->abort();
      // Deleted later, not at once, as this may run while one of the reply's own signals is being
      // handled.
      reply_->deleteLater();
    }
  }

  QCoro::Task<HttpAnswer> answer() override {
    // A local copy, so that nothing after the wait touches this object, which may be gone by then;
    // a deleted reply shows up as null.
    QPointer<QNetworkReply> reply = reply_;
    if (!reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
    if (!reply) throw SocketException(QStringLiteral("the request was dropped"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before error(), because Qt also reports an error for statuses such as 404, and those
    // are answers here.
    if (status.isValid() && status.toInt() > 0) {
      co_return HttpAnswer{status.toInt(), reply->readAll(), reply->rawHeader("Retry-After")};
    }
    const auto error = reply->error();
    if (isProtocolFailure(error)) throw HttpException(reply->errorString(), true);
    // The second argument tells whether the request may have reached the relay: false for a
    // refused connection, true for one closed midway.
    throw SocketException(reply->errorString(), !neverSent(error));
  }

  void abort() override {
    if (reply_) reply_->abort();
  }

 private:
  QPointer<QNetworkReply> reply_;
};

}  // namespace

QtHttpTransport::QtHttpTransport(const RelayEndpoint& endpoint)
    : host_(endpoint.host), tls_(relayTlsConfiguration(endpoint)) {}

std::unique_ptr<HttpExchange> QtHttpTransport::start(const HttpRequest& request) {
  QNetworkRequest out(QUrl(QStringLiteral("https://") + host_ + request.path));
  out.setSslConfiguration(tls_);
  // A 3xx comes back as an answer, which checkRelayReply refuses, instead of the request being
  // sent on to another address.
  out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [name, value] : request.headers) out.setRawHeader(name, value);
  QNetworkReply* reply = nullptr;
  // A present but empty body still gets its content headers, with length 0; only an absent one
  // skips them.
  if (request.body) {
    out.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    out.setHeader(QNetworkRequest::ContentLengthHeader, request.body->size());
    reply = manager_.sendCustomRequest(out, request.method, *request.body);
  } else {
    reply = manager_.sendCustomRequest(out, request.method);
  }
  return std::make_unique<QtHttpExchange>(reply);
}

}  // namespace velaro::app
