// Three real SorvaniChat programs (the test build of the host) in a group
// voice call through one real relay and coturn, on the test run's X server,
// all with the shipped default settings and the relay's own. One of them is
// killed in the call, as a crash would end it: the others see its tile go
// within the relay's seat timeout. Started again, it finds the group's call
// in the group's banner, joins it, and the others see it come back.
#include <algorithm>
#include <array>

#include "program_person.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"
#include "turn_server_process.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::befriend;
using velaro::testing::nodeOf;
using velaro::testing::onboard;
using velaro::testing::Person;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// The name of each tile of a group call's grid, as a screen reader reads it.
const QString kTileName = QStringLiteral("group-tile-name");

// Taps the answer of the chat list's invitation row once it shows.
void acceptInvitation(Person& invitee) {
  invitee.tap(QStringLiteral("rail-chats"));
  const QString buttons = QStringLiteral("chat-row-invite-buttons-");
  ASSERT_FALSE(nodeOf(invitee.treeOnceShown(buttons), buttons).isEmpty()) << invitee.seen.toStdString();
  invitee.tap(QString(), QStringLiteral("同意"));
}

// A group's row in the chat list; each person here is in one group.
const QString kGroupRow = QStringLiteral("chat-row-group-");

// Through the windows: the creator picks the members in the new group's
// picker, keeps the name it offers, the members accept the invitation in
// their chat lists and the creator creates the group; whether all three
// list it.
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
  creator.tap(QStringLiteral("group-draft-create"));
  return std::ranges::all_of(std::array{&creator, &first, &second}, [](Person* person) {
    person->tap(QStringLiteral("rail-chats"));
    return !nodeOf(person->treeOnceShown(kGroupRow), kGroupRow).isEmpty();
  });
}

void openGroup(Person& person) {
  person.tap(QStringLiteral("rail-chats"));
  person.tap(kGroupRow);
}

bool tileShown(Person& person, const Person& of) {
  return !nodeOf(person.treeOnceShown(kTileName, of.name), kTileName, of.name).isEmpty();
}

TEST(GroupCallBinary, AMemberKilledInACallLeavesItAndJoinsItAgainOnceStartedAgain) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  Person alice;
  Person bob;
  Person carol;
  for (auto [person, name] : {std::pair{&alice, "alice"}, std::pair{&bob, "bob"}, std::pair{&carol, "carol"}}) {
    person->start(relay, {}, velaro::testing::generatedDevices());
    ASSERT_EQ(onboard(*person, QString::fromLatin1(name)), "") << name << "\n" << person->seen.toStdString();
  }
  for (Person* other : {&bob, &carol}) {
    const auto [atAlice, aliceThere] = befriend(alice, *other);
    ASSERT_EQ(atAlice, other->name) << alice.seen.toStdString() << "\n---\n" << other->seen.toStdString();
  }
  ASSERT_TRUE(makeGroup(alice, bob, carol)) << alice.seen.toStdString() << "\n---\n" << bob.seen.toStdString();

  openGroup(alice);
  alice.tap(QStringLiteral("group-voice-call"));
  alice.tap(QStringLiteral("pick-row-"), bob.name);
  alice.tap(QStringLiteral("pick-row-"), carol.name);
  alice.tap(QStringLiteral("picker-confirm"));
  bob.tapOnceStill(QStringLiteral("group-call-accept"));
  carol.tapOnceStill(QStringLiteral("group-call-accept"));
  for (auto [person, first, second] :
       {std::tuple{&alice, &bob, &carol}, std::tuple{&bob, &alice, &carol}, std::tuple{&carol, &alice, &bob}}) {
    EXPECT_TRUE(tileShown(*person, *first)) << person->seen.toStdString();
    EXPECT_TRUE(tileShown(*person, *second)) << person->seen.toStdString();
  }

  carol.kill();
  // The relay's seat timeout is 75 s; the pings that bring the news come every 30 s.
  for (Person* person : {&alice, &bob}) {
    EXPECT_FALSE(person
                     ->ask(QStringLiteral("absent ") + kTileName + QStringLiteral(" carol"),
                           QStringLiteral("tree reader: (absent) ") + kTileName, 75'000)
                     .isEmpty())
        << "the killed member's tile goes\n"
        << person->seen.toStdString();
  }

  carol.seen.clear();
  carol.start(relay, {}, velaro::testing::generatedDevices());
  openGroup(carol);
  carol.tap(QStringLiteral("group-call-banner"));
  for (Person* person : {&alice, &bob}) {
    EXPECT_TRUE(tileShown(*person, carol)) << "the member is back\n" << person->seen.toStdString();
  }
  EXPECT_TRUE(tileShown(carol, alice)) << carol.seen.toStdString();
  EXPECT_TRUE(tileShown(carol, bob)) << carol.seen.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
