/*
 * Takes application states through sign-up, befriending and texting, then watches what reaches
 * them. A person comes from online and must go through befriend before say has a friend entry to
 * send to. The look-ups search the account's live lists by the other person's sid and give null or
 * an empty string when nothing matches, so a wait can poll them while items are still on their
 * way.
 */
#include "app_people_e2e.h"

#include "bindings/account.h"
#include "invites/invite_link.h"
#include "services/messaging/messenger.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

namespace velaro::app::testing {

using velaro::testing::await;

AppPeopleE2E::Person AppPeopleE2E::online(const QString& name) {
  Side& side = newSide(name);
  const MasterPtr identity = await(side->addMaster(generateMnemonic(), name));
  const AppState::AddSubResult added = await(side->addSubAccount(identity, {}, name, {}));
  const QString identityId = identity->id;
  // An ASSERT cannot be used in a function that returns a value, so a missed connection is
  // recorded here and the person is returned all the same.
  EXPECT_TRUE(waitFor([&] { return side->messenger->isConnected(identityId); })) << name.toStdString();
  return {&side, added.account};
}

void AppPeopleE2E::befriend(Person& inviter, Person& requester) {
  // The link passes through its text form, so writing and parsing it are exercised too.
  const QString text = inviter.state().createInvite(inviter.account, std::chrono::hours(24)).toUri();
  const std::optional<invites::InviteLink> link = invites::InviteLink::tryParse(text);
  // A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
  // failure.
  ASSERT_TRUE(link);
  const std::optional<QString> confirmed = await(requester.state().verifyInvite(*link));
  await(requester.state().sendFriendRequest(requester.account, *link, "hello", confirmed, confirmed.has_value()));
  ASSERT_TRUE(waitFor([&] { return !inviter.account->requests.isEmpty(); }));
  await(inviter.state().acceptRequest(inviter.account, inviter.account->requests.first()));
  // Either entry may still be null on an early poll, hence the null checks before peerBooks is
  // read.
  ASSERT_TRUE(waitFor([&] {
    const FriendPtr one = friendOf(inviter, requester.sid());
    const FriendPtr other = friendOf(requester, inviter.sid());
    return one && other && !one->peerBooks.isEmpty() && !other->peerBooks.isEmpty();
  }));
}

FriendPtr AppPeopleE2E::friendOf(const Person& person, const QString& sid) {
  for (const FriendPtr& contact : person.account->friends) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

ConversationPtr AppPeopleE2E::chatOf(const Person& person, const QString& sid) {
  for (const ConversationPtr& conversation : person.account->conversations) {
    if (conversation->peer->sid == sid) return conversation;
  }
  return nullptr;
}

// The pointer refers to an element of the chat's own list, so use it before that list can change.
const models::Message* AppPeopleE2E::find(const Person& person, const QString& sid, const QString& id) {
  const ConversationPtr chat = chatOf(person, sid);
  if (!chat) return nullptr;
  for (const models::Message& message : chat->messages) {
    if (message.id() == id) return &message;
  }
  return nullptr;
}

bool AppPeopleE2E::arrives(const Person& person, const QString& from, const QString& id,
                           const std::function<bool(const models::Message&)>& test) {
  return waitFor([&] {
    const models::Message* message = find(person, from, id);
    // An empty test accepts the message as soon as it is there; otherwise the test runs again on
    // each poll until it holds.
    return message && (!test || test(*message));
  });
}

QString AppPeopleE2E::lastId(const Person& person, const QString& sid) {
  const ConversationPtr chat = chatOf(person, sid);
  return chat && !chat->messages.isEmpty() ? chat->messages.last().id() : QString();
}

QString AppPeopleE2E::say(Person& from, const Person& to, const QString& text, TextSendOptions options) {
  // Cleared first, so that an error left by an earlier action is not blamed on this send.
  from.state().lastError.reset();
  await(from.state().sendText(from.account, friendOf(from, to.sid()), text, std::move(options)));
  EXPECT_EQ(from.state().lastError, std::nullopt) << text.toStdString();
  return lastId(from, to.sid());
}

}  // namespace velaro::app::testing
