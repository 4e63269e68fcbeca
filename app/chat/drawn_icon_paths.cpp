/*
 * Holds the chat icons and finds an icon's drawing by name across all the groups. Entries are path
 * text, or a function for shapes that need arithmetic, and become painter paths only when looked
 * up. closedParts then picks out what a filled icon may fill.
 */
#include "chat/drawn_icon_paths.h"

#include <QTransform>
#include <array>
#include <cmath>
#include <numbers>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app {

namespace {

// Ten corners 36 degrees apart, alternating between radius 9.5 and 4. Starting at -90 degrees puts
// the first tip at the top, (12, 3.3), as y grows downwards.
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

// A speech bubble with its tail at the bottom start.
QPainterPath bubble() {
  QPainterPath box;
  box.addRoundedRect(QRectF(3, 4, 18, 13.5), 4.5, 4.5);
  QPainterPath tail;
  tail.moveTo(6.5, 16);
  tail.lineTo(5.5, 21);
  tail.lineTo(12, 16);
  tail.closeSubpath();
  // The tail's upper edge lies inside the box, which ends at 17.5; uniting the two removes the
  // lines where they overlap.
  return box.united(tail).simplified();
}

// Two chain links across the diagonal.
QPainterPath chain() {
  QPainterPath path;
  path.addRoundedRect(QRectF(2, 9, 11.5, 6), 3, 3);
  path.addRoundedRect(QRectF(10.5, 9, 11.5, 6), 3, 3);
  // The calls apply to points in reverse order: the centre (12, 12) moves to the origin, the links
  // turn, then move back. Turning without this would swing them round the grid's corner.
  return QTransform().translate(12, 12).rotate(-45).translate(-12, -12).map(path);
}

// A clock face with an arrow turning back round it.
QPainterPath clockBack() {
  const QRectF face(3.5, 3.5, 17, 17);
  QPainterPath path;
  // Moves to the arc's start without drawing; arcTo alone would first draw a line from the origin.
  path.arcMoveTo(face, 160);
  const QPointF start = path.currentPosition();
  // Runs clockwise from 160 degrees and stops 50 short of a full turn, leaving a gap behind the
  // arrow.
  path.arcTo(face, 160, -310);
  path.moveTo(start + QPointF(-2.4, -1.2));
  path.lineTo(start);
  path.lineTo(start + QPointF(1.2, -2.6));
  path.moveTo(12, 7.5);
  path.lineTo(12, 12);
  path.lineTo(15, 14);
  return path;
}

}  // namespace

namespace drawn {

std::span<const NamedDrawing> chatDrawings() {
  // Static because the returned span only points at it. The size must equal the number of entries:
  // more do not compile, fewer leave blank ones. Where a function is given, it supplies the lines
  // and the lines text is not read.
  static constexpr std::array<NamedDrawing, 19> kDrawings{{
      // Message actions.
      {"edit", "M5 19 L5.5 15.5 L15.5 5.5 L18.5 8.5 L8.5 18.5 Z M13.5 7.5 L16.5 10.5 M4 21.5 L20 21.5"},
      {"copy", "R9 9 11 12 2 M15 9 L15 4 L4 4 L4 16 L9 16"},
      {"reply", "M10 5 L4 11 L10 17 M4 11 L13 11 C17.5 11 20 13.5 20 19"},
      {"favorite", "", "", "", star},
      {"pin", "M8 3 L16 3 M9.5 3 L9.5 9 L6 13.5 L18 13.5 L14.5 9 L14.5 3 M12 13.5 L12 21"},
      {"recall", "O12 12 9 M9 9 L15 15 M15 9 L9 15"},
      {"delete", "M4 6.5 L20 6.5 M9 6.5 L9 3.5 L15 3.5 L15 6.5 M6 6.5 L7 20.5 L17 20.5 L18 6.5 M10 10.5 L10 16.5 M14 10.5 "
                 "L14 16.5"},
      // The phone home's tabs: a head over shoulders, a handset with its
      // earpiece at the top left, a bubble with three dots.
      {"contacts", "O12 8 4 M4.5 20.5 C4.5 16 8 13.8 12 13.8 C16 13.8 19.5 16 19.5 20.5 Z"},
      {"calls", "M5.2 3.5 L8.4 3.5 L10.2 8 L8 10 C9.2 12.3 11.7 14.8 14 16 L16 13.8 L20.5 15.6 L20.5 18.8 C20.5 19.8 19.7 "
                "20.5 18.8 20.5 C10.5 20 4 13.5 3.5 5.2 C3.5 4.3 4.3 3.5 5.2 3.5 Z"},
      {"messages", "", "", "O8 10.8 1.3 O12 10.8 1.3 O16 10.8 1.3", bubble},
      // The application's logo, drawn filled: the letter S in the bubble.
      {"logo", "",
       "M14.6 8.2 C14 7.3 13 7 12 7 C10.5 7 9.5 7.8 9.5 8.9 C9.5 11 14.5 10.3 14.5 12.6 C14.5 13.8 13.4 14.5 12 14.5 "
       "C10.8 14.5 9.8 14.1 9.3 13.2",
       "", bubble},
      // The link sheets: the link, a clipboard, an arrow into a tray, the
      // used addresses' clock, a stopwatch, an arrow that goes out and comes
      // back, an arrow up out of a box, a cross.
      {"link", "", "", "", chain},
      {"paste", "M9 5 L6.5 5 Q5 5 5 6.5 L5 19.5 Q5 21 6.5 21 L17.5 21 Q19 21 19 19.5 L19 6.5 Q19 5 17.5 5 L15 5 R9 3 6 4 1 "
                "M8.5 12 L15.5 12 M8.5 16 L13.5 16"},
      {"paste-all", "M12 3.5 L12 14 M7.5 9.5 L12 14 L16.5 9.5 M4 14 L4 20 L20 20 L20 14"},
      {"used", "", "", "", clockBack},
      {"lifetime", "O12 13.5 7.5 M9.5 2.5 L14.5 2.5 M12 2.5 L12 6 M12 13.5 L12 9.5 M18 5.5 L19.5 7"},
      {"callback", "M9 4.5 L4 9.5 L9 14.5 M4 9.5 L14.5 9.5 C17.8 9.5 20 11.8 20 15 C20 18.2 17.8 20.5 14.5 20.5 L11 20.5"},
      {"share", "M12 3 L12 15 M7.5 7.5 L12 3 L16.5 7.5 M8.5 10.5 L5 10.5 L5 21 L19 21 L19 10.5 L15.5 10.5"},
      {"clear", "M6 6 L18 18 M18 6 L6 18"},
  }};
  return kDrawings;
}

}  // namespace drawn

namespace {

template <class Visit>
void eachDrawing(Visit visit) {
  // The order of the groups matters, as iconDrawing prefers the first match.
  for (const auto group : {drawn::chatDrawings(), drawn::settingsDrawings(), drawn::composerDrawings(),
                           drawn::mediaDrawings()}) {
    for (const drawn::NamedDrawing& drawing : group) visit(drawing);
  }
}

}  // namespace

// Visits every entry, but once a drawing that is not empty is found, later ones of the same name
// are skipped. An unknown name returns an empty drawing, which DrawnIconItem reports as not drawn.
IconDrawing iconDrawing(const QString& name) {
  IconDrawing found;
  eachDrawing([&](const drawn::NamedDrawing& drawing) {
    if (found.empty() && name == QLatin1String(drawing.name)) {
      found = {drawing.computed ? drawing.computed() : drawn::pathFromText(drawing.lines),
               drawn::pathFromText(drawing.marks), drawn::pathFromText(drawing.spots)};
    }
  });
  return found;
}

QStringList drawnIconNames() {
  QStringList names;
  eachDrawing([&](const drawn::NamedDrawing& drawing) { names.append(QLatin1String(drawing.name)); });
  return names;
}

// Splits the path at each move and keeps the parts that end where they began. Both links of
// chain() stay, while clockBack() gives nothing, since its arc, arrow and hands are all open.
QPainterPath closedParts(const QPainterPath& path) {
  QPainterPath closed;
  closed.setFillRule(path.fillRule());
  QPainterPath part;
  const auto keepIfClosed = [&] {
    // A lone move ends at its own start and would pass as closed.
    if (part.elementCount() > 1) {
      const QPointF start = part.elementAt(0);
      const QPointF end = part.currentPosition();
      // qFuzzyCompare is relative and fails for tiny differences next to zero; adding 1 to both
      // sides avoids that.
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
      // Qt stores a curve as three elements, the two control points and the end, so the two that
      // follow are used here and skipped.
      part.cubicTo(element, path.elementAt(at + 1), path.elementAt(at + 2));
      at += 2;
    }
  }
  // No move follows the last part, so it has to be checked here.
  keepIfClosed();
  return closed;
}

}  // namespace velaro::app
