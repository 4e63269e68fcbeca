/*
 * Runs BlobClient against a fake HTTP layer and a virtual clock, and checks both what goes out and
 * what the caller gets back as a value or an exception. An upload is a signed create at the relay,
 * then one PUT or several to the object store, and a complete call if it was split into parts. The
 * fake keeps the requests in the order they were sent, so the tests pick them by index. Time
 * limits are tested by delays in virtual time, so minutes of waiting cost nothing.
 */
#include "media/blob_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "drive.h"
#include "fake_blob_http.h"
#include "media/blob_errors.h"
#include "models/base64url.h"
#include "models/json_error.h"
#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"
#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using nlohmann::ordered_json;

// The host the client is bound to: its requests go there, and downloads from other hosts are
// refused.
const QString kRelay = QStringLiteral("relay.test");

// The pattern repeats every 251 bytes. A slice taken from the wrong offset therefore differs,
// unless it is off by a multiple of 251.
QByteArray bytesOf(qsizetype size) {
  QByteArray out(size, '\0');
  for (qsizetype i = 0; i < size; ++i) out[i] = static_cast<char>(i * 31 % 251);
  return out;
}

// The create answer for an upload in one piece. Its upload address carries a token and comes with
// a header of its own, both of which the PUT has to take over.
ordered_json singleCreated(const std::string& id = "b1") {
  return {{"blob_id", id},
          {"upload", {{"url", "https://relay.test/o/" + id + "?token=t0ken"}, {"headers", {{"x-amz-acl", "private"}}}}},
          {"download_url", "https://relay.test/o/" + id},
          {"expires_at", 1'900'000'000}};
}

class BlobClientTest : public ::testing::Test {
 protected:
  template <class T>
  T run(QCoro::Task<T> task) {
    return drive(std::move(task), clock);
  }

  // The plain size is 40 bytes below the encrypted one. The hash is a fixed filler and not the
  // digest of these bytes, which works because the client passes it on as given.
  BlobPayload payload(qsizetype size) { return BlobPayload{bytesOf(size), QByteArray(32, 'h'), size - 40}; }

  // Answers creates with the answer given, object-store PUTs with 200 and an
  // ETag, completes with complete.
  void relayAnswers(ordered_json created, ordered_json complete = ordered_json::object()) {
    // The answers are captured by value, since the handler is still called after this function has
    // returned.
    http.handler = [created, complete](const BlobHttpRequest& request) {
      const QString path = request.url.path();
      // Has to come before the next line: create and complete are both POSTs and differ only in
      // the path.
      if (request.method == "POST" && path.endsWith("/complete")) return FakeBlobAnswer::json(complete.dump());
      if (request.method == "POST") return FakeBlobAnswer::json(created.dump());
      FakeBlobAnswer put;
      // The tag is made from the last part of the path, so a PUT to /o/m1/2 gets "etag-2", with
      // the quotes as part of the value.
      put.headers = {{"etag", "\"etag-" + path.section('/', -1).toLatin1() + "\""}};
      return put;
    };
  }

  // Throws if fewer requests were sent than the test expects.
  FakeBlobRequest& request(std::size_t index) { return *http.requests.at(index); }

  // The relay clock and the HTTP fake are built on the clock, and the client on all three, so the
  // order of these members matters.
  VirtualClock clock;
  RelayClock relayClock{clock};
  FakeBlobHttp http{clock};
  BlobClient client{http, clock, relayClock, kRelay};
  SecretBytes seed = SecretBytes::copyOf(QByteArray(32, '\x07'));
};

// The code comes from the error object in the body. If the body cannot be read or has no such
// object, it is made from the status, as in http_502. Retry-After counts only as a number of
// seconds; a date gives no value.
TEST_F(BlobClientTest, RelayRefusalsMapToCodeMessageAndRetryAfter) {
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    QByteArray retryAfter;
    QString code;
    QString message;
    std::optional<qint64> retry;
  };
  const Case cases[] = {
      {"relay error body", 400, R"({"error":{"code":"bad_size","message":"too big"}})", {}, "bad_size", "too big", {}},
      {"code without message", 409, R"({"error":{"code":"busy"}})", {}, "busy", "", {}},
      {"not json", 502, "<html>bad gateway</html>", {}, "http_502", "", {}},
      {"json without error", 500, R"({"detail":"x"})", {}, "http_500", "", {}},
      {"malformed utf-8", 400, "{\"error\":{\"code\":\"\xff\"}}", {}, "http_400", "", {}},
      {"retry-after seconds", 429, R"({"error":{"code":"rate_limited"}})", "30", "rate_limited", "", 30},
      {"retry-after date", 429, "{}", "Wed, 21 Oct 2026 07:28:00 GMT", "http_429", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.handler = [&c](const BlobHttpRequest&) {
      FakeBlobAnswer answer = FakeBlobAnswer::json(c.body.toStdString(), c.status);
      if (!c.retryAfter.isEmpty()) answer.headers = {{"retry-after", c.retryAfter}};
      return answer;
    };
    try {
      // The create is already refused here, so the upload does not get as far as the object store.
      run(client.upload("sid-1", seed, payload(100)));
      ADD_FAILURE() << "the upload succeeded";
    } catch (const RelayException& refusal) {
      EXPECT_EQ(refusal.status(), c.status);
      EXPECT_EQ(refusal.code(), c.code);
      EXPECT_EQ(refusal.relayMessage(), c.message);
      EXPECT_EQ(refusal.retryAfter(), c.retry);
    }
  }
}

// The same status means two things: a transfer turns it into an exception type of its own, while a
// plain upload reports it like other refusals.
TEST_F(BlobClientTest, A404OnCreateIsTransferUnsupportedOnlyForTransfers) {
  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}", 404); };
  EXPECT_THROW(run(client.uploadTransfer("sid-1", seed, payload(10))), TransferUnsupported);
  try {
    run(client.upload("sid-1", seed, payload(10)));
    ADD_FAILURE() << "the upload succeeded";
  } catch (const RelayException& refusal) {
    EXPECT_EQ(refusal.code(), "http_404");
  }
}

// 5,242,880 bytes is the largest upload sent here in one piece; a single byte more is split into
// parts in the tests below.
TEST_F(BlobClientTest, SingleUploadSignsTheCreateAndPutsWithTheGivenHeaders) {
  relayAnswers(singleCreated());
  std::vector<double> fractions;
  const BlobUpload uploaded = run(client.upload("sid-1", seed, payload(5'242'880), [&](double f) { fractions.push_back(f); }));

  EXPECT_EQ(uploaded.id, "b1");
  EXPECT_EQ(uploaded.downloadUrl, "https://relay.test/o/b1");
  EXPECT_EQ(uploaded.expiresAt, 1'900'000'000);
  ASSERT_EQ(http.requests.size(), 2u);
  const FakeBlobRequest& create = request(0);
  EXPECT_EQ(create.request.url.toString(), "https://relay.test/v1/blob");
  // Compared as text, so the order of the fields counts as well. The moment field is absent here,
  // not false.
  EXPECT_EQ(create.json(), R"({"size":5242840,"ct_size":5242880,"ct_sha256":")" +
                               models::toBase64Url(QByteArray(32, 'h')).toStdString() + R"(","multipart":false})");
  EXPECT_EQ(create.header("X-IM-SID"), "sid-1");
  // Nothing has moved the virtual clock since the request, so the two times are equal.
  EXPECT_EQ(create.header("X-IM-TS"), QByteArray::number(clock.nowSeconds()));
  EXPECT_FALSE(create.header("X-IM-Sig").isEmpty());
  EXPECT_EQ(create.header("Content-Type"), "application/json");
  const FakeBlobRequest& put = request(1);
  EXPECT_EQ(put.request.method, "PUT");
  EXPECT_EQ(put.request.url.query(), "token=t0ken");
  EXPECT_EQ(put.header("x-amz-acl"), "private");
  EXPECT_EQ(put.request.body->size(), 5'242'880);
  // A single PUT reports progress once, at the end.
  EXPECT_EQ(fractions, std::vector<double>{1.0});
}

TEST_F(BlobClientTest, MomentUploadsSayMomentInTheCreate) {
  relayAnswers(singleCreated());
  run(client.uploadMoment("sid-1", seed, payload(100)));
  EXPECT_NE(request(0).json().find(R"("multipart":false,"moment":true})"), std::string::npos);
}

// The time allowed grows with the size: 5,242,880 bytes are 160 blocks of 32 KiB, which gives 175
// s with the fixed 15 s. An answer after 174.9 s is in time, one after 175.4 s is not.
TEST_F(BlobClientTest, APutHasFifteenSecondsPlusASecondPer32KiB) {
  struct Case {
    const char* name;
    qint64 answerAfterMs;
    bool timesOut;
  };
  // 5 MiB: 15 s + 160 s.
  for (const Case& c : {Case{"just in time", 174'900, false}, Case{"too late", 175'400, true}}) {
    SCOPED_TRACE(c.name);
    http.handler = [&c](const BlobHttpRequest& request) {
      // The create is answered at once, so the delay falls on the PUT alone.
      if (request.method == "POST") return FakeBlobAnswer::json(singleCreated().dump());
      FakeBlobAnswer put;
      put.headDelayMs = c.answerAfterMs;
      return put;
    };
    if (c.timesOut) {
      try {
        run(client.upload("sid-1", seed, payload(5'242'880)));
        ADD_FAILURE() << "the upload succeeded";
      } catch (const TimeoutException& late) {
        EXPECT_EQ(late.durationMs(), 175'000);
        // The message names the method, host and path but leaves out the query, where the token
        // is.
        EXPECT_EQ(late.message(), "PUT relay.test/o/b1");
        EXPECT_TRUE(http.requests.back()->aborted);
      }
    } else {
      EXPECT_NO_THROW(run(client.upload("sid-1", seed, payload(5'242'880))));
    }
  }
}

// One byte over the single-upload size. The parts are listed as 2, 1 and sent in that order, but
// each takes its bytes by number: part 2 starts at 4,000,000 and holds the remaining 1,242,881.
TEST_F(BlobClientTest, MultipartUploadFollowsThePartListAndPassesETagsBack) {
  const qsizetype size = 5'242'881;
  // The upload_id is an object here, to show that the client hands it back as it came and does not
  // expect a string.
  ordered_json created = {{"blob_id", "m1"},
                          {"upload",
                           {{"upload_id", {{"opaque", 7}}},
                            {"part_size", 4'000'000},
                            {"parts",
                             {{{"part_number", 2}, {"url", "https://relay.test/o/m1/2?token=x"}},
                              {{"part_number", 1}, {"url", "https://relay.test/o/m1/1?token=x"}}}}}},
                          {"download_url", "https://relay.test/o/m1"},
                          {"expires_at", 100}};
  relayAnswers(created, {{"expires_at", 200}});
  std::vector<double> fractions;
  const BlobPayload sent = payload(size);
  const QByteArray ct = sent.ct;
  const BlobUpload uploaded = run(client.upload("sid-1", seed, sent, [&](double f) { fractions.push_back(f); }));

  ASSERT_EQ(http.requests.size(), 4u);
  EXPECT_NE(request(0).json().find(R"("multipart":true)"), std::string::npos);
  EXPECT_EQ(request(1).request.url.path(), "/o/m1/2");
  EXPECT_EQ(*request(1).request.body, ct.mid(4'000'000));
  EXPECT_EQ(request(2).request.url.path(), "/o/m1/1");
  EXPECT_EQ(*request(2).request.body, ct.left(4'000'000));
  EXPECT_EQ(request(3).request.url.path(), "/v1/blob/m1/complete");
  // The parts are reported in the order of the list, and the ETags keep their quotes.
  EXPECT_EQ(request(3).json(),
            R"({"upload_id":{"opaque":7},"parts":[{"part_number":2,"etag":"\"etag-2\""},)"
            R"({"part_number":1,"etag":"\"etag-1\""}]})");
  // The complete answer gave no URL: the create's stays; its expiry wins.
  EXPECT_EQ(uploaded.downloadUrl, "https://relay.test/o/m1");
  EXPECT_EQ(uploaded.expiresAt, 200);
  ASSERT_EQ(fractions.size(), 2u);
  // Progress counts bytes and not parts. Part 2 went first, so the first step is 1,242,881 of
  // 5,242,881, about 0.24.
  EXPECT_DOUBLE_EQ(fractions[0], 1'242'881.0 / size);
  EXPECT_DOUBLE_EQ(fractions[1], 1.0);
}

// 5,300,000 bytes in parts of 1,060,000 make five. Part 1 takes 3 s and the others 1 s, so part 2
// is finished long before the window may move on.
TEST_F(BlobClientTest, MultipartUploadsKeepTwoPartsOnTheWayAndCompleteInPartOrder) {
  ordered_json parts = ordered_json::array();
  for (int n = 1; n <= 5; ++n) {
    parts.push_back({{"part_number", n}, {"url", "https://relay.test/o/m1/" + std::to_string(n)}});
  }
  relayAnswers({{"blob_id", "m1"},
                {"upload", {{"upload_id", "u"}, {"part_size", 1'060'000}, {"parts", parts}}},
                {"download_url", "https://relay.test/o/m1"},
                {"expires_at", 100}});
  // The first part is slow: the window waits for it even though the second is done.
  const auto answerParts = http.handler;
  // Wraps the copy of the first handler and only adds the delays; the answers themselves stay the
  // same.
  http.handler = [answerParts](const BlobHttpRequest& request) {
    FakeBlobAnswer answer = answerParts(request);
    if (request.method == "PUT") answer.headDelayMs = request.url.path().endsWith("/1") ? 3'000 : 1'000;
    return answer;
  };
  const auto puts = [this] {
    return std::ranges::count_if(http.requests, [](const auto& sent) { return sent->request.method == "PUT"; });
  };
  // Lets pending steps of the upload run without moving the virtual clock. It takes many rounds,
  // since one step can queue the next.
  const auto settle = [] {
    for (int round = 0; round < 50; ++round) QCoreApplication::processEvents();
  };

  // The upload is only started here and not driven to its end, because the test has to stop the
  // clock halfway and count.
  velaro::testing::TaskOutcome<BlobUpload> uploading(client.upload("sid-1", seed, payload(5'300'000)));
  settle();
  EXPECT_EQ(puts(), 2);
  clock.advance(2'999);
  settle();
  EXPECT_EQ(puts(), 2) << "no third part while the oldest is on its way";
  // This is the 3,000th millisecond. Part 1 is answered and part 2 was done already, so both
  // places are free and parts 3 and 4 go out together.
  clock.advance(1);
  settle();
  EXPECT_EQ(puts(), 4);
  // Moves on in half seconds until the last parts and the complete call are through.
  while (!uploading.done()) {
    clock.advance(500);
    settle();
  }
  EXPECT_EQ(uploading.take().id, "m1");
  EXPECT_EQ(http.requests.back()->json(),
            R"({"upload_id":"u","parts":[{"part_number":1,"etag":"\"etag-1\""},)"
            R"({"part_number":2,"etag":"\"etag-2\""},{"part_number":3,"etag":"\"etag-3\""},)"
            R"({"part_number":4,"etag":"\"etag-4\""},{"part_number":5,"etag":"\"etag-5\""}]})");
}

// Two failures at different stages, each of which has to stop the next request: a create answer
// that lacks the download address, and a part whose answer lacks its ETag.
TEST_F(BlobClientTest, BadAnswersEndTheUploadBeforeTheirUse) {
  ordered_json noUrl = singleCreated();
  noUrl.erase("download_url");
  relayAnswers(noUrl);
  EXPECT_THROW(run(client.upload("sid-1", seed, payload(100))), models::JsonError);
  EXPECT_EQ(http.requests.size(), 1u) << "no PUT without a download URL";

  // The first half left its create in the list, and the count at the end has to start from zero.
  http.requests.clear();
  relayAnswers({{"blob_id", "m1"},
                {"upload", {{"upload_id", "u"}, {"part_size", 5'242'880}, {"parts", {{{"part_number", 1}, {"url", "https://relay.test/o/m1/1"}}}}}},
                {"download_url", "https://relay.test/o/m1"},
                {"expires_at", 1}});
  const auto answer = http.handler;
  // Takes the headers off the PUT answers only. The size of 5,242,881 matters as well, because the
  // ETag is needed for parts; a single PUT passes without one.
  http.handler = [answer](const BlobHttpRequest& request) {
    FakeBlobAnswer out = answer(request);
    if (request.method == "PUT") out.headers.clear();
    return out;
  };
  try {
    run(client.upload("sid-1", seed, payload(5'242'881)));
    ADD_FAILURE() << "the upload succeeded";
  } catch (const RelayException& refusal) {
    EXPECT_EQ(refusal.code(), "no_etag");
    EXPECT_EQ(refusal.relayMessage(), "分片 1 的响应没有 ETag");
  }
  EXPECT_EQ(http.requests.size(), 2u) << "no complete after a failed part";
}

// The file variant reads the encrypted bytes from disk and reports progress as bytes sent and
// total, not as a fraction.
TEST_F(BlobClientTest, FileUploadsReadSlicesAndStopWhenCancelled) {
  QTemporaryDir folder;
  const QString path = folder.filePath("ct.bin");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytesOf(1000));
  // Closing writes out what is still buffered, so the client finds all 1,000 bytes when it opens
  // the path.
  file.close();
  relayAnswers(singleCreated());

  std::vector<std::pair<qint64, qint64>> progress;
  // The empty argument is the question whether to cancel, which may be left unset.
  run(client.uploadFile("sid-1", seed, BlobFile{path, QByteArray(32, 'h'), 1000, 960}, {},
                        [&](qint64 sent, qint64 total) { progress.push_back({sent, total}); }));
  EXPECT_EQ(*request(1).request.body, bytesOf(1000));
  EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{1000, 1000}}));

  http.requests.clear();
  // The question says yes from the start, yet the create still goes out: the upload stops between
  // the create and the first PUT.
  EXPECT_THROW(run(client.uploadFile("sid-1", seed, BlobFile{path, QByteArray(32, 'h'), 1000, 960},
                                     [] { return true; })),
               UploadCancelled);
  EXPECT_EQ(http.requests.size(), 1u) << "only the create went out";
}

// The create answer puts a token into the upload address, and no log line may show it.
TEST_F(BlobClientTest, ObjectStoreTokensStayOutOfTheLog) {
  relayAnswers(singleCreated());
  velaro::testing::LogCapture log;
  run(client.upload("sid-1", seed, payload(100)));
  // Without this check an empty log would pass the loop below and prove nothing.
  ASSERT_FALSE(log.lines().isEmpty());
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("t0ken")) << line.toStdString();
}

// A download may exceed the expected size by 1,024 bytes, so an expected 1 allows 1,025. A shorter
// body is accepted, as the 4,000 bytes in the last case show.
TEST_F(BlobClientTest, DownloadsAreCappedByTheExpectedSize) {
  struct Case {
    const char* name;
    qint64 expected;
    qsizetype bodyBytes;
    bool announced;  // Content-Length sent
    bool accepted;
  };
  const Case cases[] = {
      {"expected 1 takes 1,025 bytes", 1, 1'025, false, true},
      {"expected 1 refuses 1,026 bytes", 1, 1'026, false, false},
      {"a length announced over the cap", 1, 1'026, true, false},
      {"expected size at the maximum", 209'780'736, 4'000, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    http.handler = [&c](const BlobHttpRequest&) {
      FakeBlobAnswer answer;
      answer.body = bytesOf(c.bodyBytes);
      answer.chunkBytes = 100;
      // With a length announced the client can refuse by the header; without one it has to count
      // the chunks as they arrive.
      if (c.announced) answer.contentLength = c.bodyBytes;
      return answer;
    };
    if (c.accepted) {
      EXPECT_EQ(run(client.download("https://relay.test/o/b1", c.expected)), bytesOf(c.bodyBytes));
    } else {
      try {
        run(client.download("https://relay.test/o/b1", c.expected));
        ADD_FAILURE() << "the download succeeded";
      } catch (const RelayException& refusal) {
        EXPECT_EQ(refusal.code(), "too_large");
        // Being over the cap also ends the transfer, so the rest of the body is not fetched.
        EXPECT_TRUE(http.requests.back()->aborted);
      }
    }
  }
}

// The address and the size are checked before a request is made, and a bad one is reported as
// BlobExpired, like a blob that is gone. The last size is one byte above the maximum accepted in
// the test before.
TEST_F(BlobClientTest, DownloadsGoOnlyToTheRelayHostWithASizeInRange) {
  struct Case {
    const char* name;
    QString url;
    qint64 expected;
  };
  const Case cases[] = {
      {"plain http", "http://relay.test/o/b1", 10},
      {"another host", "https://elsewhere.test/o/b1", 10},
      {"another port", "https://relay.test:8443/o/b1", 10},
      {"user information", "https://me@relay.test/o/b1", 10},
      {"not a URL", "::", 10},
      {"size 0", "https://relay.test/o/b1", 0},
      {"size over the largest blob", "https://relay.test/o/b1", 209'780'737},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(run(client.download(c.url, c.expected)), BlobExpired);
    // The path is never written, since the refusal comes first.
    EXPECT_THROW(run(client.downloadToFile(c.url, c.expected, QDir::tempPath() + "/never")), BlobExpired);
  }
  // This call takes no expected size, but the rule about the host holds for it too.
  EXPECT_THROW(run(client.downloadTransfer("https://elsewhere.test/o/t1")), BlobExpired);
  EXPECT_TRUE(http.requests.empty());
}

// A 404 means the blob is gone. Other statuses become a RelayException whose code comes from the
// status alone, unlike the refusals of an upload. A redirect is such a refusal and is not
// followed.
TEST_F(BlobClientTest, DownloadAnswersOutside2xx) {
  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}", 404); };
  EXPECT_THROW(run(client.download("https://relay.test/o/b1", 10)), BlobExpired);
  EXPECT_THROW(run(client.downloadTransfer("https://relay.test/o/t1")), BlobExpired);

  http.handler = [](const BlobHttpRequest&) {
    FakeBlobAnswer moved = FakeBlobAnswer::json(R"({"error":{"code":"moved"}})", 302);
    moved.headers = {{"location", "https://elsewhere.test/x"}};
    return moved;
  };
  try {
    run(client.download("https://relay.test/o/b1", 10));
    ADD_FAILURE() << "the download succeeded";
  } catch (const RelayException& refusal) {
    EXPECT_EQ(refusal.code(), "http_302") << "the body of a refused download is not read";
  }
  EXPECT_FALSE(http.requests.back()->request.followRedirects);
}

// The limit of 30 s applies to each silence and not to the whole download. Ten chunks 20 s apart
// take 200 s and pass, while one gap of 30.5 s fails.
TEST_F(BlobClientTest, DownloadsAreLimitedBySilenceNotByTotalTime) {
  http.handler = [](const BlobHttpRequest&) {
    FakeBlobAnswer slow;
    slow.body = bytesOf(1'000);
    slow.chunkBytes = 100;
    slow.chunkDelayMs = 20'000;  // 200 s in all
    return slow;
  };
  EXPECT_EQ(run(client.download("https://relay.test/o/b1", 1'000)), bytesOf(1'000));

  http.handler = [](const BlobHttpRequest&) {
    FakeBlobAnswer stalled;
    stalled.body = bytesOf(1'000);
    stalled.chunkDelayMs = 30'500;
    return stalled;
  };
  try {
    run(client.download("https://relay.test/o/b1", 1'000));
    ADD_FAILURE() << "the download succeeded";
  } catch (const TimeoutException& silent) {
    EXPECT_EQ(silent.durationMs(), 30'000);
  }

  http.handler = [](const BlobHttpRequest&) {
    FakeBlobAnswer noHead;
    // Here not even the head of the answer comes, so the limit must cover the wait before the
    // first byte as well.
    noHead.hang = true;
    return noHead;
  };
  EXPECT_THROW(run(client.download("https://relay.test/o/b1", 1'000)), TimeoutException);
}

// A failed download must leave neither the target nor its .part file, and must not harm a file
// that was already there.
TEST_F(BlobClientTest, DownloadToFileLeavesNothingBehindWhenItFails) {
  QTemporaryDir folder;
  // The folder "in" does not exist yet, so the client has to create it.
  const QString target = folder.filePath("in/blob.bin");
  http.handler = [](const BlobHttpRequest&) {
    FakeBlobAnswer answer;
    answer.body = bytesOf(3'000);
    answer.chunkBytes = 1'000;
    return answer;
  };
  run(client.downloadToFile("https://relay.test/o/b1", 3'000, target));
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), bytesOf(3'000));
  written.close();

  struct Case {
    const char* name;
    int status;
    qint64 expected;
  };
  // For the second case the cap is 1,000 + 1,024 bytes. Two chunks of 1,000 still fit and the
  // third goes over, so that failure comes after data has been received.
  for (const Case& c : {Case{"gone", 404, 3'000}, Case{"over the cap", 200, 1'000}, Case{"refused", 500, 3'000}}) {
    SCOPED_TRACE(c.name);
    http.handler = [&c](const BlobHttpRequest&) {
      FakeBlobAnswer answer;
      answer.status = c.status;
      answer.body = bytesOf(3'000);
      answer.chunkBytes = 1'000;
      return answer;
    };
    // The status in the name gives each case a path that has not been used.
    const QString fresh = folder.filePath(QString("fresh-%1.bin").arg(c.status));
    EXPECT_ANY_THROW(run(client.downloadToFile("https://relay.test/o/b1", c.expected, fresh)));
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_FALSE(QFile::exists(fresh + ".part"));
    // The same failure once more, this time aimed at the file from the successful download above.
    EXPECT_ANY_THROW(run(client.downloadToFile("https://relay.test/o/b1", c.expected, target)));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytesOf(3'000)) << "the earlier file is untouched";
    written.close();
  }
}

// A 404 is taken as success, so a delete can be repeated. Other refusals such as 403 still throw.
TEST_F(BlobClientTest, DeletesAreSignedAndAGoneBlobCountsAsDeleted) {
  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}", 404); };
  run(client.deleteBlob("sid-1", seed, "abc123"));
  run(client.deleteTransfer("sid-1", seed, "t-9"));
  ASSERT_EQ(http.requests.size(), 2u);
  EXPECT_EQ(request(0).request.method, "DELETE");
  EXPECT_EQ(request(0).request.url.toString(), "https://relay.test/v1/blob/abc123");
  // A delete has no body and therefore no content type, but it is signed all the same.
  EXPECT_FALSE(request(0).request.body.has_value());
  EXPECT_TRUE(request(0).header("Content-Type").isEmpty());
  EXPECT_FALSE(request(0).header("X-IM-Sig").isEmpty());
  EXPECT_EQ(request(1).request.url.path(), "/v1/transfer/t-9");

  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}", 403); };
  EXPECT_THROW(run(client.deleteBlob("sid-1", seed, "abc123")), RelayException);

  // The id becomes part of the path, so one that would change the path or the query is refused
  // before sending, as are an empty one and one of 129 characters.
  for (const QString& id : QStringList{"", "..", "a/b", "a?b", QString(129, QLatin1Char('a'))}) {
    EXPECT_THROW(run(client.deleteBlob("sid-1", seed, id)), std::invalid_argument) << id.toStdString();
  }
  // The two deletes at the start and the one answered with 403; the bad ids added none.
  EXPECT_EQ(http.requests.size(), 3u);
}

// Missing fields are read as empty texts, but an answer that is not an object at all is an error.
TEST_F(BlobClientTest, TranslateReadsOptionalSourceAndText) {
  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json(R"({"source":"zh","text":"hello"})"); };
  const Translation done = run(client.translate("sid-1", seed, "en", "你好"));
  EXPECT_EQ(done.source, "zh");
  EXPECT_EQ(done.text, "hello");
  // The text goes out as plain UTF-8, without escapes, and before the target.
  EXPECT_EQ(request(0).json(), R"({"text":"你好","target":"en"})");

  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("{}"); };
  const Translation empty = run(client.translate("sid-1", seed, "en", "x"));
  EXPECT_TRUE(empty.source.isEmpty());
  EXPECT_TRUE(empty.text.isEmpty());

  http.handler = [](const BlobHttpRequest&) { return FakeBlobAnswer::json("[1]"); };
  EXPECT_THROW(run(client.translate("sid-1", seed, "en", "x")), models::JsonError);
}

}  // namespace
}  // namespace velaro::app::testing
