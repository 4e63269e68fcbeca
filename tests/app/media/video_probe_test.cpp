/*
 * Tests two things: FfmpegVideoProber on real files, and VideoThumbCache with a prober that
 * answers only when told. The cache tests queue videos with ensure(), let the event loop turn with
 * settle(), and then release probes one at a time to see what starts, what is kept and what is
 * cleaned up. Each probe handed to HeldProber has to be answered before its test is over, which
 * the fixture's teardown sees to.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "drive.h"
#include "media/ffmpeg_video_prober.h"
#include "media/video_thumb_cache.h"
#include "relay_client/one_shot.h"
#include "test_video.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

TEST(FfmpegVideoProber, FindsSizeDurationAndAFirstFrame) {
  QTemporaryDir folder;
  struct Case {
    const char* name;
    int width;
    int height;
    QSize frame;
  };
  // The small clip keeps its size. The wide one comes back at 512 across, and 512 / 1280 is 0.4,
  // which makes 720 high into 288.
  for (const Case& c : {Case{"clip.mp4", 160, 120, {160, 120}}, Case{"wide.avi", 1280, 720, {512, 288}}}) {
    SCOPED_TRACE(c.name);
    const QString path = folder.filePath(c.name);
    writeTestVideo(path, c.width, c.height, 25, 25);
    FfmpegVideoProber prober;
    const std::optional<VideoInfo> info = velaro::testing::await(prober.probe(path));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    // 25 frames at 25 a second last 1,000 ms; the tolerance of 80 ms is two frames.
    EXPECT_NEAR(static_cast<double>(info->durationMs), 1'000.0, 80.0);
    ASSERT_TRUE(info->frame.has_value());
    const QImage frame = QImage::fromData(*info->frame, "PNG");
    EXPECT_EQ(frame.size(), c.frame);
  }
}

TEST(FfmpegVideoProber, FilesThatAreNoVideoFindNothingOrFail) {
  QTemporaryDir folder;
  const QString text = folder.filePath("notes.mp4");
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is not a video at all");
  file.close();
  // A playlist would make FFmpeg read other files; it is not opened at all.
  const QString playlist = folder.filePath("list.m3u8");
  QFile list(playlist);
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  // The playlist is well formed and names an existing file, so a failure cannot be put down to a
  // broken list.
  list.write("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + text.toUtf8() + "\n#EXT-X-ENDLIST\n");
  list.close();

  FfmpegVideoProber prober;
  for (const QString& path : {text, playlist, folder.filePath("missing.mp4")}) {
    EXPECT_THROW(velaro::testing::await(prober.probe(path)), std::runtime_error) << path.toStdString();
  }
}

// Answers each probe when the test says so.
class HeldProber final : public VideoProber {
 public:
  // The call waits on a OneShot of which a copy is kept in answers; setting answers[i] resumes the
  // probe that was given paths[i].
  QCoro::Task<std::optional<VideoInfo>> probe(QString path) override {
    paths.push_back(path);
    OneShot<std::optional<VideoInfo>> answer;
    answers.push_back(answer);
    co_return co_await answer;
  }
  QStringList paths;
  std::vector<OneShot<std::optional<VideoInfo>>> answers;
};

MediaInfo video(const QString& url, QString name = "clip.mp4") {
  MediaInfo media;
  media.kind = "video";
  media.url = url;
  media.name = std::move(name);
  media.mime = "video/mp4";
  return media;
}

class VideoThumbCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On Linux Qt takes its cache location from this variable, so cache files go to a folder that
    // is deleted with the test.
    qputenv("XDG_CACHE_HOME", folder.path().toUtf8());
    // Each load is noted by its url, so a test can tell which jobs really began and in what order.
    cache.setByteLoader([this](MediaInfo media) -> QCoro::Task<QByteArray> {
      loaded.push_back(media.url);
      co_return QByteArray("video bytes");
    });
  }

  // A probe left unanswered would leave its job's frames suspended for good.
  void TearDown() override {
    answerAll();
    settle();
  }

  // Turns the event loop a fixed number of times instead of waiting for a condition, because
  // several tests check that nothing happens.
  void settle() {
    for (int round = 0; round < 50; ++round) QCoreApplication::processEvents();
  }

  void answerAll() {
    for (OneShot<std::optional<VideoInfo>>& answer : prober.answers) answer.set(std::nullopt);
  }

  QTemporaryDir folder;
  HeldProber prober;
  VideoThumbCache cache{prober};
  QStringList loaded;
};

// Five calls name three videos. u1 and u2 start, u3 waits for a place and the two repeats add
// nothing. Answering u1 frees the place for u3, so a third probe appears while only one change has
// been signalled.
TEST_F(VideoThumbCacheTest, TwoJobsRunAtOnceAndEachVideoIsMadeOnce) {
  int changes = 0;
  // Gone with the test, before the teardown ends the jobs left running.
  QObject watcher;
  QObject::connect(&cache, &VideoThumbCache::changed, &watcher, [&changes](int) { ++changes; });
  for (const QString& url : QStringList{"u1", "u2", "u3", "u1", "u2"}) cache.ensure(video(url));
  settle();
  ASSERT_EQ(prober.answers.size(), 2u);
  EXPECT_TRUE(cache.working(video("u3")));

  prober.answers[0].set(VideoInfo{.durationMs = 3'000, .width = 4, .height = 3, .frame = QByteArray("png")});
  settle();
  ASSERT_EQ(prober.answers.size(), 3u) << "the third starts when one ends";
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(cache.thumbBytes(video("u1")), "png");
  EXPECT_EQ(cache.durationOf(video("u1")), 3'000);
  EXPECT_FALSE(cache.working(video("u1")));
  EXPECT_FALSE(QFile::exists(prober.paths[0])) << "the probe file is gone";

  // A video that is already done is not loaded again, so loaded still holds three urls.
  cache.ensure(video("u1"));
  settle();
  EXPECT_EQ(loaded, QStringList({"u1", "u2", "u3"}));
}

// The probe succeeds and reports 5,000 ms, but without a frame the job counts as failed and that
// duration is dropped: durationOf() gives 0. The probe file also takes its ending from the media's
// name, in lower case.
TEST_F(VideoThumbCacheTest, AnAnswerWithoutAFrameIsAFailureWithoutDuration) {
  cache.ensure(video("u1", "clip.MOV"));
  settle();
  ASSERT_EQ(prober.answers.size(), 1u);
  EXPECT_TRUE(prober.paths[0].contains("/thumb_"));
  EXPECT_TRUE(prober.paths[0].endsWith(".mov"));
  prober.answers[0].set(VideoInfo{.durationMs = 5'000, .width = 4, .height = 3, .frame = std::nullopt});
  settle();
  EXPECT_TRUE(cache.failed(video("u1")));
  EXPECT_EQ(cache.durationOf(video("u1")), 0);
  EXPECT_TRUE(cache.thumbBytes(video("u1")).isEmpty());
  cache.ensure(video("u1"));
  settle();
  EXPECT_EQ(prober.answers.size(), 1u) << "a failure is not tried again";
}

// Three reasons keep a medium out of the queue: it has its own thumbnail, it is not a video, or it
// has no url. For the first, thumbnail and duration are answered from the medium itself.
TEST_F(VideoThumbCacheTest, WhatIsNeverQueued) {
  MediaInfo withThumb = video("u1");
  withThumb.thumb = "own";
  withThumb.duration_ms = 7;
  MediaInfo picture = video("u2");
  picture.kind = "image";
  for (const MediaInfo& media : {withThumb, picture, video("")}) cache.ensure(media);
  settle();
  EXPECT_TRUE(loaded.isEmpty());
  EXPECT_EQ(cache.thumbBytes(withThumb), "own");
  EXPECT_EQ(cache.durationOf(withThumb), 7);

  // A cache that was given no byte loader cannot fetch anything, so ensure() must not leave the
  // video marked as working.
  VideoThumbCache unloaded{prober};
  unloaded.ensure(video("u3"));
  settle();
  EXPECT_FALSE(unloaded.working(video("u3")));
  EXPECT_TRUE(prober.answers.empty());
}

TEST_F(VideoThumbCacheTest, ClosingForgetsTheQueueAndClosedWaitsForTheRunningJobs) {
  for (const QString& url : QStringList{"u1", "u2", "u3"}) cache.ensure(video(url));
  settle();
  ASSERT_EQ(prober.answers.size(), 2u);
  cache.close();
  bool drained = false;
  // The cache and the flag are passed as parameters, not captured. Parameters are kept in the
  // coroutine's frame, whereas captures would live in the lambda object, which is gone at the end
  // of this statement while the coroutine is still suspended.
  QCoro::Task<void> waiting = [](VideoThumbCache& closing, bool& done) -> QCoro::Task<void> {
    co_await closing.closed();
    done = true;
  }(cache, drained);
  // Ending one of two jobs would normally start u3; after close() it must not, and closed() still
  // has to wait for the other job.
  prober.answers[0].set(std::nullopt);
  settle();
  EXPECT_FALSE(drained) << "one job still runs";
  prober.answers[1].set(std::nullopt);
  settle();
  EXPECT_TRUE(drained);
  EXPECT_EQ(loaded, QStringList({"u1", "u2"}));
  EXPECT_EQ(prober.answers.size(), 2u) << "the queued one never starts";
  cache.ensure(video("u4"));
  settle();
  EXPECT_EQ(prober.answers.size(), 2u) << "nothing starts once closed";
}

TEST_F(VideoThumbCacheTest, AJobEndingAfterTheCacheIsGoneTouchesNothing) {
  auto shortLived = std::make_unique<VideoThumbCache>(prober);
  shortLived->setByteLoader([](MediaInfo) -> QCoro::Task<QByteArray> { co_return QByteArray("v"); });
  shortLived->ensure(video("u1"));
  settle();
  ASSERT_EQ(prober.answers.size(), 1u);
  // The probe is still waiting when its cache is destroyed. The job then resumes without one, and
  // has to delete its probe file all the same.
  shortLived.reset();
  prober.answers[0].set(VideoInfo{.durationMs = 1, .width = 1, .height = 1, .frame = QByteArray("png")});
  settle();
  EXPECT_FALSE(QFile::exists(prober.paths[0]));
}

}  // namespace
}  // namespace velaro::app::testing
