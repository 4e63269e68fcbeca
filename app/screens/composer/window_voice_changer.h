#pragma once

#include <memory>

#include "host_channels/host_channels.h"
#include "screens/composer/voice_changer_model.h"
#include "screens/kit/window_ui_host.h"
#include "voice/gst_voice_recorder.h"

namespace velaro::app {

// The voice changer as a dialog of the window's dialog layer.
class WindowVoiceChanger final : public VoiceChangerSheet {
 public:
  WindowVoiceChanger(WindowUiHost& ui, VoiceChangerDevices devices);
  ~WindowVoiceChanger() override;
  // Over the platform's WAV recorder, a player of its own per dialog, the
  // host's encoder and the core's voice effect.
  static std::unique_ptr<WindowVoiceChanger> onPlatform(WindowUiHost& ui, HostChannels& channels, Clock& clock);

  QCoro::Task<std::optional<ChangedVoiceToSend>> open(std::function<QCoro::Task<void>()> stopPlayback) override;

 private:
  struct Platform;

  WindowUiHost& ui_;
  std::unique_ptr<Platform> platform_;
  VoiceChangerDevices devices_;
};

}  // namespace velaro::app
