// The phone's forms of the requests and disconnected pages: the page's
// title, the tab it opens on, the card's lines and chip, the menu that
// blocks first, and the disconnected page's counted title and lines.
#include <gtest/gtest.h>

#include "request_pages_fixture.h"
#include "screens/kit/menu_model.h"
#include "screens/requests/disconnected_page_model.h"
#include "screens/requests/requests_page_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Reads one role of column 0 down the model, in row order. A model without rows gives an empty
// list, so comparing the result with an expected list checks the number and order of the rows as
// well as their text.
QStringList column(QAbstractItemModel& model, int role) {
  QStringList values;
  for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, 0).data(role).toString();
  return values;
}

class MobileRequests : public RequestPagesTest {
 protected:
  // Builds a new model from the account as it stands at the call, so requests have to be in place
  // before it when a test is about the opening tab.
  std::unique_ptr<RequestsPageModel> openPage() {
    return std::make_unique<RequestsPageModel>(services(), account_, true);
  }
};

TEST_F(MobileRequests, ThePageOpensOnTheReceivedRequestsOnlyWhenThereAreAny) {
  account_->pending["S-bob"] = {.peerSid = "S-bob", .peerName = "Bob", .sentAt = ago(kHourMs)};
  auto page = openPage();
  EXPECT_EQ(page->title(), "联系人请求");
  EXPECT_TRUE(page->sentShown()) << "nothing received: the sent tab";
  account_->requests = {{.sid = "S-ann", .at = ago(kHourMs), .reqId = "r1", .username = "ann"}};
  // Asked of a second page, because the first one was built while nothing had been received.
  EXPECT_FALSE(openPage()->sentShown());
  page->showSent(false);
  account_->requests.clear();
  // The list was edited directly on the account, so this call is what tells the open page about
  // it.
  state().notifyListeners();
  EXPECT_EQ(page->emptyText(), "暂无新的联系人请求");
}

TEST_F(MobileRequests, CardsSayWhenAndWhereASentRequestStands) {
  account_->requests = {{.sid = "S-ann", .at = ago(3 * kHourMs), .reqId = "r1", .greeting = "我是安", .username = "ann"}};
  // One second short of a week: 604,799 s is six whole days, so the card says 6 and the request is
  // still pending. Cat's, a second older, reaches seven days and has expired.
  account_->pending["S-bob"] = {.peerSid = "S-bob", .note = "大学同学", .peerName = "Bob",
                                .sentAt = ago((kWeekSeconds - 1) * 1000)};
  account_->pending["S-cat"] = {.peerSid = "S-cat", .greeting = "你好", .peerName = "Cat",
                                .sentAt = ago(kWeekSeconds * 1000)};
  auto page = openPage();
  // Taken once and read again after showSent(true), so switching tabs must refill this same model,
  // not replace it.
  QAbstractItemModel& rows = *page->rowList();
  EXPECT_EQ(column(rows, RequestListModel::WhenRole), QStringList{"3小时前"});
  // One row with an empty chip, which differs from no rows at all.
  EXPECT_EQ(column(rows, RequestListModel::ChipRole), QStringList{""});
  EXPECT_EQ(column(rows, RequestListModel::TextRole), QStringList{"我是安"});
  page->showSent(true);
  EXPECT_EQ(column(rows, RequestListModel::NameRole), (QStringList{"Bob", "Cat"}));
  EXPECT_EQ(column(rows, RequestListModel::WhenRole), (QStringList{"6天前送出", "7天前送出"}));
  EXPECT_EQ(column(rows, RequestListModel::ChipRole), (QStringList{"申请中", "已过期"})) << "expired at 604,800 s";
  EXPECT_EQ(column(rows, RequestListModel::TextRole), (QStringList{"大学同学", "你好"})) << "the note, else the greeting";
}

TEST_F(MobileRequests, TheMenuBlocksFirstThenReports) {
  const models::FriendRequest request{.sid = "S-anon", .at = now(), .reqId = "r1"};
  account_->requests = {request};
  auto page = openPage();
  page->more(RequestItem::received(request).key(), 10, 20);
  auto* menu = shown<MenuModel>();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->entries().size(), 2);
  EXPECT_EQ(menu->entries()[0].toMap().value("label").toString(), "加入黑名单");
  EXPECT_EQ(menu->entries()[1].toMap().value("label").toString(), "举报");
  menu->choose(0);
  // Turns the event loop until the dialog is gone. The limit of 200 turns makes a dialog that
  // never closes fail the checks below instead of hanging the run.
  for (int turn = 0; turn < 200 && ui_.dialogList()->rowCount() > 0; ++turn) QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(account_->isBlocked("S-anon"));
  EXPECT_TRUE(account_->requests.isEmpty());
  EXPECT_EQ(snack(), "已拒绝并加入黑名单");
}

TEST_F(MobileRequests, TheDisconnectedPageCountsInItsTitleAndShowsTheLastGreeting) {
  FriendPtr dan = addFriend(*account_, "S-dan");
  dan->connected = false;
  dan->reapplyNote = "还记得我吗";
  addFriend(*account_, "S-eve")->connected = false;
  DisconnectedPageModel page(services(), account_);
  EXPECT_EQ(page.countedTitle(), "断联人 2");
  // Eve has no reapplyNote, so her line falls back to the prompt to apply again.
  EXPECT_EQ(column(*page.rowList(), DisconnectedListModel::NoteRole), (QStringList{"还记得我吗", "点击重新申请"}));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
