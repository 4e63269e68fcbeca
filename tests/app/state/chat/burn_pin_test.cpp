/*
 * Tests two limits on a message's content: burning, timed from the first opening or from the
 * sending, and sealing under a PIN with five wrong tries in a row allowed at most. Messages are
 * received or appended to the chat, then opened or unlocked through the state, while the virtual
 * clock brings timers due and burnDue sweeps up what is overdue. A burned message stays as a stub
 * that records how it ended and may owe its sender a receipt. Burns started by a timer finish on
 * the event loop, so the tests wait for them with until; storedMessages shows what reached the
 * log.
 */
#include <gtest/gtest.h>

#include "bindings/messaging.h"
#include "chat_fixture.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using BurnTest = ChatTest;
using PinTest = ChatTest;
using models::BurnEnd;
using models::PinResult;

models::Message withFields(const models::Message& message, const std::function<void(models::Message::Fields&)>& change) {
  auto fields = message.fields();
  change(fields);
  return models::Message(std::move(fields));
}

// Seals text alone, without media. Each caller clears the plain text or leaves it aside, as the
// content to be unlocked is in these bytes.
QByteArray sealedText(const QString& text, const QString& pin) {
  const AppArgs<wire::api::SealPin> args{.text = text, .media = std::nullopt, .pin = pin, .hint = "hint"};
  return await(sealPin(args));
}

TEST_F(BurnTest, AReceivedBurningMessageBurnsItsTimeAfterItWasFirstOpened) {
  await(state().receiveMessage(account_, peer_,
                               withFields(incoming(1), [](auto& f) { f.burnTtl = 10; }), false));
  await(state().receiveMessage(account_, peer_,
                               withFields(incoming(2), [](auto& f) { f.burnTtl = 10; }), false));
  // Never opened: never burns.
  await(state().burnDue());
  // Six times the ten seconds allowed, so a time counted from receipt would have run out.
  clock_.advance(60'000);
  await(state().burnDue());
  EXPECT_FALSE(chat()->messages()[1].burned());

  const models::Message first = chat()->messages()[0];
  await(state().openBurn(account_, peer_, first));
  clock_.advance(5'000);
  await(state().openBurn(account_, peer_, first));  // opened once, one timer
  EXPECT_EQ(state().burnTimers().size(), 1u);
  // 5,000 + 4,999 ms is one millisecond short of ten seconds after the first opening. Had the
  // second opening restarted the timer, the burn would come only at 15 seconds.
  clock_.advance(4'999);
  EXPECT_FALSE(chat()->messages()[0].burned());
  clock_.advance(1);
  // The clock only sets the timer off; the burn still has to write the log before the message
  // changes.
  ASSERT_TRUE(until([&] { return chat()->messages()[0].burned().has_value(); }));
  const models::Message& stub = chat()->messages()[0];
  ASSERT_EQ(stub.burned(), BurnEnd::viewed);
  EXPECT_TRUE(stub.text().isEmpty());
  // The friend has no keys here, so the receipt is still owed.
  EXPECT_TRUE(stub.receiptPending());
  EXPECT_TRUE(state().burnTimers().empty());
  // The debt is stored with the stub, so it is not forgotten when the program ends.
  EXPECT_TRUE(storedMessages()[0].receiptPending());
}

TEST_F(BurnTest, AfterARestartTheSweepBurnsWhatIsDueAndArmsWhatIsNot) {
  for (int n : {1, 2}) {
    await(state().receiveMessage(account_, peer_, withFields(incoming(n), [](auto& f) { f.burnTtl = 10; }), false));
  }
  await(state().openBurn(account_, peer_, chat()->messages()[0]));
  clock_.advance(5'000);
  // Opened five seconds after the first, so the two fall due at 10 and 15 seconds.
  await(state().openBurn(account_, peer_, chat()->messages()[1]));
  reload();
  EXPECT_TRUE(chat()->hasOlder()) << "the sweep at start-up reads only the burning ones";
  clock_.advance(6'000);  // the first is due, the second has 4 s left
  await(state().burnDue());
  EXPECT_EQ(chat()->messages()[0].burned(), BurnEnd::viewed);
  EXPECT_FALSE(chat()->messages()[1].burned());
  // Reaches 15 seconds. No sweep is called this time: the one before must have set a timer for the
  // second message.
  clock_.advance(4'000);
  EXPECT_TRUE(until([&] { return chat()->messages()[1].burned() == BurnEnd::viewed; }));
}

TEST_F(BurnTest, ASentBurningMessageExpiresADayAfterItWasSentWithoutAReceipt) {
  // Sends to a demo friend stay local, so no relay has to answer.
  peer_->demo = true;
  peer_->markChanged();
  await(state().sendText(account_, peer_, "gone tomorrow", {.burnTtl = 30}));
  // One second short of 24 hours (86,400 s). The 30 seconds of burnTtl have long passed, which
  // shows that they do not govern the sender's own copy.
  clock_.advance(86'399'000);
  await(state().burnDue());
  EXPECT_FALSE(chat()->messages()[0].burned());
  clock_.advance(1'000);
  await(state().burnDue());
  EXPECT_EQ(chat()->messages()[0].burned(), BurnEnd::expired);
  // The receipt is owed by the one who received a message, so the sender's expired copy owes none.
  EXPECT_FALSE(chat()->messages()[0].receiptPending());
}

TEST_F(BurnTest, AFailedBurnIsRetriedEvery30Seconds) {
  await(state().receiveMessage(account_, peer_, withFields(incoming(1), [](auto& f) { f.burnTtl = 1; }), false));
  await(state().openBurn(account_, peer_, chat()->messages()[0]));
  // Set only after the opening, whose own writes would otherwise use up the single failure.
  files_.failRename(1);  // the log rewrite of the burn
  velaro::testing::LogCapture log;
  clock_.advance(1'000);
  ASSERT_TRUE(until([&] { return log.lines().contains("[relay] burn failed: FileError"); }));
  // A burn that could not be written leaves the message whole, so the thread does not run ahead of
  // the log.
  EXPECT_FALSE(chat()->messages()[0].burned());
  // Only one rename was told to fail, so the retry after 30 seconds goes through.
  clock_.advance(30'000);
  EXPECT_TRUE(until([&] { return chat()->messages()[0].burned() == BurnEnd::viewed; }));
}

TEST_F(BurnTest, AReceiptFromAStrangerOrForAnUnknownMessageChangesNothing) {
  peer_->demo = true;
  peer_->markChanged();
  await(state().sendText(account_, peer_, "burning", {.burnTtl = 30}));
  // Never added to the account's friends, though the id in the receipt is a real one.
  const auto stranger = std::make_shared<models::Friend>("S-stranger");
  const QString id = chat()->messages()[0].id();
  await(state().receiveBurned(account_, stranger, {id}));
  // The same id twice and one that no message has: neither may raise an error or burn anything.
  await(state().receiveBurned(account_, peer_, {id, id, idOf(99)}));
  // The sender's copy stays until its own day is up.
  EXPECT_FALSE(chat()->messages()[0].burned());
}

TEST_F(BurnTest, AReceiptDeletesTheRelayBlobOnceNothingElseUsesIt) {
  account_->setDevice(
      newDeviceKeys({.ik_seed = SecretBytes::copyOf(QByteArray(32, 2)), .sid = account_->sid(), .created = 1}));
  MediaInfo photo;
  photo.kind = "image";
  photo.url = "https://relay.invalid/v1/blob/photo1";
  // Appends sent messages directly to the chat, both with the same attachment address and without
  // any upload.
  const auto sentWith = [&](int n, std::int64_t burnTtl) {
    chat()->messages().append(models::Message({.id = idOf(n), .out = true, .at = models::timeFromMilliseconds(clock_.nowMs()),
                                             .media = photo, .burnTtl = burnTtl}));
  };
  sentWith(1, 10);
  sentWith(2, 0);  // the same attachment, sent again without burning
  const auto deletes = [&] {
    return std::ranges::count_if(blobs_.requests, [](const auto& sent) { return sent->request.method == "DELETE"; });
  };
  await(state().receiveBurned(account_, peer_, {idOf(1)}));
  // Message 2 still shows the photo, so its blob must stay on the relay.
  EXPECT_EQ(deletes(), 0);
  chat()->messages().removeLast();
  // With message 2 gone, the same receipt now leads to the deletion. A repeated receipt is thus
  // judged anew against what the chat holds.
  await(state().receiveBurned(account_, peer_, {idOf(1)}));
  ASSERT_EQ(deletes(), 1);
  EXPECT_TRUE(blobs_.requests.back()->request.url.path().endsWith("/photo1"));
  // The sender's copy stays until its own day is up.
  EXPECT_FALSE(chat()->messages()[0].burned());
}

TEST_F(PinTest, FiveWrongPinsInARowEndTheMessageAndARightOneResetsTheCount) {
  await(state().receiveMessage(account_, peer_,
                               withFields(incoming(1), [](auto& f) {
                                 // A sealed message arrives without readable text; its content is
                                 // only in the sealed bytes.
                                 f.text.clear();
                                 f.sealed = sealedText("secret", "1234");
                               }),
                               false));
  const ThreadPtr thread = chat();
  const models::Message sealed = chat()->messages()[0];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(await(state().unlockPin(account_, thread, sealed, "0000")), PinResult::wrong);
  // The count is kept on the message in the thread, not on the copy that the test passes in.
  EXPECT_EQ(chat()->messages()[0].pinFails(), 3);
  EXPECT_EQ(await(state().unlockPin(account_, thread, sealed, "1234")), PinResult::ok);
  EXPECT_EQ(chat()->messages()[0].pinFails(), 0);
  EXPECT_TRUE(state().isUnlocked(sealed));
  // The opened text is reached through revealed, and relock takes that access away again.
  EXPECT_EQ(state().revealed(chat()->messages()[0]).text(), "secret");
  state().relock(*thread);
  EXPECT_FALSE(state().isUnlocked(sealed));

  // With the three before, seven wrong tries in all, but only four in a row. Without the reset the
  // second of these would already end the message.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(await(state().unlockPin(account_, thread, sealed, "0000")), PinResult::wrong);
  // Stored after each wrong try, so a restart does not give new ones.
  EXPECT_EQ(storedMessages()[0].pinFails(), 4);
  EXPECT_EQ(await(state().unlockPin(account_, chat(), chat()->messages()[0], "0000")), PinResult::deleted);
  EXPECT_TRUE(chat()->messages().isEmpty());
  EXPECT_TRUE(storedMessages().isEmpty());
}

TEST_F(PinTest, TheFifthWrongPinOfAReceivedBurningMessageLeavesAViewedStub) {
  await(state().receiveMessage(account_, peer_,
                               withFields(incoming(1), [](auto& f) {
                                 f.text.clear();
                                 f.burnTtl = 10;
                                 f.sealed = sealedText("secret", "1234");
                                 // Four failures already on record, so a single wrong PIN is the
                                 // fifth.
                                 f.pinFails = 4;
                               }),
                               false));
  EXPECT_EQ(await(state().unlockPin(account_, chat(), chat()->messages()[0], "9999")), PinResult::deleted);
  // The result is the same as for a message that does not burn, but here a stub must remain, since
  // it carries the receipt still owed to the sender.
  ASSERT_EQ(chat()->messages().size(), 1);
  EXPECT_EQ(chat()->messages()[0].burned(), BurnEnd::viewed);
  EXPECT_TRUE(chat()->messages()[0].receiptPending());
}

TEST_F(PinTest, PlainAndVanishedMessagesNeedNoPin) {
  const models::Message plain = incoming(1);
  // Without sealed content there is nothing to check, so even a wrong PIN is answered with ok.
  EXPECT_EQ(await(state().unlockPin(account_, chat(), plain, "0000")), PinResult::ok);
  const models::Message vanished = withFields(incoming(2), [](auto& f) { f.sealed = sealedText("s", "1111"); });
  // The PIN is right, but the message was never put into the thread, and that alone decides the
  // answer.
  EXPECT_EQ(await(state().unlockPin(account_, chat(), vanished, "1111")), PinResult::gone);
  EXPECT_FALSE(state().isUnlocked(vanished));
}

}  // namespace
}  // namespace velaro::app::testing
