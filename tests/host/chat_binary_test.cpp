// Two real SorvaniChat programs (the test build of the host), each with its own data folder, against one
// real relay and one private Secret Service on the test run's X server: both
// create identities through the window and become friends through it (the
// inviter copies the link of its own QR code, the invitee pastes it into its
// add-friend page and sends the request, the inviter accepts it on its
// requests page), open their conversation from the friend's page and write to
// each other through the composer (xdotool clicks and types, Enter sends).
// Each sees the other's message arrive as a new bubble of its pane, read from
// its window's accessibility tree as a screen reader would. A second run does
// the same with the invitee in the mobile presentation.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "onboarding_driver.h"
#include "relay_process.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"

namespace VELARO_FILE_SCOPE {

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// A message bubble's element is named "bubble-<message id>".
const QString kBubble = QStringLiteral("bubble-");

// The open conversation's header names the friend; the mobile page's bar too.
const QString kTitle = QStringLiteral("chat-header-title-area");
const QString kMobileTitle = QStringLiteral("mobile-bar-title");
// The mobile home's messages tab.
const QString kMobileHome = QStringLiteral("mobile-tab-2");
// Where the contacts are: the rail's section, the phone's first tab.
const QString kRailContacts = QStringLiteral("rail-contacts");
const QString kMobileContacts = QStringLiteral("mobile-tab-0");
// A row of the contacts, named by its title.
const QString kContactRow = QStringLiteral("contact-row-body");
const QString kMobileContactRow = QStringLiteral("mobile-contact-row");

// The first element of the tree whose object name starts with `object` and
// whose name holds the text, or an empty object.
QJsonObject nodeOf(const QJsonArray& tree, const QString& object, const QString& text = {}) {
  for (const QJsonValue& node : tree) {
    if (node[QStringLiteral("object")].toString().startsWith(object) &&
        node[QStringLiteral("name")].toString().contains(text)) {
      return node.toObject();
    }
  }
  return {};
}

QString messageIdOf(const QJsonObject& bubble) {
  return bubble[QStringLiteral("object")].toString().mid(kBubble.size());
}

// What a screen reader says of the element; a bubble's starts with who wrote it.
QString nameOf(const QJsonObject& node) { return node[QStringLiteral("name")].toString(); }

// One running program with the output it wrote so far.
struct Person {
  QTemporaryDir runtime;
  QTemporaryDir data;
  QProcess app;
  QString seen;
  bool mobile = false;

  void start(const velaro::relay_client::RelayProcess& relay, const QStringList& options = {}) {
    mobile = options.contains(QStringLiteral("--mobile"));
    velaro::testing::startAgainstRelay(app, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                       relay.port(), QString::fromStdString(relay.ca_file().string()), options);
  }
  // The window's accessibility tree once it shows an element whose object
  // name starts with `object` and whose name holds the text; empty after 30 s
  // of silence.
  QJsonArray treeOnceShown(const QString& object, const QString& text = {}) {
    return velaro::testing::windowTree(app, seen, QStringLiteral("tree"), object, text);
  }
  // Types the text into the focused composer and sends it with Enter; the
  // bubble it makes in the window.
  QJsonObject send(const QString& text) {
    EXPECT_EQ(velaro::testing::focusWindowOf(app), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("type"), text}), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")}), "");
    return bubbleOnceShown(text);
  }
  QJsonObject bubbleOnceShown(const QString& text) {
    return nodeOf(treeOnceShown(kBubble, text), kBubble, text);
  }
  // Clicks the middle of the element, once shown, as a finger would tap it:
  // the first whose object name starts with `object` and whose name holds
  // the text. The window is raised first, as the two may overlap.
  void tap(const QString& object, const QString& text = {}) {
    const QJsonObject node = nodeOf(treeOnceShown(object, text), object, text);
    ASSERT_FALSE(node.isEmpty()) << object.toStdString() << " " << text.toStdString() << "\n" << seen.toStdString();
    const int x = node[QStringLiteral("x")].toInt() + node[QStringLiteral("width")].toInt() / 2;
    const int y = node[QStringLiteral("y")].toInt() + node[QStringLiteral("height")].toInt() / 2;
    EXPECT_EQ(velaro::testing::raiseWindowOf(app), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                        QStringLiteral("click"), QStringLiteral("1")}),
              "");
  }
  void openContacts() { tap(mobile ? kMobileContacts : kRailContacts); }
  // The contacts' row of the friend once it shows.
  QJsonObject contactOnceShown(const QString& name) {
    const QString row = mobile ? kMobileContactRow : kContactRow;
    return nodeOf(treeOnceShown(row, name), row, name);
  }
  // From the contacts' row of the friend to the conversation: the friend's
  // page, then its chat action.
  void openConversationWith(const QString& name) {
    openContacts();
    tap(mobile ? kMobileContactRow : kContactRow, name);
    tap(mobile ? QStringLiteral("friend-page-action-chat") : QStringLiteral("friend-info-action-chat"));
  }
  // Types the text into the mobile composer and taps its send button; the
  // bubble it makes in the window.
  QJsonObject sendFromMobileComposer(const QString& text) {
    EXPECT_EQ(velaro::testing::focusWindowOf(app), "");
    tap(QStringLiteral("composer-field"));
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("type"), text}), "");
    tap(QStringLiteral("composer-send"));
    return bubbleOnceShown(text);
  }
  ~Person() {
    if (app.state() == QProcess::NotRunning) return;
    app.terminate();
    app.waitForFinished(30000);
  }
};

// Creates the identity through the window until the home (its element
// homeObject) shows; the failure, or "".
QString onboard(Person& person, const QString& name, const QString& homeObject = QStringLiteral("rail-settings")) {
  return velaro::testing::createIdentityThroughWindow(person.app, name, QStringLiteral("laptop"), person.seen,
                                                      homeObject);
}

// Through the windows: the inviter copies the link under its own QR code (its
// add-friend pane's), the invitee pastes it into its add-friend page and
// sends the request, the inviter accepts it on its requests page (a
// desktop inviter, then in the new conversation). The names each then sees
// of the other among its contacts (the invitee's at the inviter first);
// empty ones when that failed.
std::pair<QString, QString> befriend(Person& inviter, Person& invitee) {
  inviter.openContacts();
  inviter.tap(QStringLiteral("contacts-add-friend"));
  inviter.tap(QStringLiteral("my-qr-copy"));
  if (inviter.treeOnceShown(QStringLiteral("snack-text"), QStringLiteral("已复制")).isEmpty()) return {};
  invitee.openContacts();
  invitee.tap(invitee.mobile ? QStringLiteral("mobile-add-friend") : QStringLiteral("contacts-add-friend"));
  invitee.tap(QStringLiteral("add-friend-paste"));
  invitee.tap(QStringLiteral("add-friend-send"));
  inviter.openContacts();
  inviter.tap(kContactRow, QStringLiteral("新的联系人请求"));
  inviter.tap(QStringLiteral("request-accept"));
  // Accepting opens the conversation with the new friend, in the chats.
  if (nodeOf(inviter.treeOnceShown(kTitle, QStringLiteral("bob")), kTitle).isEmpty()) return {};
  inviter.openContacts();
  return {nameOf(inviter.contactOnceShown(QStringLiteral("bob"))),
          nameOf(invitee.contactOnceShown(QStringLiteral("alice")))};
}

TEST(ChatBinary, TwoProgramsBefriendAndSeeEachOthersMessagesInTheirPanes) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  Person alice;
  Person bob;
  for (auto [person, name] : {std::pair{&alice, "alice"}, std::pair{&bob, "bob"}}) {
    person->start(relay);
    ASSERT_EQ(onboard(*person, QString::fromLatin1(name)), "") << name << "\n" << person->seen.toStdString();
  }

  const auto [bobAtAlice, aliceAtBob] = befriend(alice, bob);
  ASSERT_EQ(bobAtAlice, "bob") << alice.seen.toStdString() << "\n---\n" << bob.seen.toStdString();
  ASSERT_EQ(aliceAtBob, "alice") << bob.seen.toStdString();

  for (auto [person, friendName] : {std::pair{&alice, "bob"}, std::pair{&bob, "alice"}}) {
    const QString name = QString::fromLatin1(friendName);
    person->openConversationWith(name);
    const QJsonObject title = nodeOf(person->treeOnceShown(kTitle, name), kTitle, name);
    ASSERT_EQ(title[QStringLiteral("name")].toString(), name) << "the friend's pane opened\n"
                                                              << person->seen.toStdString();
  }

  const QJsonObject fromAlice = alice.send(QStringLiteral("hello bob"));
  ASSERT_FALSE(fromAlice.isEmpty()) << alice.seen.toStdString();
  EXPECT_TRUE(nameOf(fromAlice).startsWith(QStringLiteral("我, "))) << nameOf(fromAlice).toStdString();
  const QJsonObject atBob = bob.bubbleOnceShown(QStringLiteral("hello bob"));
  EXPECT_EQ(messageIdOf(atBob), messageIdOf(fromAlice)) << bob.seen.toStdString();
  EXPECT_TRUE(nameOf(atBob).startsWith(QStringLiteral("alice, "))) << nameOf(atBob).toStdString();

  const QJsonObject fromBob = bob.send(QStringLiteral("hi alice"));
  ASSERT_FALSE(fromBob.isEmpty()) << bob.seen.toStdString();
  EXPECT_NE(messageIdOf(fromBob), messageIdOf(fromAlice));
  const QJsonObject atAlice = alice.bubbleOnceShown(QStringLiteral("hi alice"));
  EXPECT_EQ(messageIdOf(atAlice), messageIdOf(fromBob)) << alice.seen.toStdString();
  EXPECT_TRUE(nameOf(atAlice).startsWith(QStringLiteral("bob, "))) << nameOf(atAlice).toStdString();

  EXPECT_FALSE(alice.seen.contains(QStringLiteral("hello bob"))) << "the log holds ids, never texts";
}

// The same with the second program in the mobile presentation: its home,
// the conversation's page pushed over it, and its messages typed into the
// mobile composer and sent with its button.
TEST(ChatBinary, AMobileAndADesktopProgramWriteToEachOther) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  Person alice;
  Person bob;
  alice.start(relay);
  bob.start(relay, {QStringLiteral("--mobile")});
  ASSERT_EQ(onboard(alice, QStringLiteral("alice")), "") << alice.seen.toStdString();
  ASSERT_EQ(onboard(bob, QStringLiteral("bob"), kMobileHome), "") << bob.seen.toStdString();

  const auto [bobAtAlice, aliceAtBob] = befriend(alice, bob);
  ASSERT_EQ(bobAtAlice, "bob") << alice.seen.toStdString() << "\n---\n" << bob.seen.toStdString();
  ASSERT_EQ(aliceAtBob, "alice") << bob.seen.toStdString();

  for (auto [person, friendName, title] :
       {std::tuple{&alice, "bob", kTitle}, std::tuple{&bob, "alice", kMobileTitle}}) {
    const QString name = QString::fromLatin1(friendName);
    person->openConversationWith(name);
    const QJsonObject shown = nodeOf(person->treeOnceShown(title, name), title, name);
    ASSERT_EQ(nameOf(shown), name) << "the friend's conversation opened\n" << person->seen.toStdString();
  }

  const QJsonObject fromBob = bob.sendFromMobileComposer(QStringLiteral("hello from the phone"));
  ASSERT_FALSE(fromBob.isEmpty()) << bob.seen.toStdString();
  const QJsonObject atAlice = alice.bubbleOnceShown(QStringLiteral("hello from the phone"));
  EXPECT_EQ(messageIdOf(atAlice), messageIdOf(fromBob)) << alice.seen.toStdString();
  EXPECT_TRUE(nameOf(atAlice).startsWith(QStringLiteral("bob, "))) << nameOf(atAlice).toStdString();

  const QJsonObject fromAlice = alice.send(QStringLiteral("hello phone"));
  ASSERT_FALSE(fromAlice.isEmpty()) << alice.seen.toStdString();
  const QJsonObject atBob = bob.bubbleOnceShown(QStringLiteral("hello phone"));
  EXPECT_EQ(messageIdOf(atBob), messageIdOf(fromAlice)) << bob.seen.toStdString();
  EXPECT_TRUE(nameOf(atBob).startsWith(QStringLiteral("alice, "))) << nameOf(atBob).toStdString();

  const QJsonObject again = bob.sendFromMobileComposer(QStringLiteral("second from the phone"));
  ASSERT_FALSE(again.isEmpty()) << bob.seen.toStdString();
  EXPECT_FALSE(alice.bubbleOnceShown(QStringLiteral("second from the phone")).isEmpty()) << alice.seen.toStdString();
}

}  // namespace VELARO_FILE_SCOPE
