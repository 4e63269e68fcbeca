// The mobile moment pages' view models over the real state with the played
// relay: the tiles with their actions, the comment sheet, and the forms the
// composer and the notices take on mobile.
#include <gtest/gtest.h>

#include "l10n/localisation.h"
#include "mobile/moments/moment_tiles_model.h"
#include "moment_pages_fixture.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/kit/confirm_dialog_model.h"
#include "screens/kit/menu_model.h"
#include "screens/moments/moment_audience_model.h"
#include "screens/moments/moment_composer_model.h"
#include "screens/moments/moment_notices_model.h"
#include "screens/pickers/contact_picking.h"
#include "services/moments/moment_service.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using moments::MomentService;
using Source = MomentTilesModel::Source;

// Runs the tile, comment, composer and notice models without any QML, with accounts A, B and C
// exchanging messages through the test relay. A typical test publishes at A, waits for B's copy,
// builds a model for one of the accounts, acts through it, and checks the rows, the stored state
// and what was sent. Results arrive asynchronously, so runUntil() waits for an expected change,
// deliver() brings waiting messages to an account, and settle() leaves time before a check that
// nothing happened. The page stack is cleared in the destructor so no key reaches the next test.
class MomentTilesTest : public MomentPagesTest {
 protected:
  ~MomentTilesTest() override { mobilePages().clear(); }

  // A's moment for B, fetched at B.
  models::Moment sharedWithB(const QString& text = QStringLiteral("shared"), QList<moments::MomentFile> files = {}) {
    const models::Moment sent = publishToB(text, std::move(files));
    // The copy can exist at B before its content is fetched, so both are awaited; the first half
    // of the condition also keeps the second from dereferencing null.
    runUntil([&] { return bCopy(sent.id) && bCopy(sent.id)->fetched; });
    return sent;
  }
  // Gives A's stored moment itself, so a change made through it is what the models read. There is
  // no null check: the moment must still be in A's list.
  models::Moment& own(const models::Moment& sent) { return *moments::findMoment(*a_, sent.id, a_->sid()); }
  // Joins author and id as the tiles do: author "x" and id "7" give "x/7". The model's actions
  // take this key, not the bare id.
  static QString keyOf(const models::Moment& moment) { return moment.author + u'/' + moment.id; }
  // Null when the model has no such tile. The result points at one of the model's rows, so look it
  // up again after anything that may change them.
  static const MomentTile* tileOf(const MomentTilesModel& tiles, const models::Moment& moment) {
    for (const MomentTile& tile : tiles.rows()) {
      if (tile.key == keyOf(moment)) return &tile;
    }
    return nullptr;
  }
};

TEST_F(MomentTilesTest, TheTimelineTellsOwnMomentsFromOthersAndAFeedIsReadOnly) {
  const models::Moment sent = sharedWithB(QStringLiteral("hi <b>there</b>\nsee https://example.org/x，more"));
  // Written by hand to get a count of 2 for the retry line, independent of the audience, which
  // stays at 1 because the moment was published to B alone.
  own(sent).unsent = {b_->sid(), c_->sid()};
  await(moments().like(b_, *bCopy(sent.id), true));

  MomentTilesModel atA(services(), reports_, a_, {});
  ASSERT_EQ(atA.rowCount(), 1);
  const MomentTile& mine = atA.rows()[0];
  EXPECT_TRUE(mine.own);
  EXPECT_FALSE(mine.actions) << "no like and comment button on one's own moment";
  EXPECT_EQ(mine.audience, t("{p0} 人可见", {{"p0", "1"}}));
  EXPECT_EQ(mine.unsent, t("{p0} 人未送达，点击重试", {{"p0", "2"}}));
  // The markup is escaped, the line break becomes a br, and the address becomes a link whose
  // target is "#0" and not the address itself. The full-width comma is no white space, so it stays
  // inside the link.
  EXPECT_EQ(mine.text,
            "hi &lt;b&gt;there&lt;/b&gt;<br>see <a href=\"#0\">https://example.org/x，more</a>")
      << "the text stays text; the address runs to the next white space";

  MomentTilesModel atB(services(), reports_, b_, {});
  const MomentTile* theirs = tileOf(atB, *bCopy(sent.id));
  ASSERT_NE(theirs, nullptr);
  EXPECT_TRUE(theirs->actions);
  EXPECT_TRUE(theirs->audience.isEmpty());
  EXPECT_EQ(theirs->likeLabel, t("取消||赞"));
  EXPECT_EQ(theirs->likers, t("我"));

  // The feed holds the very moment B has liked, so the empty likers line below comes from the feed
  // being read only and not from a lack of likes.
  models::FriendFeed feed;
  feed.upd = 1;
  feed.moments = {*bCopy(sent.id)};
  b_->feeds.insertOrAssign(a_->sid(), feed);
  MomentTilesModel friendFeed(services(), reports_, b_, {.kind = Source::friendFeed, .id = a_->sid()});
  ASSERT_EQ(friendFeed.rowCount(), 1);
  EXPECT_FALSE(friendFeed.rows()[0].actions);
  EXPECT_TRUE(friendFeed.rows()[0].likers.isEmpty()) << "a read-only tile shows no likes even when there are";
  // Calling like() directly, past the missing button, must send nothing either. The one message
  // counted below is B's like from the start of the test.
  friendFeed.like(friendFeed.rows()[0].key);
  settle();
  EXPECT_EQ(sentTo(a_->sid()).size(), 1) << "only the like made above went out";
}

TEST_F(MomentTilesTest, TheGridTakesTwoColumnsForFourAndThreeOtherwise) {
  // A single picture has no grid, hence 0 columns; four make a square of two by two; the other
  // counts take three columns, even two pictures.
  const struct {
    int pictures;
    int columns;
  } cases[] = {{1, 0}, {2, 3}, {4, 2}, {5, 3}, {9, 3}};
  for (const auto& c : cases) {
    QList<moments::MomentFile> files;
    for (int i = 0; i < c.pictures; ++i) files.append(picked(png()));
    await(moments().publish(a_, std::move(files), true, QString::number(c.pictures), {}));
  }
  MomentTilesModel tiles(services(), reports_, a_, {});
  ASSERT_EQ(tiles.rowCount(), 5);
  for (const MomentTile& tile : tiles.rows()) {
    const int pictures = tile.media.size();
    // Tiles are matched to cases by their number of pictures, so the check does not depend on the
    // timeline's order. Each count must appear only once in the table for this to work.
    const auto expected = std::ranges::find_if(cases, [&](const auto& c) { return c.pictures == pictures; });
    EXPECT_EQ(tile.columns, expected->columns) << pictures << " pictures";
    EXPECT_EQ(tile.single.isEmpty(), pictures != 1) << "only a single item has a box of its own";
  }
  // The width is capped by column count, 220 for two and 300 for three, and a narrower space wins:
  // 250 available gives 250. For the cell side, 4 comes off in total before dividing by three, so
  // 300 gives about 98.67.
  EXPECT_EQ(MomentTilesModel::gridWidth(2, 360), 220);
  EXPECT_EQ(MomentTilesModel::gridWidth(3, 360), 300);
  EXPECT_EQ(MomentTilesModel::gridWidth(3, 250), 250);
  EXPECT_EQ(MomentTilesModel::gridCellSide(3, 300), (300 - 4) / 3.0);
}

TEST_F(MomentTilesTest, ACommentSentFromTheSheetClosesItAndAFailedOneKeepsTheTextWithItsReason) {
  const models::Moment sent = sharedWithB();
  MomentTilesModel tiles(services(), reports_, b_, {});
  const QString key = keyOf(*bCopy(sent.id));
  tiles.comment(key);
  MomentCommentInputModel* input = tiles.commentInput();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->hint(), t("评论"));
  // Text made only of spaces counts as empty, so it cannot be sent.
  input->setText(QStringLiteral("   "));
  EXPECT_FALSE(input->canSend());

  const NoNetworkException offline(QStringLiteral("offline"));
  // The fault holds a reference to the local exception, while the relay belongs to the fixture and
  // outlives it. Resetting the fault further down ends that use before the exception is gone.
  relay_.sendFault = [&offline](const QString&) { throw offline; };
  input->setText(QStringLiteral("nice"));
  input->send();
  // Sending is barred while a send is under way, so its being allowed again marks the end of the
  // failed attempt.
  runUntil([&] { return input->canSend(); });
  EXPECT_EQ(input->error(), friendlyMessage(t("发送失败：{p0}", {{"p0", errorText(std::make_exception_ptr(offline))}})));
  EXPECT_EQ(input->text(), "nice");
  EXPECT_EQ(tiles.commentInput(), input) << "the sheet stays open";
  input->setText(QStringLiteral("nice!"));
  EXPECT_TRUE(input->error().isEmpty()) << "editing the text clears the reason";

  relay_.sendFault = {};
  input->send();
  // A null input means the sheet has closed after a successful send; the raw pointer kept above
  // must not be used from here on.
  runUntil([&] { return tiles.commentInput() == nullptr; });
  // One comment after two attempts: the failed one left nothing behind in the tile.
  ASSERT_EQ(tiles.rows()[0].comments.size(), 1);
  EXPECT_TRUE(tiles.rows()[0].comments[0].toMap()["line"].toString().endsWith("nice!"));
}

TEST_F(MomentTilesTest, TappingACommentAnswersItOnTheRightThreadOrOffersToDeleteOnesOwn) {
  const models::Moment sent = sharedWithB();
  await(moments().comment(b_, *bCopy(sent.id), QStringLiteral("first!")));
  deliver(a_);
  // A's first friend is B. The name has to be set before the tap, as the reply hint is expected to
  // show it.
  a_->friends[0]->nickname = QStringLiteral("Bo");

  MomentTilesModel atA(services(), reports_, a_, {});
  const QString key = keyOf(own(sent));
  const QString theirs = atA.rows()[0].comments[0].toMap()["cid"].toString();
  atA.tapComment(key, theirs);
  ASSERT_NE(atA.commentInput(), nullptr);
  EXPECT_EQ(atA.commentInput()->hint(), t("回复 {p0}", {{"p0", "Bo"}}));
  atA.commentInput()->setText(QStringLiteral("thanks"));
  atA.commentInput()->send();
  runUntil([&] { return atA.commentInput() == nullptr; });
  deliver(b_);
  // Reads the thread from B's side, where the first entry is B's own comment and the second is A's
  // answer. Its re must equal the id of the tapped comment, or the answer would not be tied to it.
  const QList<models::MomentComment> atB = MomentService::comments(*b_, *bCopy(sent.id));
  ASSERT_EQ(atB.size(), 2) << "the answer went into B's thread";
  EXPECT_EQ(atB[1].re, theirs);

  // The rows are read again because the answer has since been added as the second comment. It is
  // A's own, so the same tap now leads to the delete question.
  atA.tapComment(key, atA.rows()[0].comments[1].toMap()["cid"].toString());
  EXPECT_EQ(atA.commentInput(), nullptr) << "one's own comment is not answered";
  runUntil([&] { return topDialog<ConfirmDialogModel>() != nullptr; });
  EXPECT_EQ(topDialog<ConfirmDialogModel>()->content(), t("删除这条评论？"));
}

TEST_F(MomentTilesTest, TheMoreMenuHidesOnlyHereAndTheDetailAndItsSheetCloseOnceTheMomentGoes) {
  const models::Moment sent = sharedWithB();
  const QString key = keyOf(*bCopy(sent.id));
  // Gives the stack one page to lose: the depth going from 1 to 0 below is how the closing of the
  // detail page is seen.
  mobilePages().push({QStringLiteral("moment"), sent.id});
  MomentTilesModel detail(services(), reports_, b_, {.kind = Source::one, .id = sent.id, .author = a_->sid()});
  ASSERT_TRUE(detail.alive());
  // The sheet is opened before hiding so that its closing along with the moment can be checked
  // too.
  detail.comment(key);
  ASSERT_NE(detail.commentInput(), nullptr);

  detail.openMore(key, {});
  runUntil([&] { return topDialog<MenuModel>() != nullptr; });
  // The entry is chosen by its position, so a reordered menu would pick another action; the
  // question checked next shows which one was taken.
  topDialog<MenuModel>()->choose(1);
  runUntil([&] { return topDialog<ConfirmDialogModel>() != nullptr; });
  EXPECT_EQ(topDialog<ConfirmDialogModel>()->content(), t("只删除本机的记录，对方那边不受影响"))
      << "the hide question, not the delete one";
  topDialog<ConfirmDialogModel>()->confirm();
  runUntil([&] { return mobilePages().depth() == 0; });
  EXPECT_FALSE(detail.alive());
  // The sheet closes on its own notice, which may come after the page's.
  runUntil([&] { return detail.commentInput() == nullptr; });
  EXPECT_TRUE(moments::findMoment(*a_, sent.id, a_->sid())) << "the author's moment is untouched";
  EXPECT_TRUE(sentTo(a_->sid()).isEmpty());
}

TEST_F(MomentTilesTest, MediaOpenInTheViewerAtTheTappedItemWithForwardAlone) {
  const models::Moment sent = sharedWithB(QStringLiteral("pictures"), {picked(png(4)), picked(png(6)), picked(png(8))});
  // B's pictures must have arrived first, since the test compares their stored addresses and reads
  // one of them.
  runUntil([&] { return !bCopy(sent.id)->mediaPending; });
  b_->friends[0]->nickname = QStringLiteral("Al");
  MomentTilesModel tiles(services(), reports_, b_, {});
  tiles.openMedia(keyOf(*bCopy(sent.id)), 1);
  runUntil([&] { return !viewer_.requests.isEmpty(); });
  const MediaViewerRequest& request = viewer_.requests[0];
  ASSERT_EQ(request.entries.size(), 3);
  EXPECT_EQ(request.initial, 1);
  // An entry's message id is the moment's id, "#" and the picture's index, counted from 0, so the
  // tapped second picture ends in "#1".
  EXPECT_EQ(request.entries[1].message.id(), sent.id + "#1");
  EXPECT_EQ(request.entries[1].sender, "Al");
  EXPECT_EQ(request.entries[1].message.media()->url, bCopy(sent.id)->media[1].url);
  EXPECT_TRUE(request.actions.forward);
  EXPECT_FALSE(request.actions.reply);
  EXPECT_FALSE(request.actions.remove);
  // Opens the third picture, not the tapped one, so an entry must be readable without having been
  // the starting point.
  EXPECT_EQ(await(request.open(*request.entries[2].message.media())).isEmpty(), false)
      << "the viewer reads the picture from the account's media";
}

TEST_F(MomentTilesTest, OnMobileTheComposerAsksInASheetPicksOnThePhonesPageAndGoesBackOncePublished) {
  mobilePages().push({QStringLiteral("moments")});
  // Two pages deep, so that publishing can be told by the depth falling from 2 to 1, back to the
  // timeline.
  mobilePages().push({QStringLiteral("moments"), QStringLiteral("compose")});
  // Both locals are captured by reference in the picker below and declared before the composer, so
  // they outlive it. While answer is empty, the picker behaves as if it had been left without a
  // choice.
  QList<ContactPickRequest> asked;
  std::optional<QList<FriendPtr>> answer;
  MomentComposerModel composer(services(), a_, MomentComposerModel::Form::mobilePage,
                               [&](ContactPickRequest request) -> QCoro::Task<std::optional<QList<FriendPtr>>> {
                                 asked.append(request);
                                 co_return answer;
                               });
  // Ten pictures are offered, one more than fits, and the wait below expects nine files.
  for (int i = 0; i < 10; ++i) picker_.answer.append(pickedPicture(QStringLiteral("%1.png").arg(i)));
  composer.add();
  runUntil([&] { return composer.files().size() == 9; });
  EXPECT_TRUE(snack().isEmpty()) << "the mobile page keeps the first nine without a word";

  // publish() does not send at once: it first opens the audience sheet, and the chosen key decides
  // what follows. The helper is used twice, as a cancelled pick leaves the composer ready for
  // another try.
  const auto chooseAudience = [&](const char* key) {
    composer.publish();
    runUntil([&] { return topDialog<MomentAudienceModel>() != nullptr; });
    EXPECT_TRUE(topDialog<MomentAudienceModel>()->sheet());
    topDialog<MomentAudienceModel>()->choose(QString::fromLatin1(key));
  };
  chooseAudience("moment-audience-pick");
  runUntil([&] { return !asked.isEmpty(); });
  EXPECT_EQ(asked[0].limit, MomentService::kMaxViewers);
  EXPECT_EQ(asked[0].minimum, 1);
  ASSERT_EQ(asked[0].candidates.size(), 2);
  ASSERT_TRUE(asked[0].blocker);
  // Leaves time for a wrong publish to happen before the unchanged depth is checked; without it
  // the check could pass too early.
  settle();
  EXPECT_EQ(mobilePages().depth(), 2) << "leaving the picker publishes nothing";

  // The second friend is C, so the published moment must list C alone as viewer and not be public.
  answer = QList<FriendPtr>{a_->friends[1]};
  chooseAudience("moment-audience-pick");
  runUntil([&] { return mobilePages().depth() == 1; });
  ASSERT_EQ(a_->moments.size(), 1);
  EXPECT_EQ(a_->moments[0].viewers, QList<QString>{c_->sid()});
  EXPECT_FALSE(a_->moments[0].isPublic);
  EXPECT_EQ(mobilePages().keys().last(), QStringList{"moments"}) << "back to the timeline, no detail page";
  EXPECT_TRUE(home_.paneKey().isEmpty());
}

TEST_F(MomentTilesTest, ACoveredNoticesPageMarksNothingReadUntilItShowsAgain) {
  const models::Moment sent = sharedWithB();
  MomentNoticesModel notices(services(), a_);
  // Has to come before the like arrives, otherwise the page would count as showing and mark the
  // notice read. The notice stays unread through settle() and is marked only after
  // setCurrent(true).
  notices.setCurrent(false);
  await(moments().like(b_, *bCopy(sent.id), true));
  deliver(a_);
  settle();
  EXPECT_EQ(MomentService::unreadNotices(*a_), 1);
  notices.setCurrent(true);
  runUntil([&] { return MomentService::unreadNotices(*a_) == 0; });
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
