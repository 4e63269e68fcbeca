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
    person->start(relay, {}, velaro::testing::generatedDevices());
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

// A machine with no capture device at all: GStreamer's own ranks set the
// machine's device providers aside, so the monitor lists nothing here
// whatever the machine has, and no source is named.
QProcessEnvironment noDevices() {
  QProcessEnvironment none;
  none.insert(QStringLiteral("GST_PLUGIN_FEATURE_RANK"),
              QStringLiteral("pulsedeviceprovider:NONE,alsadeviceprovider:NONE,v4l2deviceprovider:NONE,"
                             "pipewiredeviceprovider:NONE,libcameraprovider:NONE"));
  return none;
}

// The callee has neither microphone nor camera: it still answers, the call
// connects, and its page says why the caller hears nothing; the caller's
// page says nothing of the kind.
TEST(CallBinary, AVoiceCallToAMachineWithoutDevicesConnectsAndItsPageSaysWhy) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  Person alice;
  Person bob;
  alice.start(relay, {}, velaro::testing::generatedDevices());
  bob.start(relay, {}, noDevices());
  ASSERT_EQ(onboard(alice, QStringLiteral("alice")), "") << alice.seen.toStdString();
  ASSERT_EQ(onboard(bob, QStringLiteral("bob")), "") << bob.seen.toStdString();
  const auto [bobAtAlice, aliceAtBob] = befriend(alice, bob);
  ASSERT_EQ(bobAtAlice, "bob") << alice.seen.toStdString() << "\n---\n" << bob.seen.toStdString();

  alice.openConversationWith(QStringLiteral("bob"));
  alice.tap(QStringLiteral("chat-voice-call"));
  bob.tap(QStringLiteral("call-accept"));
  const QString notice = QStringLiteral("call-microphone-notice");
  EXPECT_FALSE(nodeOf(bob.treeOnceShown(notice, QStringLiteral("没有找到麦克风")), notice).isEmpty())
      << bob.seen.toStdString();
  for (Person* person : {&alice, &bob}) {
    // The talk time runs once the media connected.
    const QString status = QStringLiteral("call-status");
    EXPECT_FALSE(nodeOf(person->treeOnceShown(status, QStringLiteral("0:0")), status).isEmpty())
        << person->seen.toStdString();
  }
  EXPECT_TRUE(nodeOf(alice.treeOnceShown(QStringLiteral("call-bar-hangup")), notice).isEmpty());

  alice.tap(QStringLiteral("call-bar-hangup"));
  EXPECT_FALSE(
      bob.ask(QStringLiteral("gone desktop-call-view"), QStringLiteral("tree reader: (gone) desktop-call-view"))
          .isEmpty())
      << bob.seen.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
