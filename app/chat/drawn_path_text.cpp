/*
 * Builds a QPainterPath from a drawing's text in one left-to-right pass. Each command letter
 * decides how many numbers are read into a shared buffer, and the matching path call then uses
 * them. Anything unreadable drops the whole drawing, so a caller gets a full path or an empty one.
 */
#include <QPointF>
#include <QRectF>
#include <cctype>
#include <charconv>
#include <optional>

#include "chat/drawn_icon_shapes.h"

namespace velaro::app::drawn {

QPainterPath pathFromText(std::string_view text) {
  QPainterPath path;
  std::size_t at = 0;
  const auto skipSpace = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == ',')) ++at;
  };
  const auto number = [&]() -> std::optional<double> {
    skipSpace();
    double value = 0;
    // from_chars takes no leading blanks, hence the skip before it, and reads a decimal point
    // whatever the locale. The position moves only on success.
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
    return value;
  };
  // Reads n numbers into values; false when one is missing.
  double values[6] = {};
  const auto numbers = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const std::optional<double> value = number();
      if (!value) return false;
      values[i] = *value;
    }
    return true;
  };
  char command = 0;
  for (skipSpace(); at < text.size(); skipSpace()) {
    if (std::isalpha(static_cast<unsigned char>(text[at]))) {
      command = text[at++];
    } else if (command == 'M') {
      // In "M5 9 12 16" the first pair moves to (5, 9) and the second draws a line to (12, 16).
      command = 'L';
    } else if (command == 'Z' || command == 0) {
      // Z reads no numbers, so a number after it would never be consumed and the loop would not
      // end.
      return {};
    }
    const auto [count, ok] = [&]() -> std::pair<int, bool> {
      switch (command) {
        case 'M':
        case 'L': return {2, true};
        case 'H':
        case 'V': return {1, true};
        case 'C': return {6, true};
        case 'Q':
        case 'E': return {4, true};
        case 'O': return {3, true};
        case 'R': return {5, true};
        case 'Z': return {0, true};
        default: return {0, false};
      }
    }();
    if (!ok || !numbers(count)) return {};
    // H and V keep the other coordinate: after "M12 5", "V19" ends at (12, 19).
    const QPointF now = path.currentPosition();
    switch (command) {
      case 'M': path.moveTo(values[0], values[1]); break;
      case 'L': path.lineTo(values[0], values[1]); break;
      case 'H': path.lineTo(values[0], now.y()); break;
      case 'V': path.lineTo(now.x(), values[0]); break;
      case 'C': path.cubicTo(values[0], values[1], values[2], values[3], values[4], values[5]); break;
      case 'Q': path.quadTo(values[0], values[1], values[2], values[3]); break;
      case 'Z': path.closeSubpath(); break;
      case 'O': path.addEllipse(QPointF(values[0], values[1]), values[2], values[2]); break;
      case 'E': path.addEllipse(QPointF(values[0], values[1]), values[2], values[3]); break;
      case 'R': path.addRoundedRect(QRectF(values[0], values[1], values[2], values[3]), values[4], values[4]); break;
      default: break;
    }
  }
  return path;
}

}  // namespace velaro::app::drawn
