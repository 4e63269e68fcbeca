/*
 * Plays what happens to a moment after it is published: likes, comments, withdrawals, deletes and
 * hides between the author A and the viewers B and C. A call on the moment service acts on the
 * sender's account at once and puts a payload in the played relay; the other side changes only
 * when deliver hands it over. Repeated, stale or unauthorised items are encoded or saved by the
 * test and given straight to deliverPayload. There a true result means that the item is done with,
 * even when it changed nothing.
 */
#include <gtest/gtest.h>

#include "l10n/localisation.h"
#include "moment_fixture.h"
#include "runtime/errors.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::Moment;
using models::MomentAction;
using moments::MomentService;

class MomentInteractionsTest : public MomentTest {
 protected:
  // A's moment for B and C, fetched on both sides.
  Moment shared() {
    // On A's account friends[0] is B and friends[1] is C; the tests below rely on this order as
    // well.
    const Moment sent =
        await(moments().publish(a_, {picked(png())}, false, QStringLiteral("shared"), {a_->friends[0], a_->friends[1]}));
    // Delivering also empties the relay of the two keys, so what sentTo returns later was sent by
    // the test itself.
    deliver(b_);
    deliver(c_);
    // Fetching goes on after deliver returns. Without this wait a test could act on a copy that
    // has no content yet, or whose media are still being loaded.
    runUntil([&] {
      const Moment* atC = moments::findMoment(*c_, sent.id, a_->sid());
      return bCopy(sent.id)->fetched && !bCopy(sent.id)->mediaPending && atC && atC->fetched && !atC->mediaPending;
    });
    return sent;
  }
  // Looks the moment up again on each call, because the value returned by publish is a copy that
  // does not see later likes and comments. A must still hold the moment, as the result is
  // dereferenced.
  Moment& own(const Moment& sent) { return *moments::findMoment(*a_, sent.id, a_->sid()); }
  std::optional<MomentAction> lastActionTo(const QString& sid) {
    const QList<SentSystem> items = sentTo(sid);
    if (items.isEmpty()) return std::nullopt;
    return models::decodeMomentAction(items.last().payload);
  }
};

TEST_F(MomentInteractionsTest, LikesReachTheAuthorAsNoticesAndEachLikeIsNewerThanTheLast) {
  const Moment sent = shared();
  // The second call asks for the state B's copy already has, so it sends nothing. The unlike and
  // the new like after it are real changes, which makes three actions in all.
  await(moments().like(b_, *bCopy(sent.id), true));
  await(moments().like(b_, *bCopy(sent.id), true));
  EXPECT_EQ(sentTo(a_->sid()).size(), 1) << "liking twice sends one action";
  await(moments().like(b_, *bCopy(sent.id), false));
  await(moments().like(b_, *bCopy(sent.id), true));
  const QList<SentSystem> actions = sentTo(a_->sid());
  ASSERT_EQ(actions.size(), 3);
  // Any real time is above -1, so the first action passes. The clock stands still here, so the
  // time of an action cannot be the clock's alone: it has to lie above that of the action before.
  std::int64_t previous = -1;
  for (const SentSystem& item : actions) {
    const std::int64_t ts = models::decodeMomentAction(item.payload)->ts;
    EXPECT_GT(ts, previous) << "the clock did not move, the actions still get newer";
    previous = ts;
  }
  // Like, unlike and like are applied in the order sent, which leaves one liker and the notice of
  // the last like.
  EXPECT_EQ(deliver(a_), (QList<bool>{true, true, true}));
  EXPECT_EQ(MomentService::likers(*a_, own(sent)), QList<QString>{b_->sid()});
  ASSERT_EQ(MomentService::notices(*a_).size(), 1) << "the unlike took the first notice away";
  EXPECT_EQ(MomentService::notices(*a_)[0].kind, "like");
  EXPECT_EQ(MomentService::badge(*a_), 1);

  // A stale like and one on a moment that is not own change nothing.
  EXPECT_TRUE(deliverPayload(a_, b_->sid(), models::encodeMomentAction(sent.id, "unlike", previous - 1)));
  // The unlike is dated one millisecond before B's last like, so the like stands, although the
  // delivery is answered with true.
  EXPECT_EQ(MomentService::likers(*a_, own(sent)).size(), 1);
  // This like is newer than the others, so its time is no reason to drop it; it is ignored because
  // B is not the author of the moment.
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), models::encodeMomentAction(sent.id, "like", previous + 5)));
  EXPECT_TRUE(bCopy(sent.id)->likes.find(a_->sid()) == nullptr);

  moments().markNoticesRead(a_);
  EXPECT_EQ(MomentService::badge(*a_), 0);
  // Counting starts after the first markNoticesRead, whose change is not meant to count. The
  // reference shows the value as it is after the second call.
  const int& notified = countNotifications();
  moments().markNoticesRead(a_);
  EXPECT_EQ(notified, 0) << "nothing to mark: no save, no notification";
}

TEST_F(MomentInteractionsTest, CommentThreadsArePrivateToEachViewer) {
  const Moment sent = shared();
  await(moments().comment(b_, *bCopy(sent.id), QStringLiteral("nice")));
  const Moment* atC = moments::findMoment(*c_, sent.id, a_->sid());
  await(moments().comment(c_, *atC, QStringLiteral("from c")));
  deliver(a_);
  ASSERT_EQ(MomentService::comments(*a_, own(sent)).size(), 2) << "the author sees every thread";
  EXPECT_EQ(MomentService::notices(*a_).size(), 2);

  // The author has to name the thread by its peer, since it has one with each viewer. The first
  // comment is B's, which was sent and delivered before C's.
  const models::MomentComment reply =
      await(moments().comment(a_, own(sent), QStringLiteral("thanks"), b_->sid(), MomentService::comments(*a_, own(sent))[0].cid));
  EXPECT_EQ(reply.peer, b_->sid());
  EXPECT_TRUE(sentTo(c_->sid()).isEmpty()) << "the reply goes to B alone";
  deliver(b_);
  // B has its own comment and the author's reply. C's comment would make three.
  const QList<models::MomentComment> atB = MomentService::comments(*b_, *bCopy(sent.id));
  ASSERT_EQ(atB.size(), 2);
  EXPECT_EQ(atB[0].text, "nice");
  EXPECT_EQ(atB[1].text, "thanks");
  EXPECT_EQ(atB[1].re, reply.re);

  // A friend who is removed takes its thread out of the author's view.
  a_->friends[1]->connected = false;
  // Of "nice", "from c" and "thanks" only C's is left out, so two remain, and the notices go from
  // two to one.
  EXPECT_EQ(MomentService::comments(*a_, own(sent)).size(), 2);
  EXPECT_EQ(MomentService::notices(*a_).size(), 1);
  a_->friends[1]->connected = true;

  // A case without a peer is a viewer writing in its own thread; the refusal is the whole message
  // expected.
  struct Case {
    AccountPtr account;
    std::optional<QString> peer;
    QString text;
    QString refusal;
  };
  // Blank text counts as empty, and 501 characters are one over the limit. The last two cases are
  // about the peer: a viewer may not choose one, and the author may choose only among those who
  // can see the moment.
  const QList<Case> refusals{
      {b_, {}, QStringLiteral("  "), t(QStringLiteral("内容不能为空"))},
      {b_, {}, QString(501, QLatin1Char('x')), t(QStringLiteral("文字不能超过 {p0} 字"), {{"p0", "500"}})},
      {b_, c_->sid(), QStringLiteral("x"), QStringLiteral("only the author picks a peer")},
      {a_, QStringLiteral("S-stranger"), QStringLiteral("x"), t(QStringLiteral("对方不在这条朋友圈的可见范围"))},
  };
  for (const Case& c : refusals) {
    // Each account has its own record of the moment, so the call must get the one that belongs to
    // the commenting account.
    const Moment& target = c.account == a_ ? own(sent) : *bCopy(sent.id);
    try {
      await(moments().comment(c.account, target, c.text, c.peer));
      ADD_FAILURE() << "accepted: " << c.text.left(10).toStdString();
    } catch (const StateError& error) {
      EXPECT_EQ(error.message(), c.refusal);
    }
  }
}

TEST_F(MomentInteractionsTest, AWithdrawnCommentNeverComesBack) {
  const Moment sent = shared();
  const models::MomentComment written = await(moments().comment(b_, *bCopy(sent.id), QStringLiteral("oops")));
  // Saved before deliver drops it from the relay. The same bytes are played again twice, once as a
  // plain duplicate and once after the withdrawal.
  const QByteArray commentPayload = sentTo(a_->sid())[0].payload;
  deliver(a_);
  EXPECT_TRUE(deliverPayload(a_, b_->sid(), commentPayload));
  EXPECT_EQ(own(sent).comments.size(), 1) << "a comment arriving twice counts once";
  EXPECT_EQ(a_->notices.size(), 1);

  await(moments().uncomment(b_, *bCopy(sent.id), written));
  EXPECT_TRUE(bCopy(sent.id)->comments.isEmpty());
  deliver(a_);
  EXPECT_TRUE(own(sent).comments.isEmpty());
  EXPECT_TRUE(a_->notices.isEmpty());
  // Removing the comment alone would not be enough: its payload is still valid and would add the
  // comment again, so the withdrawal has to outlast it.
  EXPECT_TRUE(deliverPayload(a_, b_->sid(), commentPayload));
  EXPECT_TRUE(own(sent).comments.isEmpty()) << "the late copy stays withdrawn";
}

TEST_F(MomentInteractionsTest, AnActionFromSomeoneWhoMayNotSeeTheMomentIsIgnored) {
  const Moment sent = await(moments().publish(a_, {}, false, QStringLiteral("b only"), {a_->friends[0]}));
  // Encoded by hand, as C never got this moment and has no copy to comment on. C is a connected
  // friend of A, so only the viewer list can keep the comment out.
  const QByteArray comment =
      models::encodeMomentAction(sent.id, "comment", clock_.nowMs(), {.cid = "c1", .text = "sneaky"});
  EXPECT_TRUE(deliverPayload(a_, c_->sid(), comment));
  EXPECT_TRUE(own(sent).comments.isEmpty());
  EXPECT_TRUE(a_->notices.isEmpty());
}

TEST_F(MomentInteractionsTest, DeletingTellsTheViewersThatGotTheKeyAndTheirCopiesGo) {
  QList<FriendPtr> viewers{a_->friends[0], a_->friends[1]};
  // With every send to C failing, publish still succeeds and leaves C among the unsent.
  relay_.sendFault = [this](const QString& to) {
    if (to == c_->sid()) throw StateError(QStringLiteral("refused"));
  };
  const Moment sent = await(moments().publish(a_, {picked(png())}, false, QStringLiteral("bye"), viewers));
  EXPECT_EQ(own(sent).unsent, QList<QString>{c_->sid()});
  // Lifted before the delete, so that C gets no message because it is unsent and not because the
  // send fails.
  relay_.sendFault = {};
  deliver(b_);
  runUntil([&] { return bCopy(sent.id)->fetched && !bCopy(sent.id)->mediaPending; });
  // The like gives A a notice, which must go together with the moment.
  await(moments().like(b_, *bCopy(sent.id), true));
  deliver(a_);
  ASSERT_EQ(a_->notices.size(), 1);

  await(moments().remove(a_, own(sent)));
  EXPECT_TRUE(sentTo(c_->sid()).isEmpty()) << "C never got the key";
  // The content blob is deleted first, then the media.
  EXPECT_EQ(relay_.deleted, (QList<QString>{sent.pointer.url, sent.media[0].url}));
  EXPECT_TRUE(a_->moments.isEmpty());
  EXPECT_TRUE(a_->notices.isEmpty());

  EXPECT_EQ(deliver(b_), QList<bool>{true});
  EXPECT_TRUE(b_->moments.isEmpty());
  EXPECT_FALSE(await(state().hasMedia(b_, sent.media[0]))) << "its cached media went with it";
}

TEST_F(MomentInteractionsTest, ADeleteOfAnUnfetchedMomentLowersUnseenAndOnlyItsAuthorCanDeleteIt) {
  const Moment sent = await(moments().publish(a_, {}, false, QStringLiteral("x"), {a_->friends[0]}));
  // A server error leaves the moment unfetched, while a missing blob would mark it as gone. The
  // key alone already counts as one unseen moment.
  blobsDown_ = true;
  deliver(b_);
  runUntil([&] { return downloadsOf(sent.pointer.url) == 1; });
  ASSERT_FALSE(bCopy(sent.id)->fetched);
  ASSERT_EQ(b_->unseen, 1);
  // C becomes a friend of B too, so its delete is turned down for not being the author's and not
  // for coming from a stranger.
  keyedFriend(*b_, c_->sid());
  EXPECT_TRUE(deliverPayload(b_, c_->sid(), models::encodeMomentDelete(sent.id)));
  EXPECT_EQ(b_->moments.size(), 1) << "C is not its author";
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), models::encodeMomentDelete(sent.id)));
  EXPECT_TRUE(b_->moments.isEmpty());
  EXPECT_EQ(b_->unseen, 0);
}

TEST_F(MomentInteractionsTest, AHiddenMomentDoesNotReturnWithItsKey) {
  const Moment sent = shared();
  await(moments().hide(b_, *bCopy(sent.id)));
  // Hiding keeps the record and marks it gone. With the record in place, the key that comes again
  // below does not bring the moment back.
  EXPECT_TRUE(bCopy(sent.id)->gone);
  EXPECT_TRUE(MomentService::timeline(*b_).isEmpty());
  const QByteArray key = models::encodeMomentKey(sent.id, models::unixMilliseconds(sent.at), sent.pointer);
  EXPECT_TRUE(deliverPayload(b_, a_->sid(), key));
  await(moments().refresh(b_));
  EXPECT_TRUE(MomentService::timeline(*b_).isEmpty());
}

TEST_F(MomentInteractionsTest, TheNewestTwoHundredNoticesAreKept) {
  const Moment sent = await(moments().publish(a_, {}, true, QStringLiteral("x"), {}));
  for (int i = 0; i < 201; ++i) {
    // Each comment gets its own millisecond, so the order of the notices is certain. Of c0 to c200
    // the oldest, c0, falls out; the stored list runs from old to new, and notices returns the
    // newest first.
    clock_.advance(1);
    const QByteArray comment = models::encodeMomentAction(sent.id, "comment", clock_.nowMs(),
                                                          {.cid = QStringLiteral("c%1").arg(i), .text = "hi"});
    ASSERT_TRUE(deliverPayload(a_, b_->sid(), comment));
  }
  ASSERT_EQ(a_->notices.size(), 200);
  EXPECT_EQ(a_->notices.first().cid, "c1");
  EXPECT_EQ(MomentService::notices(*a_).first().cid, "c200");
}

TEST_F(MomentInteractionsTest, AReceivedActionWhoseSaveFailsIsRolledBack) {
  const Moment sent = shared();
  await(moments().comment(b_, *bCopy(sent.id), QStringLiteral("hi")));
  // Set after B's comment, so that the failing write is the one made for A's delivery. Both the
  // comment and its notice must be taken back, or memory would hold what the store does not.
  files_.failWrite(1);
  EXPECT_THROW(deliver(a_), PersistException);
  EXPECT_TRUE(own(sent).comments.isEmpty());
  EXPECT_TRUE(a_->notices.isEmpty());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
