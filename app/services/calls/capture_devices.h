#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

typedef struct _GstElement GstElement;

// The machine's capture devices as GStreamer's device monitor lists them,
// and the source elements captures start from. The desktop grants no
// microphone permission of its own: whether a microphone is there, and
// starts, is for the capture to find out.
//
// SORVANI_AUDIO_SOURCE and SORVANI_VIDEO_SOURCE name other GStreamer source
// elements to capture from instead (audiotestsrc and videotestsrc on a
// machine without a microphone or camera); a named source counts as present.
namespace velaro::app::calls {

// Whether a device of the class ("Audio/Source", "Video/Source") is present.
// Probes the hardware; blocking.
bool captureDevicePresent(const char* deviceClass);

// The desktop's microphone permission: always granted.
QCoro::Task<bool> desktopMicPermission();

// A new source element for a capture of the kind ("audio", "video"): the
// one the machine's device makes (its default one where it names one), none
// when there is no device; fails with a clear message when the configured
// element is no source.
GstElement* makeCaptureSource(const QString& kind);

}  // namespace velaro::app::calls
