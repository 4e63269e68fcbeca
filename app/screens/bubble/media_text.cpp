/*
 * Turns byte counts and lengths into short labels, and the pixel dimensions of media into the box
 * a bubble draws.
 */
#include "screens/bubble/media_text.h"

#include <algorithm>

#include "chat_format/time_labels.h"

namespace velaro::app {

QString formatSize(std::int64_t bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  if (bytes >= 1'048'576)
    return QStringLiteral("%1 MB").arg(static_cast<double>(bytes) / 1'048'576.0, 0, 'f', 1);
  return QStringLiteral("%1 KB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
}

QString formatVideoTime(std::int64_t ms) { return ms < 1 ? QStringLiteral("--:--") : videoClock(ms); }

QSizeF mediaDisplaySize(const MediaInfo& media) {
  double aspect = 1.0;
  if (media.width > 0 && media.height > 0) {
    aspect = static_cast<double>(media.width) / static_cast<double>(media.height);
  } else if (media.kind == u"video") {
    aspect = 16.0 / 9.0;
  }
  // Very wide or tall media are cropped to these proportions: 1000x250 (4.0) becomes 2.0, so 220
  // by 110, while 600x800 (0.75) gives 210 by 280.
  aspect = std::clamp(aspect, 0.6, 2.0);
  const double width = std::min(280.0 * aspect, 220.0);
  return {width, width / aspect};
}

QSizeF stickerDisplaySize(const MediaInfo& media) {
  constexpr double side = 120;
  // This also keeps a zero height out of the division below.
  if (media.width <= 0 || media.height <= 0) return {side, side};
  const double aspect = static_cast<double>(media.width) / static_cast<double>(media.height);
  return aspect >= 1 ? QSizeF(side, side / aspect) : QSizeF(side * aspect, side);
}

}  // namespace velaro::app
