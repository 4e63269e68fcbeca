/*
 * Generates test tones, measures pitch and level, and writes and reads small WAV files byte by
 * byte. The WAV writers stack up: sample and format bodies go into chunk, chunks go into riff, and
 * pcm16_wav joins them into a full file. Tests can also call the lower layers directly to build
 * incomplete or inconsistent files. read_pcm16 is the counterpart for the plain 44-byte layout and
 * reports a mismatch as a test failure.
 */
#include "signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace velaro::voicefx::testing {
namespace {

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is written as 34 12.
void put_u16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  // The top byte is widened to unsigned before its shift, because 128 or more shifted by 24 does
  // not fit a signed int; the lower three bytes do fit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t u16_at(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// Compares x with itself lag samples later, scaled to -1 to 1 so that loudness does not matter.
// Reads up to x[span - 1 + lag], which the caller must keep inside x. If either stretch is silent
// the result is 0 instead of a division by zero.
double correlation(std::span<const float> x, std::size_t lag, std::size_t span) {
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t i = 0; i < span; ++i) {
    xy += double(x[i]) * x[i + lag];
    xx += double(x[i]) * x[i];
    yy += double(x[i + lag]) * x[i + lag];
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

}  // namespace

std::vector<float> sine(double frequency, std::uint32_t sample_rate, std::size_t count, double amplitude) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / sample_rate));
  return out;
}

std::vector<float> voiced_tone(double f0, std::uint32_t sample_rate, std::size_t count, double amplitude) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    double v = 0;
    // The tenth harmonic stays below half the sample rate as long as f0 is under a twentieth of
    // it, for instance 800 Hz at 16 kHz; above that it would fold back.
    for (int k = 1; k <= 10; ++k) v += std::sin(2 * std::numbers::pi * k * f0 * double(i) / sample_rate) / k;
    out[i] = static_cast<float>(amplitude * v / 1.8);
  }
  return out;
}

double measure_pitch(std::span<const float> x, std::uint32_t sample_rate) {
  const std::size_t lag_min = sample_rate / 1500;
  const std::size_t lag_max = sample_rate / 35;
  if (x.size() < 2 * lag_max) ADD_FAILURE() << "too short to measure a pitch";
  // Leaves room for the longest lag read, lag_max + 1, whose last access is exactly x.size() - 1.
  // One span for all lags keeps their values comparable.
  const std::size_t span = x.size() - lag_max - 1;
  // Two extra places let the peak test read r[lag + 1] at lag_max.
  std::vector<double> r(lag_max + 2, 0.0);
  for (std::size_t lag = lag_min; lag <= lag_max + 1; ++lag) r[lag] = correlation(x, lag, span);
  const double best = *std::max_element(r.begin() + lag_min, r.end());
  for (std::size_t lag = lag_min + 1; lag <= lag_max; ++lag) {
    // Multiples of the period correlate about as well as the period itself. A 200 Hz tone at 16
    // kHz peaks at lags 80 and 160; taking the first gives 200 Hz, while the plain maximum might
    // give 100.
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      const double den = r[lag - 1] - 2 * r[lag] + r[lag + 1];
      // Vertex of the parabola through the three points, as an offset in lags. Neighbours 0.8 and
      // 0.9 around 1.0 give 0.5 x -0.1 / -0.3 = 0.17, towards the higher neighbour.
      const double delta = den != 0 ? 0.5 * (r[lag - 1] - r[lag + 1]) / den : 0;
      return sample_rate / (double(lag) + delta);
    }
  }
  // No peak inside the range, as when the correlation just rises or just falls across it.
  return 0;
}

double rms(std::span<const float> x) {
  double sum = 0;
  for (const float v : x) sum += double(v) * v;
  return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

// Writes the declared size as given, even if it disagrees with the body, and adds no padding.
Bytes chunk_with_size(const std::string& id, std::uint32_t declared_size, const Bytes& body) {
  Bytes out(id.begin(), id.end());
  put_u32(out, declared_size);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes chunk(const std::string& id, const Bytes& body) {
  Bytes out = chunk_with_size(id, static_cast<std::uint32_t>(body.size()), body);
  // RIFF chunks start at even offsets. The pad byte is not part of the declared size: a 3-byte
  // body declares 3 and takes 12 bytes with its header.
  if (body.size() % 2 == 1) out.push_back(0);
  return out;
}

Bytes riff(const std::vector<Bytes>& chunks) {
  Bytes out{'R', 'I', 'F', 'F'};
  // The RIFF size counts what follows it: 4 bytes for "WAVE" plus the chunks, so 8 less than the
  // file.
  std::size_t size = 4;
  for (const Bytes& c : chunks) size += c.size();
  put_u32(out, static_cast<std::uint32_t>(size));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
  return out;
}

Bytes fmt_body(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Bytes out;
  put_u16(out, code);
  put_u16(out, channels);
  put_u32(out, rate);
  // Bytes per second: 48,000 x 2 channels x 16 bits / 8 = 192,000. The next field is the size of
  // one frame, here 4.
  put_u32(out, rate * channels * bits / 8);
  put_u16(out, static_cast<std::uint16_t>(channels * bits / 8));
  put_u16(out, bits);
  return out;
}

Bytes fmt_extensible_body(std::uint16_t sub_code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  // 0xFFFE says that the real format code is in the sub-format, whose first two bytes are
  // sub_code; with the 14-byte tail they make up its 16 bytes.
  Bytes out = fmt_body(0xFFFE, channels, rate, bits);
  put_u16(out, 22);    // extension size
  put_u16(out, bits);  // valid bits
  put_u32(out, 0);     // channel mask
  put_u16(out, sub_code);
  const std::uint8_t guid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  out.insert(out.end(), guid_tail, guid_tail + 14);
  return out;
}

Bytes pcm16_bytes(const std::vector<std::int16_t>& values) {
  Bytes out;
  for (const std::int16_t v : values) put_u16(out, static_cast<std::uint16_t>(v));
  return out;
}

Bytes pcm16_wav(std::uint32_t rate, std::uint16_t channels, const std::vector<float>& interleaved) {
  std::vector<std::int16_t> values(interleaved.size());
  std::transform(interleaved.begin(), interleaved.end(), values.begin(), [](float v) {
    // Clamping comes first because a larger value would not fit 16 bits. Full scale is written as
    // 32,767 but read back over 32,768, so 1.0 returns as 0.99997.
    return static_cast<std::int16_t>(std::lround(std::clamp(double(v), -1.0, 1.0) * 32767));
  });
  return riff({chunk("fmt ", fmt_body(1, channels, rate, 16)), chunk("data", pcm16_bytes(values))});
}

Pcm16 read_pcm16(const Bytes& wav) {
  Pcm16 out;
  if (wav.size() < 44) {
    ADD_FAILURE() << "shorter than a WAV header";
    return out;
  }
  // These offsets hold when a 16-byte "fmt " body comes first and "data" follows directly: 12 + 24
  // + 8 = 44 bytes.
  out.channels = u16_at(wav, 22);
  out.sample_rate = u32_at(wav, 24);
  out.bits = u16_at(wav, 34);
  const std::uint32_t data = u32_at(wav, 40);
  // Fails if anything follows the samples or if the size field is wrong.
  EXPECT_EQ(data, wav.size() - 44);
  for (std::size_t at = 44; at + 1 < wav.size(); at += 2)
    out.samples.push_back(static_cast<std::int16_t>(u16_at(wav, at)) / 32768.0f);
  return out;
}

}  // namespace velaro::voicefx::testing
