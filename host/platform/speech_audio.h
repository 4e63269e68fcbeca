#pragma once

#include <QString>
#include <optional>

#include "platform/speech_recognizer.h"

namespace velaro::host {

// Decodes an audio file of any format GStreamer plays (a voice clip's AAC
// in M4A, WAV, ...) to 16-bit PCM at kSpeechSampleRate with the file's own
// channels. A file that cannot be read or decoded, or holds no audio, gives
// none. Safe on any thread.
std::optional<PcmBuffer> decodeSpeechAudio(const QString& path);

}  // namespace velaro::host
