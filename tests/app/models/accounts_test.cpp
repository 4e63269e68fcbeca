/*
 * Checks how sub-accounts keep the state of their sid in the master account, along with helpers
 * for wiping keys and rounding times. A SubAccount is built against a master and works on the
 * SidState held there under its sid, so what one sub-account records shows up in another with the
 * same sid. The master's list of sub-accounts feeds the sibling and open-account lookups. Separate
 * cases cover the friend filters, the unread total and the avatar version.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "json_support.h"
#include "models/accounts.h"
#include "models/wipe_key.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

std::shared_ptr<SubAccount> addSub(MasterAccount& master, QString sid, QString uid) {
  auto sub = std::make_shared<SubAccount>(SubAccountKeys{.sid = std::move(sid), .uid = std::move(uid)}, master);
  master.subs.append(sub);
  return sub;
}

// The forwarding reference accepts a list, a temporary or a lazy view; a const parameter would
// shut out views that cannot be iterated while const. The order of the input is kept.
QList<QString> uidsOf(auto&& subs) {
  QList<QString> uids;
  for (const auto& sub : subs) uids.append(sub->keys.uid);
  return uids;
}

TEST(SidStates, MadeOnFirstUseAndKeptByTheMaster) {
  MasterAccount master("m", SecretBytes());
  SidState& first = master.sidState("unused");
  EXPECT_EQ(&master.sidState("unused"), &first);
  EXPECT_EQ(master.sids.size(), 1);
  EXPECT_FALSE(first.device || first.prevEk || first.inUseElsewhere || first.relayError);
}

TEST(SidStates, SeenHoldsTheLastTenThousandIds) {
  SidState state;
  // 0 to 10000 makes 10,001 ids, one over the limit, so just the oldest, 0, drops out.
  for (int i = 0; i <= 10'000; ++i) state.markSeen(QString::number(i));
  EXPECT_FALSE(state.isSeen("0"));
  EXPECT_TRUE(state.isSeen("1"));
  EXPECT_TRUE(state.isSeen("10000"));
  EXPECT_EQ(state.seen.size(), 10'000);
  state.markSeen("5");  // already present: nothing is evicted
  EXPECT_TRUE(state.isSeen("1"));
  EXPECT_EQ(*state.seen.begin(), "1");
}

TEST(SubAccounts, SubAccountsOfOneSidShareItsState) {
  MasterAccount master("m", SecretBytes());
  auto first = addSub(master, "S", "u1");
  auto second = addSub(master, "S", "u2");
  auto other = addSub(master, "T", "u3");

  first->markSeen("item");
  first->setDevice(DeviceKeys{.dk_created = 7});
  first->setPrevEk(EkKeys{.created = 8});
  first->markInUseElsewhere();
  first->setRelayError("replaced");
  EXPECT_TRUE(second->isSeen("item"));
  EXPECT_EQ(second->device()->dk_created, 7);
  EXPECT_EQ(second->prevEk()->created, 8);
  EXPECT_TRUE(second->inUseElsewhere());
  EXPECT_EQ(second->relayError(), "replaced");
  EXPECT_FALSE(other->isSeen("item") || other->inUseElsewhere() || other->relayError());

  second->closed = true;
  EXPECT_EQ(uidsOf(first->siblings()), QList<QString>{"u2"});  // a closed sibling still counts
  EXPECT_TRUE(uidsOf(other->siblings()).isEmpty());
  EXPECT_EQ(uidsOf(master.accountsOf("S")), (QList<QString>{"u1", "u2"}));
  // The view is made once, while u2 is closed, and iterated twice, so u2 appears the second time
  // without another call.
  auto open = master.openAccounts();
  EXPECT_EQ(uidsOf(open), (QList<QString>{"u1", "u3"}));
  second->closed = false;
  EXPECT_EQ(uidsOf(open), (QList<QString>{"u1", "u2", "u3"}));  // the view follows the flags
}

TEST(SubAccounts, RelayErrorMakesTheStateOfItsSid) {
  MasterAccount master("m", SecretBytes());
  SubAccount sub(SubAccountKeys{.sid = "fresh"}, master);
  // Building a sub-account creates no state; the setter below has to add the entry for fresh
  // before it can write to it.
  EXPECT_TRUE(master.sids.isEmpty());
  sub.setRelayError("gone");
  EXPECT_EQ(master.sids.find("fresh")->relayError, "gone");
}

TEST(SubAccounts, AvatarVersionFollowsTheImage) {
  MasterAccount master("m", SecretBytes());
  SubAccount sub(SubAccountKeys{.sid = "S"}, master);
  sub.setAvatarImage(QByteArray::fromHex("ffd8ffe0"));
  EXPECT_EQ(sub.avatarVer(), "ba4f25bf16ba4be6bc7d3276fafeb67f");
  sub.setAvatarImage(std::nullopt);
  EXPECT_TRUE(sub.avatarVer().isEmpty());
}

TEST(SubAccounts, FriendFiltersAndTheUnreadTotal) {
  MasterAccount master("m", SecretBytes());
  SubAccount sub(SubAccountKeys{.sid = "S"}, master);
  // The four friends pair connected or not with blocked or not: c and d are blocked and so appear
  // in neither list, whatever their connection.
  for (const char* sid : {"a", "b", "c", "d"}) sub.friends.append(std::make_shared<Friend>(sid));
  sub.friends[1]->connected = false;
  sub.friends[3]->connected = false;
  sub.blocked.insertOrAssign("c", "C");
  sub.blocked.insertOrAssign("d", "D");
  QList<QString> connected, disconnected;
  for (const auto& contact : sub.connectedFriends()) connected.append(contact->sid);
  for (const auto& contact : sub.disconnectedFriends()) disconnected.append(contact->sid);
  EXPECT_EQ(connected, QList<QString>{"a"});
  EXPECT_EQ(disconnected, QList<QString>{"b"});

  for (std::int64_t unread : {2, 3}) {
    sub.conversations.append(std::make_shared<Conversation>(sub.friends[0]));
    sub.conversations.last()->unread = unread;
  }
  // Notices add to the count of their conversation: 2 + 3 from the conversations, 1 + 5 from the
  // notices and 4 from the group make 15.
  sub.conversations.last()->noticeUnread = {{"n1", 1}, {"n2", 5}};
  sub.groups.append(std::make_shared<Group>("g", 0, QByteArray()));
  sub.groups.last()->unread = 4;
  EXPECT_EQ(sub.unread(), 15);
}

TEST(Keys, WipeKeyZeroFillsInPlace) {
  wipeKey(nullptr);
  QByteArray key = testing::filled(32, 0x5a);
  const char* const bytes = key.constData();
  wipeKey(&key);
  EXPECT_EQ(key, QByteArray(32, '\0'));
  EXPECT_EQ(key.constData(), bytes);  // the same buffer, not a copy
}

TEST(Times, WholeSecondsRoundDown) {
  // Truncation toward zero would give 0 for a time one microsecond before the epoch; rounding down
  // gives -1.
  EXPECT_EQ(unixSeconds(Time(std::chrono::microseconds(-1))), -1);
  EXPECT_EQ(unixSeconds(Time(std::chrono::microseconds(1'999'999))), 1);
}

}  // namespace
}  // namespace velaro::app::models
