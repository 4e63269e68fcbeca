// Real SorvaniChat programs (the test build of the host) call each other
// through one real relay, coturn and one private Secret Service on the test
// run's X server, with Qt Quick's default renderer, capturing from the test
// tone and picture that the call devices' environment names. Their people
// are named as people name themselves: colour emoji (a flower, a flag, a
// skin tone, a joined family), Chinese and Arabic, which every page of a
// call, the chat list and the bubbles draw.
// - Two friends, the callee on the phone's presentation: the caller writes a
//   message, which the callee's chat list and conversation show, places a
//   voice call from the conversation, the callee taps "接听", both show the
//   call, the caller clicks "挂断"; then the same as a video call, where both
//   show the other's picture; both call logs list both calls.
// - On request (VELARO_CALL_ROUNDS=<n>), the same two place n calls in a row,
//   voice and video by turns: neither program aborts, both quit cleanly.
#include <algorithm>

#include "call_people.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"
#include "turn_server_process.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::befriended;
using velaro::testing::kAliceName;
using velaro::testing::kBobName;
using velaro::testing::nameOf;
using velaro::testing::nodeOf;
using velaro::testing::onboard;
using velaro::testing::Person;
using velaro::testing::startNamed;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// Alice on the desktop and bob on the phone, named with emoji, made
// through their windows and befriended; the failure, or "".
QString startEmojiFriends(const velaro::relay_client::RelayProcess& relay, Person& alice, Person& bob) {
  if (const QString failure = startNamed(alice, relay, QStringLiteral("alice"), kAliceName); !failure.isEmpty()) {
    return failure + QStringLiteral("\n") + alice.seen;
  }
  if (const QString failure = startNamed(bob, relay, QStringLiteral("bob"), kBobName, /*mobile=*/true);
      !failure.isEmpty()) {
    return failure + QStringLiteral("\n") + bob.seen;
  }
  return befriended(alice, bob);
}

// Where the home's chats and calls are: the rail's sections, the phone's tabs.
QString chatsOf(const Person& person) {
  return person.mobile ? QStringLiteral("mobile-tab-2") : QStringLiteral("rail-chats");
}
QString callsOf(const Person& person) {
  return person.mobile ? QStringLiteral("mobile-tab-1") : QStringLiteral("rail-calls");
}
QString callPageOf(const Person& person) {
  return person.mobile ? QStringLiteral("mobile-call-view") : QStringLiteral("desktop-call-view");
}

// The size of the picture the element's video output shows, once it shows one.
QString pictureShown(Person& person, const QString& object) {
  return person.ask(QStringLiteral("picture ") + object,
                    QStringLiteral("tree reader: picture ") + object + QStringLiteral(" (\\d+x\\d+)"));
}

// The caller calls from the open conversation, the callee answers, both
// show the live call (a video call the other's picture), the caller hangs
// up and both pages close.
void callAndHangUp(Person& caller, Person& callee, bool video) {
  caller.tap(video ? QStringLiteral("chat-video-call") : QStringLiteral("chat-voice-call"));
  callee.tap(QStringLiteral("call-accept"));
  for (Person* person : {&caller, &callee}) {
    EXPECT_FALSE(nodeOf(person->treeOnceShown(QStringLiteral("call-bar-hangup")), QStringLiteral("call-bar-hangup"))
                     .isEmpty())
        << person->seen.toStdString();
    if (video) {
      EXPECT_FALSE(pictureShown(*person, QStringLiteral("call-peer-video")).isEmpty())
          << "the other's test picture arrives\n"
          << person->seen.toStdString();
    }
  }
  caller.tap(QStringLiteral("call-bar-hangup"));
  for (Person* person : {&caller, &callee}) {
    EXPECT_TRUE(person->gone(callPageOf(*person)))
        << "the call page closes after the hang-up\n"
        << person->seen.toStdString();
  }
}

// The entries of the home's call log with the friend from the top, newest
// first, as a screen reader says them: "<name>, <kind and state>, <time>"
// on the phone, "<name>, <kind and state>" on the desktop, whose rows say
// the kind after the name.
QStringList callLogOf(Person& person, const QString& friendName) {
  person.tap(callsOf(person));
  const QString said = friendName + QStringLiteral(", ");
  QList<std::pair<int, QString>> entries;
  const QJsonArray tree = person.mobile ? person.treeOnceShown({}, said)
                                        : person.treeOnceShown(QStringLiteral("call-log-row-"), friendName);
  for (const QJsonValue& value : tree) {
    const QJsonObject node = value.toObject();
    const QString name = nameOf(node);
    const int y = node[QStringLiteral("y")].toInt();
    if (person.mobile && name.startsWith(said)) entries.append({y, name});
    if (!person.mobile && node[QStringLiteral("object")].toString().startsWith(QStringLiteral("call-log-row-")) &&
        name == friendName) {
      entries.append({y, name + QStringLiteral(", ") + node[QStringLiteral("description")].toString()});
    }
  }
  std::sort(entries.begin(), entries.end());
  QStringList log;
  for (const auto& [y, entry] : entries) log.append(entry);
  return log;
}

TEST(CallBinary, FriendsNamedWithEmojiCallByVoiceThenVideoAndBothLogTheCalls) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  Person alice;
  Person bob;
  ASSERT_EQ(startEmojiFriends(relay, alice, bob), "");

  // A bubble and a chat row with the same kinds of text.
  alice.openConversationWith(kBobName);
  const QString text = QStringLiteral("你好 👋🏾 مرحبا 🇯🇵 👩‍💻");
  ASSERT_FALSE(alice.sendPasted(text).isEmpty()) << alice.seen.toStdString();
  bob.tap(chatsOf(bob));
  EXPECT_FALSE(nodeOf(bob.treeOnceShown(QStringLiteral("chat-row-"), kAliceName), QStringLiteral("chat-row-"),
                      kAliceName)
                   .isEmpty())
      << "bob's chat list shows alice's conversation\n"
      << bob.seen.toStdString();
  bob.tap(QStringLiteral("chat-row-"), kAliceName);
  EXPECT_FALSE(bob.bubbleOnceShown(text).isEmpty()) << bob.seen.toStdString();

  callAndHangUp(alice, bob, /*video=*/false);
  callAndHangUp(alice, bob, /*video=*/true);

  bob.tap(QStringLiteral("mobile-back"));
  for (auto [person, friendName] : {std::pair{&alice, kBobName}, std::pair{&bob, kAliceName}}) {
    const QStringList log = callLogOf(*person, friendName);
    ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString() << "\n" << person->seen.toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("视频通话"))) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral("语音通话"))) << log[1].toStdString();
  }
}

// Calls in a row are where a fault in drawing a call page or in tearing
// down its media shows as an abort; many rounds take minutes, so they run
// only when asked for.
TEST(CallBinary, CallsInARowLeaveBothProgramsRunningAndBothQuitCleanly) {
  const int rounds = qEnvironmentVariableIntValue("VELARO_CALL_ROUNDS");
  if (rounds <= 0) GTEST_SKIP() << "set VELARO_CALL_ROUNDS to the number of calls";
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  Person alice;
  Person bob;
  ASSERT_EQ(startEmojiFriends(relay, alice, bob), "");
  alice.openConversationWith(kBobName);

  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE(::testing::Message() << "call " << round << " of " << rounds);
    callAndHangUp(alice, bob, /*video=*/round % 2 == 0);
    for (Person* person : {&alice, &bob}) {
      ASSERT_EQ(person->app.state(), QProcess::Running) << person->seen.toStdString();
    }
    if (::testing::Test::HasFailure()) return;
  }
  for (Person* person : {&alice, &bob}) EXPECT_TRUE(person->quits()) << person->seen.toStdString();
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
  ASSERT_EQ(befriended(alice, bob), "");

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
  EXPECT_TRUE(bob.gone(QStringLiteral("desktop-call-view"))) << bob.seen.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
