// Three real SorvaniChat programs (the test build of the host) in calls of
// three through one real relay and coturn, on the test run's X server, all
// with the shipped default settings and the relay's own, Qt Quick's default
// renderer and the people of call_people.h: alice a friend of bob and carol.
// - Three friends of each other: a new call from the calls pane with both
//   friends, both answer, each shows the other two, and all hang up.
// - A group of the three and a voice call in it. One member is killed in
//   the call, as a crash would end it: the others see its tile go within
//   the relay's seat timeout. Started again, it finds the group's call in
//   the group's banner, joins it, and the others see it come back.
#include <algorithm>
#include <array>

#include "call_people.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"
#include "turn_server_process.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::nodeOf;
using velaro::testing::Person;
using velaro::testing::startThreeFriends;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// Each tile of a group call's grid, named by its person as a screen reader
// reads it.
const QString kTileName = QStringLiteral("group-call-tile-");

// Taps "同意" on the chat list's invitation row once it shows.
void acceptInvitation(Person& invitee) {
  invitee.tap(QStringLiteral("rail-chats"));
  invitee.tap(QStringLiteral("chat-row-invite-accept-"));
}

// A group's row in the chat list; each person here is in one group.
const QString kGroupRow = QStringLiteral("chat-row-group-");

// Through the windows: the creator picks the members in the new group's
// picker and keeps the name it offers, the members accept the invitation
// in their chat lists, and the group is made once all have; whether all
// three list it.
bool makeGroup(Person& creator, Person& first, Person& second) {
  creator.tap(QStringLiteral("rail-chats"));
  creator.tap(QStringLiteral("chat-list-new"));
  creator.tap(QStringLiteral("menu-entry-"), QStringLiteral("新增群组"));
  creator.tap(QStringLiteral("pick-row-"), first.name);
  creator.tap(QStringLiteral("pick-row-"), second.name);
  creator.tap(QStringLiteral("picker-confirm"));
  creator.tap(QStringLiteral("text-dialog-action"));
  acceptInvitation(first);
  acceptInvitation(second);
  return std::ranges::all_of(std::array{&creator, &first, &second}, [](Person* person) {
    person->tap(QStringLiteral("rail-chats"));
    return !nodeOf(person->treeOnceShown(kGroupRow), kGroupRow).isEmpty();
  });
}

void openGroup(Person& person) {
  person.tap(QStringLiteral("rail-chats"));
  person.tap(kGroupRow);
}

// Whether the person's call page shows a tile of that name; says what it
// showed instead when not.
bool tileShown(Person& person, const QString& name) {
  if (!nodeOf(person.treeOnceShown(kTileName, name), kTileName, name).isEmpty()) return true;
  ADD_FAILURE() << person.name.toStdString() << " shows no tile of " << name.toStdString() << ":\n"
                << person.shown().toStdString();
  return false;
}

TEST(GroupCallBinary, OneStartsACallWithTwoFriendsWhoBothAnswerAndEachSeesTheOthers) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  Person alice;
  Person bob;
  Person carol;
  ASSERT_EQ(startThreeFriends(relay, alice, bob, carol).toStdString(), "");
  // A call of friends names only friends: the others' tiles read "…".
  ASSERT_EQ(velaro::testing::befriend(bob, carol).first, carol.name) << bob.seen.toStdString();

  alice.tap(QStringLiteral("rail-calls"));
  alice.tap(QStringLiteral("calls-new-call"));
  for (const Person* callee : {&bob, &carol}) alice.tap(QStringLiteral("pick-row-"), callee->name);
  alice.tap(QStringLiteral("picker-confirm"));
  for (Person* callee : {&bob, &carol}) callee->tap(QStringLiteral("group-call-accept"));

  const std::array everyone = {&alice, &bob, &carol};
  for (Person* person : everyone) {
    for (const Person* other : everyone) {
      if (other == person) continue;
      EXPECT_TRUE(tileShown(*person, other->name)) << person->seen.toStdString();
    }
  }
  for (Person* person : everyone) {
    person->tap(QStringLiteral("group-call-hangup"));
    EXPECT_TRUE(person->gone(QStringLiteral("desktop-group-call-view"))) << person->seen.toStdString();
  }
}

TEST(GroupCallBinary, AMemberKilledInACallLeavesItAndJoinsItAgainOnceStartedAgain) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  Person alice;
  Person bob;
  Person carol;
  ASSERT_EQ(startThreeFriends(relay, alice, bob, carol).toStdString(), "");
  ASSERT_TRUE(makeGroup(alice, bob, carol)) << alice.seen.toStdString() << "\n---\n" << bob.seen.toStdString();

  openGroup(alice);
  alice.tap(QStringLiteral("group-voice-call"));
  alice.tap(QStringLiteral("pick-row-"), bob.name);
  alice.tap(QStringLiteral("pick-row-"), carol.name);
  alice.tap(QStringLiteral("picker-confirm"));
  bob.tap(QStringLiteral("group-call-accept"));
  carol.tap(QStringLiteral("group-call-accept"));
  // Each shows the other two; a group names the members who are no
  // friends by their user names.
  const auto everyoneShown = [&] {
    const std::pair<Person*, QString> seen[] = {{&alice, bob.name},       {&alice, carol.name},
                                                {&bob, alice.name},       {&bob, carol.username},
                                                {&carol, alice.name},     {&carol, bob.username}};
    for (const auto& [person, name] : seen) {
      EXPECT_TRUE(tileShown(*person, name)) << person->seen.toStdString();
    }
  };
  everyoneShown();

  carol.kill();
  // The relay drops a seat whose media fell silent at the next request to
  // the room; the others' pings come every 30 s.
  for (auto [person, name] : {std::pair{&alice, carol.name}, std::pair{&bob, carol.username}}) {
    EXPECT_FALSE(person
                     ->ask(QStringLiteral("absent ") + kTileName + QLatin1Char(' ') + name,
                           QStringLiteral("tree reader: (absent) ") + kTileName, 75'000)
                     .isEmpty())
        << "the killed member's tile goes\n"
        << person->seen.toStdString();
  }

  carol.seen.clear();
  carol.start(relay, {}, velaro::testing::generatedDevices());
  openGroup(carol);
  carol.tap(QStringLiteral("group-call-banner"));
  everyoneShown();
}

}  // namespace VELARO_FILE_SCOPE
