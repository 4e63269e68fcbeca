#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <functional>

#include "bindings/messaging_records.h"

// Process-wide hooks of the media services that AppState sets once when it is
// made: how the video thumbnail cache opens a video, and whether the voice
// recorder may start (not during a call). Main thread only.
namespace velaro::app::media {

struct VideoThumbCache {
  // None until set: the cache then makes no thumbnails.
  static inline std::function<QCoro::Task<QByteArray>(MediaInfo)> mediaLoader;
};

struct VoiceRecording {
  static inline std::function<bool()> inCall = [] { return false; };
};

}  // namespace velaro::app::media
