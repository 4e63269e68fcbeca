#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The fixed-seed random source and the low-frequency oscillator of the voice
// effects; equal arguments always give equal samples.
namespace velaro::voicefx {

// xorshift32 with shifts 13, 17, 5.
class Xorshift32 {
 public:
  explicit Xorshift32(std::uint32_t seed) : state_(seed) {}

  // Advances the state, then maps it to [-1, 1).
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 4294967296.0f * 2.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// Where an oscillator's rate jitter starts: the generator's seed and the first
// two points of the jitter line.
struct LfoStart {
  std::uint32_t seed;
  float previous;
  float target;
};

inline constexpr LfoStart kVibratoLfo{0x1A14416Fu, -0.17327112f, -0.79625684f};
inline constexpr LfoStart kAmpModLfo{0x099EA8AFu, -0.12196332f, -0.92484564f};
inline constexpr std::uint32_t kBreathNoiseSeed = 0x0B5EA7E1u;

// `count` samples of a sine of `rate_hz`, whose rate wanders by up to
// `jitter_hz` along straight lines between random points every half second.
// The first sample is the sine of one phase step.
std::vector<float> lfo_sine(float rate_hz, float jitter_hz, float sample_rate, const LfoStart& start,
                            std::size_t count);

}  // namespace velaro::voicefx
