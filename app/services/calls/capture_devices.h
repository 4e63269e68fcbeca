#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

typedef struct _GstElement GstElement;

// The machine's capture devices as GStreamer's device monitor lists them,
// and the source elements captures start from. The desktop grants no
// microphone permission of its own: a present microphone is one that may
// be used.
//
// SORVANI_AUDIO_SOURCE and SORVANI_VIDEO_SOURCE name other GStreamer source
// elements to capture from instead (audiotestsrc and videotestsrc on a
// machine without a microphone or camera); a named source counts as present.
namespace velaro::app::calls {

// Whether a device of the class ("Audio/Source", "Video/Source") is present.
// Probes the hardware; blocking.
bool captureDevicePresent(const char* deviceClass);

// The call media's microphone query: a present microphone, probed off the
// main thread.
QCoro::Task<bool> microphonePresent();

// A new source element for a capture of the kind ("audio", "video"), none
// when the machine's element is missing; fails with a clear message when
// the configured element is no source.
GstElement* makeCaptureSource(const QString& kind);

}  // namespace velaro::app::calls
