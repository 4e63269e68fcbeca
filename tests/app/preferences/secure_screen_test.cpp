/*
 * Checks when the window's capture protection is switched on and off through the host. Protection
 * is wanted while at least one screen has asked through protect() or the stored always setting is
 * on, and the host is called when that combined answer changes. Each protect(true) needs its own
 * protect(false), because the requests are counted. The fake host keeps every value it was sent,
 * so the tests can compare exact sequences of calls.
 */
#include "preferences/secure_screen.h"

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include <QTemporaryDir>
#include <memory>

#include "app/preferences/preference_files.h"
#include "preferences/change_counter.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::readFile;

// A host whose "sorvani/secure" channel records every call and answers as told.
class RecordingHost final : public HostChannels, public HostChannel {
 public:
  // SecureScreen absorbs missing and platformError, while otherFailure plays a programming error
  // that must pass through.
  enum class Answer { ok, missing, platformError, otherFailure };

  // One object is both the set of channels and the channel itself, so a lookup leads back here.
  HostChannel& channel(const QString& name) override {
    EXPECT_EQ(name, "sorvani/secure");
    return *this;
  }
  // The parameters are taken by value because the coroutine may suspend at the gate and use method
  // afterwards.
  QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override {
    EXPECT_EQ(method, "setSecure");
    // Recorded before the gate and before a throw, so waiting and failed calls are counted as
    // well.
    sent.push_back(argument.toBool());
    if (gate) co_await qCoro(gate.get(), &ChangeCounter::changed);
    switch (answer) {
      case Answer::ok:
        break;
      case Answer::missing:
        throw MissingChannelImplementation("sorvani/secure", method);
      case Answer::platformError:
        throw HostPlatformError("capture protection failed");
      case Answer::otherFailure:
        throw std::logic_error("bad argument");
    }
    co_return QVariant();
  }

  std::vector<bool> sent;
  Answer answer = Answer::ok;
  // While set, calls wait until it is bumped.
  std::unique_ptr<ChangeCounter> gate;
};

// The member order matters: folder is built from dir, and screen from folder and host.
class SecureScreenTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  PreferenceFolder folder{dir.path()};
  RecordingHost host;
  SecureScreen screen{folder, host};
};

TEST_F(SecureScreenTest, ProtectsWhileAnyScreenAsks) {
  // Two screens ask and one leaves, so the count goes 1, 2, 1 and the host hears just the first
  // change.
  await(screen.protect(true));
  await(screen.protect(true));
  await(screen.protect(false));
  EXPECT_EQ(host.sent, std::vector<bool>{true});
  await(screen.protect(false));
  EXPECT_EQ(host.sent, (std::vector<bool>{true, false}));
  // Leaving when no screen asked keeps the count at zero and sends nothing.
  await(screen.protect(false));
  EXPECT_EQ(screen.protectCount(), 0);
  EXPECT_EQ(host.sent, (std::vector<bool>{true, false}));
  await(screen.protect(true));
  EXPECT_EQ(host.sent, (std::vector<bool>{true, false, true}));
}

TEST_F(SecureScreenTest, TheAlwaysSettingCombinesWithTheScreensThatAsk) {
  await(screen.protect(true));  // a burn-after-reading message is open
  // Protection is already on for the open screen, so the setting is saved without another call.
  await(screen.setAlways(true));
  EXPECT_EQ(host.sent, std::vector<bool>{true});
  EXPECT_EQ(readFile(dir.filePath("prevent_screenshot")), "1");
  await(screen.setAlways(false));
  EXPECT_EQ(readFile(dir.filePath("prevent_screenshot")), "(missing)");
  // The screen still asks, so turning the setting off does not lift the protection.
  EXPECT_EQ(host.sent, std::vector<bool>{true});
  await(screen.protect(false));
  EXPECT_EQ(host.sent, (std::vector<bool>{true, false}));
  // One for each setAlways() call; protect() does not count as a change.
  EXPECT_EQ(screen.changed().value(), 2);
}

TEST_F(SecureScreenTest, LoadsTheSettingAndAppliesIt) {
  await(screen.load());
  EXPECT_TRUE(host.sent.empty());  // the window starts unprotected

  // The file's presence is the setting, whatever it contains.
  velaro::testing::writeFile(dir.filePath("prevent_screenshot"), "anything");
  SecureScreen nextStart(folder, host);
  await(nextStart.load());
  EXPECT_TRUE(nextStart.always());
  EXPECT_EQ(host.sent, std::vector<bool>{true});
}

TEST_F(SecureScreenTest, AHostWithoutProtectionOrAPlatformErrorIsIgnoredAndNotRetried) {
  for (auto answer : {RecordingHost::Answer::missing, RecordingHost::Answer::platformError}) {
    host.answer = answer;
    // Needed in the second round, because the last protect(false) of the first one also reaches
    // the host.
    host.sent.clear();
    await(screen.protect(true));
    // The state counts as applied in spite of the error, which is why the second protect(true)
    // does not call again.
    EXPECT_TRUE(screen.applied());
    await(screen.protect(true));
    await(screen.protect(false));
    EXPECT_EQ(host.sent, std::vector<bool>{true});
    await(screen.protect(false));
  }
  NoHostChannels noHost;
  SecureScreen withoutHost(folder, noHost);
  await(withoutHost.setAlways(true));
  EXPECT_TRUE(withoutHost.applied());
}

TEST_F(SecureScreenTest, APlatformThatCannotProtectIsNotedUntilProtectionIsOffOrWorks) {
  host.answer = RecordingHost::Answer::platformError;
  await(screen.setAlways(true));
  EXPECT_TRUE(screen.refused());
  EXPECT_EQ(screen.changed().value(), 2) << "the setting, then the refusal";
  // The host still fails here, but a failed switch to off clears the refusal all the same.
  await(screen.setAlways(false));
  EXPECT_FALSE(screen.refused()) << "turning it off is no refusal";

  await(screen.setAlways(true));
  host.answer = RecordingHost::Answer::ok;
  await(screen.protect(false));  // nothing changes: no call, the refusal stays
  EXPECT_TRUE(screen.refused());
  // Off and on again is a real change, so the host is asked anew and its success clears the
  // refusal.
  await(screen.setAlways(false));
  await(screen.setAlways(true));
  EXPECT_FALSE(screen.refused());

  host.answer = RecordingHost::Answer::missing;
  // A missing channel is no refusal; that is kept for a platform that has the call and fails it.
  SecureScreen withoutProtection(folder, host);
  await(withoutProtection.protect(true));
  EXPECT_FALSE(withoutProtection.refused());
}

TEST_F(SecureScreenTest, OtherFailuresReachTheCaller) {
  host.answer = RecordingHost::Answer::otherFailure;
  EXPECT_THROW(await(screen.protect(true)), std::logic_error);
}

TEST_F(SecureScreenTest, OverlappingAppliesSendEachChangeOnce) {
  // The gate holds the first call open, so the second request arrives while the first is
  // unanswered.
  host.gate = std::make_unique<ChangeCounter>();
  // A QCoro task starts at once and runs to its first wait, so the call is sent here, before any
  // await.
  QCoro::Task<void> first = screen.protect(true);
  QCoro::Task<void> second = screen.setAlways(true);
  EXPECT_EQ(host.sent, std::vector<bool>{true});
  // The bump has to come before the awaits, since the first task cannot finish until the gate
  // changes.
  host.gate->bump();
  await(std::move(first));
  await(std::move(second));
  EXPECT_EQ(host.sent, std::vector<bool>{true});
}

}  // namespace
}  // namespace velaro::app
