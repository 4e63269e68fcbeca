/*
 * Checks that shutting the application state down cuts off media transfers that hang on the relay
 * and leaves no record of them as running. One fixture makes the relay's blob answers hang, and
 * its test takes as parameter a kind of download, how to start it and how to ask whether it is
 * still tracked. The other fixture answers the POST that asks for an upload slot but hangs the PUT
 * after it, so the outbox is caught in mid-upload. Both tests wait for the hanging request, shut
 * down, then look at the fake relay and at the state's own bookkeeping.
 */
#include <QDir>
#include <QFile>

#include "bindings/messaging.h"
#include "media/background_transfers.h"
#include "media/outbox_target.h"
#include "media_fixture.h"
#include "support/qt_await.h"
#include "support/spin_until.h"

// The end of the process while media work runs: the shutdown aborts the
// transfers and returns only once the work that would resume on the state
// has ended. Virtual time never moves here, so no time limit ends the work.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TaskOutcome;

// Runs the shutdown to its end on the event loop alone.
void shutDown(AppState& state) {
  TaskOutcome<void> shutdown(state.shutdown());
  velaro::testing::spinUntil([&] { return shutdown.done(); });
  // Taking the outcome passes on an exception from the shutdown, so a failed shutdown fails the
  // test.
  shutdown.take();
}

// Both conditions must hold for one and the same request: an aborted GET does not count when a PUT
// is asked for.
bool anyAborted(const FakeBlobHttp& blobs, const QByteArray& method) {
  return std::ranges::any_of(blobs.requests, [&](const auto& sent) {
    return sent->request.method == method && sent->aborted;
  });
}

// One kind of download work, as the parameter of the test below.
struct Download {
  const char* what;
  // Starts the work whose download hangs; its end, if the test can see it.
  std::function<std::shared_ptr<TaskOutcome<void>>(AppState&, AccountPtr, MediaInfo)> start;
  // Asks the state's bookkeeping for this kind of work; it must be false once the shutdown has
  // returned.
  std::function<bool(AppState&, const MediaInfo&)> running;
};

void PrintTo(const Download& download, std::ostream* out) { *out << download.what; }

class MediaShutdownTest : public MediaTest, public ::testing::WithParamInterface<Download> {
 protected:
  MediaShutdownTest() {
    // The fixture's handler is copied before it is replaced. The lambda needs that copy, because
    // calling blobs_.handler from inside would call the lambda itself without end.
    const auto serve = blobs_.handler;
    blobs_.handler = [serve](const BlobHttpRequest& request) {
      FakeBlobAnswer answer = serve(request);
      answer.hang = true;
      return answer;
    };
  }
};

TEST_P(MediaShutdownTest, AHangingDownloadIsAbortedAndAwaited) {
  state().setCurrent(account_);
  const MediaInfo media = served("video bytes", QStringLiteral("video"), QStringLiteral("clip.mp4"));
  const auto work = GetParam().start(state(), account_, media);
  // The request has to be at the relay first, or there would be nothing to abort.
  velaro::testing::spinUntil([&] { return !blobs_.requests.empty(); });

  shutDown(state());
  EXPECT_TRUE(anyAborted(blobs_, "GET"));
  // Null for the video frame case, which is judged by the checks after this block alone. Otherwise
  // the work must have ended by now, and with an exception, since its download never delivered a
  // body.
  if (work) {
    ASSERT_TRUE(work->done()) << "the open ended before the shutdown did";
    EXPECT_ANY_THROW(work->take());
  }
  EXPECT_FALSE(GetParam().running(state(), media));
  EXPECT_TRUE(state().mediaDownloads().empty());
  EXPECT_TRUE(state().blobFetches().empty());
  EXPECT_EQ(media::BackgroundTransfers::instance().running(), 0);
  // The partial file beside the cache file must not outlive the aborted download.
  EXPECT_FALSE(QFile::exists(cachePath(media) + ".part"));
}

// Held by pointer, so that a start function can also return null when it has no task to hand out.
std::shared_ptr<TaskOutcome<void>> outcomeOf(QCoro::Task<void> task) {
  return std::make_shared<TaskOutcome<void>>(std::move(task));
}

// Drops the task's value, so that work of differing result types fits one void outcome. An
// exception still passes through the co_await and reaches take().
template <class T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
  co_await std::move(task);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, MediaShutdownTest,
    ::testing::Values(
        Download{"into memory",
                 [](AppState& state, AccountPtr account, MediaInfo media) {
                   return outcomeOf(discard(state.openMedia(std::move(account), std::move(media))));
                 },
                 [](AppState& state, const MediaInfo&) { return !state.mediaDownloads().empty(); }},
        Download{"into the cache file",
                 [](AppState& state, AccountPtr account, MediaInfo media) {
                   return outcomeOf(discard(state.cacheMediaFile(std::move(account), std::move(media))));
                 },
                 [](AppState& state, const MediaInfo&) { return !state.blobFetches().empty(); }},
        Download{"for a video frame",
                 [](AppState& state, AccountPtr, MediaInfo media) {
                   // The thumbnail work is started without a task to await, hence the null
                   // outcome; working() is how the test follows it.
                   state.videoThumbs().ensure(media);
                   return std::shared_ptr<TaskOutcome<void>>();
                 },
                 [](AppState& state, const MediaInfo& media) { return state.videoThumbs().working(media); }}),
    [](const ::testing::TestParamInfo<Download>& param) {
      // Test names may not contain spaces, so "into memory" becomes "into_memory".
      std::string name = param.param.what;
      std::ranges::replace(name, ' ', '_');
      return name;
    });

class OutboxShutdownTest : public MediaTest {
 protected:
  OutboxShutdownTest() {
    account_->setDevice(
        newDeviceKeys({.ik_seed = SecretBytes::copyOf(QByteArray(32, 2)), .sid = account_->sid(), .created = 1}));
    blobs_.handler = [](const BlobHttpRequest& request) {
      // The slot is granted at once, with an upload address, so that the work goes on to its PUT.
      if (request.method == "POST") {
        return FakeBlobAnswer::json(R"({"blob_id":"b1","download_url":"https://relay.invalid/o/b1",)"
                                    R"("expires_at":4102444800,"upload":{"url":"https://relay.invalid/o/b1?t=1"}})");
      }
      FakeBlobAnswer answer;
      answer.hang = true;
      return answer;
    };
  }

  // The file object closes when the function returns, so the bytes are on disk before a caller
  // enqueues the path.
  media::PickedMedia picked(const QString& name, const QByteArray& bytes) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return media::PickedMedia{name, QStringLiteral("application/pdf"), bytes.size(), path, {}};
  }

  // Looks the queue up afresh on each call, so it serves both before and after reload().
  QList<media::OutboxItem> items() { return state().outbox().itemsFor(media::convKey(target(), *account_)); }
  media::FriendTarget target() const { return media::FriendTarget{peer_, {}, {}}; }
};

TEST_F(OutboxShutdownTest, AnUploadUnderWayIsAbortedAndItsEntryKeptForTheNextStart) {
  // The first upload's PUT hangs; the second waits behind it in its conversation.
  const QList<media::PickedMedia> files{picked("first.pdf", "first document"),
                                        picked("second.pdf", "second document")};
  await(state().outbox().enqueue(account_, target(), files, 0, false));
  // Waits for the PUT in particular, because the POST for the slot is recorded before it.
  velaro::testing::spinUntil([&] {
    return std::ranges::any_of(blobs_.requests, [](const auto& sent) { return sent->request.method == "PUT"; });
  });

  shutDown(state());
  EXPECT_TRUE(anyAborted(blobs_, "PUT"));
  EXPECT_EQ(media::BackgroundTransfers::instance().running(), 0);
  EXPECT_TRUE(chat()->messages().isEmpty()) << "nothing was sent";
  for (const media::OutboxItem& item : items()) EXPECT_NE(item.state, media::OutboxState::uploading) << item.name.toStdString();
  // Counted before the retry and the late enqueue, so the comparison below covers both.
  const auto requestsBefore = blobs_.requests.size();
  state().outbox().retry(items()[0].id);
  EXPECT_THROW(await(state().outbox().enqueue(account_, target(), {picked("late.pdf", "late")}, 0, false)),
               StateError);
  EXPECT_EQ(items().size(), 2) << "nothing new is queued once closed";
  EXPECT_EQ(blobs_.requests.size(), requestsBefore) << "nothing new starts once closed";

  // The entries must come back from disk, in their old order, and stay failed instead of resuming
  // by themselves.
  reload();
  const QList<media::OutboxItem> restored = items();
  ASSERT_EQ(restored.size(), 2) << "both entries and their copies were kept";
  EXPECT_EQ(restored[0].name, "first.pdf");
  EXPECT_EQ(restored[1].name, "second.pdf");
  EXPECT_EQ(restored[0].state, media::OutboxState::failed) << "waiting for a retry";
}

}  // namespace
}  // namespace velaro::app::testing
