/*
 * Derives the roles by changing only the lightness of a hue at three saturations: the seed's own,
 * 0.12 and 0.05. The error colours are fixed for each theme.
 */
#include "ui/color_scheme.h"

#include <algorithm>

namespace velaro::app {
namespace {

// A tone from 0 (black) to 100 (white) of the hue at the given saturation.
QColor tone(float hue, float saturation, int lightness) {
  return QColor::fromHslF(hue, saturation, static_cast<float>(lightness) / 100.0f);
}

}  // namespace

ColorScheme schemeFromSeed(const QColor& seed, bool dark) {
  // Qt gives a grey seed the hue -1, which fromHslF does not accept.
  const float hue = std::max(seed.hslHueF(), 0.0f);
  const float chroma = seed.hslSaturationF();
  const auto primary = [&](int l) { return tone(hue, chroma, l); };
  const auto neutral = [&](int l) { return tone(hue, 0.05f, l); };
  const auto variant = [&](int l) { return tone(hue, 0.12f, l); };
  if (dark) {
    return {primary(70), primary(20), neutral(6), neutral(90), variant(80), neutral(17), neutral(22),
            variant(60), variant(30), QColor(0xFF, 0xB4, 0xAB), QColor(0x69, 0x00, 0x05)};
  }
  return {primary(40), primary(100), neutral(98), neutral(10), variant(30), neutral(92), neutral(90),
          variant(50), variant(80), QColor(0xBA, 0x1A, 0x1A), QColor(0xFF, 0xFF, 0xFF)};
}

ColorScheme appScheme(bool dark) {
  const QColor seed(0x03, 0x7A, 0x46);
  ColorScheme scheme = schemeFromSeed(seed, dark);
  // The seed's lightness is about 25 ((3 + 122) / 2 of 255), so the generated light primary, at
  // 40, would be paler than it. onPrimary keeps its generated tone.
  scheme.primary = dark ? QColor(0x4C, 0xC3, 0x8A) : seed;
  if (!dark) scheme.surface = Qt::white;
  return scheme;
}

}  // namespace velaro::app
