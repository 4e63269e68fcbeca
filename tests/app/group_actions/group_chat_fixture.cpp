/*
 * Sets up a group chat of three members with real group state, so that tests of the chat's actions
 * run against keys and membership that belong together. The constructor creates the members, the
 * group and the account in that order, then the actions that use them. Messages from others enter
 * through the group state's receive path, while the account's own go through the actions and need
 * a scripted relay answer first. Time comes from the virtual clock, which a test moves by hand.
 */
#include "group_chat_fixture.h"

#include "app/services/messaging/group/mls_member.h"
#include "group_actions/mention_tokens.h"
#include "models/base64url.h"
#include "services/messaging/key_copies.h"

namespace velaro::app::testing {

GroupChatTest::GroupChatTest() {
  const std::int64_t now = clock_.nowSeconds();
  const MlsMember mine = newMlsMember("me", now);
  const MlsMember bob = newMlsMember("bob", now);
  const MlsMember carol = newMlsMember("carol", now);
  // Creating the group takes a key package from each member to be added, so Bob's and Carol's are
  // made first.
  const KeyPackageOut kpBob = await(groupKeyPackage({.dk_seed = bob.seed(), .identity = bob.identity()}));
  const KeyPackageOut kpCarol =
      await(groupKeyPackage({.dk_seed = carol.seed(), .identity = carol.identity()}));
  const GroupOut made = await(groupCreate({.dk_seed = mine.seed(),
                                           .identity = mine.identity(),
                                           .gid_raw = randomKey({}),
                                           .name = "team",
                                           .key_packages = {kpBob.key_package, kpCarol.key_package},
                                           .single = false}));
  // The new group's state still has a pending change. It is merged before the info is read, and
  // the merged state is the one the group keeps.
  const QByteArray mls = await(groupMergePending({.state = made.state}));
  const GroupInfo info = await(groupInfo({.state = mls}));

  identity_ = addIdentity("m1");
  // The account takes the keys of the first member, so the group's creator and the current account
  // are the same person. Other keys here would leave the account outside its own group.
  account_ = std::make_shared<models::SubAccount>(SubAccountKeys{.sid = mine.keys.sid,
                                                                 .uid = mine.keys.uid,
                                                                 .username = "me",
                                                                 .ik_pub = mine.keys.ik_pub,
                                                                 .ik_seed = mine.seed()},
                                                  *identity_);
  account_->setDevice(messaging::copyDeviceKeys(mine.device));
  identity_->subs.append(account_);
  state().setCurrent(account_);
  me_ = mine.keys.sid;
  bob_ = bob.keys.sid;
  carol_ = carol.keys.sid;

  group_ = std::make_shared<models::Group>(QString::fromLatin1(models::toBase64Url(info.gid_hash)), 0, mls);
  group_->applyInfo(info);
  group_->token = "token";
  state().groupState().addGroup(account_, group_);
  group_->names.insertOrAssign(bob_, "Bob");
  group_->names.insertOrAssign(carol_, "Carol");
  await(state().flush());
  // Comes last because the actions are given the account and the group, which must both be set up
  // by now.
  actions_ = makeActions();
}

GroupChatTest::~GroupChatTest() {
  actions_.reset();
  // Requests left hanging fail, so the state's work ends before it goes.
  for (auto& pending : http_.requests) {
    // An answer that is already set is left alone; a 503 ends the others, so no work stays
    // suspended on a request.
    if (!pending->answer.isDone()) pending->answer.set(HttpAnswer{503, "{}", {}});
  }
}

std::unique_ptr<GroupChatActions> GroupChatTest::makeActions(bool phone) {
  return std::make_unique<GroupChatActions>(
      GroupChatActions::Services{state(), ui_, sheets_, calls_, clock_, phone}, account_, group_);
}

void GroupChatTest::relayAccepts(int n) {
  // Each answer serves one request, so a test that sends several messages asks for as many answers
  // beforehand.
  for (int i = 0; i < n; ++i) http_.scripted.push_back(HttpAnswer{200, R"({"seq":1})", {}});
}

models::Message GroupChatTest::receive(const QString& from, const QString& text,
                                       std::function<void(models::Message::Fields&)> change) {
  // The counter fills the last twelve digits of the id, so the first message ends in 000000000001
  // and the next in 000000000002. The ids stay distinct and sort in the order of receipt.
  ++received_;
  models::Message::Fields fields{
      .id = QStringLiteral("01890000-0000-7000-8000-%1").arg(received_, 12, 10, QLatin1Char('0')),
      .at = models::timeFromMilliseconds(clock_.nowMs()),
      .text = text,
      .from = from};
  // The change runs after the defaults are filled in, so it can replace any of them, the text
  // included.
  if (change) change(fields);
  await(state().groupState().receiveGroupMessage(account_, group_, models::Message(std::move(fields))));
  return group_->messages().last();
}

models::Message GroupChatTest::sent(const QString& text) {
  relayAccepts();
  EXPECT_EQ(await(actions_->sendText(text)), std::nullopt);
  return group_->messages().last();
}

void GroupChatTest::makeAdmin(const QString& sid, bool admin) {
  for (GroupMember& member : group_->members) {
    if (member.sid == sid) member.admin = admin;
  }
}

models::Message GroupChatTest::talkOfThree() {
  receive(bob_, "大家好，周六的活动定在上午十点 🎉");
  // The clock moves one minute between messages, so the three are sent at 0, 60 and 120 seconds
  // and keep a clear order.
  clock_.advance(60'000);
  const models::Message carol = receive(carol_, "收到！我带相机 📷", [this](models::Message::Fields& fields) {
    // This replaces the text passed above. The token in the text and the entry in mentions name
    // the same member, so the two agree.
    fields.text = mentionToken(bob_) + " 收到！我带相机 📷";
    fields.mentions = {bob_};
  });
  clock_.advance(60'000);
  sent("好的，我来订场地");
  group_->applyPin(carol.id(), models::PinMark{.on = true, .ts = clock_.nowMs(), .op = "op-1", .by = bob_});
  return carol;
}

}  // namespace velaro::app::testing
