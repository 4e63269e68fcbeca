#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

// Small pieces of the 32-bit float arithmetic that the voice stages share.
// Every stage computes in float, in the order its formula is written.
namespace velaro::voicefx {

inline constexpr float kPi = 3.14159265f;
inline constexpr float kTwoPi = 6.2831855f;

// 10^(db / 20): decibels as a linear factor.
inline float db_to_gain(float db) { return std::pow(10.0f, db / 20.0f); }

// floor(v) as a count: below 0 and not-a-number give 0, values past the range saturate.
inline std::size_t floor_count(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= static_cast<float>(std::numeric_limits<std::size_t>::max())) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(v);
}

// A count as the formulas use it.
inline float as_float(std::size_t count) { return static_cast<float>(count); }

}  // namespace velaro::voicefx
