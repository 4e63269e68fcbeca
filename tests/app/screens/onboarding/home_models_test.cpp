// The home's rules: the pane key, the rail, switching accounts.
#include <gtest/gtest.h>

#include "app_state_fixture.h"
#include "screens/home/account_switcher_model.h"
#include "screens/home/home_model.h"
#include "scripted_ui_host.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Checks the home's models without drawing anything: which pages are wide, what the rail offers,
// when the pane drops its page, how the switcher orders accounts and what a failed account form
// leaves behind. Most tests add an identity and accounts, make one current and then act on a model
// built over that state. Rail items and switcher rows are fetched again after a change, since a
// list returned earlier is a copy that stays as it was.
QStringList sectionsOf(const QVariantList& items) {
  QStringList sections;
  for (const QVariant& item : items) sections.append(item.toMap().value("section").toString());
  return sections;
}

TEST(PaneKey, WideKeysAndColumnWidths) {
  EXPECT_TRUE((PaneKey{{"chat", "sid", ""}}).isWide());
  EXPECT_TRUE((PaneKey{{"group", "gid"}}).isWide());
  EXPECT_TRUE((PaneKey{{"broadcast", "b1"}}).isWide());
  EXPECT_TRUE((PaneKey{{"fav", "f1"}}).isWide()) << "the note editor is wider than a settings page";
  EXPECT_FALSE((PaneKey{{"friend", "sid"}}).isWide());
  EXPECT_FALSE((PaneKey{{"settings", "lang"}}).isWide());
  EXPECT_FALSE((PaneKey{{"requests"}}).isWide());
  // The three results fit 30% of the window held between 300 and 420: 800 gives 240 and is raised
  // to 300, 1100 gives 330 as it is, and 1600 gives 480 and is cut to 420.
  EXPECT_EQ(HomeModel::listColumnWidth(800), 300);
  EXPECT_EQ(HomeModel::listColumnWidth(1100), 330);
  EXPECT_EQ(HomeModel::listColumnWidth(1600), 420);
}

class Home : public AppStateTest {};

TEST_F(Home, TheRailShowsOnlyChatsAndSettingsWithoutAnAccount) {
  const MasterPtr identity = addIdentity("m1");
  state().enterMaster(identity);
  // An identity is entered but no account is current, the state in which the rail shrinks to two
  // sections.
  HomeModel home(state());
  EXPECT_TRUE(home.noAccount());
  EXPECT_EQ(sectionsOf(home.railItems()), (QStringList{"chats", "settings"}));
  home.select("settings");
  EXPECT_FALSE(home.noAccount()) << "settings show without an account";
  EXPECT_EQ(home.highlighted(), "settings");

  const AccountPtr account = addAccount(*identity, "u1");
  // The same model follows the switch; it is not built again.
  state().switchTo(account);
  EXPECT_EQ(sectionsOf(home.railItems()), HomeModel::kSections);
}

TEST_F(Home, TheMomentsBadgeCountsUnseenMomentsAndUnreadNotices) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  addFriend(*account, "S-f");
  state().switchTo(account);
  // The expected badge of 3 is these two unseen moments plus the one unread notice below.
  account->unseen = 2;
  models::Moment own;
  own.id = "m";
  own.author = account->sid();
  own.outgoing = true;
  own.fetched = true;
  account->moments.append(own);
  account->notices.append({.momentId = "m", .momentAuthor = account->sid(), .from = "S-f", .kind = "like",
                           .cid = {}, .text = {}, .at = {}, .unread = true});
  HomeModel home(state());
  // Starts at -1 so that a rail without a moments item is not mistaken for a badge of 0.
  qint64 badge = -1;
  for (const QVariant& item : home.railItems()) {
    if (item.toMap().value("section") == "moments") badge = item.toMap().value("badge").toLongLong();
  }
  EXPECT_EQ(badge, 3);
}

TEST_F(Home, ThePaneKeepsOnePageAndForgetsItWhenTheAccountChanges) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr first = addAccount(*identity, "u1");
  const AccountPtr second = addAccount(*identity, "u2");
  state().switchTo(first);
  HomeModel home(state());
  int resets = 0;
  QObject::connect(&home, &HomeModel::paneReset, [&] { ++resets; });

  home.open({"chat", "s1", ""});
  // A wide page reports 0, while the narrower friend page below reports 720.
  EXPECT_EQ(home.paneMaxWidth(), 0);
  home.open({"friend", "s1"});
  EXPECT_EQ(home.paneMaxWidth(), 720);
  // The chat page has already been replaced by the friend page. Its late ending names a key that
  // is no longer open, so it is ignored; the same call with the open key clears the pane.
  home.pageEnded({"chat", "s1", ""}, true);
  EXPECT_EQ(home.paneKeyParts(), (QStringList{"friend", "s1"})) << "a replaced page never clears its successor";
  home.pageEnded({"friend", "s1"}, true);
  EXPECT_TRUE(home.paneKey().isEmpty());

  // Leaving settings closes the pane; leaving another section keeps it.
  home.open({"chat", "s1", ""});
  home.select("contacts");
  EXPECT_FALSE(home.paneKey().isEmpty());
  home.select("settings");
  home.open({"settings", "lang"});
  home.select("chats");
  EXPECT_TRUE(home.paneKey().isEmpty());

  home.open({"group", "g1"});
  // The steps above may have reset the pane too, so the switch is measured against the count at
  // this point.
  const int before = resets;
  state().switchTo(second);
  EXPECT_TRUE(home.paneKey().isEmpty());
  EXPECT_EQ(resets, before + 1);
  EXPECT_EQ(home.section(), "chats");
}

TEST_F(Home, TheSwitcherPutsTheCurrentAccountFirstAndSwitches) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr bob = addAccount(*identity, "bob");
  const AccountPtr alice = addAccount(*identity, "alice");
  const AccountPtr carol = addAccount(*identity, "carol");
  // Closed before the rows are read, so three added accounts give two rows.
  carol->closed = true;
  state().switchTo(bob);
  AccountSwitcherModel switcher(state());
  EXPECT_EQ(switcher.identityNote(), "未设置备注");

  const QVariantList rows = switcher.rows();
  ASSERT_EQ(rows.size(), 2) << "closed accounts are not listed";
  EXPECT_EQ(rows[0].toMap().value("username"), bob->username());
  EXPECT_TRUE(rows[0].toMap().value("current").toBool());
  EXPECT_EQ(rows[1].toMap().value("username"), alice->username());

  EXPECT_EQ(rows[0].toMap().value("name"), bob->username()) << "without a nickname";
  // Written without notifying anyone: rows() reads the nickname when called, while the copy taken
  // above still has the user name.
  alice->nickname = QStringLiteral("小艾");
  EXPECT_EQ(switcher.rows()[1].toMap().value("name"), "小艾") << "the name friends see";

  // Row 0 is the current account, so choosing it changes nothing.
  switcher.choose(0);
  EXPECT_EQ(state().current(), bob);
  // The index refers to the order before the switch. Afterwards the chosen account moves up to row
  // 0.
  switcher.choose(1);
  EXPECT_EQ(state().current(), alice);
  EXPECT_EQ(switcher.rows()[0].toMap().value("username"), alice->username());
}

TEST_F(Home, TheSwitcherFramesTheAccountsOfOneUserNameTogether) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr carol = addAccount(*identity, "carol");
  const AccountPtr alice = addAccount(*identity, "alice");
  const AccountPtr bob = addAccount(*identity, "bob");
  const AccountPtr alice2 = addAccount(*identity, "alice-2");
  // The uid stays "alice-2" while the user name becomes "alice". Grouping goes by user name, so
  // the two accounts form one group of 2.
  alice2->keys.username = QStringLiteral("alice");
  const FriendPtr contact = addFriend(*carol, "S-x");
  // A count above 99, to show that the row hands on the number unshortened.
  state().conversationWith(carol, contact)->unread = 120;
  AccountSwitcherModel switcher(state());
  // Writes a row as uid/groupSize, with "<" on the first of its group and ">" on the last. An
  // account alone in its group is both, as in "bob/1<>".
  const auto listed = [&] {
    QStringList rows;
    for (const QVariant& row : switcher.rows()) {
      const QVariantMap map = row.toMap();
      rows.append(map.value("uid").toString() + "/" + QString::number(map.value("groupSize").toInt()) +
                  (map.value("groupFirst").toBool() ? "<" : "") + (map.value("groupLast").toBool() ? ">" : ""));
    }
    return rows;
  };
  state().switchTo(bob);
  // Bob leads as the current account. The rest follow by name and not in the order they were
  // added, which was carol, alice, bob, alice-2.
  EXPECT_EQ(listed(), (QStringList{"bob/1<>", "alice/2<", "alice-2/2>", "carol/1<>"}));
  EXPECT_EQ(switcher.rows()[3].toMap().value("unread").toLongLong(), 120) << "in full";
  state().switchTo(alice2);
  EXPECT_EQ(listed(), (QStringList{"alice-2/2<", "alice/2>", "bob/1<>", "carol/1<>"}))
      << "the current account's group first, the current one at its top";
  EXPECT_TRUE(switcher.rows()[0].toMap().value("current").toBool());
  // The 120 unread messages belong to carol, so the row of the current account stays at 0.
  EXPECT_EQ(switcher.rows()[0].toMap().value("unread").toLongLong(), 0);
}

TEST_F(Home, AFailedAddAccountKeepsTheFormOpenAndFilled) {
  const MasterPtr identity = addIdentity("m1");
  state().enterMaster(identity);
  ScriptedUiHost ui;
  AddAccountModel add(state(), ui, identity);
  bool done = false;
  QObject::connect(&add, &AddAccountModel::done, [&] { done = true; });

  add.fields().setUsername("bob");
  // The password stays empty, so a repetition of "x" is a mismatch. It is reported at the field,
  // and no snack appears.
  add.fields().setPasswordAgain("x");
  await(add.submitTask());
  EXPECT_EQ(add.fields().passwordAgainError(), "两次输入的密码不一致");
  EXPECT_TRUE(ui.snacks.isEmpty());

  // Both password fields are empty again, which is allowed, so the next refusal comes from the
  // missing network.
  add.fields().setPasswordAgain("");
  online_ = false;
  await(add.submitTask());
  EXPECT_FALSE(done);
  // Busy has to fall after the failure, or the form, still filled in, could not be sent again.
  EXPECT_FALSE(add.busy());
  ASSERT_EQ(ui.snacks.size(), 1);
  EXPECT_EQ(ui.snacks[0].first, "请先连接网络");
  EXPECT_EQ(add.fields().username(), "bob");
  EXPECT_TRUE(identity->subs.isEmpty());
}

}  // namespace
}  // namespace velaro::app::testing
