#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace velaro::app {

// The bubble colours of a theme.
struct BubbleColors {
  QColor text, secondaryText, outgoing, incoming;
};
BubbleColors desktopBubbleColors(bool dark);

// One of eight colours per sender, the same for a SID every time.
QColor desktopNameColor(const QString& sid);

// The widest a bubble box gets in a window of that width.
int bubbleMaxWidth(int windowWidth);

// Where the hover bar's anchored corner goes, given the bubble box on screen:
// own messages have the bar's bottom-right corner there, others its
// bottom-left corner.
QPointF hoverBarAnchor(const QRectF& box, bool out);

}  // namespace velaro::app
