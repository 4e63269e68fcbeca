#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <functional>

#include "app_state_fixture.h"
#include "l10n/localisation.h"
#include "runtime/errors.h"

// The application state's side of groups without a relay: what the group
// engine hands over, member names, the local notes, clearing and dropping a
// group, and the commands that refuse before anything is sent.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::GroupStatus;
using models::Message;

// Has to equal the SID the fixture gives the account "u1"; the naming and admin tests rely on the
// group's first member being the account itself.
constexpr const char* kOwn = "S-u1";
constexpr const char* kBob = "S-bob";
constexpr const char* kCarol = "S-carol";

// Each test starts with one current account in one group, where the account is the admin and Bob
// and Carol are plain members.
class GroupStateTest : public AppStateTest {
 protected:
  GroupStateTest() {
    identity_ = addIdentity("m1");
    account_ = addAccount(*identity_, "u1");
    state().setCurrent(account_);
    group_ = newGroup("g1");
    // Lets the saves caused by the setup finish, so that a write failure armed by a test meets the
    // write it is meant for.
    await(state().flush());
  }

  GroupPtr newGroup(const QString& gid) {
    auto group = std::make_shared<models::Group>(gid, 1, QByteArray("mls state"));
    group->members = {{.sid = kOwn, .join_order = 0, .admin = true},
                      {.sid = kBob, .join_order = 1, .admin = false},
                      {.sid = kCarol, .join_order = 2, .admin = false}};
    // A group added later lands at the front of the account's list, which the ordering test uses.
    state().groupState().addGroup(account_, group);
    return group;
  }

  // Pads the number to twelve digits to fill the last block of a UUID, so idOf(5) ends in
  // 000000000005 and a greater n gives a greater id.
  static QString idOf(int n) {
    return QStringLiteral("01890000-0000-7000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
  }

  // Dated by the test clock at the moment of the call, so a recall window is measured from here.
  Message from(const QString& sender, int n, const QString& text = QStringLiteral("hi")) const {
    return Message(Message::Fields{
        .id = idOf(n), .at = models::timeFromMilliseconds(clock_.nowMs()), .text = text, .from = sender});
  }

  void receive(const Message& message) { await(state().groupState().receiveGroupMessage(account_, group_, message)); }

  // The pointer leads into the group's own message list. Look the message up again after anything
  // that may change that list instead of keeping the pointer.
  const Message* find(const QString& id) const {
    for (const Message& message : group_->messages()) {
      if (message.id() == id) return &message;
    }
    return nullptr;
  }

  qsizetype loggedLines() {
    // Logging may still be under way after a receive, so pending work is settled before the log is
    // read back. The group key is dereferenced, so this cannot be used once the group has been
    // dropped and its key is gone.
    settle();
    return await(store_->loadMessages("m1", "u1", group_->storeKey(), *group_->hk)).size();
  }

  MasterPtr identity_;
  AccountPtr account_;
  GroupPtr group_;
};

TEST_F(GroupStateTest, AMemberIsNamedByRemarkNoteNicknameUsernameAndLearntNameInThatOrder) {
  struct Case {
    const char* name;
    QString sid;
    std::function<void()> setUp;
    QString expected;
  };
  // An empty string stands for a name that is not set, which lets a case fall through to the next
  // source.
  const auto befriend = [this](const QString& sid, const QString& note, const QString& nickname,
                               const QString& username) {
    FriendPtr contact = addFriend(*account_, sid);
    contact->note = note;
    contact->nickname = nickname;
    contact->username = username;
  };
  // Each row sets up just the names it needs. The remark beats even a friend's note and is
  // trimmed, so "  boss  " shows as "boss"; with no source left the text for an unknown user
  // appears.
  const std::vector<Case> cases{
      {"own SID without nickname: the username", kOwn, [] {}, "u1"},
      {"own SID: the nickname", kOwn, [this] { account_->nickname = "Me"; }, "Me"},
      {"a friend: the note first", kBob, [&] { befriend(kBob, "Bobby", "Bob", "bob"); }, "Bobby"},
      {"a friend without note: the nickname", kBob, [&] { befriend(kBob, "", "Bob", "bob"); }, "Bob"},
      {"a friend without username: the learnt name", kBob,
       [&] {
         befriend(kBob, "", "", "");
         group_->names.insertOrAssign(kBob, "Sent name");
       },
       "Sent name"},
      {"a stranger: the learnt name", kCarol, [this] { group_->names.insertOrAssign(kCarol, "Carol"); }, "Carol"},
      {"a stranger without one", kCarol, [] {}, t("未知用户")},
      {"a remark wins over a friend's note", kBob,
       [&] {
         befriend(kBob, "Bobby", "Bob", "bob");
         state().groupState().setMemberRemark(*group_, kBob, "  boss  ");
       },
       "boss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one account and one group, so names left by the previous row must be removed
    // or they would win here.
    account_->friends.clear();
    account_->nickname.clear();
    group_->names = {};
    group_->remarks = {};
    c.setUp();
    EXPECT_EQ(state().groupState().memberName(account_, group_, c.sid), c.expected);
  }
}

TEST_F(GroupStateTest, BlankNamesAndRemarksChangeNothingOrRemove) {
  // A blank learnt name is ignored, whereas a blank remark deletes the one that is there. Other
  // names are trimmed before they are stored.
  state().groupState().learnMemberName(group_, kBob, "   ");
  EXPECT_FALSE(group_->names.contains(kBob));
  state().groupState().learnMemberName(group_, kBob, " Bob ");
  EXPECT_EQ(*group_->names.find(kBob), "Bob");

  state().groupState().setMemberRemark(*group_, kBob, "friend from work");
  state().groupState().setMemberRemark(*group_, kBob, "   ");
  EXPECT_FALSE(group_->remarks.contains(kBob));
}

TEST_F(GroupStateTest, AMessageIsStoredOnceAndABlockedMembersOneIsNeitherCountedNorRung) {
  // Adding a second group puts it at the front, so that the move of the first group on a new
  // message can be seen.
  const GroupPtr other = newGroup("g2");
  ASSERT_EQ(account_->groups.first(), other);

  receive(from(kBob, 1));
  // The same id again adds no message, no unread count, no sound and no log line.
  receive(from(kBob, 1));
  EXPECT_EQ(group_->messages().size(), 1);
  EXPECT_EQ(group_->unread, 1);
  EXPECT_EQ(account_->groups.first(), group_) << "a new message moves the group to the front";
  ASSERT_EQ(sound_.incomings.size(), 1u);
  EXPECT_EQ(sound_.incomings.front().kind, IncomingKind::group);

  state().block(account_, kCarol, "Carol");
  // Puts the other group back on top; the blocked member's message must leave it there. The two
  // log lines at the end are Bob's one message and Carol's.
  state().bringToTop(*account_, other);
  receive(from(kCarol, 2));
  EXPECT_NE(find(idOf(2)), nullptr) << "stored all the same";
  EXPECT_EQ(group_->unread, 1);
  EXPECT_EQ(account_->groups.first(), other);
  EXPECT_EQ(sound_.incomings.size(), 1u);
  EXPECT_EQ(loggedLines(), 2);
}

TEST_F(GroupStateTest, AMessageThatCouldNotBeLoggedIsTakenBackAndComesAgain) {
  // If the message stayed in memory after the failed write, its second delivery would be taken for
  // a duplicate and it would never reach the log.
  files_.failWrite(1);
  EXPECT_THROW(receive(from(kBob, 1)), PersistException);
  EXPECT_TRUE(group_->messages().isEmpty());
  EXPECT_EQ(group_->unread, 0);

  receive(from(kBob, 1));
  EXPECT_EQ(group_->messages().size(), 1);
}

TEST_F(GroupStateTest, AnEarlyRecallHidesTheMessageOnlyWhenItsSenderSendsIt) {
  // The message is not there yet, so the recall is remembered together with who sent it and an
  // expiry in seconds, 604,800 s or seven days from now.
  await(state().groupState().receiveGroupRecall(account_, group_, kBob, idOf(5), clock_.nowMs()));
  const auto* early = group_->recalledEarly.find(idOf(5));
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->first, kBob);
  EXPECT_EQ(early->second, clock_.nowSeconds() + 604'800);

  // Bob recalled this id, but Carol sends it. Checking the sender keeps one member from
  // suppressing another's message by naming its id in advance.
  receive(from(kCarol, 5));
  EXPECT_NE(find(idOf(5)), nullptr) << "another member's message under that id is stored";

  await(state().groupState().receiveGroupRecall(account_, group_, kBob, idOf(6), clock_.nowMs()));
  receive(from(kBob, 6));
  EXPECT_EQ(find(idOf(6)), nullptr);
  // The remembered recall is used up once it has hidden its message. The unread count of 1 is
  // Carol's message from before.
  EXPECT_FALSE(group_->recalledEarly.contains(idOf(6)));
  EXPECT_EQ(group_->unread, 1);
}

TEST_F(GroupStateTest, ARecallCountsOnlyFromTheSenderWithinTheWindow) {
  struct Case {
    const char* name;
    QString recaller;
    std::int64_t afterMs;
    bool recalled;
  };
  // 90,000,000 ms are 25 hours, which is past the window. The clock is never set back, but every
  // row sends a new message dated at the current time, so earlier rows do not matter.
  const std::vector<Case> cases{
      {"by another member", kCarol, 1'000, false},
      {"after the window", kBob, 90'000'000, false},
      {"by the sender within it", kBob, 1'000, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receive(from(kBob, ++n, "secret"));
    clock_.advance(c.afterMs);
    await(state().groupState().receiveGroupRecall(account_, group_, c.recaller, idOf(n), clock_.nowMs()));
    // A recalled message stays in the list as an empty entry; only its text goes.
    ASSERT_NE(find(idOf(n)), nullptr);
    EXPECT_EQ(find(idOf(n))->recalled(), c.recalled);
    EXPECT_EQ(find(idOf(n))->text().isEmpty(), c.recalled);
  }
}

TEST_F(GroupStateTest, NudgesAreNotedOnceAndThoseOfBlockedMembersNotAtAll) {
  group_->names.insertOrAssign(kBob, "Bob");
  group_->names.insertOrAssign(kCarol, "Carol");
  await(state().groupState().receiveGroupNudge(account_, group_, kBob, kOwn, idOf(1)));
  await(state().groupState().receiveGroupNudge(account_, group_, kBob, kOwn, idOf(1)));
  await(state().groupState().receiveGroupNudge(account_, group_, kBob, kCarol, idOf(2)));
  // Carol is blocked after Bob's nudge to her, so that one is noted; her own nudge afterwards is
  // not.
  state().block(account_, kCarol, "Carol");
  await(state().groupState().receiveGroupNudge(account_, group_, kCarol, kOwn, idOf(3)));

  ASSERT_EQ(group_->messages().size(), 2);
  // The note's id is built from the nudge's id, which is how the second delivery is recognised. A
  // nudge aimed at the account itself has its own wording without a second name.
  EXPECT_EQ(group_->messages()[0].id(), "nudge-" + idOf(1));
  EXPECT_EQ(group_->messages()[0].text(), t("{p0}拍了拍我", {{"p0", "Bob"}}));
  EXPECT_TRUE(group_->messages()[0].system());
  EXPECT_EQ(group_->messages()[1].text(), t("{p0}拍了拍{p1}", {{"p0", "Bob"}, {"p1", "Carol"}}));
  EXPECT_EQ(group_->unread, 0) << "notes are not unread";
}

TEST_F(GroupStateTest, CommandsThatCannotGoOutLeaveNoTrace) {
  // The sub-account has no device keys: it is not registered on the relay.
  state().clearLastError();
  await(state().groupState().sendGroupText(account_, group_, "hello", {.mentions = {kBob}}));
  EXPECT_EQ(state().lastError(), t("账号还没有连上中继"));
  EXPECT_TRUE(group_->messages().isEmpty());

  receive(from(kBob, 1));
  // The first member entry is the account's own, so this takes away its admin right.
  group_->members[0].admin = false;
  state().clearLastError();
  await(state().groupState().pinGroupMessage(account_, group_, *find(idOf(1)), true));
  EXPECT_EQ(state().lastError(), t("只有管理员可以置顶"));
  EXPECT_TRUE(group_->pins.isEmpty());

  // Admin again, so that the missing pin can only be due to the message being a system note. That
  // case stays silent, with no error text.
  group_->members[0].admin = true;
  state().clearLastError();
  const Message note(Message::Fields{.id = idOf(2), .text = "note", .system = true});
  await(state().groupState().pinGroupMessage(account_, group_, note, true));
  EXPECT_EQ(state().lastError(), std::nullopt) << "a system message is not pinned at all";

  // In a group the account has left, the nudge is given up silently: no error, no note and no
  // request.
  group_->status = GroupStatus::left;
  await(state().groupState().nudgeGroupMember(account_, group_, kBob));
  EXPECT_EQ(state().lastError(), std::nullopt);
  EXPECT_EQ(group_->messages().size(), 1);
  EXPECT_TRUE(http_.requests.empty());
}

TEST_F(GroupStateTest, ClearingLeavesAnEmptyGroupThatStillWorks) {
  receive(from(kBob, 1));
  receive(from(kBob, 2));
  group_->applyPin(idOf(1), {.on = true, .ts = 1, .op = idOf(3), .by = kOwn});
  // A pin whose message has not arrived is kept apart from the others and has to be cleared as
  // well, or it would take effect on a later message.
  group_->pinsEarly.insertOrAssign(idOf(9), {.on = true, .ts = 1, .op = idOf(4), .by = kOwn});
  await(state().groupState().clearGroupMessages(account_, group_));
  EXPECT_TRUE(group_->messages().isEmpty());
  EXPECT_TRUE(group_->pins.isEmpty());
  EXPECT_TRUE(group_->pinsEarly.isEmpty());
  EXPECT_EQ(group_->unread, 0);
  EXPECT_EQ(loggedLines(), 0);

  // Clearing must leave the group key usable: the new message is logged, and the log read back
  // with the same key holds just that one line.
  receive(from(kBob, 5));
  EXPECT_EQ(loggedLines(), 1);
}

TEST_F(GroupStateTest, AGroupThatIsNoLongerActiveIsDroppedWithItsRowsWithoutTheRelay) {
  await(state().groupState().saveGroup(account_, group_, "saved state", 7, {}));
  // The row is read back first, so that its absence at the end means it was deleted and not that
  // it was never written.
  const auto rows = await(store_->loadGroups("m1", "u1"));
  ASSERT_TRUE(rows.contains("g1"));
  EXPECT_EQ(rows.at("g1").mls, "saved state");
  receive(from(kBob, 1));

  // A dissolved group needs no leaving on the relay, so the removal is purely local and sends no
  // request.
  group_->status = GroupStatus::dissolved;
  await(state().groupState().removeGroupConversation(account_, group_));
  EXPECT_TRUE(group_->dropped);
  EXPECT_FALSE(account_->groups.contains(group_));
  EXPECT_FALSE(group_->hk.has_value());
  EXPECT_TRUE(http_.requests.empty());
  // The row goes once the engine's work on the group has run.
  QDeadlineTimer deadline(10'000);
  // The deletion runs later on the event loop, so events are processed until the row is gone, for
  // ten seconds at most. A missed deletion then fails the check below instead of hanging the test.
  while (await(store_->loadGroups("m1", "u1")).contains("g1") && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_FALSE(await(store_->loadGroups("m1", "u1")).contains("g1"));
  // Either form of wiping counts: the bytes are gone, or all of them are zero.
  EXPECT_TRUE(group_->mls.isEmpty() || group_->mls.count('\0') == group_->mls.size()) << "the state is wiped";

  // A send still holding the dropped group refuses.
  state().clearLastError();
  await(state().groupState().nudgeGroupMember(account_, group_, kBob));
  EXPECT_FALSE(state().groupState().groupAlive(*account_, *group_));
}

TEST_F(GroupStateTest, TheLocalAdministrationRules) {
  EXPECT_TRUE(state().groupState().isGroupAdmin(*account_, *group_));
  group_->members[0].admin = false;
  EXPECT_FALSE(state().groupState().isGroupAdmin(*account_, *group_));
  group_->members.removeFirst();
  EXPECT_FALSE(state().groupState().isGroupAdmin(*account_, *group_)) << "not a member at all";

  // It starts with three members, where leaving would leave two and dissolves the group. With the
  // fourth member added, three would remain and the group goes on.
  models::Group four;
  four.members = {{.sid = "a"}, {.sid = "b"}, {.sid = "c"}};
  EXPECT_TRUE(GroupState::leaveWouldDissolve(four));
  four.members.append(GroupMember{.sid = "d"});
  EXPECT_FALSE(GroupState::leaveWouldDissolve(four));

  const std::int64_t now = state().nowSeconds();
  // A proposal is over at its expiry second, so one that ends now is no longer open while one
  // second more still is.
  group_->proposals.insertOrAssign("ends-now", {.id = "ends-now", .expires = now});
  group_->proposals.insertOrAssign("open", {.id = "open", .expires = now + 1});
  const QList<models::GroupProposal> open = state().groupState().openProposals(*group_);
  ASSERT_EQ(open.size(), 1);
  EXPECT_EQ(open.first().id, "open");

  account_->groupInvites.append(models::GroupInvite{.id = "invite-1", .from = kBob});
  // Held as a reference so that it shows the running count; hiding the same invite twice notifies
  // once.
  const int& notified = countNotifications();
  state().groupState().hideGroupInvite(account_->groupInvites.first());
  state().groupState().hideGroupInvite(account_->groupInvites.first());
  EXPECT_TRUE(account_->groupInvites.first().hidden);
  EXPECT_EQ(notified, 1);
}

TEST_F(GroupStateTest, ARefusedFriendRequestToAMemberIsFalseWithTheText) {
  state().clearLastError();
  // Without device keys the request is refused before a friend is created, so the list stays
  // empty.
  EXPECT_FALSE(await(state().groupState().requestGroupMember(account_, group_, kBob, "hello")));
  EXPECT_EQ(state().lastError(), t("账号还没有连上中继"));
  EXPECT_TRUE(account_->friends.isEmpty());
}

TEST_F(GroupStateTest, AProposalIsAnnouncedOnlyForAGroupOfTheCurrentSubAccount) {
  const models::GroupProposal proposal{.id = "p1", .type = models::ProposalType::rename, .text = "New"};
  state().groupState().alertProposal(group_, proposal);
  ASSERT_TRUE(state().groupState().proposalToast().value().has_value());
  EXPECT_EQ(state().groupState().proposalToast().value()->group, group_);
  EXPECT_EQ(state().groupState().proposalToast().value()->proposal.id, "p1");

  // The toast keeps its value until someone resets it, so it is cleared before the second half.
  // Otherwise the first announcement would look like a new one.
  state().groupState().proposalToast().setValue(std::nullopt);
  const AccountPtr other = addAccount(*identity_, "u2");
  state().setCurrent(other);
  state().groupState().alertProposal(group_, proposal);
  EXPECT_FALSE(state().groupState().proposalToast().value().has_value());
}

}  // namespace
}  // namespace velaro::app::testing
