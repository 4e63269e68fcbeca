#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "viewers/video_player.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

QCoro::Task<void> openRecording(VideoPlayer& player, QString path, bool& ended, std::string& failure) {
  try {
    co_await player.open(path);
  } catch (const std::exception& error) {
    failure = error.what();
  }
  ended = true;
}

// Closing a video before its file has loaded: what waited for the load ends,
// rather than staying suspended for a signal of a player that is gone.
TEST(QtVideoPlayer, ClosedWhileItsFileLoadsEndsTheOpenWithAFailure) {
  QTemporaryDir folder;
  QFile clip(folder.filePath(QStringLiteral("clip.mp4")));
  ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
  clip.write("not a video at all");
  clip.close();
  std::unique_ptr<VideoPlayer> player = makeQtVideoPlayer();
  bool ended = false;
  std::string failure;
  QCoro::Task<void> opening = openRecording(*player, clip.fileName(), ended, failure);
  if (ended) GTEST_SKIP() << "no video playback here: " << failure;
  player.reset();
  for (int turn = 0; turn < 1000 && !ended; ++turn) QCoreApplication::processEvents();
  EXPECT_TRUE(ended);
  EXPECT_EQ(failure, "the player was closed");
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
