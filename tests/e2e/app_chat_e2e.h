#pragma once

#include <QString>
#include <functional>

#include "app_state_e2e.h"
#include "bindings/account.h"
#include "invites/invite_link.h"
#include "services/messaging/messenger.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

// Two or more people, each on a side of their own, who become friends
// through an invite and write to each other through the real relay.
namespace velaro::app::testing {

using velaro::testing::await;

class AppChatE2E : public AppStateE2E {
 protected:
  using AppStateE2E::AppStateE2E;

  struct Person {
    Side* side = nullptr;
    AccountPtr account;
    AppState& state() const { return **side; }
    const QString& sid() const { return account->sid(); }
  };

  // A side with a new identity and one registered sub-account, on line.
  Person online(const QString& name, std::function<AppServices()> services = {}) {
    Side& side = newSide(name, std::move(services));
    const MasterPtr identity = await(side->addMaster(generateMnemonic(), name));
    const AppState::AddSubResult added = await(side->addSubAccount(identity, {}, name, {}));
    const QString identityId = identity->id;
    EXPECT_TRUE(waitFor([&] { return side->messenger()->isConnected(identityId); })) << name.toStdString();
    return {&side, added.account};
  }

  // The inviter's link, read and confirmed by the other, who asks; the
  // inviter accepts; both end holding keybooks of each other.
  void befriend(Person& inviter, Person& requester) {
    const QString text = inviter.state().createInvite(inviter.account, std::chrono::hours(24)).toUri();
    const std::optional<invites::InviteLink> link = invites::InviteLink::tryParse(text);
    ASSERT_TRUE(link);
    const std::optional<QString> confirmed = await(requester.state().verifyInvite(*link));
    await(requester.state().sendFriendRequest(requester.account, *link, "hello", confirmed, confirmed.has_value()));
    ASSERT_TRUE(waitFor([&] { return !inviter.account->requests.isEmpty(); }));
    await(inviter.state().acceptRequest(inviter.account, inviter.account->requests.first()));
    ASSERT_TRUE(waitFor([&] {
      const FriendPtr one = friendOf(inviter, requester.sid());
      const FriendPtr other = friendOf(requester, inviter.sid());
      return one && other && !one->peerBooks.isEmpty() && !other->peerBooks.isEmpty();
    }));
  }

  static FriendPtr friendOf(const Person& person, const QString& sid) {
    for (const FriendPtr& contact : person.account->friends) {
      if (contact->sid == sid) return contact;
    }
    return nullptr;
  }

  static ConversationPtr chatOf(const Person& person, const QString& sid) {
    for (const ConversationPtr& conversation : person.account->conversations) {
      if (conversation->peer->sid == sid) return conversation;
    }
    return nullptr;
  }

  static const models::Message* find(const Person& person, const QString& sid, const QString& id) {
    const ConversationPtr chat = chatOf(person, sid);
    if (!chat) return nullptr;
    for (const models::Message& message : chat->messages()) {
      if (message.id() == id) return &message;
    }
    return nullptr;
  }

  // Waits until the message is in the other's chat and satisfies the test.
  static bool arrives(const Person& person, const QString& from, const QString& id,
                      const std::function<bool(const models::Message&)>& test = {}) {
    return waitFor([&] {
      const models::Message* message = find(person, from, id);
      return message && (!test || test(*message));
    });
  }

  // The id of the last message of the chat; empty without one.
  static QString lastId(const Person& person, const QString& sid) {
    const ConversationPtr chat = chatOf(person, sid);
    return chat && !chat->messages().isEmpty() ? chat->messages().last().id() : QString();
  }

  // Sends a text and gives its id; the send must succeed.
  QString say(Person& from, const Person& to, const QString& text, TextSendOptions options = {}) {
    from.state().clearLastError();
    await(from.state().sendText(from.account, friendOf(from, to.sid()), text, std::move(options)));
    EXPECT_EQ(from.state().lastError(), std::nullopt) << text.toStdString();
    return lastId(from, to.sid());
  }
};

}  // namespace velaro::app::testing
