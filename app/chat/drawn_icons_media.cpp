// The drawings of the call pages' and the media viewers' controls, the
// composer's keyboard and send arrow, and the home rail's gear.
#include <QTransform>
#include <array>
#include <cmath>
#include <numbers>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app::drawn {
namespace {

// Eight square teeth round a ring; the hole is a mark, so the filled form
// keeps it.
QPainterPath gear() {
  QPainterPath path;
  constexpr int kTeeth = 8;
  constexpr double kOuter = 9.3;
  constexpr double kInner = 6.8;
  constexpr double kHalfTooth = std::numbers::pi / kTeeth / 2.2;
  for (int tooth = 0; tooth < kTeeth; ++tooth) {
    const double middle = tooth * 2 * std::numbers::pi / kTeeth;
    const auto at = [](double radius, double angle) {
      return QPointF(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
    };
    const QPointF start = at(kInner, middle - 2 * kHalfTooth);
    if (tooth == 0) {
      path.moveTo(start);
    } else {
      path.lineTo(start);
    }
    path.lineTo(at(kOuter, middle - kHalfTooth));
    path.lineTo(at(kOuter, middle + kHalfTooth));
    path.lineTo(at(kInner, middle + 2 * kHalfTooth));
  }
  path.closeSubpath();
  return path;
}

// Another drawing struck through from corner to corner: the thing is off.
QPainterPath struckThrough(const char* name) {
  QPainterPath path = iconDrawing(QLatin1String(name)).lines;
  path.moveTo(3.5, 3.5);
  path.lineTo(20.5, 20.5);
  return path;
}
QPainterPath microphoneOff() { return struckThrough("microphone"); }
QPainterPath videoOff() { return struckThrough("video"); }
QPainterPath soundOff() { return struckThrough("sound"); }

}  // namespace

std::span<const NamedDrawing> mediaDrawings() {
  static constexpr std::array<NamedDrawing, 17> kDrawings{{
      // A camera body with its lens to the end.
      {"video", "R2.5 6.5 12.5 11 2 M15 10.5 L21.5 7 L21.5 17 L15 13.5 Z"},
      // Two arrows chasing each other round: the camera turns about.
      {"video-off", "", "", "", videoOff},
      {"microphone-off", "", "", "", microphoneOff},
      {"flip", "M19.5 9.5 C18.3 6.2 15.4 4 12 4 C8.6 4 5.7 6.2 4.5 9.5 M19.5 5 L19.5 9.5 L15 9.5 "
               "M4.5 14.5 C5.7 17.8 8.6 20 12 20 C15.4 20 18.3 17.8 19.5 14.5 M4.5 19 L4.5 14.5 L9 14.5"},
      {"minus", "M5 12 L19 12"},
      {"pause", "R6.5 5 4 14 1 R13.5 5 4 14 1"},
      // A loudspeaker and its sound; struck through, the sound is off.
      {"sound", "M3.5 9 L7.5 9 L12.5 4.5 L12.5 19.5 L7.5 15 L3.5 15 Z M15.5 9 C16.8 10.5 16.8 13.5 15.5 15 "
                "M18 6.5 C20.8 9.5 20.8 14.5 18 17.5"},
      {"sound-off", "", "", "", soundOff},
      {"more", "O5 12 1.2 O12 12 1.2 O19 12 1.2"},
      {"arrow-left", "M19.5 12 L4.5 12 M10.5 6 L4.5 12 L10.5 18"},
      {"arrow-right", "M4.5 12 L19.5 12 M13.5 6 L19.5 12 L13.5 18"},
      {"down", "M5 9 L12 16 L19 9"},
      {"back", "M15 5 L8 12 L15 19"},
      // The reply arrow turned the other way: passes the item on.
      {"forward-arrow", "M14 5 L20 11 L14 17 M20 11 L11 11 C6.5 11 4 13.5 4 19"},
      {"send", "M3.5 4.5 L21 12 L3.5 19.5 L6.5 12 Z", "M6.5 12 L12 12"},
      {"keyboard", "R2.5 5.5 19 13 2", "M8 15.5 L16 15.5",
       "O6.5 9 1 O10 9 1 O14 9 1 O17.5 9 1 O6.5 12.3 1 O10 12.3 1 O14 12.3 1 O17.5 12.3 1"},
      {"gear", "", "O12 12 3", "", gear},
  }};
  return kDrawings;
}

}  // namespace velaro::app::drawn
