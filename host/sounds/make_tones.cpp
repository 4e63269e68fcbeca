// Writes the host's sound files (16-bit mono WAV, 44.1 kHz) into the folder
// given as the only argument: the notification tones and the ring loop.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

struct Note {
  double hz;  // 0 for silence
  double seconds;
};

// The notes are laid end to end, each starting its wave at phase 0, and volume is a share of full
// scale.
std::vector<int16_t> render(const std::vector<Note>& notes, double volume) {
  std::vector<int16_t> samples;
  for (const Note& note : notes) {
    const int count = static_cast<int>(note.seconds * kRate);
    // 441 samples are 10 ms, so the gain climbs from 0 at i = 0 to 1 at i = 441 and falls to 1/441
    // at the last sample.
    for (int i = 0; i < count; ++i) {
      // Short fades at both ends keep the tone free of clicks.
      const double fade = std::min({1.0, i / 441.0, (count - i) / 441.0});
      const double value = note.hz == 0 ? 0 : std::sin(2 * std::numbers::pi * note.hz * i / kRate);
      // The cast needs a volume of at most 1 to stay in range; 0.35 peaks near 11468.
      samples.push_back(static_cast<int16_t>(value * fade * volume * 32767));
    }
  }
  return samples;
}

// Copies the bytes as they lie in memory, which gives the little-endian fields of a WAV file on a
// little-endian machine.
void put32(std::ofstream& out, uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); }
void put16(std::ofstream& out, uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); }

bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
  std::ofstream out(path, std::ios::binary);
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: a header of 44 less 8 is 36, plus the samples.
  put32(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, kRate);
  put32(out, kRate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
  return static_cast<bool>(out);
}

}  // namespace

// Returns 2 for wrong usage and 1 at the first file that cannot be written, leaving earlier ones
// in place. The folder must exist, as opening a stream creates no directories.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tones <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::pair<std::string, std::vector<int16_t>>> sounds = {
      {"message_a", render({{880, 0.12}, {1175, 0.16}}, 0.35)},
      {"message_b", render({{660, 0.1}, {0, 0.04}, {660, 0.14}}, 0.35)},
      {"message_c", render({{523, 0.1}, {659, 0.1}, {784, 0.16}}, 0.35)},
      {"sent", render({{1320, 0.07}}, 0.25)},
      {"ringtone_loop", render({{440, 0.4}, {0, 0.2}, {440, 0.4}, {0, 2.0}}, 0.4)},
  };
  for (const auto& [name, samples] : sounds) {
    if (!writeWav(folder + "/" + name + ".wav", samples)) {
      std::fprintf(stderr, "make_tones: cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
