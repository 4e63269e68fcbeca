/*
 * Asks the host over one named channel and turns any exception into a plain outcome: no
 * permission, or nothing done.
 */
#include "host_channels/camera_permission.h"

namespace velaro::app {

QCoro::Task<bool> cameraAuthorized(HostChannels& channels) {
  try {
    const QVariant answer =
        co_await channels.channel(kCameraChannelName).invokeMethod(QStringLiteral("authorized"), {});
    // The type is tested first because toBool() converts: the number 1 would otherwise pass as a
    // grant.
    co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<void> openAppSettings(HostChannels& channels) {
  try {
    co_await channels.channel(kCameraChannelName).invokeMethod(QStringLiteral("openSettings"), {});
  } catch (...) {
    // Nothing to open on a host without the channel.
  }
}

}  // namespace velaro::app
