#pragma once

#include <cstdint>
#include <vector>

namespace velaro::voicefx {

// A 31-tap Hamming-windowed sinc low-pass with unit gain at 0 Hz, centred so
// the output is as long as the input and not delayed. `cutoff` is in cycles
// per sample (0.5 is the Nyquist frequency).
std::vector<float> resample_lowpass(const std::vector<float>& x, float cutoff);

// Every `step`-th sample of resample_lowpass(x, cutoff), from the first,
// without computing the others.
std::vector<float> lowpass_every(const std::vector<float>& x, float cutoff, std::size_t step);

// Filters at 0.45 / q (q = from_rate / to_rate) and interpolates linearly at
// every q-th position, giving floor(n / q) samples. Only for to_rate < from_rate.
std::vector<float> downsample(const std::vector<float>& x, std::uint32_t from_rate, std::uint32_t to_rate);

}  // namespace velaro::voicefx
