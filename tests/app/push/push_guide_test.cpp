/*
 * Checks when the user is asked to turn on notifications and, after that, full-screen calls. The
 * guide reads the permissions, compares the virtual clock with a time kept in a file, and asks
 * through a scripted UI that records each question. The coroutines are driven on that same clock,
 * so a week can pass without waiting.
 */
#include "push/push_guide.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "drive.h"
#include "screens/scripted_ui_host.h"
#include "support/log_capture.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Each permission has three states: on, off, or unknown while the optional is empty. Opening a
// settings page is just counted.
class ScriptedPermission final : public NotificationPermission {
 public:
  QCoro::Task<std::optional<bool>> enabled() override { co_return notifications; }
  QCoro::Task<std::optional<bool>> fullScreenAllowed() override { co_return fullScreen; }
  QCoro::Task<void> openSettings() override {
    ++openedSettings;
    co_return;
  }
  QCoro::Task<void> openFullScreenSettings() override {
    ++openedFullScreen;
    co_return;
  }
  std::optional<bool> notifications;
  std::optional<bool> fullScreen;
  int openedSettings = 0;
  int openedFullScreen = 0;
};

class MissingPushChannel final : public HostChannels {
 public:
  HostChannel& channel(const QString& name) override { return none.channel(name); }
  NoHostChannels none;
};

class PushGuideTest : public ::testing::Test {
 protected:
  void check(bool force, bool firstTime = false) {
    // The empty function leaves out the test of whether the screen is still there;
    // GoneScreensAreNotPrompted passes a real one.
    testing::drive(guide.check(ui, {}, force, firstTime), clock);
  }

  QTemporaryDir folder;
  // The order matters: the store needs the folder's path, and the guide is built from permission,
  // store and clock.
  FilePushGuideStore store{folder.path()};
  VirtualClock clock;
  ScriptedPermission permission;
  PushGuide guide{permission, store, clock};
  testing::ScriptedUiHost ui;
};

TEST_F(PushGuideTest, FirstStartOnlyRecordsTheTime) {
  permission.notifications = false;
  EXPECT_TRUE(guide.firstAsk());
  // Notifications are off, yet a first start saves the current time and asks nothing, so the first
  // week begins here.
  check(false, true);
  EXPECT_FALSE(guide.firstAsk());
  EXPECT_EQ(store.last(), clock.nowMs());
  EXPECT_TRUE(ui.confirms.isEmpty());
}

TEST_F(PushGuideTest, PromptsAtMostWeeklyUnlessForced) {
  permission.notifications = false;
  check(false, true);
  // The answers are used in order: yes opens the settings, no declines the forced prompt, and the
  // last yes opens the full-screen settings.
  ui.confirmAnswers = {true, false, true};
  // A week is 7 × 86,400,000 = 604,800,000 ms. This stops one second short, and the next advance
  // reaches it exactly, which is enough to ask.
  clock.advance(604'799'000);
  check(false);
  EXPECT_TRUE(ui.confirms.isEmpty());
  clock.advance(1'000);
  check(false);
  ASSERT_EQ(ui.confirms.size(), 1);
  EXPECT_EQ(ui.confirms.front().title, QStringLiteral("开启通知"));
  EXPECT_EQ(ui.confirms.front().confirmLabel, QStringLiteral("去设置"));
  EXPECT_EQ(permission.openedSettings, 1);
  // Asking restarted the week, so an immediate second check stays silent.
  check(false);
  EXPECT_EQ(ui.confirms.size(), 1);
  // Forcing skips the wait, but the answer is no, so the settings are not opened again.
  check(true);
  EXPECT_EQ(ui.confirms.size(), 2);
  EXPECT_EQ(permission.openedSettings, 1);

  permission.notifications = true;
  // The full-screen question comes up once notifications are on.
  permission.fullScreen = false;
  check(true);
  ASSERT_EQ(ui.confirms.size(), 3);
  EXPECT_EQ(ui.confirms.back().title, QStringLiteral("开启全屏来电"));
  EXPECT_EQ(permission.openedFullScreen, 1);
}

TEST_F(PushGuideTest, UnknownPermissionsNeverPrompt) {
  MissingPushChannel channels;
  ChannelNotificationPermission fromHost(channels);
  PushGuide desktop(fromHost, store, clock);
  velaro::testing::LogCapture log;
  // The first start is recorded even though the permissions cannot be read.
  testing::drive(desktop.check(ui, {}, false, true), clock);
  EXPECT_TRUE(store.last());
  testing::drive(desktop.check(ui, {}, true), clock);
  // Well over a week, so the interval cannot explain the silence. The LL matters: 2,592,000,000
  // does not fit in a 32-bit int.
  clock.advance(30LL * 86'400'000);
  testing::drive(desktop.check(ui, {}, false), clock);
  EXPECT_TRUE(ui.confirms.isEmpty());
  EXPECT_TRUE(log.lines().contains(
      QStringLiteral("[relay] notifications enabled check failed: MissingChannelImplementation")));
}

TEST_F(PushGuideTest, GoneScreensAreNotPrompted) {
  permission.notifications = false;
  // Notifications are off and the check is forced, so only the callback's false can hold back the
  // prompt.
  testing::drive(guide.check(ui, [] { return false; }, true), clock);
  EXPECT_TRUE(ui.confirms.isEmpty());
}

TEST(FilePushGuideStoreTest, UnreadableTimesAreNone) {
  QTemporaryDir folder;
  FilePushGuideStore store(folder.path());
  EXPECT_FALSE(store.last());
  // White space around the number is trimmed; a word and an empty file both read as no time.
  for (const auto& [content, last] : {std::pair<QByteArray, std::optional<qint64>>{" 12345\n", 12345}, {"soon", {}}, {"", {}}}) {
    QFile file(folder.filePath(QStringLiteral("push_guide")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the content, so the store sees it when it opens the file itself.
    file.close();
    EXPECT_EQ(store.last(), last) << content.toStdString();
  }
  // The folder does not exist, so the save is dropped without an exception and there is still no
  // time to read.
  FilePushGuideStore nowhere(folder.filePath(QStringLiteral("missing/folder")));
  nowhere.save(5);
  EXPECT_FALSE(nowhere.last());
}

}  // namespace
}  // namespace velaro::app
