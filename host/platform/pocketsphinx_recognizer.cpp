/*
 * Recognises speech offline with PocketSphinx. A locale is first mapped to a recogniser name,
 * provided the model's files are on disk; that name is later handed back with the audio and looked
 * up in the same table. Each recognition builds its own configuration and decoder and feeds the
 * clip in blocks. Failures along the way come back as empty text, just as silence does.
 */
#include "platform/pocketsphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <mutex>

namespace velaro::host {
namespace {

// The models PocketSphinx has for the languages of the app.
struct Model {
  const char* language;    // the locale's primary subtag
  const char* recognizer;  // the name "transcribe" answers with
  const char* folder;      // under the model folder
};
constexpr Model kModels[] = {{"en", "en-US", "en-us"}};

// 128 ms of audio at a time.
constexpr size_t kBlockSamples = 2048;

struct Files {
  QString acoustic, languageModel, dictionary;
};

Files filesOf(const QString& modelFolder, const Model& model) {
  const QDir folder(modelFolder);
  const QString name = QString::fromLatin1(model.folder);
  return {
      folder.filePath(name + QLatin1Char('/') + name),
      folder.filePath(name + QLatin1Char('/') + name + ".lm.bin"),
      folder.filePath(name + QLatin1Char('/') + QStringLiteral("cmudict-") + name + QStringLiteral(".dict"))};
}

// All three parts are needed; the acoustic model is a folder, the other two are looked up by
// existence alone.
bool installed(const Files& files) {
  return QFileInfo(files.acoustic).isDir() && QFileInfo::exists(files.languageModel) &&
         QFileInfo::exists(files.dictionary);
}

// The match is exact, case included. The pointer leads into the constant table, so it stays valid.
const Model* modelNamed(const QString& recognizer) {
  for (const Model& model : kModels) {
    if (recognizer == QLatin1String(model.recognizer)) return &model;
  }
  return nullptr;
}

struct DecoderDeleter {
  void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
struct ConfigDeleter {
  void operator()(cmd_ln_t* config) const { cmd_ln_free_r(config); }
};

}  // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelFolder) : modelFolder_(std::move(modelFolder)) {
  // Its log is one stream for the whole process: off, before any decoder.
  static std::once_flag quiet;
  std::call_once(quiet, [] { err_set_logfp(nullptr); });
}

bool PocketSphinxRecognizer::anyInstalled() const {
  for (const Model& model : kModels) {
    if (installed(filesOf(modelFolder_, model))) return true;
  }
  return false;
}

std::optional<QString> PocketSphinxRecognizer::find(const QString& locale) const {
  // Cuts at the first hyphen, then at the first underscore: "en-GB" and "en_US" both become "en".
  const QString language = locale.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
  for (const Model& model : kModels) {
    if (language == QLatin1String(model.language) && installed(filesOf(modelFolder_, model))) {
      return QString::fromLatin1(model.recognizer);
    }
  }
  return std::nullopt;
}

QString PocketSphinxRecognizer::recognize(const QString& recognizer, const PcmBuffer& mono) const {
  const Model* model = modelNamed(recognizer);
  // Nothing is resampled or mixed down here: audio in another shape gives empty text.
  if (!model || mono.channels != 1 || mono.sampleRate != kSpeechSampleRate) return {};
  const Files files = filesOf(modelFolder_, *model);
  // These byte arrays own the path strings passed as raw pointers below, so they must be named
  // variables that outlive the call.
  const QByteArray acoustic = files.acoustic.toLocal8Bit();
  const QByteArray languageModel = files.languageModel.toLocal8Bit();
  const QByteArray dictionary = files.dictionary.toLocal8Bit();
  const std::unique_ptr<cmd_ln_t, ConfigDeleter> config(
      cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm", languageModel.constData(),
                  "-dict", dictionary.constData(), nullptr));
  if (!config) return {};
  // Declared after the configuration, so the decoder is freed before it.
  const std::unique_ptr<ps_decoder_t, DecoderDeleter> decoder(ps_init(config.get()));
  if (!decoder || ps_start_utt(decoder.get()) < 0) return {};
  // Fed as a microphone would feed it: taken as one block, the clip gets a
  // channel estimate of its own that costs words.
  const auto* samples = reinterpret_cast<const int16*>(mono.samples.constData());
  const auto count = static_cast<size_t>(mono.samples.size() / 2);
  for (size_t done = 0; done < count; done += kBlockSamples) {
    // 5,000 samples go in as 2048, 2048 and 904.
    const size_t block = std::min(kBlockSamples, count - done);
    // The last FALSE says that the block is not the whole utterance, so more may follow.
    if (ps_process_raw(decoder.get(), samples + done, block, FALSE, FALSE) < 0) return {};
  }
  if (ps_end_utt(decoder.get()) < 0) return {};
  const char* text = ps_get_hyp(decoder.get(), nullptr);
  // The decoder owns the text, so it is copied before the decoder goes; null means that no words
  // were found.
  return text ? QString::fromUtf8(text).trimmed() : QString();
}

}  // namespace velaro::host
