// The desktop group pane over a real application state and a group made by
// the core: its header, the note of an unusable group, the mention picker,
// the banners and the side panel, and how its bubbles show the members.
#include <gtest/gtest.h>

#include "group_actions/mention_tokens.h"
#include "group_pane_fixture.h"
#include "places/location_links.h"
#include "support/run_until.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

TEST_F(GroupPaneTest, TheHeaderNamesTheGroupAndCountsItsMembers) {
  const auto pane = openPane();
  EXPECT_EQ(pane->title(), "team");
  EXPECT_EQ(pane->tag(), "群组");
  EXPECT_EQ(pane->subtitle(), "成员（3）");
  EXPECT_TRUE(pane->canCall());
  EXPECT_EQ(pane->closedNote(), "");
  EXPECT_EQ(ongoing_.checked, QList<QString>{group_->gid}) << "a stale join banner is checked on opening";
  // The member is taken out of the group directly, so the listeners are told by hand. The pane
  // that is already open then gives the new count.
  group_->members.removeIf([this](const GroupMember& member) { return member.sid == carol_; });
  state().notifyListeners();
  EXPECT_EQ(pane->subtitle(), "成员（2）");
}

TEST_F(GroupPaneTest, TheStoreBannerShowsWhileTheStoreCannotWrite) {
  const auto pane = openPane();
  EXPECT_EQ(pane->storeBanner(), "");
  state().setStoreUnwritable(true);
  state().notifyListeners();
  EXPECT_EQ(pane->storeBanner(), "本机存储空间不足或无法写入：新消息会先留在中继上，腾出空间后就能收到");
}

TEST_F(GroupPaneTest, AGroupThatCanNoLongerBeUsedShowsWhyInPlaceOfTheComposer) {
  struct Case {
    const char* name;
    models::GroupStatus status;
    bool dropped;
    QString note;
  };
  // The note follows the status, while usability also needs the group not to be dropped. The last
  // case separates the two: nothing is usable, yet the status is active and the note is empty.
  const Case cases[] = {
      {"active", models::GroupStatus::active, false, ""},
      {"left", models::GroupStatus::left, false, "你已退出这个群，不能再发消息"},
      {"abnormal", models::GroupStatus::abnormal, false, "群状态异常，不能再发消息"},
      {"removed", models::GroupStatus::removed, false, "你已不在这个群里，不能再发消息"},
      {"dissolved", models::GroupStatus::dissolved, false, "群已解散，不能再发消息"},
      {"expired", models::GroupStatus::expired, false, "离线太久，需要重新入群，不能再发消息"},
      {"dropped though active", models::GroupStatus::active, true, ""},
  };
  // One pinned message, one open proposal and one received message are set up before the loop, so
  // that in a closed group the test can see what stays and what goes: the pin and the message
  // stay, while unpinning, the proposals banner and the nudge go.
  const models::Message mine = sent("pinned one");
  group_->applyPin(mine.id(), models::PinMark{.on = true, .ts = clock_.nowMs(), .op = "op-1", .by = me_});
  group_->proposals.insertOrAssign(
      "p1", models::GroupProposal{.id = "p1", .proposer = bob_, .sid = carol_, .expires = clock_.nowSeconds() + 3600});
  const models::Message theirs = receive(bob_, "hello");
  for (const Case& test : cases) {
    group_->status = test.status;
    group_->dropped = test.dropped;
    // A new pane for each case, opened after status and dropped are set, so the case is judged
    // from the pane's first state.
    const auto pane = openPane();
    const bool usable = test.status == models::GroupStatus::active && !test.dropped;
    EXPECT_EQ(pane->closedNote(), test.note) << test.name;
    EXPECT_EQ(pane->canCall(), usable) << test.name;
    EXPECT_EQ(pane->proposalsBanner().isEmpty(), !usable) << test.name;
    ASSERT_EQ(pane->pinned().entries().size(), 1) << test.name << ": pins stay shown";
    EXPECT_EQ(pane->pinned().entries()[0].canUnpin, usable) << test.name;
    const int row = pane->messages().rowOf(theirs.id());
    ASSERT_GE(row, 0) << test.name << ": messages stay shown";
    EXPECT_EQ(pane->messages().bubbleAt(row)->input().handlers.nudge, usable) << test.name;
  }
}

TEST_F(GroupPaneTest, TypingAnAtPicksAMemberByNameAndTheSendCarriesTheirToken) {
  const auto pane = openPane();
  ComposerModel& composer = pane->composer();
  // nullopt stands for a picker closed without a choice.
  chosen_ = std::nullopt;
  composer.textEdited("@");
  ASSERT_EQ(offered_.size(), 1);
  EXPECT_EQ(chooserTitles_, QStringList{"选择提醒的人"});
  QStringList labels;
  for (const PickItem& item : offered_[0]) labels << item.label;
  EXPECT_EQ(labels, (QStringList{"Bob", "Carol"})) << "everyone but me, named as the group names them";
  EXPECT_EQ(offered_[0][1].id, carol_);
  EXPECT_EQ(offered_[0][1].avatar.label, "Carol");
  EXPECT_EQ(composer.text(), "@") << "a closed picker leaves the typed @";

  chosen_ = carol_;
  // The text is first put back to one without an @, so the next edit adds exactly one and opens
  // the picker again.
  composer.textEdited("hi ");
  composer.textEdited("hi @");
  // The pick is put in asynchronously. It replaces the typed @ with the name and a trailing space,
  // after which the sentence goes on.
  EXPECT_TRUE(velaro::testing::runUntil([&] { return composer.text() == "hi @Carol "; })) << composer.text().toStdString();
  composer.textEdited("hi @Carol see this");
  relayAccepts();
  composer.send();
  // The empty check comes first because last() may not be called on an empty list.
  ASSERT_TRUE(velaro::testing::runUntil([&] { return !group_->messages().isEmpty() && group_->messages().last().out(); }));
  const models::Message& out = group_->messages().last();
  // The composer and the bubble show the name, but the message itself carries the member's token,
  // and mentions lists the same id.
  EXPECT_EQ(out.text(), "hi " + mentionToken(carol_) + " see this");
  EXPECT_EQ(out.mentions(), QList<QString>{carol_});
  const int row = pane->messages().rowOf(out.id());
  ASSERT_GE(row, 0);
  EXPECT_EQ(pane->messages().bubbleAt(row)->text(), "hi @Carol see this") << "the bubble shows the name";
  // In "hi @Carol see this" the mention starts after the three characters of "hi " and is six
  // long, the @ included.
  EXPECT_EQ(pane->messages().bubbleAt(row)->mentions(),
            (QVariantList{QVariantMap{{"start", 3}, {"length", 6}}}))
      << "in the mention colour";
}

TEST_F(GroupPaneTest, APickedPlaceGoesToTheGroupAsALocationWithItsWebLink) {
  // Declared before the pane, which gets only a pointer to it, so the picker is destroyed after
  // the pane.
  HeldPlace picker;
  const auto pane = openPane(&picker);
  ComposerModel& composer = pane->composer();
  QStringList keys;
  for (const QVariant& entry : composer.attachEntries()) keys << entry.toMap()["key"].toString();
  ASSERT_TRUE(keys.contains("location")) << "the group's composer offers \"位置\"";
  picker.place = LocationInfo{.lat = 39.9087, .lng = 116.3975, .accuracy = 0, .name = "天安门", .addr = {}};
  relayAccepts();
  composer.runAttachEntry("location");
  ASSERT_TRUE(velaro::testing::runUntil([&] { return !group_->messages().isEmpty() && group_->messages().last().out(); }));
  const models::Message& out = group_->messages().last();
  ASSERT_TRUE(out.location());
  EXPECT_EQ(out.location()->name, "天安门");
  // The text is a web link built from the place and the current location settings, so the expected
  // value is computed from the same settings.
  EXPECT_EQ(out.text(), locationFallbackUrl(*out.location(), state().periphery().locationSettings()));
}

TEST_F(GroupPaneTest, TheCallBannerShowsARunningCallThisDeviceIsNotIn) {
  struct Case {
    const char* name;
    bool service;
    std::optional<OngoingGroupCall> notice;
    std::optional<calls::GroupCallInfo> current;
    QString banner;
    bool video;
  };
  const QString join = "群通话进行中，点击加入";
  // The banner needs a group call service and a notice for this group. It is held back only when
  // the device's own call has the notice's id and is still active: c1 active hides it, while c1
  // ended and c2 active both leave it up.
  const Case cases[] = {
      {"no group calls at all", false, OngoingGroupCall{"c1", true}, std::nullopt, "", false},
      {"no running call", true, std::nullopt, std::nullopt, "", false},
      {"a voice call", true, OngoingGroupCall{"c1", false}, std::nullopt, join, false},
      {"a video call", true, OngoingGroupCall{"c1", true}, std::nullopt, join, true},
      {"in that very call", true, OngoingGroupCall{"c1", false},
       calls::GroupCallInfo{.callId = "c1", .phase = calls::GroupCallPhase::active}, "", false},
      {"that call ended here, the notice remains", true, OngoingGroupCall{"c1", false},
       calls::GroupCallInfo{.callId = "c1", .phase = calls::GroupCallPhase::ended}, join, false},
      {"in another call", true, OngoingGroupCall{"c1", false},
       calls::GroupCallInfo{.callId = "c2", .phase = calls::GroupCallPhase::active}, join, false},
  };
  for (const Case& test : cases) {
    ongoing_.calls.clear();
    if (test.notice) ongoing_.calls.insert(group_->gid, *test.notice);
    // The service of the case before is removed first, so a case without one really runs without
    // one.
    state().setGroupCalls(nullptr);
    if (test.service) {
      auto service = std::make_unique<SetGroupCallService>();
      service->current = test.current;
      state().setGroupCalls(std::move(service));
    }
    const auto pane = openPane();
    EXPECT_EQ(pane->callBanner(), test.banner) << test.name;
    // Whether the call has video is compared only when there is a banner to show it on.
    if (!test.banner.isEmpty()) {
      EXPECT_EQ(pane->callVideo(), test.video) << test.name;
    }
  }
  state().setGroupCalls(nullptr);
}

TEST_F(GroupPaneTest, TheProposalsBannerCountsWhatThisAdminHasNotVotedOn) {
  const std::int64_t later = clock_.nowSeconds() + 3600;
  // Of the four proposals p1 and p2 count. p3 already has this account's approval and p4 ended a
  // second ago, which leaves the 2 in the banner.
  group_->proposals.insertOrAssign("p1", models::GroupProposal{.id = "p1", .proposer = bob_, .expires = later});
  group_->proposals.insertOrAssign("p2", models::GroupProposal{.id = "p2", .proposer = bob_, .expires = later});
  models::GroupProposal voted{.id = "p3", .proposer = bob_, .expires = later};
  voted.approvals.insertOrAssign(me_, QByteArray("sig"));
  group_->proposals.insertOrAssign("p3", voted);
  group_->proposals.insertOrAssign(
      "p4", models::GroupProposal{.id = "p4", .proposer = bob_, .expires = clock_.nowSeconds() - 1});

  makeAdmin(me_, true);
  const auto pane = openPane();
  EXPECT_EQ(pane->proposalsBanner(), "2 个提案等你投票") << "voted and ended ones do not count";
  pane->openProposals();
  EXPECT_EQ(pane->sidePage(), "proposals");

  // The role changes but the proposals stay, so the empty banner of the new pane comes from the
  // role alone.
  makeAdmin(me_, false);
  EXPECT_EQ(openPane()->proposalsBanner(), "") << "a member who is not an admin never sees it";
}

TEST_F(GroupPaneTest, PinsNameTheirPinnerAndHideBlockedSenders) {
  const models::Message fromBob = receive(bob_, "bob's note");
  const models::Message fromCarol = receive(carol_, "carol's note");
  group_->applyPin(fromBob.id(), models::PinMark{.on = true, .ts = clock_.nowMs(), .op = "op-1", .by = carol_});
  // Pinned one millisecond after Bob's message, which puts it first in the list, and with no
  // pinner set, which must give an empty name rather than a wrong one.
  group_->applyPin(fromCarol.id(), models::PinMark{.on = true, .ts = clock_.nowMs() + 1, .op = "op-2"});
  account_->blocked.insertOrAssign(bob_, "Bob");
  const auto pane = openPane();
  const QList<PinnedEntry>& pins = pane->pinned().entries();
  ASSERT_EQ(pins.size(), 2);
  EXPECT_EQ(pins[0].id, fromCarol.id()) << "newest pin first";
  EXPECT_EQ(pins[0].text, "carol's note");
  EXPECT_EQ(pins[0].pinnedBy, "") << "no pinner recorded";
  // The block hides the text of Bob's message but not the pin: the entry stays in the list and
  // still names Carol as its pinner.
  EXPECT_EQ(pins[1].text, "已屏蔽的消息");
  EXPECT_EQ(pins[1].pinnedBy, "Carol");
}

TEST_F(GroupPaneTest, ASenderOpensTheirFriendOrMemberPageAndInfoClosesAnyPage) {
  const FriendPtr bobFriend = addFriend(*account_, bob_);
  struct Case {
    const char* name;
    QString sid;
    QString page;
  };
  // Bob is a friend and a member of the group, and the friend page wins. An id that is neither
  // opens nothing, and so does this account's own.
  const Case cases[] = {
      {"myself", me_, ""},
      {"a friend", bob_, "friend"},
      {"a member who is no friend", carol_, "member"},
      {"neither", "S-stranger", ""},
  };
  for (const Case& test : cases) {
    const auto pane = openPane();
    pane->openPerson(test.sid);
    EXPECT_EQ(pane->sidePage(), test.page) << test.name;
    if (test.page.isEmpty()) continue;
    EXPECT_EQ(pane->sideSid(), test.sid) << test.name;
    // With a person's page open the info button only closes it. The info page itself opens when
    // the side is empty, as the pane after the loop shows.
    pane->toggleInfo();
    EXPECT_EQ(pane->sidePage(), "") << test.name << ": the info button closes it";
  }
  const auto pane = openPane();
  pane->toggleInfo();
  EXPECT_EQ(pane->sidePage(), "info");
}

TEST_F(GroupPaneTest, BubblesNameAndOpenTheSendersOfReceivedMessagesOnly) {
  const models::Message fromBob = receive(bob_, "hello");
  const models::Message mine = sent("hi all");
  const models::Message fromCarol = receive(carol_, "blocked words");
  account_->blocked.insertOrAssign(carol_, "Carol");
  const auto pane = openPane();
  struct Case {
    QString id;
    QString sender;
    bool avatar;
    bool blocked;
  };
  // The own message gets no name and no avatar handler. A blocked sender keeps both, and the
  // bubble is marked as blocked instead.
  const Case cases[] = {
      {fromBob.id(), "Bob", true, false},
      {mine.id(), "", false, false},
      {fromCarol.id(), "Carol", true, true},
  };
  for (const Case& test : cases) {
    const int row = pane->messages().rowOf(test.id);
    ASSERT_GE(row, 0);
    const BubbleInput& input = pane->messages().bubbleAt(row)->input();
    EXPECT_EQ(input.sender, test.sender) << test.id.toStdString();
    EXPECT_EQ(input.handlers.avatar, test.avatar) << test.id.toStdString();
    EXPECT_EQ(input.blocked, test.blocked) << test.id.toStdString();
    EXPECT_FALSE(input.handlers.call) << "no 1:1 call notes in a group";
  }
}

TEST_F(GroupPaneTest, TheLinkListLeavesOutBlockedMembersAndDeletesHere) {
  const QString address = "https://example.org/a";
  const auto asLink = [](models::Message::Fields& fields) { fields.link = true; };
  // Carol's link comes first and alone, so hasLinks() has nothing but a blocked member's address
  // to go by. Bob then sends the same address, and the list counts one entry.
  receive(carol_, address, asLink);
  account_->blocked.insertOrAssign(carol_, "Carol");
  const auto pane = openPane();
  EXPECT_FALSE(pane->hasLinks()) << "a blocked member's address gives no button";
  receive(bob_, address, asLink);
  EXPECT_TRUE(pane->hasLinks());
  pane->reloadLinks();
  EXPECT_EQ(qobject_cast<chat::ChatLinksListModel*>(pane->linksObject())->count(), 1);
  pane->chooseLink(address);
  EXPECT_EQ(browser_.opened, QStringList{address});
  // Queued before the choice, because deleting asks for confirmation and the host answers from
  // this list.
  ui_.confirmAnswers = {true};
  // The same chooseLink both opens and deletes: the plain address opens the browser, and the value
  // made by linkDeleteValue asks to delete that address.
  pane->chooseLink(chat::linkDeleteValue(address));
  EXPECT_TRUE(velaro::testing::runUntil([&] { return !pane->hasLinks(); }));
  EXPECT_EQ(group_->messages().size(), 1) << "only the listed copy goes; the blocked member's stays";
}

TEST_F(GroupPaneTest, TheUnreadDividerSkipsBlockedSendersAndTheGroupIsReadAfterTheFrame) {
  const models::Message first = receive(bob_, "one");
  receive(carol_, "two");
  receive(bob_, "three");
  account_->blocked.insertOrAssign(carol_, "Carol");
  // Set by hand to 2 although three messages came in. Counting back from the newest gives "three",
  // skips Carol's "two" and ends at "one", which becomes the first unread.
  group_->unread = 2;
  const auto pane = openPane();
  EXPECT_EQ(pane->firstUnreadId(), first.id()) << "two unread counted from the newest, the blocked one skipped";
  // Opening the pane does not clear the count at once: the divider is placed from it first, and
  // the reset runs when the clock moves on.
  clock_.advance(1);
  EXPECT_EQ(group_->unread, 0);
}

}  // namespace
}  // namespace velaro::app::testing
