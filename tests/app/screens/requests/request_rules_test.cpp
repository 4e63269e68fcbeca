// What the request lists and the disconnected friends show, from the
// sub-account's records.
#include <gtest/gtest.h>

#include "request_pages_fixture.h"
#include "screens/requests/disconnected_status.h"
#include "screens/requests/request_items.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using RequestRules = RequestPagesTest;

// Checks the rules behind the two pages without opening a page: records go onto the account, and
// the rule functions are called directly with the fixture's virtual time. Since nothing listens,
// no notification is needed between a change and a check. Listed keeps the compared parts of a
// request item, so a whole list with its order is checked in one comparison.
struct Listed {
  RequestKind kind;
  QString name;
  QString text;
  bool expired;
  bool operator==(const Listed&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Listed.
// A failure then prints, for instance, "sent Cat / 同事 (expired)".
void PrintTo(const Listed& item, std::ostream* out) {
  *out << (item.kind == RequestKind::received ? "received " : "sent ") << item.name.toStdString() << " / "
       << item.text.toStdString() << (item.expired ? " (expired)" : "");
}

TEST_F(RequestRules, TheListHoldsReceivedAndSentRequestsNewestFirstButNoRenewals) {
  FriendPtr cat = addFriend(*account_, "S-cat");
  cat->nickname = QStringLiteral("Cat");
  FriendPtr dan = addFriend(*account_, "S-dan");
  dan->nickname = QStringLiteral("Dan Li");
  FriendPtr eve = addFriend(*account_, "S-eve");
  eve->nickname = QStringLiteral("Eve");
  // eve is already a friend, so the row shows the nickname "Eve" and not the request's own "eve".
  account_->requests = {
      {.sid = "S-ann", .at = ago(3 * kHourMs), .reqId = "r1", .greeting = "我是安", .username = "ann"},
      {.sid = "S-anon", .at = ago(kMinuteMs), .reqId = "r2"},
      {.sid = "S-eve", .at = ago(5 * kHourMs), .reqId = "r3", .username = "eve"},
  };
  // Without a note the greeting becomes the text, as for Bob; with both, as for Cat, the note
  // wins. Dan's nickname goes before the peerName "dan", and the empty peerName of S-gone gives
  // the placeholder.
  account_->pending["S-bob"] = {.peerSid = "S-bob", .greeting = "hello", .peerName = "Bob", .sentAt = ago(2 * kHourMs)};
  account_->pending["S-dan"] = {.peerSid = "S-dan", .peerName = "dan", .sentAt = ago(4 * kHourMs)};
  account_->pending["S-cat"] = {.peerSid = "S-cat", .note = "同事", .greeting = "hi", .sentAt = ago(8 * kDayMs)};
  account_->pending["S-gone"] = {.peerSid = "S-gone", .peerName = "", .sentAt = ago(kDayMs)};
  // With an age of zero this would head the list, but a renewal is left out.
  account_->pending["S-old"] = {.peerSid = "S-old", .renew = true, .sentAt = ago(0)};

  QList<Listed> listed;
  for (const RequestItem& item : requestItems(*account_, now())) {
    listed.append({item.kind(), item.name, item.text, item.expired});
  }
  // By age: 1 minute, 2, 3, 4 and 5 hours, 1 day, 8 days. Received and sent requests are sorted
  // together, and the one older than a week is marked expired.
  const QList<Listed> expected = {
      {RequestKind::received, "未知用户", "", false},
      {RequestKind::sent, "Bob", "hello", false},
      {RequestKind::received, "ann", "我是安", false},
      {RequestKind::sent, "Dan Li", "", false},
      {RequestKind::received, "Eve", "", false},
      {RequestKind::sent, "未知用户", "", false},
      {RequestKind::sent, "Cat", "同事", true},
  };
  EXPECT_EQ(listed, expected);
}

TEST_F(RequestRules, ASentRequestExpiresAfterAWeekOfWholeSeconds) {
  struct Case {
    qint64 ageSeconds;
    bool expired;
    QString notice;
  };
  // The last case adds 86,400 seconds, a full day past the limit, to show that expiry lasts.
  const Case cases[] = {
      {0, false, "已发送好友请求，等待对方同意"},
      {kWeekSeconds - 1, false, "已发送好友请求，等待对方同意"},
      {kWeekSeconds, true, "好友请求已过期，对方 7 天没有回复"},
      {kWeekSeconds + kDayMs / 1000, true, "好友请求已过期，对方 7 天没有回复"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ageSeconds);
    const models::PendingRequest pending{.peerSid = "S-bob", .sentAt = ago(c.ageSeconds * 1000)};
    const RequestItem item = RequestItem::sent(pending, nullptr, now());
    EXPECT_EQ(item.expired, c.expired);
    EXPECT_EQ(sentRequestNotice(item), c.notice);
  }
}

TEST_F(RequestRules, ADisconnectedFriendsStatusFollowsItsLastRequest) {
  FriendPtr contact = addFriend(*account_, "S-dan");
  contact->connected = false;
  struct Case {
    const char* what;
    // No value means that no pending request is stored for the friend.
    std::optional<qint64> sentAgoSeconds;
    bool renew;
    bool reapplied;
    QString status;
  };
  // A pending request that is no renewal decides the status by its age, whatever the flag says:
  // the last case is expired although reapplied is set. With no request, or just a renewal, the
  // flag decides.
  const Case cases[] = {
      {"never asked again", std::nullopt, false, false, "已断联"},
      {"asked again", std::nullopt, false, true, "已申请"},
      {"a renewal is no request", 60, true, false, "已断联"},
      {"a renewal leaves the flag to tell", 60, true, true, "已申请"},
      {"waiting for an answer", kWeekSeconds - 1, false, false, "已申请"},
      {"the week is over", kWeekSeconds, false, true, "已过期"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    account_->pending = {};
    if (c.sentAgoSeconds)
      account_->pending["S-dan"] = {.peerSid = "S-dan", .renew = c.renew, .sentAt = ago(*c.sentAgoSeconds * 1000)};
    contact->reapplied = c.reapplied;
    EXPECT_EQ(disconnectedStatus(*account_, *contact, now()), c.status);
  }
}

}  // namespace
}  // namespace velaro::app::testing
