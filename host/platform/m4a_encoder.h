#pragma once

#include <QString>

// Encodes a 16-bit PCM WAV file as AAC-LC in an M4A file with FFmpeg's own
// AAC encoder. Runs on any thread; no state is shared between calls.
namespace velaro::host {

inline constexpr int kVoiceAacBitRate = 48'000;

// Throws std::runtime_error with the reason; no output file is left then.
void encodeWavToM4a(const QString& input, const QString& output);

}  // namespace velaro::host
