// The phone's controls answering a person's fingers: a desktop program and
// a mobile one (the test builds of the host, each with its own data folder)
// against one real relay, friends through their windows. On the phone a
// bubble held opens the message's actions while the finger is still down
// and they stay when it lifts, the emoji toggle opens its panel, and the microphone held for a while
// records the whole hold from the generated tone (the real recorder behind
// the calls' capture seam), sends it and takes the recording strip away,
// twice in a row.
#include <QRegularExpression>

#include "program_person.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::befriended;
using velaro::testing::kBubble;
using velaro::testing::nodeOf;
using velaro::testing::onboard;
using velaro::testing::Person;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

const QString kMobileHome = QStringLiteral("mobile-tab-2");
const QString kMobileTitle = QStringLiteral("mobile-bar-title");

// Presses the point for so long, as a finger holds it; the error text, or "".
QString holdAt(Person& person, QPoint point, const QString& seconds) {
  if (const QString failure = velaro::testing::raiseWindowOf(person.app); !failure.isEmpty()) return failure;
  // The hold is the gesture itself: xdotool keeps the button down that long.
  return velaro::testing::xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                                   QString::number(point.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                                   QStringLiteral("sleep"), seconds, QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Puts the finger down on the point and leaves it there; the error text, or "".
QString pressAt(Person& person, QPoint point) {
  if (const QString failure = velaro::testing::raiseWindowOf(person.app); !failure.isEmpty()) return failure;
  return velaro::testing::xdotool({QStringLiteral("mousemove"), QString::number(point.x()),
                                   QString::number(point.y()), QStringLiteral("mousedown"), QStringLiteral("1")});
}

// The same over the middle of the element once it can take a tap.
QString hold(Person& person, const QString& object, const QString& seconds) {
  const std::optional<QPoint> middle = velaro::testing::readyMiddle(person.app, person.seen, object);
  if (!middle) return QStringLiteral("no ") + object;
  return holdAt(person, *middle, seconds);
}

// The clip the program says it recorded after the offset in its output:
// its bytes and its length; zeros after 30 s of silence.
std::pair<qint64, qint64> recordedClip(Person& person, qsizetype from) {
  const QString line =
      velaro::testing::awaitCapture(person.app, person.seen, from, QStringLiteral("(voice recorded \\d+ B \\d+ms)"));
  const QRegularExpressionMatch numbers =
      QRegularExpression(QStringLiteral("(\\d+) B (\\d+)ms")).match(line);
  if (!numbers.hasMatch()) return {0, 0};
  return {numbers.captured(1).toLongLong(), numbers.captured(2).toLongLong()};
}

TEST(PhoneControlsBinary, HoldsTheEmojiToggleAndHoldToTalkAnswerOnThePhone) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  Person alice;
  Person bob;
  alice.start(relay);
  bob.start(relay, {QStringLiteral("--mobile")}, velaro::testing::generatedDevices());
  ASSERT_EQ(onboard(alice, QStringLiteral("alice")), "") << alice.seen.toStdString();
  ASSERT_EQ(onboard(bob, QStringLiteral("bob"), kMobileHome), "") << bob.seen.toStdString();
  ASSERT_EQ(befriended(alice, bob), "");
  for (auto [person, friendName, title] : {std::tuple{&alice, "bob", velaro::testing::kTitle},
                                           std::tuple{&bob, "alice", kMobileTitle}}) {
    const QString name = QString::fromLatin1(friendName);
    person->openConversationWith(name);
    ASSERT_FALSE(nodeOf(person->treeOnceShown(title, name), title, name).isEmpty()) << person->seen.toStdString();
  }

  ASSERT_FALSE(alice.send(QStringLiteral("hold me")).isEmpty()) << alice.seen.toStdString();
  const QJsonObject atBob = bob.bubbleOnceShown(QStringLiteral("hold me"));
  ASSERT_FALSE(atBob.isEmpty()) << bob.seen.toStdString();
  // Over the text, held as a person holds it: until the actions show, then
  // the finger lifts. The row spans the page; an incoming bubble starts
  // after the avatar.
  const QPoint onText(atBob[QStringLiteral("x")].toInt() + 64,
                      atBob[QStringLiteral("y")].toInt() + atBob[QStringLiteral("height")].toInt() / 2);
  ASSERT_EQ(pressAt(bob, onText), "");
  const QJsonArray whileHeld = velaro::testing::windowTree(bob.app, bob.seen, QStringLiteral("tree"),
                                                           QStringLiteral("message-menu-entry-"));
  ASSERT_EQ(velaro::testing::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}), "");
  EXPECT_FALSE(whileHeld.isEmpty()) << "the held bubble opened its actions\n" << bob.seen.toStdString();
  EXPECT_FALSE(bob.treeOnceShown(QStringLiteral("message-menu-entry-")).isEmpty())
      << "lifting the finger after the hold is no tap that closes them";
  EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("Escape")}), "");
  EXPECT_EQ(bob.ask(QStringLiteral("gone message-action-bar"), QStringLiteral("tree reader: (gone) ")), "gone");

  bob.tap(QStringLiteral("composer-field"));
  EXPECT_FALSE(bob.tapForAnswer(QStringLiteral("composer-emoji-toggle"), QStringLiteral("emoji-backspace"))
                   .isEmpty())
      << bob.seen.toStdString();
  bob.tap(QStringLiteral("composer-field"));
  EXPECT_EQ(bob.ask(QStringLiteral("gone composer-emoji-panel"), QStringLiteral("tree reader: (gone) ")), "gone");

  // Hold-to-talk twice: each clip holds about as much sound as it lasts
  // (AAC at 48 kbit/s is 6 bytes a millisecond), and the strip goes.
  for (const QString& seconds : {QStringLiteral("2.5"), QStringLiteral("1.8")}) {
    SCOPED_TRACE(seconds.toStdString());
    const qsizetype from = bob.seen.size();
    ASSERT_EQ(hold(bob, QStringLiteral("composer-mic"), seconds), "");
    const auto [bytes, lengthMs] = recordedClip(bob, from);
    const qint64 heldMs = static_cast<qint64>(seconds.toDouble() * 1000);
    EXPECT_GE(lengthMs, heldMs - 1000) << bob.seen.toStdString();
    EXPECT_LE(lengthMs, heldMs);
    EXPECT_GE(bytes, 3 * lengthMs) << "the clip holds sound from its start";
    EXPECT_EQ(bob.ask(QStringLiteral("gone composer-recording-strip"), QStringLiteral("tree reader: (gone) ")),
              "gone");
  }
  const QJsonArray atAlice = alice.treeOnceShown(kBubble, QStringLiteral("[语音]"));
  EXPECT_FALSE(nodeOf(atAlice, kBubble, QStringLiteral("[语音]")).isEmpty()) << alice.seen.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
