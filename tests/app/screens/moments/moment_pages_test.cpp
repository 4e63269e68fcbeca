// The moment composer, the moment's pane and the notices, over the real
// state with the played relay.
#include <gtest/gtest.h>

#include "app/support/scripted_camera.h"
#include "l10n/localisation.h"
#include "moment_pages_fixture.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "screens/kit/confirm_dialog_model.h"
#include "screens/moments/friend_feed_model.h"
#include "screens/moments/moment_audience_model.h"
#include "screens/moments/moment_composer_model.h"
#include "screens/moments/moment_detail_model.h"
#include "screens/moments/moment_notices_model.h"
#include "screens/moments/moments_pane_model.h"
#include "screens/pickers/option_sheet_model.h"
#include "screens/pickers/picker_model.h"
#include "services/moments/moment_service.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using moments::MomentService;

// Drives a composer on A's account. publish() only opens the audience dialog, so a test calls
// chooseAudience() next and then reads the outcome from A's moments, the home's pane and the
// relay's record of what was sent.
class MomentComposerTest : public MomentPagesTest {
 protected:
  MomentComposerTest() : composer_(services(), a_) {}

  // Call after publish(), which opens the dialog from a task, hence the wait. The public choice
  // publishes at once, while the other goes on to a friend picker that the test has to answer.
  void chooseAudience(bool everyone) {
    runUntil([&] { return topDialog<MomentAudienceModel>() != nullptr; });
    topDialog<MomentAudienceModel>()->choose(everyone ? QStringLiteral("moment-audience-public")
                                                      : QStringLiteral("moment-audience-pick"));
  }
  // Copies of the moments A wrote, leaving out those received from friends. A list taken earlier
  // does not follow later changes.
  QList<models::Moment> published() const {
    QList<models::Moment> own;
    for (const models::Moment& moment : a_->moments) {
      if (moment.outgoing) own.append(moment);
    }
    return own;
  }

  // Made from the base fixture's members, which are built before it and go after it.
  MomentComposerModel composer_;
};

TEST_F(MomentComposerTest, AddingKeepsThePicturesThatFitAndTellsWhatDidNot) {
  // Seven pictures leave room for two more under the limit of nine.
  for (int i = 0; i < 7; ++i) picker_.answer.append(pickedPicture(QStringLiteral("%1.png").arg(i)));
  composer_.add();
  runUntil([&] { return composer_.files().size() == 7; });
  EXPECT_EQ(picker_.asked.last(), std::make_pair(PickKind::images, true));

  // Four are picked with room for two. The cut by number comes first and keeps big.png and a.png;
  // then big.png goes, being one byte over 200 MiB (209,715,200). That makes eight files. Were
  // size checked first, a.png and b.png would both fit and make nine.
  picker_.answer = {pickedPicture("big.png", 209'715'201), pickedPicture("a.png"), pickedPicture("b.png"),
                    pickedPicture("c.png")};
  composer_.add();
  runUntil([&] { return composer_.files().size() == 8; });
  EXPECT_EQ(composer_.files().last().toMap()["name"], "a.png")
      << "of the first two picked, the oversized one went";
  EXPECT_EQ(snack(), t("最多选 {p0} 个图片或视频", {{"p0", "9"}}));

  picker_.answer = {pickedPicture("d.png")};
  composer_.add();
  // The ninth picture fills the composer, so the add() after this must not reach the picker.
  runUntil([&] { return !composer_.canAdd(); });
  composer_.add();
  EXPECT_EQ(picker_.asked.size(), 3) << "with nine picked the picker does not open";

  // Back to eight, so the picker may open again. This time it throws, which has to end in a
  // message and leave the eight files alone.
  composer_.remove(0);
  EXPECT_TRUE(composer_.canAdd());
  picker_.fail = true;
  composer_.add();
  runUntil([&] { return snack() == t("无法打开相册"); });
  EXPECT_EQ(composer_.files().size(), 8);
}

TEST_F(MomentComposerTest, WithACameraTheSourceIsAskedAndAPhotoJoinsThePictures) {
  ScriptedCamera camera;
  // services() sets no camera, which is why add() goes straight to the picker in the other tests.
  MomentPageServices withCamera = services();
  withCamera.camera = &camera;
  for (const auto form : {MomentComposerModel::Form::desktopPane, MomentComposerModel::Form::mobilePage}) {
    MomentComposerModel composer(withCamera, a_, form, {});
    // One round of adding: opens the sheet, checks that it suits the form, picks the source named
    // by key, or dismisses the sheet when key is null, and runs the loop until then holds.
    const auto chooseSource = [&](const char* key, const std::function<bool()>& then) {
      composer.add();
      runUntil([&] { return topDialog<OptionSheetModel>() != nullptr; });
      OptionSheetModel* sheet = topDialog<OptionSheetModel>();
      EXPECT_EQ(sheet->sheet(), form == MomentComposerModel::Form::mobilePage) << "a sheet on the phone only";
      EXPECT_EQ(sheet->options().size(), 2);
      if (key) {
        sheet->choose(QString::fromLatin1(key));
      } else {
        sheet->dismiss();
      }
      runUntil(then);
    };
    // The camera and the picker serve both forms, so their counts are compared with those from
    // before the round.
    const int photosBefore = camera.photos;
    chooseSource("camera", [&] { return composer.files().size() == 1; });
    EXPECT_TRUE(composer.files()[0].toMap()["name"].toString().endsWith(".jpg"));
    const qsizetype galleryAsks = picker_.asked.size();
    picker_.answer = {pickedPicture("a.png")};
    chooseSource("gallery", [&] { return composer.files().size() == 2; });
    EXPECT_EQ(picker_.asked.size(), galleryAsks + 1);
    // Dismissing changes no file, so the wait is for the sheet itself to go.
    chooseSource(nullptr, [&] { return topDialog<OptionSheetModel>() == nullptr; });
    EXPECT_EQ(composer.files().size(), 2) << "a dismissed sheet adds nothing";
    // Only the first choice took a photo; the gallery and the dismissed sheet took none.
    EXPECT_EQ(camera.photos, photosBefore + 1);

    camera.broken = true;
    chooseSource("camera", [&] { return snack() == t("无法打开摄像头"); });
    EXPECT_EQ(composer.files().size(), 2);
    // Mended again for the second form, which starts with a photo that must succeed.
    camera.broken = false;
  }
}

TEST_F(MomentComposerTest, PublishingToAllFriendsAsksForNoneAndOpensTheNewMoment) {
  EXPECT_FALSE(composer_.canPublish());
  // The spaces around the text are cut on publishing, which leaves "hello all".
  composer_.setText(QStringLiteral("  hello all "));
  ASSERT_TRUE(composer_.canPublish());
  composer_.publish();
  chooseAudience(true);
  // The composer opens the new moment as a key of two parts, the word "moment" and its id, so this
  // wait also covers the publishing.
  runUntil([&] { return home_.paneKey().parts.size() == 2; });
  ASSERT_EQ(published().size(), 1);
  const models::Moment moment = published()[0];
  EXPECT_TRUE(moment.isPublic);
  EXPECT_EQ(moment.text, "hello all");
  EXPECT_EQ(home_.paneKey().parts, (QStringList{"moment", moment.id}));
  EXPECT_EQ(sentTo(b_->sid()).size(), 1);
  EXPECT_EQ(sentTo(c_->sid()).size(), 1);
}

TEST_F(MomentComposerTest, PickedFriendsAreTheOnlyViewersAndAFriendWithoutKeysCannotBePicked) {
  // Listed in the picker like the others, but toggling a friend without keys chooses nobody.
  FriendPtr keyless = addFriend(*a_, QStringLiteral("S-keyless"));
  keyless->nickname = QStringLiteral("aaa first by name");
  picker_.answer = {pickedPicture("p.png")};
  composer_.add();
  runUntil([&] { return composer_.files().size() == 1; });

  composer_.publish();
  chooseAudience(false);
  runUntil([&] { return topDialog<PickerModel>() != nullptr; });
  PickerModel* picker = topDialog<PickerModel>();
  EXPECT_EQ(picker->title(), t("谁可以看"));
  EXPECT_EQ(picker->actionLabel(), t("发布"));
  picker->toggle(keyless->sid);
  EXPECT_TRUE(picker->chosen().isEmpty()) << t("对方的密钥还没到").toStdString();
  picker->cancel();
  // Nothing visible is due after a cancel, so the loop is left to settle before checking that
  // nothing went out. The picture stays in the composer for the second publish().
  settle();
  EXPECT_TRUE(published().isEmpty()) << "leaving the picker publishes nothing";

  // Only C's send fails. The moment is published all the same, its pane opens, and the message
  // counts one friend as not reached.
  relay_.sendFault = [this](const QString& to) {
    if (to == c_->sid()) throw std::runtime_error("relay down");
  };
  composer_.publish();
  chooseAudience(false);
  runUntil([&] { return topDialog<PickerModel>() != nullptr; });
  // C is toggled before B, yet the viewers come out as B, C: the order is that of the friend list,
  // not of the clicks.
  topDialog<PickerModel>()->toggle(c_->sid());
  topDialog<PickerModel>()->toggle(b_->sid());
  topDialog<PickerModel>()->confirm();
  runUntil([&] { return !home_.paneKey().isEmpty(); });
  ASSERT_EQ(published().size(), 1);
  EXPECT_EQ(published()[0].viewers, (QList<QString>{b_->sid(), c_->sid()})) << "in the friends' order";
  EXPECT_EQ(published()[0].media.size(), 1);
  EXPECT_EQ(snack(), t("已发布，{p0} 人未送达，可以在朋友圈里重试", {{"p0", "1"}}));
}

TEST_F(MomentComposerTest, AFailedPublishKeepsTheTextAndThePictures) {
  // One character over the limit, 2001 against the 2000 that the message names.
  const QString tooLong(MomentService::kMaxText + 1, u'x');
  composer_.setText(tooLong);
  picker_.answer = {pickedPicture("p.png")};
  composer_.add();
  runUntil([&] { return composer_.files().size() == 1; });
  composer_.publish();
  chooseAudience(true);
  // Publishing fails without opening a pane, so the message is the sign that it is over.
  runUntil([&] { return !snack().isEmpty(); });
  EXPECT_EQ(snack(), t("发布失败：{p0}", {{"p0", t("文字不能超过 {p0} 字", {{"p0", "2000"}})}}));
  EXPECT_EQ(composer_.text(), tooLong);
  EXPECT_EQ(composer_.files().size(), 1);
  EXPECT_TRUE(home_.paneKey().isEmpty());
}

// Two accounts take part: A writes the moment and B sees it. What one does reaches the other's
// account only through deliver(), so a test calls that before reading the other side.
class MomentDetailTest : public MomentPagesTest {
 protected:
  // A's moment for B, fetched at B.
  models::Moment sharedWithB(const QString& text = QStringLiteral("shared")) {
    const models::Moment sent = publishToB(text);
    // publishToB() can return before B has the moment. The copy may still be null, so it is tested
    // before its fetched flag.
    runUntil([&] { return bCopy(sent.id) && bCopy(sent.id)->fetched; });
    return sent;
  }
  // A's live record, where the moment returned by publishing is a snapshot that later comments do
  // not reach. It must still exist, as the result of the search is dereferenced unchecked.
  models::Moment& own(const models::Moment& sent) { return *moments::findMoment(*a_, sent.id, a_->sid()); }
};

TEST_F(MomentDetailTest, AViewerLikesAndCommentsAndAFailedSendKeepsTheText) {
  const models::Moment sent = sharedWithB();
  MomentDetailModel detail(services(), reports_, b_, *bCopy(sent.id));
  EXPECT_TRUE(detail.inputShown()) << "on someone else's moment the comment row always shows";
  EXPECT_EQ(detail.likeLabel(), t("赞"));

  // Two clicks with no turn of the event loop between them. Had the second counted, it would have
  // taken the like back.
  detail.toggleLike();
  detail.toggleLike();
  runUntil([&] { return detail.likeLabel() == t("取消||赞"); });
  EXPECT_EQ(sentTo(a_->sid()).size(), 1) << "a second click while the first ran sent nothing";
  EXPECT_EQ(detail.likers(), t("我"));

  // A draft of spaces alone counts as empty.
  detail.setDraft(QStringLiteral("   "));
  EXPECT_FALSE(detail.canSend());
  detail.setDraft(QStringLiteral(" nice "));
  detail.send();
  // The draft is cleared once the comment is sent, so an empty draft marks success.
  runUntil([&] { return detail.draft().isEmpty(); });
  ASSERT_EQ(detail.comments().size(), 1);
  EXPECT_EQ(detail.comments()[0].toMap()["line"], "<b>" + t("我") + "</b>" + t("：||评论") + "nice");
  // A receives the like as well, but comments() counts the comment alone.
  deliver(a_);
  EXPECT_EQ(MomentService::comments(*a_, own(sent)).size(), 1);

  const NoNetworkException offline(QStringLiteral("offline"));
  relay_.sendFault = [&offline](const QString&) { throw offline; };
  detail.setDraft(QStringLiteral("again"));
  detail.send();
  // canSend() needs a draft and no send in progress, so it holds again only if the failure kept
  // the text.
  runUntil([&] { return detail.canSend(); });
  EXPECT_EQ(snack(), networkErrorText()) << "the snack bar names a network failure by the network text alone";
  EXPECT_EQ(detail.draft(), "again");
}

TEST_F(MomentDetailTest, TheAuthorAnswersByClickingAFriendsCommentAndDeletesTheirOwn) {
  const models::Moment sent = sharedWithB();
  await(moments().comment(b_, *bCopy(sent.id), QStringLiteral("first!")));
  deliver(a_);
  // Each side has its own name for the other. The pane below belongs to A, so it must say "Bo",
  // A's name for B.
  b_->friends[0]->nickname = QStringLiteral("Al");
  a_->friends[0]->nickname = QStringLiteral("Bo");

  MomentDetailModel detail(services(), reports_, a_, own(sent));
  EXPECT_FALSE(detail.inputShown()) << "no row on an own moment until a comment is answered";
  const QString theirs = detail.comments()[0].toMap()["cid"].toString();
  // Tapping a friend's comment makes it the one being answered and brings up the input row, with
  // the friend's name in the hint.
  detail.tapComment(theirs);
  EXPECT_TRUE(detail.inputShown());
  EXPECT_EQ(detail.hint(), t("回复 {p0}", {{"p0", "Bo"}}));
  detail.setDraft(QStringLiteral("thanks"));
  detail.send();
  // Once the reply is sent there is nobody left to answer, so the row on A's own moment hides
  // again.
  runUntil([&] { return !detail.inputShown(); });
  ASSERT_EQ(detail.comments().size(), 2);
  const QString reply = t("{p0} 回复 {p1}", {{"p0", "<b>" + t("我") + "</b>"}, {"p1", "<b>Bo</b>"}});
  EXPECT_EQ(detail.comments()[1].toMap()["line"], reply + t("：||评论") + "thanks");
  deliver(b_);
  const QList<models::MomentComment> atB = MomentService::comments(*b_, *bCopy(sent.id));
  ASSERT_EQ(atB.size(), 2);
  // The reply carries the id of the comment it answers, and that id is the same in both accounts.
  EXPECT_EQ(atB[1].re, theirs);

  // The second comment is A's own, so the tap asks whether to delete it instead of starting a
  // reply.
  detail.tapComment(detail.comments()[1].toMap()["cid"].toString());
  runUntil([&] { return topDialog<ConfirmDialogModel>() != nullptr; });
  EXPECT_EQ(topDialog<ConfirmDialogModel>()->content(), t("删除这条评论？"));
  topDialog<ConfirmDialogModel>()->confirm();
  runUntil([&] { return detail.comments().size() == 1; });
  EXPECT_FALSE(detail.inputShown()) << "clicking one's own comment does not reply to it";
}

TEST_F(MomentDetailTest, LinksAreListedByHostAndThePaneClosesOnceTheMomentIsGone) {
  // Three kinds of link: one whose host has a capital, one that cannot be parsed for its unclosed
  // bracket, and a plain one. The first is listed in lower case as "example.org", the second by
  // its own text for want of a host, the third as "b.example".
  const models::Moment sent =
      sharedWithB(QStringLiteral("see https://Example.org/a?b=1 and HTTP://[broken then https://b.example"));
  MomentDetailModel detail(services(), reports_, b_, *bCopy(sent.id));
  QStringList hosts;
  for (const QVariant& link : detail.links()) hosts.append(link.toMap()["host"].toString());
  EXPECT_EQ(hosts, (QStringList{"example.org", "HTTP://[broken", "b.example"}));
  EXPECT_EQ(detail.meta().contains(u'·'), false) << "the audience is only told on one's own moments";

  // The pane has to show this moment first, or its closing could not be seen. A's removal takes
  // effect at B only with deliver().
  home_.open({QStringLiteral("moment"), sent.id});
  await(moments().remove(a_, own(sent)));
  deliver(b_);
  runUntil([&] { return home_.paneKey().isEmpty(); });
  EXPECT_FALSE(detail.alive());
}

TEST_F(MomentDetailTest, AClickedPictureOpensTheViewerThereWithTheMomentsOthers) {
  const models::Moment sent = publishToB(QStringLiteral("two"), {picked(png(4)), picked(png(6))});
  // The pictures arrive apart from the moment's text, so fetched alone is not enough here.
  runUntil([&] { return bCopy(sent.id) && bCopy(sent.id)->fetched && !bCopy(sent.id)->mediaPending; });
  MomentDetailModel detail(services(), reports_, b_, *bCopy(sent.id));
  // Item 5 of two comes first, so that a request made for it would show up in the count below.
  detail.openMedia(5);
  detail.openMedia(1);
  runUntil([&] { return !viewer_.requests.isEmpty(); });
  ASSERT_EQ(viewer_.requests.size(), 1) << "an item the moment does not have opens nothing";
  const MediaViewerRequest& request = viewer_.requests[0];
  ASSERT_EQ(request.entries.size(), 2);
  // initial is a place within entries, counted from 0, so the second picture was clicked and both
  // can be browsed. Each entry's message id is the moment's id with "#" and that place.
  EXPECT_EQ(request.initial, 1);
  EXPECT_EQ(request.entries[0].message.id(), sent.id + "#0");
  EXPECT_TRUE(request.actions.forward);
  EXPECT_FALSE(request.actions.favorite);
}

TEST_F(MomentDetailTest, NoticesListTheFriendsActionsAreReadOnceShownAndOpenTheirMoment) {
  const models::Moment sent = sharedWithB(QStringLiteral("no pictures here"));
  // The like goes before the comment, so with the newest first the comment is row 0 and the like
  // row 1.
  await(moments().like(b_, *bCopy(sent.id), true));
  await(moments().comment(b_, *bCopy(sent.id), QStringLiteral("wow")));
  deliver(a_);
  ASSERT_EQ(MomentService::unreadNotices(*a_), 2);

  MomentNoticesModel notices(services(), a_);
  const QVariantList rows = notices.rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap()["text"], "wow") << "newest first";
  EXPECT_TRUE(rows[1].toMap()["like"].toBool());
  // A moment without pictures is previewed by its text.
  EXPECT_EQ(rows[0].toMap()["preview"], "no pictures here");
  // Building the page and reading its rows is enough to mark the notices as read; no further call
  // is needed.
  runUntil([&] { return MomentService::unreadNotices(*a_) == 0; });

  // Takes the row's place in the list. A like leads to the moment just as a comment does.
  notices.open(1);
  EXPECT_EQ(home_.paneKey().parts, (QStringList{"moment", sent.id}));
}

TEST_F(MomentDetailTest, ThePillReadsTheNoticesAndOpensThem) {
  const models::Moment sent = sharedWithB();
  await(moments().like(b_, *bCopy(sent.id), true));
  deliver(a_);
  MomentsPaneModel column(services(), reports_, a_);
  EXPECT_EQ(column.pillText(), t("{p0} 条新消息", {{"p0", "1"}}));
  // The notices count as read as soon as this returns, so no wait follows.
  column.openUnreadNotices();
  EXPECT_EQ(MomentService::unreadNotices(*a_), 0);
  EXPECT_EQ(home_.paneKey().parts, (QStringList{"moments", "notices"}));
  column.openMoment(sent.id);
  EXPECT_EQ(home_.paneKey().parts, (QStringList{"moment", sent.id}));
}

// Looks at B's public feed from A's account. The rows and lists draw on what A keeps in feeds
// under B's sid, filled either by asking B or by the test itself.
class FriendFeedTest : public MomentPagesTest {
 protected:
  FriendPtr b() { return a_->friends[0]; }
  // The value of each row in order, the moments first and the notes second.
  QStringList values(const FriendFeedModel& feed) {
    QStringList shown;
    for (const QVariant& row : feed.rows()) shown.append(row.toMap()["value"].toString());
    return shown;
  }
  // Sets only the two flags that decide whether a moment counts, with an id to recognise it by.
  static models::Moment feedMoment(const QString& id, bool fetched, bool gone) {
    models::Moment moment;
    moment.id = id;
    moment.fetched = fetched;
    moment.gone = gone;
    return moment;
  }
};

TEST_F(FriendFeedTest, UntilTheFriendAnswersBothRowsAndListsTellWhenTheFeedShows) {
  FriendFeedModel feed(services(), a_, b());
  const QString status = t("对方在线时会显示");
  // A has nothing from B yet, so both rows show the status in place of a count of zero.
  EXPECT_EQ(values(feed), (QStringList{status, status}));
  FriendFeedListModel notes(services(), a_, b(), true);
  EXPECT_EQ(notes.emptyText(), status);

  runUntil([&] { return !sentTo(b_->sid()).isEmpty(); });
  EXPECT_EQ(sentTo(b_->sid())[0].kind, "feed_req") << "showing the rows asked the friend";
  FriendFeedModel again(services(), a_, b());
  // Gives a second request the chance to go out, so that the count of one means none was made.
  settle();
  EXPECT_EQ(sentTo(b_->sid()).size(), 1) << "a second page within the minute asks nothing";
}

TEST_F(FriendFeedTest, OnlyFetchedMomentsThatAreNotGoneCountAndAnUntitledNoteReadsAsANote) {
  models::FriendFeed cached;
  cached.upd = 1;
  cached.moments = {feedMoment("shown", true, false), feedMoment("unfetched", false, false),
                    feedMoment("gone", true, true)};
  // Put straight into A's account, so the counts need no exchange with B. Of the three moments
  // only "shown" is both fetched and not gone, which gives 1, next to 0 notes.
  a_->feeds.insertOrAssign(b_->sid(), cached);
  FriendFeedModel feed(services(), a_, b());
  EXPECT_EQ(values(feed), (QStringList{t("{p0} 条", {{"p0", "1"}}), t("{p0} 篇", {{"p0", "0"}})}));
  FriendFeedListModel moments(services(), a_, b(), false);
  ASSERT_EQ(moments.rows().size(), 1);
  EXPECT_EQ(moments.rows()[0].toMap()["id"], "shown");
  FriendFeedListModel notes(services(), a_, b(), true);
  // With a feed at hand an empty list says that there are no notes, no longer that B has yet to
  // answer.
  EXPECT_EQ(notes.emptyText(), t("还没有公开的笔记"));

  // Added behind the list's back: rows() reads the account's feed afresh, so the same model shows
  // the note.
  a_->feeds.find(b_->sid())->notes = {{.id = "n1", .title = {}, .at = {}, .p = {}}};
  ASSERT_EQ(notes.rows().size(), 1);
  EXPECT_EQ(notes.rows()[0].toMap()["title"], t("笔记"));

  feed.open(QStringLiteral("friend-feed-notes"));
  EXPECT_EQ(home_.paneKey().parts, (QStringList{"friend-notes", b_->sid()}));
  // Back leads to the friend's page and does not just close the pane.
  notes.back();
  EXPECT_EQ(home_.paneKey().parts, (QStringList{"friend", b_->sid()}));
}

TEST_F(FriendFeedTest, APublicNoteOpensReadOnlyOnceDownloadedAndAGoneOneSaysWhy) {
  models::NoteDoc doc;
  doc.blocks = {models::NoteBlock::textBlock(models::NoteBlockType::p, QStringLiteral("shared thoughts"))};
  const models::FavItem saved = await(state().favorites().saveNote(b_, doc, std::nullopt, {}));
  // The note has to be public before A asks, since B's answer lists public notes only.
  await(state().favorites().setNotePublic(b_, saved, true));
  // The order matters: A's request must be delivered to B before B can answer, and the answer must
  // have been sent before it is delivered to A. The wait looks for its kind among all that was
  // sent to A.
  await(state().feeds().request(a_, b()));
  deliver(b_);
  runUntil([&] {
    return std::ranges::any_of(sentTo(a_->sid()), [](const SentSystem& item) { return item.kind == u"feed"; });
  });
  deliver(a_);
  FriendFeedListModel notes(services(), a_, b(), true);
  runUntil([&] { return notes.rows().size() == 1; });
  const QString id = notes.rows()[0].toMap()["id"].toString();

  notes.openNote(id);
  // The same three parts name the pane and the entry in feedNote_, where the unpacked note is kept
  // for it.
  const QStringList key{"feed-note", b_->sid(), id};
  runUntil([&] { return home_.paneKey().parts == key; });
  const favorites::UnpackedNote* opened = feedNote_.find(key);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->note.plainText(), "shared thoughts");

  // Closed first, so that the empty key at the end shows that the second attempt opened nothing.
  home_.close();
  // With the blobs gone from the relay the note cannot be downloaded again.
  relay_.blobs.clear();
  notes.openNote(id);
  runUntil([&] { return !snack().isEmpty(); });
  // The message is filled with an empty reason and compared as a beginning, so whatever reason
  // follows is accepted.
  EXPECT_TRUE(snack().startsWith(t("打开失败：{p0}", {{"p0", ""}}))) << snack().toStdString();
  EXPECT_TRUE(home_.paneKey().isEmpty()) << "nothing opens";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
