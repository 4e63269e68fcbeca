/*
 * Checks the time labels of messages, chat lists and the media viewer, and the clock of a video.
 * The present is passed in beside the moment to be labelled, so results don't depend on when the
 * tests run.
 */
#include "chat_format/time_labels.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Reads the parts as local wall-clock time, as the expected labels do, so the cases aren't tied to
// one time zone.
models::Time localTime(int year, int month, int day, int hour, int minute) {
  const QDateTime local(QDate(year, month, day), QTime(hour, minute));
  return models::timeFromMilliseconds(local.toMSecsSinceEpoch());
}

struct Case {
  const char* name;
  models::Time at;
  models::Time now;
  const char* messageLabel;
  const char* listLabel;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class TimeLabelsTest : public ::testing::TestWithParam<Case> {};

TEST_P(TimeLabelsTest, LabelsAgainstThePresent) {
  EXPECT_EQ(formatMessageTime(GetParam().at, GetParam().now), GetParam().messageLabel);
  EXPECT_EQ(formatTime(GetParam().at, GetParam().now), GetParam().listLabel);
}

// The message label keeps the clock time for less than 48 hours: from 21:01 to 21:00 two days
// later is 47:59 and gives "3/5 21:01", one minute more gives "3/5". The list label drops the time
// as soon as the day changes. Neither shows a year.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeLabelsTest,
    ::testing::Values(
        Case{"EarlierToday", localTime(2026, 3, 7, 7, 5), localTime(2026, 3, 7, 21, 0), "07:05", "07:05"},
        Case{"YesterdayJustBeforeMidnight", localTime(2026, 3, 6, 23, 59), localTime(2026, 3, 7, 0, 30),
             "3/6 23:59", "3/6"},
        Case{"JustUnderTwoDaysAgo", localTime(2026, 3, 5, 21, 1), localTime(2026, 3, 7, 21, 0), "3/5 21:01",
             "3/5"},
        Case{"ExactlyTwoDaysAgo", localTime(2026, 3, 5, 21, 0), localTime(2026, 3, 7, 21, 0), "3/5", "3/5"},
        Case{"ThreeDaysAgo", localTime(2026, 3, 4, 9, 5), localTime(2026, 3, 7, 9, 0), "3/4", "3/4"},
        Case{"SameDayOfAnotherYear", localTime(2025, 3, 7, 9, 5), localTime(2026, 3, 7, 9, 0), "3/7", "3/7"},
        Case{"TwoDigitMonthAndDay", localTime(2025, 12, 25, 9, 5), localTime(2026, 3, 7, 9, 0), "12/25", "12/25"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(ViewerTime, TodayYesterdayThisYearAndBefore) {
  struct Row {
    models::Time at;
    const char* label;
  };
  const models::Time now = localTime(2026, 3, 7, 0, 30);
  // Calendar days decide, not hours passed: 23:59 is only 31 minutes before the present yet counts
  // as yesterday. The year appears only for an earlier year.
  for (const Row& row : {Row{localTime(2026, 3, 7, 0, 5), "今天 00:05"}, Row{localTime(2026, 3, 6, 23, 59), "昨天 23:59"},
                         Row{localTime(2026, 3, 5, 9, 5), "3/5 09:05"}, Row{localTime(2025, 1, 5, 9, 5), "2025/1/5 09:05"}}) {
    EXPECT_EQ(viewerTime(row.at, now), QString::fromUtf8(row.label));
  }
}

TEST(VideoClock, WholeSecondsWithHoursFromTheFirstHour) {
  struct Row {
    std::int64_t ms;
    const char* label;
  };
  // Part seconds are cut off, not rounded, and a negative position shows as zero. 3,725,000 ms is
  // 1 hour, 2 minutes and 5 seconds, so minutes gain a leading zero once hours show.
  for (const Row& row : {Row{0, "0:00"}, Row{999, "0:00"}, Row{9'000, "0:09"}, Row{61'000, "1:01"},
                         Row{3'599'000, "59:59"}, Row{3'600'000, "1:00:00"}, Row{3'725'000, "1:02:05"}, Row{-5, "0:00"}}) {
    EXPECT_EQ(videoClock(row.ms), QString::fromUtf8(row.label)) << row.ms;
  }
}

}  // namespace
}  // namespace velaro::app
