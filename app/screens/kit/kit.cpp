/*
 * Stateless display rules: a count of 99 shows "99" and 100 shows "99+", and zero unread alone
 * gives no second line.
 */
#include "screens/kit/kit.h"

namespace velaro::app {

QString Kit::badgeText(int count) { return count >= 100 ? QStringLiteral("99+") : QString::number(count); }

Kit::RowLook Kit::rowLook(bool selected, bool hovered) {
  if (selected) return Selected;
  return hovered ? Hovered : Plain;
}

bool Kit::rowHasSecondLine(bool hasSubtitle, int unread, bool hasSecondLineElement) {
  return hasSubtitle || unread > 0 || hasSecondLineElement;
}

}  // namespace velaro::app

#include "moc_kit.cpp"
