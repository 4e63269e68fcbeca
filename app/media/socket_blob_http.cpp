#include "media/socket_blob_http.h"

#include <QList>
#include <QSslSocket>
#include <QThread>
#include <algorithm>
#include <array>
#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "media/blob_limits.h"
#include "media/http_heads.h"
#include "network/transport_errors.h"
#include "relay_client/one_shot.h"

namespace velaro::app {
namespace {

// The answer reaches the caller in pieces of up to this size, and the worker
// stops reading while four pieces' worth wait for the caller.
constexpr qint64 kReadPieceBytes = 256 * 1024;
constexpr qint64 kAnswerAheadBytes = 4 * kReadPieceBytes;
// The body goes to the socket in pieces of this size, two ahead of the
// connection: each is sealed into full TLS records in one pass. 1 MiB
// pieces were no faster and held more in the TLS layer.
constexpr qint64 kWritePieceBytes = 256 * 1024;
constexpr qint64 kWriteAheadBytes = 2 * kWritePieceBytes;

// What a connection on the worker and its exchange on the caller's thread
// share. The lock guards all but `waiting`, which only the caller's thread
// touches.
struct Flow {
  std::mutex lock;
  std::deque<QByteArray> pieces;  // answer bytes not taken yet
  qint64 buffered = 0;
  bool paused = false;  // the worker left answer bytes in the socket
  bool closed = false;  // the far side closed and every byte was taken from the socket
  bool failed = false;
  QString error;
  bool errorAfterSending = true;
  bool wakePosted = false;

  std::optional<OneShot<bool>> waiting;
};

// One request's socket, on the worker thread. Made on the caller's thread,
// moved to the worker before its first call there, and deleted there.
class BlobConnection final : public QObject {
 public:
  BlobConnection(std::shared_ptr<Flow> flow, QObject* waker) : flow_(std::move(flow)), waker_(waker) {}
  ~BlobConnection() override {
    if (!socket_) return;
    QObject::disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
    delete socket_;
  }
  BlobConnection(const BlobConnection&) = delete;
  BlobConnection& operator=(const BlobConnection&) = delete;

  void open(QObject* hub, const QSslConfiguration& tls, const QUrl& url, const QByteArray& head,
            std::optional<QByteArray> body) {
    setParent(hub);
    socket_ = new QSslSocket(this);
    if (body) body_ = std::move(*body);
    QObject::connect(socket_, &QSslSocket::readyRead, this, [this] { takeAnswer(); });
    // A request's last small segment would otherwise wait for the relay's
    // delayed acknowledgement of the one before, on every request.
    QObject::connect(socket_, &QSslSocket::connected, this,
                     [this] { socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    const auto feed = [this] { feedBody(); };
    QObject::connect(socket_, &QSslSocket::connected, this, feed);
    QObject::connect(socket_, &QSslSocket::encrypted, this, feed);
    QObject::connect(socket_, &QSslSocket::bytesWritten, this, feed);
    QObject::connect(socket_, &QSslSocket::encryptedBytesWritten, this, feed);
    QObject::connect(socket_, &QSslSocket::disconnected, this, [this] {
      socketClosed_ = true;
      takeAnswer();
    });
    QObject::connect(socket_, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
      // The end of an answer without a length is the far side's close.
      if (error == QAbstractSocket::RemoteHostClosedError) {
        socketClosed_ = true;
        takeAnswer();
        return;
      }
      {
        const std::lock_guard held(flow_->lock);
        if (flow_->failed) return;
        flow_->failed = true;
        flow_->error = socket_->errorString();
        flow_->errorAfterSending = !failsBeforeSending(error);
      }
      wakeCaller();
    });
    socket_->setReadBufferSize(kAnswerAheadBytes);
    const quint16 port = static_cast<quint16>(url.port(url.scheme() == u"http" ? 80 : 443));
    if (url.scheme() == u"http") {
      socket_->connectToHost(url.host(), port);
    } else {
      socket_->setSslConfiguration(tls);
      socket_->connectToHostEncrypted(url.host(), port);
    }
    // Held by the socket until the connection takes it.
    socket_->write(head);
  }

  void abort() {
    if (socket_) socket_->abort();
  }

  // Moves what the socket holds of the answer over to the caller, as far as
  // the caller keeps up. The records come a few kilobytes at a time; they
  // are joined into pieces of up to kReadPieceBytes, so that the caller
  // handles few pieces and none holds more room than bytes.
  void takeAnswer() {
    if (!socket_) return;
    bool moved = false;
    while (true) {
      const qint64 available = socket_->bytesAvailable();
      if (available <= 0) break;
      {
        const std::lock_guard held(flow_->lock);
        if (flow_->buffered >= kAnswerAheadBytes) {
          flow_->paused = true;
          break;
        }
      }
      QByteArray piece = socket_->read(std::min(available, kReadPieceBytes));
      if (piece.isEmpty()) break;
      const std::lock_guard held(flow_->lock);
      flow_->buffered += piece.size();
      if (!flow_->pieces.empty() && flow_->pieces.back().size() + piece.size() <= kReadPieceBytes) {
        flow_->pieces.back().append(piece);
      } else {
        flow_->pieces.push_back(std::move(piece));
      }
      moved = true;
    }
    if (socketClosed_ && socket_->bytesAvailable() == 0) {
      const std::lock_guard held(flow_->lock);
      moved = moved || !flow_->closed;
      flow_->closed = true;
    }
    if (moved) wakeCaller();
  }

 private:
  // Keeps a few pieces of the body ahead of the connection, in the socket
  // and its TLS layer, rather than the whole body copied into both.
  void feedBody() {
    while (sent_ < body_.size() && socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < kWriteAheadBytes) {
      const qint64 piece = std::min<qint64>(kWritePieceBytes, body_.size() - sent_);
      socket_->write(body_.constData() + sent_, piece);
      sent_ += piece;
    }
    if (sent_ == body_.size()) body_ = {};
  }

  // One wake at a time is posted; the caller takes everything there is.
  void wakeCaller() {
    {
      const std::lock_guard held(flow_->lock);
      if (std::exchange(flow_->wakePosted, true)) return;
    }
    QMetaObject::invokeMethod(
        waker_,
        [flow = flow_] {
          {
            const std::lock_guard held(flow->lock);
            flow->wakePosted = false;
          }
          if (flow->waiting) std::exchange(flow->waiting, std::nullopt)->set(true);
        },
        Qt::QueuedConnection);
  }

  std::shared_ptr<Flow> flow_;
  QObject* waker_;  // on the caller's thread, kept until the worker ended
  QSslSocket* socket_ = nullptr;
  QByteArray body_;
  qint64 sent_ = 0;
  bool socketClosed_ = false;
};

class SocketBlobExchange;

}  // namespace

// The worker threads and the exchanges under way, cancelled when the client
// goes.
class SocketBlobHttp::Running {
 public:
  explicit Running(QSslConfiguration tls) : tls_(std::move(tls)) {
    for (Worker& worker : workers_) {
      worker.thread.setObjectName(QStringLiteral("blob sockets"));
      worker.hub->moveToThread(&worker.thread);
      worker.thread.start();
    }
  }
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  void enter(SocketBlobExchange* exchange) { exchanges_.append(exchange); }
  void leave(SocketBlobExchange* exchange) { exchanges_.removeOne(exchange); }

  // Requests take the workers in turn, so that the parts in flight are
  // sealed on threads of their own.
  BlobConnection* open(std::shared_ptr<Flow> flow, const QUrl& url, QByteArray head, std::optional<QByteArray> body) {
    Worker& worker = workers_[next_++ % workers_.size()];
    auto* connection = new BlobConnection(std::move(flow), &waker_);
    connection->moveToThread(&worker.thread);
    QMetaObject::invokeMethod(
        connection,
        [connection, hub = worker.hub, tls = tls_, url, head = std::move(head), body = std::move(body)]() mutable {
          connection->open(hub, tls, url, head, std::move(body));
        },
        Qt::QueuedConnection);
    return connection;
  }

 private:
  struct Worker {
    QThread thread;
    QObject* hub = new QObject;  // the connections' parent on the thread
  };

  QSslConfiguration tls_;
  std::array<Worker, blob_limits::kPartsInFlight> workers_;
  std::size_t next_ = 0;
  QObject waker_;  // where the workers' wakes are delivered
  QList<SocketBlobExchange*> exchanges_;
};

namespace {

class SocketBlobExchange final : public BlobHttpExchange {
 public:
  SocketBlobExchange(SocketBlobHttp::Running& running, const BlobHttpRequest& request)
      : running_(&running), flow_(std::make_shared<Flow>()) {
    running_->enter(this);
    try {
      QByteArray head = requestHead(request.method, request.url, request.headers,
                                    request.body ? std::optional(request.body->size()) : std::nullopt, false);
      std::optional<QByteArray> body = request.body;
      // A view of someone else's bytes would be read on the worker after
      // its owner may have let them go.
      if (body && !body->isEmpty() && !body->data_ptr().d_ptr()) body = QByteArray(body->constData(), body->size());
      connection_ = running_->open(flow_, request.url, std::move(head), std::move(body));
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
  ~SocketBlobExchange() override {
    flow_->waiting.reset();
    if (!running_) return;
    running_->leave(this);
    if (connection_) connection_->deleteLater();
  }
  SocketBlobExchange(const SocketBlobExchange&) = delete;
  SocketBlobExchange& operator=(const SocketBlobExchange&) = delete;

  // A wake that came before the client went and ran after it resumes
  // nobody: whoever awaits went with the client's owner.
  QCoro::Task<BlobHttpHead> head() override {
    while (!parsed_) {
      throwIfFailed();
      while (std::optional<QByteArray> piece = take()) received_ += *piece;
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
      QByteArray piece = received_.isEmpty() ? take().value_or(QByteArray()) : std::exchange(received_, {});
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
    if (running_ && connection_) {
      QMetaObject::invokeMethod(connection_, [connection = connection_] { connection->abort(); }, Qt::QueuedConnection);
    }
    if (flow_->waiting) std::exchange(flow_->waiting, std::nullopt)->set(true);
  }

  // The client is going: its worker closes the connection and nothing is
  // woken; later awaits fail.
  void cancel() {
    running_ = nullptr;
    connection_ = nullptr;
    flow_->waiting.reset();
    if (!failure_) failure_ = std::make_exception_ptr(SocketException(QStringLiteral("the blob client is closed"), true));
  }

 private:
  // The oldest piece the worker moved over, and whether the answer ended or
  // failed; asks the worker for more once there is room again.
  std::optional<QByteArray> take() {
    std::optional<QByteArray> piece;
    bool resume = false;
    {
      const std::lock_guard held(flow_->lock);
      if (!flow_->pieces.empty()) {
        piece = std::move(flow_->pieces.front());
        flow_->pieces.pop_front();
        flow_->buffered -= piece->size();
      }
      closed_ = flow_->closed && flow_->pieces.empty();
      if (flow_->failed && !failure_) {
        failure_ = std::make_exception_ptr(SocketException(flow_->error, flow_->errorAfterSending));
      }
      if (flow_->paused && flow_->buffered < kAnswerAheadBytes) {
        flow_->paused = false;
        resume = true;
      }
    }
    if (resume && running_ && connection_) {
      QMetaObject::invokeMethod(connection_, [connection = connection_] { connection->takeAnswer(); },
                                Qt::QueuedConnection);
    }
    return piece;
  }

  void throwIfFailed() {
    if (!failure_) {
      const std::lock_guard held(flow_->lock);
      if (flow_->failed) failure_ = std::make_exception_ptr(SocketException(flow_->error, flow_->errorAfterSending));
    }
    if (failure_) std::rethrow_exception(failure_);
  }

  QCoro::Task<void> progress() {
    OneShot<bool> wake;
    flow_->waiting = wake;
    co_await wake;
  }

  SocketBlobHttp::Running* running_;  // none once the client is gone
  BlobConnection* connection_ = nullptr;  // on the worker; none without a request
  std::shared_ptr<Flow> flow_;
  QByteArray received_;  // taken from the worker and not handed out yet
  std::optional<ParsedAnswerHead> parsed_;
  std::optional<qint64> left_;  // body bytes still to come; none: up to the close
  bool closed_ = false;
  std::exception_ptr failure_;
};

}  // namespace

SocketBlobHttp::Running::~Running() {
  for (SocketBlobExchange* exchange : std::exchange(exchanges_, {})) exchange->cancel();
  // The sockets go on their own threads, then the threads.
  for (Worker& worker : workers_) {
    QMetaObject::invokeMethod(
        worker.hub,
        [hub = worker.hub] {
          delete hub;
          QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
  }
  for (Worker& worker : workers_) worker.thread.wait();
}

SocketBlobHttp::SocketBlobHttp(const RelayEndpoint& endpoint)
    : running_(std::make_unique<Running>(relayTlsConfiguration(endpoint))) {}

SocketBlobHttp::~SocketBlobHttp() = default;

std::unique_ptr<BlobHttpExchange> SocketBlobHttp::start(BlobHttpRequest request) {
  return std::make_unique<SocketBlobExchange>(*running_, request);
}

}  // namespace velaro::app
