#pragma once

#include <QString>
#include <optional>

#include "platform/speech_recognizer.h"

namespace velaro::host {

// Reads a RIFF/WAVE file of 16-bit PCM. Anything else, a rate or channel
// count of 0, or no samples gives none.
std::optional<PcmBuffer> readPcm16Wav(const QString& path);

}  // namespace velaro::host
