/*
 * Checks that a failed playback probe is remembered: two plays both return null, the probe runs
 * once, and a single log line mentions the silence.
 */
#include <gtest/gtest.h>

#include "platform/sound_output.h"
#include "support/log_capture.h"

namespace velaro::host {
namespace VELARO_FILE_SCOPE {

TEST(MultimediaSoundOutput, ABackEndWithoutPlaybackIsProbedOnceAndStaysSilent) {
  int probes = 0;
  MultimediaSoundOutput output([&probes] {
    ++probes;
    return false;
  });
  // Capturing starts after construction, so only lines logged from here on count.
  velaro::testing::LogCapture log;

  EXPECT_EQ(output.play(QStringLiteral("/sounds/message_a.wav"), false), nullptr);
  EXPECT_EQ(output.play(QStringLiteral("/sounds/ringtone_loop.m4a"), true), nullptr);

  EXPECT_EQ(probes, 1);
  ASSERT_EQ(log.lines().size(), 1);
  EXPECT_TRUE(log.lines().front().contains(QStringLiteral("silent")));
}

}  // namespace
}  // namespace velaro::host
