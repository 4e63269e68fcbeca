/*
 * Calls the invite functions directly, without a pane or a screen around them. checkInviteLink()
 * either returns nothing and leaves one snack with the reason, or returns the link with its origin
 * and a username that is still to be awaited. sendInviteRequest() then takes that accepted result,
 * together with the object that stands for the screen. The account, the friend and the host
 * outlast a single case, so the loops reset what a case would otherwise inherit.
 */
#include <gtest/gtest.h>

#include "add_friend_fixture.h"
#include "screens/add_friend/invite_checks.h"

// The checks on an invite that was read or pasted, the request it leads to
// and its validity line, over a real application state.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using InviteChecks = AddFriendTest;

TEST_F(InviteChecks, RefusedInvitesSayWhyAndOnlyTheCameraVerifiesAFriend) {
  struct Case {
    const char* what;
    // The text is built when its case runs, so the cases can prepare the link in several steps and
    // read the account's and the friend's ids.
    std::function<QString()> text;
    bool fromCamera;
    QString snack;
    bool friendVerified;
  };
  // The same invite is answered differently by origin. The account's own is called invalid by the
  // camera but an unrecognised picture otherwise, and a friend's is verified by the camera but
  // merely reported as known when pasted.
  const Case cases[] = {
      {"not an invite", [] { return QStringLiteral("hello"); }, false, "不是有效的好友二维码", false},
      {"another namespace",
       [&] {
         invites::InviteLink link = inviteOf("S-ann");
         link.ns = QStringLiteral("acme");
         return link.toUri();
       },
       false, "对方在私域\"acme\"里，当前版本还不支持私域，请升级 App 后再添加", false},
      {"expired a second ago", [&] { return inviteOf("S-ann", -1000).toUri(); }, false, "二维码已过期", false},
      {"our own, by the camera", [&] { return inviteOf(account_->sid()).toUri(); }, true, "不是有效的好友二维码",
       false},
      {"our own, pasted", [&] { return inviteOf(account_->sid()).toUri(); }, false,
       "无法识别这张图片，请换一张试试", false},
      {"a friend's, by the camera", [&] { return inviteOf(peer_->sid).toUri(); }, true, "已验证 Pete", true},
      {"a friend's, pasted", [&] { return inviteOf(peer_->sid).toUri(); }, false, "Pete 已经是你的好友", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.snacks.clear();
    // The camera case sets this to true, and the pasted case after it expects false, so it is
    // cleared before each check.
    peer_->verified = false;
    const auto result = checkInviteLink(state(), ui, account_, c.text(), std::nullopt, c.fromCamera, now());
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(ui.snackTexts(), QList<QString>{c.snack});
    EXPECT_EQ(peer_->verified, c.friendVerified);
  }
}

TEST_F(InviteChecks, AcceptedInvitesIncludeBlockedAndDisconnectedFriends) {
  struct Case {
    const char* what;
    std::optional<QString> ns;
    std::function<void()> arrange;
    QString sid;
  };
  // Added before the table, because the last case needs its id. It starts out as a friend and is
  // cut off by that case's arrange step.
  FriendPtr gone = addFriend(*account_, QStringLiteral("S-gone"));
  const Case cases[] = {
      {"no namespace", std::nullopt, [] {}, "S-ann"},
      {"the default namespace", "default", [] {}, "S-ann"},
      {"a blocked friend", std::nullopt, [&] { state().block(account_, peer_->sid, "Pete"); }, peer_->sid},
      {"a disconnected friend", std::nullopt, [&] { gone->connected = false; }, gone->sid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The change is made just before the check and stays for the cases that follow. Blocked and
    // disconnected friends then count as new people, so even a camera scan gives a result rather
    // than a verification.
    c.arrange();
    invites::InviteLink link = inviteOf(c.sid);
    link.ns = c.ns;
    const auto result = checkInviteLink(state(), ui, account_, link.toUri(), std::nullopt, true, now());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->link.h, c.sid);
    EXPECT_TRUE(result->scannedByCamera);
    EXPECT_TRUE(ui.snacks.isEmpty());
  }
}

TEST_F(InviteChecks, AnUnverifiableUsernameIsNoneUnlessACardGaveOne) {
  const QString text = inviteOf("S-ann").toUri();
  // The card's "ann.card" differs from the link's own "ann", so the awaited value shows which of
  // the two was used. Without a card the answer is none, not "ann".
  for (const std::optional<QString>& cardUsername : {std::optional<QString>(), std::optional<QString>("ann.card")}) {
    SCOPED_TRACE(cardUsername.value_or("no card").toStdString());
    const auto result = checkInviteLink(state(), ui, account_, text, cardUsername, false, now());
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(await(result->username.result()), cardUsername) << "an unsigned username is never taken as it is";
  }
}

TEST_F(InviteChecks, TheValidityLineTruncatesEachCount) {
  struct Case {
    const char* what;
    qint64 leftMs;
    QString remaining;
  };
  // At most two units are shown and the rest is dropped, not rounded. 90 minutes and 30 seconds
  // lose the seconds, 25 hours and 10 minutes become 1 day and 1 hour without the minutes, and 59
  // seconds read as 0 minutes.
  const Case cases[] = {
      {"90 minutes and 30 seconds", 90 * kMinuteMs + 30'000, "1 小时 30 分"},
      {"25 hours and 10 minutes", 25 * kHourMs + 10 * kMinuteMs, "1 天 1 小时"},
      {"59 seconds", 59'000, "0 分钟"},
      {"two days exactly", 2 * kDayMs, "2 天 0 小时"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const models::Time expiry = models::timeFromMilliseconds(clock_.nowMs() + c.leftMs);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(clock_.nowMs() + c.leftMs).toLocalTime();
    // The expected date is worked out in the machine's own time zone, so the test holds in any of
    // them. Month and day have no leading zeros but the time does, as in 3-7 09:05.
    const QString date = QStringLiteral("%1-%2 %3").arg(local.date().month()).arg(local.date().day())
                             .arg(local.toString(QStringLiteral("HH:mm")));
    EXPECT_EQ(inviteValidity(expiry, now()), "二维码有效期至 " + date + "（还剩 " + c.remaining + "）");
  }
}

TEST_F(InviteChecks, ASendThatFailsSaysWhyAndOneForAGoneScreenSendsNothing) {
  const auto scanned = checkInviteLink(state(), ui, account_, inviteOf("S-ann").toUri(), std::nullopt, false, now());
  ASSERT_TRUE(scanned.has_value());
  // Any QObject can play the screen here, as the sending needs it to find out whether the screen
  // still exists.
  auto screen = std::make_unique<QObject>();
  EXPECT_FALSE(await(sendInviteRequest(state(), ui, screen.get(), account_, *scanned, QStringLiteral("hi"))));
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"发送好友请求失败：账号还没有连上中继"}) << "the account has no device keys";

  ui.snacks.clear();
  // Taken while the object is alive, the pointer turns null when the next line destroys it. The
  // send then has to end with false, without a snack and without a pending request.
  QPointer<QObject> gone(screen.get());
  screen.reset();
  EXPECT_FALSE(await(sendInviteRequest(state(), ui, gone, account_, *scanned, QStringLiteral("hi"))));
  EXPECT_TRUE(ui.snacks.isEmpty());
  EXPECT_TRUE(account_->pending.isEmpty());
}

}  // namespace
}  // namespace velaro::app::testing
