// Two real SorvaniChat programs (the test build of the host) with Qt Quick's
// default renderer against one real relay and the loopback map server: one
// sends the other 20 places through its composer's "位置" (the picker's
// search, a result tapped), each bubble a small map of its own; the other
// opens the conversation, scrolls with the wheel down to its end and up to
// the first place while the maps fetch and draw their tiles, and leaves it
// for the friend's page, so that every map item is made, drawn and
// destroyed. Both then quit cleanly, which under the sanitizers means
// nothing was reported.
#include "program_person.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::kBubble;
using velaro::testing::kTitle;
using velaro::testing::nodeOf;
using velaro::testing::Person;
using velaro::testing::startTwoFriends;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

struct Place {
  QString query;  // what is pasted into the picker's search
  QString title;  // the result tapped, which the bubble then names
};

// The loopback map server's places; the first is sent once, first.
const Place kFirst{QStringLiteral("北京"), QStringLiteral("天安门")};
const QList<Place> kOthers = {{QStringLiteral("上海"), QStringLiteral("外滩")},
                              {QStringLiteral("上海"), QStringLiteral("人民广场")},
                              {QStringLiteral("Berlin"), QStringLiteral("Brandenburger Tor")}};
constexpr int kPlaces = 20;

// From the open conversation: the composer's "+", "位置", the picker's
// search, the place's result; true once the picker closed.
bool sendPlace(Person& person, const Place& place) {
  person.tap(QStringLiteral("composer-add"));
  person.tap(QStringLiteral("menu-entry-"), QStringLiteral("位置"));
  person.tap(QStringLiteral("picker-search-toggle"));
  if (velaro::testing::windowTree(person.app, person.seen, QStringLiteral("focused"), QStringLiteral("picker-search"))
          .isEmpty()) {
    return false;
  }
  if (!velaro::testing::pasteText(place.query).isEmpty()) return false;
  person.tap(QStringLiteral("picker-result-"), place.title);
  return person.gone(QStringLiteral("picker-results"));
}

// Turns the wheel over the middle of the conversation's messages, between
// its header and its composer: up (button 4) or down (button 5).
QString turnWheel(Person& person, bool up, int clicks) {
  const QJsonArray tree = person.treeOnceShown(QStringLiteral("composer-field"));
  const QJsonObject title = nodeOf(tree, kTitle);
  const QJsonObject field = nodeOf(tree, QStringLiteral("composer-field"));
  if (title.isEmpty() || field.isEmpty()) return QStringLiteral("no conversation shown");
  const int x = field[QStringLiteral("x")].toInt() + field[QStringLiteral("width")].toInt() / 2;
  const int y = (title[QStringLiteral("y")].toInt() + field[QStringLiteral("y")].toInt()) / 2;
  if (const QString failure = velaro::testing::raiseWindowOf(person.app); !failure.isEmpty()) return failure;
  return velaro::testing::xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                   QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                                   QStringLiteral("--delay"), QStringLiteral("40"),
                                   up ? QStringLiteral("4") : QStringLiteral("5")});
}

// Whether the bubble naming the text lies between the conversation's
// header and its composer, where it can be seen.
bool bubbleInView(Person& person, const QString& text) {
  const QJsonArray tree = person.treeOnceShown(kBubble);
  const QJsonObject bubble = nodeOf(tree, kBubble, text);
  const QJsonObject title = nodeOf(tree, kTitle);
  const QJsonObject field = nodeOf(tree, QStringLiteral("composer-field"));
  if (bubble.isEmpty() || title.isEmpty() || field.isEmpty()) return false;
  const int top = bubble[QStringLiteral("y")].toInt();
  return top >= title[QStringLiteral("y")].toInt() + title[QStringLiteral("height")].toInt() &&
         top < field[QStringLiteral("y")].toInt();
}

// Turns the wheel a few clicks at a time until the bubble naming the text
// is in view; whether it came.
bool scrolledTo(Person& person, bool up, const QString& text) {
  for (int turn = 0; turn < 12; ++turn) {
    if (bubbleInView(person, text)) return true;
    if (!turnWheel(person, up, 10).isEmpty()) return false;
  }
  return bubbleInView(person, text);
}

TEST(LocationsBinary, AChatWithTwentyPlacesOpensScrollsAndClosesAndBothProgramsQuitCleanly) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  Person alice;
  Person bob;
  ASSERT_EQ(startTwoFriends(relay, alice, bob), "");

  alice.openConversationWith(QStringLiteral("bob"));
  for (int sent = 0; sent < kPlaces; ++sent) {
    const Place& place = sent == 0 ? kFirst : kOthers[(sent - 1) % kOthers.size()];
    ASSERT_TRUE(sendPlace(alice, place)) << "place " << sent << "\n" << alice.seen.toStdString();
  }
  // Sent after the places, so it arrives after them; the closed picker left
  // the keyboard focus nowhere.
  const QString last = QStringLiteral("that was all");
  alice.tap(QStringLiteral("composer-field"));
  ASSERT_FALSE(alice.send(last).isEmpty()) << alice.seen.toStdString();

  bob.openConversationWith(QStringLiteral("alice"));
  ASSERT_FALSE(bob.bubbleOnceShown(last).isEmpty()) << bob.seen.toStdString();
  // It opens at the first unread message; the wheel goes to either end.
  EXPECT_TRUE(scrolledTo(bob, /*up=*/false, last)) << "down to the end\n" << bob.seen.toStdString();
  EXPECT_FALSE(bubbleInView(bob, kFirst.title)) << "the places do not fit in one view";
  EXPECT_TRUE(scrolledTo(bob, /*up=*/true, kFirst.title)) << "up to the first place\n" << bob.seen.toStdString();
  EXPECT_FALSE(bubbleInView(bob, last));

  // The friend's page takes the conversation's place in the pane.
  bob.openContacts();
  bob.tap(velaro::testing::kContactRow, QStringLiteral("alice"));
  EXPECT_TRUE(bob.gone(QStringLiteral("message-list"))) << bob.seen.toStdString();
  for (Person* person : {&bob, &alice}) EXPECT_TRUE(person->quits()) << person->seen.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
