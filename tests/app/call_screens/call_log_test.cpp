/*
 * Checks what a call log row says, which records count as missed, which are listed and which
 * friend a record leads to. The first test feeds single records through the text and missed rules,
 * the second builds an account with a blocked peer and a demo friend and filters its logs.
 */
#include <gtest/gtest.h>

#include "call_screens/call_log.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::CallResult;

TEST(CallLog, DetailByResultAndDirection) {
  // The direction changes the text: a declined call reads as refused on the side that declined,
  // but the caller sees the same words as for no answer. Hours appear when needed: 3'725'000 ms is
  // 3725 s, so 1:02:05.
  const struct {
    CallResult result;
    bool out;
    std::int64_t ms;
    const char* detail;
  } cases[] = {
      {CallResult::talked, true, 65'400, "1:05"},
      {CallResult::talked, false, 3'725'000, "1:02:05"},
      {CallResult::missed, false, 0, "未接来电"},
      {CallResult::declined, false, 0, "已拒绝"},
      {CallResult::declined, true, 0, "对方未接通"},
      {CallResult::canceled, true, 0, "已取消"},
      {CallResult::noAnswer, true, 0, "对方未接通"},
      {CallResult::busy, true, 0, "对方忙"},
      {CallResult::failed, false, 0, "通话失败"},
  };
  for (const auto& c : cases) {
    const models::CallLog log{.id = "c", .peer = "s", .out = c.out, .video = false, .at = {}, .result = c.result,
                              .ms = c.ms};
    EXPECT_EQ(callLogDetail(log), c.detail) << c.detail;
    EXPECT_EQ(isMissedIncoming(log), c.result == CallResult::missed && !c.out) << c.detail;
  }
  // An outgoing record is not a missed call even if its result says missed.
  EXPECT_FALSE(isMissedIncoming({.id = "c", .peer = "s", .out = true, .result = CallResult::missed}));
}

TEST(CallLog, VisibleRecordsLeaveOutBlockedPeersAndFriendsSkipDemoOnes) {
  models::MasterAccount master{QStringLiteral("m1"), SecretBytes::copyOf(QByteArray(32, 'k'))};
  models::SubAccount account(SubAccountKeys{}, master);
  // The three peers are an ordinary friend, a blocked one and a demo one. Blocking hides a record
  // from the list; being a demo friend does not, so records 1 and 3 remain.
  account.callLogs = {{.id = "1", .peer = "s-amy"}, {.id = "2", .peer = "s-blocked"}, {.id = "3", .peer = "s-demo"}};
  account.blocked.insertOrAssign(QStringLiteral("s-blocked"), QStringLiteral("blocked"));
  auto demo = std::make_shared<models::Friend>();
  demo->sid = QStringLiteral("s-demo");
  demo->demo = true;
  auto amy = std::make_shared<models::Friend>();
  amy->sid = QStringLiteral("s-amy");
  account.friends = {demo, amy};

  QStringList ids;
  for (const models::CallLog& log : visibleCallLogs(account)) ids.append(log.id);
  EXPECT_EQ(ids, (QStringList{"1", "3"}));
  EXPECT_EQ(callLogFriend(account, "s-amy"), amy);
  // The demo friend is in the account but is passed over, with the same null answer as for a sid
  // that has no friend.
  EXPECT_EQ(callLogFriend(account, "s-demo"), nullptr);
  EXPECT_EQ(callLogFriend(account, "s-gone"), nullptr);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
