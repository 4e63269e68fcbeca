/*
 * Drives the choosing of recipients and the sending that follows, then checks who received what
 * and which sentence the snack shows. A picker test starts a flow, ticks rows in the PickerModel
 * on top of the dialog list, confirms or cancels, and has the flow run to its end before reading
 * results. The flows share the fixture's account, clock and dialog host, and pauses between sends
 * pass only when the test moves that clock. The forward pages are driven directly through their
 * model, and the closing table checks the choice of sentence without any state.
 */
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "forwarding/forward_targets.h"
#include "forwarding/forward_to.h"
#include "mobile/forward/forward_page_model.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/pickers/picker_flows.h"
#include "screens/pickers/picker_model.h"

// The picker flows over a real application state. Demo friends take every
// send locally; the account has no relay keys, so a group refuses sends.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Stands in for the call page and notes whom a flow would have called and how, for example "S-bob
// video".
class RecordingCalls final : public CallLauncher {
 public:
  void open(calls::CallService&, AccountPtr, FriendPtr contact, bool video) override {
    opened.append(contact->sid + (video ? " video" : " voice"));
  }
  QStringList opened;
};

// These flows end before a group call page would open.
class IgnoredGroupCalls final : public GroupCallLauncher {
 public:
  void openGroup(calls::GroupCallService&, AccountPtr, GroupPtr, QStringList, bool) override {}
  void joinGroup(calls::GroupCallService&, AccountPtr, GroupPtr) override {}
  void openRoom(calls::GroupCallService&, AccountPtr, QList<FriendPtr>, bool) override {}
};

// Each test starts with three places to send to: the demo friends peter and Amy, and the group
// Team. Expected counts such as 3 targets or "3 个发送失败" rest on this.
class PickerFlows : public MultiSendTest {
 protected:
  PickerFlows() {
    peer_->username = QStringLiteral("peter");
    peer_->demo = true;
    peer_->markChanged();
    amy_ = addFriend(*account_, "S-amy");
    amy_->username = QStringLiteral("Amy");
    amy_->demo = true;
    group_ = std::make_shared<models::Group>(QStringLiteral("g1"), 1, QByteArray("mls state"));
    group_->name = QStringLiteral("Team");
    state().groupState().addGroup(account_, group_);
  }
  // The hooks are global, and one test puts in a lambda that refers to its own local list. Left in
  // place, it would point at a dead variable in the next test.
  ~PickerFlows() override { chatPageHooks() = mobileChatPages(); }

  // Looks only at the topmost dialog. The result is null when no dialog is open, and also when the
  // top one is of another kind.
  PickerModel* picker() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<PickerModel*>(ui.dialogList()->at(rows - 1));
  }
  // The keys come in the order the rows are shown, so tests can check sorting as well as content.
  // A picker must be open, as there is no null check.
  QStringList listed() {
    QStringList ids;
    for (const PickRowListModel::Row& row : picker()->rowsModel()->rows()) ids.append(row.key);
    return ids;
  }
  PickerFlowServices services() {
    return {.state = state(), .ui = ui, .calls = calls, .groupCalls = groupCalls, .home = &home};
  }
  // Ticks the ids in the order given and confirms, then lets the flow end.
  void pickAndFinish(QCoro::Task<void> flow, const QStringList& ticks) {
    // Holds the started flow while the test works its picker; the flow stays suspended until the
    // picker is answered.
    const Pending<void> running = Pending<void>::of(std::move(flow));
    // The wait also ends when the flow finishes without asking anything, so the next line fails at
    // once instead of after the full waiting time.
    ASSERT_TRUE(until([&] { return picker() != nullptr || running.isDone(); }));
    ASSERT_NE(picker(), nullptr);
    for (const QString& id : ticks) picker()->toggle(id);
    picker()->confirm();
    finish(running);
  }
  // Lets a flow with pauses run to its end on the virtual clock. gapsTaken_ grows when a send
  // starts waiting, and moved holds the count already dealt with. With two pauses, the count goes
  // to 1 and the clock moves by gapMs, then to 2 and it moves again, and the third wait ends
  // because the flow is done. If nothing happens in time, until() gives false, the loop stops and
  // the ASSERT reports it.
  void finish(const Pending<void>& running) {
    int moved = 0;
    while (until([&] { return running.isDone() || gapsTaken_ > moved; }) && !running.isDone()) {
      moved = gapsTaken_;
      clock_.advance(gapMs);
    }
    ASSERT_TRUE(running.isDone());
    await(running.result());
  }
  // Only outgoing messages are returned, in the order of the conversation, so received ones a test
  // has put there do not disturb the counts.
  QList<models::Message> sentTo(const FriendPtr& contact) {
    QList<models::Message> sent;
    for (const models::Message& message : state().conversationWith(account_, contact)->messages()) {
      if (message.out()) sent.append(message);
    }
    return sent;
  }
  // An id already in the fields is overwritten. Messages of one test take different numbers so
  // that they can be told apart.
  static models::Message made(int n, models::Message::Fields fields) {
    fields.id = idOf(n);
    return models::Message(std::move(fields));
  }
  static MediaInfo picture() {
    MediaInfo media;
    media.kind = "image";
    media.url = "https://relay.invalid/blob/x";
    return media;
  }
  // Differs from picture() only in kind and name, and that is enough to make forwarding refuse it.
  static MediaInfo voice() {
    MediaInfo media = picture();
    media.kind = "audio";
    media.name = "voice_1.m4a";
    return media;
  }

  WindowUiHost ui{clock_};
  RecordingCalls calls;
  IgnoredGroupCalls groupCalls;
  HomeModel home{state()};
  // The flows are tied to this object's life: one whose context is gone has to stop without doing
  // anything.
  QObject context;
  FriendPtr amy_;
  GroupPtr group_;
};

TEST_F(PickerFlows, TargetsAreNewestChatFirstThenByNameAndOnlyReachableOnes) {
  const auto at = [this](std::int64_t daysAgo) {
    return models::timeFromMilliseconds(clock_.nowMs() - daysAgo * 86'400'000);
  };
  const FriendPtr carl = addFriend(*account_, "S-carl");
  carl->username = QStringLiteral("carl");
  // This friend, S-away and g-left below are three ways of being out of reach: blocked, not
  // connected, and a group already left. None of them may show up in the keys.
  const FriendPtr blocked = addFriend(*account_, "S-blocked");
  account_->blocked.insertOrAssign(blocked->sid, QStringLiteral("blocked"));
  addFriend(*account_, "S-away")->connected = false;
  auto left = std::make_shared<models::Group>(QStringLiteral("g-left"), 1, QByteArray("mls"));
  left->status = models::GroupStatus::left;
  state().groupState().addGroup(account_, left);
  auto empty = std::make_shared<models::Group>(QStringLiteral("g-empty"), 1, QByteArray("mls"));
  empty->name = QStringLiteral("book club");
  state().groupState().addGroup(account_, empty);

  state().conversationWith(account_, amy_)->messages().append(made(1, {.at = at(1), .text = "yesterday"}));
  group_->messages().append(made(2, {.at = at(7), .text = "last week"}));
  // A notice thread's message does not date the friend.
  state().conversationWith(account_, peer_)->messages().append(made(3, {.at = at(0), .text = "n", .notice = "B"}));

  QStringList keys;
  for (const ForwardTarget& target : forwardTargets(*account_)) keys.append(target.key());
  // Amy's message is a day old and Team's a week old, so they lead. The other three have no date
  // that counts and follow by name: book club, carl, peter. If the notice from today did count,
  // S-peer would be first.
  EXPECT_EQ(keys, (QStringList{"S-amy", "g1", "g-empty", "S-carl", "S-peer"}));
}

TEST_F(PickerFlows, ForwardToAnswersOneSentenceForTheOutcome) {
  const QList<ForwardTarget> all = forwardTargets(*account_);
  ASSERT_EQ(all.size(), 3);
  // No chat has a message yet, so names alone decide: Amy, peter, Team. The first two are
  // therefore the friends. The order ignores case; otherwise Team would come before peter.
  const QList<ForwardTarget> friends = all.mid(0, 2);
  const models::Message receivedLink(models::Message::Fields{
      .id = idOf(2),
      .text = "https://docs.example/a",
      .link = true,
      .linkAuth = LinkAuthInfo{.token = QByteArray(32, 'g'), .exp = 2'000'000'000, .callback = {}, .ext = "e"}});
  const struct {
    const char* what;
    models::Message message;
    QList<ForwardTarget> targets;
    QString sentence;
  } cases[] = {
      {"a voice message goes nowhere", made(1, {.media = voice()}), all, "3 个发送失败"},
      {"a received link without its login", receivedLink, friends, "已转发，网址没带上登录凭证"},
      {"a text", made(3, {.text = "hi"}), friends, "已转发"},
  };
  // The cases run one after another on the same account, so what they send adds up in the
  // conversations.
  for (const auto& c : cases) {
    EXPECT_EQ(runToEnd(forwardTo(state(), account_, c.message, c.targets)), c.sentence) << c.what;
  }
  // One copy comes from the link and one from the text. The first case had peter among its targets
  // too and left nothing with him.
  EXPECT_EQ(sentTo(peer_).size(), 2) << "the voice message was not sent";
}

TEST_F(PickerFlows, ForwardingSkipsTheVoiceMessageAndShowsTheTextOfTheLast) {
  const QList<models::Message> messages{made(1, {.text = "hello"}), made(2, {.media = voice()}),
                                        made(3, {.media = picture()})};
  // The ticks are given in the opposite order to the list, so that the order of ticking and the
  // order of the targets can be told apart.
  pickAndFinish(desktopForwardAll(services(), &context, account_, messages), {"S-peer", "S-amy"});
  for (const FriendPtr& contact : {peer_, amy_}) {
    const QList<models::Message> copies = sentTo(contact);
    ASSERT_EQ(copies.size(), 2) << contact->sid.toStdString();
    EXPECT_EQ(copies[0].text(), "hello");
    EXPECT_EQ(copies[1].media(), picture());
  }
  // Amy was ticked last but comes first: the targets keep their own order.
  EXPECT_EQ(ui.snackController()->property("text").toString(), "已转发");
}

TEST_F(PickerFlows, AFailingGroupAmongTheTargetsIsCountedInTheSnack) {
  const QList<models::Message> messages{made(1, {.text = "hello"}), made(2, {.media = picture()})};
  pickAndFinish(desktopForwardAll(services(), &context, account_, messages), {"g1", "S-amy"});
  EXPECT_EQ(sentTo(amy_).size(), 2);
  EXPECT_TRUE(group_->messages().isEmpty());
  // The group refused both messages, yet the snack says 1. It speaks for the last message alone,
  // which failed for one of its two targets.
  EXPECT_EQ(ui.snackController()->property("text").toString(), "1 个发送失败");

  // With the group as the only target, all the sends fail, and the sentence gives the reason
  // instead of a count.
  pickAndFinish(desktopForward(services(), &context, account_, messages[0]), {"g1"});
  EXPECT_EQ(ui.snackController()->property("text").toString(), "转发失败：账号还没有连上中继");
}

TEST_F(PickerFlows, AClosedPickerOrAContextGoneEndsTheForwardSilently) {
  {
    const Pending<void> running = Pending<void>::of(desktopForward(services(), &context, account_, made(1, {.text = "a"})));
    // No waiting is needed here: the flow runs as far as its open picker before the call returns.
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->title(), "转发");
    EXPECT_EQ(picker()->actionLabel(), "发送");
    // Forwarding shows no upper limit, unlike the notice and call pickers, whose counters end in
    // "/ 50" and "/ 8".
    EXPECT_EQ(picker()->counter(), "已选 0 人");
    picker()->cancel();
    finish(running);
  }
  {
    auto gone = std::make_unique<QObject>();
    const Pending<void> running = Pending<void>::of(desktopForward(services(), gone.get(), account_, made(1, {.text = "a"})));
    picker()->toggle("S-peer");
    // The context goes after the tick and before the confirmation, so the flow wakes with a valid
    // choice but nobody left to act for.
    gone.reset();
    picker()->confirm();
    finish(running);
  }
  // Neither round may leave a conversation behind, nor, as the next line checks, a word in the
  // snack.
  EXPECT_TRUE(account_->conversations.isEmpty());
  EXPECT_EQ(ui.snackController()->property("text").toString(), "");
}

TEST_F(PickerFlows, AnAccountWithoutConnectedFriendsShowsTheEmptyText) {
  // With both friends disconnected the list is empty. The group does not fill it, since a notice
  // goes to friends only.
  peer_->connected = false;
  peer_->markChanged();
  amy_->connected = false;
  const Pending<void> running = Pending<void>::of(desktopNewBroadcast(services(), &context, account_));
  ASSERT_NE(picker(), nullptr);
  EXPECT_TRUE(picker()->showsEmpty());
  EXPECT_EQ(picker()->emptyText(), "还没有联系人，点右上角加好友");
  EXPECT_FALSE(picker()->canConfirm());
  // The flow is still waiting for its picker, which has to be closed before finish() can see it
  // end.
  picker()->dismiss();
  finish(running);
}

TEST_F(PickerFlows, ANewNoticeGoesToItsRecipientsInNameOrder) {
  // This friend is connected but is no demo and has no keys yet, so the row is listed with a note
  // and cannot be ticked.
  const FriendPtr keyless = addFriend(*account_, "S-keyless");
  keyless->username = QStringLiteral("keyless");
  QList<models::Broadcast> opened;
  // Replaces the page that would open with a note of the broadcast it was given. The fixture's
  // destructor puts the normal hooks back.
  chatPageHooks().showBroadcastPage = [&](AccountPtr, models::Broadcast broadcast, bool) { opened.append(broadcast); };
  const Pending<void> running = Pending<void>::of(desktopNewBroadcast(services(), &context, account_));
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->title(), "新增通知");
  EXPECT_EQ(listed(), (QStringList{"S-amy", "S-keyless", "S-peer"}));
  EXPECT_EQ(picker()->rowsModel()->rows()[1].note, "正在和对方交换密钥");
  picker()->toggle("S-keyless");
  picker()->toggle("S-peer");
  picker()->toggle("S-amy");
  // Three rows were toggled but two count: the tick on S-keyless had no effect.
  EXPECT_EQ(picker()->counter(), "已选 2 人 / 50");
  picker()->confirm();
  finish(running);
  ASSERT_EQ(opened.size(), 1);
  // peter was ticked before Amy, yet the recipients follow the order of the list.
  EXPECT_EQ(opened[0].sids, (QList<QString>{"S-amy", "S-peer"}));
}

TEST_F(PickerFlows, ANewGroupLeavesOutDemoContactsAndCannotTickFriendsWithoutKeys) {
  const FriendPtr bob = addFriend(*account_, "S-bob");
  bob->username = QStringLiteral("bob");
  const FriendPtr cleo = addFriend(*account_, "S-cleo");
  cleo->username = QStringLiteral("cleo");
  const Pending<void> running = Pending<void>::of(desktopNewGroup(services(), &context, account_, true));
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->title(), "新增主题群组");
  // peter and Amy are missing because they are demo contacts. bob and cleo are listed although
  // they have no keys.
  EXPECT_EQ(listed(), (QStringList{"S-bob", "S-cleo"}));
  EXPECT_EQ(picker()->tooFewHint(), "要邀请 2–999 位好友");
  // Neither has keys yet, so neither can be invited.
  picker()->toggle("S-bob");
  EXPECT_FALSE(picker()->canConfirm());
  picker()->cancel();
  finish(running);
  EXPECT_TRUE(account_->groupDrafts.isEmpty());
}

TEST_F(PickerFlows, TheGroupNameIsAskedWithTheFirstNamesAndAnEmptyOneStops) {
  const QList<FriendPtr> friends{peer_, amy_};
  // The question is started without awaiting it, so its prompt can be filled in before the answer
  // is collected.
  auto asking = createGroupDraft(state(), ui, &context, account_, friends, false);
  const int rows = ui.dialogList()->rowCount();
  ASSERT_GT(rows, 0);
  QObject* prompt = ui.dialogList()->at(rows - 1);
  EXPECT_EQ(prompt->property("title").toString(), "群名称");
  // The suggestion joins the names in the order the friends were passed, peter before Amy, and
  // does not sort them.
  EXPECT_EQ(prompt->property("text").toString(), "peter、Amy");
  // Blanks alone count as an empty name: the draft is refused and the snack says why.
  prompt->setProperty("text", QStringLiteral("   "));
  QMetaObject::invokeMethod(prompt, "submit");
  EXPECT_FALSE(await(std::move(asking)));
  EXPECT_EQ(ui.snackController()->property("text").toString(), "群名称不能为空");
}

TEST_F(PickerFlows, ANewCallChecksTheNetworkAndOffersOnlyRealFriends) {
  online_ = false;
  // Offline the flow ends by itself before any picker opens, so it can be awaited directly.
  await(desktopNewCall(services(), &context, account_, true));
  EXPECT_EQ(ui.dialogList()->rowCount(), 0);
  EXPECT_EQ(ui.snackController()->property("text").toString(), "当前无网络");

  online_ = true;
  const FriendPtr bob = addFriend(*account_, "S-bob");
  bob->username = QStringLiteral("bob");
  const Pending<void> running = Pending<void>::of(desktopNewCall(services(), &context, account_, true));
  // Here the picker may not be there at once, because the network is checked first.
  ASSERT_TRUE(until([&] { return picker() != nullptr; }));
  EXPECT_EQ(picker()->title(), "拨打视频");
  EXPECT_EQ(picker()->actionLabel(), "视频通话");
  EXPECT_EQ(listed(), QStringList{"S-bob"}) << "demo friends are not called";
  EXPECT_EQ(picker()->counter(), "已选 0 人 / 8");
  picker()->toggle("S-bob");
  picker()->confirm();
  finish(running);
  EXPECT_EQ(calls.opened, QStringList{"S-bob video"});
}

TEST_F(PickerFlows, TheForwardPagesSearchTicksAndSelectAllCoverTheRowsShown) {
  ForwardPageModel page(state(), ui, {.account = account_, .messages = {made(1, {.text = "hi"})}});
  // Reads the keys afresh at each call, so the rows reflect the search as it stands at that
  // moment.
  const auto keysOf = [&] {
    QStringList keys;
    for (const QVariant& row : page.rows()) keys.append(row.toMap()["key"].toString());
    return keys;
  };
  EXPECT_EQ(page.title(), "转发");
  EXPECT_EQ(keysOf().size(), 3);
  EXPECT_FALSE(page.canSend());
  page.setSearch("  AMY ");
  EXPECT_EQ(keysOf(), QStringList{"S-amy"}) << "trimmed, any case";
  // While the search is on, this ticks Amy's row alone. That row is all there is to see, so
  // allSelected() is true until the search is cleared.
  page.toggleAll();
  EXPECT_TRUE(page.allSelected());
  page.setSearch("");
  EXPECT_FALSE(page.allSelected()) << "rows the search hid stay unticked";
  EXPECT_EQ(page.count(), 1);
  EXPECT_EQ(page.sendLabel(), "发送(1)");
  // With one of three rows ticked, this ticks the rest. The next call finds all of them ticked and
  // clears them.
  page.toggleAll();
  EXPECT_EQ(page.count(), 3);
  page.toggleAll();
  EXPECT_EQ(page.count(), 0);

  page.toggle("g1");
  // The page is not told about this. Its count has to follow the groups the account still has.
  state().groupState().dropGroup(account_, group_);
  EXPECT_EQ(page.count(), 0) << "a destination that went away loses its tick";
}

TEST_F(PickerFlows, AListThatPartlyFailedStaysWithWhatDidNotArriveAndOneMessageCloses) {
  const QList<models::Message> messages{made(1, {.text = "hello"}), made(2, {.media = voice()}),
                                        made(3, {.media = picture()})};
  ForwardPageModel list(state(), ui, {.account = account_, .messages = messages, .list = true});
  list.toggle("g1");
  list.toggle("S-amy");
  finish(Pending<void>::of(list.sendNow()));
  EXPECT_EQ(sentTo(amy_).size(), 2);
  // Two of the three messages can be forwarded, which makes four sends to two targets. Amy gets
  // both, the group refuses both, and the voice message is counted as skipped.
  EXPECT_EQ(ui.snackController()->property("text").toString(), "2 个发送失败，1 项不能转发已跳过");
  EXPECT_TRUE(list.isOpen());
  EXPECT_FALSE(list.sending());
  // What reached every target leaves the list, so the page can stay open with just the messages
  // that still need attention.
  EXPECT_EQ(list.items().size(), 2) << "the voice message cannot go; the other two missed the group";

  // Without list set, the page closes after sending even though its only send failed; the snack is
  // all that tells of it.
  ForwardPageModel one(state(), ui, {.account = account_, .messages = {made(4, {.text = "hi"})}});
  one.toggle("g1");
  finish(Pending<void>::of(one.sendNow()));
  EXPECT_EQ(ui.snackController()->property("text").toString(), "转发失败：账号还没有连上中继");
  EXPECT_FALSE(one.isOpen());
}

TEST(ForwardSentence, OneSentencePerOutcome) {
  // The reason is given only when every send failed and there is a lastError. With 1 of 2 failed
  // the "x" is dropped and the count shown, and with 2 of 2 but no reason the count is shown as
  // well. Skipped items are added to a count or stand alone when nothing failed, and ownSend
  // changes the verb from 转发 to 发送.
  const struct {
    ForwardOutcome outcome;
    QString sentence;
  } cases[] = {
      {{.failed = 0, .sends = 4, .skipped = 1}, "1 项不能转发，已跳过"},
      {{.failed = 0, .sends = 2, .ownSend = true}, "已发送"},
      {{.failed = 0, .sends = 2}, "已转发"},
      {{.failed = 0, .sends = 2, .noAuth = 1}, "已转发，网址没带上登录凭证"},
      {{.failed = 1, .sends = 2, .lastError = "x"}, "1 个发送失败"},
      {{.failed = 2, .sends = 2}, "2 个发送失败"},
      {{.failed = 1, .sends = 2, .skipped = 3}, "1 个发送失败，3 项不能转发已跳过"},
      {{.failed = 2, .sends = 2, .lastError = "断网"}, "转发失败：断网"},
      {{.failed = 2, .sends = 2, .ownSend = true, .lastError = "断网"}, "发送失败：断网"},
  };
  for (const auto& c : cases) EXPECT_EQ(forwardSentence(c.outcome), c.sentence) << c.sentence.toStdString();
}

}  // namespace
}  // namespace velaro::app::testing
