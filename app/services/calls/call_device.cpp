/*
 * Turns the call operations into method calls on the host's call channel. The public methods name
 * the method and pack its arguments into a map, whose keys the host must know by the same
 * spelling. All of them go through invoke(), which waits for the host's answer, drops its value
 * and handles the failures, so the promise that no operation fails rests there.
 */
#include "services/calls/call_device.h"

#include <QVariantMap>

#include "runtime/log.h"

namespace velaro::app::calls {

QCoro::Task<void> PlatformCallDevice::setInCall(bool on, bool proximity, bool minimized) {
  const QVariantMap arguments{{QStringLiteral("on"), on},
                              {QStringLiteral("proximity"), proximity},
                              {QStringLiteral("minimized"), minimized}};
  co_await invoke(QStringLiteral("inCall"), arguments);
}

QCoro::Task<void> PlatformCallDevice::startRinging(bool sound) {
  const QVariantMap arguments{{QStringLiteral("sound"), sound}};
  co_await invoke(QStringLiteral("startRinging"), arguments);
}

QCoro::Task<void> PlatformCallDevice::stopRinging() { co_await invoke(QStringLiteral("stopRinging")); }

QCoro::Task<void> PlatformCallDevice::startRingback() { co_await invoke(QStringLiteral("startRingback")); }

QCoro::Task<void> PlatformCallDevice::stopRingback() { co_await invoke(QStringLiteral("stopRingback")); }

// Takes its parameters by value so that they live in the coroutine's frame: the method's name is
// still needed for the log after the await.
QCoro::Task<void> PlatformCallDevice::invoke(QString method, QVariant arguments) {
  try {
    QCoro::Task<QVariant> invoking = channels_.channel(kCallDeviceChannel).invokeMethod(method, std::move(arguments));
    co_await std::move(invoking);
  } catch (const MissingChannelImplementation&) {
    // A platform without the channel has no ring or keep-awake to give.
  } catch (...) {
    relayLog(QStringLiteral("call device ") + method + QStringLiteral(" failed: ") +
             logType(std::current_exception()));
  }
}

}  // namespace velaro::app::calls
