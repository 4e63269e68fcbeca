#pragma once

#include "preferences/incoming_kind.h"

// The incoming, sent and nudge tones through the host's sound channel. Owned
// by whoever starts the application, used by AppState on the main thread.
namespace velaro::app::media {

class MessageSound {
 public:
  virtual ~MessageSound() = default;
  // Plays the kind's tone (or only vibrates when sound is off and vibrate on).
  virtual void incoming(IncomingKind kind, bool sound, bool vibrate) = 0;
  virtual void sent() = 0;
  virtual void nudged(bool tone, bool vibrate) = 0;
};

}  // namespace velaro::app::media
