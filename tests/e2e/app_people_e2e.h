#pragma once

#include <QString>
#include <functional>

#include "app_state_e2e.h"
#include "state/conversations/send_options.h"

// People on application states of their own: a new identity with one
// registered sub-account each, befriended by invite link, and the look-ups
// the conversation tests share.
namespace velaro::app::testing {

class AppPeopleE2E : public AppStateE2E {
 protected:
  using AppStateE2E::AppStateE2E;

  struct Person {
    Side* side = nullptr;
    AccountPtr account;
    AppState& state() const { return **side; }
    const QString& sid() const { return account->sid(); }
  };

  // A side with a new identity and one registered sub-account, on line.
  Person online(const QString& name);
  // The inviter's link, read and confirmed by the other, who asks; the
  // inviter accepts; both end holding keybooks of each other.
  void befriend(Person& inviter, Person& requester);

  static FriendPtr friendOf(const Person& person, const QString& sid);
  static ConversationPtr chatOf(const Person& person, const QString& sid);
  static const models::Message* find(const Person& person, const QString& sid, const QString& id);
  // Waits until the message is in the other's chat and satisfies the test.
  static bool arrives(const Person& person, const QString& from, const QString& id,
                      const std::function<bool(const models::Message&)>& test = {});
  // The id of the last message of the chat; empty without one.
  static QString lastId(const Person& person, const QString& sid);
  // Sends a text and gives its id; the send must succeed.
  QString say(Person& from, const Person& to, const QString& text, TextSendOptions options = {});
};

}  // namespace velaro::app::testing
