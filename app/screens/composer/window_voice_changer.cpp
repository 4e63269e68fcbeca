/*
 * Runs the voice changer dialog and returns the changed voice, or nothing when it was left.
 * onPlatform builds the real devices, and open gives them to a new model for each showing.
 */
#include "screens/composer/window_voice_changer.h"

#include "bindings/voice_fx.h"
#include "voice/platform_voice_fx.h"
#include "voice/plugin_voice_player.h"

namespace velaro::app {

struct WindowVoiceChanger::Platform {
  Platform(HostChannels& channels, Clock& clock) : recorder(true, clock), fx(channels, clock) {}
  voice::GstVoiceRecorder recorder;
  voice::PlatformVoiceFx fx;
};

namespace {

// The arguments are a local of the coroutine, so they stay alive until the effect has finished.
QCoro::Task<QByteArray> coreVoiceChange(QByteArray wav, QString preset) {
  const AppArgs<wire::api::VoiceChange> args{.wav = std::move(wav), .preset = std::move(preset)};
  QByteArray changed = co_await voiceChange(args);
  co_return changed;
}

}  // namespace

WindowVoiceChanger::WindowVoiceChanger(WindowUiHost& ui, VoiceChangerDevices devices)
    : ui_(ui), devices_(std::move(devices)) {}

// Defined here because the header only declares Platform, and unique_ptr needs the whole type to
// delete it.
WindowVoiceChanger::~WindowVoiceChanger() = default;

std::unique_ptr<WindowVoiceChanger> WindowVoiceChanger::onPlatform(WindowUiHost& ui, HostChannels& channels,
                                                                     Clock& clock) {
  auto platform = std::make_unique<Platform>(channels, clock);
  VoiceChangerDevices devices{
      .recorder = platform->recorder,
      .newPlayer = [&clock]() -> std::unique_ptr<voice::VoicePlayer> {
        return std::make_unique<voice::PluginVoicePlayer>(clock);
      },
      .fx = platform->fx,
      .effect = coreVoiceChange,
      .clock = clock,
      .folder = {}};
  auto changer = std::make_unique<WindowVoiceChanger>(ui, std::move(devices));
  // The changer keeps the platform for as long as its devices; platform_ is declared before
  // devices_, so it is destroyed after them.
  changer->platform_ = std::move(platform);
  return changer;
}

QCoro::Task<std::optional<ChangedVoiceToSend>> WindowVoiceChanger::open(std::function<QCoro::Task<void>()> stopPlayback) {
  auto* sheet = new VoiceChangerModel(devices_, std::move(stopPlayback), ui_, &ui_);
  const std::optional<QVariant> result = co_await ui_.show(sheet);
  if (!result) co_return std::nullopt;
  co_return VoiceChangerModel::changedOf(*result);
}

}  // namespace velaro::app
