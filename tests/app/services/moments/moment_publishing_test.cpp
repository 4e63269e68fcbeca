/*
 * Follows a moment from publish on A's account to the record and cached media on B's. Publishing
 * checks the input, uploads, saves the record and only then sends the keys; viewers whose key did
 * not go out stay in unsent for sendKeys. A delivered key gives the receiver a record at once,
 * while the content and its media are fetched in the background, which is why tests wait with
 * runUntil. Faults set on the relay, the downloads or the store's files show what is left after a
 * failure at each stage.
 */
#include <gtest/gtest.h>

#include "l10n/localisation.h"
#include "moment_fixture.h"
#include "network/transport_errors.h"
#include "runtime/errors.h"
#include "store/file_name_hash.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Moment;
using MomentPublishingTest = MomentTest;

// Runs the task and returns the message of its StateError, or an empty string when it was
// accepted. Other exceptions pass through and fail the test.
QString refusalOf(QCoro::Task<Moment> task) {
  try {
    await(std::move(task));
  } catch (const StateError& error) {
    return error.message();
  }
  return {};
}

TEST_F(MomentPublishingTest, AKeyGoesOnlyToTheChosenViewerWhoFetchesTheContentAndItsMedia) {
  const QByteArray picture = png();
  // The blanks around the text are trimmed before it is sent. The pictures differ in size, so
  // mixed-up media would show when B opens the first one.
  const Moment sent = publishToB(QStringLiteral("  at the sea  "), {picked(picture), picked(png(6))});
  EXPECT_EQ(sent.text, "at the sea");
  EXPECT_EQ(sent.viewers, QList<QString>{b_->sid()});
  EXPECT_TRUE(sent.unsent.isEmpty());
  EXPECT_TRUE(sentTo(c_->sid()).isEmpty()) << "C was not chosen";
  ASSERT_EQ(sent.media.size(), 2);
  // The author's own media are in its cache from the upload on.
  EXPECT_TRUE(await(state().hasMedia(a_, sent.media[0])));

  // The record, its content and its media arrive one after another, so the condition tests them in
  // that order and looks at the null pointer first.
  runUntil([&] { return bCopy(sent.id) && bCopy(sent.id)->fetched && !bCopy(sent.id)->mediaPending; });
  const Moment* copy = bCopy(sent.id);
  EXPECT_EQ(copy->text, "at the sea");
  EXPECT_EQ(copy->media.size(), 2);
  EXPECT_EQ(await(state().openMedia(b_, copy->media[0])), picture);
  // Fetching does not lower the count; only markSeen does.
  EXPECT_EQ(b_->unseen, 1);
  EXPECT_EQ(moments::MomentService::timeline(*b_).size(), 1);
  EXPECT_TRUE(moments::MomentService::timeline(*c_).isEmpty());
  moments().markSeen(b_);
  EXPECT_EQ(b_->unseen, 0);

  // Both sides read their records back after a restart.
  reloadAccounts();
  ASSERT_EQ(a_->moments.size(), 1);
  EXPECT_TRUE(a_->moments[0].outgoing);
  ASSERT_EQ(b_->moments.size(), 1);
  EXPECT_EQ(b_->moments[0].text, "at the sea");
}

TEST_F(MomentPublishingTest, WhatIsPublishedIsBoundedAndNothingIsLeftOfARefusal) {
  const QList<FriendPtr> b{a_->friends[0]};
  QList<FriendPtr> many;
  // One more friend than the 50 allowed, as the ten files below are one more than nine.
  for (int i = 0; i < 51; ++i) many.append(keyedFriend(*a_, QStringLiteral("S-f%1").arg(i)));
  const QList<moments::MomentFile> ten(10, picked(png()));
  struct Case {
    QString text;
    QList<moments::MomentFile> files;
    QList<FriendPtr> viewers;
    QString refusal;
  };
  // Each case breaks one rule and keeps to the others, so the message shows which check refused
  // it. No viewers and too many viewers share one message.
  const QList<Case> cases{
      {QStringLiteral(" \n "), {}, b, t(QStringLiteral("内容不能为空"))},
      {QString(2001, QLatin1Char('x')), {}, b, t(QStringLiteral("文字不能超过 {p0} 字"), {{"p0", "2000"}})},
      {QStringLiteral("x"), ten, b, t(QStringLiteral("最多选 {p0} 个图片或视频"), {{"p0", "9"}})},
      {QStringLiteral("x"), {}, {}, t(QStringLiteral("请选择 1 到 {p0} 个好友"), {{"p0", "50"}})},
      {QStringLiteral("x"), {}, many, t(QStringLiteral("请选择 1 到 {p0} 个好友"), {{"p0", "50"}})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusalOf(moments().publish(a_, c.files, false, c.text, c.viewers)), c.refusal);
  }
  // No upload was made, so the checks come before any bytes leave the account.
  EXPECT_EQ(relay_.uploads, 0);
  EXPECT_TRUE(a_->moments.isEmpty());

  // The limits themselves are accepted.
  many.removeLast();
  // Now exactly 50 viewers and 2000 characters.
  await(moments().publish(a_, {}, false, QString(2000, QLatin1Char('x')), many));
  // Files make up for the empty text.
  await(moments().publish(a_, QList<moments::MomentFile>(9, picked(png())), false, {}, b));
  EXPECT_EQ(a_->moments.size(), 2);
  EXPECT_EQ(a_->moments[1].media.size(), 9);
}

TEST_F(MomentPublishingTest, APublicMomentGoesToEveryFriendThatCanBeSentTo) {
  // Each of these four friends has one reason to be left out: a demo contact, a lost connection, a
  // block, or missing friend keys. B and C remain, in the order of the friend list.
  keyedFriend(*a_, QStringLiteral("S-demo"))->demo = true;
  keyedFriend(*a_, QStringLiteral("S-gone"))->connected = false;
  keyedFriend(*a_, QStringLiteral("S-blocked"));
  a_->blocked.insertOrAssign(QStringLiteral("S-blocked"), QStringLiteral("X"));
  addFriend(*a_, QStringLiteral("S-nokeys"));
  const Moment sent = await(moments().publish(a_, {}, true, QStringLiteral("all"), {}));
  EXPECT_EQ(sent.viewers, (QList<QString>{b_->sid(), c_->sid()}));
  EXPECT_TRUE(sent.isPublic);
}

TEST_F(MomentPublishingTest, UndeliveredKeysStayForTheRetryAndAViewerNoLongerAFriendIsGivenUp) {
  QList<FriendPtr> viewers;
  for (int i = 0; i < 6; ++i) viewers.append(keyedFriend(*a_, QStringLiteral("S-v%1").arg(i)));
  QList<QString> tried;
  // Notes each try before failing it as a network error, so tried counts attempts and not
  // deliveries.
  relay_.sendFault = [&tried](const QString& to) {
    tried.append(to);
    throw SocketException(QStringLiteral("unreachable"));
  };
  const Moment sent = await(moments().publish(a_, {}, false, QStringLiteral("hi"), viewers));
  EXPECT_EQ(tried.size(), 4) << "the pass stops after the network failures";
  // Four viewers failed and two were never tried; all six are kept for the retry.
  EXPECT_EQ(sent.unsent.size(), 6);

  // The sixth viewer is no longer a friend, so the retry sends five keys and still ends with
  // unsent empty.
  viewers[5]->connected = false;
  tried.clear();
  // This one only notes the try and does not throw, so the sends go through.
  relay_.sendFault = [&tried](const QString& to) { tried.append(to); };
  await(moments().sendKeys(a_, sent.id));
  EXPECT_EQ(tried.size(), 5);
  EXPECT_TRUE(a_->moments[0].unsent.isEmpty());
  EXPECT_EQ(relay_.sent.size(), 5U);
}

TEST_F(MomentPublishingTest, AFailedUploadOrSaveLeavesNoMoment) {
  // The first upload succeeds and the second fails, so the publish breaks off halfway.
  relay_.uploadFault = [](int upload) {
    if (upload == 2) throw StateError(QStringLiteral("relay refused"));
  };
  EXPECT_EQ(refusalOf(moments().publish(a_, {picked(png()), picked(png())}, false, "x", {a_->friends[0]})),
            "relay refused");
  relay_.uploadFault = {};
  // The next write fails, which is the save of the new moment. As keys follow the save, none may
  // be sent.
  files_.failWrite(1);
  EXPECT_THROW(await(moments().publish(a_, {}, false, "x", {a_->friends[0]})), std::exception);
  EXPECT_TRUE(a_->moments.isEmpty());
  EXPECT_TRUE(relay_.sent.empty()) << "no key goes out for a moment that was not kept";
}

TEST_F(MomentPublishingTest, ReceivedKeysAreKeptOnceFromCurrentFriendsWithinTheirLimits) {
  const Moment sent = publishToB();
  runUntil([&] { return bCopy(sent.id) && bCopy(sent.id)->fetched; });
  // The same id, time and pointer as in the key B already has.
  const QByteArray key = models::encodeMomentKey(sent.id, models::unixMilliseconds(sent.at), sent.pointer);
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), key)) << "a repeated key is done with";
  EXPECT_EQ(b_->moments.size(), 1);

  // A key from the future is dated now; one whose blob is over the cap is no key.
  models::MomentPointer big = sent.pointer;
  // One byte over 1 MiB. Unlike a repeated key, which is answered with true, this one is turned
  // down with false.
  big.size = 1'048'577;
  EXPECT_FALSE(deliverPayload(b_, a_->sid(), models::encodeMomentKey("m-big", 0, big)));
  // One hour ahead of the clock. B dates the record with its own present time, so a sender cannot
  // place a moment in the future.
  const std::int64_t later = clock_.nowMs() + 3'600'000;
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), models::encodeMomentKey("m-future", later, sent.pointer)));
  EXPECT_EQ(b_->moments.last().at, models::timeFromMilliseconds(clock_.nowMs()));

  // Nothing is kept from a friend who is no longer connected.
  b_->friends[0]->connected = false;
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), models::encodeMomentKey("m-late", 0, sent.pointer)));
  // The first moment and m-future; m-late was answered with true but not kept.
  EXPECT_EQ(b_->moments.size(), 2);
  EXPECT_EQ(downloadsOf(QStringLiteral("https://relay.invalid/o/up2")), 0);
}

TEST_F(MomentPublishingTest, AKeyWhoseSaveFailsIsTakenBackForTheRelayToBringAgain) {
  const Moment sent = await(moments().publish(a_, {}, false, "x", {a_->friends[0]}));
  files_.failWrite(1);
  // The error reaches the caller, so the item does not count as handled. The record and the unseen
  // count go back together; otherwise the count would stand for a moment that is not there.
  EXPECT_THROW(deliver(b_), PersistException);
  EXPECT_TRUE(b_->moments.isEmpty());
  EXPECT_EQ(b_->unseen, 0);
}

TEST_F(MomentPublishingTest, ContentFailingItsHashIsRefusedWithoutFetchingItsMedia) {
  const Moment sent = await(moments().publish(a_, {picked(png())}, false, "x", {a_->friends[0]}));
  // Flips one bit and keeps the length, so a check of the size alone would not notice.
  relay_.blobs[sent.pointer.url][10] ^= 1;
  velaro::testing::LogCapture log;
  deliver(b_);
  // The download is counted before its content is checked, so the test also waits for the log line
  // that ends the failed fetch.
  runUntil([&] { return downloadsOf(sent.pointer.url) == 1 && log.lines().join('\n').contains("moment fetch failed"); });
  EXPECT_FALSE(bCopy(sent.id)->fetched);
  // The media are listed in the content, so none may be fetched from content that failed its
  // check.
  EXPECT_EQ(downloadsOf(sent.media[0].url), 0);
  EXPECT_TRUE(moments::MomentService::timeline(*b_).isEmpty());
}

TEST_F(MomentPublishingTest, ContentGoneAfterItsSevenDaysMakesTheMomentGone) {
  const Moment sent = await(moments().publish(a_, {}, false, "x", {a_->friends[0]}));
  relay_.blobs.clear();  // the relay dropped it when its 7 days were up
  // Seven days in milliseconds, 604,800,000. The key is delivered only after that, and the relay
  // answers the download with a 404.
  clock_.advance(7LL * 86'400'000);
  deliver(b_);
  // The moment ends as gone and no longer counts as unseen. A server error would have left it
  // waiting for another try.
  runUntil([&] { return bCopy(sent.id)->gone; });
  EXPECT_EQ(b_->unseen, 0);
  await(moments().refresh(b_));
  EXPECT_EQ(downloadsOf(sent.pointer.url), 1) << "a gone moment is not fetched again";
}

TEST_F(MomentPublishingTest, AnAccountWhoseMomentsFailedToLoadIsNeverWrittenOver) {
  await(moments().publish(a_, {}, false, "kept", {a_->friends[0]}));
  // The file with A's moments: it lies in the directory of identity m1 and is named after the hash
  // of uid a.
  const QString file = store_->identityDir("m1") + "/mom_" + fileNameHash("a") + ".bin";
  files_.failReadsOf(file);
  velaro::testing::LogCapture log;
  reloadAccounts();
  EXPECT_TRUE(log.lines().join('\n').contains("load moments failed: "));
  // After the failed read A's list is empty in memory only. Saving a new moment now would replace
  // the file and lose "kept", so publish refuses.
  EXPECT_EQ(refusalOf(moments().publish(a_, {}, false, "new", {a_->friends[0]})),
            t(QStringLiteral("朋友圈记录读取失败")));
  EXPECT_TRUE(a_->moments.isEmpty());

  // With reads working again the old moment is back, which shows that nothing was written over it
  // in between.
  files_.heal();
  reloadAccounts();
  ASSERT_EQ(a_->moments.size(), 1);
  EXPECT_EQ(a_->moments[0].text, "kept");
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
