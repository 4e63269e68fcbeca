// The requests and disconnected pages over a real application state: their
// rows as the state changes, the answers on a row and in the dialogs, and
// what happens once a page has gone while its work still runs.
#include <gtest/gtest.h>

#include "model_signals.h"
#include "network/error_text.h"
#include "request_pages_fixture.h"
#include "root/application_root.h"
#include "screens/cards/reapply_dialog_model.h"
#include "screens/cards/request_dialog_model.h"
#include "screens/kit/menu_model.h"
#include "screens/requests/disconnected_page_model.h"
#include "screens/requests/requests_page_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Drives the page models the way a user would and reads back rows, dialogs, the snack bar and the
// home's pane. Tests write records on the account; a page opened afterwards shows them at once,
// while one already open refreshes when the state notifies its listeners. Answers given in a menu
// or dialog come back through the fixture's UI host, so tests run the event loop before checking
// such results. Pages are held by unique_ptr so a test can destroy one while a dialog or an accept
// is still pending. Role values are compared as strings, which turns a bool into "true" or
// "false".
QStringList column(QAbstractItemModel& model, int role) {
  QStringList values;
  for (int row = 0; row < model.rowCount(); ++row) values << model.index(row, 0).data(role).toString();
  return values;
}

class RequestsPage : public RequestPagesTest {
 protected:
  std::unique_ptr<RequestsPageModel> openPage() { return std::make_unique<RequestsPageModel>(services(), account_); }
  // Takes the key from a RequestItem built out of the record, so these tests need not spell out
  // the format of received keys.
  static QString keyOf(const models::FriendRequest& request) { return RequestItem::received(request).key(); }
  // A desktop home, where accepted friends' chats open.
  std::unique_ptr<QObject> openHome() {
    // The root gets the state and the UI host before it makes a home. The caller owns the home and
    // destroys it at the end of its scope, before root_.
    root_.attach(state(), ui_);
    return std::unique_ptr<QObject>(root_.newHome());
  }
  // Reads the property by name from the plain QObject. The list is empty while nothing is open in
  // the pane.
  static QStringList paneKey(QObject& home) { return home.property("paneKey").toStringList(); }
  // Runs at most 200 rounds of the event loop, testing the condition before each, and returns its
  // final value. It neither sleeps nor moves the virtual clock, so work that waits on that clock
  // does not finish here.
  static bool until(const std::function<bool()>& condition) {
    for (int turn = 0; turn < 200 && !condition(); ++turn) QCoreApplication::processEvents();
    return condition();
  }

  // Being a member of the derived class, the root is destroyed before the UI host and the other
  // members of the base fixture that it was attached to.
  ApplicationRoot root_;
};

TEST_F(RequestsPage, TheFilterShowsReceivedOrSentRowsWithTheirTexts) {
  // Stored oldest first, but shown newest first: the request of 10 minutes ago comes before the
  // one of 3 hours ago. S-anon has no username and gets the placeholder name.
  account_->requests = {{.sid = "S-ann", .at = ago(3 * kHourMs), .reqId = "r1", .greeting = "我是安", .username = "ann"},
                        {.sid = "S-anon", .at = ago(10 * kMinuteMs), .reqId = "r2"}};
  account_->pending["S-bob"] = {.peerSid = "S-bob", .note = "大学同学", .peerName = "Bob", .sentAt = ago(kHourMs)};
  // Exactly one week old, 604,800 seconds, which already counts as expired.
  account_->pending["S-cat"] = {.peerSid = "S-cat", .peerName = "Cat", .sentAt = ago(kWeekSeconds * 1000)};
  auto page = openPage();
  QAbstractItemModel& rows = *page->rowList();
  EXPECT_FALSE(page->sentShown()) << "received requests come first";
  EXPECT_EQ(column(rows, RequestListModel::NameRole), (QStringList{"未知用户", "ann"}));
  // The greeting follows the age after a dot; without a greeting the age stands alone.
  EXPECT_EQ(column(rows, RequestListModel::SubtitleRole), (QStringList{"10分钟前", "3小时前 · 我是安"}));
  EXPECT_EQ(column(rows, RequestListModel::ReceivedRole), (QStringList{"true", "true"}));

  page->showSent(true);
  EXPECT_EQ(column(rows, RequestListModel::NameRole), (QStringList{"Bob", "Cat"}));
  EXPECT_EQ(column(rows, RequestListModel::SubtitleRole), (QStringList{"等待对方同意 · 大学同学", "已过期"}));
  EXPECT_EQ(column(rows, RequestListModel::ReceivedRole), (QStringList{"false", "false"}));
  EXPECT_FALSE(page->empty());

  // The two received requests are still stored, so empty() answers for the filter in use and not
  // for both kinds together.
  account_->pending = {};
  state().notifyListeners();
  EXPECT_TRUE(page->empty());
  EXPECT_EQ(page->emptyText(), "暂无请求");
}

TEST_F(RequestsPage, RowsComeAndGoOneByOneAsTheStateChanges) {
  const models::FriendRequest ann{.sid = "S-ann", .at = ago(kHourMs), .reqId = "r1", .username = "ann"};
  account_->requests = {ann};
  auto page = openPage();
  // Attached after the page has its first row, so the signals taken below come from later changes.
  ModelSignals rowSignals(*page->rowList());

  // Appended to the records, yet inserted at row 0, because bob's request is newer than ann's.
  account_->requests.append({.sid = "S-bob", .at = now(), .reqId = "r2", .username = "bob"});
  state().notifyListeners();
  EXPECT_EQ(rowSignals.take(), QStringList{"insert 0-0"});
  // An hour later ann's request is two hours old and bob's one hour, so both rows change their
  // text while neither moves.
  clock_.setNow(clock_.nowMs() + kHourMs);
  state().notifyListeners();
  EXPECT_EQ(rowSignals.take(), (QStringList{"change 0", "change 1"})) << "the times move on";
  // ann has been at row 1 since bob came in. The test does not notify the listeners here;
  // declining is what removes the row.
  page->decline(keyOf(ann));
  EXPECT_EQ(rowSignals.take(), QStringList{"remove 1-1"});
  EXPECT_EQ(column(*page->rowList(), RequestListModel::NameRole), QStringList{"bob"});
}

TEST_F(RequestsPage, TheMoreMenuReportsOrDeclinesAndBlocks) {
  struct Case {
    const char* what;
    // Index of the menu entry to choose; no value means the menu is dismissed.
    std::optional<int> entry;
    // Whether the request is still on the account afterwards. Reporting keeps it, declining
    // removes it.
    bool listed;
    bool blocked;
    QList<RecordingReports::Report> reports;
    QString snack;
  };
  const Case cases[] = {
      {"dismissed", std::nullopt, true, false, {}, ""},
      {"report", 0, true, false, {{"未知用户", "S-anon"}}, ""},
      {"decline and block", 1, false, true, {}, "已拒绝并加入黑名单"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const models::FriendRequest request{.sid = "S-anon", .at = now(), .reqId = "r1"};
    // The account, the recorder and the snack bar are shared by the cases, so what the previous
    // case left must be cleared before the next.
    account_->requests = {request};
    account_->blocked = {};
    reports_.reports.clear();
    ui_.snackController()->dismiss();
    auto page = openPage();
    page->more(keyOf(request), 10, 20);
    auto* menu = shown<MenuModel>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->entries().size(), 2);
    EXPECT_EQ(menu->entries()[0].toMap().value("label").toString(), "举报");
    EXPECT_EQ(menu->entries()[1].toMap().value("label").toString(), "拒绝并加入黑名单");
    if (c.entry) {
      menu->choose(*c.entry);
    } else {
      menu->dismiss();
    }
    ASSERT_TRUE(until([&] { return ui_.dialogList()->rowCount() == 0; }));
    // One more round after the menu has left the list, for work that continues once the menu has
    // answered.
    QCoreApplication::processEvents();
    EXPECT_EQ(!account_->requests.isEmpty(), c.listed);
    EXPECT_EQ(account_->isBlocked("S-anon"), c.blocked);
    if (c.blocked) {
      // The block list maps the sid to a name, here the placeholder the row showed, since the
      // request carries no username.
      EXPECT_EQ(*account_->blocked.find("S-anon"), "未知用户");
    }
    EXPECT_EQ(reports_.reports, c.reports);
    EXPECT_EQ(snack(), c.snack);
  }
}

TEST_F(RequestsPage, ASentRowOnlyTellsWhereItStands) {
  struct Case {
    qint64 ageSeconds;
    QString subtitle;
    QString snack;
  };
  // The two sides of the limit: at 604,799 seconds the request still waits, at 604,800 it has
  // expired.
  const Case cases[] = {
      {kWeekSeconds - 1, "等待对方同意", "已发送好友请求，等待对方同意"},
      {kWeekSeconds, "已过期", "好友请求已过期，对方 7 天没有回复"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ageSeconds);
    account_->pending = {};
    account_->pending["S-bob"] = {.peerSid = "S-bob", .sentAt = ago(c.ageSeconds * 1000)};
    auto page = openPage();
    page->showSent(true);
    EXPECT_EQ(column(*page->rowList(), RequestListModel::SubtitleRole), QStringList{c.subtitle});
    // Opening and accepting a sent row come to the same: a notice in the snack bar, with no dialog
    // and no new friend.
    page->open(QStringLiteral("sent/S-bob"));
    page->accept(QStringLiteral("sent/S-bob"));
    EXPECT_EQ(snack(), c.snack);
    EXPECT_EQ(ui_.dialogList()->rowCount(), 0);
    EXPECT_TRUE(account_->friends.isEmpty());
  }
}

TEST_F(RequestsPage, AcceptingOnTheRowOrInTheDialogOpensTheNewFriendsChatWhileThePageIsThere) {
  struct Case {
    const char* what;
    bool inDialog;
    bool leave;  // the page goes while the dialog is open
  };
  const Case cases[] = {
      {"on the row", false, false},
      {"in the dialog", true, false},
      {"in the dialog of a page that went", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case made S-ann a friend, which would upset the count of one below.
    account_->friends.clear();
    const models::FriendRequest request{.sid = "S-ann", .at = now(), .reqId = "r1", .username = "ann"};
    account_->requests = {request};
    std::unique_ptr<QObject> home = openHome();
    auto page = openPage();
    if (c.inDialog) {
      page->open(keyOf(request));
      auto* dialog = shown<RequestDialogModel>();
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->title(), "ann");
      // The dialog belongs to the window's dialog layer and not to the page, so the pointer stays
      // usable after the page is destroyed.
      if (c.leave) page.reset();
      dialog->accept();
    } else {
      page->accept(keyOf(request));
    }
    // The result is ignored on purpose. For the page that left, the pane stays empty and all 200
    // rounds run, which gives a chat opened by mistake time to appear.
    until([&] { return !paneKey(*home).isEmpty(); });
    ASSERT_EQ(account_->friends.size(), 1) << "accepted either way";
    EXPECT_EQ(account_->friends.first()->sid, "S-ann");
    EXPECT_TRUE(account_->requests.isEmpty());
    // The accept itself goes through without the page; opening the chat is what depends on it.
    EXPECT_EQ(paneKey(*home), c.leave ? QStringList() : (QStringList{"chat", "S-ann", ""}));
    if (page) {
      EXPECT_TRUE(page->empty());
    }
  }
}

TEST_F(RequestsPage, AFailedAcceptSaysWhyWhileThePageIsThereAndNothingOnceItWent) {
  giveDeviceKeys(*account_);
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "page left" : "page shown");
    ui_.snackController()->dismiss();
    const models::FriendRequest request = introducedRequest("S-peer", leave ? "r2" : "r1");
    account_->requests = {request};
    std::unique_ptr<QObject> home = openHome();
    // The first accept waits for the silent relay; the page's shares it.
    const Pending<FriendPtr> first = Pending<FriendPtr>::of(state().acceptRequest(account_, request));
    // Waits until the first accept has sent its request, so that the page's accept below meets one
    // already under way.
    ASSERT_TRUE(runUntil([&] { return requestsTo("S-peer/inbox") > 0; }));
    auto page = openPage();
    page->accept(keyOf(request));
    // The page goes while its accept is still waiting, so the failure arrives with no page left to
    // report it.
    if (leave) page.reset();
    ASSERT_TRUE(runUntil([&] { return first.isDone(); }));
    // Gives the page's own wait on the shared accept a round to resume and show its message.
    QCoreApplication::processEvents();
    // The snack bar words a network failure as the network's own text.
    EXPECT_EQ(snack(), leave ? QString() : friendlyMessage("接受失败，请稍后重试：" + state().lastError().value_or("?")));
    EXPECT_EQ(paneKey(*home), QStringList());
    EXPECT_EQ(account_->requests.size(), 1) << "a failed accept keeps the request";
  }
}

// Sets up four friends of whom just amy and cat belong on the page: bob is connected, and dan is
// disconnected but blocked.
class DisconnectedPage : public RequestPagesTest {
 protected:
  DisconnectedPage() {
    for (const char* sid : {"S-amy", "S-bob", "S-cat", "S-dan"}) {
      FriendPtr contact = addFriend(*account_, sid);
      // Skips the two characters "S-", so "S-amy" is nicknamed "amy".
      contact->nickname = QString::fromLatin1(sid + 2);
      // Wrapping the sid in a QByteArray compares the text; two char pointers would compare
      // addresses.
      contact->connected = QByteArray(sid) == "S-bob";
      contact->demo = true;
    }
    account_->blocked.insertOrAssign("S-dan", "dan");
  }

  std::unique_ptr<DisconnectedPageModel> openPage() {
    return std::make_unique<DisconnectedPageModel>(services(), account_);
  }
  // Returns null for an unknown sid. The tests use the result unchecked, so they must ask for the
  // sids made in the constructor.
  FriendPtr friendOf(const QString& sid) {
    for (const FriendPtr& contact : account_->friends) {
      if (contact->sid == sid) return contact;
    }
    return nullptr;
  }
};

TEST_F(DisconnectedPage, ListsTheDisconnectedFriendsThatAreNotBlockedWithTheirStatus) {
  account_->pending["S-cat"] = {.peerSid = "S-cat", .sentAt = ago(kHourMs)};
  auto page = openPage();
  QAbstractItemModel& rows = *page->rowList();
  EXPECT_EQ(column(rows, DisconnectedListModel::NameRole), (QStringList{"amy", "cat"}));
  EXPECT_EQ(column(rows, DisconnectedListModel::StatusRole), (QStringList{"已断联", "已申请"}));

  ModelSignals rowSignals(rows);
  // cat's request is now a week and an hour old and expires. amy has no request, so her status
  // does not depend on the time and row 0 stays silent.
  clock_.setNow(clock_.nowMs() + kWeekSeconds * 1000);
  state().notifyListeners();
  EXPECT_EQ(rowSignals.take(), QStringList{"change 1"});
  EXPECT_EQ(column(rows, DisconnectedListModel::StatusRole), (QStringList{"已断联", "已过期"}));

  for (const char* sid : {"S-amy", "S-cat"}) friendOf(sid)->connected = true;
  state().notifyListeners();
  EXPECT_TRUE(page->empty());
  EXPECT_EQ(page->emptyText(), "暂无断联人");
}

TEST_F(DisconnectedPage, ReapplyingAsksForAGreetingAndSaysSoWhileThePageIsThere) {
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "page left" : "page shown");
    FriendPtr amy = friendOf("S-amy");
    // The first round marks amy as reapplied, so the flag and the note are put back before the
    // second.
    amy->reapplied = false;
    amy->reapplyNote = QStringLiteral("我是小王");
    ui_.snackController()->dismiss();
    auto page = openPage();
    page->reapply("S-amy");
    auto* dialog = shown<ReapplyDialogModel>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "amy");
    EXPECT_EQ(dialog->status(), "已断联，可以重新申请");
    EXPECT_EQ(dialog->note(), "我是小王");
    dialog->setNote(QStringLiteral(" 我是小王，还记得吗 "));
    // Unlike accepting in the request dialog, confirming here does nothing once the page has gone:
    // the flag stays unset and no snack shows.
    if (leave) page.reset();
    dialog->confirm();
    QCoreApplication::processEvents();
    EXPECT_EQ(amy->reapplied, !leave);
    EXPECT_EQ(snack(), leave ? QString() : QStringLiteral("已向 amy 重新发送好友申请"));
    if (!leave) {
      EXPECT_EQ(column(*page->rowList(), DisconnectedListModel::StatusRole), (QStringList{"已申请", "已断联"}));
    }
  }
}

TEST_F(DisconnectedPage, NothingIsAskedWithoutACurrentSubAccountOrForAConnectedFriend) {
  auto page = openPage();
  page->reapply("S-bob");
  // dan is disconnected, but blocked, and so cannot be asked either.
  page->reapply("S-dan");
  EXPECT_EQ(ui_.dialogList()->rowCount(), 0);
  state().setCurrent(nullptr);
  // amy could be asked a moment before; the missing current sub-account alone stops the dialog.
  page->reapply("S-amy");
  EXPECT_EQ(ui_.dialogList()->rowCount(), 0);
}

}  // namespace
}  // namespace velaro::app::testing
