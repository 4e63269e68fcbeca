#pragma once

#include <qcoro/qcorotask.h>

#include "host_channels/host_channels.h"

// The camera permission as the host reports it on "sorvani/camera". A host
// without the channel (the desktop's) reports no permission.
namespace velaro::app {

inline const QString kCameraChannelName = QStringLiteral("sorvani/camera");

// True only when the host answers "authorized" with true.
QCoro::Task<bool> cameraAuthorized(HostChannels& channels);
// Opens the system's settings for the app; any failure is ignored.
QCoro::Task<void> openAppSettings(HostChannels& channels);

}  // namespace velaro::app
