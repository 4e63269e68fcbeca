#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "bindings/core_exceptions.h"

// The host's speech-to-text channel as AppState uses it. Main thread only.
namespace velaro::app::media {

class SpeechError : public BindingsFailure {
 public:
  enum class Kind { unsupported, denied, language, noSpeech, failed };
  explicit SpeechError(Kind kind);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

class SpeechToText {
 public:
  virtual ~SpeechToText() = default;
  virtual QCoro::Task<bool> supported() = 0;
  // The transcript of the audio file.
  virtual QCoro::Task<QString> transcribe(QString path, QString locale) = 0;
};

// Until the channel client exists: no recogniser.
class NoSpeechToText final : public SpeechToText {
 public:
  QCoro::Task<bool> supported() override;
  QCoro::Task<QString> transcribe(QString path, QString locale) override;
};

}  // namespace velaro::app::media
