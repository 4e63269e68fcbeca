#pragma once

#include <QString>

#include "platform/speech_recognizer.h"

namespace velaro::host {

// One "transcribe" call: made on the main thread, filled by its worker,
// answered on the main thread.
struct TranscribeJob {
  QString path;
  QString locale;
  QString text;
  // Empty on success, else the error code ("failed", "language").
  QString error;
};

// Mixes the channels of each frame into one sample: their sum divided by the
// channel count, truncated toward zero; a trailing partial frame is dropped.
void mixDownToMono(PcmBuffer& pcm);

// The worker's part of a job: decode, mix down, find a recogniser, recognise.
void runTranscribeJob(TranscribeJob& job, const SpeechRecognizer& recognizer);

}  // namespace velaro::host
