#pragma once

#include <QColor>

namespace velaro::app {

// The colour roles the screens use, light or dark.
struct ColorScheme {
  QColor primary, onPrimary;
  QColor surface, onSurface, onSurfaceVariant;
  QColor surfaceContainerHigh, surfaceContainerHighest;
  QColor outline, outlineVariant;
  QColor error, onError;
};

// A scheme generated from a seed colour: tones of the seed's hue for the
// primary roles and of a greyed version of it for the neutral ones.
ColorScheme schemeFromSeed(const QColor& seed, bool dark);

// The app's scheme: seeded with #037A46, primary #037A46 (light) and #4CC38A
// (dark), a white surface in the light theme.
ColorScheme appScheme(bool dark);

}  // namespace velaro::app
