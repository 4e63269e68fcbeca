#pragma once

#include <QString>

#include "platform/speech_recognizer.h"

namespace velaro::host {

// Speech recognition on this machine with PocketSphinx and its installed
// acoustic models, one per language: a model folder holds, for "en-us",
// en-us/ (the acoustic model), en-us.lm.bin and cmudict-en-us.dict. A locale
// is recognised only with a model of its own language: a model of another
// language would turn the speech into words that were never said.
class PocketSphinxRecognizer final : public SpeechRecognizer {
 public:
  // Debian's pocketsphinx-en-us puts its model under this folder.
  static constexpr char kSystemModels[] = "/usr/share/pocketsphinx/model";

  explicit PocketSphinxRecognizer(QString modelFolder = QString::fromLatin1(kSystemModels));

  bool anyInstalled() const override;
  // "en-US" for "en", "en-GB", "en_US" … while its model is installed.
  std::optional<QString> find(const QString& locale) const override;
  // Audio at 16 kHz; each call loads the model anew, so calls on several
  // threads share nothing.
  QString recognize(const QString& recognizer, const PcmBuffer& mono) const override;

 private:
  QString modelFolder_;
};

}  // namespace velaro::host
