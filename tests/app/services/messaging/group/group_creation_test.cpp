/*
 * Checks how a group comes into being: invitations to friends, the draft that records them,
 * creation once enough have accepted, and the welcomes sent afterwards. Refusals are queued per
 * friend in links.failures, and each send to that friend uses up one of them, so the tests choose
 * which attempt fails and with what status. Waits run on the virtual clock, which stands still
 * until a test advances it, while runUntil lets the engine's tasks reach their next wait.
 */
#include <gtest/gtest.h>

#include "group_engine_fixture.h"
#include "relay_client/relay_exception.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::TaskOutcome;

class GroupCreationTest : public GroupEngineTest {
 protected:
  // The friend is also filed in the account, which the welcome test relies on: a welcome goes only
  // to a sid found among the account's friends.
  FriendPtr friendNamed(const QString& sid, bool withKey = true) {
    auto contact = std::make_shared<models::Friend>(sid);
    if (withKey) contact->peerFkPub = QByteArray(32, 'k');
    account->friends.append(contact);
    return contact;
  }
  // Numbering starts at f0 on each call, so two calls in one test file friends with the same sids.
  QList<FriendPtr> friends(int count) {
    QList<FriendPtr> out;
    for (int i = 0; i < count; ++i) out.append(friendNamed(QStringLiteral("f%1").arg(i)));
    return out;
  }
  // Builds an entry for links.failures; retryAfter is in seconds. It hides the fixture's function
  // of the same name, which makes a refusal body for the HTTP relay instead.
  static std::exception_ptr refusal(int status, std::optional<qint64> retryAfter = {}) {
    return std::make_exception_ptr(RelayException(status, "refused", "refused", retryAfter));
  }
  // Gives the message of a BindingsFailure, or an empty string when the invitation went through.
  // Any other exception, such as a RelayException, passes on to the test.
  QString refusalOf(QCoro::Task<models::GroupDraft> task) {
    try {
      await(std::move(task));
    } catch (const BindingsFailure& failure) {
      return failure.message();
    }
    return {};
  }
};

TEST_F(GroupCreationTest, InvitationsAreRefusedBeforeAnythingIsRecorded) {
  const auto keyless = friendNamed("keyless", false);
  const auto offline = friendNamed("gone");
  offline->connected = false;
  const QList<FriendPtr> two = friends(2);
  const QString range = "要邀请 2–999 位好友";
  struct Case {
    const char* name;
    QList<FriendPtr> chosen;
    QString groupName;
    QString refusal;
  };
  // Friends are counted after doubles are removed, so f0 listed twice is one friend and below the
  // minimum of 2. A thousand is one above the maximum of 999, and 65 characters one above the 64 a
  // name may have.
  const std::vector<Case> cases{
      {"one friend", {two[0]}, "g", range},
      {"one friend listed twice", {two[0], two[0]}, "g", range},
      {"a thousand friends", friends(1000), "g", range},
      {"a friend without a key", {two[0], keyless}, "g", "有好友的密钥还没到"},
      {"a friend no longer connected", {two[0], offline}, "g", "有好友的密钥还没到"},
      {"a name of 65 characters", two, QString(65, QChar(u'名')), "群名最多 64 个字"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(refusalOf(engine->invite(account, test.chosen, test.groupName, false)), test.refusal);
  }
  state.online = false;
  EXPECT_EQ(refusalOf(engine->invite(account, two, "g", false)), "请先连接网络");
  EXPECT_TRUE(account->groupDrafts.isEmpty());
  EXPECT_TRUE(links.sent.isEmpty());
}

TEST_F(GroupCreationTest, AFriendListedTwiceIsInvitedOnceAndFailedSendsDropOnlyTheirInvitee) {
  const QList<FriendPtr> three = friends(3);
  links.failures["f1"].push_back(refusal(403));
  // The name has the full 64 characters and is passed with three spaces around it, 67 in all, so
  // the limit must apply to the trimmed name.
  const QString name = QString(64, QChar(u'名'));
  const models::GroupDraft draft =
      await(engine->invite(account, {three[0], three[1], three[0], three[2]}, "  " + name + " ", false));
  EXPECT_EQ(draft.name, name);
  // The order is that of first mention, f0, f1, f2, less f1 whose send was refused.
  EXPECT_EQ(draft.invitees, (QList<QString>{"f0", "f2"}));
  EXPECT_EQ(links.sent.size(), 2);
  EXPECT_EQ(account->groupDrafts.size(), 1);

  // Two different statuses show which failure surfaces: f0 gives 403 first, then f1 gives 500.
  links.failures["f0"].push_back(refusal(403));
  links.failures["f1"].push_back(refusal(500));
  try {
    await(engine->invite(account, {three[0], three[1]}, "none", false));
    FAIL() << "no invitation went out";
  } catch (const RelayException& last) {
    EXPECT_EQ(last.status(), 500) << "the last failure is the one thrown";
  }
  EXPECT_EQ(account->groupDrafts.size(), 1) << "the draft without invitees is gone";
}

TEST_F(GroupCreationTest, ARateLimitHandsTheRestToABackgroundTaskThatWaitsAndGivesUpAfterAWeek) {
  const QList<FriendPtr> three = friends(3);
  links.failures["f0"].push_back(refusal(429));
  const models::GroupDraft draft = await(engine->invite(account, three, "g", false));
  // Unlike the 403 above, a 429 costs no one their place: all three stay invited although nothing
  // has been sent yet.
  EXPECT_EQ(draft.invitees, (QList<QString>{"f0", "f1", "f2"}));
  EXPECT_TRUE(links.sent.isEmpty());

  // The task starts again at f0; each further 429 waits its retry-after, 60 s without one.
  links.failures["f0"].push_back(refusal(429, 5));
  links.failures["f1"].push_back(refusal(429));
  // An empty queue shows that f0 has been refused again, so its wait of 5 s is running: after
  // 4,999 ms nothing may have gone out, and one more millisecond ends it.
  runUntil([&] { return links.failures["f0"].empty(); });
  clock.advance(4'999);
  EXPECT_TRUE(links.sent.isEmpty());
  clock.advance(1);
  runUntil([&] { return links.sent.size() == 1 && links.failures["f1"].empty(); });
  clock.advance(59'999);
  EXPECT_EQ(links.sent.size(), 1);
  clock.advance(1);
  runUntil([&] { return engine->idle(); });
  EXPECT_EQ(links.sent.size(), 3);

  links.failures["f1"].push_back(refusal(429));
  await(engine->invite(account, {three[1], three[2]}, "late", false));
  runUntil([&] { return links.failures["f1"].empty(); });
  // 604,800,000 ms are seven days. The date moves first and the 60 s wait ends after it, so the
  // task wakes to an invitation that is already too old.
  clock.setNow(clock.nowMs() + 604'800'000);
  clock.advance(60'000);
  runUntil([&] { return engine->idle(); });
  EXPECT_EQ(links.sent.size(), 3) << "a week after it was sent the invitation has expired";
}

TEST_F(GroupCreationTest, CreationNeedsTwoAcceptsWithinAWeekAndKeepsItsFailureOnTheDraft) {
  // The draft is filed by hand with one accept of the two needed. "kp" is no real key package, so
  // a creation that passes the checks on count and age still fails later.
  account->groupDrafts.append(models::GroupDraft{.id = "d", .name = "g", .sentAt = clock.nowSeconds(),
                                                 .invitees = {"x", "y"}, .accepted = {{"x", "kp"}}});
  const auto refusal = [&](const QString& draftId) {
    try {
      await(engine->create(account, draftId));
    } catch (const BindingsFailure& refused) {
      return refused.message();
    }
    return QString();
  };
  EXPECT_EQ(refusal("d"), "至少 2 位好友同意后才能创建");
  account->groupDrafts.first().accepted.append(models::GroupAccept{"y", "kp"});
  // An age of exactly 604,800 s already counts as expired; the single second given back below
  // makes it 604,799 and lets the creation run.
  account->groupDrafts.first().sentAt -= 604'800;
  EXPECT_EQ(refusal("d"), "建群邀请已过期");
  EXPECT_EQ(refusal("unknown"), "这个群正在创建或已经创建");
  account->groupDrafts.first().sentAt += 1;
  const QString failure = refusal("d");
  EXPECT_NE(failure, "建群邀请已过期") << "604,799 s after sending it may run (and fails on the bad key packages)";
  EXPECT_EQ(account->groupDrafts.first().createError, failure) << "the failure stays on the draft";
  EXPECT_NE(refusal("d"), "这个群正在创建或已经创建") << "a failed creation may run again";
  EXPECT_EQ(account->groups.size(), 1) << "no group was added";
}

TEST_F(GroupCreationTest, WelcomesGoToFriendsOnceEachAndTheRestAreDropped) {
  const auto x = friendNamed("x");
  group->welcome = QByteArray("welcome payload");
  group->welcomeTo = {"x", "stranger", "y"};
  // Without this friend, y would be dropped like "stranger" and its failed send never tried.
  friendNamed("y");
  links.failures["y"].push_back(refusal(500));
  await(engine->_sendWelcomes(account, group));
  ASSERT_EQ(links.sent.size(), 1);
  EXPECT_EQ(links.sent[0].to, "x");
  EXPECT_EQ(links.sent[0].kind, "group_welcome");
  EXPECT_EQ(group->welcomeTo, (models::OrderedSet<QString>{"y"})) << "a failed send is kept for the next pass";
  // The one queued failure is used up, so this pass reaches y. With no recipient left, the stored
  // welcome is cleared as well.
  await(engine->_sendWelcomes(account, group));
  EXPECT_TRUE(group->welcomeTo.isEmpty());
  EXPECT_FALSE(group->welcome);
}

}  // namespace
}  // namespace velaro::app::testing
