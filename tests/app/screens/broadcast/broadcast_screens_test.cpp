// Renders the home with a broadcast open offscreen, light and dark, with its
// delivery details and its members beside it, and saves the pictures as
// PNGs in the build folder (screens/).
#include <gtest/gtest.h>

#include <QTest>

#include "broadcast_builders.h"
#include "home_screen.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Joins the broadcast fixture, which supplies the account and its data, with the helper that loads
// and photographs the home. Each test calls attachRoot before its first showHome.
class BroadcastScreens : public BroadcastPaneTest, protected HomeScreen {
 protected:
  // The current account with the broadcast, shown by the home.
  void attachRoot() {
    // The identity is entered before its account is made current, and the broadcast is held before
    // the root is attached. The fixture's clock and outbox are handed over so that the screens use
    // the same ones as the data.
    state().enterMaster(identity_);
    state().switchTo(account_);
    hold();
    root.attach(state(), ui);
    root.setClock(clock_);
    root.setOutbox(outbox_);
  }
};

TEST_F(BroadcastScreens, TheBroadcastPaneWithItsDetailsMembersAndAPrivateReply) {
  attachRoot();
  models::MultiSend& job = addRecord("R1", "周六上午十点在公园门口集合，记得带水 💧",
                                     {{peer_->sid, models::MultiSendStatus::sent},
                                      {amy_->sid, models::MultiSendStatus::failed},
                                      {"S-gone", models::MultiSendStatus::failed}});
  // The reason is set on the stored record before the home is shown, so the first rendering
  // already includes it.
  job.targets[1].error = "网络不可用";
  addThreadMessage(amy_, 1, "收到，我会准时到 👍");
  addThreadMessage(amy_, 2, "好的，路上注意安全", true);
  // The markup must appear letter by letter. The assertions check only that the bubble exists, so
  // the saved picture is where the text can be seen.
  addThreadMessage(peer_, 3, "<b>not bold</b> stays as typed");
  for (const bool dark : {false, true}) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    click(find("chat-row-broadcast-B1"));
    QQuickItem* screen = find("broadcast-screen");
    ASSERT_NE(screen, nullptr) << "the chat list's broadcast row opens the pane";
    EXPECT_TRUE(find("broadcast-delete")->isVisible());
    EXPECT_FALSE(find("broadcast-explanation")->isVisible());
    ASSERT_NE(find("bubble-" + idOf(3)), nullptr);
    save(QStringLiteral("home-broadcast-pane"), dark);

    // The footer is looked up inside the bubble of R1, because its name is not unique to one
    // record.
    click(find("bubble-footer", find("bubble-R1")));
    EXPECT_TRUE(screen->property("panelShown").toBool()) << "a tap on the progress opens the details";
    ASSERT_NE(find("multi-send-detail"), nullptr);
    EXPECT_TRUE(find("multi-send-retry-all")->isVisible());
    EXPECT_TRUE(find("delivery-retry-S-gone")->isVisible());
    // Bob's row has the retry button too, but hidden, since his send succeeded. It is therefore
    // tested for visibility, not for absence.
    EXPECT_FALSE(find("delivery-retry-" + peer_->sid)->isVisible());
    save(QStringLiteral("home-broadcast-detail"), dark);

    click(find("chat-info"));
    EXPECT_FALSE(screen->property("panelShown").toBool()) << "the info button closes the details";
    // The first click closed the details without switching, so a second one is needed to open the
    // members.
    click(find("chat-info"));
    ASSERT_NE(find("broadcast-members"), nullptr);
    QObject* pane = screen->property("pane").value<QObject*>();
    // The test holds the pane as a plain QObject, so the method is called by name. Events are
    // processed afterwards to let the reply bar appear before it is checked.
    ASSERT_TRUE(QMetaObject::invokeMethod(pane, "runMenuKey", Q_ARG(QString, idOf(1)), Q_ARG(QString, "reply")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(find("private-reply-bar")->isVisible());
    EXPECT_EQ(find("private-reply-text")->property("text").toString(), "回复 Amy（只有 TA 能看到）");
    save(QStringLiteral("home-broadcast-members"), dark);
  }
}

TEST_F(BroadcastScreens, ABroadcastWithoutItemsExplainsHowItSends) {
  attachRoot();
  for (const bool dark : {false, true}) {
    QObject* item = showHome(dark);
    ASSERT_NE(item, nullptr);
    QObject* home = item->property("model").value<QObject*>();
    // The pane is opened by its key parts, the same two that the home reports for an open
    // broadcast, and not through the chat list.
    ASSERT_TRUE(QMetaObject::invokeMethod(home, "open", Q_ARG(QStringList, (QStringList{"broadcast", "B1"}))));
    QCoreApplication::processEvents();
    ASSERT_NE(find("broadcast-screen"), nullptr);
    EXPECT_TRUE(find("broadcast-explanation")->isVisible());
    save(QStringLiteral("home-broadcast-empty"), dark);
  }
}

}  // namespace
}  // namespace velaro::app::testing
