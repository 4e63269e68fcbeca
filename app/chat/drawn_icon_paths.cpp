#include "chat/drawn_icon_paths.h"

#include <QTransform>
#include <array>
#include <cmath>
#include <numbers>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app {

namespace {

QPainterPath pencil() {
  QPainterPath path;
  path.moveTo(5, 19);
  path.lineTo(5.5, 15.5);
  path.lineTo(15.5, 5.5);
  path.lineTo(18.5, 8.5);
  path.lineTo(8.5, 18.5);
  path.closeSubpath();
  path.moveTo(13.5, 7.5);
  path.lineTo(16.5, 10.5);
  path.moveTo(4, 21.5);
  path.lineTo(20, 21.5);
  return path;
}

QPainterPath sheets() {
  QPainterPath path;
  path.addRoundedRect(QRectF(9, 9, 11, 12), 2, 2);
  path.moveTo(15, 9);
  path.lineTo(15, 4);
  path.lineTo(4, 4);
  path.lineTo(4, 16);
  path.lineTo(9, 16);
  return path;
}

QPainterPath backArrow() {
  QPainterPath path;
  path.moveTo(10, 5);
  path.lineTo(4, 11);
  path.lineTo(10, 17);
  path.moveTo(4, 11);
  path.lineTo(13, 11);
  path.cubicTo(17.5, 11, 20, 13.5, 20, 19);
  return path;
}

QPainterPath star() {
  QPainterPath path;
  const QPointF centre(12, 12.8);
  for (int point = 0; point < 10; ++point) {
    const double radius = point % 2 == 0 ? 9.5 : 4;
    const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
    const QPointF at = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    if (point == 0) {
      path.moveTo(at);
    } else {
      path.lineTo(at);
    }
  }
  path.closeSubpath();
  return path;
}

QPainterPath pushPin() {
  QPainterPath path;
  path.moveTo(8, 3);
  path.lineTo(16, 3);
  path.moveTo(9.5, 3);
  path.lineTo(9.5, 9);
  path.lineTo(6, 13.5);
  path.lineTo(18, 13.5);
  path.lineTo(14.5, 9);
  path.lineTo(14.5, 3);
  path.moveTo(12, 13.5);
  path.lineTo(12, 21);
  return path;
}

QPainterPath crossedCircle() {
  QPainterPath path;
  path.addEllipse(QPointF(12, 12), 9, 9);
  path.moveTo(9, 9);
  path.lineTo(15, 15);
  path.moveTo(15, 9);
  path.lineTo(9, 15);
  return path;
}

QPainterPath bin() {
  QPainterPath path;
  path.moveTo(4, 6.5);
  path.lineTo(20, 6.5);
  path.moveTo(9, 6.5);
  path.lineTo(9, 3.5);
  path.lineTo(15, 3.5);
  path.lineTo(15, 6.5);
  path.moveTo(6, 6.5);
  path.lineTo(7, 20.5);
  path.lineTo(17, 20.5);
  path.lineTo(18, 6.5);
  path.moveTo(10, 10.5);
  path.lineTo(10, 16.5);
  path.moveTo(14, 10.5);
  path.lineTo(14, 16.5);
  return path;
}

// A head over shoulders.
QPainterPath person() {
  QPainterPath path;
  path.addEllipse(QPointF(12, 8), 4, 4);
  path.moveTo(4.5, 20.5);
  path.cubicTo(4.5, 16, 8, 13.8, 12, 13.8);
  path.cubicTo(16, 13.8, 19.5, 16, 19.5, 20.5);
  path.closeSubpath();
  return path;
}

// A handset, earpiece at the top left.
QPainterPath handset() {
  QPainterPath path;
  path.moveTo(5.2, 3.5);
  path.lineTo(8.4, 3.5);
  path.lineTo(10.2, 8);
  path.lineTo(8, 10);
  path.cubicTo(9.2, 12.3, 11.7, 14.8, 14, 16);
  path.lineTo(16, 13.8);
  path.lineTo(20.5, 15.6);
  path.lineTo(20.5, 18.8);
  path.cubicTo(20.5, 19.8, 19.7, 20.5, 18.8, 20.5);
  path.cubicTo(10.5, 20, 4, 13.5, 3.5, 5.2);
  path.cubicTo(3.5, 4.3, 4.3, 3.5, 5.2, 3.5);
  path.closeSubpath();
  return path;
}

// A speech bubble with its tail at the bottom start.
QPainterPath bubble() {
  QPainterPath box;
  box.addRoundedRect(QRectF(3, 4, 18, 13.5), 4.5, 4.5);
  QPainterPath tail;
  tail.moveTo(6.5, 16);
  tail.lineTo(5.5, 21);
  tail.lineTo(12, 16);
  tail.closeSubpath();
  return box.united(tail).simplified();
}

QPainterPath threeDots() {
  QPainterPath path;
  for (const double x : {8.0, 12.0, 16.0}) path.addEllipse(QPointF(x, 10.8), 1.3, 1.3);
  return path;
}

// The letter S inside the bubble, for the logo.
QPainterPath letterS() {
  QPainterPath path;
  path.moveTo(14.6, 8.2);
  path.cubicTo(14, 7.3, 13, 7, 12, 7);
  path.cubicTo(10.5, 7, 9.5, 7.8, 9.5, 8.9);
  path.cubicTo(9.5, 11, 14.5, 10.3, 14.5, 12.6);
  path.cubicTo(14.5, 13.8, 13.4, 14.5, 12, 14.5);
  path.cubicTo(10.8, 14.5, 9.8, 14.1, 9.3, 13.2);
  return path;
}

// Two chain links across the diagonal.
QPainterPath chain() {
  QPainterPath path;
  path.addRoundedRect(QRectF(2, 9, 11.5, 6), 3, 3);
  path.addRoundedRect(QRectF(10.5, 9, 11.5, 6), 3, 3);
  return QTransform().translate(12, 12).rotate(-45).translate(-12, -12).map(path);
}

QPainterPath clipboard() {
  QPainterPath path;
  path.moveTo(9, 5);
  path.lineTo(6.5, 5);
  path.quadTo(5, 5, 5, 6.5);
  path.lineTo(5, 19.5);
  path.quadTo(5, 21, 6.5, 21);
  path.lineTo(17.5, 21);
  path.quadTo(19, 21, 19, 19.5);
  path.lineTo(19, 6.5);
  path.quadTo(19, 5, 17.5, 5);
  path.lineTo(15, 5);
  path.addRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
  path.moveTo(8.5, 12);
  path.lineTo(15.5, 12);
  path.moveTo(8.5, 16);
  path.lineTo(13.5, 16);
  return path;
}

// An arrow down into a tray.
QPainterPath intoTray() {
  QPainterPath path;
  path.moveTo(12, 3.5);
  path.lineTo(12, 14);
  path.moveTo(7.5, 9.5);
  path.lineTo(12, 14);
  path.lineTo(16.5, 9.5);
  path.moveTo(4, 14);
  path.lineTo(4, 20);
  path.lineTo(20, 20);
  path.lineTo(20, 14);
  return path;
}

// A clock face with an arrow turning back round it.
QPainterPath clockBack() {
  const QRectF face(3.5, 3.5, 17, 17);
  QPainterPath path;
  path.arcMoveTo(face, 160);
  const QPointF start = path.currentPosition();
  path.arcTo(face, 160, -310);
  path.moveTo(start + QPointF(-2.4, -1.2));
  path.lineTo(start);
  path.lineTo(start + QPointF(1.2, -2.6));
  path.moveTo(12, 7.5);
  path.lineTo(12, 12);
  path.lineTo(15, 14);
  return path;
}

QPainterPath stopwatch() {
  QPainterPath path;
  path.addEllipse(QPointF(12, 13.5), 7.5, 7.5);
  path.moveTo(9.5, 2.5);
  path.lineTo(14.5, 2.5);
  path.moveTo(12, 2.5);
  path.lineTo(12, 6);
  path.moveTo(12, 13.5);
  path.lineTo(12, 9.5);
  path.moveTo(18, 5.5);
  path.lineTo(19.5, 7);
  return path;
}

// An arrow that goes out and comes back.
QPainterPath returnArrow() {
  QPainterPath path;
  path.moveTo(9, 4.5);
  path.lineTo(4, 9.5);
  path.lineTo(9, 14.5);
  path.moveTo(4, 9.5);
  path.lineTo(14.5, 9.5);
  path.cubicTo(17.8, 9.5, 20, 11.8, 20, 15);
  path.cubicTo(20, 18.2, 17.8, 20.5, 14.5, 20.5);
  path.lineTo(11, 20.5);
  return path;
}

// An arrow up out of an open box.
QPainterPath outOfBox() {
  QPainterPath path;
  path.moveTo(12, 3);
  path.lineTo(12, 15);
  path.moveTo(7.5, 7.5);
  path.lineTo(12, 3);
  path.lineTo(16.5, 7.5);
  path.moveTo(8.5, 10.5);
  path.lineTo(5, 10.5);
  path.lineTo(5, 21);
  path.lineTo(19, 21);
  path.lineTo(19, 10.5);
  path.lineTo(15.5, 10.5);
  return path;
}

QPainterPath cross() {
  QPainterPath path;
  path.moveTo(6, 6);
  path.lineTo(18, 18);
  path.moveTo(18, 6);
  path.lineTo(6, 18);
  return path;
}

}  // namespace

namespace drawn {

std::span<const NamedDrawing> chatDrawings() {
  static constexpr std::array<NamedDrawing, 19> kDrawings{{
      // Message actions.
      {"edit", [] { return IconDrawing{pencil()}; }},
      {"copy", [] { return IconDrawing{sheets()}; }},
      {"reply", [] { return IconDrawing{backArrow()}; }},
      {"favorite", [] { return IconDrawing{star()}; }},
      {"pin", [] { return IconDrawing{pushPin()}; }},
      {"recall", [] { return IconDrawing{crossedCircle()}; }},
      {"delete", [] { return IconDrawing{bin()}; }},
      // The phone home's tabs.
      {"contacts", [] { return IconDrawing{person()}; }},
      {"calls", [] { return IconDrawing{handset()}; }},
      {"messages", [] { return IconDrawing{bubble(), {}, threeDots()}; }},
      // The application's logo, drawn filled.
      {"logo", [] { return IconDrawing{bubble(), letterS()}; }},
      // The link sheets.
      {"link", [] { return IconDrawing{chain()}; }},
      {"paste", [] { return IconDrawing{clipboard()}; }},
      {"paste-all", [] { return IconDrawing{intoTray()}; }},
      {"used", [] { return IconDrawing{clockBack()}; }},
      {"lifetime", [] { return IconDrawing{stopwatch()}; }},
      {"callback", [] { return IconDrawing{returnArrow()}; }},
      {"share", [] { return IconDrawing{outOfBox()}; }},
      {"clear", [] { return IconDrawing{cross()}; }},
  }};
  return kDrawings;
}

}  // namespace drawn

namespace {

template <class Visit>
void eachDrawing(Visit visit) {
  for (const auto group : {drawn::chatDrawings(), drawn::settingsDrawings(), drawn::composerDrawings()}) {
    for (const drawn::NamedDrawing& drawing : group) visit(drawing);
  }
}

}  // namespace

IconDrawing iconDrawing(const QString& name) {
  IconDrawing found;
  eachDrawing([&](const drawn::NamedDrawing& drawing) {
    if (found.empty() && name == QLatin1String(drawing.name)) found = drawing.draw();
  });
  return found;
}

QStringList drawnIconNames() {
  QStringList names;
  eachDrawing([&](const drawn::NamedDrawing& drawing) { names.append(QLatin1String(drawing.name)); });
  return names;
}

QPainterPath closedParts(const QPainterPath& path) {
  QPainterPath closed;
  closed.setFillRule(path.fillRule());
  QPainterPath part;
  const auto keepIfClosed = [&] {
    if (part.elementCount() > 1) {
      const QPointF start = part.elementAt(0);
      const QPointF end = part.currentPosition();
      if (qFuzzyCompare(start.x() + 1, end.x() + 1) && qFuzzyCompare(start.y() + 1, end.y() + 1)) closed.addPath(part);
    }
    part = QPainterPath();
  };
  for (int at = 0; at < path.elementCount(); ++at) {
    const QPainterPath::Element element = path.elementAt(at);
    if (element.isMoveTo()) {
      keepIfClosed();
      part.moveTo(element);
    } else if (element.isLineTo()) {
      part.lineTo(element);
    } else if (element.isCurveTo()) {
      part.cubicTo(element, path.elementAt(at + 1), path.elementAt(at + 2));
      at += 2;
    }
  }
  keepIfClosed();
  return closed;
}

}  // namespace velaro::app
