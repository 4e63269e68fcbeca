/*
 * Does the worker's side of a transcription, reporting through the job instead of throwing for a
 * missing recording or language. The decoded audio is reduced to mono in place before it is
 * recognised.
 */
#include "channels/transcribe_job.h"

#include <QtEndian>

#include "platform/speech_audio.h"

namespace velaro::host {

void mixDownToMono(PcmBuffer& pcm) {
  // This also keeps a channel count of zero away from the divisions below.
  if (pcm.channels <= 1) return;
  const qsizetype samples = pcm.samples.size() / 2;
  // Ten bytes of stereo are five samples, hence two frames; the fifth sample is dropped.
  const qsizetype frames = samples / pcm.channels;
  QByteArray mono(frames * 2, Qt::Uninitialized);
  const char* in = pcm.samples.constData();
  for (qsizetype frame = 0; frame < frames; ++frame) {
    qint32 sum = 0;
    for (quint32 channel = 0; channel < pcm.channels; ++channel) {
      sum += qFromLittleEndian<qint16>(in + (frame * pcm.channels + channel) * 2);
    }
    // The signed cast matters: dividing by the unsigned count would turn a negative sum into a
    // huge number. Samples -3 and 0 give -1.
    qToLittleEndian<qint16>(static_cast<qint16>(sum / static_cast<qint32>(pcm.channels)), mono.data() + frame * 2);
  }
  pcm.samples = mono;
  pcm.channels = 1;
}

void runTranscribeJob(TranscribeJob& job, const SpeechRecognizer& recognizer) {
  auto pcm = decodeSpeechAudio(job.path);
  if (!pcm) {
    job.error = QStringLiteral("failed");
    return;
  }
  mixDownToMono(*pcm);
  const auto found = recognizer.find(job.locale);
  if (!found) {
    job.error = QStringLiteral("language");
    return;
  }
  job.text = recognizer.recognize(*found, *pcm);
  job.error.clear();
}

}  // namespace velaro::host
