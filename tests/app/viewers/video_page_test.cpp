/*
 * Drives a video page through its public calls with a fake player and a virtual clock, so nothing
 * is decoded and no test waits for real seconds. Two kinds of time are kept apart: until() turns
 * the Qt event loop for work that finishes asynchronously, and clock_.advance() moves the page's
 * own delays. The page makes its player through a factory in the fixture, which keeps a plain
 * pointer to it so that a test can read the seeks and end the video.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fake_video_player.h"
#include "runtime/virtual_clock.h"
#include "viewers/viewer_video_page.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Gives up after 1000 turns, so a condition that never comes true fails the test instead of
// hanging it. It leaves the virtual clock alone: a delay counted on clock_ needs advance().
bool until(const std::function<bool()>& condition) {
  for (int turn = 0; turn < 1000 && !condition(); ++turn) QCoreApplication::processEvents();
  return condition();
}

class VideoPageTest : public ::testing::Test {
 protected:
  std::unique_ptr<ViewerVideoPage> page(MediaInfo media = {.kind = "video", .name = "clip.mp4"}) {
    VideoPageServices services{.clock = clock_,
                               .makePlayer =
                                   [this]() -> std::unique_ptr<VideoPlayer> {
                                     // failing_ is read when the page asks for its player, so a
                                     // test sets it before giving the page a file or bytes. The
                                     // page owns the player; player_ only points at it and must
                                     // not be used once the page is gone.
                                     auto player = std::make_unique<FakeVideoPlayer>();
                                     player->failing = failing_;
                                     player_ = player.get();
                                     return player;
                                   },
                               .tempFolder = [this] { return cache_.path(); }};
    return std::make_unique<ViewerVideoPage>(std::move(services), std::move(media));
  }
  // A page playing a ready file, current, with the bars showing.
  std::unique_ptr<ViewerVideoPage> playing() {
    auto shown = page();
    shown->setAutoHide(true);
    shown->setActive(true);
    shown->setFile(cache_.filePath("clip.mp4"));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(until([&] { return shown->state() == "ready"; }));
    return shown;
  }

  VirtualClock clock_{1'700'000'000'000};
  QTemporaryDir cache_;
  FakeVideoPlayer* player_ = nullptr;
  bool failing_ = false;
};

TEST_F(VideoPageTest, ACopyTakesTheNamesShortExtensionElseTheMimeTypes) {
  struct Row {
    const char* name;
    const char* mime;
    const char* extension;
  };
  // "MOV" is taken in lower case; "backup" is too long to count as an extension, so the MIME type
  // decides. With neither a usable name nor a type, as for "noext" and "trailing.", the answer is
  // mp4.
  for (const Row& row : {Row{"clip.MOV", "", "mov"}, Row{"video.backup", "video/webm", "webm"},
                         Row{"", "video/x-matroska", "mkv"}, Row{"", "video/3gpp", "3gp"},
                         Row{"", "video/quicktime", "mov"}, Row{"noext", "", "mp4"}, Row{"trailing.", "", "mp4"}}) {
    EXPECT_EQ(ViewerVideoPage::extensionOf({.name = row.name, .mime = row.mime}), row.extension) << row.name;
  }
}

TEST_F(VideoPageTest, BytesBecomeAPrivateCopyThatGoesWithThePageAndLaterInputsAreIgnored) {
  // A copy left by an earlier run goes before the first is written.
  QDir().mkpath(cache_.filePath("viewer_video"));
  // An empty file is enough here, since only its existence is looked at later.
  QFile left(cache_.filePath("viewer_video/old.mp4"));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  auto shown = page({.kind = "video", .name = "clip.MOV"});
  QStringList known;
  QObject::connect(shown.get(), &ViewerVideoPage::fileKnown, [&](const QString& path) { known.append(path); });
  shown->setBytes("movie bytes");
  ASSERT_TRUE(until([&] { return shown->state() == "ready"; }));
  ASSERT_EQ(known.size(), 1);
  const QString copy = known.first();
  EXPECT_TRUE(copy.startsWith(cache_.filePath("viewer_video/")));
  EXPECT_TRUE(copy.endsWith(".mov"));
  EXPECT_EQ(QFileInfo(copy).completeBaseName().size(), 64) << "64 random hexadecimal digits";
  EXPECT_FALSE(QFile::exists(cache_.filePath("viewer_video/old.mp4")));
  // Both calls come after the page is ready, so neither may replace the copy that the player has
  // opened.
  shown->setFile("/elsewhere/other.mp4");
  shown->setBytes("other bytes");
  EXPECT_EQ(player_->opened, copy) << "the first input is the one played";
  EXPECT_FALSE(player_->playingNow) << "a page that is not current does not play by itself";
  shown.reset();
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(VideoPageTest, ItPlaysWhileCurrentAndLeavingPausesWithoutResumingOnReturn) {
  auto shown = playing();
  EXPECT_TRUE(shown->playing());
  shown->setActive(false);
  EXPECT_FALSE(shown->playing());
  shown->setActive(true);
  EXPECT_FALSE(shown->playing()) << "coming back shows it paused";
}

TEST_F(VideoPageTest, TheBarsHideThreeSecondsAfterPlayOrMuteButNotWhileScrubbing) {
  auto shown = playing();
  int hides = 0;
  QObject::connect(shown.get(), &ViewerVideoPage::hideChrome, [&] { ++hides; });
  // Play starts the count at 0 and the mute at 2 s restarts it, so the bars stay at 4 s and hide
  // at 5 s.
  clock_.advance(2'000);
  shown->toggleMute();
  EXPECT_TRUE(shown->muted());
  clock_.advance(2'000);
  EXPECT_EQ(hides, 0) << "a mute restarts the count";
  clock_.advance(1'000);
  EXPECT_EQ(hides, 1);
  shown->toggleMute();
  EXPECT_EQ(player_->level, 1) << "unmuting sets the full volume";
  // The unmute just above started a new count of three seconds; the five seconds that follow would
  // run it out if the drag did not hold it.
  shown->dragStart(1'000);
  clock_.advance(5'000);
  EXPECT_EQ(hides, 1) << "scrubbing keeps the bars";
}

TEST_F(VideoPageTest, ScrubbingSeeksAtMostEvery100MsAndTheEndRewindsWithoutResuming) {
  auto shown = playing();
  shown->dragStart(0);
  EXPECT_FALSE(player_->playingNow) << "a drag pauses";
  // All three updates fall at the same clock time: 1'000 is sought at once, 2'000 is replaced by
  // 3'000, and 3'000 waits for the window to end.
  shown->dragUpdate(1'000);
  shown->dragUpdate(2'000);
  shown->dragUpdate(3'000);
  EXPECT_EQ(player_->seeks, QList<qint64>{1'000}) << "the first at once";
  EXPECT_EQ(shown->position(), 3'000) << "the slider follows the finger";
  clock_.advance(100);
  EXPECT_EQ(player_->seeks, (QList<qint64>{1'000, 3'000})) << "then the latest, once per window";
  // Nothing new came in during this window, so the last position is not sought again.
  clock_.advance(100);
  EXPECT_EQ(player_->seeks.size(), 2);
  shown->dragEnd(20'000);
  ASSERT_TRUE(until([&] { return player_->playingNow; })) << "it was playing: it resumes";
  EXPECT_EQ(player_->seeks.last(), 20'000);

  shown->dragStart(20'000);
  shown->dragEnd(60'000);
  ASSERT_TRUE(until([&] { return player_->seeks.last() == 0; })) << "the very end rewinds";
  EXPECT_FALSE(player_->playingNow);
}

TEST_F(VideoPageTest, TheEndRewindsPausedAndTellsTheViewer) {
  auto shown = playing();
  int ends = 0;
  QObject::connect(shown.get(), &ViewerVideoPage::ended, [&] { ++ends; });
  // The fake does not move by itself, so the test puts it at the end before it reports the finish.
  player_->position = 60'000;
  player_->finish();
  ASSERT_TRUE(until([&] { return !player_->seeks.isEmpty(); }));
  EXPECT_EQ(player_->seeks.last(), 0);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(shown->playing());
}

TEST_F(VideoPageTest, AVideoThatCannotPlayOffersAnotherApplicationAndLeavesNoCopy) {
  failing_ = true;
  auto fromFile = page();
  fromFile->setFile(cache_.filePath("broken.mp4"));
  ASSERT_TRUE(until([&] { return fromFile->state() == "failed"; }));
  EXPECT_TRUE(fromFile->canOpenElsewhere()) << "for the given file";

  auto fromBytes = page({.kind = "video", .name = "broken.mp4"});
  QString copy;
  QObject::connect(fromBytes.get(), &ViewerVideoPage::fileKnown, [&](const QString& path) { copy = path; });
  fromBytes->setBytes("bytes");
  ASSERT_TRUE(until([&] { return fromBytes->state() == "failed"; }));
  EXPECT_TRUE(fromBytes->canOpenElsewhere()) << "for the kept bytes";
  EXPECT_FALSE(copy.isEmpty());
  EXPECT_FALSE(QFile::exists(copy)) << "the copy goes at once";
  EXPECT_EQ(fromBytes->lengthText(), "0:00");
  EXPECT_EQ(fromBytes->length(), 1) << "no length: the slider runs to 1 ms";
}

}  // namespace
}  // namespace velaro::app::testing
