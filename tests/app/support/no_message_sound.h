#pragma once

#include "media/message_sound.h"

namespace velaro::app::media {

// Silent, for states whose tones no test listens to.
class NoMessageSound final : public MessageSound {
 public:
  void incoming(IncomingKind, bool, bool) override {}
  void sent() override {}
  void nudged(bool, bool) override {}
};

}  // namespace velaro::app::media
