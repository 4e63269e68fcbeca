/*
 * Runs group messaging end to end: alice is the admin who invites bob and carol, and the tests
 * compare what each state holds after every step. The crew helper from the base class makes the
 * group, post sends and hands back the message id, and arrives looks that same id up in the
 * others' groups. Sends are awaited, but their effect on other people is polled through until,
 * which advances the shared virtual clock. After a stop and start, a person's account has to be
 * fetched again before the helpers are used.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app_group_e2e.h"
#include "services/messaging/group/group_messenger.h"
#include "state/conversations/link_lists.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

// Three application states run a group through the real relay: made by
// invitation, messages every way, a rename voted through by the admins, a
// member who restarts and catches up, and a departure that ends the group.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::GroupStatus;
using models::Message;
using velaro::testing::await;

// Adds lookup by message id to the group fixture. A message keeps one id across the sender's and
// the receivers' copies, and the tests below rest on that.
class AppGroupTest : public AppGroupE2E {
 protected:
  // Null both when the person does not have the group and when the message is not in it. The tests
  // dereference the result directly, so they first wait with arrives, or use the id of a message
  // the person posted.
  static const Message* inGroup(const Person& person, const QString& gid, const QString& id) {
    const GroupPtr group = groupOf(person, gid);
    if (!group) return nullptr;
    for (const Message& message : group->messages()) {
      if (message.id() == id) return &message;
    }
    return nullptr;
  }

  // Sends a text; the send must succeed. The id of the sender's copy.
  static QString post(Person& from, const QString& gid, const QString& text, GroupTextOptions options = {}) {
    // An error left from an earlier step would otherwise fail the check after this send.
    from.state().clearLastError();
    await(from.state().groupState().sendGroupText(from.account, groupOf(from, gid), text, std::move(options)));
    EXPECT_EQ(from.state().lastError(), std::nullopt) << text.toStdString();
    // Takes the newest message as the one just sent, so it has to be read before anything else is
    // added to the sender's group.
    return groupOf(from, gid)->messages().last().id();
  }

  // True once all the people hold the message at the same moment; false when the steps of until
  // run out first.
  bool arrives(const std::vector<Person*>& people, const QString& gid, const QString& id) {
    return until([&] {
      return std::ranges::all_of(people, [&](const Person* person) { return inGroup(*person, gid, id) != nullptr; });
    });
  }
};

TEST_F(AppGroupTest, ThreeStatesRunAGroupFromInvitationToItsEnd) {
  Person alice = online("alice");
  Person bob = online("bob");
  Person carol = online("carol");
  const QString gid = crew(alice, {&bob, &carol});
  ASSERT_FALSE(gid.isEmpty());
  std::vector<Person*> everyone{&alice, &bob, &carol};
  EXPECT_TRUE(alice.state().groupState().isGroupAdmin(*alice.account, *groupOf(alice, gid)));

  // Both ways; mentions keep members only, each once.
  const QString hello =
      post(alice, gid, "hello crew", {.mentions = {bob.sid(), QStringLiteral("S-nobody"), bob.sid()}});
  // Three mentions go in: bob, a SID outside the group, and bob again. One is left, in the
  // sender's copy as well as in the one bob receives.
  const QList<QString> onlyBob{bob.sid()};
  EXPECT_EQ(inGroup(alice, gid, hello)->mentions(), onlyBob);
  ASSERT_TRUE(arrives({&bob, &carol}, gid, hello));
  EXPECT_EQ(inGroup(bob, gid, hello)->text(), "hello crew");
  EXPECT_EQ(inGroup(bob, gid, hello)->from(), alice.sid());
  EXPECT_EQ(inGroup(bob, gid, hello)->mentions(), onlyBob);
  // Counted once its log line is written.
  EXPECT_TRUE(until([&] { return groupOf(bob, gid)->unread == 1; }));
  const QString reply = post(bob, gid, "hi alice", {.replyTo = hello});
  ASSERT_TRUE(arrives({&alice, &carol}, gid, reply));
  EXPECT_EQ(inGroup(carol, gid, reply)->reply(), hello);
  EXPECT_EQ(alice.state().groupState().memberName(alice.account, groupOf(alice, gid), bob.sid()), "bob");

  // Marks, a file and a recall: every member ends with the same.
  await(alice.state().groupState().pinGroupMessage(alice.account, groupOf(alice, gid), *inGroup(alice, gid, reply), true));
  await(bob.state().groupState().reactToGroupMessage(bob.account, groupOf(bob, gid), *inGroup(bob, gid, hello), "👍", true));
  const models::Thread::ReactionList thumbs{{"👍", {bob.sid()}}};
  // The pin comes from alice and the reaction from bob, so the two may land in either order; one
  // condition waits for both in all three groups, the givers' own included.
  ASSERT_TRUE(until([&] {
    return std::ranges::all_of(everyone, [&](const Person* person) {
      const GroupPtr group = groupOf(*person, gid);
      return group->isPinned(reply) && group->reactionsOf(hello) == thumbs;
    });
  }));
  // The file does not go through post, so the error is cleared and checked by hand here.
  carol.state().clearLastError();
  await(carol.state().groupState().sendGroupFile(carol.account, groupOf(carol, gid), "the minutes", "text/plain", "minutes.txt"));
  EXPECT_EQ(carol.state().lastError(), std::nullopt);
  const QString file = groupOf(carol, gid)->messages().last().id();
  ASSERT_TRUE(arrives({&alice, &bob}, gid, file));
  ASSERT_TRUE(inGroup(bob, gid, file)->media().has_value());
  EXPECT_EQ(inGroup(bob, gid, file)->media()->name, "minutes.txt");
  // An authorised link: each other member gets a token of its own; passed
  // on with a grant, it reaches only the members the grant names.
  const models::LinkAuthDraft draftAuth{.root = "root-token", .life = std::chrono::hours(1), .cb = {}, .ext = "x"};
  const QString link = post(alice, gid, "https://example.org/doc", {.link = true, .linkAuth = draftAuth});
  ASSERT_TRUE(arrives({&bob, &carol}, gid, link));
  const std::optional<LinkAuthInfo> bobAuth = inGroup(bob, gid, link)->linkAuth();
  ASSERT_TRUE(bobAuth.has_value());
  // The token is computed again from the root, the reader's SID and the expiry that arrived with
  // the link, so the test needs no expiry time of its own.
  EXPECT_EQ(bobAuth->token, linkGenToken("root-token", bob.sid(), bobAuth->exp));
  EXPECT_EQ(bobAuth->ext, "x");
  ASSERT_TRUE(inGroup(carol, gid, link)->linkAuth().has_value());
  // Using bob's expiry for carol's token also shows that both copies were given the same expiry;
  // the SID is what sets the two tokens apart.
  EXPECT_EQ(inGroup(carol, gid, link)->linkAuth()->token, linkGenToken("root-token", carol.sid(), bobAuth->exp));
  EXPECT_FALSE(inGroup(alice, gid, link)->linkAuth().has_value()) << "the sender's copy carries none";
  EXPECT_TRUE(alice.account->linkRootTokens.contains("root-token"));
  // A fixed value chosen by the test, so finding it in carol's copy shows that the token came from
  // the grant and was not derived from a root.
  const QByteArray carolsToken(32, 'c');
  // Only carol is named. Alice therefore still receives the message as a link, but without
  // authorisation.
  const GroupLinkGrant grant{.auth = *bobAuth, .tokens = {{carol.sid(), carolsToken}}};
  const QString passedOn = post(bob, gid, "https://example.org/doc", {.granted = grant, .link = true});
  ASSERT_TRUE(arrives({&alice, &carol}, gid, passedOn));
  ASSERT_TRUE(inGroup(carol, gid, passedOn)->linkAuth().has_value());
  EXPECT_EQ(inGroup(carol, gid, passedOn)->linkAuth()->token, carolsToken);
  EXPECT_FALSE(inGroup(alice, gid, passedOn)->linkAuth().has_value());
  EXPECT_TRUE(inGroup(alice, gid, passedOn)->link());

  const QString oops = post(alice, gid, "oops");
  ASSERT_TRUE(arrives({&bob, &carol}, gid, oops));
  await(alice.state().groupState().recallGroupMessage(alice.account, groupOf(alice, gid), *inGroup(alice, gid, oops)));
  ASSERT_TRUE(until([&] {
    // A recall marks the message and leaves it in the list; the lookup would return null here if
    // it were taken out.
    return std::ranges::all_of(everyone, [&](const Person* person) { return inGroup(*person, gid, oops)->recalled(); });
  }));

  // A rename passes with the approvals of all three admins.
  const models::GroupProposal rename = await(alice.state().groupState().proposeRename(alice.account, groupOf(alice, gid), "new crew"));
  for (Person* voter : {&bob, &carol}) {
    const GroupPtr group = groupOf(*voter, gid);
    ASSERT_TRUE(until([&] {
      const models::GroupProposal* seen = group->proposals.find(rename.id);
      // Proposing already counts as alice's approval. Bob waits to see 1, and carol waits for 2,
      // alice's and bob's, so the votes are cast one after the other. The pointer is null until
      // the proposal has reached the voter.
      return seen && seen->approvals.size() >= (voter == &bob ? 1 : 2);
    })) << voter->side->name.toStdString();
    await(voter->state().groupState().vote(voter->account, group, *group->proposals.find(rename.id), true));
  }
  ASSERT_TRUE(until([&] {
    return std::ranges::all_of(everyone, [&](const Person* person) { return groupOf(*person, gid)->name == "new crew"; });
  }));
  // Carol goes offline next, so all three first have to agree on members and epoch.
  ASSERT_TRUE(inOneEpoch(everyone, gid));

  // Carol is away while two messages go out, and catches up after her restart.
  stop(*carol.side);
  const QString first = post(alice, gid, "while you were out");
  const QString second = post(bob, gid, "and this");
  start(*carol.side);
  // The helpers read groups through person.account, so it must point into the restarted state
  // before the next lookup.
  carol.account = (*carol.side)->masters().first()->subs.first();
  ASSERT_TRUE(arrives({&carol}, gid, first));
  ASSERT_TRUE(arrives({&carol}, gid, second));
  EXPECT_NE(inGroup(carol, gid, hello), nullptr) << "the history from before the restart is kept";
  EXPECT_EQ(groupOf(carol, gid)->name, "new crew");
  const QString back = post(carol, gid, "back again");
  ASSERT_TRUE(arrives({&alice, &bob}, gid, back));

  // Carol leaves; two are too few, so the group ends for the others, who
  // keep its history.
  EXPECT_TRUE(GroupState::leaveWouldDissolve(*groupOf(carol, gid)));
  await(carol.state().groupState().leaveGroup(carol.account, groupOf(carol, gid)));
  // The leaver and those left behind end in different states, and the group stays in all three
  // accounts, which is why it can still be looked up here.
  ASSERT_TRUE(until([&] {
    return groupOf(carol, gid)->status == GroupStatus::left && groupOf(alice, gid)->status == GroupStatus::dissolved &&
           groupOf(bob, gid)->status == GroupStatus::dissolved;
  }));
  EXPECT_NE(inGroup(alice, gid, back), nullptr);

  // A group that has ended is removed without the relay and stays removed.
  await(alice.state().groupState().removeGroupConversation(alice.account, groupOf(alice, gid)));
  EXPECT_EQ(groupOf(alice, gid), nullptr);
  // Lets the group messenger finish its queued work before the restart.
  until([&] { return (*alice.side)->groupMessenger().idle(); });
  restart(*alice.side);
  alice.account = (*alice.side)->masters().first()->subs.first();
  // Looked up before the wait for resumed() below, so the removal has to hold from what the device
  // itself kept.
  EXPECT_EQ(groupOf(alice, gid), nullptr);
  EXPECT_TRUE(until([&] { return (*alice.side)->resumed(); }));
}

// A group text written, and a reaction and a pin given, while the relay is
// down are shown at once and wait; after the sender's restart, with the
// relay back, each reaches the others once and the text stays one message
// in the sender's group.
TEST_F(AppGroupTest, AGroupTextAndCommandsGivenWhileTheRelayIsDownArriveOnceAfterARestart) {
  Person alice = online("alice");
  Person bob = online("bob");
  Person carol = online("carol");
  const QString gid = crew(alice, {&bob, &carol});
  ASSERT_FALSE(gid.isEmpty());
  // Sent while the relay is still up, so that everyone already has the message that the later
  // reaction and pin refer to.
  const QString pinned = post(alice, gid, "pinned while the relay was down");
  ASSERT_TRUE(arrives({&bob, &carol}, gid, pinned));

  relay_.stop();
  alice.state().clearLastError();
  await(alice.state().groupState().sendGroupText(alice.account, groupOf(alice, gid), "written while the relay was down"));
  const QString id = groupOf(alice, gid)->messages().last().id();
  // A copy, because inGroup points into the group's own messages and both commands below need the
  // same target.
  const Message target = *inGroup(alice, gid, pinned);
  await(alice.state().groupState().reactToGroupMessage(alice.account, groupOf(alice, gid), target, "👍", true));
  await(alice.state().groupState().pinGroupMessage(alice.account, groupOf(alice, gid), target, true));
  EXPECT_EQ(alice.state().lastError(), std::nullopt);
  // The text, the reaction and the pin make 3: despite the name, the list holds waiting commands
  // too.
  ASSERT_EQ(alice.state().unsentTexts(*alice.account).size(), 3);
  EXPECT_TRUE(groupOf(alice, gid)->isPinned(pinned));

  // Alice is stopped before the relay returns, so the running state has no chance to deliver. What
  // arrives later must come from what she stored and loaded again.
  stop(*alice.side);
  relay_.restart();
  start(*alice.side);
  alice.account = (*alice.side)->masters().first()->subs.first();
  ASSERT_TRUE(arrives({&bob, &carol}, gid, id));
  // The copies are counted after the queue has emptied, when nothing is left waiting to be sent
  // again.
  ASSERT_TRUE(until([&] { return alice.state().unsentTexts(*alice.account).isEmpty(); }));
  for (const Person* person : {&alice, &bob, &carol}) {
    EXPECT_EQ(std::ranges::count(groupOf(*person, gid)->messages(), id, &Message::id), 1)
        << person->side->name.toStdString();
    // The text's arrival says nothing about the two commands, so they are waited for separately,
    // on alice's side too.
    EXPECT_TRUE(until([&] {
      const GroupPtr group = groupOf(*person, gid);
      return group->isPinned(pinned) && group->reactionsOf(pinned).size() == 1;
    })) << person->side->name.toStdString();
  }
}

TEST_F(AppGroupTest, AForwardReachesAGroupAndAFriendWithTheSameBlob) {
  Person alice = online("alice");
  Person bob = online("bob");
  Person carol = online("carol");
  const QString gid = crew(alice, {&bob, &carol});
  ASSERT_FALSE(gid.isEmpty());

  // Bob's picture, received 1:1, goes on to the group and to carol.
  await(bob.state().sendFile(bob.account, friendOf(bob, alice.sid()), QByteArray(2'000, 'z'), "image/png", "z.png"));
  ASSERT_EQ(bob.state().lastError(), std::nullopt);
  const QString picture = lastId(bob, alice.sid());
  // Qualified because the group version of arrives in this fixture hides the 1:1 one of the base
  // class.
  ASSERT_TRUE(AppChatE2E::arrives(alice, bob.sid(), picture));
  const models::Message received = *find(alice, bob.sid(), picture);
  // Built by hand and stored in no chat: forwarding works from the message values it is given.
  const models::Message text(models::Message::Fields{.id = QStringLiteral("01890000-0000-7000-8000-000000000042"),
                                                     .out = true,
                                                     .text = "see below"});
  // Started without being awaited, so that until can advance the virtual clock while the forward
  // runs; the result is taken once it is done.
  const Pending<AppState::ForwardResult> forwarding = Pending<AppState::ForwardResult>::of(
      alice.state().forwardMessages(alice.account, {text, received}, {groupOf(alice, gid)},
                                    {friendOf(alice, carol.sid())}));
  ASSERT_TRUE(until([&] { return forwarding.isDone(); }));
  const AppState::ForwardResult result = await(forwarding.result());
  EXPECT_EQ(result.failed, 0) << alice.state().lastError().value_or("").toStdString();
  // Two messages to two places would be 4 deliveries, but sent has 2 entries.
  EXPECT_EQ(result.sent.size(), 2);

  // Leaves out system messages and those from other members. The group's order is kept, so the
  // text is expected at 0 and the picture at 1.
  const auto forwardedIn = [&](const Person& person) {
    QList<Message> got;
    if (const GroupPtr group = groupOf(person, gid)) {
      for (const Message& message : group->messages()) {
        if (!message.system() && message.from() == alice.sid()) got.append(message);
      }
    }
    return got;
  };
  for (Person* member : {&bob, &carol}) {
    ASSERT_TRUE(until([&] { return forwardedIn(*member).size() == 2; })) << member->side->name.toStdString();
    EXPECT_EQ(forwardedIn(*member)[0].text(), "see below");
    ASSERT_TRUE(forwardedIn(*member)[1].media());
    // The same url as in the message bob sent means that the forward points to the existing blob.
    EXPECT_EQ(forwardedIn(*member)[1].media()->url, received.media()->url);
  }
  ASSERT_TRUE(until([&] {
    // The chat may not exist yet on carol's side, so a null one counts as not arrived and is
    // polled again.
    const ConversationPtr chat = chatOf(carol, alice.sid());
    return chat && std::ranges::any_of(chat->messages(), [&](const Message& message) {
             return message.media() && message.media()->url == received.media()->url;
           });
  }));
}

}  // namespace
}  // namespace velaro::app::testing
