/*
 * Checks the group actions that need more than a menu entry: pinning, recalling, opening a
 * PIN-sealed message, the media viewer and group calls. The tests queue answers for dialogs, PIN
 * sheets and the relay, run the action, then look at the messages the group now holds and at the
 * notices shown. Counting requests tells actions that stay on this device from those sent out. The
 * viewer and the call service are set by the tests that use them, before the action is run.
 */
#include <gtest/gtest.h>

#include "app/chat_actions/recording_viewer.h"
#include "app/support/scripted_call_service.h"
#include "bindings/messaging.h"
#include "group_chat_fixture.h"
#include "l10n/localisation.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using Fields = models::Message::Fields;

// An error answer from the relay, used to make a send fail after the user has already agreed to
// it.
HttpAnswer refused() {
  return HttpAnswer{403, R"({"error":{"code":"forbidden","message":"forbidden"}})", {}};
}

// A group call service whose running call the test sets.
class ScriptedGroupCall final : public testing::IdleGroupCallService {
 public:
  // Read anew at each call, so a test can start or end the call after the service has been handed
  // over.
  std::optional<calls::GroupCallInfo> call() const override { return status; }
  std::optional<calls::GroupCallInfo> status;
};

MediaInfo picture(int n) {
  MediaInfo media;
  media.kind = "image";
  media.url = QStringLiteral("https://relay.test/o/%1").arg(n);
  media.mime = "image/jpeg";
  return media;
}

class GroupMessageActionsTest : public GroupChatTest {
 protected:
  qsizetype posts() const { return static_cast<qsizetype>(http_.requests.size()); }
  // Seals the text with the real binding, so that 1234 does open it. The argument is the number of
  // wrong tries already counted, which lets a test begin near the limit.
  models::Message sealedFromBob(std::int64_t fails) {
    const AppArgs<wire::api::SealPin> args{
        .text = "secret", .media = std::nullopt, .pin = "1234", .hint = "hint"};
    const QByteArray sealed = await(sealPin(args));
    return receive(bob_, QString(), [&](Fields& f) {
      f.sealed = sealed;
      f.pinHint = "hint";
      f.pinFails = fails;
    });
  }
  // Put straight into the group without a send, so it adds nothing to posts(). It takes its time
  // from the test's clock, which decides how long it can be recalled, and its id from n, so n must
  // differ within a test.
  models::Message myPicture(int n) {
    group_->messages().append(models::Message(Fields{.id = QStringLiteral("mine-%1").arg(n),
                                                   .out = true,
                                                   .at = models::timeFromMilliseconds(clock_.nowMs()),
                                                   .media = picture(n)}));
    return group_->messages().last();
  }
  // Adds an account with the member's sid to my identity, which makes that member one of this
  // device's own accounts.
  void localAccountFor(const QString& sid) {
    identity_->subs.append(std::make_shared<models::SubAccount>(
        SubAccountKeys{.sid = sid, .uid = sid, .username = sid, .ik_pub = QByteArray(32, 3), .ik_seed = {}},
        *identity_));
  }
  ScriptedGroupCall& withGroupCalls() {
    auto service = std::make_unique<ScriptedGroupCall>();
    // The reference is taken before the move. The object stays where it is, so the reference holds
    // for as long as the state keeps this service.
    ScriptedGroupCall& held = *service;
    state().setGroupCalls(std::move(service));
    return held;
  }

  RecordingViewer viewer_;
};

TEST_F(GroupMessageActionsTest, OnlyAdminsPinAndAPinnedMessageIsUnpinnedFromItsMenu) {
  const models::Message message = receive(bob_, "news");
  makeAdmin(me_, false);
  await(actions_->runMessageAction(message, "pin"));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"操作失败：只有管理员可以置顶"});
  EXPECT_EQ(posts(), 0);

  makeAdmin(me_, true);
  relayAccepts(2);
  await(actions_->runMessageAction(message, "pin"));
  EXPECT_TRUE(group_->isPinned(message.id()));
  // The same action toggles: on a pinned message it unpins. The clock moves on so that the unpin
  // is later than the pin.
  clock_.advance(1);
  await(actions_->runMessageAction(message, "pin"));
  EXPECT_FALSE(group_->isPinned(message.id()));
  EXPECT_EQ(ui_.snacks.size(), 1);
}

TEST_F(GroupMessageActionsTest, ARecallIsConfirmedFirstAndAFailureShowsItsReason) {
  const models::Message mine = sent("oops");
  // Sending the text was itself a post, so later counts are compared with this number, not with
  // zero.
  const qsizetype before = posts();
  // One answer for each try: dismissed, agreed but refused by the relay, agreed and accepted.
  ui_.confirmAnswers = {std::nullopt, true, true};
  await(actions_->runMessageAction(mine, "recall"));
  EXPECT_EQ(posts(), before) << "dismissed: nothing goes out";
  ASSERT_EQ(ui_.confirms.size(), 1);
  EXPECT_EQ(ui_.confirms[0].content, "撤回这条消息？");
  EXPECT_EQ(ui_.confirms[0].confirmLabel, "撤回");

  http_.scripted.push_back(refused());
  await(actions_->runMessageAction(mine, "recall"));
  ASSERT_EQ(ui_.snacks.size(), 1);
  EXPECT_TRUE(ui_.snackTexts()[0].startsWith("撤回失败："));
  // After a refusal the message stays as it was, so the recall can be tried again.
  EXPECT_FALSE(group_->messages().last().recalled());

  relayAccepts();
  await(actions_->runMessageAction(mine, "recall"));
  EXPECT_TRUE(group_->messages().last().recalled());
  EXPECT_EQ(ui_.snacks.size(), 1);
}

TEST_F(GroupMessageActionsTest, WrongPinsCountDownAndTheFifthDeletesTheMessage) {
  // Five tries in all and 3 used, so the sheet opens with 2 left. The wrong 0000 makes it 4 used,
  // and the notice says 1 is left.
  const models::Message sealed = sealedFromBob(3);
  sheets_.pinAnswers = {"0000", std::nullopt, "9999"};
  await(actions_->openPin(sealed));
  ASSERT_EQ(sheets_.pinEntries.size(), 1);
  EXPECT_EQ(sheets_.pinEntries[0].hint, "hint");
  EXPECT_EQ(sheets_.pinEntries[0].triesLeft, 2);
  EXPECT_FALSE(sheets_.pinEntries[0].mine);
  await(actions_->openPin(group_->messages().last()));  // dismissed: nothing tried
  ASSERT_EQ(group_->messages().last().pinFails(), 4);
  EXPECT_EQ(sheets_.pinEntries[1].triesLeft, 1);

  // The message is taken from the group again, as that one carries the new count. 9999 is the
  // fifth wrong try and deletes it.
  await(actions_->openPin(group_->messages().last()));
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"PIN 码不对，还可以试 1 次", "连续输错 5 次，这条消息已删除"}));
  EXPECT_TRUE(group_->messages().isEmpty());
}

TEST_F(GroupMessageActionsTest, TheRightPinOpensTheMessageForCopying) {
  const models::Message sealed = sealedFromBob(0);
  EXPECT_FALSE(actions_->messageOptions(sealed).has("copy"));
  sheets_.pinAnswers = {"1234"};
  await(actions_->openPin(sealed));
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_TRUE(actions_->messageOptions(sealed).has("copy"));
  EXPECT_FALSE(actions_->messageOptions(sealed).has("pin")) << "a sealed message is never pinned";
}

TEST_F(GroupMessageActionsTest, TheViewerLeavesOutBlockedMembersAndRepliesOnlyInAUsableGroup) {
  actions_->viewer = &viewer_;
  const models::Message mine = myPicture(1);
  const models::Message bobs = receive(bob_, QString(), [](Fields& f) { f.media = picture(2); });
  const models::Message carols = receive(carol_, QString(), [](Fields& f) { f.media = picture(3); });
  state().block(account_, carol_, "Carol");
  await(actions_->openMedia(bobs));
  ASSERT_TRUE(viewer_.shown);
  // Carol's picture arrived before she was blocked and is still left out. The others keep the
  // group's order, so Bob's, the one opened, is at index 1.
  EXPECT_EQ(viewer_.shownIds(), (QList<QString>{mine.id(), bobs.id()}));
  EXPECT_EQ(viewer_.shown->initial, 1);
  EXPECT_EQ(viewer_.shown->entries[0].sender, "你");
  EXPECT_EQ(viewer_.shown->entries[1].sender, "Bob");
  ASSERT_TRUE(viewer_.shown->actions.reply);
  await(viewer_.shown->actions.reply(bobs));
  ASSERT_TRUE(actions_->replying());

  group_->status = models::GroupStatus::removed;
  // Opened anew, because the viewer's actions are put together when it opens. Here reply is an
  // empty function, while forward is still set.
  await(actions_->openMedia(bobs));
  EXPECT_FALSE(viewer_.shown->actions.reply);
  EXPECT_TRUE(viewer_.shown->actions.forward);
}

// Recall needs both a usable group and a message less than a day old; 86'401'000 ms is a day and
// one second.
TEST_F(GroupMessageActionsTest, TheViewersDeleteOffersRecallOnlyWhileAllowed) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    QList<QString> offered;
  };
  const std::vector<Case> cases{
      {"a fresh picture of mine", [] {}, {"撤回", "删除（仅本机）"}},
      {"one over a day old", [&] { clock_.advance(86'401'000); }, {"删除（仅本机）"}},
      {"in a group I left", [&] { group_->status = models::GroupStatus::left; }, {"删除（仅本机）"}},
  };
  actions_->viewer = &viewer_;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    group_->status = models::GroupStatus::active;
    // Made after the status is reset and before the case's change, so each picture starts out
    // fresh even though the clock was moved in an earlier round.
    const models::Message mine = myPicture(++n);
    c.setUp();
    ui_.menus.clear();
    // The answer is an index into the menu: 1 where recall comes first, 0 where delete stands
    // alone.
    ui_.menuAnswers = {static_cast<int>(c.offered.size()) - 1};  // the last entry: delete
    await(actions_->openMedia(mine));
    ASSERT_TRUE(viewer_.shown);
    await(viewer_.shown->actions.remove(mine, QPointF(1, 2)));
    ASSERT_EQ(ui_.menus.size(), 1);
    EXPECT_EQ(ui_.menus[0].first, QPointF(1, 2));
    QList<QString> offered;
    for (const MenuEntry& entry : ui_.menus[0].second) offered.append(entry.label);
    EXPECT_EQ(offered, c.offered);
    EXPECT_FALSE(
        std::ranges::any_of(group_->messages(), [&](const models::Message& m) { return m.id() == mine.id(); }));
  }
  EXPECT_EQ(posts(), 0);
}

TEST_F(GroupMessageActionsTest, CallingTheGroupChecksTheServiceTheCallAndWhoCanBeCalled) {
  // The checks come in turn: a service, no running call, a network, then someone to call. Each
  // step below clears one obstacle and meets the next.
  state().setGroupCalls(nullptr);
  await(actions_->pickAndCall(true));
  ASSERT_FALSE(ui_.snacks.isEmpty());
  EXPECT_EQ(ui_.snackTexts().last(), "群通话即将上线");
  actions_->joinCall();
  EXPECT_TRUE(calls_.joined.isEmpty());

  ScriptedGroupCall& service = withGroupCalls();
  service.status = calls::GroupCallInfo{.callId = "call-1"};
  await(actions_->pickAndCall(false));
  actions_->joinCall();
  // Picking and joining each give the same notice, so the last two are compared.
  EXPECT_EQ(ui_.snackTexts().mid(ui_.snacks.size() - 2),
            (QList<QString>{"已有通话在进行", "已有通话在进行"}));
  EXPECT_TRUE(calls_.offered.isEmpty());

  service.status.reset();
  calls_.online = false;
  const qsizetype shown = ui_.snacks.size();
  await(actions_->pickAndCall(false));
  EXPECT_TRUE(calls_.offered.isEmpty());
  EXPECT_EQ(ui_.snacks.size(), shown) << "the network check tells on its own";

  calls_.online = true;
  localAccountFor(carol_);
  calls_.pickAnswer = QList<QString>{bob_};
  await(actions_->pickAndCall(true));
  EXPECT_EQ(calls_.offered, QList<QList<QString>>{{bob_}}) << "another account of this device is not called";
  EXPECT_EQ(calls_.offeredNames, QList<QString>{"Bob"});
  EXPECT_TRUE(calls_.pickedVideo);
  EXPECT_EQ(calls_.started, (QList<std::pair<QList<QString>, bool>>{{{bob_}, true}}));

  // Now Bob is an account of this device too, and nobody remains to be offered.
  localAccountFor(bob_);
  await(actions_->pickAndCall(true));
  EXPECT_EQ(ui_.snackTexts().last(), "群里没有可以呼叫的成员");

  // The service is there and no call is running on this device, so joining goes through with the
  // group's gid.
  actions_->joinCall();
  EXPECT_EQ(calls_.joined, QList<QString>{group_->gid});
}

}  // namespace
}  // namespace velaro::app::testing
