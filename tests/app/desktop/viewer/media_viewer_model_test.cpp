/*
 * Drives the viewer's model without a window, through a request whose callbacks lead back into the
 * fixture. Opening a picture or a video records its url, then waits at a gate, throws or answers,
 * depending on the fixture's hold flag and its list of failing urls. Tests set those before the
 * step that opens an item, then read the model's state, the recorded urls and the messages shown
 * by the scripted host. The later tests add action callbacks that log their calls, to check the
 * order of closing and acting and what the favourite button reports.
 */
#include "desktop/viewer/media_viewer_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/screens/scripted_ui_host.h"
#include "png_bytes.h"
#include "qt_await.h"
#include "relay_client/one_shot.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// The same size gives the same pixels, which lets the saving test compare a whole saved file with
// a second call of this function.
QByteArray pngOf(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return velaro::testing::pngBytes(image);
}

ViewerEntry entryOf(int n, const char* kind = "image", bool out = false) {
  MediaInfo media{.kind = kind, .url = QStringLiteral("https://blob/%1").arg(n), .name = QStringLiteral("item%1").arg(n)};
  return {.message = models::Message(models::Message::Fields{.id = QStringLiteral("m%1").arg(n), .out = out,
                                                             .at = models::timeFromMilliseconds(1'700'000'000'000),
                                                             .media = media}),
          .sender = QStringLiteral("Bob")};
}

QList<ViewerEntry> entries(int count, const char* kind = "image") {
  QList<ViewerEntry> list;
  for (int n = 1; n <= count; ++n) list.append(entryOf(n, kind));
  return list;
}

// Runs the loop until the condition holds; false when it never does.
bool until(const std::function<bool()>& condition) {
  // The turns are bounded so that a condition that is never met fails the test and does not hang
  // it. The condition is asked once more after the last turn, since that turn may have fulfilled
  // it.
  for (int turn = 0; turn < 1000 && !condition(); ++turn) QCoreApplication::processEvents();
  return condition();
}

// Attachments opened by url: pictures at once, or held until released;
// videos into a folder of their own below a temporary folder.
class MediaViewerTest : public ::testing::Test {
 protected:
  // The callbacks capture the fixture, so the model and its unfinished opens must not outlive it.
  // The tests keep the model in a local variable, and TearDown lets held opens run out.
  std::unique_ptr<MediaViewerModel> viewer(QList<ViewerEntry> items, int initial = 0, ViewerActions actions = {}) {
    MediaViewerRequest request{.entries = std::move(items), .initial = initial, .actions = std::move(actions)};
    request.open = [this](MediaInfo media) { return open(std::move(media)); };
    request.openFile = [this](MediaInfo media) { return openFile(std::move(media)); };
    return std::make_unique<MediaViewerModel>(std::move(request), ui_, clock_,
                                              [this](QString name) { return pick(std::move(name)); });
  }

  // The url is noted before the wait, so opened_ counts a request as soon as it is made, even
  // while it is held. The failing list is read after the wait, so its content at the time of
  // release decides the result. Without a hold nothing suspends, and the outcome is there as soon
  // as the call returns.
  QCoro::Task<QByteArray> open(MediaInfo media) {
    opened_.append(media.url);
    if (hold_) co_await held();
    if (failing_.contains(media.url)) throw StateError(QStringLiteral("文件已过期"));
    co_return pngOf(64, 48);
  }
  QCoro::Task<QString> openFile(MediaInfo media) {
    filesOpened_.append(media.url);
    if (hold_) co_await held();
    if (failing_.contains(media.url)) throw StateError(QStringLiteral("下载失败"));
    // The folder takes its number from the count of opens so far: the second request writes
    // f2/clip.mp4. The count is read after the gate, so with several opens held at once the
    // released ones would share the last number.
    const QString folder = temp_.filePath(QStringLiteral("f%1").arg(filesOpened_.size()));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/clip.mp4"));
    file.open(QIODevice::WriteOnly);
    file.write("video bytes");
    co_return file.fileName();
  }
  // An empty target stands for a cancelled dialog. The proposed name is recorded in both cases,
  // which lets a test tell a cancelled dialog from one that was never shown.
  QCoro::Task<std::optional<QString>> pick(QString name) {
    proposed_.append(name);
    co_return std::optional<QString>(target_);
  }
  // One gate for each open: a OneShot wakes a single waiter.
  OneShot<bool> held() {
    // The waiter gets a copy while the list keeps the gate that release() sets, so this relies on
    // copies of a OneShot sharing their state.
    gates_.append(OneShot<bool>());
    return gates_.last();
  }
  // Opens the gates made so far but leaves hold_ as it is. An open that starts afterwards waits at
  // a new gate until the next release.
  void release() {
    for (OneShot<bool>& gate : gates_) gate.set(true);
    gates_.clear();
  }
  // An open still held would leave its chain suspended for good; the viewer
  // that waited may be gone already, as when a user closes it.
  void TearDown() override {
    // Waking a chain may take several turns of the loop, as its later steps are resumed by events.
    // The fixture's members must still exist while that happens, so it is done here and not in a
    // destructor.
    release();
    for (int turn = 0; turn < 50; ++turn) QCoreApplication::processEvents();
  }

  ScriptedUiHost ui_;
  VirtualClock clock_{1'700'000'000'000};
  QTemporaryDir temp_;
  QList<OneShot<bool>> gates_;
  bool hold_ = false;
  QStringList failing_;
  QStringList opened_;
  QStringList filesOpened_;
  QStringList proposed_;
  std::optional<QString> target_;
};

TEST_F(MediaViewerTest, TheStartIsClampedAndSteppingStopsAtBothEnds) {
  struct Case {
    int initial;
    int shown;
  };
  // With three entries the valid indexes are 0 to 2, so -3 becomes 0, 1 stays, and 9 becomes 2.
  for (const Case c : {Case{-3, 0}, Case{1, 1}, Case{9, 2}}) {
    auto model = viewer(entries(3), c.initial);
    EXPECT_EQ(model->index(), c.shown) << "initial " << c.initial;
  }
  auto model = viewer(entries(3));
  EXPECT_FALSE(model->hasPrevious());
  model->go(-1);
  EXPECT_EQ(model->index(), 0) << "no wrap-around at the first";
  model->go(1);
  model->go(1);
  EXPECT_EQ(model->messageId(), "m3");
  EXPECT_FALSE(model->hasNext());
  EXPECT_TRUE(model->subtitle().endsWith(QStringLiteral(" · 3 / 3"))) << model->subtitle().toStdString();
  model->go(1);
  EXPECT_EQ(model->index(), 2) << "no wrap-around at the last";
  model->select(0);
  EXPECT_EQ(model->index(), 0) << "a thumbnail makes its item current";
  // The strip's rows must follow the selection. After select(0), row 0 carries the current mark
  // and row 2, which was current before, has lost it.
  const QAbstractItemModel* strip = qobject_cast<QAbstractItemModel*>(model->strip());
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->data(strip->index(0, 0), ViewerStripListModel::CurrentRole).toBool());
  EXPECT_FALSE(strip->data(strip->index(2, 0), ViewerStripListModel::CurrentRole).toBool());
}

TEST_F(MediaViewerTest, ASingleItemHasNoArrowsAndNoCounter) {
  auto model = viewer(entries(1));
  EXPECT_FALSE(model->hasPrevious());
  EXPECT_FALSE(model->hasNext());
  EXPECT_FALSE(model->subtitle().contains(QStringLiteral("/")));
  model->go(1);
  model->go(-1);
  EXPECT_EQ(model->index(), 0);
}

TEST_F(MediaViewerTest, OnlyTheShownItemOpensAndAReturnShowsItFromTheCache) {
  // The hold must be set before the viewer is made, because the constructor already opens the
  // initial item.
  hold_ = true;
  auto model = viewer(entries(200), 100);
  EXPECT_EQ(opened_, (QStringList{"https://blob/101"})) << "the other items stay closed";
  EXPECT_EQ(model->contentState(), "loading");
  release();
  ASSERT_TRUE(until([&] { return model->contentState() == u"picture"; }));
  EXPECT_EQ(model->picture().value<QImage>().size(), QSize(64, 48));

  // hold_ is still true after the release, so the picture of item 102 waits at a new gate and the
  // loading state can be seen. Stepping back adds no url: opened_ holds those of items 101 and
  // 102.
  model->go(1);
  EXPECT_EQ(model->contentState(), "loading");
  EXPECT_TRUE(model->picture().value<QImage>().isNull()) << "a new item starts from its placeholder";
  model->go(-1);
  EXPECT_EQ(model->contentState(), "picture") << "shown at once from the cache";
  EXPECT_EQ(opened_.size(), 2);
}

TEST_F(MediaViewerTest, AFailedPictureStaysFailedAndAFailedVideoIsAskedForAgain) {
  QList<ViewerEntry> items{entryOf(1), entryOf(2, "video")};
  // Nothing is held here, so the opens fail during the call that asks for them, and the states are
  // checked without running the loop.
  failing_ = {"https://blob/1", "https://blob/2"};
  auto model = viewer(items);
  EXPECT_EQ(model->contentState(), "failed");
  EXPECT_EQ(model->failure(), "打开失败：文件已过期");
  model->go(1);
  EXPECT_EQ(model->failure(), "打开失败：下载失败");
  // This leaves the failed video and comes back to it, which asks for its file a second time. The
  // failed picture passed on the way keeps its failure, so opened_ stays at one url.
  model->go(-1);
  model->go(1);
  EXPECT_EQ(opened_.size(), 1) << "the picture is not opened again";
  EXPECT_EQ(filesOpened_.size(), 2) << "the video file is";
  // With the failures lifted, the next return to the video asks for its file once more, and this
  // time it gets a local file to play.
  failing_.clear();
  model->go(-1);
  model->go(1);
  EXPECT_EQ(model->contentState(), "video");
  EXPECT_TRUE(model->video().isLocalFile());
}

TEST_F(MediaViewerTest, ZoomStaysBetweenOneAndFiveAndAnotherItemStartsUnzoomed) {
  auto model = viewer(entries(2));
  struct Case {
    qreal asked;
    qreal kept;
  };
  // 2.5 lies within the range and is kept, 12 is cut to 5 and 0.2 is raised to 1.
  for (const Case c : {Case{2.5, 2.5}, Case{12, 5}, Case{0.2, 1}}) {
    model->setZoom(c.asked);
    EXPECT_DOUBLE_EQ(model->zoom(), c.kept) << c.asked;
  }
  model->setZoom(4);
  // The step from 4 would pass the upper bound, so it ends at 5. This checks that zoomBy keeps the
  // same limits as setZoom.
  model->zoomBy(2);
  EXPECT_DOUBLE_EQ(model->zoom(), 5);
  model->go(1);
  EXPECT_DOUBLE_EQ(model->zoom(), 1);
}

TEST_F(MediaViewerTest, TheButtonsFollowTheActionsAndTheMessage) {
  // With no actions given, the buttons that depend on a callback are off, while forwarding and
  // saving depend on the message and stay on.
  auto bare = viewer(entries(1));
  EXPECT_FALSE(bare->canReply());
  EXPECT_FALSE(bare->canDelete());
  EXPECT_FALSE(bare->canFavorite());
  EXPECT_TRUE(bare->canForward());
  EXPECT_TRUE(bare->canSave());

  ViewerActions all;
  all.reply = [](models::Message) -> QCoro::Task<void> { co_return; };
  all.remove = [](models::Message, QPointF) -> QCoro::Task<void> { co_return; };
  all.favorite = [](models::Message) -> QCoro::Task<void> { co_return; };
  ViewerEntry recalled = entryOf(2);
  // The message is built from a set of fields, so the recalled one is made by copying the fields,
  // changing one and building a new message.
  models::Message::Fields fields = recalled.message.fields();
  fields.recalled = true;
  recalled.message = models::Message(fields);
  auto full = viewer({entryOf(1), recalled}, 0, all);
  EXPECT_TRUE(full->canReply());
  EXPECT_TRUE(full->canDelete());
  EXPECT_TRUE(full->canFavorite());
  full->go(1);
  EXPECT_FALSE(full->canForward()) << "a message that cannot be forwarded offers neither forward";
  EXPECT_FALSE(full->canSave()) << "nor save";
}

TEST_F(MediaViewerTest, ReplyAndDeleteCloseTheViewerFirstForwardKeepsItOpen) {
  QStringList ran;
  // The callbacks capture this pointer by reference because the viewer they ask about does not
  // exist yet when they are written. It must be set after each viewer is made and before an action
  // runs.
  MediaViewerModel* shown = nullptr;
  ViewerActions actions;
  actions.reply = [&](models::Message message) -> QCoro::Task<void> {
    ran << QStringLiteral("reply %1 open=%2").arg(message.id()).arg(shown->isOpen());
    co_return;
  };
  actions.remove = [&](models::Message message, QPointF at) -> QCoro::Task<void> {
    ran << QStringLiteral("delete %1 at %2 open=%3").arg(message.id()).arg(at.x()).arg(shown->isOpen());
    co_return;
  };
  actions.forward = [&](models::Message message) -> QCoro::Task<void> {
    ran << QStringLiteral("forward %1 open=%2").arg(message.id()).arg(shown->isOpen());
    co_return;
  };
  auto first = viewer(entries(2), 1, actions);
  shown = first.get();
  // Forward has to come before reply, since reply closes this viewer. The delete needs a second
  // viewer for the same reason.
  first->forward();
  first->reply();
  auto second = viewer(entries(2), 0, actions);
  shown = second.get();
  second->remove(120, 30);
  EXPECT_EQ(ran, (QStringList{"forward m2 open=1", "reply m2 open=0", "delete m1 at 120 open=0"}));
}

TEST_F(MediaViewerTest, SavingWritesTheItemWhereTheUserChose) {
  QList<ViewerEntry> items{entryOf(1), entryOf(2, "video")};
  auto model = viewer(items);
  // The dialog's answer is read from target_ while saveCurrent runs, so it is set before each
  // save.
  target_ = temp_.filePath(QStringLiteral("picture.png"));
  await(model->saveCurrent());
  EXPECT_EQ(proposed_, (QStringList{"item1"}));
  QFile picture(*target_);
  ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
  EXPECT_EQ(picture.readAll(), pngOf(64, 48));

  model->go(1);
  target_ = temp_.filePath(QStringLiteral("clip.mp4"));
  await(model->saveCurrent());
  QFile clip(*target_);
  ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
  EXPECT_EQ(clip.readAll(), "video bytes");
  // Stepping to the video already opened its file, so a count of 1 after the save shows that this
  // file was used.
  EXPECT_EQ(filesOpened_.size(), 1) << "the shown video's file is saved, not opened again";

  // Four saves leave three messages: one each for the picture and the clip, none for the empty
  // target, and a failure for the path whose folder "missing" was never made.
  target_.reset();
  await(model->saveCurrent());
  target_ = temp_.filePath(QStringLiteral("missing/clip.mp4"));
  await(model->saveCurrent());
  ASSERT_EQ(ui_.snackTexts().size(), 3) << "a cancelled dialog shows nothing";
  EXPECT_EQ(ui_.snackTexts()[0], "已保存");
  EXPECT_EQ(ui_.snackTexts()[1], "已保存");
  EXPECT_TRUE(ui_.snackTexts()[2].startsWith(QStringLiteral("保存失败："))) << ui_.snackTexts()[2].toStdString();
}

TEST_F(MediaViewerTest, AnItemThatFailedToOpenIsNotSaved) {
  failing_ = {"https://blob/1"};
  auto model = viewer(entries(1));
  target_ = temp_.filePath(QStringLiteral("picture.png"));
  await(model->saveCurrent());
  // The failed open ends the save before a name is proposed, so the user is not asked for a place
  // that would stay unused.
  EXPECT_TRUE(proposed_.isEmpty());
  EXPECT_EQ(ui_.snackTexts(), (QList<QString>{"保存失败：文件已过期"}));
}

TEST_F(MediaViewerTest, ClosingDeletesTheFoldersOfEveryVideoFile) {
  auto model = viewer(entries(3, "video"));
  model->go(1);
  // The hold starts after two videos have been opened, so f1 and f2 exist, while the third open
  // waits at its gate and writes its file only after the viewer is gone.
  hold_ = true;
  model->go(1);  // still opening when the viewer goes
  ASSERT_EQ(filesOpened_.size(), 3);
  model.reset();
  EXPECT_FALSE(QDir(temp_.filePath("f1")).exists());
  EXPECT_FALSE(QDir(temp_.filePath("f2")).exists());
  release();
  ASSERT_TRUE(until([&] { return QDir(temp_.filePath("f3")).exists() == false; }));
  // An open that finishes after the viewer is gone must not report anything to the user.
  EXPECT_TRUE(ui_.snacks.isEmpty());
}

// The favourite button's outcomes, by what the favourites answer.
struct FavoriteCase {
  const char* name;
  // No value means it is not known whether the item is a favourite. The button then starts as not
  // favourited, and a toggle tries to add.
  std::optional<bool> before;
  // Taken over only when the call does not throw; a row with a failure keeps the state it had
  // before.
  std::optional<bool> after;
  QString failure;  // thrown by the add or removal: "state", "other" or none
  QString snack;
  QStringList calls;
};

class ViewerFavorite : public MediaViewerTest, public ::testing::WithParamInterface<FavoriteCase> {};

TEST_P(ViewerFavorite, TogglingTellsTheOutcome) {
  const FavoriteCase& c = GetParam();
  std::optional<bool> favorited = c.before;
  QStringList calls;
  // The throws come before the assignment, so a failed call leaves favorited unchanged. In
  // StateRefusal the state therefore stays false although the row gives true as its after value.
  const auto outcome = [&c, &favorited](bool added) -> QCoro::Task<void> {
    if (c.failure == u"state") throw StateError(QStringLiteral("收藏已满"));
    if (c.failure == u"other") throw std::runtime_error("disk full");
    favorited = c.after;
    (void)added;
    co_return;
  };
  ViewerActions actions;
  actions.favorite = [&](models::Message) -> QCoro::Task<void> {
    calls << "favorite";
    co_await outcome(true);
  };
  actions.unfavorite = [&](models::Message) -> QCoro::Task<void> {
    calls << "unfavorite";
    co_await outcome(false);
  };
  // Reads the variable at the time of asking, so the model sees the old value before the toggle
  // and the new one after it.
  actions.isFavorited = [&](const models::Message&) { return favorited; };
  auto model = viewer(entries(1), 0, actions);
  int pops = 0;
  QObject::connect(model.get(), &MediaViewerModel::favoritePopped, [&] { ++pops; });
  EXPECT_EQ(model->favorited(), c.before.value_or(false));
  await(model->toggleFavoriteOfCurrent());
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(ui_.snackTexts(), c.snack.isEmpty() ? QList<QString>{} : QList<QString>{c.snack});
  // The pop belongs to a successful change into a favourite. Added gives 1; Refused ends at false,
  // UnknownAfter has no value to compare equal to true, and StateRefusal has a failure, so these
  // give 0.
  EXPECT_EQ(pops, c.after == true && c.before != true && c.failure.isEmpty() ? 1 : 0);
}

// The case name becomes part of the test's name, so GoogleTest needs it to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerFavorite,
    ::testing::Values(FavoriteCase{"Added", false, true, "", "已收藏", {"favorite"}},
                      FavoriteCase{"Removed", true, false, "", "已取消收藏", {"unfavorite"}},
                      FavoriteCase{"Refused", false, false, "", "收藏失败，请稍后重试", {"favorite"}},
                      FavoriteCase{"UnknownAfter", std::nullopt, std::nullopt, "", "", {"favorite"}},
                      FavoriteCase{"StateRefusal", false, true, "state", "收藏已满", {"favorite"}},
                      FavoriteCase{"OtherFailure", true, false, "other", "操作失败：disk full", {"unfavorite"}}),
    [](const ::testing::TestParamInfo<FavoriteCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velaro::app::testing
