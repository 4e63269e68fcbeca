#pragma once

#include <functional>

// Process-wide hook of the voice recorder that AppState sets once when it is
// made: whether the user is in a call (no recording then). Main thread only.
namespace velaro::app::media {

struct VoiceRecording {
  static inline std::function<bool()> inCall = [] { return false; };
};

}  // namespace velaro::app::media
