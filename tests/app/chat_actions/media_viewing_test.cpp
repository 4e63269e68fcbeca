/*
 * Opens chat media in a recording viewer and checks which messages it receives, where it starts
 * and what its buttons do. openMedia gathers the viewable messages of the thread and passes them
 * to the viewer with a set of callbacks, which the tests then call as a user would. Deleting goes
 * through deleteFromViewer, which asks with a menu whose answers are queued beforehand in
 * ui_.menuAnswers. Message times come from clock_, so a test makes a message old by moving that
 * clock.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "app/screens/scripted_ui_host.h"
#include "chat_actions/chat_actions.h"
#include "chat_fixture.h"
#include "recording_viewer.h"
#include "scripted_sheets.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// The address depends on the kind alone, so two images made here share one. The tests tell
// messages apart by id.
MediaInfo mediaOf(const char* kind) { return MediaInfo{.kind = kind, .url = QStringLiteral("https://blob/") + kind}; }

// The private chat's pictures and videos as the viewer gets them.
class MediaViewingTest : public DemoChatTest {
 protected:
  // The members are already initialised when this body runs, so actions_ exists. The forward and
  // focus callbacks are set on this object but not on others made by actionsFor().
  MediaViewingTest() {
    actions_->viewer = &viewer_;
    actions_->forward = [this](const models::Message& message) { forwarded_.append(message.id()); };
    actions_->focusInput = [this] { ++focused_; };
  }

  std::unique_ptr<ChatActions> actionsFor(const QString& noticeId = {}) {
    auto actions = std::make_unique<ChatActions>(ChatActions::Services{state(), ui_, sheets_, calls_}, account_,
                                                 peer_, noticeId);
    actions->viewer = &viewer_;
    return actions;
  }
  // Message n, sent now; fields beyond the id, time and media as given.
  models::Message add(int n, models::Message::Fields fields) {
    // The id and the time are overwritten whatever the caller passed. The sending time equals the
    // test clock's present, which makes the message's age zero until the clock moves.
    fields.id = idOf(n);
    fields.at = models::timeFromMilliseconds(clock_.nowMs());
    chat()->messages().append(models::Message(fields));
    return chat()->messages().last();
  }
  // Message n must be in the chat, because the search result is dereferenced unchecked. The
  // reference points into the chat's list, so it should not be kept while messages are added or
  // removed.
  const models::Message& message(int n) {
    return *std::ranges::find_if(chat()->messages(), [&](const models::Message& m) { return m.id() == idOf(n); });
  }

  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  RecordingViewer viewer_;
  // Comes after the viewer and the services because actionsFor() takes their references and
  // address.
  std::unique_ptr<ChatActions> actions_ = actionsFor();
  QList<QString> forwarded_;
  int focused_ = 0;
};

TEST_F(MediaViewingTest, TheViewerShowsTheThreadsViewableMediaFromTheTappedMessage) {
  // Of the eight messages only 1 and 3 qualify. The others are left out in turn as text, a
  // sticker, burn-after-reading, part of another thread, recalled, and a plain file.
  add(1, {.media = mediaOf("image")});
  add(2, {.text = QStringLiteral("text")});
  add(3, {.out = true, .media = mediaOf("video")});
  MediaInfo sticker = mediaOf("image");
  sticker.sticker = true;
  add(4, {.media = sticker});
  add(5, {.media = mediaOf("image"), .burnTtl = 10});
  add(6, {.media = mediaOf("image"), .notice = QStringLiteral("b1")});
  add(7, {.media = mediaOf("image"), .recalled = true});
  add(8, {.media = mediaOf("file")});

  await(actions_->openMedia(message(3)));
  ASSERT_TRUE(viewer_.shown);
  EXPECT_EQ(viewer_.shownIds(), (QList<QString>{idOf(1), idOf(3)}));
  // The index counts within the entries shown, not within the chat: message 3 is third in the chat
  // but second among {1, 3}, hence 1.
  EXPECT_EQ(viewer_.shown->initial, 1);
  EXPECT_EQ(viewer_.shown->entries[0].sender, peer_->displayName(QStringLiteral("未知用户")));
  EXPECT_EQ(viewer_.shown->entries[1].sender, QStringLiteral("你"));
  EXPECT_TRUE(viewer_.shown->open && viewer_.shown->openFile) << "attachments open through the state";

  await(actions_->openMedia(message(2)));
  EXPECT_EQ(viewer_.shown->initial, 0) << "a message that is not among them starts at the first";

  // The same chat seen as notice thread b1 shows just the message carrying that notice, which the
  // main thread had left out.
  auto notice = actionsFor(QStringLiteral("b1"));
  await(notice->openMedia(message(6)));
  EXPECT_EQ(viewer_.shownIds(), (QList<QString>{idOf(6)}));
  EXPECT_FALSE(viewer_.shown->actions.reply) << "no replies in a notice thread";
  // Deleting stays possible in a notice thread even though replying is not offered.
  EXPECT_TRUE(viewer_.shown->actions.remove);
}

TEST_F(MediaViewingTest, AThreadWithoutPicturesOpensNoViewer) {
  add(1, {.text = QStringLiteral("text")});
  await(actions_->openMedia(message(1)));
  EXPECT_EQ(viewer_.opened, 0);
}

TEST_F(MediaViewingTest, ReplyAndForwardGoToThePane) {
  const models::Message picture = add(1, {.media = mediaOf("image")});
  await(actions_->openMedia(picture));
  ASSERT_TRUE(viewer_.shown);
  // Copied out of the viewer so that the callbacks can be called after the object that made them
  // is gone.
  const ViewerActions actions = viewer_.shown->actions;

  await(actions.forward(picture));
  EXPECT_EQ(forwarded_, (QList<QString>{idOf(1)}));
  await(actions.reply(picture));
  ASSERT_TRUE(actions_->replying());
  EXPECT_EQ(actions_->replying()->id(), idOf(1));
  // Starting a reply from the viewer also moves the focus to the input, exactly once.
  EXPECT_EQ(focused_, 1);

  // A viewer may outlive the pane, so its callbacks must notice that their owner no longer exists.
  // The count of forwarded messages stays at 1 as proof that the second call did nothing.
  actions_.reset();
  await(actions.reply(picture));  // the pane went away: nothing happens
  await(actions.forward(picture));
  EXPECT_EQ(forwarded_.size(), 1);
}

TEST_F(MediaViewingTest, TheStarAddsAndRemovesTheOneMessageAsAFavorite) {
  // Favorites keep their own copy of the attachment: its ciphertext is cached.
  const QByteArray ciphertext = "ciphertext";
  MediaInfo cached = mediaOf("image");
  // Size and hash describe the same bytes that are saved under the message's address, so the
  // attachment can be copied without a download.
  cached.ct_size = ciphertext.size();
  cached.ct_sha256 = QCryptographicHash::hash(ciphertext, QCryptographicHash::Sha256);
  await(state().store().saveBlob(identity_->id, cached.url, ciphertext));
  const models::Message picture = add(1, {.media = cached});
  // Its ciphertext is not cached, which does no harm because it is never favorited, just asked
  // about.
  const models::Message other = add(2, {.media = mediaOf("video")});
  await(actions_->openMedia(picture));
  ASSERT_TRUE(viewer_.shown);
  const ViewerActions actions = viewer_.shown->actions;
  // Checked before the calls below, which need these three callbacks to be set.
  ASSERT_TRUE(actions.favorite && actions.isFavorited && actions.unfavorite);
  EXPECT_EQ(actions.isFavorited(picture), false);
  await(actions.favorite(picture));
  EXPECT_EQ(actions.isFavorited(picture), true);
  EXPECT_EQ(actions.isFavorited(other), false);
  EXPECT_TRUE(ui_.snacks.isEmpty()) << "the viewer tells the outcome, not the action";
  await(actions.unfavorite(picture));
  EXPECT_EQ(actions.isFavorited(picture), false);
}

TEST_F(MediaViewingTest, APictureOfMineOlderThanADayCanOnlyBeDeleted) {
  const models::Message picture = add(1, {.out = true, .media = mediaOf("image")});
  // 86,401,000 ms is 86,401 seconds, one second more than a day of 86,400, so the message is just
  // past the time in which it can be recalled.
  clock_.advance(86'401'000);
  // The answer is an index into the entries offered. With recall gone, index 0 is the local
  // deletion, whereas for a fresh message of one's own it would be the recall.
  ui_.menuAnswers.push_back(0);
  await(actions_->deleteFromViewer(picture, QPointF(300, 40)));
  ASSERT_EQ(ui_.menus.size(), 1);
  ASSERT_EQ(ui_.menus[0].second.size(), 1);
  EXPECT_EQ(ui_.menus[0].second[0].label, "删除（仅本机）");
  EXPECT_TRUE(chat()->messages().isEmpty());
}

// The answer is an index into the offered entries, and nullopt closes the menu without a choice.
// "deleted" means that the message is gone from the chat, "recalled" that it is still there but
// marked.
struct DeleteCase {
  const char* name;
  bool mine;
  std::optional<int> answer;
  QList<QString> offered;
  bool deleted;
  bool recalled;
};

// Takes its fixture from MediaViewingTest and adds just the parameter interface, so gtest's Test
// is not inherited twice.
class ViewerDelete : public MediaViewingTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ViewerDelete, AsksWhetherToRecallOrDeleteAndActs) {
  const DeleteCase& c = GetParam();
  const models::Message picture = add(1, {.out = c.mine, .media = mediaOf("image")});
  ui_.menuAnswers.push_back(c.answer);
  await(actions_->deleteFromViewer(picture, QPointF(300, 40)));
  ASSERT_EQ(ui_.menus.size(), 1);
  EXPECT_EQ(ui_.menus[0].first, QPointF(300, 40)) << "the question opens at the viewer's button";
  QList<QString> offered;
  for (const MenuEntry& entry : ui_.menus[0].second) offered.append(entry.label);
  EXPECT_EQ(offered, c.offered);
  // Presence is found first because message(1) may not be called for a message that is gone; the
  // && below skips that call after a deletion.
  const bool present = std::ranges::any_of(chat()->messages(), [&](const models::Message& m) { return m.id() == idOf(1); });
  EXPECT_EQ(!present, c.deleted);
  EXPECT_EQ(present && message(1).recalled(), c.recalled);
}

// Index 0 recalls a message of one's own but deletes a received one, where deletion is the sole
// entry. The name of each case becomes part of the test name, so the names must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerDelete,
    ::testing::Values(DeleteCase{"MineRecalled", true, 0, {"撤回", "删除（仅本机）"}, false, true},
                      DeleteCase{"MineDeleted", true, 1, {"撤回", "删除（仅本机）"}, true, false},
                      DeleteCase{"TheirsOnlyDeleted", false, 0, {"删除（仅本机）"}, true, false},
                      DeleteCase{"Dismissed", true, std::nullopt, {"撤回", "删除（仅本机）"}, false, false}),
    [](const ::testing::TestParamInfo<DeleteCase>& param) { return param.param.name; });

}  // namespace
}  // namespace velaro::app::testing
