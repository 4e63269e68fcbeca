/*
 * Works out a desktop bubble's colours, widest box and hover bar position from its arguments
 * alone, with no state kept between calls.
 */
#include "screens/bubble/bubble_look.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <cmath>

namespace velaro::app {

BubbleColors desktopBubbleColors(bool dark) {
  if (dark) return {QColor(0xFFE9EDEF), QColor(0xFF8696A0), QColor(0xFF144D37), QColor(0xFF202C33)};
  return {QColor(0xFF111B21), QColor(0xFF667781), QColor(0xFFD9FDD3), QColor(0xFFFFFFFF)};
}

QColor desktopNameColor(const QString& sid) {
  static constexpr std::array<QRgb, 8> kColors{0xFF1FA463, 0xFF3B82F6, 0xFFE5484D, 0xFFD97706,
                                               0xFF8B5CF6, 0xFF0EA5E9, 0xFFDB2777, 0xFF059669};
  // A stable hash: qHash is seeded per process.
  const QByteArray digest = QCryptographicHash::hash(sid.toUtf8(), QCryptographicHash::Sha256);
  // The cast keeps the byte within 0 to 255, since a plain char may be negative: byte 203 gives
  // index 203 % 8 = 3.
  return QColor::fromRgba(kColors[static_cast<unsigned char>(digest[0]) % kColors.size()]);
}

int bubbleMaxWidth(int windowWidth) {
  // A window of 600 gives 396; 300 gives 198, raised to 240; 1000 gives 660, cut to 560.
  return std::clamp(static_cast<int>(std::lround(0.66 * windowWidth)), 240, 560);
}

QPointF hoverBarAnchor(const QRectF& box, bool out) {
  if (out) return box.topLeft() + QPointF(-8, 34);
  return box.topRight() + QPointF(8, 34);
}

}  // namespace velaro::app
