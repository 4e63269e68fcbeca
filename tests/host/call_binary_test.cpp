// Two real SorvaniChat programs (the test build of the host) call each other
// through one real relay, coturn and one private Secret Service on the test
// run's X server, capturing from the test tone and picture that the call
// devices' environment names. The caller clicks the conversation's video
// call button, the callee clicks "接听", both show the other's picture, the
// caller clicks "挂断", and both calls panes list the call.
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

// Generated sources in place of the machine's microphone and camera.
QProcessEnvironment testDevices() {
  QProcessEnvironment devices;
  devices.insert(QStringLiteral("SORVANI_AUDIO_SOURCE"), QStringLiteral("audiotestsrc"));
  devices.insert(QStringLiteral("SORVANI_VIDEO_SOURCE"), QStringLiteral("videotestsrc"));
  return devices;
}

// The size of the picture the element's video output shows, once it shows one.
QString pictureShown(Person& person, const QString& object) {
  return person.ask(QStringLiteral("picture ") + object,
                    QStringLiteral("tree reader: picture ") + object + QStringLiteral(" (\\d+x\\d+)"));
}

TEST(CallBinary, OneProgramCallsTheOtherWhoAnswersAndBothListTheCall) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  Person alice;
  Person bob;
  for (auto [person, name] : {std::pair{&alice, "alice"}, std::pair{&bob, "bob"}}) {
    person->start(relay, {}, testDevices());
    ASSERT_EQ(onboard(*person, QString::fromLatin1(name)), "") << name << "\n" << person->seen.toStdString();
  }
  const auto [bobAtAlice, aliceAtBob] = befriend(alice, bob);
  ASSERT_EQ(bobAtAlice, "bob") << alice.seen.toStdString() << "\n---\n" << bob.seen.toStdString();
  ASSERT_EQ(aliceAtBob, "alice") << bob.seen.toStdString();

  alice.openConversationWith(QStringLiteral("bob"));
  alice.tap(QStringLiteral("chat-video-call"));
  bob.tap(QStringLiteral("call-accept"));

  for (Person* person : {&alice, &bob}) {
    EXPECT_FALSE(nodeOf(person->treeOnceShown(QStringLiteral("call-bar-hangup")), QStringLiteral("call-bar-hangup"))
                     .isEmpty())
        << person->seen.toStdString();
    EXPECT_FALSE(pictureShown(*person, QStringLiteral("call-peer-video")).isEmpty())
        << "the other's test picture arrives\n"
        << person->seen.toStdString();
  }

  alice.tap(QStringLiteral("call-bar-hangup"));
  for (auto [person, friendName] : {std::pair{&alice, "bob"}, std::pair{&bob, "alice"}}) {
    ASSERT_FALSE(person
                     ->ask(QStringLiteral("gone desktop-call-view"),
                           QStringLiteral("tree reader: (gone) desktop-call-view"))
                     .isEmpty())
        << "the call page closes after the hang-up\n"
        << person->seen.toStdString();
    person->tap(QStringLiteral("rail-calls"));
    const QString name = QString::fromLatin1(friendName);
    const QJsonObject row =
        nodeOf(person->treeOnceShown(QStringLiteral("call-log-row-0"), name), QStringLiteral("call-log-row-0"), name);
    ASSERT_FALSE(row.isEmpty()) << "the call is in the calls pane\n" << person->seen.toStdString();
    EXPECT_TRUE(row[QStringLiteral("description")].toString().startsWith(QStringLiteral("视频通话")))
        << row[QStringLiteral("description")].toString().toStdString();
  }
}

}  // namespace VELARO_FILE_SCOPE
