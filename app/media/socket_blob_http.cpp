#include "media/socket_blob_http.h"

#include <QList>
#include <QPointer>
#include <QSslSocket>
#include <algorithm>
#include <coroutine>
#include <exception>
#include <utility>

#include "media/http_heads.h"
#include "network/transport_errors.h"
#include "relay_client/one_shot.h"

namespace velaro::app {
namespace {

constexpr qint64 kPieceBytes = 256 * 1024;
// The socket stops reading while this much of the answer waits to be taken.
constexpr qint64 kSocketBufferBytes = 4 * kPieceBytes;

class SocketBlobExchange;

}  // namespace

// The exchanges under way, cancelled when the client goes.
class SocketBlobHttp::Running {
 public:
  Running() = default;
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  void enter(SocketBlobExchange* exchange) { exchanges_.append(exchange); }
  void leave(SocketBlobExchange* exchange) { exchanges_.removeOne(exchange); }

 private:
  QList<SocketBlobExchange*> exchanges_;
};

namespace {

class SocketBlobExchange final : public BlobHttpExchange {
 public:
  SocketBlobExchange(SocketBlobHttp::Running& running, const QSslConfiguration& tls, const BlobHttpRequest& request)
      : running_(&running), socket_(new QSslSocket) {
    running_->enter(this);
    const auto wake = [this] {
      if (waiting_) std::exchange(waiting_, std::nullopt)->set(true);
    };
    QObject::connect(socket_, &QSslSocket::readyRead, socket_, wake);
    const auto feed = [this] { feedBody(); };
    // A request's last small segment would otherwise wait for the relay's
    // delayed acknowledgement of the one before, on every request.
    QObject::connect(socket_, &QSslSocket::connected, socket_,
                     [this] { socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    QObject::connect(socket_, &QSslSocket::connected, socket_, feed);
    QObject::connect(socket_, &QSslSocket::encrypted, socket_, feed);
    QObject::connect(socket_, &QSslSocket::bytesWritten, socket_, feed);
    QObject::connect(socket_, &QSslSocket::encryptedBytesWritten, socket_, feed);
    QObject::connect(socket_, &QSslSocket::disconnected, socket_, [this, wake] {
      closed_ = true;
      wake();
    });
    QObject::connect(socket_, &QSslSocket::errorOccurred, socket_, [this, wake](QAbstractSocket::SocketError error) {
      // The end of an answer without a length is the far side's close.
      if (error == QAbstractSocket::RemoteHostClosedError) {
        closed_ = true;
      } else if (!failure_) {
        failure_ = std::make_exception_ptr(SocketException(socket_->errorString(), !failsBeforeSending(error)));
      }
      wake();
    });
    try {
      const QByteArray head =
          requestHead(request.method, request.url, request.headers,
                      request.body ? std::optional(request.body->size()) : std::nullopt, false);
      socket_->setReadBufferSize(kSocketBufferBytes);
      const quint16 port = static_cast<quint16>(request.url.port(request.url.scheme() == u"http" ? 80 : 443));
      if (request.url.scheme() == u"http") {
        socket_->connectToHost(request.url.host(), port);
      } else {
        socket_->setSslConfiguration(tls);
        socket_->connectToHostEncrypted(request.url.host(), port);
      }
      // Held by the socket until the connection takes it.
      socket_->write(head);
      if (request.body) body_ = *request.body;
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  ~SocketBlobExchange() override {
    if (running_) running_->leave(this);
    dropConnection(socket_);
  }

  // A wake that came before the client went and ran after it resumes
  // nobody: whoever awaits went with the client's owner.
  QCoro::Task<BlobHttpHead> head() override {
    while (!parsed_) {
      throwIfFailed();
      received_ += socket_->readAll();
      parsed_ = parseAnswerHead(received_);
      if (parsed_) break;
      if (closed_) throw HttpException(QStringLiteral("connection closed before the answer"), true);
      co_await progress();
      if (!running_) co_await std::suspend_always{};
    }
    if (parsed_->chunked) throw HttpException(QStringLiteral("chunked answers are not read"), true);
    received_.remove(0, parsed_->size);
    const int status = parsed_->head.status;
    if (status < 200 || status == 204 || status == 304) {
      left_ = 0;
    } else {
      left_ = parsed_->head.contentLength;
    }
    co_return parsed_->head;
  }

  QCoro::Task<std::optional<QByteArray>> nextChunk() override {
    while (true) {
      throwIfFailed();
      if (left_ == 0) co_return std::nullopt;
      QByteArray piece = received_.isEmpty() ? socket_->read(left_ ? std::min(kPieceBytes, *left_) : kPieceBytes)
                                             : std::exchange(received_, {});
      if (!piece.isEmpty()) {
        if (left_) {
          // Anything after the announced length is not part of the body.
          piece.truncate(static_cast<qsizetype>(std::min<qint64>(piece.size(), *left_)));
          *left_ -= piece.size();
        }
        co_return piece;
      }
      if (closed_) {
        if (left_) throw SocketException(QStringLiteral("connection closed before the end of the answer"), true);
        co_return std::nullopt;
      }
      co_await progress();
      if (!running_) co_await std::suspend_always{};
    }
  }

  void abort() override {
    if (!failure_) failure_ = std::make_exception_ptr(SocketException(QStringLiteral("Operation canceled"), true));
    if (socket_) socket_->abort();
    if (waiting_) std::exchange(waiting_, std::nullopt)->set(true);
  }

  // The client is going: the connection closes and nothing is woken; later
  // awaits fail.
  void cancel() {
    running_ = nullptr;
    waiting_.reset();
    if (!failure_) failure_ = std::make_exception_ptr(SocketException(QStringLiteral("the blob client is closed"), true));
    dropConnection(socket_);
    socket_ = nullptr;
  }

 private:
  // Keeps a few pieces of the body ahead of the connection, in the socket
  // and its TLS layer, rather than the whole body copied into both.
  void feedBody() {
    while (sent_ < body_.size() && socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < 2 * kPieceBytes) {
      const qint64 piece = std::min<qint64>(kPieceBytes, body_.size() - sent_);
      socket_->write(body_.constData() + sent_, piece);
      sent_ += piece;
    }
  }

  void throwIfFailed() const {
    if (failure_) std::rethrow_exception(failure_);
  }

  QCoro::Task<void> progress() {
    OneShot<bool> wake;
    waiting_ = wake;
    co_await wake;
  }

  SocketBlobHttp::Running* running_;  // none once the client is gone
  QPointer<QSslSocket> socket_;
  QByteArray body_;
  qint64 sent_ = 0;
  QByteArray received_;  // read from the socket and not handed out yet
  std::optional<ParsedAnswerHead> parsed_;
  std::optional<qint64> left_;  // body bytes still to come; none: up to the close
  bool closed_ = false;
  std::exception_ptr failure_;
  std::optional<OneShot<bool>> waiting_;
};

}  // namespace

SocketBlobHttp::Running::~Running() {
  for (SocketBlobExchange* exchange : std::exchange(exchanges_, {})) exchange->cancel();
}

SocketBlobHttp::SocketBlobHttp(const RelayEndpoint& endpoint)
    : tls_(relayTlsConfiguration(endpoint)), running_(std::make_unique<Running>()) {}

SocketBlobHttp::~SocketBlobHttp() = default;

std::unique_ptr<BlobHttpExchange> SocketBlobHttp::start(BlobHttpRequest request) {
  return std::make_unique<SocketBlobExchange>(*running_, tls_, request);
}

}  // namespace velaro::app
