/*
 * Runs SocketHttpTransport against a real TLS server on loopback and checks how it frames
 * requests, when it reuses a connection and which error it reports. A test gives ScriptedServer a
 * function that picks the reply bytes and whether to close after them; post() sends one request,
 * and its answer or exception is compared with what the server recorded. The server works from Qt
 * signals, so it gets on only while the event loop turns, and its counters are read after an await
 * or a runUntil.
 */
#include "media/socket_http_transport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>

#include "network/transport_errors.h"
#include "support/qt_await.h"
#include "support/run_until.h"
#include "test_certificate.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// What the server does with a request: writes the bytes, then closes the
// connection or keeps it.
struct Reply {
  QByteArray bytes;
  bool close = false;
};

// A TLS server on loopback with a throw-away certificate. Each whole request
// (head and Content-Length body) goes to the script with the number of its
// connection and its number on that connection, both from 1.
class ScriptedServer {
 public:
  using Script = std::function<Reply(int connection, int request)>;

  // The configuration must be set before listen(), as it applies to the connections taken
  // afterwards. The script is copied into the connection handler, because the parameter is gone
  // when the constructor returns while the handler runs for the server's whole life.
  explicit ScriptedServer(Script script)
      : certificate_(relay_client::make_test_certificate(folder_.path().toStdString())) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate::fromPath(QString::fromStdString(certificate_.cert_file.string())).value(0));
    QFile key(QString::fromStdString(certificate_.key_file.string()));
    key.open(QIODevice::ReadOnly);
    // QSslKey is told the algorithm and expects PEM by default, so the key file has to hold an EC
    // key in PEM; with another kind the key would be null and no handshake could succeed.
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    server_.setSslConfiguration(tls);
    // No port is given, so the system picks a free one; endpoint() reads it back from the server.
    server_.listen(QHostAddress::LocalHost);
    // QSslServer hands a socket over here once its handshake is done, so connections_ counts those
    // that got through TLS.
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this, script] {
      QTcpSocket* socket = server_.nextPendingConnection();
      const int connection = ++connections_;
      // Each connection has its own counter and buffer. They are shared pointers because the
      // readyRead handler goes on using them after this handler has returned.
      auto requestsOnIt = std::make_shared<int>(0);
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { ++closed_; });
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
        *buffer += socket->readAll();
        // One readyRead may bring part of a request or more than one. The loop answers every whole
        // request in the buffer and leaves an unfinished one there for the next signal.
        while (true) {
          const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
          if (headEnd < 0) return;
          const QByteArray head = buffer->left(headEnd);
          // Stays 0 for a request without the field, which is then whole as soon as its head is.
          qsizetype length = 0;
          for (const QByteArray& line : head.split('\n')) {
            // "content-length:" is 15 characters long. From "Content-Length: 50000\r", mid(15)
            // leaves " 50000\r" and trimmed() drops the space and the carriage return that
            // split('\n') left behind.
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
          }
          // The 4 is the blank line that ends the head: with headEnd at 120 and a body of 2 bytes,
          // the request is whole at 126.
          if (buffer->size() < headEnd + 4 + length) return;
          requests_.append(buffer->left(headEnd + 4 + length));
          buffer->remove(0, headEnd + 4 + length);
          const Reply reply = script(connection, ++*requestsOnIt);
          socket->write(reply.bytes);
          if (reply.close) {
            // Qt sends what is still waiting to be written before it disconnects, so the reply
            // goes out whole. Further requests in the buffer are dropped by the return.
            socket->disconnectFromHost();
            return;
          }
        }
      });
    });
  }

  RelayEndpoint endpoint() const {
    return {.host = QStringLiteral("localhost:%1").arg(server_.serverPort()),
            .caFile = QString::fromStdString(certificate_.ca_file.string())};
  }
  const QList<QByteArray>& requests() const { return requests_; }
  int connections() const { return connections_; }
  // Connections the client closed, or the server after its reply.
  int closed() const { return closed_; }

 private:
  // Must stay above certificate_, which is made from this folder's path: members are initialised
  // in the order of their declaration.
  QTemporaryDir folder_;
  relay_client::TestCertificate certificate_;
  QSslServer server_;
  QList<QByteArray> requests_;
  int connections_ = 0;
  int closed_ = 0;
};

// Every extra field has to bring its own line end, since the last "\r\n" only closes the head.
// ok("x", "Connection: close\r\n") ends in "Content-Length: 1\r\nConnection: close\r\n\r\nx".
QByteArray ok(const QByteArray& body, const QByteArray& fields = {}) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + fields + "\r\n" + body;
}

const Reply unanswered{{}, true};

// The exchange is held in the coroutine's frame until the answer is there. Path and body are taken
// by value for the same reason, as the caller's temporaries may be gone by the time it resumes;
// the transport is only referred to and must outlast the task.
QCoro::Task<HttpAnswer> post(HttpTransport& http, QString path, QByteArray body) {
  const std::unique_ptr<HttpExchange> running = http.start(HttpRequest{"POST", std::move(path), body, {}});
  co_return co_await running->answer();
}

TEST(SocketHttpTransport, RequestsFollowEachOtherOnOneKeptConnection) {
  ScriptedServer server([](int, int request) {
    return Reply{request == 1 ? ok("first") : ok("", "Retry-After: 7\r\n").replace("200 OK", "429 Too Many Requests")};
  });
  SocketHttpTransport http(server.endpoint());
  // A TLS record carries at most 16,384 bytes, so this body needs at least four.
  const QByteArray body(50'000, 'k');  // more than one TLS record
  const HttpAnswer first = await(post(http, "/v1/a/inbox?x=1", body));
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "first");
  const HttpAnswer second = await(post(http, "/v1/b/inbox", "{}"));
  EXPECT_EQ(second.status, 429);
  EXPECT_EQ(second.retryAfter, "7");
  EXPECT_EQ(server.connections(), 1);
  ASSERT_EQ(server.requests().size(), 2);
  EXPECT_TRUE(server.requests()[0].startsWith("POST /v1/a/inbox?x=1 HTTP/1.1\r\nHost: localhost:"));
  EXPECT_TRUE(server.requests()[0].contains("\r\nContent-Type: application/json; charset=utf-8\r\n"));
  EXPECT_TRUE(server.requests()[0].endsWith("\r\nContent-Length: 50000\r\n\r\n" + body));
}

// How the connection ends decides what the next request uses; a kept one
// that the server closes unanswered is replaced once.
TEST(SocketHttpTransport, AConnectionIsKeptOnlyWhileTheServerKeepsIt) {
  struct Case {
    const char* what;
    ScriptedServer::Script script;
    int connections;  // after two requests
  };
  // In the fourth row the second request reaches connection 1, which closes without a word. The
  // repeat comes in as request 1 on connection 2 and gets "x", so both posts succeed with 2
  // connections.
  const Case cases[] = {
      {"an answer that asks to close", [](int, int) { return Reply{ok("x", "Connection: close\r\n")}; }, 2},
      {"an HTTP/1.0 answer", [](int, int) { return Reply{ok("x").replace("HTTP/1.1", "HTTP/1.0")}; }, 2},
      {"an answer followed by the close", [](int, int) { return Reply{ok("x"), true}; }, 2},
      {"a kept connection closed as the request came",
       [](int connection, int request) { return connection == 1 && request == 2 ? unanswered : Reply{ok("x")}; }, 2},
      {"a kept connection", [](int, int) { return Reply{ok("x")}; }, 1},
  };
  for (const Case& test : cases) {
    ScriptedServer server(test.script);
    SocketHttpTransport http(server.endpoint());
    EXPECT_EQ(await(post(http, "/one", "1")).body, "x") << test.what;
    EXPECT_EQ(await(post(http, "/two", "2")).body, "x") << test.what;
    EXPECT_EQ(server.connections(), test.connections) << test.what;
  }
}

TEST(SocketHttpTransport, AnAnswerThatNeverComesWholeFails) {
  // A new connection closed unanswered is not sent again.
  ScriptedServer closing([](int, int) { return unanswered; });
  SocketHttpTransport http(closing.endpoint());
  EXPECT_THROW(await(post(http, "/x", "1")), HttpException);
  EXPECT_EQ(closing.connections(), 1);

  // Nine bytes are promised and five arrive before the close. The request had gone out by then,
  // which afterSending() has to tell.
  ScriptedServer cut([](int, int) { return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", true}; });
  SocketHttpTransport cutHttp(cut.endpoint());
  try {
    await(post(cutHttp, "/x", "1"));
    ADD_FAILURE() << "no error";
  } catch (const SocketException& failure) {
    EXPECT_TRUE(failure.afterSending());
  }

  // The chunked body is complete and the connection stays open, yet an error is expected: the
  // encoding itself is not accepted.
  ScriptedServer chunked(
      [](int, int) { return Reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"}; });
  SocketHttpTransport chunkedHttp(chunked.endpoint());
  EXPECT_THROW(await(post(chunkedHttp, "/x", "1")), HttpException);
}

// What is under way when the transport goes (its owner ending) must not
// answer into the state that went with it: the connection closes at once.
TEST(SocketHttpTransport, ADestroyedTransportClosesWhatIsUnderWay) {
  ScriptedServer silent([](int, int) { return Reply{}; });
  auto http = std::make_unique<SocketHttpTransport>(silent.endpoint());
  const std::unique_ptr<HttpExchange> running = http->start(HttpRequest{"POST", "/x", "1", {}});
  // Without this wait the transport could go before the request was sent, and the server would
  // have nothing under way to see closed.
  ASSERT_TRUE(velaro::testing::runUntil([&] { return silent.requests().size() == 1; }));
  http.reset();
  ASSERT_TRUE(velaro::testing::runUntil([&] { return silent.closed() == 1; }));
  EXPECT_THROW(await(running->answer()), SocketException);
}

TEST(SocketHttpTransport, ARefusedConnectionFailsAsNotSent) {
  // Listening and closing again yields a port that was free a moment ago, so the connection is
  // refused.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  const quint16 port = closed.serverPort();
  closed.close();
  SocketHttpTransport http(RelayEndpoint{.host = QStringLiteral("localhost:%1").arg(port), .caFile = {}});
  try {
    await(post(http, "/x", "1"));
    ADD_FAILURE() << "no error";
  } catch (const SocketException& failure) {
    EXPECT_FALSE(failure.afterSending());
  }
}

}  // namespace
}  // namespace velaro::app::testing
