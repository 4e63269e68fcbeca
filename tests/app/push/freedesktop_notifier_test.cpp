/*
 * Runs the notifier against a fake notification service on a private D-Bus session bus, so real
 * messages and signals are exchanged without touching the user's desktop. Service and notifier use
 * separate connections, as two processes would. The tests drive the push functions, then look at
 * what the service recorded. The bus is shared by the suite, while each test has its own service
 * object and notifier; SetUp puts the service on the bus and TearDown takes it off.
 */
#include "push/freedesktop_notifier.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "push/push_fakes.h"
#include "runtime/virtual_clock.h"
#include "support/log_capture.h"
#include "support/qt_await.h"
#include "support/session_bus/private_session_bus.h"

namespace velaro::app {
namespace {

using velaro::testing::await;

struct ShownNotification {
  uint id = 0;
  uint replaces = 0;
  QString summary;
  QString body;
  int urgency = -1;
  int timeout = 0;
};

// The desktop's notification service as far as pushes use it.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public slots:
  // Qt derives the D-Bus signature from the slot's name and parameter types, so these must match
  // the interface even where a value is unused.
  uint Notify(const QString& /*app*/, uint replaces, const QString& /*icon*/, const QString& summary,
              const QString& body, const QStringList& /*actions*/, const QVariantMap& hints, int timeout) {
    // A replacing call keeps the old id. Otherwise ids count up from 1, which leaves 0 free to
    // mean that nothing is replaced.
    const uint id = replaces != 0 ? replaces : ++lastId;
    // A call without an urgency hint is stored as 0, which is what an invalid QVariant converts
    // to.
    shown.push_back({id, replaces, summary, body, hints.value(QStringLiteral("urgency")).toInt(), timeout});
    open.insert(id);
    return id;
  }
  void CloseNotification(uint id) {
    closed.push_back(id);
    open.remove(id);
    // Reason 3 is the specification's code for a notification closed by a call to
    // CloseNotification.
    emit NotificationClosed(id, 3);
  }

 signals:
  void NotificationClosed(uint id, uint reason);

 public:
  // The history of Notify calls; closing a notification takes its id out of open but leaves its
  // entry here.
  QList<ShownNotification> shown;
  QList<uint> closed;
  QSet<uint> open;
  uint lastId = 0;
};

class FreedesktopNotifierTest : public ::testing::Test {
 protected:
  // The bus has to exist before the first fixture is constructed, because the connection members
  // need its address.
  static void SetUpTestSuite() { bus = new velaro::testing::PrivateSessionBus; }
  static void TearDownTestSuite() {
    // Named connections outlive the fixtures, so they are closed by name before the bus goes away.
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("notifier-service"));
    delete bus;
  }

  void SetUp() override {
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    // The name comes after the object, so a client that sees the name finds the object ready.
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));
  }
  void TearDown() override {
    serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  }

  static velaro::testing::PrivateSessionBus* bus;
  // Later tests that ask for the same name get the connection that is already open.
  QDBusConnection clientBus = QDBusConnection::connectToBus(QString::fromUtf8(bus->address()), QStringLiteral("notifier-client"));
  QDBusConnection serviceBus =
      QDBusConnection::connectToBus(QString::fromUtf8(bus->address()), QStringLiteral("notifier-service"));
  FakeNotificationService service;
  FreedesktopNotifier notifier{clientBus};
  VirtualClock clock;
};

velaro::testing::PrivateSessionBus* FreedesktopNotifierTest::bus = nullptr;

TEST_F(FreedesktopNotifierTest, IncomingCallThenItsEnd) {
  // The push is 5 seconds old and must still be shown as a ringing call.
  const PushPayload call{PushType::video, clock.nowMs() - 5'000};
  await(showPushNotification(notifier, call, clock));
  ASSERT_EQ(service.shown.size(), 1);
  EXPECT_EQ(service.shown[0].summary, QStringLiteral("来电"));
  EXPECT_EQ(service.shown[0].body, QStringLiteral("视频来电"));
  // Urgency 2 is critical and a timeout of 0 means no expiry, so the call stays until something
  // closes it.
  EXPECT_EQ(service.shown[0].urgency, 2);
  EXPECT_EQ(service.shown[0].timeout, 0);

  // Ending the call closes its notification by id and posts a separate missed-call notice of
  // normal urgency.
  await(showCallEnded(notifier));
  EXPECT_EQ(service.closed, QList<uint>{service.shown[0].id});
  ASSERT_EQ(service.shown.size(), 2);
  EXPECT_EQ(service.shown[1].body, QStringLiteral("未接来电"));
  EXPECT_EQ(service.shown[1].urgency, 1);

  // No call is showing any more, so a second end adds no notice.
  await(showCallEnded(notifier));
  EXPECT_EQ(service.shown.size(), 2);
}

TEST_F(FreedesktopNotifierTest, ClearingClosesWhatPushesShowed) {
  await(onBackgroundPush(notifier, {{"kind", "msg"}, {"ts", "1"}}, false, clock));
  await(onBackgroundPush(notifier, {{"kind", "voice"}, {"ts", QString::number(clock.nowMs())}}, false, clock));
  // The same message with the flag set to true is not shown, which leaves two.
  await(onBackgroundPush(notifier, {{"kind", "msg"}, {"ts", "1"}}, true, clock));
  ASSERT_EQ(service.shown.size(), 2);
  EXPECT_EQ(service.shown[0].summary, QStringLiteral("新消息"));
  await(clearPushNotifications(notifier));
  EXPECT_TRUE(service.open.isEmpty());
  // False because clearing also made the notifier forget the ringing call.
  EXPECT_FALSE(await(notifier.cancelIncomingCall()));
}

TEST_F(FreedesktopNotifierTest, ACallClosedOnTheDesktopIsNoLongerShowing) {
  await(showPushNotification(notifier, PushPayload{PushType::voice, clock.nowMs()}, clock));
  // Called on the service directly, as if the desktop had closed it, so the notifier can learn of
  // it only from the signal.
  service.CloseNotification(service.shown[0].id);
  // The notifier is a parameter and not a capture, so the coroutine does not depend on the lambda
  // object staying alive.
  const bool seen = await([](FreedesktopNotifier& n) -> QCoro::Task<bool> {
    // The closing signal travels over the bus; a round trip lets it arrive.
    co_await n.show(PushNotice{QStringLiteral("t"), QStringLiteral("x"), false});
    co_return co_await n.cancelIncomingCall();
  }(notifier));
  EXPECT_FALSE(seen);
}

TEST_F(FreedesktopNotifierTest, NoServiceShowsNothingAndFailsNothing) {
  // Takes the service off the bus by hand; SetUp() at the end puts it back for the fixture's own
  // TearDown.
  TearDown();
  velaro::testing::LogCapture log;
  await(showPushNotification(notifier, std::nullopt, clock));
  // The failure is logged once and does not reach the caller.
  EXPECT_EQ(log.lines().filter(QStringLiteral("[relay] notification failed: ")).size(), 1);
  EXPECT_FALSE(await(notifier.cancelIncomingCall()));
  SetUp();
}

}  // namespace
}  // namespace velaro::app

#include "freedesktop_notifier_test.moc"
