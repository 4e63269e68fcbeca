#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace velaro::host {

// The sample rate the recognisers take.
inline constexpr quint32 kSpeechSampleRate = 16000;

// Decoded audio: signed 16-bit little-endian samples, interleaved by channel.
struct PcmBuffer {
  QByteArray samples;
  quint32 sampleRate = 0;
  quint32 channels = 0;
};

// The machine's speech recognisers. Called from worker threads, so
// implementations keep no mutable state.
class SpeechRecognizer {
 public:
  virtual ~SpeechRecognizer() = default;
  // Whether any recogniser is installed.
  virtual bool anyInstalled() const = 0;
  // The recogniser for a locale ("zh-CN", "en"), else none.
  virtual std::optional<QString> find(const QString& locale) const = 0;
  // The text recognised in mono audio at kSpeechSampleRate (empty when
  // nothing was said).
  virtual QString recognize(const QString& recognizer, const PcmBuffer& mono) const = 0;
};

}  // namespace velaro::host
