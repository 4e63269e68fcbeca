// The drawings of the settings rows, one distinct picture a row, the
// account's QR button and the phone rows' chevron.
#include <QTransform>
#include <array>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app::drawn {
namespace {

// A broom leaning to the end: handle, binding and bristles.
QPainterPath broom() {
  return QTransform().translate(12, 12).rotate(30).translate(-12, -12).map(
      pathFromText("M12 2 L12 11 R9 11 6 3 1 M8.5 14 L15.5 14 L17.5 21 L6.5 21 Z M10.3 17 L9.8 21 M13.7 17 L14.2 21"));
}

}  // namespace

std::span<const NamedDrawing> settingsDrawings() {
  static constexpr std::array<NamedDrawing, 16> kDrawings{{
      {"language", "O12 12 9 E12 12 4 9 M3 12 L21 12"},
      // A large and a small letter A.
      {"text-size", "M2.5 20 L8 4 L13.5 20 M4.6 14 L11.4 14 M15 20 L18.5 11 L22 20 M16.2 17 L20.8 17"},
      // Half of a disc dark: light and dark.
      {"appearance", "O12 12 9", "", "M12 3 C16.97 3 21 7.03 21 12 C21 16.97 16.97 21 12 21 Z"},
      {"notifications", "M6 16.5 L6 11 C6 7.2 8.6 4.5 12 4.5 C15.4 4.5 18 7.2 18 11 L18 16.5 L19.5 18 L4.5 18 Z "
                        "M12 2.5 L12 4.5 M10 20.5 Q12 22 14 20.5"},
      {"privacy", "R5 10.5 14 10.5 2 M8 10.5 L8 7.5 C8 5 9.8 3.5 12 3.5 C14.2 3.5 16 5 16 7.5 L16 10.5",
       "M12 15.5 L12 18", "O12 14.8 1.5"},
      {"note", "M3.5 11.6 L3.5 5 Q3.5 3.5 5 3.5 L11.6 3.5 L20.5 12.4 Q21.2 13.1 20.5 13.8 L13.8 20.5 Q13.1 21.2 12.4 20.5 Z",
       "", "O8 8 1.5"},
      {"recovery-phrase", "O7.5 16.5 4 M10.3 13.7 L20 4 M17 7 L19.5 9.5 M14.5 9.5 L16.5 11.5"},
      // Two arrows, one each way.
      {"move", "M4 8 L19 8 M15.5 4.5 L19 8 L15.5 11.5 M20 16 L5 16 M8.5 12.5 L5 16 L8.5 19.5"},
      {"clear-cache", "", "", "", broom},
      {"tutorial", "M12 6.5 C10 5 7 4.5 3.5 5 L3.5 18.5 C7 18 10 18.5 12 20 C14 18.5 17 18 20.5 18.5 L20.5 5 "
                   "C17 4.5 14 5 12 6.5 Z M12 6.5 L12 20"},
      {"mail", "R3 5.5 18 13 2 M3.8 7 L12 13 L20.2 7"},
      {"agreement", "M6.5 3 L14 3 L19 8 L19 19.5 Q19 21 17.5 21 L6.5 21 Q5 21 5 19.5 L5 4.5 Q5 3 6.5 3 Z M14 3 L14 8 L19 8",
       "M8.5 12.5 L15.5 12.5 M8.5 16.5 L15.5 16.5"},
      {"privacy-policy", "M12 3 L19.5 6 L19.5 11 C19.5 16 16.3 19.6 12 21 C7.7 19.6 4.5 16 4.5 11 L4.5 6 Z",
       "M8.8 12 L11 14.2 L15.3 9.8"},
      // A door left by an arrow.
      {"leave", "M13 4 L6.5 4 Q5 4 5 5.5 L5 18.5 Q5 20 6.5 20 L13 20 M10 12 L20 12 M16.5 8.5 L20 12 L16.5 15.5"},
      // Three finder squares; their cores and a few modules are spots.
      {"qr", "R3.5 3.5 6.5 6.5 1.2 R14 3.5 6.5 6.5 1.2 R3.5 14 6.5 6.5 1.2", "",
       "R5.75 5.75 2 2 0 R16.25 5.75 2 2 0 R5.75 16.25 2 2 0 R14 14 2.4 2.4 0 R18.1 14 2.4 2.4 0 R16 16.1 2.4 2.4 0 "
       "R14 18.1 2.4 2.4 0 R18.1 18.1 2.4 2.4 0"},
      {"chevron", "M9 5 L16 12 L9 19"},
  }};
  return kDrawings;
}

}  // namespace velaro::app::drawn
