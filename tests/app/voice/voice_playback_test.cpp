/*
 * Drives a VoicePlayback through its public calls and checks what reaches the player, the disk and
 * the listeners. The fixture gives it a factory for scripted players, a temporary folder for
 * decrypted copies and a virtual clock, so a test decides when bytes arrive and when deferred work
 * runs. A tap goes through toggle, which loads the bytes, puts a copy into the folder and hands
 * its path to the player. The steps log lives outside the players, so the order of calls can still
 * be read after a dispose. The last test exercises the plugin player itself.
 */
#include "voice/voice_playback.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <stdexcept>

#include "runtime/virtual_clock.h"
#include "voice/plugin_voice_player.h"
#include "support/qt_await.h"

// One clip at a time per screen: switching clips while one loads, pausing,
// the end of a clip, failures, and screens that drop the playing clip.
namespace velaro::app::voice {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class ScriptedPlayer final : public VoicePlayer {
 public:
  // steps outlives the player, which the playback disposes.
  explicit ScriptedPlayer(QStringList& log) : steps(log) {}
  QCoro::Task<void> play(QString path) override {
    // Thrown before anything is noted, so a clip that fails to play leaves no trace in played or
    // steps.
    if (unplayable) throw std::runtime_error("bad codec");
    played.append(path);
    // Read at once, because the playback deletes its copy when the clip stops and the path then
    // leads nowhere.
    playedBytes.append(readFile(path));
    steps.append(QStringLiteral("play"));
    co_return;
  }
  void pause() override { steps.append(QStringLiteral("pause")); }
  void resume() override { steps.append(QStringLiteral("resume")); }
  void dispose() override { steps.append(QStringLiteral("dispose")); }
  void finish() { emit completed(); }

  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  bool unplayable = false;
  QStringList played;
  QList<QByteArray> playedBytes;
  QStringList& steps;
};

// Clips differ only in their url: it comes back as currentKey, and direct() turns it into the
// bytes, so clip("a") must play as "a".
MediaInfo clip(const char* url) {
  MediaInfo media;
  media.url = QString::fromUtf8(url);
  media.name = QStringLiteral("voice_1.m4a");
  return media;
}

class VoicePlaybackTest : public ::testing::Test {
 protected:
  VoicePlaybackTest() {
    QObject::connect(&playback, &VoicePlayback::changed, [this] { ++changes; });
  }

  QStringList copies() const { return QDir(folder.path()).entryList(QDir::Files); }
  // Loads at once with the url as the clip's bytes.
  static VoicePlayback::Load direct() {
    return [](MediaInfo media) -> QCoro::Task<QByteArray> { co_return media.url.toUtf8(); };
  }

  QTemporaryDir folder;
  VirtualClock clock;
  // Borrowed: the playback owns the player. Null until the factory has run.
  ScriptedPlayer* player = nullptr;
  // Before the playback, which uses them until it goes.
  QStringList steps;
  int changes = 0;
  // Declared last and so destroyed first, while the log, the counter and the folder that its
  // callbacks use still exist.
  VoicePlayback playback{clock,
                         [this] {
                           auto made = std::make_unique<ScriptedPlayer>(steps);
                           player = made.get();
                           return made;
                         },
                         []() -> QCoro::Task<bool> { co_return false; },
                         [this]() -> QCoro::Task<QString> { co_return folder.path(); }};
};

TEST_F(VoicePlaybackTest, PausingResumingAndPlayingAgainAfterTheEnd) {
  await(playback.toggle(clip("a"), direct()));
  EXPECT_EQ(playback.currentKey(), "a");
  EXPECT_TRUE(playback.playing());
  EXPECT_FALSE(playback.loading());
  EXPECT_EQ(player->playedBytes, QList<QByteArray>{"a"});

  await(playback.toggle(clip("a"), direct()));
  EXPECT_FALSE(playback.playing());
  await(playback.toggle(clip("a"), direct()));
  EXPECT_TRUE(playback.playing());

  // The decrypted copy goes with the end of the clip; the next tap loads it again.
  EXPECT_EQ(copies().size(), 1);
  // Qt reports the owner's bits a second time as those of the current user, so these four flags
  // together mean mode 0600, with no access for group or others.
  EXPECT_EQ(QFileInfo(folder.filePath(copies().first())).permissions(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
  // The clock does not move here, so the reset and the deletion of the copy must happen while
  // completed is being emitted.
  player->finish();
  EXPECT_FALSE(playback.playing());
  EXPECT_FALSE(playback.currentKey());
  EXPECT_TRUE(copies().isEmpty());
  await(playback.toggle(clip("a"), direct()));
  EXPECT_TRUE(playback.playing());
  // A stop pauses the player, whether the clip ended or another comes.
  EXPECT_EQ(steps, (QStringList{"play", "pause", "resume", "pause", "pause", "play"}));
  // The third tap resumed the paused clip and did not count as a play; only the first tap and the
  // one after the end did.
  EXPECT_EQ(player->played.size(), 2);

  playback.stop();
  EXPECT_FALSE(playback.currentKey());
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(VoicePlaybackTest, AClipTappedWhileAnotherLoadsWins) {
  // A's bytes arrive only after B was tapped.
  const VoicePlayback::Load slow = [this](MediaInfo media) -> QCoro::Task<QByteArray> {
    co_await clock.sleep(1'000);
    co_return media.url.toUtf8();
  };
  // The outcome holds the task without waiting for it, so the load of a stays suspended in its
  // sleep while b is tapped.
  velaro::testing::TaskOutcome<void> tappedA(playback.toggle(clip("a"), slow));
  EXPECT_TRUE(playback.loading());
  EXPECT_EQ(playback.currentKey(), "a");
  await(playback.toggle(clip("b"), direct()));
  EXPECT_EQ(playback.currentKey(), "b");
  clock.advance(1'000);
  ASSERT_TRUE(tappedA.done());
  // Rethrows what the task threw; a tap that was overtaken must end without an error.
  tappedA.take();
  EXPECT_EQ(player->playedBytes, QList<QByteArray>{"b"});
  EXPECT_TRUE(playback.playing());
  EXPECT_FALSE(playback.loading());
  EXPECT_EQ(copies().size(), 1) << "no copy of a is left";
}

TEST_F(VoicePlaybackTest, FailuresResetThePlayback) {
  const VoicePlayback::Load expired = [](MediaInfo) -> QCoro::Task<QByteArray> {
    throw std::runtime_error("gone");
    // Makes the lambda a coroutine, so the exception travels in the task and surfaces when it is
    // awaited, as with a failed download. Without it the call itself would throw.
    co_return QByteArray();
  };
  EXPECT_THROW(await(playback.toggle(clip("a"), expired)), std::runtime_error);
  EXPECT_FALSE(playback.currentKey());
  EXPECT_FALSE(playback.loading());

  await(playback.toggle(clip("b"), direct()));
  // Set only now because the factory has surely run once b has played; c is expected to reach this
  // same player.
  player->unplayable = true;
  try {
    await(playback.toggle(clip("c"), direct()));
    ADD_FAILURE() << "an unplayable clip played";
  } catch (const UnplayableAudio& failure) {
    EXPECT_EQ(failure.bytes(), "c") << "the bytes go to another application";
  }
  EXPECT_FALSE(playback.currentKey());
  EXPECT_FALSE(playback.playing());
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(VoicePlaybackTest, ScreensThatDropThePlayingClipStopItOnTheNextTurn) {
  await(playback.toggle(clip("a"), direct()));
  // The empty entry is passed over, and the match with a keeps the clip playing.
  playback.keepOnly({std::nullopt, clip("a")});
  clock.advance(0);
  EXPECT_EQ(playback.currentKey(), "a");

  playback.keepOnly({std::nullopt, clip("b")});
  EXPECT_EQ(playback.currentKey(), "a") << "not before the next turn";
  // Adds no time but runs the work queued for the next turn.
  clock.advance(0);
  EXPECT_FALSE(playback.currentKey());
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(VoicePlaybackTest, DisposedPlaybackStopsAndNotifiesNoMore) {
  await(playback.toggle(clip("a"), direct()));
  const int before = changes;
  playback.dispose();
  EXPECT_EQ(changes, before);
  EXPECT_EQ(steps.back(), "dispose");
  EXPECT_TRUE(copies().isEmpty());
}

TEST_F(VoicePlaybackTest, APlaybackThatWentWhileItsClipLoadedIsLeftAlone) {
  const VoicePlayback::Load slow = [this](MediaInfo media) -> QCoro::Task<QByteArray> {
    co_await clock.sleep(1'000);
    co_return media.url.toUtf8();
  };
  // A separate playback, because the fixture's own cannot be destroyed in the middle of a test.
  auto screens = std::make_unique<VoicePlayback>(
      clock, [this] { return std::make_unique<ScriptedPlayer>(steps); }, []() -> QCoro::Task<bool> { co_return false; },
      [this]() -> QCoro::Task<QString> { co_return folder.path(); });
  velaro::testing::TaskOutcome<void> tapped(screens->toggle(clip("a"), slow));
  screens.reset();
  // The bytes arrive after their playback is gone, so the resumed toggle must not touch its
  // members.
  clock.advance(1'000);
  ASSERT_TRUE(tapped.done());
  EXPECT_NO_THROW(tapped.take());
  EXPECT_TRUE(steps.isEmpty()) << "nothing was played";
  EXPECT_TRUE(copies().isEmpty());
}

TEST(PluginVoicePlayer, APlayerThatGoesWhileItsClipLoadsGivesUp) {
  VirtualClock clock;
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("play_1.m4a"));
  QFile clip(path);
  ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
  clip.write(QByteArray(2'000, 'v'));
  clip.close();
  auto player = std::make_unique<PluginVoicePlayer>(clock);
  velaro::testing::TaskOutcome<void> playing(player->play(path));
  player.reset();
  clock.advance(kPlayerLoadMs);
  ASSERT_TRUE(playing.done());
  // Here the caller does get an error, unlike the playback above, whose abandoned toggle ends
  // quietly.
  EXPECT_THROW(playing.take(), std::runtime_error);
}

}  // namespace
}  // namespace velaro::app::voice
