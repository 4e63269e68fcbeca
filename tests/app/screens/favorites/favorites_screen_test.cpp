// The phone's favorites page over a real application state: its cards by
// kind, the filters and the empty texts, and picking one or several.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "favorites_fixture.h"
#include "mobile/favorites/favorites_screen_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class FavoritesScreen : public FavoritesTest {
 protected:
  // The flag decides between the plain page and the picker. Each call builds a new model over the
  // same account, so a second one sees the favorites as they are by then.
  std::unique_ptr<FavoritesScreenModel> open(bool picker) {
    return std::make_unique<FavoritesScreenModel>(
        FavoritesScreenServices{.state = state(), .ui = ui_, .clock = clock_, .home = home(), .shows = {}}, account_,
        picker);
  }
  static QStringList kinds(const FavoritesScreenModel& screen) {
    QStringList shown;
    for (const FavoriteCard& card : screen.rows()) shown << card.kind;
    return shown;
  }
  // Twenty-one texts, the newest first.
  void addTexts(int count) {
    // The number in the text is also the favorite's index, so row 20 can be found by searching for
    // its text.
    for (int i = 0; i < count; ++i) add({.kind = models::FavKind::text, .text = QStringLiteral("第 %1 条").arg(i)});
  }
};

TEST_F(FavoritesScreen, CardsShowEachKind) {
  addEveryKind();
  // These two land at 9 and 10, after the nine: an album with more items than a card shows, and a
  // note that has no words for a title.
  add({.kind = models::FavKind::album,
       .media = {media("image", "1.jpg"), media("image", "2.jpg"), media("image", "3.jpg"), media("image", "4.jpg"),
                 media("image", "5.jpg")}});
  add({.kind = models::FavKind::note,
       .note = models::NoteDoc{.blocks = {models::NoteBlock::audio(3'000, "clip")}}});
  auto screen = open(false);
  EXPECT_EQ(kinds(*screen), (QStringList{"note", "text", "link", "image", "video", "album", "file", "audio",
                                         "location", "album", "note"}));
  const QList<FavoriteCard>& cards = screen->rows();
  EXPECT_EQ(cards[0].title, "周末计划");
  // The first line became the title, so the summary starts with the second and joins the rest with
  // spaces. The picture, the voice message and the empty paragraph add nothing.
  EXPECT_EQ(cards[0].subtitle, "先去爬山，再去吃火锅 带水 带相机 叫上小雨 订票 查天气");
  EXPECT_EQ(cards[0].thumbs.size(), 1) << "a note shows its first picture";
  EXPECT_EQ(cards[2].subtitle, "example.org");
  EXPECT_EQ(cards[4].duration, "1:05");
  EXPECT_EQ(cards[5].thumbs.size(), 3);
  EXPECT_EQ(cards[5].more, 0) << "three items: no cover";
  EXPECT_EQ(cards[6].title, "报告.pdf");
  // The clip is the media's url, not its file name.
  EXPECT_EQ(cards[7].clip, "blob-voice_1.m4a");
  EXPECT_EQ(cards[8].subtitle, "上海市黄浦区");
  EXPECT_EQ(cards[9].thumbs.size(), 4);
  // Four tiles show, but the fourth lies under the cover and is counted with the hidden fifth: 5 -
  // 3 = 2.
  EXPECT_EQ(cards[9].more, 2) << "five items: the fourth covers two more";
  EXPECT_EQ(cards[10].title, "笔记") << "a note without text";
  EXPECT_TRUE(cards[10].subtitle.isEmpty());
  EXPECT_EQ(cards[0].date, "今天");
  EXPECT_EQ(cards[1].date, "昨天");
  EXPECT_EQ(cards[1].sender, "周晓雨");
  // An own note has no sender, so the account's name stands in.
  EXPECT_EQ(cards[0].sender, account_->username());
  EXPECT_EQ(screen->menuEntries(7).size(), 1) << "a voice message is only deleted";
  EXPECT_EQ(screen->menuEntries(6).size(), 2);
}

TEST_F(FavoritesScreen, AFilterStaysUntilItsChipIsClearedAndTheEmptyTextFollows) {
  addEveryKind();
  auto screen = open(false);
  screen->chooseFilter("media");
  EXPECT_EQ(kinds(*screen), (QStringList{"image", "video", "album"}));
  // Unlike the chips of the desktop column, a second choice does not remove the filter; only
  // clearFilter does.
  screen->chooseFilter("media");
  EXPECT_EQ(screen->filterKey(), "media") << "choosing it again keeps it";
  EXPECT_EQ(screen->filterLabel(), "图片与视频");
  screen->setSearch("没有这样的");
  EXPECT_TRUE(screen->empty());
  EXPECT_EQ(screen->emptyText(), "没有找到相关收藏");
  screen->clearFilter();
  // Spaces alone do not search, so all nine cards are back.
  screen->setSearch("   ");
  EXPECT_EQ(screen->rows().size(), 9);
  account_->favorites.clear();
  // The favorites were cleared without a notification, so a new model is opened to read the empty
  // list.
  auto none = open(false);
  none->setSearch("   ");
  EXPECT_EQ(none->emptyText(), "还没有收藏");
}

TEST_F(FavoritesScreen, PickingOneAsksFirst) {
  addEveryKind();
  auto screen = open(true);
  EXPECT_EQ(screen->title(), "选择收藏");
  // While picking, a card has no menu, so nothing can be deleted from there.
  EXPECT_TRUE(screen->menuEntries(0).isEmpty());
  QSignalSpy picked(screen.get(), &FavoritesScreenModel::picked);
  // The answers are used up in order: the first tap is refused and picks nothing, the second goes
  // through.
  ui_.confirmAnswers = {false, true};
  await(screen->tapNow(1));
  EXPECT_EQ(picked.count(), 0);
  await(screen->tapNow(7));
  ASSERT_EQ(picked.count(), 1) << "a voice message may be chosen; the sender refuses it";
  // The signal carries a list of ids even when a single favorite is picked.
  EXPECT_EQ(picked[0][0].toStringList(), QStringList{account_->favorites[7].id});
  EXPECT_EQ(ui_.confirms[1].title, "发送这条收藏？");
  EXPECT_EQ(ui_.confirms[1].content, "发送到当前聊天");
}

TEST_F(FavoritesScreen, MultiSelectStopsAtTwentyAndSendsInTheListsOrder) {
  addTexts(21);
  auto screen = open(true);
  screen->toggleMultiSelect();
  EXPECT_EQ(screen->sendLabel(), "发送");
  EXPECT_FALSE(screen->canSend());
  // Taps from the bottom row up, so that the order of the taps is the reverse of the list's and
  // the check of the sent order means something.
  for (int row = 19; row >= 0; --row) await(screen->tapNow(row));
  EXPECT_EQ(screen->selectedText(), "已选 20 条");
  EXPECT_EQ(screen->sendLabel(), "发送(20)");
  // The twenty-first is refused with a message and stays unselected. Once row 0 is given back
  // there is room, and the same tap works.
  await(screen->tapNow(20));
  EXPECT_EQ(ui_.snackTexts(), QList<QString>{"最多选 20 条"});
  EXPECT_FALSE(screen->rows()[20].selected);
  await(screen->tapNow(0));
  EXPECT_FALSE(screen->rows()[0].selected) << "a selected card unselects";
  await(screen->tapNow(20));
  EXPECT_TRUE(screen->rows()[20].selected);

  // The selection does not depend on what the search shows: the hidden cards are sent as well.
  screen->setSearch("第 20 条");  // hides every selected card but one
  QSignalSpy picked(screen.get(), &FavoritesScreenModel::picked);
  ui_.confirmAnswers = {true};
  await(screen->sendNow());
  ASSERT_EQ(picked.count(), 1);
  QStringList expected;
  // Row 0 was unselected and row 20 added, so 1 to 20 are sent, in the order of the favorites.
  for (int i = 1; i <= 20; ++i) expected << account_->favorites[i].id;
  EXPECT_EQ(picked[0][0].toStringList(), expected);
  EXPECT_EQ(ui_.confirms.last().title, "发送 20 条收藏？");
}

TEST_F(FavoritesScreen, LeavingMultiSelectEmptiesTheSelection) {
  addTexts(3);
  auto screen = open(true);
  screen->toggleMultiSelect();
  await(screen->tapNow(0));
  // Leaving the mode drops the selection; if it only hid it, the card would be selected again on
  // entering and the send button active.
  screen->toggleMultiSelect();
  EXPECT_FALSE(screen->multiSelect());
  screen->toggleMultiSelect();
  EXPECT_FALSE(screen->canSend());
  EXPECT_FALSE(screen->rows()[0].selected);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
