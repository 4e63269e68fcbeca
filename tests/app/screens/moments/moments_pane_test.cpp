// The desktop moments column's rows and its row menu, over a real state.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "chat_fixture.h"
#include "l10n/localisation.h"
#include "moment_pages_fixture.h"
#include "screens/kit/confirm_dialog_model.h"
#include "screens/kit/dialog_list_model.h"
#include "screens/kit/menu_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/moments/moments_pane_model.h"
#include "staged_moments.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Drives the moments column's model over a live account and checks its rows, its signals and its
// row menu. A test stages moments straight into the account's list, builds the pane with paneOf(),
// then reads rows or spies on the row model. Data written after the pane exists reaches the rows
// through state().notifyListeners(). Menus and questions arrive as entries of ui_'s dialog list,
// where opened() waits for them, while home_ holds the pane key that a deletion has to clear.
class MomentsPane : public ChatTest {
 protected:
  models::Moment& staged(const QString& id, const QString& author, int pictures, qint64 ageMs) {
    // Age is taken off the fixture's clock, so a larger ageMs is older and a negative one lies
    // ahead: -1'000 is one second after now. The returned reference points into the account's
    // list, and a later append may move it.
    return stageMoment(*account_, id, author, QStringLiteral("text of ") + id,
                       models::timeFromMilliseconds(clock_.nowMs() - ageMs), pictures,
                       [](int i) { return QByteArray(1, static_cast<char>(i)); });
  }
  MomentsPaneModel paneOf() {
    return MomentsPaneModel(
        {.state = state(),
         .ui = ui_,
         .clock = clock_,
         .home = home_,
         .picker = picker_,
         .browser = browser_,
         .feedNote = feedNote_},
        reports_, account_);
  }
  // Answers the newest dialog once it is open.
  template <class Model>
  Model* opened() {
    // Checks the type as well as the count, because the menu may still be the last entry while the
    // question it leads to is on its way.
    DialogListModel* dialogs = ui_.dialogList();
    EXPECT_TRUE(until([&] {
      return dialogs->rowCount() > 0 && qobject_cast<Model*>(dialogs->at(dialogs->rowCount() - 1));
    }));
    return qobject_cast<Model*>(dialogs->at(dialogs->rowCount() - 1));
  }
  // The base fixture is built before these members, so its clock and state can be used in the
  // initialisers.
  WindowUiHost ui_{clock_};
  HomeModel home_{state()};
  ScriptedMomentPicker picker_;
  NoBrowser browser_;
  OpenedFeedNote feedNote_;
  IgnoredReports reports_;
};

TEST_F(MomentsPane, RowsSummariseTheTimelineAndShowingItMarksItSeen) {
  peer_->nickname = QStringLiteral("Bo");
  // Filled in completely before the next staged() call, which appends to the same list.
  models::Moment& own = staged("own", account_->sid(), 9, 60'000);
  own.unsent = {peer_->sid, QStringLiteral("S-x")};
  own.viewers = own.unsent;
  own.likes.insertOrAssign(peer_->sid, {.on = true, .ts = 1});
  own.comments.append({.cid = "c", .from = peer_->sid, .peer = peer_->sid, .text = "hi", .at = {}, .re = {}});
  staged("theirs", peer_->sid, 1, 0);
  // Its author is not among the friends, so three staged moments give two rows.
  staged("stranger", QStringLiteral("S-gone"), 0, 0);
  // Set before the pane is built, since building it is what brings the count to 0.
  account_->unseen = 2;

  MomentsPaneModel pane = paneOf();
  EXPECT_EQ(account_->unseen, 0);
  const QList<MomentColumnRow>& rows = pane.rows()->rows();
  ASSERT_EQ(rows.size(), 2) << "only the account's own and its friends' moments";
  const QVariantMap theirs = rows[0].row;
  EXPECT_EQ(theirs["name"], "Bo");
  EXPECT_EQ(theirs["thumbs"].toList().size(), 1);
  const QVariantMap mine = rows[1].row;
  EXPECT_EQ(mine["name"], t("我"));
  // Nine pictures show four thumbnails, and the other 9 - 4 = 5 go into "extra".
  EXPECT_EQ(mine["thumbs"].toList().size(), 4);
  EXPECT_EQ(mine["extra"], 5);
  EXPECT_EQ(mine["likes"], 1);
  EXPECT_EQ(mine["comments"], 1);
  EXPECT_EQ(mine["unsent"], t("{p0} 人未送达，点击重试", {{"p0", "2"}}));
}

TEST_F(MomentsPane, ALikeChangesItsRowAloneAndANewMomentComesInOnTop) {
  staged("older", peer_->sid, 0, 60'000);
  staged("newer", peer_->sid, 0, 0);
  MomentsPaneModel pane = paneOf();
  MomentColumnListModel& rows = *pane.rows();
  // The spies start after the pane has filled its rows, so they record just the later changes.
  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

  // Index 0 in the account's list is the first one staged, but the rows run newest first, so it is
  // row 1.
  account_->moments[0].likes.insertOrAssign(peer_->sid, {.on = true, .ts = 1});
  state().notifyListeners();
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 1) << "the older moment's row";
  EXPECT_EQ(rows.rows()[1].row["likes"], 1);

  staged("newest", peer_->sid, 0, -1'000);
  state().notifyListeners();
  ASSERT_EQ(inserted.size(), 1);
  // The arguments of rowsInserted are parent, first and last, so [1] is the first new row.
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(rows.rows()[0].key, peer_->sid + "/newest");
  // With neither a removal nor a reset, a view keeps the items it has for the untouched rows.
  EXPECT_EQ(removed.size(), 0);
  EXPECT_EQ(reset.size(), 0);
}

TEST_F(MomentsPane, TheRowMenuHidesAnotherAuthorsMomentAfterAskingAndCancellingKeepsIt) {
  staged("theirs", peer_->sid, 0, 0);
  MomentsPaneModel pane = paneOf();
  home_.open({"moment", "theirs"});
  pane.openMenu("theirs", peer_->sid, {10, 20});
  QStringList labels;
  for (const QVariant& entry : opened<MenuModel>()->entries()) labels.append(entry.toMap()["label"].toString());
  EXPECT_EQ(labels, (QStringList{t("举报"), t("删除")}));
  // The menu lists report, then delete, so index 1 is the deletion.
  opened<MenuModel>()->choose(1);
  ConfirmDialogModel* question = opened<ConfirmDialogModel>();
  EXPECT_EQ(question->content(), t("只删除本机的记录，对方那边不受影响"));
  question->cancel();
  // Lets the cancelled task run out first, as a row that must stay gives nothing to wait for.
  settle();
  EXPECT_EQ(pane.rows()->count(), 1);
  pane.openMenu("theirs", peer_->sid, {10, 20});
  opened<MenuModel>()->choose(1);
  opened<ConfirmDialogModel>()->confirm();
  ASSERT_TRUE(until([&] { return pane.rows()->count() == 0; }));
  EXPECT_TRUE(home_.paneKey().isEmpty()) << "the pane showing it closed";
  EXPECT_TRUE(account_->moments[0].gone) << "kept as gone, so it never comes back";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
