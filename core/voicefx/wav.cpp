/*
 * Converts between WAV bytes and mono float samples. Reading walks the RIFF chunks, remembers the
 * format chunk, and decodes as soon as the data chunk appears, so chunks after the data are not
 * looked at. Format limits are checked only at that point, before any sample memory is allocated.
 * Writing fills a fixed header and the samples into a buffer of the final size.
 */
#include "voicefx/wav.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "base/error.h"

namespace velaro::voicefx {
namespace {

constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 192000;
constexpr std::uint64_t kMaxSeconds = 70;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Does no bounds check, so callers first make sure the bytes are there. Low byte first: 0x34 0x12
// reads as 0x1234.
std::uint16_t u16_at(ByteView b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32_at(ByteView b, std::size_t at) {
  // Bytes are widened to unsigned before shifting, since a byte promoted to int and shifted by 24
  // could reach the sign bit.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The array of five is four characters and the terminator; only the four are compared.
bool id_at(ByteView b, std::size_t at, const char (&id)[5]) { return std::memcmp(b.data() + at, id, 4) == 0; }

struct Format {
  std::uint16_t code = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits = 0;
};

Format read_fmt(ByteView wav, std::size_t body) {
  // The subtraction cannot wrap, because parse_wav has checked that the 8-byte chunk header fits.
  // The byte rate and block size at offsets 8 to 13 are not read; read_samples works out the frame
  // size itself.
  if (wav.size() - body < 16) throw Error("wav truncated");
  Format f{u16_at(wav, body), u16_at(wav, body + 2), u32_at(wav, body + 4), u16_at(wav, body + 14)};
  if (f.code == kFormatExtensible) {
    if (wav.size() - body < 26) throw Error("wav truncated");
    f.code = u16_at(wav, body + 24);  // the first two bytes of the sub-format identifier
  }
  return f;
}

// Dividing by 32,768 maps -32,768 to exactly -1 and 16,384 to 0.5. Float samples are taken bit for
// bit, so they may still be infinite or not a number here.
float sample_at(ByteView wav, std::size_t at, bool pcm16) {
  if (pcm16) return static_cast<float>(static_cast<std::int16_t>(u16_at(wav, at))) * (1.0f / 32768.0f);
  return std::bit_cast<float>(u32_at(wav, at));
}

Audio read_samples(ByteView wav, const Format& f, std::size_t begin, std::size_t end) {
  if (f.channels == 0 || f.sample_rate < kMinRate || f.sample_rate > kMaxRate) throw Error("bad wav format");
  const bool pcm16 = f.code == kFormatPcm && f.bits == 16;
  const bool float32 = f.code == kFormatFloat && f.bits == 32;
  if (!pcm16 && !float32)
    throw Error("unsupported wav sample format " + std::to_string(f.code) + "/" + std::to_string(f.bits));

  const std::size_t bytes_per_sample = pcm16 ? 2 : 4;
  const std::size_t frame_bytes = bytes_per_sample * f.channels;
  // An incomplete last frame is dropped: 1,003 bytes of 16-bit stereo give 250 frames and leave 3
  // bytes. The channel check above keeps this divisor from being zero.
  const std::size_t frames = (end - begin) / frame_bytes;
  if (frames == 0) throw Error("empty wav");
  if (frames > kMaxSeconds * f.sample_rate) throw Error("wav too long");

  Audio audio;
  audio.sample_rate = f.sample_rate;
  audio.samples.resize(frames);
  const float channels = static_cast<float>(f.channels);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t frame = begin + i * frame_bytes;
    float sum = 0.0f;
    for (std::size_t c = 0; c < f.channels; ++c) sum += sample_at(wav, frame + c * bytes_per_sample, pcm16);
    const float mean = sum / channels;
    // One not-a-number channel spoils the mean, so the whole frame becomes silence.
    audio.samples[i] = std::isfinite(mean) ? std::clamp(mean, -1.0f, 1.0f) : 0.0f;
  }
  return audio;
}

// Little-endian writes into a buffer allocated at its final size.
void put_u16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put_u32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put_id(std::uint8_t* at, const char (&id)[5]) { std::memcpy(at, id, 4); }

std::int16_t to_pcm16(float sample) {
  // Tested first because clamping leaves not-a-number unchanged and converting it to an integer is
  // undefined. Infinities clamp to full scale, and 0.5 becomes 16,384.
  if (std::isnan(sample)) return 0;
  const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

Audio parse_wav(ByteView wav) {
  if (wav.size() < 12 || !id_at(wav, 0, "RIFF") || !id_at(wav, 8, "WAVE")) throw Error("not a wav file");
  std::optional<Format> format;
  // Kept in 64 bits so that a declared size near 4 GiB cannot wrap the offset where size_t is 32
  // bits.
  std::uint64_t at = 12;
  while (true) {
    if (at + 8 > wav.size()) throw Error("wav has no data");
    const std::size_t chunk = static_cast<std::size_t>(at);
    const std::uint32_t size = u32_at(wav, chunk + 4);
    const std::size_t body = chunk + 8;
    if (id_at(wav, chunk, "fmt ")) {
      format = read_fmt(wav, body);
    } else if (id_at(wav, chunk, "data")) {
      if (!format) throw Error("wav data before fmt");
      const std::uint64_t declared_end = static_cast<std::uint64_t>(body) + size;
      // A size of zero, all ones or past the end means the data runs to the end of the buffer:
      // with the body at 44, a declared 1,000 bytes in a 500-byte file yields 456.
      const bool to_buffer_end = size == 0 || size == 0xFFFFFFFFu || declared_end >= wav.size();
      return read_samples(wav, *format, body, to_buffer_end ? wav.size() : static_cast<std::size_t>(declared_end));
    }
    // Odd-sized chunks carry a padding byte that their size leaves out, so a size of 5 advances 6
    // bytes past the body.
    at = static_cast<std::uint64_t>(body) + size + (size & 1u);
  }
}

Bytes encode_wav(std::uint32_t sample_rate, const std::vector<float>& samples) {
  const auto data_bytes = static_cast<std::uint32_t>(2 * samples.size());
  Bytes out(44 + 2 * samples.size());
  std::uint8_t* p = out.data();
  put_id(p, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  put_u32(p + 4, 36 + data_bytes);
  put_id(p + 8, "WAVE");
  put_id(p + 12, "fmt ");
  put_u32(p + 16, 16);
  put_u16(p + 20, kFormatPcm);
  put_u16(p + 22, 1);
  put_u32(p + 24, sample_rate);
  put_u32(p + 28, sample_rate * 2);
  put_u16(p + 32, 2);
  put_u16(p + 34, 16);
  put_id(p + 36, "data");
  put_u32(p + 40, data_bytes);
  for (std::size_t i = 0; i < samples.size(); ++i)
    put_u16(p + 44 + 2 * i, static_cast<std::uint16_t>(to_pcm16(samples[i])));
  return out;
}

}  // namespace velaro::voicefx
