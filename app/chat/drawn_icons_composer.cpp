// The drawings of the composer's sheets: the voice changer's voices and
// buttons, the emoji panel's tabs and keys, the stickers' add, delete and
// drag. The tabs have a filled form for the selected one.
#include <QRectF>
#include <array>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app::drawn {
namespace {

QPainterPath ring() {
  QPainterPath path;
  circle(path, {12, 12}, 9);
  return path;
}

QPainterPath twoEyes(double y, double apart, double radius = 1.3) {
  QPainterPath path;
  circle(path, {12 - apart / 2, y}, radius);
  circle(path, {12 + apart / 2, y}, radius);
  return path;
}

// A square sticker whose bottom end corner peels up.
QPainterPath peelingSticker() {
  QPainterPath path;
  path.moveTo(7, 4);
  path.lineTo(17, 4);
  path.quadTo(20, 4, 20, 7);
  path.lineTo(20, 13);
  path.lineTo(13, 20);
  path.lineTo(7, 20);
  path.quadTo(4, 20, 4, 17);
  path.lineTo(4, 7);
  path.quadTo(4, 4, 7, 4);
  path.closeSubpath();
  path.moveTo(20, 13);
  path.lineTo(15.5, 13);
  path.quadTo(13, 13, 13, 15.5);
  path.lineTo(13, 20);
  return path;
}

QPainterPath stickerSmile() {
  QPainterPath path;
  path.moveTo(7.8, 12.6);
  path.quadTo(9.8, 15.2, 12.4, 14.2);
  return path;
}

QPainterPath stickerEyes() {
  QPainterPath path;
  circle(path, {8.8, 9}, 1.2);
  circle(path, {13.6, 9}, 1.2);
  return path;
}

QPainterPath smile() {
  QPainterPath path;
  path.moveTo(8, 14);
  path.quadTo(12, 17.8, 16, 14);
  return path;
}

QPainterPath leaf() {
  QPainterPath path;
  path.moveTo(5, 19);
  path.cubicTo(5, 10, 10, 4.5, 20, 4);
  path.cubicTo(19.5, 14, 14, 19, 5, 19);
  path.closeSubpath();
  polyline(path, {{3.5, 20.5}, {5, 19}});
  return path;
}

QPainterPath leafVein() {
  QPainterPath path;
  polyline(path, {{7.5, 16.5}, {15, 9}});
  return path;
}

QPainterPath steamingCup() {
  QPainterPath path;
  path.moveTo(4.5, 10);
  path.lineTo(16.5, 10);
  path.lineTo(16.5, 14);
  path.cubicTo(16.5, 17.3, 14, 20, 10.5, 20);
  path.cubicTo(7, 20, 4.5, 17.3, 4.5, 14);
  path.closeSubpath();
  path.moveTo(16.5, 11.5);
  path.lineTo(17.5, 11.5);
  path.cubicTo(19, 11.5, 20, 12.5, 20, 14);
  path.cubicTo(20, 15.5, 19, 16.5, 17.5, 16.5);
  path.lineTo(16.3, 16.5);
  polyline(path, {{8, 3.5}, {8, 6.5}});
  polyline(path, {{11.5, 3}, {11.5, 6.5}});
  polyline(path, {{15, 3.5}, {15, 6.5}});
  return path;
}

QPainterPath ballSeams() {
  QPainterPath path;
  polyline(path, {{12, 3}, {12, 21}});
  polyline(path, {{3, 12}, {21, 12}});
  path.moveTo(5.6, 5.6);
  path.cubicTo(8.6, 8.6, 8.6, 15.4, 5.6, 18.4);
  path.moveTo(18.4, 5.6);
  path.cubicTo(15.4, 8.6, 15.4, 15.4, 18.4, 18.4);
  return path;
}

QPainterPath car() {
  QPainterPath path;
  path.moveTo(3.5, 16.5);
  path.lineTo(3.5, 12.5);
  path.lineTo(5.5, 11.5);
  path.lineTo(7.5, 6.5);
  path.quadTo(8, 5.5, 9, 5.5);
  path.lineTo(15, 5.5);
  path.quadTo(16, 5.5, 16.5, 6.5);
  path.lineTo(18.5, 11.5);
  path.lineTo(20.5, 12.5);
  path.lineTo(20.5, 16.5);
  path.closeSubpath();
  circle(path, {7.5, 18.6}, 2);
  circle(path, {16.5, 18.6}, 2);
  return path;
}

QPainterPath carWindow() {
  QPainterPath path;
  polyline(path, {{8, 11}, {9.3, 7.6}, {14.7, 7.6}, {16, 11}});
  path.closeSubpath();
  return path;
}

QPainterPath bulb() {
  QPainterPath path;
  path.moveTo(9, 16);
  path.cubicTo(9, 13.5, 5.5, 12.5, 5.5, 9);
  path.cubicTo(5.5, 5.4, 8.4, 2.8, 12, 2.8);
  path.cubicTo(15.6, 2.8, 18.5, 5.4, 18.5, 9);
  path.cubicTo(18.5, 12.5, 15, 13.5, 15, 16);
  path.closeSubpath();
  polyline(path, {{9.5, 18.5}, {14.5, 18.5}});
  polyline(path, {{10.5, 21}, {13.5, 21}});
  return path;
}

QPainterPath filament() {
  QPainterPath path;
  polyline(path, {{10.3, 9.5}, {12, 11.5}, {13.7, 9.5}});
  polyline(path, {{12, 11.5}, {12, 16}});
  return path;
}

QPainterPath heart() {
  QPainterPath path;
  path.moveTo(12, 20.5);
  path.cubicTo(12, 20.5, 3, 15, 3, 9);
  path.cubicTo(3, 6.2, 5.2, 4, 7.8, 4);
  path.cubicTo(9.6, 4, 11.2, 5, 12, 6.5);
  path.cubicTo(12.8, 5, 14.4, 4, 16.2, 4);
  path.cubicTo(18.8, 4, 21, 6.2, 21, 9);
  path.cubicTo(21, 15, 12, 20.5, 12, 20.5);
  path.closeSubpath();
  return path;
}

QPainterPath flag() {
  QPainterPath path;
  path.moveTo(5, 4);
  path.cubicTo(8, 2.5, 10.5, 2.5, 12.5, 4);
  path.cubicTo(14.5, 5.5, 17, 5.5, 20, 4);
  path.lineTo(20, 13);
  path.cubicTo(17, 14.5, 14.5, 14.5, 12.5, 13);
  path.cubicTo(10.5, 11.5, 8, 11.5, 5, 13);
  path.closeSubpath();
  polyline(path, {{5, 21.5}, {5, 3}});
  return path;
}

QPainterPath backspaceKey() {
  QPainterPath path;
  path.moveTo(8.5, 5);
  path.lineTo(19, 5);
  path.quadTo(21, 5, 21, 7);
  path.lineTo(21, 17);
  path.quadTo(21, 19, 19, 19);
  path.lineTo(8.5, 19);
  path.lineTo(2.5, 12);
  path.closeSubpath();
  return path;
}

QPainterPath keyCross() {
  QPainterPath path;
  polyline(path, {{11.5, 9}, {17.5, 15}});
  polyline(path, {{17.5, 9}, {11.5, 15}});
  return path;
}

QPainterPath plus() {
  QPainterPath path;
  polyline(path, {{12, 5}, {12, 19}});
  polyline(path, {{5, 12}, {19, 12}});
  return path;
}

QPainterPath threeBars() {
  QPainterPath path;
  for (const double y : {8.0, 12.0, 16.0}) polyline(path, {{5, y}, {19, y}});
  return path;
}

QPainterPath microphone() {
  QPainterPath path;
  path.addRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
  path.moveTo(5.5, 11);
  path.cubicTo(5.5, 15, 8.4, 17.5, 12, 17.5);
  path.cubicTo(15.6, 17.5, 18.5, 15, 18.5, 11);
  polyline(path, {{12, 17.5}, {12, 21}});
  polyline(path, {{8.5, 21}, {15.5, 21}});
  return path;
}

QPainterPath square() {
  QPainterPath path;
  path.addRoundedRect(QRectF(6, 6, 12, 12), 2.5, 2.5);
  return path;
}

QPainterPath triangle() {
  QPainterPath path;
  polyline(path, {{8, 5.5}, {19, 12}, {8, 18.5}});
  path.closeSubpath();
  return path;
}

// Bars of a sound wave.
QPainterPath wave() {
  QPainterPath path;
  polyline(path, {{4, 10}, {4, 14}});
  polyline(path, {{8, 6}, {8, 18}});
  polyline(path, {{12, 3.5}, {12, 20.5}});
  polyline(path, {{16, 7.5}, {16, 16.5}});
  polyline(path, {{20, 10.5}, {20, 13.5}});
  return path;
}

QPainterPath bow() {
  QPainterPath path;
  path.addRoundedRect(QRectF(10.5, 10, 3, 4), 1, 1);
  path.moveTo(10.5, 11);
  path.cubicTo(8, 8.5, 4, 6.5, 3.5, 9.5);
  path.lineTo(3.5, 14.5);
  path.cubicTo(4, 17.5, 8, 15.5, 10.5, 13);
  path.closeSubpath();
  path.moveTo(13.5, 11);
  path.cubicTo(16, 8.5, 20, 6.5, 20.5, 9.5);
  path.lineTo(20.5, 14.5);
  path.cubicTo(20, 17.5, 16, 15.5, 13.5, 13);
  path.closeSubpath();
  polyline(path, {{11, 14}, {8.5, 20}});
  polyline(path, {{13, 14}, {15.5, 20}});
  return path;
}

// A hat over a curled moustache.
QPainterPath hatAndMoustache() {
  QPainterPath path;
  polyline(path, {{7, 11}, {8, 5.5}});
  path.quadTo(8.3, 4, 10, 4.5);
  path.lineTo(12, 5.2);
  path.lineTo(14, 4.5);
  path.quadTo(15.7, 4, 16, 5.5);
  path.lineTo(17, 11);
  polyline(path, {{3, 11}, {21, 11}});
  path.moveTo(12, 16);
  path.cubicTo(10.5, 14, 8, 14, 6.5, 15.5);
  path.cubicTo(5.5, 16.5, 4, 16.5, 3.5, 15.5);
  path.cubicTo(4.5, 19, 9, 19.5, 12, 17.3);
  path.cubicTo(15, 19.5, 19.5, 19, 20.5, 15.5);
  path.cubicTo(20, 16.5, 18.5, 16.5, 17.5, 15.5);
  path.cubicTo(16, 14, 13.5, 14, 12, 16);
  path.closeSubpath();
  return path;
}

// A face that winks with a wide grin.
QPainterPath winkAndGrin() {
  QPainterPath path;
  polyline(path, {{13.8, 9}, {16.2, 10.2}, {13.8, 11.4}});
  path.moveTo(7.5, 13.5);
  path.lineTo(16.5, 13.5);
  path.cubicTo(16.5, 16.2, 14.5, 18, 12, 18);
  path.cubicTo(9.5, 18, 7.5, 16.2, 7.5, 13.5);
  path.closeSubpath();
  return path;
}

QPainterPath oneEye() {
  QPainterPath path;
  circle(path, {9, 10.2}, 1.3);
  return path;
}

// Two people side by side, the second behind the first.
QPainterPath twoPeople() {
  QPainterPath path;
  circle(path, {9, 9}, 3.5);
  path.moveTo(2.5, 20.5);
  path.cubicTo(2.5, 16.5, 5.3, 14, 9, 14);
  path.cubicTo(12.7, 14, 15.5, 16.5, 15.5, 20.5);
  path.closeSubpath();
  circle(path, {16, 7}, 3);
  path.moveTo(15, 12.3);
  path.cubicTo(18.7, 12, 21.5, 14.5, 21.5, 18.5);
  return path;
}

QPainterPath robotHead() {
  QPainterPath path;
  path.addRoundedRect(QRectF(5, 8, 14, 11), 2.5, 2.5);
  polyline(path, {{12, 8}, {12, 5}});
  circle(path, {12, 3.6}, 1.4);
  polyline(path, {{3, 12}, {3, 15}});
  polyline(path, {{21, 12}, {21, 15}});
  return path;
}

QPainterPath robotMouth() {
  QPainterPath path;
  polyline(path, {{9, 16}, {15, 16}});
  return path;
}

// A horned monster with a ragged hem and teeth.
QPainterPath monster() {
  QPainterPath path;
  path.moveTo(4.5, 20);
  path.lineTo(4.5, 11);
  path.cubicTo(4.5, 6.8, 7.8, 4, 12, 4);
  path.cubicTo(16.2, 4, 19.5, 6.8, 19.5, 11);
  polyline(path, {{19.5, 11}, {19.5, 20}, {17, 18}, {14.5, 20}, {12, 18}, {9.5, 20}, {7, 18}, {4.5, 20}});
  polyline(path, {{7, 6.3}, {5.5, 2.5}, {9.3, 4.7}});
  polyline(path, {{17, 6.3}, {18.5, 2.5}, {14.7, 4.7}});
  return path;
}

QPainterPath teeth() {
  QPainterPath path;
  polyline(path, {{8.5, 14.5}, {10, 15.8}, {12, 14.5}, {14, 15.8}, {15.5, 14.5}});
  return path;
}

}  // namespace

std::span<const NamedDrawing> composerDrawings() {
  static constexpr std::array<NamedDrawing, 22> kDrawings{{
      // The emoji panel's tabs: the sticker of "添加到表情", the smiley of
      // the emoji button, one symbol a category, the flag of "举报".
      {"sticker", [] { return IconDrawing{peelingSticker(), stickerSmile(), stickerEyes()}; }},
      {"smiley", [] { return IconDrawing{ring(), smile(), twoEyes(9.8, 6)}; }},
      {"nature", [] { return IconDrawing{leaf(), leafVein()}; }},
      {"food", [] { return IconDrawing{steamingCup()}; }},
      {"activity", [] { return IconDrawing{ring(), ballSeams()}; }},
      {"travel", [] { return IconDrawing{car(), carWindow()}; }},
      {"objects", [] { return IconDrawing{bulb(), filament()}; }},
      {"symbols", [] { return IconDrawing{heart()}; }},
      {"report", [] { return IconDrawing{flag()}; }},
      {"backspace", [] { return IconDrawing{backspaceKey(), keyCross()}; }},
      // The stickers' pages.
      {"add", [] { return IconDrawing{plus()}; }},
      {"drag", [] { return IconDrawing{threeBars()}; }},
      // The voice changer: its title, its voices and its buttons.
      {"voice-changer", [] { return IconDrawing{wave()}; }},
      {"bow", [] { return IconDrawing{bow()}; }},
      {"moustache", [] { return IconDrawing{hatAndMoustache()}; }},
      {"wink", [] { return IconDrawing{ring(), winkAndGrin(), oneEye()}; }},
      {"pair", [] { return IconDrawing{twoPeople()}; }},
      {"robot", [] { return IconDrawing{robotHead(), robotMouth(), twoEyes(12.5, 5.4, 1.4)}; }},
      {"monster", [] { return IconDrawing{monster(), teeth(), twoEyes(10.5, 5, 1.5)}; }},
      {"microphone", [] { return IconDrawing{microphone()}; }},
      {"stop", [] { return IconDrawing{square()}; }},
      {"play", [] { return IconDrawing{triangle()}; }},
  }};
  return kDrawings;
}

}  // namespace velaro::app::drawn
