// The drawings of the settings rows, one distinct picture a row, the
// account's QR button and the phone rows' chevron.
#include <QRectF>
#include <QTransform>
#include <array>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app::drawn {
namespace {

QPainterPath globe() {
  QPainterPath path;
  circle(path, {12, 12}, 9);
  path.addEllipse(QRectF(8, 3, 8, 18));
  polyline(path, {{3, 12}, {21, 12}});
  return path;
}

// A large and a small letter A.
QPainterPath twoLetters() {
  QPainterPath path;
  polyline(path, {{2.5, 20}, {8, 4}, {13.5, 20}});
  polyline(path, {{4.6, 14}, {11.4, 14}});
  polyline(path, {{15, 20}, {18.5, 11}, {22, 20}});
  polyline(path, {{16.2, 17}, {20.8, 17}});
  return path;
}

// Half of a disc dark: light and dark.
QPainterPath halfDisc() {
  QPainterPath path;
  path.moveTo(12, 3);
  path.arcTo(QRectF(3, 3, 18, 18), 90, -180);
  path.closeSubpath();
  return path;
}

QPainterPath bell() {
  QPainterPath path;
  path.moveTo(6, 16.5);
  path.lineTo(6, 11);
  path.cubicTo(6, 7.2, 8.6, 4.5, 12, 4.5);
  path.cubicTo(15.4, 4.5, 18, 7.2, 18, 11);
  path.lineTo(18, 16.5);
  path.lineTo(19.5, 18);
  path.lineTo(4.5, 18);
  path.closeSubpath();
  polyline(path, {{12, 2.5}, {12, 4.5}});
  path.moveTo(10, 20.5);
  path.quadTo(12, 22, 14, 20.5);
  return path;
}

QPainterPath padlock() {
  QPainterPath path;
  path.addRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
  path.moveTo(8, 10.5);
  path.lineTo(8, 7.5);
  path.cubicTo(8, 5, 9.8, 3.5, 12, 3.5);
  path.cubicTo(14.2, 3.5, 16, 5, 16, 7.5);
  path.lineTo(16, 10.5);
  return path;
}

QPainterPath keyhole() {
  QPainterPath path;
  circle(path, {12, 14.8}, 1.5);
  return path;
}

QPainterPath keyholeSlot() {
  QPainterPath path;
  polyline(path, {{12, 15.5}, {12, 18}});
  return path;
}

QPainterPath label() {
  QPainterPath path;
  path.moveTo(3.5, 11.6);
  path.lineTo(3.5, 5);
  path.quadTo(3.5, 3.5, 5, 3.5);
  path.lineTo(11.6, 3.5);
  path.lineTo(20.5, 12.4);
  path.quadTo(21.2, 13.1, 20.5, 13.8);
  path.lineTo(13.8, 20.5);
  path.quadTo(13.1, 21.2, 12.4, 20.5);
  path.closeSubpath();
  return path;
}

QPainterPath labelHole() {
  QPainterPath path;
  circle(path, {8, 8}, 1.5);
  return path;
}

QPainterPath key() {
  QPainterPath path;
  circle(path, {7.5, 16.5}, 4);
  polyline(path, {{10.3, 13.7}, {20, 4}});
  polyline(path, {{17, 7}, {19.5, 9.5}});
  polyline(path, {{14.5, 9.5}, {16.5, 11.5}});
  return path;
}

// Two arrows, one each way.
QPainterPath bothWays() {
  QPainterPath path;
  polyline(path, {{4, 8}, {19, 8}});
  polyline(path, {{15.5, 4.5}, {19, 8}, {15.5, 11.5}});
  polyline(path, {{20, 16}, {5, 16}});
  polyline(path, {{8.5, 12.5}, {5, 16}, {8.5, 19.5}});
  return path;
}

QPainterPath broom() {
  QPainterPath path;
  polyline(path, {{12, 2}, {12, 11}});
  path.addRoundedRect(QRectF(9, 11, 6, 3), 1, 1);
  path.moveTo(8.5, 14);
  path.lineTo(15.5, 14);
  path.lineTo(17.5, 21);
  path.lineTo(6.5, 21);
  path.closeSubpath();
  polyline(path, {{10.3, 17}, {9.8, 21}});
  polyline(path, {{13.7, 17}, {14.2, 21}});
  return QTransform().translate(12, 12).rotate(30).translate(-12, -12).map(path);
}

QPainterPath openBook() {
  QPainterPath path;
  path.moveTo(12, 6.5);
  path.cubicTo(10, 5, 7, 4.5, 3.5, 5);
  path.lineTo(3.5, 18.5);
  path.cubicTo(7, 18, 10, 18.5, 12, 20);
  path.cubicTo(14, 18.5, 17, 18, 20.5, 18.5);
  path.lineTo(20.5, 5);
  path.cubicTo(17, 4.5, 14, 5, 12, 6.5);
  path.closeSubpath();
  polyline(path, {{12, 6.5}, {12, 20}});
  return path;
}

QPainterPath envelope() {
  QPainterPath path;
  path.addRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
  polyline(path, {{3.8, 7}, {12, 13}, {20.2, 7}});
  return path;
}

QPainterPath page() {
  QPainterPath path;
  path.moveTo(6.5, 3);
  path.lineTo(14, 3);
  path.lineTo(19, 8);
  path.lineTo(19, 19.5);
  path.quadTo(19, 21, 17.5, 21);
  path.lineTo(6.5, 21);
  path.quadTo(5, 21, 5, 19.5);
  path.lineTo(5, 4.5);
  path.quadTo(5, 3, 6.5, 3);
  path.closeSubpath();
  polyline(path, {{14, 3}, {14, 8}, {19, 8}});
  return path;
}

QPainterPath pageLines() {
  QPainterPath path;
  polyline(path, {{8.5, 12.5}, {15.5, 12.5}});
  polyline(path, {{8.5, 16.5}, {15.5, 16.5}});
  return path;
}

QPainterPath shield() {
  QPainterPath path;
  path.moveTo(12, 3);
  path.lineTo(19.5, 6);
  path.lineTo(19.5, 11);
  path.cubicTo(19.5, 16, 16.3, 19.6, 12, 21);
  path.cubicTo(7.7, 19.6, 4.5, 16, 4.5, 11);
  path.lineTo(4.5, 6);
  path.closeSubpath();
  return path;
}

QPainterPath tick() {
  QPainterPath path;
  polyline(path, {{8.8, 12}, {11, 14.2}, {15.3, 9.8}});
  return path;
}

// A door left by an arrow.
QPainterPath outOfDoor() {
  QPainterPath path;
  path.moveTo(13, 4);
  path.lineTo(6.5, 4);
  path.quadTo(5, 4, 5, 5.5);
  path.lineTo(5, 18.5);
  path.quadTo(5, 20, 6.5, 20);
  path.lineTo(13, 20);
  polyline(path, {{10, 12}, {20, 12}});
  polyline(path, {{16.5, 8.5}, {20, 12}, {16.5, 15.5}});
  return path;
}

// Three finder squares; their cores and a few modules are spots.
QPainterPath finders() {
  QPainterPath path;
  for (const QPointF at : {QPointF(3.5, 3.5), QPointF(14, 3.5), QPointF(3.5, 14)}) {
    path.addRoundedRect(QRectF(at, QSizeF(6.5, 6.5)), 1.2, 1.2);
  }
  return path;
}

QPainterPath modules() {
  QPainterPath path;
  for (const QPointF at : {QPointF(5.75, 5.75), QPointF(16.25, 5.75), QPointF(5.75, 16.25)}) {
    path.addRect(QRectF(at, QSizeF(2, 2)));
  }
  for (const QPointF at : {QPointF(14, 14), QPointF(18.1, 14), QPointF(16, 16.1), QPointF(14, 18.1), QPointF(18.1, 18.1)}) {
    path.addRect(QRectF(at, QSizeF(2.4, 2.4)));
  }
  return path;
}

QPainterPath chevron() {
  QPainterPath path;
  polyline(path, {{9, 5}, {16, 12}, {9, 19}});
  return path;
}

}  // namespace

std::span<const NamedDrawing> settingsDrawings() {
  static constexpr std::array<NamedDrawing, 16> kDrawings{{
      {"language", [] { return IconDrawing{globe()}; }},
      {"text-size", [] { return IconDrawing{twoLetters()}; }},
      {"appearance",
       [] {
         QPainterPath ring;
         circle(ring, {12, 12}, 9);
         return IconDrawing{ring, {}, halfDisc()};
       }},
      {"notifications", [] { return IconDrawing{bell()}; }},
      {"privacy", [] { return IconDrawing{padlock(), keyholeSlot(), keyhole()}; }},
      {"note", [] { return IconDrawing{label(), {}, labelHole()}; }},
      {"recovery-phrase", [] { return IconDrawing{key()}; }},
      {"move", [] { return IconDrawing{bothWays()}; }},
      {"clear-cache", [] { return IconDrawing{broom()}; }},
      {"tutorial", [] { return IconDrawing{openBook()}; }},
      {"mail", [] { return IconDrawing{envelope()}; }},
      {"agreement", [] { return IconDrawing{page(), pageLines()}; }},
      {"privacy-policy", [] { return IconDrawing{shield(), tick()}; }},
      {"leave", [] { return IconDrawing{outOfDoor()}; }},
      {"qr", [] { return IconDrawing{finders(), {}, modules()}; }},
      {"chevron", [] { return IconDrawing{chevron()}; }},
  }};
  return kDrawings;
}

}  // namespace velaro::app::drawn
