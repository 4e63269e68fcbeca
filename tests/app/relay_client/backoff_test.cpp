/*
 * Pins the delays before reconnecting and resubscribing. The random share is passed in as a
 * number, so the results are exact and need no clock.
 */
#include <gtest/gtest.h>

#include "relay_client/backoff.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// The share runs from 0 up to but not including 1 and scales the base from half to one and a half
// times: 1'000 gives 500 at the lowest, 1'000 in the middle and just under 1'500 at the highest.
constexpr double kLowest = 0.0;
constexpr double kMiddle = 0.5;
constexpr double kHighest = 0.999999;

TEST(Backoff, ReconnectDelaysDoubleToThirtySecondsWithinTheJitterBounds) {
  qint64 backoff = 1'000;
  std::vector<qint64> bases;
  for (int i = 0; i < 12; ++i) {
    bases.push_back(reconnectDelayMs(backoff, false, kMiddle));
    EXPECT_EQ(reconnectDelayMs(backoff, false, kLowest), backoff / 2) << i;
    EXPECT_LT(reconnectDelayMs(backoff, false, kHighest), backoff * 3 / 2) << i;
    EXPECT_GE(reconnectDelayMs(backoff, false, kHighest), backoff * 3 / 2 - 1) << i;
    backoff = nextBackoffMs(backoff);
  }
  // 16'000 would double to 32'000 and is cut to 30'000.
  const std::vector<qint64> expected{1'000,  2'000,  4'000,  8'000,  16'000, 30'000,
                                     30'000, 30'000, 30'000, 30'000, 30'000, 30'000};
  EXPECT_EQ(bases, expected);
}

TEST(Backoff, ARateLimitRaisesTheBaseToSixtySecondsOnly) {
  // The base rises from 1'000 to 60'000, then the lowest share halves it. A base already above
  // 60'000 stays, as 120'000 shows below.
  EXPECT_EQ(reconnectDelayMs(1'000, true, kLowest), 30'000);
  EXPECT_EQ(reconnectDelayMs(30'000, true, kMiddle), 60'000);
  EXPECT_LT(reconnectDelayMs(30'000, true, kHighest), 90'000);
  EXPECT_EQ(reconnectDelayMs(120'000, true, kMiddle), 120'000);
}

TEST(Backoff, ResubscribeDelaysRunFromFiveToThreeHundredSeconds) {
  std::vector<qint64> bases;
  for (int attempts = 0; attempts < 12; ++attempts) bases.push_back(resubscribeDelayMs(attempts, kMiddle));
  const std::vector<qint64> expected{5'000,   10'000,  20'000,  40'000,  80'000,  160'000,
                                     300'000, 300'000, 300'000, 300'000, 300'000, 300'000};
  EXPECT_EQ(bases, expected);
  EXPECT_EQ(resubscribeDelayMs(0, kLowest), 2'500);
  // Many attempts must not push the base past 300'000, so the result stays under one and a half
  // times that.
  EXPECT_LT(resubscribeDelayMs(40, kHighest), 450'000);
}

}  // namespace
}  // namespace velaro::app
