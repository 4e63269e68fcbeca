/*
 * A closable transport sits between the blob client and a fake server, and one upload is brought
 * to the point where its task has failed while a part request is still open. That leftover
 * exchange keeps drained() waiting until close() aborts it. A download started afterwards has to
 * fail without reaching the fake.
 */
#include "media/closable_blob_http.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "fake_blob_http.h"
#include "media/blob_client.h"
#include "media/blob_errors.h"
#include "runtime/virtual_clock.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TaskOutcome;

// Resumed coroutines can post further events, so one pass is not enough. Virtual time stands still
// here; only clock.advance moves it.
void settle() {
  for (int round = 0; round < 50; ++round) QCoreApplication::processEvents();
}

TEST(ClosableBlobHttpTest, ClosingAbortsEveryExchangeAlsoOnesNobodyAwaitsAndRefusesNewOnes) {
  VirtualClock clock;
  RelayClock relayClock{clock};
  FakeBlobHttp fake{clock};
  ClosableBlobHttp http{fake};
  BlobClient client{http, clock, relayClock, QStringLiteral("relay.test")};
  const SecretBytes seed = SecretBytes::copyOf(QByteArray(32, '\x07'));
  const nlohmann::ordered_json created = {
      {"blob_id", "m1"},
      {"upload",
       {{"upload_id", "u"},
        {"part_size", 1'000},
        {"parts",
         {{{"part_number", 1}, {"url", "https://relay.test/o/m1/1"}},
          {{"part_number", 2}, {"url", "https://relay.test/o/m1/2"}}}}}},
      {"download_url", "https://relay.test/o/m1"},
      {"expires_at", 100}};
  // The first part is refused after a while; the second never gets an answer.
  fake.handler = [created](const BlobHttpRequest& request) {
    // The POST creates the upload and gets the part URLs; other requests get the delayed error,
    // and the path's ending picks the one that hangs.
    if (request.method == "POST") return FakeBlobAnswer::json(created.dump());
    FakeBlobAnswer answer = FakeBlobAnswer::json(R"({"error":"internal","message":"down"})", 500);
    answer.headDelayMs = 1'000;
    answer.hang = request.url.path().endsWith("/2");
    return answer;
  };

  TaskOutcome<BlobUpload> uploading(
      client.upload("sid-1", seed, BlobPayload{QByteArray(6'000'000, 'c'), QByteArray(32, 'h'), 5'999'960}));
  // Lets the part requests go out before the clock moves, so that the advance of 1'000 ms covers
  // the first part's whole delay.
  settle();
  clock.advance(1'000);
  settle();
  ASSERT_TRUE(uploading.done());
  EXPECT_ANY_THROW(uploading.take());
  TaskOutcome<void> drained(http.drained());
  settle();
  EXPECT_FALSE(drained.done()) << "the second part is still on its way";

  http.close();
  settle();
  EXPECT_TRUE(drained.done());
  // back() is the latest request, so this relies on nothing having been sent after the hanging
  // part.
  EXPECT_TRUE(fake.requests.back()->aborted);

  const auto sent = fake.requests.size();
  TaskOutcome<QByteArray> download(client.download(QStringLiteral("https://relay.test/o/m1"), 10));
  settle();
  ASSERT_TRUE(download.done());
  EXPECT_THROW(download.take(), TransfersClosed);
  EXPECT_EQ(fake.requests.size(), sent) << "no request after the close";
}

}  // namespace
}  // namespace velaro::app::testing
