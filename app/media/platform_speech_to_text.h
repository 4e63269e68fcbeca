#pragma once

#include <optional>

#include "host_channels/host_channels.h"
#include "media/speech_to_text.h"

// Speech-to-text through the host's recogniser on the channel "sorvani/stt".
// Whether the host has one is asked once per process. Main thread only; the
// channels outlive it.
namespace velaro::app::media {

class PlatformSpeechToText final : public SpeechToText {
 public:
  explicit PlatformSpeechToText(HostChannels& channels) : channels_(channels) {}

  // False, and remembered, where the host has no channel or reports a
  // platform failure.
  QCoro::Task<bool> supported() override;
  // SpeechError of the kind the host names; unsupported without a channel.
  QCoro::Task<QString> transcribe(QString path, QString locale) override;

  // The kind a host's failure code names exactly; failed for any other.
  static SpeechError::Kind kindOfCode(const QString& code);

 private:
  HostChannels& channels_;
  std::optional<bool> supported_;
};

}  // namespace velaro::app::media
