// The favorites column, a favorite's page and the note editor pane over a
// real application state: rows and their order, the chips, what the menus
// and the tools do.
#include <gtest/gtest.h>

#include "app/support/scripted_files.h"
#include "favorites_fixture.h"
#include "screens/favorites/favorite_detail_model.h"
#include "screens/favorites/favorite_list_model.h"
#include "screens/favorites/note_editor_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Binds each model under test to the fixture's one state, scripted UI, clock, home and account, so
// what a model does can be checked on home(), ui_, clipboard or account_ directly.
class FavoritePane : public FavoritesTest {
 protected:
  std::unique_ptr<FavoriteListModel> openList() {
    return std::make_unique<FavoriteListModel>(state(), ui_, clock_, home(), account_);
  }
  // The save picker finishes at once with no target, as if the user had closed it, so a save here
  // never gets a path to write to.
  FavoritePageServices services() {
    return {.state = state(), .ui = ui_, .clock = clock_, .home = home(), .clipboard = clipboard, .browser = browser,
            .pickSaveTarget = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }};
  }
  // Without an item the session starts a new note. Sessions opened in one test share the same
  // drafts.
  std::unique_ptr<NoteEditorModel> openNote(std::optional<models::FavItem> item = std::nullopt) {
    auto session = std::make_shared<notes::NoteEditorSession>(state().favorites(), clock_, drafts,
                                                              notes::NoteOpening{.account = account_, .item = item});
    return std::make_unique<NoteEditorModel>(services(), pictures, std::move(session));
  }
  static QStringList titles(const FavoriteListModel& list) {
    QStringList shown;
    for (const FavoriteRow& row : list.rows()) shown << row.title;
    return shown;
  }
  // Drops the first character of each field, the marker, so an expected value reads "ul:买菜". A
  // field that lost its marker would show here without its first letter.
  static QStringList fields(const NoteEditorModel& editor) {
    QStringList shown;
    for (const NoteBlockRow& row : editor.rows()) shown << row.type + u':' + row.field.mid(1);
    return shown;
  }

  MemoryClipboard clipboard;
  NoBrowser browser;
  NoPictures pictures;
  // The base fixture is built before this initializer runs, so state() can already be called.
  notes::NoteDrafts drafts{state().store()};
};

TEST_F(FavoritePane, RowsAreTheFavoritesNewestFirstWithTheirSummaries) {
  addEveryKind();
  auto list = openList();
  // The titles follow addEveryKind's order, each favorite a day older than the one before. The
  // line break in the text becomes a space, the picture goes by its caption, the video has none
  // and goes by its kind, and the album counts its three pictures.
  EXPECT_EQ(titles(*list), (QStringList{"周末计划", "明天早上八点在地铁站见 别迟到", "https://www.example.org/books/42",
                                        "山顶", "视频", "相册 · 3", "报告.pdf", "语音", "人民广场"}));
  EXPECT_EQ(list->rows()[0].subtitle, account_->username()) << "an own note has no sender";
  EXPECT_EQ(list->rows()[2].subtitle, "example.org") << "a link shows its domain";
  EXPECT_EQ(list->rows()[0].time, "今天");
  EXPECT_EQ(list->rows()[1].time, "昨天");
  EXPECT_FALSE(list->rows()[0].thumb.isEmpty()) << "a note shows its first picture";
  // The fixture gives videos 65,000 ms, which is 65 seconds or 1:05.
  EXPECT_EQ(list->rows()[4].duration, "1:05");
  EXPECT_EQ(list->menuEntries(7).size(), 1) << "a voice message is only deleted";
  EXPECT_EQ(list->menuEntries(6).size(), 2);
}

TEST_F(FavoritePane, TheChipOfTheFilterTogglesItAndTheEmptyTextFollows) {
  addEveryKind();
  auto list = openList();
  // Rows 3, 4 and 5 of the full list are the picture, the video and the album; the other six go.
  list->chooseChip("media");
  EXPECT_EQ(titles(*list), (QStringList{"山顶", "视频", "相册 · 3"}));
  list->chooseChip("media");
  EXPECT_EQ(list->rows().size(), 9) << "the current filter's chip removes it";
  // With no filter left the first chip is the selected one.
  EXPECT_TRUE(list->chips()[0].toMap()["selected"].toBool());

  // The list is emptied directly on the account, past the models, so the state has to announce the
  // change itself.
  account_->favorites.clear();
  state().notifyListeners();
  // A search of spaces alone counts as no search, so the text says there are no favorites. The
  // filter chosen next counts as one, and the text says nothing was found.
  list->setSearch("   ");
  EXPECT_EQ(list->emptyText(), "还没有收藏");
  list->chooseChip("note");
  EXPECT_TRUE(list->empty());
  EXPECT_EQ(list->emptyText(), "没有找到相关收藏");
}

TEST_F(FavoritePane, DeletingTheShownFavoriteClearsThePane) {
  addEveryKind();
  auto list = openList();
  list->open(1);
  EXPECT_EQ(home().paneKeyParts(), (QStringList{"fav", "fav-1"}));
  EXPECT_TRUE(list->rows()[1].selected);

  ui_.confirmAnswers = {true};
  // Arguments are the row, then the entry; entry 1 is the deletion. Row 2 lies below the shown
  // favorite, so fav-1 is still row 1 afterwards and its page stays.
  await(list->chooseMenuNow(2, 1));  // another favorite
  EXPECT_EQ(home().paneKeyParts(), (QStringList{"fav", "fav-1"}));
  ui_.confirmAnswers = {false};
  await(list->chooseMenuNow(0, 1));
  // Nine favorites less the one just deleted; the refused deletion of row 0 changes nothing.
  EXPECT_EQ(account_->favorites.size(), 8) << "not confirmed";
  ui_.confirmAnswers = {true};
  // Only now does the deleted favorite match the pane's key, so the pane empties and seven are
  // left.
  await(list->chooseMenuNow(1, 1));
  EXPECT_TRUE(home().paneKeyParts().isEmpty());
  EXPECT_EQ(account_->favorites.size(), 7);
  EXPECT_EQ(ui_.confirms.last().title, "删除这条收藏？");
}

TEST_F(FavoritePane, TilesKeepThePicturesProportionsOnlyWhenWide) {
  const struct {
    double width;
    std::int64_t w;
    std::int64_t h;
    // At 320 wide, 4000x3000 gives 320 * 3000 / 4000 = 240. A tall picture would give 1280 and is
    // held to 420; a flat one would give 40 and is raised to 120. A tile 150 wide is square, and
    // so is one whose picture has no known width, which also avoids dividing by zero.
    double height;
  } cases[] = {{320, 4000, 3000, 240}, {320, 1000, 4000, 420}, {320, 4000, 500, 120}, {150, 4000, 3000, 150},
               {320, 0, 3000, 320}};
  for (const auto& each : cases) EXPECT_EQ(FavoriteDetailModel::tileHeight(each.width, each.w, each.h), each.height);
}

TEST_F(FavoritePane, APlaceCopiesItsAddressOrItsCoordinates) {
  EXPECT_EQ(FavoriteDetailModel::placeCopyText({.lat = 1, .lng = 2, .accuracy = 0, .name = "广场", .addr = "黄浦区"}),
            "广场 黄浦区");
  // With no address the name is dropped too: only latitude and longitude are copied, in that
  // order, with six decimals.
  EXPECT_EQ(FavoriteDetailModel::placeCopyText({.lat = 31.5, .lng = 121.25, .accuracy = 0, .name = "广场", .addr = ""}),
            "31.500000, 121.250000");
}

TEST_F(FavoritePane, TheDetailOfATextOffersItsLinksAndCopies) {
  addEveryKind();
  // add() appends this one at index 9, so index 7 below is still the voice message.
  FavoriteDetailModel text(services(), account_,
                           add({.kind = models::FavKind::link, .source = from("Amy", "Amy"),
                                .text = "see https://a.example.com and https://b.example.com."}),
                           {});
  EXPECT_EQ(text.title(), "链接");
  // The full stop that ends the sentence is not part of the second link, though the copied text
  // keeps it.
  EXPECT_EQ(text.links(), (QStringList{"https://a.example.com", "https://b.example.com"}));
  EXPECT_EQ(text.meta().count("Amy"), 1) << "the chat of the sender's own name is not repeated";
  text.copyText();
  EXPECT_EQ(clipboard.contents, "see https://a.example.com and https://b.example.com.");
  EXPECT_EQ(ui_.snackTexts().last(), "已复制");
  FavoriteDetailModel voice(services(), account_, account_->favorites[7], {});
  EXPECT_FALSE(voice.forwardable());
}

TEST_F(FavoritePane, TheFieldsFollowTheInputRules) {
  auto editor = openNote();
  const QString marker(NoteEditorModel::kMarker);
  // The arguments are the row, the field's whole text and the caret. The caret counts the marker:
  // 1 for it and 2 for the characters makes 3.
  editor->edited(0, marker + "买菜", 3);
  editor->setType("ul");
  EXPECT_EQ(fields(*editor), QStringList{"ul:买菜"});

  // Enter in the middle of the item.
  editor->edited(0, marker + "买\n菜", 3);
  EXPECT_EQ(fields(*editor), (QStringList{"ul:买", "ul:菜"}));
  // Backspace at the start of the second item: a paragraph, then a merge.
  editor->edited(1, "菜", 0);
  EXPECT_EQ(fields(*editor), (QStringList{"ul:买", "p:菜"}));
  editor->edited(1, "菜", 0);
  EXPECT_EQ(fields(*editor), QStringList{"ul:买菜"});

  // Three pasted lines: the first in the block, the others in one new block.
  editor->setType("ul");
  editor->edited(0, marker + "a\nb\nc", 6);
  EXPECT_EQ(fields(*editor), (QStringList{"p:a", "p:b\nc"}));

  // An input method that replaced the marker too.
  editor->edited(0, "xyz", 3);
  EXPECT_EQ(fields(*editor)[0], "p:xyz");
  EXPECT_TRUE(editor->rows()[0].field.startsWith(marker)) << "the field gets its marker back";
}

TEST_F(FavoritePane, BoldGoesOverTheSelectionOrWaitsForTheNextText) {
  auto editor = openNote();
  const QString marker(NoteEditorModel::kMarker);
  editor->edited(0, marker + "abc", 4);
  // Positions count the marker at 0 and the end is exclusive, so 1 to 3 covers "a" and "b".
  editor->bold(1, 3);  // "ab"
  ASSERT_EQ(editor->rows()[0].bold.size(), 1);
  const QVariantList span = editor->rows()[0].bold[0].toList();
  EXPECT_EQ(span[0].toInt(), 1);
  EXPECT_EQ(span[1].toInt(), 3);
  // An empty selection bolds nothing yet. The "d" typed next takes positions 4 to 5, and "c"
  // between the two spans stays plain.
  editor->bold(4, 4);
  EXPECT_TRUE(editor->pendingBold());
  editor->edited(0, marker + "abcd", 5);
  EXPECT_EQ(editor->rows()[0].field, marker + "abcd") << "a keystroke's row is made again";
  EXPECT_EQ(editor->rows()[0].bold, (QVariantList{QVariantList{1, 3}, QVariantList{4, 5}}));
}

TEST_F(FavoritePane, ANewNoteShowsOnlyDeleteInItsMenuUntilItIsSaved) {
  auto editor = openNote();
  EXPECT_TRUE(editor->showHint());
  EXPECT_EQ(editor->moreEntries().size(), 1);
  editor->edited(0, QString(NoteEditorModel::kMarker) + "hello", 6);
  EXPECT_FALSE(editor->showHint());
  // The menu grows only once the note is stored, so the save has to finish before it is read
  // again.
  await(editor->session().saveNow());
  EXPECT_EQ(editor->moreEntries().size(), 3);
  EXPECT_EQ(editor->moreEntries()[1].toMap()["label"], "在个人页公开");
  await(editor->chooseMoreNow("public"));
  EXPECT_EQ(ui_.snackTexts().last(), "已在个人页公开，好友打开你的个人页时能看到");
  // The account started without favorites, so the saved note is the first.
  EXPECT_TRUE(account_->favorites[0].isPublic);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
