// The desktop moments column's rows and its row menu, over a real state.
#include <gtest/gtest.h>

#include "chat_fixture.h"
#include "desktop/moments/moments_pane_model.h"
#include "l10n/localisation.h"
#include "scripted_ui_host.h"
#include "staged_moments.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MomentsPane : public ChatTest {
 protected:
  // Dates the moment ageMs before the virtual present. Each picture is a single byte holding its
  // index, so the pictures of one moment differ.
  models::Moment& staged(const QString& id, const QString& author, int pictures, qint64 ageMs) {
    return stageMoment(*account_, id, author, QStringLiteral("text of ") + id,
                       models::timeFromMilliseconds(clock_.nowMs() - ageMs), pictures,
                       [](int i) { return QByteArray(1, static_cast<char>(i)); });
  }
  ScriptedUiHost ui_;
};

TEST_F(MomentsPane, RowsSummariseTheTimelineAndShowingItMarksItSeen) {
  peer_->nickname = QStringLiteral("Bo");
  models::Moment& own = staged("own", account_->sid(), 9, 60'000);
  // Two recipients are still unsent, which gives the 2 in the retry text. Only one of them is the
  // friend.
  own.unsent = {peer_->sid, QStringLiteral("S-x")};
  own.viewers = own.unsent;
  own.likes.insertOrAssign(peer_->sid, {.on = true, .ts = 1});
  own.comments.append({.cid = "c", .from = peer_->sid, .peer = peer_->sid, .text = "hi", .at = {}, .re = {}});
  staged("theirs", peer_->sid, 1, 0);
  // No friend has this sid, so three staged moments make only two rows.
  staged("stranger", QStringLiteral("S-gone"), 0, 0);
  account_->unseen = 2;

  // Building the pane is enough to clear the unseen count, before any rows are read.
  MomentsPaneModel pane(state(), ui_, clock_, account_);
  EXPECT_EQ(account_->unseen, 0);
  const QVariantList rows = pane.rows();
  ASSERT_EQ(rows.size(), 2) << "only the account's own and its friends' moments";
  // The newest comes first: theirs has age 0 and the account's own is a minute old.
  const QVariantMap theirs = rows[0].toMap();
  EXPECT_EQ(theirs["name"], "Bo");
  EXPECT_EQ(theirs["thumbs"].toList().size(), 1);
  const QVariantMap mine = rows[1].toMap();
  EXPECT_EQ(mine["name"], t("我"));
  // Nine pictures show four thumbs, and the other five become the extra count.
  EXPECT_EQ(mine["thumbs"].toList().size(), 4);
  EXPECT_EQ(mine["extra"], 5);
  EXPECT_EQ(mine["likes"], 1);
  EXPECT_EQ(mine["comments"], 1);
  EXPECT_EQ(mine["unsent"], t("{p0} 人未送达，点击重试", {{"p0", "2"}}));
}

TEST_F(MomentsPane, TheRowMenuHidesAnotherAuthorsMomentAfterAskingAndCancellingKeepsIt) {
  staged("theirs", peer_->sid, 0, 0);
  MomentsPaneModel pane(state(), ui_, clock_, account_);
  // Both openings pick the first menu entry. The first confirmation is declined and the second
  // accepted, so the answers must be set before the menu opens.
  ui_.menuAnswers = {0, 0};
  ui_.confirmAnswers = {false, true};
  pane.openMenu("theirs", peer_->sid, {10, 20});
  // The menu runs on its own after openMenu returns, so the test waits until the question has been
  // asked.
  ASSERT_TRUE(until([&] { return ui_.confirms.size() == 1; }));
  EXPECT_EQ(pane.rows().size(), 1);
  EXPECT_EQ(ui_.confirms[0].content, t("只删除本机的记录，对方那边不受影响"));
  pane.openMenu("theirs", peer_->sid, {10, 20});
  ASSERT_TRUE(until([&] { return pane.rows().isEmpty(); }));
  EXPECT_TRUE(account_->moments[0].gone) << "kept as gone, so it never comes back";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
