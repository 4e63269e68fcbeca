#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytes.h"

// Test signals and measurements of the voice tests, written apart from the code
// under test (double precision, textbook formulas).
namespace velaro::voicefx::testing {

// amplitude x sin(2 pi f t), t = i / sr.
std::vector<float> sine(double frequency, std::uint32_t sample_rate, std::size_t count, double amplitude);

// A voiced-like tone: harmonics 1 to 10 of f0 with amplitudes 1/k, scaled to `amplitude` peak-ish.
std::vector<float> voiced_tone(double f0, std::uint32_t sample_rate, std::size_t count, double amplitude);

// The fundamental of x by normalised autocorrelation: the first
// local maximum that comes within 90 % of the best one, refined by a parabola.
double measure_pitch(std::span<const float> x, std::uint32_t sample_rate);

double rms(std::span<const float> x);

// A RIFF/WAVE file from raw chunks.
Bytes chunk(const std::string& id, const Bytes& body);
Bytes chunk_with_size(const std::string& id, std::uint32_t declared_size, const Bytes& body);
Bytes riff(const std::vector<Bytes>& chunks);
// The 16 body bytes of a plain "fmt " chunk.
Bytes fmt_body(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
// The 40 body bytes of an extensible one whose sub-format starts with `sub_code`.
Bytes fmt_extensible_body(std::uint16_t sub_code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);
Bytes pcm16_bytes(const std::vector<std::int16_t>& values);
// A complete 16-bit PCM file of interleaved samples in [-1, 1].
Bytes pcm16_wav(std::uint32_t rate, std::uint16_t channels, const std::vector<float>& interleaved);

// The header fields and the samples (/ 32,768) of a mono 16-bit file with the 44-byte header.
struct Pcm16 {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits = 0;
  std::vector<float> samples;
};
Pcm16 read_pcm16(const Bytes& wav);

}  // namespace velaro::voicefx::testing
