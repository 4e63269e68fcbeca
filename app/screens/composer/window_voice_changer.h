#pragma once

#include <memory>

#include "desktop/composer/voice_changer_model.h"
#include "desktop/desktop_ui_host.h"
#include "host_channels/host_channels.h"
#include "voice/plugin_voice_recorder.h"

namespace velaro::app {

// The voice changer as a dialog of the window's dialog layer.
class DesktopVoiceChanger final : public VoiceChangerSheet {
 public:
  DesktopVoiceChanger(DesktopUiHost& ui, VoiceChangerDevices devices);
  ~DesktopVoiceChanger() override;
  // Over the platform's WAV recorder, a player of its own per dialog, the
  // host's encoder and the core's voice effect.
  static std::unique_ptr<DesktopVoiceChanger> onPlatform(DesktopUiHost& ui, HostChannels& channels, Clock& clock);

  QCoro::Task<std::optional<ChangedVoiceToSend>> open(std::function<QCoro::Task<void>()> stopPlayback) override;

 private:
  struct Platform;

  DesktopUiHost& ui_;
  std::unique_ptr<Platform> platform_;
  VoiceChangerDevices devices_;
};

}  // namespace velaro::app
