#pragma once

#include <QSizeF>
#include <QString>
#include <cstdint>

#include "models/message.h"

namespace velaro::app {

// "512 B", "1.5 KB", "2.0 MB".
QString formatSize(std::int64_t bytes);
// A video's length: "m:ss", "h:mm:ss" from an hour, "--:--" when unknown.
QString formatVideoTime(std::int64_t ms);
// The box of a picture or video in a bubble, from its proportions.
QSizeF mediaDisplaySize(const MediaInfo& media);
// The box of a sticker: its proportions with the longer side 120, a square
// when they are not known.
QSizeF stickerDisplaySize(const MediaInfo& media);

}  // namespace velaro::app
