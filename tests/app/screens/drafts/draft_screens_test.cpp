// Renders the home with a group draft open in its pane offscreen, light and
// dark, and saves the pictures as PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Wide enough for the page's own limit beside the list column.
class DraftScreens : public ChatTest, protected HomeScreen {
 protected:
  DraftScreens() : HomeScreen(1400, 720) {}
};

// One draft covers the looks a row can have here: two accepts, one refusal, and one invitee who is
// no friend and has not answered. The two accepts are also what brings up the status line and the
// create button.
TEST_F(DraftScreens, TheHomeWithAGroupDraftInItsPane) {
  peer_->nickname = QStringLiteral("周晓雨");
  peer_->markChanged();
  FriendPtr amy = addFriend(*account_, QStringLiteral("S-amy"));
  // Holds markup characters on purpose of the picture alone: no check reads this name, but the
  // saved image shows whether the tags are drawn as text.
  amy->nickname = QStringLiteral("Amy <b>Lee</b>");
  amy->markChanged();
  FriendPtr cat = addFriend(*account_, QStringLiteral("S-cat"));
  cat->nickname = QStringLiteral("陈可");
  cat->markChanged();
  models::GroupDraft draft{.id = QStringLiteral("D1"),
                           .name = QStringLiteral("读书会"),
                           .single = true,
                           .sentAt = clock_.nowSeconds(),
                           .invitees = {peer_->sid, amy->sid, cat->sid, QStringLiteral("S-gone")}};
  draft.accepted = {{.sid = peer_->sid}, {.sid = amy->sid}};
  draft.declined.insert(cat->sid);
  // The list takes a copy, so the draft has to be complete by now; later changes to the local one
  // would not reach the account.
  account_->groupDrafts.append(draft);
  state().enterMaster(identity_);
  state().switchTo(account_);
  root.attach(state(), ui);
  // The draft's sentAt was read from this clock, so the home must measure the age by it too. With
  // another clock the week could already be over and the create button gone.
  root.setClock(clock_);
  for (const bool dark : {false, true}) {
    // The home is shown again for each look, so its item, model and pane are fetched afresh in
    // every round and nothing found in the light one is used in the dark one.
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    QObject* home = item->property("model").value<QObject*>();
    // The model is known here only as a QObject, so open is called by name. The call returns false
    // if there is no such method with these arguments, which stops the test at the cause instead
    // of at a missing page.
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"draft", "D1"}))));
    QCoreApplication::processEvents();
    QQuickItem* page = find("group-draft");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), 720) << "a draft is a narrow page";
    EXPECT_TRUE(find("group-draft-type")->isVisible()) << "a single-owner draft names its type";
    EXPECT_TRUE(find("group-draft-create")->isVisible());
    EXPECT_TRUE(find("group-draft-status")->isVisible());
    // The picture's frame lays the rows out.
    save(QStringLiteral("home-group-draft"), dark);
    // Each invitee's row has its sid in its name, while the answer inside has the same name in
    // every row. The row is therefore found first and the answer searched for within it.
    QQuickItem* declined = find("group-draft-invitee-S-cat");
    ASSERT_NE(declined, nullptr);
    EXPECT_EQ(find("group-draft-answer", declined)->property("text").toString(), QStringLiteral("已拒绝加入"));
    EXPECT_TRUE(find("group-draft-answer", declined)->isVisible());
    EXPECT_NE(find("chat-row-draft-D1"), nullptr);
    EXPECT_TRUE(find("chat-row-draft-D1")->property("selected").toBool()) << "the draft's row is marked";
  }
}


// Long names in the draft's rows and in its chat row, one invitee still
// waiting: each name is whole where the row has room for it.
TEST_F(DraftScreens, LongNamesInTheDraftsRowsStayWhole) {
  FriendPtr alice = addFriend(*account_, QStringLiteral("S-alice"));
  alice->nickname = QStringLiteral("Alice Wanderley-Hartmann");
  alice->markChanged();
  peer_->nickname = QStringLiteral("Weekend Hiker Bob Johansson");
  peer_->markChanged();
  models::GroupDraft draft{.id = QStringLiteral("D1"),
                           .name = QStringLiteral("Weekend Hikers of the Lake"),
                           .sentAt = clock_.nowSeconds(),
                           .invitees = {peer_->sid, alice->sid}};
  // Only Bob has accepted, so Alice's row keeps the waiting answer beside her long name.
  draft.accepted = {{.sid = peer_->sid}};
  account_->groupDrafts.append(draft);
  state().enterMaster(identity_);
  state().switchTo(account_);
  root.attach(state(), ui);
  root.setClock(clock_);
  QObject* item = showHome(false);
  ASSERT_NE(item, nullptr);
  QObject* home = item->property("model").value<QObject*>();
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"draft", "D1"}))));
  QCoreApplication::processEvents();
  // Saved before the names are checked, because rendering the frame lays the rows out and a text's
  // truncated property is only meaningful after its layout.
  save(QStringLiteral("home-group-draft-long-names"), false);
  QQuickItem* waiting = find("group-draft-invitee-S-alice");
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(find("group-draft-answer", waiting)->property("text").toString(), QStringLiteral("等待中"));
  // Covers both places where a long name must fit: the invitee rows in the pane and the draft's
  // row in the chat list. The list column gives the latter its own width.
  for (QQuickItem* row : {waiting, find("group-draft-invitee-" + peer_->sid), find("chat-row-draft-D1")}) {
    ASSERT_NE(row, nullptr);
    QQuickItem* title = find("row-title", row);
    EXPECT_FALSE(title->property("truncated").toBool()) << title->property("text").toString().toStdString();
  }
}

// A name and an answer that change while the pane is open (a nickname
// given, an invitee found outdated), in a narrow window: both stay whole.
TEST_F(DraftScreens, ANameAndAnAnswerThatChangeWhileShownStayWhole) {
  // No nickname is given yet, so the row is first laid out with whatever stands in for one and has
  // to make room later.
  FriendPtr alice = addFriend(*account_, QStringLiteral("S-alice"));
  models::GroupDraft draft{.id = QStringLiteral("D1"),
                           .name = QStringLiteral("Weekend Hikers of the Lake"),
                           .sentAt = clock_.nowSeconds(),
                           .invitees = {peer_->sid, alice->sid}};
  account_->groupDrafts.append(draft);
  state().enterMaster(identity_);
  state().switchTo(account_);
  root.attach(state(), ui);
  root.setClock(clock_);
  // Narrowed before the home is shown, so the first layout already has the small width and the
  // later change is one of texts alone.
  view.resize(1000, 640);
  QObject* item = showHome(false);
  ASSERT_NE(item, nullptr);
  QObject* home = item->property("model").value<QObject*>();
  ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"draft", "D1"}))));
  QCoreApplication::processEvents();
  // Without this frame the rows might be laid out for the first time after the change, and widths
  // kept from the earlier texts would go unnoticed.
  view.grabWindow();  // laid out as first shown

  alice->nickname = QStringLiteral("Alice Wanderley-Hartmann");
  alice->markChanged();
  // Reaches into the account's list because the local draft was copied on append; changing that
  // one would leave the pane as it was.
  account_->groupDrafts.first().outdated.insert(alice->sid);
  state().notifyListeners();
  QCoreApplication::processEvents();
  save(QStringLiteral("home-group-draft-changed"), false);
  QQuickItem* row = find("group-draft-invitee-S-alice");
  ASSERT_NE(row, nullptr);
  QQuickItem* answer = find("group-draft-answer", row);
  ASSERT_EQ(answer->property("text").toString(), QStringLiteral("对方版本过旧，需升级到新版"));
  // The answer's position is relative to its own parent, so its rectangle is mapped into the row
  // before the edges are compared. An answer from 500 to 680 fits a row 680 wide, one ending at
  // 681 does not.
  const QRectF answerInRow = answer->mapRectToItem(row, QRectF(0, 0, answer->width(), answer->height()));
  EXPECT_LE(answerInRow.right(), row->width()) << "the answer ends inside its row";
  QQuickItem* title = find("row-title", row);
  // The full new nickname has to be set and also drawn without eliding; the text property alone
  // stays complete even when the end is cut off on screen.
  EXPECT_EQ(title->property("text").toString(), alice->nickname);
  EXPECT_FALSE(title->property("truncated").toBool());
}

}  // namespace
}  // namespace velaro::app::testing
