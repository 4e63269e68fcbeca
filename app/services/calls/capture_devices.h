#pragma once

#include <qcoro/qcorotask.h>

// The machine's capture devices as GStreamer's device monitor lists them.
// The desktop grants no microphone permission of its own: a present
// microphone is one that may be used.
namespace velaro::app::calls {

// Whether a device of the class ("Audio/Source", "Video/Source") is present.
// Probes the hardware; blocking.
bool captureDevicePresent(const char* deviceClass);

// The call media's microphone query: a present microphone, probed off the
// main thread.
QCoro::Task<bool> microphonePresent();

}  // namespace velaro::app::calls
