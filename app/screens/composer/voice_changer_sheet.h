#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "voice/platform_voice_fx.h"

namespace velaro::app {

// A changed voice clip ready to send, with the length to show for it.
struct ChangedVoiceToSend {
  voice::ChangedVoice voice;
  qint64 durationMs = 0;
};

// The voice changer as the composer opens it: record, hear the presets,
// send one. None when it was closed without sending.
class VoiceChangerSheet {
 public:
  virtual ~VoiceChangerSheet() = default;
  // stopPlayback stops the pane's voice playback before the microphone opens.
  virtual QCoro::Task<std::optional<ChangedVoiceToSend>> open(std::function<QCoro::Task<void>()> stopPlayback) = 0;
};

}  // namespace velaro::app
