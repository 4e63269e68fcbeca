#pragma once

#include <QPainterPath>
#include <span>
#include <string_view>

#include "chat/drawn_icon_paths.h"

// The drawings' tables by group, and the text they are written in.
namespace velaro::app::drawn {

struct NamedDrawing {
  const char* name;
  // Written as path texts (pathFromText): the shape, its marks, its spots.
  const char* lines;
  const char* marks = "";
  const char* spots = "";
  // A shape worked out rather than written, in place of `lines`.
  QPainterPath (*computed)() = nullptr;
};

// The message actions, the phone home's tabs, the logo and the link sheets.
std::span<const NamedDrawing> chatDrawings();
// The settings rows, the QR button and the rows' chevron.
std::span<const NamedDrawing> settingsDrawings();
// The voice changer, the emoji panel and the stickers.
std::span<const NamedDrawing> composerDrawings();
// The call pages' and the viewers' controls, the keyboard, send and gear.
std::span<const NamedDrawing> mediaDrawings();

// A path from commands with absolute coordinates on the grid, as SVG's path
// data writes them: "M x y" moves, "L x y" (more pairs after an M or an L
// are lines too), "H x", "V y", "C x1 y1 x2 y2 x y", "Q x1 y1 x y", "Z"
// closes; "O cx cy r" adds a circle, "E cx cy rx ry" an ellipse and
// "R x y w h r" a rectangle with rounded corners. Empty when the text is not
// of that form.
QPainterPath pathFromText(std::string_view text);

}  // namespace velaro::app::drawn
