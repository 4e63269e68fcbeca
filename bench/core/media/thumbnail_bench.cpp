// make_thumbnail on a 12-megapixel (4,000 x 3,000) photograph-like JPEG.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "media/thumbnail.h"

namespace {

// Makes one synthetic JPEG on the first call and times thumbnail creation from those same bytes in
// every round, so the encoding stays outside the measured loop.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Gradients with fine texture, so that the encoder has detail to spend bytes on.
const velaro::Bytes& photo() {
  static const velaro::Bytes jpeg = [] {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t noise = 7;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        // The top four bits give 0 to 15. The red and green ramps end at 199 (3999 * 200 / 4000),
        // so their sum stays at or below 214 and never wraps the byte.
        const int grain = static_cast<int>(noise >> 28);
        unsigned char* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        p[0] = static_cast<unsigned char>(x * 200 / kWidth + grain);
        p[1] = static_cast<unsigned char>(y * 200 / kHeight + grain);
        p[2] = static_cast<unsigned char>(128 + 60 * std::sin(x * 0.01) * std::cos(y * 0.013));
      }
    }
    tjhandle handle = tjInitCompress();
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.data(), kWidth, 0, kHeight, TJPF_RGB, &buffer, &size, TJSAMP_420, 90, 0) != 0)
      throw std::runtime_error(tjGetErrorStr2(handle));
    // The encoder allocated the buffer, so it is copied out before tjFree releases it.
    velaro::Bytes out(buffer, buffer + size);
    tjFree(buffer);
    tjDestroy(handle);
    return out;
  }();
  return jpeg;
}

void make_thumbnail_12mp(benchmark::State& state) {
  const velaro::Bytes& jpeg = photo();
  for (auto _ : state) benchmark::DoNotOptimize(velaro::media::make_thumbnail(jpeg));
  // The 12 megapixels count once per iteration and are divided by wall time: 50 ms a round would
  // show as 240.
  state.counters["megapixels_per_s"] =
      benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(make_thumbnail_12mp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
