// The two sides of a device move as their pages drive it, over scripted move
// steps in virtual time: the old device's phases, countdown, checks and the
// ends of its move file; the new device's paste or camera, question, import
// and outcome texts.
#include <gtest/gtest.h>

#include <QImage>

#include "account_page_test.h"
#include "app/qr_reading/scripted_qr_scanner.h"
#include "network/transport_errors.h"
#include "runtime/errors.h"
#include "screens/account/blurred_qr_code_item.h"
#include "screens/account/move_in_model.h"
#include "screens/account/move_out_flow.h"
#include "screens/home/home_model.h"
#include "scripted_moves.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MovePageTest : public AccountPageTest {
 protected:
  // The base class is constructed first, so clock_ already exists when the script takes its
  // reference to it.
  ScriptedMoves moves_{clock_};
};

class MoveOut : public MovePageTest {
 protected:
  // Building the flow starts the first move at once. Without a start delay the page is already
  // waiting, or failed, when this returns; with one it is still preparing. Whatever a start should
  // meet must therefore be scripted before this call.
  std::unique_ptr<MoveOutFlow> openPage() {
    return std::make_unique<MoveOutFlow>(moves_, clock_, ui_, clipboard_, identity_);
  }
};

// The times are picked around the rounding. The countdown rounds up, so 0:01 stands until the very
// last millisecond and 0:00 appears only when nothing is left.
TEST_F(MoveOut, TheCountdownStartsAtFiveMinutesAtMostNeverGoesBelowZeroAndExpiresTheCode) {
  struct Case {
    const char* what;
    std::int64_t lifetimeSeconds;
    QString first;
  };
  const Case cases[] = {
      {"a ticket valid for longer", 600, QStringLiteral("5:00")},
      {"a ticket that ends sooner", 61, QStringLiteral("1:01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    moves_.ticketLifetimeSeconds = c.lifetimeSeconds;
    // The script is shared by both cases, and the deletion recorded in the first would spoil the
    // count in the second.
    moves_.ended.clear();
    const auto page = openPage();
    EXPECT_EQ(page->phase(), MoveOutFlow::Phase::waiting);
    EXPECT_TRUE(page->sharp());
    EXPECT_EQ(page->caption(), QStringLiteral("%1 后失效").arg(c.first));
    // The code lives as long as its ticket but no longer than kShownMs: a ticket of 61 s gives
    // 61,000 ms, one of 600 s is cut to the limit.
    const qint64 shownMs = std::min<qint64>(c.lifetimeSeconds * 1000, MoveOutFlow::kShownMs);
    clock_.advance(shownMs - 59'200);
    EXPECT_EQ(page->remaining(), QStringLiteral("1:00")) << "59.2 s left round up";
    // Leaves exactly 1 ms, which still rounds up to a full second.
    clock_.advance(59'199);
    EXPECT_EQ(page->remaining(), QStringLiteral("0:01"));
    EXPECT_EQ(page->phase(), MoveOutFlow::Phase::waiting);
    // Nothing is left now, but the phase is not checked yet: the page may take up to another
    // second to notice the expiry.
    clock_.advance(1);
    EXPECT_EQ(page->remaining(), QStringLiteral("0:00"));
    clock_.advance(1000);
    EXPECT_EQ(page->phase(), MoveOutFlow::Phase::expired) << "expired within a second of 0:00";
    EXPECT_EQ(page->caption(), QStringLiteral("二维码已失效"));
    EXPECT_FALSE(page->sharp());
    // The number of starts runs on across the cases, so the second case's code ends in 2.
    EXPECT_EQ(page->code(), QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/%1").arg(moves_.starts))
        << "the expired code stays, blurred";
    EXPECT_EQ(moves_.ended.size(), 1) << "the expired file is deleted once";
    // Long after the end the countdown stays at 0:00 and the move is not ended a second time.
    clock_.advance(10'000);
    EXPECT_EQ(page->remaining(), QStringLiteral("0:00"));
    EXPECT_EQ(moves_.ended.size(), 1);
  }
}

TEST_F(MoveOut, RefreshKeepsTheOldCodeBlurredWhileTheNewOneIsPrepared) {
  // Ten seconds are well below the page's own limit, so here it is the ticket that expires the
  // code.
  moves_.ticketLifetimeSeconds = 10;
  moves_.startDelayMs = 500;
  const auto page = openPage();
  EXPECT_EQ(page->phase(), MoveOutFlow::Phase::preparing);
  EXPECT_EQ(page->code(), QString()) << "no code before the first preparation";
  EXPECT_EQ(page->caption(), QStringLiteral("正在准备迁移数据…"));
  clock_.advance(500);
  const QString first = page->code();
  // The ticket's 10 s, plus the second within which the page notices that it has run out.
  clock_.advance(11'000);
  ASSERT_EQ(page->phase(), MoveOutFlow::Phase::expired);
  // The old code stays readable through code() while the new start sleeps, and is replaced only
  // when the new ticket arrives 500 ms later.
  page->regenerate();
  EXPECT_EQ(page->phase(), MoveOutFlow::Phase::preparing);
  EXPECT_EQ(page->code(), first);
  EXPECT_FALSE(page->sharp());
  clock_.advance(500);
  EXPECT_EQ(page->phase(), MoveOutFlow::Phase::waiting);
  EXPECT_NE(page->code(), first);
  // T1 was ended when it expired and is not ended again by the refresh; T2 is still in use and
  // must not be in the list.
  EXPECT_EQ(moves_.ended, QStringList{"T1"});
}

TEST_F(MoveOut, ChecksRunEveryThreeSecondsIgnoreFailuresAndEndTheMoveWhenTheNewDeviceTookOver) {
  const auto page = openPage();
  // Makes the check throw, as it would without a connection. The page must neither leave its phase
  // nor stop checking because of it.
  moves_.checkFails = true;
  clock_.advance(2999);
  EXPECT_EQ(moves_.checks, 0);
  clock_.advance(1);
  EXPECT_EQ(moves_.checks, 1);
  EXPECT_EQ(page->phase(), MoveOutFlow::Phase::waiting) << "a failed check is ignored";
  moves_.checkFails = false;
  clock_.advance(3000);
  EXPECT_EQ(moves_.checks, 2);
  EXPECT_EQ(page->phase(), MoveOutFlow::Phase::waiting);
  // Seen only at the next check, three seconds on, as the page learns of the takeover by asking.
  moves_.moved = true;
  clock_.advance(3000);
  EXPECT_EQ(page->phase(), MoveOutFlow::Phase::done);
  EXPECT_EQ(moves_.ended, QStringList{"T1"});
  // Time enough for twenty more checks, so a timer left running would show in the count.
  clock_.advance(60'000);
  EXPECT_EQ(moves_.checks, 3) << "no checks once done";
}

TEST_F(MoveOut, AFailedStartIsNamedAndRetried) {
  struct Case {
    const char* what;
    std::exception_ptr failure;
    QString shown;
  };
  // A missing network and a time-out share one text, so the time-out's own message, slow, never
  // reaches the user. The other failures show their own message after the same prefix.
  const Case cases[] = {
      {"no network", std::make_exception_ptr(NoNetworkException(QStringLiteral("请先连接网络"))),
       QStringLiteral("准备失败：请先连接网络")},
      {"a time-out", std::make_exception_ptr(TimeoutException(QStringLiteral("slow"), 30000)),
       QStringLiteral("准备失败：请先连接网络")},
      {"nothing to move", std::make_exception_ptr(AccountExportException(QStringLiteral("没有可以迁移的账号"))),
       QStringLiteral("准备失败：没有可以迁移的账号")},
      {"another refusal", std::make_exception_ptr(StateError(QStringLiteral("服务器暂不支持迁移"))),
       QStringLiteral("准备失败：服务器暂不支持迁移")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to be set before the page opens, since opening it runs the start that is meant to fail.
    moves_.startFailure = c.failure;
    const auto page = openPage();
    EXPECT_EQ(page->phase(), MoveOutFlow::Phase::failed);
    EXPECT_EQ(page->failureText(), c.shown);
    // Only the retry may succeed, so the failure is lifted after the first text has been checked.
    moves_.startFailure = nullptr;
    page->regenerate();
    EXPECT_EQ(page->phase(), MoveOutFlow::Phase::waiting) << "重试 starts again";
  }
}

TEST_F(MoveOut, LeavingThePageDeletesTheMoveFileAlsoWhenItWasStillBeingUploaded) {
  {
    // Held in a block of its own so that the page is destroyed at the closing brace, before the
    // list of ended moves is read.
    const auto page = openPage();
    page->copyCode();
    EXPECT_EQ(clipboard_.contents, QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/1"));
    EXPECT_EQ(ui_.snackTexts(), QStringList{QStringLiteral("已复制")});
  }
  EXPECT_EQ(moves_.ended, QStringList{"T1"});
  // Exactly the time at which the first check of an open page would have run.
  clock_.advance(3000);
  EXPECT_EQ(moves_.checks, 0) << "no timer outlives the page";

  moves_.startDelayMs = 1000;
  // Destroys the page while its start is still sleeping. The start runs on without it and yields
  // T2 a second later, a file that no page is left to show, so it has to be ended then.
  openPage().reset();
  clock_.advance(1000);
  EXPECT_EQ(moves_.ended, (QStringList{"T1", "T2"})) << "a file finished after the page went is deleted at once";
}

class MoveIn : public MovePageTest {
 protected:
  // The document holds two accounts, three friends of whom F3 is a demo, and one group, which the
  // question counts as 2, 2 and 1. The key in the first account is there to show that it is not
  // passed on when the file is cleared. The pane is opened so that a test can see whether the page
  // closed it.
  MoveIn() {
    moves_.document = models::Json::parse(R"({"mover": "S-old", "accounts": [
        {"sid": "S-1", "key": "secret", "friends": [{"sid": "F1"}, {"sid": "F2"}], "groups": [{"gid": "G1"}]},
        {"sid": "S-2", "friends": [{"sid": "F3", "demo": true}]}]})");
    home_.open({QStringLiteral("settings"), QStringLiteral("move")});
  }
  std::unique_ptr<MoveInModel> openPage() {
    // The page closes its pane through the callback made from home_, so the tests read the result
    // from home_.paneKey().
    return std::make_unique<MoveInModel>(moves_, ui_, clipboard_, closingPane(home_), identity_);
  }
};

TEST_F(MoveIn, AnImportAsksWithTheExportsCountsAndSaysWhatHappened) {
  struct Case {
    const char* what;
    std::optional<bool> answer;
    AccountImportResult result;
    int imports;
    QStringList snacks;
    bool paneCleared;
  };
  // What decides is whether anything was imported. One account is enough to close the pane and
  // clear the file, even beside a failed one, while a run that only skipped accounts leaves both
  // as they were. Each outcome with a count above zero adds a line to the snack.
  const Case cases[] = {
      {"cancelled", false, {}, 0, {}, false},
      {"all imported", true, {.imported = 2}, 1, {QStringLiteral("已导入 2 个账号")}, true},
      {"mixed",
       true,
       {.imported = 1, .skipped = 1, .failed = 1},
       1,
       {QStringLiteral("已导入 1 个账号\n1 个账号本机已有，已跳过\n1 个账号导入失败，请检查网络后重试")},
       true},
      {"nothing imported", true, {.skipped = 2}, 1, {QStringLiteral("2 个账号本机已有，已跳过")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_ = {};
    ui_.confirmAnswers = {c.answer};
    moves_.result = c.result;
    moves_.imports = 0;
    moves_.cleared.clear();
    // Opened again for each case, because a successful import before it has closed the pane.
    home_.open({QStringLiteral("settings"), QStringLiteral("move")});
    const auto page = openPage();
    page->setCode(QStringLiteral("  ZVQ-MOVE-2:https://relay.test/t/9\n"));
    // The question's answer is already scripted, so awaiting the task carries the run through to
    // its snack.
    await(page->runTask());
    EXPECT_EQ(moves_.opened.back(), QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/9")) << "the code is trimmed";
    const ConfirmRequest& asked = ui_.confirms.front();
    EXPECT_EQ(asked.title, QStringLiteral("导入账号？"));
    EXPECT_EQ(asked.content,
              QStringLiteral("将导入 2 个账号、2 个好友、1 个群。导入后，原设备上的这些账号会自动下线。"))
        << "demo friends are not counted";
    EXPECT_EQ(asked.confirmLabel, QStringLiteral("导入"));
    EXPECT_EQ(moves_.imports, c.imports);
    EXPECT_EQ(ui_.snackTexts(), c.snacks);
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(home_.paneKey().isEmpty(), c.paneCleared);
    EXPECT_EQ(moves_.cleared.size(), c.result.imported > 0 ? 1 : 0) << "the file goes once something was imported";
    EXPECT_EQ(page->code(), QStringLiteral("  ZVQ-MOVE-2:https://relay.test/t/9\n")) << "the field keeps the code";
  }
  // Left from the mixed case, the last one to clear a file, as the final case imported nothing.
  EXPECT_EQ(moves_.clearedDocument, (models::Json{{"mover", "S-old"}}))
      << "the file's deletion is handed who moved, none of the keys";
}

TEST_F(MoveIn, FailuresAreShownInTheirWordsAndImportNothing) {
  struct Case {
    const char* what;
    std::exception_ptr openFailure;
    std::exception_ptr importFailure;
    QString shown;
  };
  // Failures on opening are shown as they are, while a failed import gets a prefix that tells the
  // two steps apart.
  const Case cases[] = {
      {"not a move code", std::make_exception_ptr(AccountExportException(QStringLiteral("不是迁移二维码"))), nullptr,
       QStringLiteral("不是迁移二维码")},
      {"an expired code", std::make_exception_ptr(AccountExportException(QStringLiteral("二维码已失效，请在旧设备上刷新"))),
       nullptr, QStringLiteral("二维码已失效，请在旧设备上刷新")},
      {"no network on opening", std::make_exception_ptr(NoNetworkException(QStringLiteral("请先连接网络"))), nullptr,
       QStringLiteral("请先连接网络")},
      {"the import failed", nullptr, std::make_exception_ptr(StateError(QStringLiteral("磁盘已满"))),
       QStringLiteral("导入失败：磁盘已满")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_ = {};
    ui_.confirmAnswers = {true};
    // Both are assigned in each case, null included, so no failure carries over from the one
    // before.
    moves_.openFailure = c.openFailure;
    moves_.importFailure = c.importFailure;
    moves_.cleared.clear();
    const auto page = openPage();
    page->setCode(QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/9"));
    await(page->runTask());
    EXPECT_EQ(ui_.snackTexts(), QStringList{c.shown});
    // After a failure the file is kept and the pane stays open, so the same code can be tried
    // again.
    EXPECT_TRUE(moves_.cleared.isEmpty());
    EXPECT_FALSE(home_.paneKey().isEmpty());
    EXPECT_FALSE(page->busy());
  }
}

TEST_F(MoveIn, PastingTrimsAndImportsAtOnceAndAnEmptyClipboardOrFieldDoesNothing) {
  const auto page = openPage();
  // Only white space, which trimming reduces to nothing, so neither pasting nor running may reach
  // openMoveCode().
  clipboard_.contents = QStringLiteral(" \n ");
  page->paste();
  page->setCode(QStringLiteral("   "));
  page->run();
  EXPECT_TRUE(moves_.opened.isEmpty());

  // Declines the import question: the code is opened, which is all this test looks at, and nothing
  // is imported.
  ui_.confirmAnswers = {false};
  clipboard_.contents = QStringLiteral("\n ZVQ-MOVE-2:https://relay.test/t/3 \n");
  // Unlike setCode(), pasting puts the trimmed text in the field and starts the run itself. The
  // scripted steps finish without waiting, so the result can be read on the next line.
  page->paste();
  EXPECT_EQ(page->code(), QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/3"));
  EXPECT_EQ(moves_.opened, QStringList{"ZVQ-MOVE-2:https://relay.test/t/3"});
}

// The phone's page, which also reads the code with the camera.
class MoveInByCamera : public MoveIn {
 protected:
  // Hides the base fixture's openPage() and differs from it only in the scan session, which the
  // page then owns and hands out through scanner().
  std::unique_ptr<MoveInModel> openPage() {
    return std::make_unique<MoveInModel>(moves_, ui_, clipboard_, closingPane(home_), identity_,
                                         std::make_unique<QrScanSession>(camera_, clock_));
  }
  // The camera reads from the frame that shows it.
  void nextFrame() {
    // Advancing by 0 keeps the virtual time where it is; the events Qt has queued are then
    // delivered as well.
    clock_.advance(0);
    QCoreApplication::processEvents();
  }
  ScriptedQrScanner camera_;
};

TEST_F(MoveInByCamera, ACodeReadWhileTheCameraShowsClosesItAndIsImportedAsAPastedOne) {
  const auto page = openPage();
  QrScanSession& scanner = *page->scanner();
  // Shown before the page has opened its scanner, so this read must not start an import.
  camera_.show(QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/1"));
  EXPECT_TRUE(moves_.opened.isEmpty()) << "a code read for another page is not taken";

  // Opening turns the camera view on at once, but the camera itself starts running only with the
  // next frame.
  scanner.open();
  EXPECT_TRUE(scanner.cameraOn());
  EXPECT_FALSE(camera_.running);
  nextFrame();
  ASSERT_TRUE(camera_.running);
  camera_.show(QStringLiteral(" \n "));
  EXPECT_TRUE(scanner.cameraOn()) << "an empty read is no code";

  ui_.confirmAnswers = {false};
  // The read closes the scanner, puts the trimmed code in the field and runs the import, all
  // before show() returns.
  camera_.show(QStringLiteral("\n ZVQ-MOVE-2:https://relay.test/t/5 "));
  EXPECT_FALSE(scanner.cameraOn());
  EXPECT_FALSE(camera_.running);
  EXPECT_EQ(page->code(), QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/5"));
  EXPECT_EQ(moves_.opened, QStringList{"ZVQ-MOVE-2:https://relay.test/t/5"});

  scanner.open();
  nextFrame();
  clipboard_.contents = QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/6");
  page->paste();
  EXPECT_FALSE(camera_.running) << "a paste puts the camera away";
  EXPECT_EQ(moves_.opened.back(), QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/6"));
}

// The first case fails as the camera is started, the second only after it has been running. Both
// must end in the same state: failed, with the view still on until it is closed.
TEST_F(MoveInByCamera, ACameraThatDoesNotOpenOrBreaksOffShowsTheFailureUntilClosed) {
  struct Case {
    const char* what;
    bool opens;
    bool breaksOff;
  };
  const Case cases[] = {
      {"no camera", false, false},
      {"the camera breaks off", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    camera_.opens = c.opens;
    const auto page = openPage();
    QrScanSession& scanner = *page->scanner();
    scanner.open();
    nextFrame();
    // At this point only the camera that never opened has failed; the other one breaks off on the
    // next line.
    EXPECT_EQ(scanner.failed(), !c.opens);
    if (c.breaksOff) camera_.breakOff();
    EXPECT_TRUE(scanner.failed());
    EXPECT_TRUE(scanner.cameraOn());
    scanner.close();
    EXPECT_FALSE(scanner.cameraOn());
    EXPECT_FALSE(scanner.failed()) << "the field shows again";
    // Closing has to leave the session usable, so the same one is opened again with a camera that
    // works.
    camera_.opens = true;
    scanner.open();
    nextFrame();
    EXPECT_FALSE(scanner.failed()) << "a camera there again reads";
    EXPECT_TRUE(camera_.running);
  }
}

// Black fills columns 0 to 59 and white 60 to 119, so the only edge lies in the middle, 60 pixels
// or 7.5 sigma from either side.
TEST(BlurredCode, NoHardEdgeIsLeftAndAreasFarFromEdgesKeepTheirLevel) {
  QImage halves(120, 40, QImage::Format_RGB32);
  halves.fill(Qt::white);
  for (int y = 0; y < halves.height(); ++y) {
    for (int x = 0; x < 60; ++x) halves.setPixel(x, y, qRgb(0, 0, 0));
  }
  const QImage blurred = gaussianBlur(halves, 8);
  ASSERT_EQ(blurred.size(), halves.size());
  const auto level = [&](int x) { return qGray(blurred.pixel(x, 20)); };
  // The outermost columns keep their exact level, so the blur must not mix in a foreign colour
  // from beyond the image's border.
  EXPECT_EQ(level(0), 0);
  EXPECT_EQ(level(119), 255);
  // An ideal blur gives about 121 here, half a pixel from the edge; the limits of 60 and 195 leave
  // room for an approximation.
  EXPECT_GT(level(59), 60) << "the dark side brightens towards the edge";
  EXPECT_LT(level(60), 195) << "the light side darkens towards the edge";
  // The levels may only rise from left to right, so the blur adds no bands or ripples of its own.
  for (int x = 1; x < 120; ++x) EXPECT_GE(level(x), level(x - 1)) << x;
  EXPECT_EQ(gaussianBlur(halves, 0).pixel(59, 0), qRgb(0, 0, 0)) << "sigma 0 leaves the code sharp";
}

}  // namespace
}  // namespace velaro::app::testing
