#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringList>

namespace velaro::app {

// The drawn icons by name, on a 24 x 24 grid, stroked with a pen of 1.8 and
// round caps and joins.
inline constexpr double kIconGrid = 24;
inline constexpr double kIconPen = 1.8;

struct IconDrawing {
  // The shape: stroked; its closed parts are filled too in the filled form.
  QPainterPath lines;
  // Details inside the shape, stroked lines and filled spots: drawn in the
  // outline form, cut out of the filled one so they still show.
  QPainterPath marks;
  QPainterPath spots;
  bool empty() const { return lines.isEmpty(); }
};

// Empty for a name without a drawing.
IconDrawing iconDrawing(const QString& name);

// Every name with a drawing.
QStringList drawnIconNames();

// The closed parts of a path, those the filled form fills: an open line
// (a handle, a stand, a pole) stays a stroke.
QPainterPath closedParts(const QPainterPath& path);

}  // namespace velaro::app
