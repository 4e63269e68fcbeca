/*
 * Keeps the screen and the machine awake through two independent D-Bus inhibitions. The screen
 * saver on the session bus returns a cookie that must be given back, while logind on the system
 * bus returns a descriptor that is simply closed. Both requests are asynchronous, so their reply
 * handlers check held_ in case release() came first. A missing bus or an error reply silently
 * leaves out that one inhibition.
 */
#include "platform/keep_awake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace velaro::host {
namespace {

const QString kAppName = QStringLiteral("Sorvani Chat");
const QString kReason = QStringLiteral("a call is running");

QDBusMessage screenSaverCall(const QString& method) {
  return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                        QStringLiteral("/org/freedesktop/ScreenSaver"),
                                        QStringLiteral("org.freedesktop.ScreenSaver"), method);
}

}  // namespace

DBusKeepAwake::~DBusKeepAwake() { release(); }

void DBusKeepAwake::hold() {
  // Holds do not nest: after two calls to hold(), one release() ends both.
  if (held_) return;
  // Set before the requests go out, because the reply handlers read it.
  held_ = true;
  inhibitScreenSaver();
  inhibitSleep();
}

void DBusKeepAwake::release() {
  if (!held_) return;
  held_ = false;
  // Empty while the reply is still pending or after it failed; a late reply is undone by its own
  // handler.
  if (screenSaverCookie_) {
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << *screenSaverCookie_;
    // Sends without waiting for an answer, so neither release() nor the destructor stalls on the
    // bus.
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
    screenSaverCookie_.reset();
  }
  // Closing the descriptor ends logind's lock.
  sleepLock_ = QDBusUnixFileDescriptor();
}

void DBusKeepAwake::inhibitScreenSaver() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
  call << kAppName << kReason;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  // Having this as context drops the connection when the object is destroyed, so the handler
  // cannot run on a dead object.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) return;
    if (held_) {
      screenSaverCookie_ = reply.value();
      return;
    }
    // Released while the answer was on its way.
    QDBusMessage undo = screenSaverCall(QStringLiteral("UnInhibit"));
    // This cookie was not stored, so release() could not have returned it.
    undo << reply.value();
    QDBusConnection::sessionBus().call(undo, QDBus::NoBlock);
  });
}

void DBusKeepAwake::inhibitSleep() {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  // Covers both the automatic idle action and sleep; "block" forbids them for as long as the lock
  // is held, where "delay" would only postpone them.
  call << QStringLiteral("idle:sleep") << kAppName << kReason << QStringLiteral("block");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
    // If released meanwhile, the descriptor is not kept and closes with the reply and its watcher,
    // so no undo call is needed.
    if (!reply.isError() && held_) sleepLock_ = reply.value();
  });
}

}  // namespace velaro::host
