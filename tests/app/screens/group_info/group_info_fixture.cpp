/*
 * Builds the info actions over the group of three and shapes that group for the tests. The helpers
 * write straight into the group and account, past the proposals and the relay, so a model already
 * watching the state hears nothing until it is notified.
 */
#include "group_info_fixture.h"

namespace velaro::app::testing {

GroupInfoTest::GroupInfoTest() {
  info_ = std::make_unique<GroupInfoActions>(services(), account_, group_, [this] { ++deleted_; });
}

void GroupInfoTest::addMembers(int count, bool admin) {
  for (int i = 0; i < count; ++i) {
    // The counter runs on across calls, so sids never repeat: the first extra is S-extra-1 with
    // join order 11.
    ++added_;
    group_->members.append(
        GroupMember{.sid = QStringLiteral("S-extra-%1").arg(added_), .join_order = 10u + static_cast<unsigned>(added_), .admin = admin});
  }
}

void GroupInfoTest::setAdmins(const QList<QString>& sids) {
  // Members not listed lose the flag, added admins too, and a sid outside the group is ignored.
  for (GroupMember& member : group_->members) member.admin = sids.contains(member.sid);
}

FriendPtr GroupInfoTest::befriendBob() {
  FriendPtr bob = addFriend(*account_, bob_);
  bob->nickname = QStringLiteral("Bobby");
  return bob;
}

void GroupInfoTest::adminGroupOfFour() {
  setAdmins({me_, bob_});
  addMembers(1);
  group_->name = QStringLiteral("周末 <b>徒步</b> 小队");
  group_->announcement = QStringLiteral("周六早上八点在地铁站集合，记得带水。");
  group_->remarks.insertOrAssign(carol_, QStringLiteral("卡罗"));
  account_->nickname = QStringLiteral("周晓雨");
}

FriendPtr GroupInfoTest::keyedFriend(const QString& sid, const QString& name) {
  FriendPtr contact = addFriend(*account_, sid);
  contact->nickname = name;
  contact->peerFkPub = QByteArray(32, 'k');
  // Fresh keys, refreshed just now: no key rotation or refresh starts when
  // the test's end hangs up the relay, to be left waiting as the state goes.
  const std::int64_t now = state().nowSeconds();
  contact->myFk = FkKeys{.pub = QByteArray(32, 'p'), .expires = now + 30 * 86'400};
  contact->lastRefresh = now;
  return contact;
}

}  // namespace velaro::app::testing
