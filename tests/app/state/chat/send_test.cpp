/*
 * Exercises sending from the account to a demo friend: texts, PIN texts, files, friend cards and
 * authorised links. Each send is judged by what it leaves behind, which is the local copy, the
 * stored log, the account's tokens or the last error. Three tests fail the first log write and
 * follow the different ways the missing line is made up for. Where a test clears the friend's demo
 * flag, the send takes the ordinary route instead.
 */
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "invites/invite_link.h"
#include "runtime/errors.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using SendTest = DemoChatTest;

// Both texts ask for a pin, but the one with a burn time goes out unpinned.
TEST_F(SendTest, ATextIsPinnedOnSendUnlessItBurnsAndADemoFriendAnswers) {
  await(state().sendText(account_, peer_, "hello", {.pin = true}));
  await(state().sendText(account_, peer_, "burning", {.burnTtl = 10, .pin = true}));
  ASSERT_EQ(chat()->messages().size(), 2);
  const models::Message& copy = chat()->messages()[0];
  EXPECT_TRUE(copy.out());
  EXPECT_EQ(copy.text(), "hello");
  EXPECT_TRUE(chat()->isPinned(copy.id()));
  EXPECT_FALSE(chat()->pins.contains(chat()->messages()[1].id()));
  EXPECT_EQ(sound_.sentTones, 2);

  // The demo friend's answers wait on the clock. After one second both are there, so two sends
  // make four messages, all of them logged.
  clock_.advance(1'000);
  ASSERT_TRUE(until([&] { return chat()->messages().size() == 4; }));
  EXPECT_FALSE(chat()->messages()[2].out());
  EXPECT_EQ(chat()->messages()[2].text(), "收到：hello");
  EXPECT_EQ(storedMessages().size(), 4);
}

// The send itself succeeds: the copy stays in the chat and the failure is just logged. The hint
// loses its outer spaces. The retry is due after 30 seconds, so nothing is written at 29'999 ms
// and the line is there one millisecond later.
TEST_F(SendTest, ASentMessageWhoseLogLineFailedIsWrittenLater) {
  files_.failWrite(1);
  velaro::testing::LogCapture log;
  await(state().sendPinText(account_, peer_, "sealed", 0, " hint ", "1234", {}));
  EXPECT_TRUE(log.lines().contains("[relay] save message failed: FileError"));
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].pinHint(), "hint");
  EXPECT_EQ(loggedLines(), 0);

  // The retry writes the whole log, with the line that was missing.
  clock_.advance(29'999);
  EXPECT_EQ(loggedLines(), 0);
  clock_.advance(1);
  ASSERT_TRUE(until([&] { return loggedLines() == 1; }));
  const QList<models::Message> stored = storedMessages();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_TRUE(stored[0].sealed());
}

// The test does not move the clock, so the line has to reach the log without waiting for the 30
// second retry.
TEST_F(SendTest, ALogMissingALineIsWrittenWholeAtExit) {
  files_.failWrite(1);
  await(state().sendPinText(account_, peer_, "sealed", 0, {}, "1111", {}));
  EXPECT_EQ(storedMessages().size(), 1);
}

// The second send finds a line missing and writes both messages, rather than appending its own
// alone.
TEST_F(SendTest, ALaterLineOfAThreadWithAMissingOneWritesTheWholeLog) {
  files_.failWrite(1);
  await(state().sendPinText(account_, peer_, "first", 0, {}, "1111", {}));
  await(state().sendPinText(account_, peer_, "second", 0, {}, "1111", {}));
  EXPECT_EQ(storedMessages().size(), 2);
}

TEST_F(SendTest, AFriendRemovedWhileTheSendIsOnItsWayGetsNoLocalCopy) {
  // The task starts running at the call, so the friend is removed between the start of the send
  // and its end. The late finish must neither create a conversation nor report an error.
  QCoro::Task<void> sending = state().sendPinText(account_, peer_, "sealed", 0, {}, "1111", {});
  account_->friends.removeAll(peer_);
  await(std::move(sending));
  EXPECT_TRUE(account_->conversations.isEmpty());
  EXPECT_EQ(state().lastError(), std::nullopt);
}

TEST_F(SendTest, FilesToADemoFriendAreRefusedAndOthersGoThroughTheFileTransfer) {
  await(state().sendFile(account_, peer_, "bytes", "image/png", "a.png"));
  EXPECT_EQ(state().lastError(), "离线模式不能发送文件");
  EXPECT_THROW(await(state().sendUploadedFile(account_, peer_, MediaInfo{}, {})), StateError);

  peer_->demo = false;
  peer_->markChanged();
  state().clearLastError();
  await(state().sendFile(account_, peer_, "bytes", "image/png", "a.png"));
  // The upload needs the account's device keys, which it has not.
  EXPECT_EQ(state().lastError(), "账号还没有注册到中继");
  EXPECT_TRUE(chat()->messages().isEmpty());
}

// An invite is added when the card shows a connected friend other than the recipient and carries
// no invite yet. Each further case breaks one of these conditions and must keep its invite field
// as it was.
TEST_F(SendTest, ACardOfAFriendTheRecipientCanBeReferredToGetsAnInvite) {
  const FriendPtr carol = addFriend(*account_, "S-carol");
  const FriendPtr dave = addFriend(*account_, "S-dave");
  dave->connected = false;
  dave->markChanged();
  const struct {
    CardInfo card;
    bool invited;
  } cases[] = {
      {{.sid = "S-carol", .username = "carol", .nickname = "C"}, true},
      {{.sid = "S-carol", .invite = "im://add?v=1&h=S-carol&e=1&t=x"}, false},
      {{.sid = "S-peer"}, false},   // the recipient's own card
      {{.sid = "S-dave"}, false},   // a friend no longer connected
      {{.sid = "S-erin"}, false},   // not a friend
  };
  for (const auto& [card, invited] : cases) {
    const CardInfo sent = state().withReferralInvite(*account_, *peer_, card);
    EXPECT_EQ(sent.invite != card.invite, invited) << card.sid.toStdString();
    EXPECT_EQ(sent.nickname, card.nickname);
  }
  const auto link = invites::InviteLink::tryParse(state().withReferralInvite(*account_, *peer_, cases[0].card).invite);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->h, "S-carol");
  EXPECT_EQ(link->u, "carol");
  // The invite runs out 86'400 seconds, one day, after it was made.
  EXPECT_EQ(models::unixSeconds(link->e), clock_.nowSeconds() + 86'400);
  EXPECT_FALSE(link->t.isEmpty());
}

TEST_F(SendTest, AnAuthorisedLinkRemembersItsRootTokenOnlyWhenSent) {
  const models::LinkAuthDraft draft{.root = "root-1", .life = std::chrono::hours(1)};
  await(state().sendText(account_, peer_, "https://example.org", {.link = true, .linkAuth = draft}));
  EXPECT_EQ(account_->linkRootTokens, QList<QString>{"root-1"});
  // The lifetime is kept in seconds, so the draft's one hour becomes 3600.
  EXPECT_EQ(*account_->linkTokenLifetimes.find("root-1"), 3600);
  // A draft without the link flag is ignored.
  await(state().sendText(account_, peer_, "plain", {.linkAuth = models::LinkAuthDraft{.root = "root-2"}}));
  peer_->demo = false;
  peer_->markChanged();
  // This friend is no longer a demo one and the text does not get sent, so root-3 must leave no
  // trace in the account.
  await(state().sendText(account_, peer_, "https://example.org", {.link = true, .linkAuth = models::LinkAuthDraft{.root = "root-3"}}));
  EXPECT_EQ(account_->linkRootTokens, QList<QString>{"root-1"});
}

}  // namespace
}  // namespace velaro::app::testing
