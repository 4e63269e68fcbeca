#include "desktop/desktop_kit.h"

namespace velaro::app {

QString DesktopKit::badgeText(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

DesktopKit::RowLook DesktopKit::rowLook(bool selected, bool hovered) {
  if (selected) return Selected;
  return hovered ? Hovered : Plain;
}

bool DesktopKit::rowHasSecondLine(bool hasSubtitle, int unread, bool hasSecondLineElement) {
  return hasSubtitle || unread > 0 || hasSecondLineElement;
}

}  // namespace velaro::app

#include "moc_desktop_kit.cpp"
