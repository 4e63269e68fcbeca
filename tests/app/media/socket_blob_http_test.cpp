/*
 * Checks the HTTP client for blobs at two levels: the parser for answer heads on its own, and
 * whole exchanges over real loopback sockets. OneAnswerServer gathers a request, writes one fixed
 * answer and closes, while exchange() drives the client from start through head to the last chunk.
 * Between them they cover how a request is written, where a body ends, and which error each kind
 * of failure gives. Both ends run on the same event loop, so the tests wait by running it and
 * never by blocking.
 */
#include "media/socket_blob_http.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "media/http_heads.h"
#include "network/transport_errors.h"
#include "support/qt_await.h"
#include "support/run_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

TEST(AnswerHead, IsReadWhenWholeAndRefusedWhenMalformed) {
  // The blank line that ends the head has not arrived, so there is no result yet and no error
  // either: more bytes may follow.
  EXPECT_FALSE(parseAnswerHead("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n"));

  const auto parsed = parseAnswerHead("HTTP/1.1 201 Created\r\nETag:  \"a\" \r\nContent-Length: 3\r\n\r\nabc");
  ASSERT_TRUE(parsed);
  // The size counts the head with its blank line and not the body: 22 + 13 + 19 + 2 = 56, with abc
  // starting right after. Field names match in any case, and values lose the spaces around them
  // but keep their quotes.
  EXPECT_EQ(parsed->size, 56);
  EXPECT_EQ(parsed->head.status, 201);
  EXPECT_EQ(parsed->head.values("etag"), QList<QByteArray>{"\"a\""});
  EXPECT_EQ(parsed->head.contentLength, 3);
  EXPECT_FALSE(parsed->chunked);
  // The reason phrase may be missing, and a repeated length is accepted as long as both values
  // agree.
  EXPECT_TRUE(parseAnswerHead("HTTP/1.1 200\r\ncontent-length: 3\r\nContent-Length: 3\r\n\r\n"));
  EXPECT_TRUE(parseAnswerHead("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")->chunked);

  // These heads are complete but cannot be trusted to say where the body ends or what they mean:
  // another version, a status that is not three digits, lengths that differ or are negative,
  // broken field lines, and a length together with chunked encoding.
  for (const char* head : {"HTTP/2 200 OK\r\n\r\n", "HTTP/1.1 2000 OK\r\n\r\n", "HTTP/1.1 20x OK\r\n\r\n",
                           "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n",
                           "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 200 OK\r\nno colon\r\n\r\n",
                           "HTTP/1.1 200 OK\r\nbad name: x\r\n\r\n",
                           "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"}) {
    EXPECT_THROW(parseAnswerHead(head), HttpException) << head;
  }
  // Without a limit, a peer that never ends its head could make the client gather bytes forever,
  // so this much without an end is an error and not a wait for more.
  EXPECT_THROW(parseAnswerHead(QByteArray(70'000, 'x')), HttpException) << "a head without an end";
}

// Takes one connection on loopback, gathers the request until it has the
// bytes expected, then writes the answer and closes.
class OneAnswerServer {
 public:
  explicit OneAnswerServer(QByteArray answer) {
    // With no port given the system picks a free one, which url() then reads back. Several servers
    // can therefore exist in one test.
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this, answer] {
      QTcpSocket* socket = server_.nextPendingConnection();
      ++connections_;
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { ++closed_; });
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, answer] {
        // A request may arrive in pieces, so the bytes are added up and the answer waits until
        // enough are there.
        request_ += socket->readAll();
        if (request_.size() < requestBytes_) return;
        socket->write(answer);
        // Qt closes the socket only after the pending answer has been written.
        socket->disconnectFromHost();
      });
    });
  }

  QUrl url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(pathAndQuery));
  }
  // To be called before the request starts. With the default of 1, the first bytes to arrive bring
  // the answer.
  void expectBytes(qsizetype bytes) { requestBytes_ = bytes; }
  const QByteArray& request() const { return request_; }
  int connections() const { return connections_; }
  // Connections the client closed, or the server after its answer.
  int closed() const { return closed_; }

 private:
  QTcpServer server_;
  QByteArray request_;
  qsizetype requestBytes_ = 1;
  int connections_ = 0;
  int closed_ = 0;
};

struct Answer {
  int status = 0;
  QByteArray etag;
  QByteArray body;
};

// The exchange is owned by the coroutine's frame and so lives until the last chunk is read. The
// client is held by reference and must outlive the task. A missing ETag gives an empty value.
QCoro::Task<Answer> exchange(BlobHttp& http, BlobHttpRequest request) {
  const std::unique_ptr<BlobHttpExchange> running = http.start(std::move(request));
  const BlobHttpHead head = co_await running->head();
  Answer answer{head.status, head.values("etag").value(0), {}};
  while (const std::optional<QByteArray> chunk = co_await running->nextChunk()) answer.body += *chunk;
  co_return answer;
}

TEST(SocketBlobHttp, SendsTheRequestWholeAndReadsTheAnswer) {
  SocketBlobHttp http{RelayEndpoint{}};
  const QByteArray body(300'000, 'b');
  OneAnswerServer server("HTTP/1.1 200 OK\r\nETag: \"e2\"\r\nContent-Length: 5\r\n\r\nhello and more");
  const QUrl url = server.url("/o/m1/2?token=a%20b");
  // The exact bytes expected on the wire. The query keeps its escaped form, a%20b, and the
  // caller's Content-Length of 1 and foreign Host must not appear.
  const QByteArray head = "PUT /o/m1/2?token=a%20b HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(url.port()) +
                          "\r\nX-Kind: part\r\nContent-Length: 300000\r\nConnection: close\r\n\r\n";
  // The server must not answer before the whole request is in, or its closing could cut off the
  // rest of the 300'000 bytes.
  server.expectBytes(head.size() + body.size());
  const Answer answer = await(exchange(
      http, BlobHttpRequest{"PUT", url, {{"X-Kind", "part"}, {"Content-Length", "1"}, {"Host", "elsewhere"}}, body}));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.etag, "\"e2\"");
  EXPECT_EQ(answer.body, "hello") << "what follows the announced length is not the body";
  EXPECT_EQ(server.request(), head + body) << "its own length and host replace the caller's";
}

TEST(SocketBlobHttp, AnAnswerWithoutALengthEndsAtTheCloseAndOneCutShortFails) {
  SocketBlobHttp http{RelayEndpoint{}};
  // With no length announced, the close of the connection is the only mark of the end, so it
  // counts as success.
  OneAnswerServer untilClose("HTTP/1.1 200 OK\r\n\r\nall of it");
  EXPECT_EQ(await(exchange(http, BlobHttpRequest{"GET", untilClose.url("/o/m1"), {}, {}})).body, "all of it");

  // Only 10 of the 100 announced bytes arrive before the close, so the client must report a broken
  // transfer and not hand over a short body.
  OneAnswerServer cut("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nten bytes.");
  EXPECT_THROW(await(exchange(http, BlobHttpRequest{"GET", cut.url("/o/m1"), {}, {}})), SocketException);

  // The parser recognises a chunked answer, but this client does not read such bodies and fails
  // with an HttpException.
  OneAnswerServer chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
  EXPECT_THROW(await(exchange(http, BlobHttpRequest{"GET", chunked.url("/o/m1"), {}, {}})), HttpException);
}

TEST(SocketBlobHttp, AFieldThatWouldBreakTheRequestIsRefusedBeforeConnecting) {
  SocketBlobHttp http{RelayEndpoint{}};
  OneAnswerServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  // A line break in a value would start a new field, a space is not allowed in a name, and a zero
  // byte is not allowed in a value. The length of 3 is given because a plain literal would end at
  // that byte.
  for (const HttpHeaders& headers : {HttpHeaders{{"X-A", "b\r\nX-Evil: 1"}}, HttpHeaders{{"X A", "b"}},
                                     HttpHeaders{{"X-A", QByteArray("b\0c", 3)}}}) {
    EXPECT_THROW(await(exchange(http, BlobHttpRequest{"PUT", server.url("/o/m1"), headers, QByteArray("x")})),
                 HttpException);
  }
  // The check comes before the socket is opened, so the server never sees a connection.
  EXPECT_EQ(server.connections(), 0);
}

// What is under way when the client goes (its owner ending) must not answer
// into the state that went with it: the connection closes at once, a later
// abort wakes nothing, and a new await fails.
TEST(SocketBlobHttp, ADestroyedClientClosesWhatIsUnderWay) {
  OneAnswerServer silent("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  // Far more than the request will ever hold, so the server stays silent and the exchange remains
  // under way.
  silent.expectBytes(1'000'000);
  auto http = std::make_unique<SocketBlobHttp>(RelayEndpoint{});
  const std::unique_ptr<BlobHttpExchange> running =
      http->start(BlobHttpRequest{"PUT", silent.url("/o/m1/1"), {}, QByteArray(1'000, 'p')});
  // More than 1'000 bytes can only be there if the connection is open and the request is being
  // received, so the client is destroyed in the middle of an exchange.
  ASSERT_TRUE(velaro::testing::runUntil([&] { return silent.request().size() > 1'000; }));
  http.reset();
  ASSERT_TRUE(velaro::testing::runUntil([&] { return silent.closed() == 1; }));
  // The exchange object outlives its client here, and both calls on it must still work: the abort
  // quietly, the await with an error.
  running->abort();
  EXPECT_THROW(await(running->head()), SocketException);
}

TEST(SocketBlobHttp, ARefusedConnectionFailsAsNotSent) {
  SocketBlobHttp http{RelayEndpoint{}};
  QTcpServer closed;
  // Listening and closing again yields a port that was free a moment ago and on which nothing
  // answers now.
  closed.listen(QHostAddress::LocalHost);
  const quint16 port = closed.serverPort();
  closed.close();
  // The exception itself is examined, so it is caught by hand, and reaching the line after the
  // await counts as a failure. The flag tells a caller that the request was not yet sent when the
  // connection failed.
  try {
    await(exchange(http, BlobHttpRequest{"GET", QUrl(QStringLiteral("http://127.0.0.1:%1/o").arg(port)), {}, {}}));
    ADD_FAILURE() << "no error";
  } catch (const SocketException& failure) {
    EXPECT_FALSE(failure.afterSending());
  }
}

}  // namespace
}  // namespace velaro::app::testing
