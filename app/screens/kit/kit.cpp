#include "screens/kit/kit.h"

namespace velaro::app {

QString Kit::badgeText(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

Kit::RowLook Kit::rowLook(bool selected, bool hovered) {
  if (selected) return Selected;
  return hovered ? Hovered : Plain;
}

bool Kit::rowHasSecondLine(bool hasSubtitle, bool hasSecondLineElement) { return hasSubtitle || hasSecondLineElement; }

}  // namespace velaro::app

#include "moc_kit.cpp"
