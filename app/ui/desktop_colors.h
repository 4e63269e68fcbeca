#pragma once

#include <QColor>

#include "ui/color_scheme.h"

namespace velaro::app {

// The desktop shell's own colours, light or dark.
struct DesktopColors {
  QColor panel, field, border, hover, rail;
  QColor selectedRow;
  QColor chipSelected, chipSelectedText;
  QColor menu;
  QColor dialog;
  QColor dialogField;  // fill of dialog input fields
  QColor filledField;  // fill of the labelled form fields
};

DesktopColors desktopColors(const ColorScheme& scheme, bool dark);

}  // namespace velaro::app
