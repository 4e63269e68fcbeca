#include "media/socket_http_transport.h"

#include <QList>
#include <QPointer>
#include <QSslSocket>
#include <algorithm>
#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

#include "media/http_heads.h"
#include "network/transport_errors.h"
#include "relay_client/one_shot.h"

namespace velaro::app {
namespace {

// Open connections kept between requests; more at once are closed after use.
constexpr qsizetype kKeptConnections = 4;

class SocketHttpExchange;

}  // namespace

// The connections kept open between requests, and the exchanges under way,
// which hand theirs back when their answer was read in full.
class SocketHttpTransport::Connections {
 public:
  Connections(QUrl base, QSslConfiguration tls) : base_(std::move(base)), tls_(std::move(tls)) {}
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  void enter(SocketHttpExchange* exchange) { running_.append(exchange); }
  void leave(SocketHttpExchange* exchange) { running_.removeOne(exchange); }
  qsizetype running() const { return running_.size(); }

  // The newest kept connection still open (reused), else a new one that is
  // being opened; the caller owns it.
  QSslSocket* take(bool& reused) {
    while (!idle_.isEmpty()) {
      QSslSocket* socket = idle_.takeLast();
      if (socket && socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted()) {
        socket->disconnect();
        reused = true;
        return socket;
      }
      dropConnection(socket);
    }
    reused = false;
    auto* socket = new QSslSocket;
    QObject::connect(socket, &QSslSocket::connected, socket,
                     [socket] { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    socket->setSslConfiguration(tls_);
    socket->connectToHostEncrypted(base_.host(), static_cast<quint16>(base_.port(443)));
    return socket;
  }

  // Takes back a connection whose last answer was read in full. One that the
  // relay closes, or that receives anything while idle, is dropped.
  void keep(QSslSocket* socket) {
    socket->disconnect();
    if (idle_.size() >= kKeptConnections) dropConnection(idle_.takeFirst());
    QPointer<QSslSocket> kept = socket;
    const auto drop = [this, kept] {
      idle_.removeAll(kept);
      dropConnection(kept);
    };
    QObject::connect(socket, &QSslSocket::disconnected, socket, drop);
    QObject::connect(socket, &QSslSocket::errorOccurred, socket, drop);
    QObject::connect(socket, &QSslSocket::readyRead, socket, drop);
    idle_.append(kept);
  }

 private:
  QUrl base_;
  QSslConfiguration tls_;
  QList<QPointer<QSslSocket>> idle_;
  QList<SocketHttpExchange*> running_;
};

namespace {

class SocketHttpExchange final : public HttpExchange {
 public:
  SocketHttpExchange(SocketHttpTransport::Connections& connections, const QUrl& url, const HttpRequest& request)
      : connections_(&connections) {
    connections_->enter(this);
    try {
      message_ = requestHead(request.method, url, request.headers,
                             request.body ? std::optional(request.body->size()) : std::nullopt, true);
      if (request.body) message_ += *request.body;
      send();
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  ~SocketHttpExchange() override {
    if (connections_) connections_->leave(this);
    dropConnection(std::exchange(socket_, nullptr));
  }

  QCoro::Task<HttpAnswer> answer() override {
    if (!connections_) throw SocketException(QStringLiteral("the transport is closed"));
    while (true) {
      throwIfFailed();
      received_ += socket_->readAll();
      if (!parsed_) parsed_ = parseAnswerHead(received_);
      if (parsed_) {
        if (parsed_->chunked) throw HttpException(QStringLiteral("chunked answers are not read"), true);
        if (std::optional<HttpAnswer> answer = complete()) co_return std::move(*answer);
      }
      if (closed_) {
        if (mayResend()) {
          resend();
          continue;
        }
        if (parsed_) throw SocketException(QStringLiteral("connection closed before the end of the answer"), true);
        throw HttpException(QStringLiteral("connection closed before the answer"), true);
      }
      co_await progress();
      // Woken before the transport went, resumed after: whoever awaits the
      // answer went with the transport's owner, so it is never resumed.
      if (!connections_) co_await std::suspend_always{};
    }
  }

  void abort() override {
    aborted_ = true;
    if (!failure_) failure_ = std::make_exception_ptr(SocketException(QStringLiteral("Operation canceled"), true));
    dropConnection(std::exchange(socket_, nullptr));
    wake();
  }

  // The transport is going: the connection closes and nothing is woken.
  void cancel() {
    connections_ = nullptr;
    waiting_.reset();
    dropConnection(std::exchange(socket_, nullptr));
  }

 private:
  // Takes a connection and writes the whole request at once.
  void send() {
    socket_ = connections_->take(reused_);
    QObject::connect(socket_, &QSslSocket::readyRead, socket_, [this] { wake(); });
    QObject::connect(socket_, &QSslSocket::disconnected, socket_, [this] {
      closed_ = true;
      wake();
    });
    QObject::connect(socket_, &QSslSocket::errorOccurred, socket_, [this](QAbstractSocket::SocketError error) {
      // The end of an answer without a length is the far side's close.
      if (error == QAbstractSocket::RemoteHostClosedError) {
        closed_ = true;
      } else if (mayResend()) {
        closed_ = true;  // a kept connection that went stale: answered by sending again
      } else if (!failure_) {
        failure_ = std::make_exception_ptr(SocketException(socket_->errorString(), !failsBeforeSending(error)));
      }
      wake();
    });
    // Held by the socket until the connection takes it.
    socket_->write(message_);
  }

  // A kept connection that ended before any of the answer came: the relay
  // closed it as idle before reading the request, so it is sent again once,
  // on a new connection.
  bool mayResend() const { return reused_ && !resent_ && !aborted_ && received_.isEmpty(); }

  void resend() {
    resent_ = true;
    closed_ = false;
    dropConnection(std::exchange(socket_, nullptr));
    send();
  }

  // The answer once its body is in; the connection goes back for the next
  // request unless the relay closes it.
  std::optional<HttpAnswer> complete() {
    const BlobHttpHead& head = parsed_->head;
    const bool bodyless = head.status < 200 || head.status == 204 || head.status == 304;
    const std::optional<qint64> length = bodyless ? std::optional<qint64>(0) : head.contentLength;
    const qsizetype arrived = received_.size() - parsed_->size;
    if (length ? arrived < *length : !closed_) return std::nullopt;
    HttpAnswer answer{head.status, received_.sliced(parsed_->size, length ? *length : arrived),
                      head.values("retry-after").value(0)};
    const auto closing = [](const QByteArray& value) { return value.toLower().contains("close"); };
    const QList<QByteArray> connection = head.values("connection");
    const bool reusable = length && arrived == *length && !received_.startsWith("HTTP/1.0") &&
                          std::none_of(connection.begin(), connection.end(), closing);
    if (reusable) {
      connections_->keep(std::exchange(socket_, nullptr));
    } else {
      dropConnection(std::exchange(socket_, nullptr));
    }
    return answer;
  }

  void throwIfFailed() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  void wake() {
    if (waiting_) std::exchange(waiting_, std::nullopt)->set(true);
  }

  QCoro::Task<void> progress() {
    OneShot<bool> wake;
    waiting_ = wake;
    co_await wake;
  }

  SocketHttpTransport::Connections* connections_;  // none once the transport is gone
  QByteArray message_;
  QSslSocket* socket_ = nullptr;
  bool reused_ = false;
  bool resent_ = false;
  bool aborted_ = false;
  bool closed_ = false;
  QByteArray received_;  // the answer so far
  std::optional<ParsedAnswerHead> parsed_;
  std::exception_ptr failure_;
  std::optional<OneShot<bool>> waiting_;
};

}  // namespace

SocketHttpTransport::Connections::~Connections() {
  for (SocketHttpExchange* exchange : std::exchange(running_, {})) exchange->cancel();
  for (const QPointer<QSslSocket>& socket : idle_) dropConnection(socket);
}

SocketHttpTransport::SocketHttpTransport(const RelayEndpoint& endpoint)
    : base_(QStringLiteral("https://") + endpoint.host),
      connections_(std::make_unique<Connections>(base_, relayTlsConfiguration(endpoint))) {}

SocketHttpTransport::~SocketHttpTransport() = default;

qsizetype SocketHttpTransport::exchangesUnderWay() const { return connections_->running(); }

std::unique_ptr<HttpExchange> SocketHttpTransport::start(const HttpRequest& request) {
  const QUrl url(base_.toString() + request.path);
  HttpRequest sent = request;
  if (request.body) sent.headers.emplaceBack(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8"));
  return std::make_unique<SocketHttpExchange>(*connections_, url, sent);
}

}  // namespace velaro::app
