// Two real SorvaniChat programs (the test build of the host) with Qt Quick's
// default renderer against one real relay and the loopback map server: one
// sends the other 20 places through its composer's "位置" (the picker's
// search, a result tapped), each bubble a small map of its own; the other
// opens the conversation, scrolls with the wheel down to its end and up to
// the first place while the maps fetch and draw their tiles, and leaves it
// for the friend's page, so that every map item is made, drawn and
// destroyed. Both then quit cleanly, which under the sanitizers means
// nothing was reported. Then a conversation whose newest message, a place
// or a tall picture, came while it was closed opens from the chat list with
// that bubble wholly in view, with the map's tiles served and not.
#include <QImage>
#include <functional>

#include "program_person.h"
#include "support/build_paths.h"
#include "support/png_bytes.h"
#include "support/secret_service/private_secret_service.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::kBubble;
using velaro::testing::kContactRow;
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

// The map's tiles from a port where nothing listens: every map stays
// without them.
const QStringList kNoTiles = {QStringLiteral("--map-tiles"),
                              QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")};

// The message id a bubble's object name holds.
QString idOf(const QJsonObject& bubble) {
  return bubble[QStringLiteral("object")].toString().mid(kBubble.size());
}

// From the open conversation: a picture three times as tall as wide, pasted
// and sent; the id of its bubble, or "".
QString sendTallPicture(Person& person) {
  QImage picture(200, 600, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  person.tap(QStringLiteral("composer-field"));
  EXPECT_EQ(velaro::testing::putOnClipboard(velaro::testing::pngBytes(picture), QStringLiteral("image/png")),
            "");
  EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")}), "");
  person.tap(QStringLiteral("send-confirm-send"));
  return idOf(person.bubbleOnceShown(QStringLiteral("[图片]")));
}

// The window's tree once two readings in a row agree on the element: a
// row just made takes a frame or two to be laid out with its content.
QJsonArray settledTree(Person& person, const QString& object) {
  QJsonArray tree = person.treeOnceShown(object);
  for (int reading = 0; reading < 40; ++reading) {
    QJsonArray again = person.treeOnceShown(object);
    if (nodeOf(again, object) == nodeOf(tree, object)) return again;
    tree = again;
  }
  return tree;
}

// Where the bubble of the message lies in the open conversation: "" when it
// is wholly between the header and the composer, laid out with its map or
// picture (a line high without them), else where it lies.
QString wholeInView(Person& person, const QString& id) {
  const QJsonArray tree = settledTree(person, kBubble + id);
  const QJsonObject bubble = nodeOf(tree, kBubble + id);
  const QJsonObject title = nodeOf(tree, kTitle);
  const QJsonObject field = nodeOf(tree, QStringLiteral("composer-field"));
  if (bubble.isEmpty() || title.isEmpty() || field.isEmpty()) return QStringLiteral("no bubble ") + id;
  const int top = bubble[QStringLiteral("y")].toInt();
  const int bottom = top + bubble[QStringLiteral("height")].toInt();
  const int headerBottom = title[QStringLiteral("y")].toInt() + title[QStringLiteral("height")].toInt();
  const int composerTop = field[QStringLiteral("y")].toInt();
  if (top >= headerBottom && bottom <= composerTop && bottom - top >= 100) return {};
  return QStringLiteral("the bubble lies from %1 to %2, the view from %3 to %4")
      .arg(top)
      .arg(bottom)
      .arg(headerBottom)
      .arg(composerTop);
}

// The newest of several messages, a place or a tall picture, arrives while
// the conversation is closed (the friend's page in the pane); opened from
// the chat list, the conversation shows that bubble whole: first with no
// tiles for the maps, then in the program started anew with them served.
TEST(LocationsBinary, AConversationWhoseNewestMessageCameWhileClosedOpensWithItWhole) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  Person alice;
  Person bob;
  ASSERT_EQ(startTwoFriends(relay, alice, bob, kNoTiles), "");
  alice.openConversationWith(QStringLiteral("bob"));
  for (int line = 1; line <= 8; ++line) {
    ASSERT_FALSE(alice.send(QStringLiteral("line %1").arg(line)).isEmpty()) << alice.seen.toStdString();
  }

  const struct {
    const char* what;
    bool restartWithTiles;          // bob's program is started anew, its maps served, first
    std::function<QString()> send;  // alice's, from the open conversation: the message's id
  } newest[] = {
      {"a place, no tiles", false,
       [&] { return sendPlace(alice, kFirst) ? idOf(alice.bubbleOnceShown(kFirst.title)) : QString(); }},
      {"a tall picture", false, [&] { return sendTallPicture(alice); }},
      {"a place with tiles", true,
       [&] {
         return sendPlace(alice, kOthers[0]) ? idOf(alice.bubbleOnceShown(kOthers[0].title)) : QString();
       }},
  };
  for (const auto& [what, restartWithTiles, send] : newest) {
    SCOPED_TRACE(what);
    if (restartWithTiles) {
      ASSERT_TRUE(bob.quits()) << bob.seen.toStdString();
      bob.start(relay);
      ASSERT_TRUE(velaro::testing::homeShown(bob.app, bob.seen)) << bob.seen.toStdString();
    }
    // The friend's page in the pane: the conversation is closed.
    bob.openContacts();
    bob.tap(kContactRow, QStringLiteral("alice"));
    ASSERT_TRUE(bob.gone(QStringLiteral("message-list"))) << bob.seen.toStdString();

    // The message is in the conversation once its receipt is logged: both
    // happen in one turn of the program's event loop.
    const qsizetype before = bob.seen.size();
    const QString id = send();
    ASSERT_FALSE(id.isEmpty()) << alice.seen.toStdString();
    ASSERT_FALSE(
        velaro::testing::awaitCapture(bob.app, bob.seen, before, QStringLiteral("(recv id=") + id + ")")
            .isEmpty())
        << bob.seen.toStdString();

    bob.tap(QStringLiteral("rail-chats"));
    bob.tap(QStringLiteral("chat-row-"), QStringLiteral("alice"));
    EXPECT_EQ(wholeInView(bob, id).toStdString(), "") << bob.seen.toStdString();
  }
  for (Person* person : {&bob, &alice}) EXPECT_TRUE(person->quits()) << person->seen.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
