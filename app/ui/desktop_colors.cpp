/*
 * Mixes fixed colours with roles of the given scheme to fill the shell's palette; the dark theme
 * borrows more roles than the light one.
 */
#include "ui/desktop_colors.h"

namespace velaro::app {
namespace {

QColor withOpacity(QColor color, float opacity) {
  color.setAlphaF(opacity);
  return color;
}

}  // namespace

DesktopColors desktopColors(const ColorScheme& scheme, bool dark) {
  if (dark) {
    // Positional, in the field order of DesktopColors, so reordering the struct's fields would
    // reassign these colours.
    return {QColor(0xFF111316), QColor(0xFF202327), withOpacity(scheme.outlineVariant, 0.4f), QColor(0xFF1F2226),
            QColor(0xFF1B1D21), QColor(0xFF2A2D32), withOpacity(scheme.primary, 0.25f), scheme.primary,
            scheme.surfaceContainerHigh, scheme.surfaceContainerHigh, scheme.surfaceContainerHighest,
            scheme.surfaceContainerHighest};
  }
  // Only the border follows the scheme here; another seed would leave the chips green.
  return {QColor(0xFFFFFFFF), QColor(0xFFF0F2F5), withOpacity(scheme.outlineVariant, 0.7f), QColor(0xFFF5F6F6),
          QColor(0xFFF0F2F5), QColor(0xFFF0F2F5), QColor(0xFFD9FDD3), QColor(0xFF15603E),
          QColor(0xFFFFFFFF), QColor(0xFFFFFFFF), QColor(0xFFF7F8FA), QColor(0xFFEFF0F2)};
}

}  // namespace velaro::app
