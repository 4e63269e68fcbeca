/*
 * Puts a media viewer model through paging, loading, dragging, saving, reacting and replying
 * without drawing anything. The fixture's viewer() builds the request and services, so bytes and
 * files come from its open() and openFile(), which a test steers by listing URLs in held_,
 * expired_ and failing_. A held load waits at gate_ until release(), which lets a test change the
 * page while a load is under way. Event-loop work is awaited with until(), whereas snacks and
 * reaction bursts run out on a virtual clock that the test advances by hand.
 */
#include "mobile/viewer/mobile_media_viewer_model.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/screens/scripted_ui_host.h"
#include "fake_video_player.h"
#include "media/blob_errors.h"
#include "png_bytes.h"
#include "preferences/change_counter.h"
#include "runtime/errors.h"
#include "runtime/virtual_clock.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

bool until(const std::function<bool()>& condition) {
  for (int turn = 0; turn < 1000 && !condition(); ++turn) QCoreApplication::processEvents();
  return condition();
}

QByteArray png() {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return velaro::testing::pngBytes(image);
}

// voice wins over kind: the message becomes audio with a voice file name, whatever kind says.
models::Message message(int n, const char* kind = "image", bool out = false, bool voice = false) {
  MediaInfo media{.kind = voice ? "audio" : kind, .url = QStringLiteral("https://blob/%1").arg(n),
                  .name = voice ? "voice_1.m4a" : "p.jpg", .mime = voice ? "audio/mp4" : ""};
  return models::Message(models::Message::Fields{.id = QStringLiteral("m%1").arg(n), .out = out,
                                                 .at = models::timeFromMilliseconds(1'700'000'000'000),
                                                 .media = media});
}

// Numbering starts at 0, so the row, the message id and the URL share one number.
QList<ViewerEntry> entries(int count, const char* kind = "image") {
  QList<ViewerEntry> list;
  for (int n = 0; n < count; ++n) list.append({.message = message(n, kind), .sender = "Bob"});
  return list;
}

class RecordingGallery final : public media::MediaSaver {
 public:
  QCoro::Task<void> saveImage(QByteArray, QString name) override {
    images.append(name);
    co_return;
  }
  QCoro::Task<void> saveVideo(QString path) override {
    videos.append(path);
    co_return;
  }
  QStringList images;
  QStringList videos;
};

class MobileViewerTest : public ::testing::Test {
 protected:
  std::unique_ptr<MobileMediaViewerModel> viewer(QList<ViewerEntry> items, int initial = 0, ViewerActions actions = {}) {
    // A forward callback is filled in where the test gives none, so a missing forward button is
    // due to the message itself.
    if (!actions.forward) actions.forward = [](models::Message) -> QCoro::Task<void> { co_return; };
    MediaViewerRequest request{.entries = std::move(items), .initial = initial, .actions = std::move(actions)};
    request.open = [this](MediaInfo media) { return open(std::move(media)); };
    request.openFile = [this](MediaInfo media) { return openFile(std::move(media)); };
    MobileMediaViewerModel::Services services{
        .ui = ui_,
        .clock = clock_,
        .gallery = &gallery_,
        .temp = [this]() -> QCoro::Task<QString> { co_return temp_.path(); },
        .video = VideoPageServices{.clock = clock_,
                                   .makePlayer = [] { return std::unique_ptr<VideoPlayer>(new FakeVideoPlayer); },
                                   .tempFolder = [this] { return temp_.path(); }}};
    return std::make_unique<MobileMediaViewerModel>(std::move(request), std::move(services));
  }
  QCoro::Task<QByteArray> open(MediaInfo media) {
    // Noted before any wait or throw, so opened_ counts attempts, not successes.
    opened_.append(media.url);
    // held_ is looked at once, on entry. Taking a URL off the list later does not free a load that
    // already waits; release() does. The two checks below run after the wait, so they see the
    // lists as they are then.
    if (held_.contains(media.url)) co_await qCoro(&gate_, &ChangeCounter::changed);
    if (expired_.contains(media.url)) throw BlobExpired();
    if (failing_.contains(media.url)) throw StateError(QStringLiteral("下载失败"));
    co_return png();
  }
  QCoro::Task<QString> openFile(MediaInfo media) {
    opened_.append(media.url);
    if (held_.contains(media.url)) co_await qCoro(&gate_, &ChangeCounter::changed);
    const QString folder = temp_.filePath(QStringLiteral("f%1").arg(opened_.size()));
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/clip.mp4"));
    file.open(QIODevice::WriteOnly);
    file.write("video");
    // Set once the file is there, so a test that finds the entry can tell a deleted file from one
    // never made.
    files_[media.url] = file.fileName();
    co_return file.fileName();
  }
  // One bump wakes the loads waiting at that moment; a held load that arrives later waits for the
  // next.
  void release() { gate_.bump(); }
  QString stateOf(MobileMediaViewerModel& model, int row) {
    return model.pageList().page(row).state;
  }

  ScriptedUiHost ui_;
  VirtualClock clock_{1'700'000'000'000};
  QTemporaryDir temp_;
  RecordingGallery gallery_;
  ChangeCounter gate_;
  QStringList held_;
  QStringList expired_;
  QStringList failing_;
  QStringList opened_;
  QMap<QString, QString> files_;
};

TEST_F(MobileViewerTest, TheStartIsClampedAndOnlyThePageAndItsNeighboursLoad) {
  struct Row {
    int initial;
    int shown;
  };
  // Five pages have indexes 0 to 4, so -2 is raised to 0 and 7 lowered to 4. The strip moves 35
  // per page, here 0 and 140, both below its end at 1000.
  for (const Row row : {Row{-2, 0}, Row{7, 4}}) {
    opened_.clear();
    auto model = viewer(entries(5), row.initial);
    EXPECT_EQ(model->index(), row.shown);
    EXPECT_EQ(MobileMediaViewerModel::stripOffset(model->index(), 1000), row.shown * 35);
  }
  opened_.clear();
  auto model = viewer(entries(5), 2);
  ASSERT_TRUE(until([&] { return stateOf(*model, 1) == "ready" && stateOf(*model, 3) == "ready"; }));
  // The current page comes first, then the next, then the one before.
  EXPECT_EQ(opened_, (QStringList{"https://blob/2", "https://blob/3", "https://blob/1"}));
  // The loaded range moves to pages 2 to 4, which fetches 4 and drops 1.
  model->setPage(3);
  ASSERT_TRUE(until([&] { return stateOf(*model, 4) == "ready"; }));
  EXPECT_EQ(stateOf(*model, 1), "loading") << "a page two away lets its bytes go";
  EXPECT_EQ(MobileMediaViewerModel::stripOffset(4, 100), 100) << "the strip stops at its end";
}

TEST_F(MobileViewerTest, AnExpiredPageIsNeverFetchedAgainAndAFailedOneIsRetried) {
  expired_ = {"https://blob/0"};
  failing_ = {"https://blob/1"};
  auto model = viewer(entries(4));
  ASSERT_TRUE(until([&] { return stateOf(*model, 0) == "expired" && stateOf(*model, 1) == "failed"; }));
  EXPECT_EQ(model->pageList().page(0).failure, "文件已过期");
  EXPECT_TRUE(model->pageList().page(1).failure.startsWith("无法打开："));
  failing_.clear();
  // Page 0 falls out of the loading range at 2 and is back in it at 1 and 0; the single open
  // counted below shows that the expired state outlasts this.
  model->setPage(2);
  model->setPage(1);
  model->setPage(0);
  ASSERT_TRUE(until([&] { return stateOf(*model, 1) == "ready"; })) << "a page change tries again";
  EXPECT_EQ(opened_.count("https://blob/0"), 1);
  EXPECT_EQ(stateOf(*model, 0), "expired");
}

TEST_F(MobileViewerTest, ALoadThatEndsAfterThePagerMovedOnIsDroppedItsFileDeleted) {
  // From page 0 the neighbour 1 begins to load and hangs; at page 3 it is two away, so its result
  // is no longer wanted when release() lets it finish.
  held_ = {"https://blob/1"};
  auto model = viewer(entries(5, "video"));
  ASSERT_TRUE(until([&] { return opened_.contains("https://blob/1"); }));
  model->setPage(2);
  model->setPage(3);
  release();
  ASSERT_TRUE(until([&] { return files_.contains("https://blob/1"); }));
  // files_ is filled before openFile() returns, so the model may need another turn to receive the
  // path and delete the file.
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFile::exists(files_["https://blob/1"])) << "its folder went with it";
  EXPECT_EQ(model->videoPage(1), nullptr);
  EXPECT_EQ(stateOf(*model, 1), "loading");
  ASSERT_TRUE(until([&] { return model->videoPage(3) != nullptr; })) << "the current video gets its page";
  const QString kept = files_["https://blob/3"];
  model.reset();
  EXPECT_FALSE(QFile::exists(kept)) << "files die with the viewer";
}

TEST_F(MobileViewerTest, ADismissDragClosesBeyond120PxOrOnAQuickFlingOutwards) {
  struct Row {
    qreal offset;
    qreal velocity;
    bool closes;
  };
  // Without speed the drag must pass 120: 100 stays, 130 closes in either direction. A fling of
  // 900 closes from as little as 20 when it points the same way as the drag. At 150 with -900 it
  // points back and keeps the viewer open, and from 0 there is no outward direction.
  for (const Row row : {Row{100, 0, false}, Row{130, 0, true}, Row{-130, 0, true}, Row{20, 900, true},
                        Row{-20, -900, true}, Row{150, -900, false}, Row{0, 900, false}}) {
    EXPECT_EQ(MobileMediaViewerModel::dismissCloses(row.offset, row.velocity), row.closes)
        << row.offset << " at " << row.velocity;
  }
  // Half the height gives 0.8, a loss of 0.2; twice the drag would lose 0.4 but is held at 0.3.
  // The opacity falls faster, to 0.5 at a quarter of the height (211 of 844).
  EXPECT_DOUBLE_EQ(MobileMediaViewerModel::dragScale(422, 844), 0.8);
  EXPECT_DOUBLE_EQ(MobileMediaViewerModel::dragScale(844, 844), 0.7) << "it shrinks at most by 30 %";
  EXPECT_DOUBLE_EQ(MobileMediaViewerModel::dragOpacity(211, 844), 0.5);
}

TEST_F(MobileViewerTest, TheButtonsFollowWhatTheCallerAllowsAndWhatTheMessageIs) {
  ViewerActions all;
  all.reply = [](models::Message) -> QCoro::Task<void> { co_return; };
  all.remove = [](models::Message, QPointF) -> QCoro::Task<void> { co_return; };
  all.favorite = [](models::Message) -> QCoro::Task<void> { co_return; };
  // Keeps the page unloaded, so that the disabled save button can be seen before release().
  held_ = {"https://blob/0"};
  auto replyOnly = viewer(entries(1), 0, all);
  EXPECT_TRUE(replyOnly->showReply());
  EXPECT_FALSE(replyOnly->replyPill());
  EXPECT_TRUE(replyOnly->quickReactions().isEmpty()) << "no react callback";
  EXPECT_FALSE(replyOnly->saveEnabled()) << "not before the page loaded";
  release();
  ASSERT_TRUE(until([&] { return replyOnly->saveEnabled(); })) << "enabled once loaded, with nothing else done";
  held_.clear();

  // viewer() takes the actions by value, so these additions do not reach replyOnly.
  all.sendReply = [](models::Message, QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  all.react = [](models::Message, QString) -> QCoro::Task<void> { co_return; };
  auto withPill = viewer(entries(1), 0, all);
  EXPECT_TRUE(withPill->replyPill());
  EXPECT_FALSE(withPill->showReply()) << "the pill stands in for the reply button";
  EXPECT_EQ(withPill->quickReactions(), (QStringList{"👍", "🤝"}));

  QList<ViewerEntry> voice{{.message = message(9, "audio", false, true), .sender = "Bob"}};
  auto unforwardable = viewer(voice, 0, all);
  EXPECT_FALSE(unforwardable->showForward());
  EXPECT_FALSE(unforwardable->showSave());
  EXPECT_FALSE(unforwardable->showFavorite());
  EXPECT_TRUE(unforwardable->showDelete());
  EXPECT_EQ(withPill->sender(), "Bob");
  EXPECT_EQ(viewer({{.message = message(1, "image", true), .sender = "Bob"}})->sender(), "你");
}

TEST_F(MobileViewerTest, SavingGoesToTheGalleryAndSaysSoForTwoSeconds) {
  auto model = viewer(entries(1));
  ASSERT_TRUE(until([&] { return model->saveEnabled(); }));
  model->save();
  ASSERT_TRUE(until([&] { return !model->snackText().isEmpty(); }));
  EXPECT_EQ(gallery_.images, QStringList{"p"}) << "named without its extension";
  EXPECT_EQ(model->snackText(), "已保存到相册");
  clock_.advance(MobileMediaViewerModel::kSnackMs);
  EXPECT_EQ(model->snackText(), "");
}

TEST_F(MobileViewerTest, AFavouriteThatDoesNotChangeSaysItFailed) {
  ViewerActions actions;
  // Ends without an error and without effect; the false from isFavorited is what gives the failure
  // away.
  actions.favorite = [](models::Message) -> QCoro::Task<void> { co_return; };
  actions.isFavorited = [](const models::Message&) -> std::optional<bool> { return false; };
  auto model = viewer(entries(1), 0, actions);
  model->toggleFavorite();
  ASSERT_TRUE(until([&] { return !model->snackText().isEmpty(); }));
  EXPECT_EQ(model->snackText(), "收藏失败，请稍后重试");
}

TEST_F(MobileViewerTest, AReplyClosesTheViewerAndAFailedOneIsToldOnTheScreenUnder) {
  ViewerActions actions;
  QStringList sent;
  actions.sendReply = [&](models::Message shown, QString text) -> QCoro::Task<std::optional<QString>> {
    sent.append(shown.id() + ":" + text);
    // A returned text is the reason for the failure; the other tests return nullopt when there is
    // none.
    co_return QStringLiteral("网络不可用");
  };
  auto model = viewer(entries(2), 1, actions);
  model->startComposing();
  EXPECT_TRUE(model->composing());
  EXPECT_TRUE(model->barsVisible());
  model->toggleBars();
  EXPECT_FALSE(model->composing()) << "a tap on the page only stops composing";
  EXPECT_TRUE(model->barsVisible());
  model->startComposing();
  model->setReplyText("   ");
  EXPECT_FALSE(model->canSend());
  model->setReplyText("  nice  ");
  model->sendReply();
  // The viewer has closed by then, so the failure goes to the host's snacks and not to the model's
  // snackText().
  ASSERT_TRUE(until([&] { return !ui_.snacks.isEmpty(); }));
  EXPECT_FALSE(model->isOpen());
  EXPECT_EQ(sent, QStringList{"m1:nice"});
  EXPECT_TRUE(ui_.snackTexts().first().startsWith("发送失败：")) << ui_.snackTexts().first().toStdString();
}

TEST_F(MobileViewerTest, AReactionBurstsFor800MsAndRestartsWhenRepeated) {
  ViewerActions actions;
  QStringList reacted;
  actions.react = [&](models::Message, QString reaction) -> QCoro::Task<void> {
    reacted.append(reaction);
    co_return;
  };
  auto model = viewer(entries(1), 0, actions);
  model->react("👍");
  // The first burst would end at 800 ms; the second tap at 600 moves the end to 1400. At 1200 the
  // reaction is therefore still shown, and at 1400 it is gone.
  clock_.advance(600);
  model->react("👍");
  EXPECT_EQ(model->burstCount(), 2) << "the same reaction twice restarts the burst";
  clock_.advance(600);
  EXPECT_EQ(model->burst(), "👍");
  clock_.advance(200);
  EXPECT_EQ(model->burst(), "");
  ASSERT_TRUE(until([&] { return reacted.size() == 2; }));
}

}  // namespace
}  // namespace velaro::app::testing
