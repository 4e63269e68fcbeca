#pragma once

// The people of the tests whose programs call each other: named as people
// name themselves, with colour emoji (a flower, a flag, a skin tone, a
// joined family), Chinese and Arabic, which every page of a call, the chat
// list and the bubbles draw; each program captures from the test tone and
// picture that the call devices' environment names.
#include "program_person.h"

namespace velaro::testing {

inline const QString kAliceName = QStringLiteral("Alice Wang 🌸");
inline const QString kBobName = QStringLiteral("李雷 👍🏽 🇨🇳");
inline const QString kCarolName = QStringLiteral("كارول 👨‍👩‍👧");

// Starts the program (on the phone's presentation when mobile) and makes its
// identity with the nickname; the failure, or "".
inline QString startNamed(Person& person, const velaro::relay_client::RelayProcess& relay, const QString& username,
                          const QString& nickname, bool mobile = false) {
  person.start(relay, mobile ? QStringList{QStringLiteral("--mobile")} : QStringList{}, generatedDevices());
  return onboard(person, username, mobile ? QStringLiteral("mobile-tab-2") : QStringLiteral("rail-settings"),
                 nickname);
}

// Three desktop programs, alice, bob and carol, alice a friend of the other
// two through their windows; the failure with what the programs wrote, or "".
inline QString startThreeFriends(const velaro::relay_client::RelayProcess& relay, Person& alice, Person& bob,
                                 Person& carol) {
  for (auto [person, username, nickname] : {std::tuple{&alice, "alice", kAliceName},
                                            std::tuple{&bob, "bob", kBobName}, std::tuple{&carol, "carol", kCarolName}}) {
    if (const QString failure = startNamed(*person, relay, QString::fromLatin1(username), nickname);
        !failure.isEmpty()) {
      return failure + QStringLiteral("\n") + person->seen;
    }
  }
  for (Person* other : {&bob, &carol}) {
    if (const QString failure = befriended(alice, *other); !failure.isEmpty()) return failure;
  }
  return {};
}

}  // namespace velaro::testing
