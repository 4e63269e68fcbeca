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
#include "program_person.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::befriended;
using velaro::testing::kBubble;
using velaro::testing::kTitle;
using velaro::testing::nameOf;
using velaro::testing::nodeOf;
using velaro::testing::onboard;
using velaro::testing::Person;
using velaro::testing::startTwoFriends;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// The mobile page's bar names the friend, as the conversation's header does.
const QString kMobileTitle = QStringLiteral("mobile-bar-title");
// The mobile home's messages tab.
const QString kMobileHome = QStringLiteral("mobile-tab-2");

QString messageIdOf(const QJsonObject& bubble) {
  return bubble[QStringLiteral("object")].toString().mid(kBubble.size());
}

TEST(ChatBinary, TwoProgramsBefriendAndSeeEachOthersMessagesInTheirPanes) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  Person alice;
  Person bob;
  ASSERT_EQ(startTwoFriends(relay, alice, bob), "");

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

  ASSERT_EQ(befriended(alice, bob), "");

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
