/*
 * Drives the add-friend models without a window: codes go in through a clipboard held in memory or
 * a direct call, and a scripted host records the snacks and answers the confirmations. One test
 * follows an invite from pasting through the request and its acceptance, then pastes it again once
 * the two are friends. The other starts a contact copy in the desktop and the phone presentation
 * and compares where each shows the progress. Results that depend on the relay arrive later, so
 * the tests wait for a visible state before they check it.
 */
#include <gtest/gtest.h>

#include "app/qr_reading/scripted_qr_scanner.h"
#include "app/screens/scripted_ui_host.h"
#include "app/support/scripted_files.h"
#include "app_chat_e2e.h"
#include "mobile/add_friend/add_friend_screen_model.h"
#include "qr_reading/zxing_qr_image_reader.h"
#include "runtime/clock.h"
#include "screens/add_friend/add_friend_pane_model.h"
#include "screens/home/home_model.h"
#include "screens/home/mobile_page_stack.h"

// The add-friend pane against the real relay: a pasted invite whose
// username the inviter signed, the request it sends, and the friendship
// that the inviter's acceptance makes; a contact-copy code that starts a copy.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Stands in for the file picker the services require. It picks nothing, since the codes in these
// tests do not come from image files.
class NoImages final : public FilePicker {
 public:
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind, bool) override { co_return QList<media::PickedMedia>{}; }
};

// The scripted tools are members of the fixture, so they outlive the panes and homes that a test
// body creates from them.
class AddFriendE2E : public AppChatE2E {
 protected:
  // The home comes from the caller because it is built on one person's state, while the other
  // tools are shared by everybody in the test.
  AddFriendServices servicesOf(Person& person, HomeModel& home) {
    return {.state = person.state(),
            .ui = ui,
            .clock = clock,
            .home = home,
            .clipboard = clipboard,
            .picker = picker,
            .qrReader = reader};
  }
  std::unique_ptr<AddFriendPaneModel> paneOf(Person& person, HomeModel& home) {
    return std::make_unique<AddFriendPaneModel>(servicesOf(person, home), person.account);
  }

  ScriptedUiHost ui;
  ScriptedQrScanner camera;
  SystemClock clock;
  MemoryClipboard clipboard;
  NoImages picker;
  ZxingQrImageReader reader;
};

TEST_F(AddFriendE2E, APastedInviteShowsTheSignedUsernameAndItsRequestArrives) {
  Person ann = online(QStringLiteral("ann"));
  Person bob = online(QStringLiteral("bob"));
  ann.account->nickname = QStringLiteral("安妮");
  // Bob's pane will read this link from the clipboard both now and after the friendship is made.
  clipboard.contents = ann.state().createInvite(ann.account, std::chrono::hours(24)).toUri();

  HomeModel home(bob.state());
  // Opening the pane first gives the later check for an empty pane key its meaning: the key was
  // set and sending cleared it.
  home.open({QStringLiteral("new"), QStringLiteral("1")});
  auto pane = paneOf(bob, home);
  pane->paste();
  // The result area already shows an interim headline while the check runs, so waiting for
  // resultShown() alone would stop too early.
  ASSERT_TRUE(waitFor([&] { return pane->resultShown() && pane->headline() != QStringLiteral("正在校验…"); }));
  EXPECT_EQ(pane->headline(), QStringLiteral("安妮"));
  EXPECT_TRUE(pane->headlineIsName());
  // The nickname is the headline, but the ID line carries the username, so the two names must not
  // be mixed up.
  EXPECT_EQ(pane->idLine(), "ID: " + ann.account->username()) << "the relay's key bundle vouched for it";

  // The outer spaces are there to be trimmed, as Ann's copy of the greeting shows below.
  pane->setGreeting(QStringLiteral("  你好，我是鲍勃  "));
  pane->send();
  ASSERT_TRUE(waitFor([&] { return !pane->busy(); }));
  // The end of busy() says only that sending is over. The snack tells that it succeeded.
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"好友请求已发送，对方同意后会出现在联系人里"});
  EXPECT_TRUE(home.paneKey().isEmpty()) << "the pane closes";
  const models::PendingRequest* pending = bob.account->pending.find(ann.sid());
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->peerName, ann.account->username());
  EXPECT_FALSE(pending->verified) << "a pasted invite never verifies";

  ASSERT_TRUE(waitFor([&] { return !ann.account->requests.isEmpty(); }));
  EXPECT_EQ(ann.account->requests.first().greeting, QStringLiteral("你好，我是鲍勃"));
  await(ann.state().acceptRequest(ann.account, ann.account->requests.first()));
  // The friend's name comes with the profile after the acceptance.
  ASSERT_TRUE(waitFor([&] {
    const FriendPtr contact = friendOf(bob, ann.sid());
    return contact && contact->displayName({}) == QStringLiteral("安妮");
  }));

  // Without clearing, the snack of the sent request would still be in the list compared below.
  ui.snacks.clear();
  auto again = paneOf(bob, home);
  again->paste();
  // Checked without waiting: the refusal is already there when paste() returns.
  EXPECT_FALSE(again->resultShown());
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"安妮 已经是你的好友"}) << "an invite of a friend leads to no request";
}

// The desktop's pane opens the progress beside the list; the phone's add-friend
// page gives its place to it, so Back leads to where the page was opened from.
TEST_F(AddFriendE2E, AStartedContactCopyShowsItsProgressWhereEachPresentationPutsIt) {
  Person erin = online(QStringLiteral("erin"));
  const QStringList below{"friend", "S-other"};
  for (const bool phone : {false, true}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    // Each pass needs an account of its own, or the second would find the copyIn that the first
    // left behind.
    Person frank = online(phone ? QStringLiteral("frank") : QStringLiteral("grace"));
    const QStringList progress{"contact-copy-progress", frank.account->keys.uid};
    HomeModel home(frank.state());
    MobilePageStack& pages = mobilePages();
    // The page stack is shared by both passes, so each one starts by emptying it.
    pages.clear();
    pages.push(below);
    pages.push({"new", "1"});
    home.open({"new", "1"});
    std::unique_ptr<AddFriendPaneModel> pane;
    std::unique_ptr<AddFriendScreenModel> page;
    // Points into whichever of the two owners above is filled. They are declared outside the
    // branches so that it stays valid until the end of the pass.
    AddFriendPaneModel* invite = nullptr;
    if (phone) {
      page = std::make_unique<AddFriendScreenModel>(servicesOf(frank, home), camera, frank.account);
      invite = page->invite();
    } else {
      pane = paneOf(frank, home);
      invite = pane.get();
    }
    // The host lives through both passes, so its record is cleared to let the count of one
    // confirmation below hold for this pass alone.
    ui.confirms.clear();
    ui.confirmAnswers = {true};
    invite->check(erin.state().createContactCopyCode(erin.account));
    // Accepts the progress in either place, so that progress in the wrong one fails in the exact
    // checks below instead of running into the timeout.
    ASSERT_TRUE(waitFor([&] { return home.paneKeyParts() == progress || pages.keys().last() == progress; }));
    if (phone) {
      // The add-friend page is gone from the stack: progress has taken its place directly above
      // the page it was opened from.
      EXPECT_EQ(pages.keys(), (QList<QStringList>{below, progress}));
    } else {
      EXPECT_EQ(home.paneKeyParts(), progress);
      EXPECT_EQ(pages.keys(), (QList<QStringList>{below, {"new", "1"}})) << "the phone's stack is left alone";
    }
    EXPECT_EQ(ui.confirms.size(), 1);
    // The copy has to finish before the pass ends and destroys the models. copyIn may still be
    // null at first, hence the two conditions.
    ASSERT_TRUE(waitFor([&] { return frank.account->copyIn && frank.account->copyIn->done; }));
  }
  // Leaves the shared stack empty for whatever test runs next.
  mobilePages().clear();
}

}  // namespace
}  // namespace velaro::app::testing
