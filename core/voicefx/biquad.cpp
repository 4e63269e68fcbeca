/*
 * Turns one equaliser band into normalised filter coefficients and runs them over a signal.
 * design_biquad joins the two steps: it asks biquad_coefficients for the band and filters only
 * when the type is known. The filter history lives inside one biquad_process call, so a signal cut
 * into pieces and filtered piece by piece gives a different result at the joins.
 */
#include "voicefx/biquad.h"

#include <algorithm>
#include <cmath>

#include "voicefx/float_math.h"

namespace velaro::voicefx {

std::optional<BiquadCoefficients> biquad_coefficients(float sample_rate, const Eq& band) {
  // Keeps the frequency below half the sample rate: a 10000 Hz band at 16000 Hz is moved to 7200
  // Hz. std::clamp needs its lower bound not above the upper one, so the sample rate must be at
  // least about 22.3 Hz.
  const float f = std::clamp(band.freq_hz, 10.0f, 0.45f * sample_rate);
  const float w0 = kTwoPi * f / sample_rate;
  const float cs = std::cos(w0);
  const float sn = std::sin(w0);
  // Dividing by 40 instead of 20 gives the square root of the amplitude gain, because the peak and
  // shelf formulas apply A twice. For 6 dB, A is about 1.41 and the full gain about 2.
  const float A = std::pow(10.0f, band.gain_db / 40.0f);
  // The floor on q prevents a division by zero and limits how wide a band can get.
  const float alpha = sn / (2.0f * std::max(band.q, 0.1f));
  const float root = 2.0f * std::sqrt(A) * alpha;

  float b0 = 0, b1 = 0, b2 = 0, a0 = 0, a1 = 0, a2 = 0;
  // At 0 dB A is 1, the b and a terms become equal, and the band passes the signal unchanged; the
  // same holds for both shelves.
  if (band.type == "peak") {
    b0 = 1.0f + alpha * A;
    b1 = -2.0f * cs;
    b2 = 1.0f - alpha * A;
    a0 = 1.0f + alpha / A;
    a1 = -2.0f * cs;
    a2 = 1.0f - alpha / A;
  } else if (band.type == "lowpass") {
    // The b terms and the a terms both sum to 2 - 2 cs, so a constant signal passes with gain 1.
    b0 = (1.0f - cs) / 2.0f;
    b1 = 1.0f - cs;
    b2 = (1.0f - cs) / 2.0f;
    a0 = 1.0f + alpha;
    a1 = -2.0f * cs;
    a2 = 1.0f - alpha;
  } else if (band.type == "highpass") {
    // The b terms sum to zero, so a constant offset is removed.
    b0 = (1.0f + cs) / 2.0f;
    b1 = -(1.0f + cs);
    b2 = (1.0f + cs) / 2.0f;
    a0 = 1.0f + alpha;
    a1 = -2.0f * cs;
    a2 = 1.0f - alpha;
  } else if (band.type == "lowshelf") {
    // Gain is A squared at zero frequency and 1 at half the sample rate; the high shelf below
    // mirrors this.
    b0 = A * ((A + 1.0f) - (A - 1.0f) * cs + root);
    b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs);
    b2 = A * ((A + 1.0f) - (A - 1.0f) * cs - root);
    a0 = (A + 1.0f) + (A - 1.0f) * cs + root;
    a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cs);
    a2 = (A + 1.0f) + (A - 1.0f) * cs - root;
  } else if (band.type == "highshelf") {
    b0 = A * ((A + 1.0f) + (A - 1.0f) * cs + root);
    b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs);
    b2 = A * ((A + 1.0f) + (A - 1.0f) * cs - root);
    a0 = (A + 1.0f) - (A - 1.0f) * cs + root;
    a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * cs);
    a2 = (A + 1.0f) - (A - 1.0f) * cs - root;
  } else {
    return std::nullopt;
  }
  // Dividing by a0 here saves a division for each sample in biquad_process.
  return BiquadCoefficients{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

std::vector<float> biquad_process(std::vector<float> x, const BiquadCoefficients& c) {
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (float& v : x) {
    const float out = c.b0 * v + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    // The older value must move before the newer one overwrites it, and v is replaced last because
    // x1 still needs the unfiltered input.
    x2 = x1;
    x1 = v;
    y2 = y1;
    y1 = out;
    v = out;
  }
  return x;
}

std::vector<float> design_biquad(std::vector<float> x, float sample_rate, const Eq& band) {
  const auto coefficients = biquad_coefficients(sample_rate, band);
  return coefficients ? biquad_process(std::move(x), *coefficients) : x;
}

}  // namespace velaro::voicefx
