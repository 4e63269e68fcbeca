#pragma once

#include <QString>
#include <memory>

#include "group_chat_fixture.h"
#include "group_info/group_info_actions.h"

// The group of three made by the core (me, Bob and Carol) with the info
// actions of its page; the test says who is an admin and who else belongs.
namespace velaro::app::testing {

class RecordingUserReporter final : public UserReporter {
 public:
  QCoro::Task<bool> reportUser(QPointer<const QObject>, AccountPtr, QString name, QString sid,
                               QString) override {
    reported.append({name, sid});
    co_return false;
  }
  QList<std::pair<QString, QString>> reported;
};

class RecordingGroupReporter final : public GroupReporter {
 public:
  QCoro::Task<void> reportGroup(QPointer<const QObject>, AccountPtr, GroupPtr group) override {
    reported.append(group->gid);
    co_return;
  }
  QList<QString> reported;
};

class GroupInfoTest : public GroupChatTest {
 protected:
  GroupInfoTest();

  GroupInfoServices services() { return {state(), ui_, users_, groupReports_}; }
  // Members beyond the three, plain unless said.
  void addMembers(int count, bool admin = false);
  // Exactly these of the members are admins.
  void setAdmins(const QList<QString>& sids);
  // Bob as one of my friends.
  FriendPtr befriendBob();
  // Me and Bob as admins of four, a named group with an announcement, a
  // remark for Carol and my nickname.
  void adminGroupOfFour();
  // A connected friend outside the group whose keys are exchanged.
  FriendPtr keyedFriend(const QString& sid, const QString& name);

  RecordingUserReporter users_;
  RecordingGroupReporter groupReports_;
  int deleted_ = 0;
  std::unique_ptr<GroupInfoActions> info_;

 private:
  int added_ = 0;
};

}  // namespace velaro::app::testing
