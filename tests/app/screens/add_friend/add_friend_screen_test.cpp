/*
 * Runs the screen model against a scripted scanner to which the tests show codes by hand, and
 * reads the outcome from the model, the scanner's running flag and the snacks. screen() takes each
 * model past its first frame, where the camera or a card's link gets its turn. After that
 * clock_.advance(0) plays the next frame and processEvents() runs posted work, and a camera start
 * needs the frame. The recognised invite lives in the model returned by invite(), which is the
 * same kind of state the pane tests check.
 */
#include <gtest/gtest.h>

#include "add_friend_fixture.h"
#include "app/qr_reading/scripted_qr_scanner.h"
#include "invites/contact_copy_code.h"
#include "mobile/add_friend/add_friend_screen_model.h"

// The phone's add-friend page over a real application state: when the
// camera opens, what its codes lead to, and rescanning.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class AddFriendScreen : public AddFriendTest {
 protected:
  // Events are run on both sides of the frame, so work posted by the constructor and work posted
  // by the frame are both done when the model is handed out.
  std::unique_ptr<AddFriendScreenModel> screen(const QString& initialLink = {},
                                               std::optional<QString> cardUsername = std::nullopt) {
    auto model = std::make_unique<AddFriendScreenModel>(services(), scanner, account_, initialLink,
                                                        std::move(cardUsername));
    QCoreApplication::processEvents();
    clock_.advance(0);  // the first frame
    QCoreApplication::processEvents();
    return model;
  }
  ScriptedQrScanner scanner;
};

TEST_F(AddFriendScreen, TheCameraOpensOnItsOwnOnlyWhenAllowedAndWithoutACardsLink) {
  struct Case {
    const char* what;
    bool allowed;
    bool opens;
    bool withLink;
    bool cameraOn;
    bool failed;
    int starts;
  };
  // cameraOn tells that the camera view is wanted, not that the device works: when opening fails
  // it stays true, failed joins it, and the attempt still counts as one start. With a card's link
  // the scanner is not even asked.
  const Case cases[] = {
      {"allowed", true, true, false, true, false, 1},
      {"allowed, but the camera does not open", true, false, false, true, true, 1},
      {"not allowed: the square waits for a tap", false, true, false, false, false, 0},
      {"a card's link is checked instead", true, true, true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scanner.allowed = c.allowed;
    scanner.opens = c.opens;
    // The scanner is shared by the cases, so its counters start from zero for each one.
    scanner.asked = scanner.starts = 0;
    auto model = screen(c.withLink ? inviteOf("S-ann").toUri() : QString());
    EXPECT_EQ(model->cameraOn(), c.cameraOn);
    EXPECT_EQ(model->scannerFailed(), c.failed);
    EXPECT_EQ(scanner.starts, c.starts);
    EXPECT_EQ(scanner.asked, c.withLink ? 0 : 1);
    EXPECT_EQ(model->invite()->resultShown(), c.withLink);
  }
  // The tap path relies on what the last case left: opens is still true and starts is still 0. The
  // permission stays refused here, yet openCamera() leads to a running scanner after the next
  // frame.
  scanner.allowed = false;
  auto idle = screen();
  idle->openCamera();
  EXPECT_TRUE(idle->cameraOn());
  EXPECT_EQ(scanner.starts, 0) << "the scanner starts after the frame that shows it";
  clock_.advance(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(scanner.running);
}

TEST_F(AddFriendScreen, TheCameraChecksEachCodeOnceAndVerifiesAFriend) {
  auto model = screen();
  ASSERT_TRUE(scanner.running);
  peer_->verified = false;
  // This showing has a leading space and the next one has none, yet both count as the same code. A
  // second check would add another "已验证 Pete", since the camera verifies a friend each time it is
  // checked.
  scanner.show(QStringLiteral(" ") + inviteOf(peer_->sid).toUri());
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.snackTexts(), QList<QString>{"已验证 Pete"});
  EXPECT_TRUE(peer_->verified);
  scanner.show(inviteOf(peer_->sid).toUri());
  scanner.show(QStringLiteral("not a link"));
  scanner.show(QStringLiteral("not a link"));
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.snackTexts(), (QList<QString>{"已验证 Pete", "不是有效的好友二维码"}))
      << "the same code held up again is not checked again";
  EXPECT_TRUE(scanner.running) << "refusals keep the camera scanning";

  scanner.show(inviteOf("S-ann").toUri());
  QCoreApplication::processEvents();
  ASSERT_TRUE(checked(*model->invite()));
  EXPECT_FALSE(scanner.running) << "a result stops the camera";
  scanner.show(inviteOf("S-bob").toUri());
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.snacks.size(), 2) << "nothing is read while a result shows";
}

// The failure arrives after a good start, and the view stays on to show it. No events are run
// after breakOff(), so the model has to take it up directly.
TEST_F(AddFriendScreen, ACameraThatBreaksOffWhileScanningShowsTheFailure) {
  auto model = screen();
  ASSERT_TRUE(scanner.running);
  ASSERT_FALSE(model->scannerFailed());
  scanner.breakOff();
  EXPECT_TRUE(model->cameraOn());
  EXPECT_TRUE(model->scannerFailed());
}

TEST_F(AddFriendScreen, RescanningClearsTheResultAndStartsTheCameraAgain) {
  auto model = screen();
  const QString link = inviteOf("S-ann").toUri();
  scanner.show(link);
  QCoreApplication::processEvents();
  ASSERT_TRUE(checked(*model->invite()));
  model->invite()->setGreeting(QStringLiteral("hi"));
  model->rescan();
  EXPECT_FALSE(model->invite()->resultShown());
  // The greeting was written for the invite that is being dropped, so it goes with the result.
  EXPECT_EQ(model->invite()->greeting(), QString());
  EXPECT_FALSE(scanner.running);
  clock_.advance(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(scanner.running);
  scanner.show(link);
  QCoreApplication::processEvents();
  EXPECT_TRUE(model->invite()->resultShown()) << "the last code may be read again after a rescan";
}

TEST_F(AddFriendScreen, AContactCopyCodeRestsTheCameraUntilItsQuestionIsAnswered) {
  auto model = screen();
  ASSERT_TRUE(scanner.running);
  // One answer for each of the two showings of the code, both declining.
  ui.confirmAnswers = {false, false};
  const QString code = invites::contactCopyCode(inviteOf("S-old"));
  scanner.show(code);
  EXPECT_FALSE(scanner.running) << "the camera rests while the question is open";
  ASSERT_TRUE(until([&] {
    // The answer arrives at some unknown round of the wait, and the camera starts again in the
    // frame after it, so each round plays a frame.
    clock_.advance(0);  // the frame after the answer
    return ui.confirms.size() == 1 && scanner.running;
  }));
  EXPECT_EQ(ui.confirms.front().title, QStringLiteral("复制联系人")) << "the copy's question, not the invite checks";
  EXPECT_FALSE(model->invite()->resultShown());
  scanner.show(code);
  ASSERT_TRUE(until([&] { return ui.confirms.size() == 2; })) << "the same code may be read again afterwards";
}

// The result rests on a username that came from the card and not from a signature. A call to
// rescan() is then ignored and the result stays, while a screen opened without a card is not
// barred.
TEST_F(AddFriendScreen, ACardsUnsignedUsernameBarsRescanning) {
  auto model = screen(inviteOf("S-ann").toUri(), QStringLiteral("ann"));
  ASSERT_TRUE(checked(*model->invite()));
  EXPECT_TRUE(model->rescanBarred());
  model->rescan();
  EXPECT_TRUE(model->invite()->resultShown());
  EXPECT_FALSE(screen()->rescanBarred());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
