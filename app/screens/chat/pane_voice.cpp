/*
 * Wires one pane's clock, clip player and recorder together and lends them to its composer. The
 * composer gets a callback for stopping the clip, not the playback itself.
 */
#include "screens/chat/pane_voice.h"

#include "voice/plugin_voice_player.h"
#include "voice/voice_files.h"

namespace velaro::app {

PaneVoice::PaneVoice(Clock& clock, HostChannels& channels)
    : clock_(clock),
      playback_(
          clock_, [&clock] { return std::make_unique<voice::PluginVoicePlayer>(clock); },
          [&channels] { return voice::mediaVolumeIsZero(channels); }),
      recorder_(false, clock_) {}

void PaneVoice::setUpComposer(ComposerModel& composer, const PaneServices& services, const AccountPtr& account,
                              const QString& draftKey, DropAreaModel& dropArea) {
  // The callback captures this, so the PaneVoice must still exist whenever the composer calls it.
  composer.useVoice({.recorder = recorder_, .clock = clock_, .stopPlayback = [this] { return stopPlayback(); }});
  composer.useClock(clock_);
  composer.keepDraft(services.state, clock_, account, draftKey);
  if (services.devices) composer.useDevices(*services.devices);
  composer.attachTo(&dropArea);
}

QCoro::Task<void> PaneVoice::stopPlayback() {
  // QCoro tasks start at once, so the stop has run by the time the caller holds the task.
  playback_.stop();
  co_return;
}

}  // namespace velaro::app
