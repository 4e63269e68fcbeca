#pragma once

#include <QPainterPath>
#include <QPointF>
#include <initializer_list>
#include <span>

#include "chat/drawn_icon_paths.h"

// The drawings' own pieces, shared by the files that hold them by group.
namespace velaro::app::drawn {

struct NamedDrawing {
  const char* name;
  IconDrawing (*draw)();
};

// The message actions, the phone home's tabs, the logo and the link sheets.
std::span<const NamedDrawing> chatDrawings();
// The settings rows, the QR button and the rows' chevron.
std::span<const NamedDrawing> settingsDrawings();
// The voice changer, the emoji panel and the stickers.
std::span<const NamedDrawing> composerDrawings();

// Open strokes through the points, in order.
inline void polyline(QPainterPath& path, std::initializer_list<QPointF> points) {
  bool first = true;
  for (const QPointF& point : points) {
    if (first) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
    first = false;
  }
}

inline void circle(QPainterPath& path, QPointF centre, double radius) { path.addEllipse(centre, radius, radius); }

}  // namespace velaro::app::drawn
