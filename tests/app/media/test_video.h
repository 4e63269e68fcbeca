#pragma once

#include <QString>

namespace velaro::app::testing {

// Writes an MPEG-4 video of grey frames into an .mp4 or .avi file (by the
// path's extension) with FFmpeg's own encoder.
void writeTestVideo(const QString& path, int width, int height, int frames, int fps);

}  // namespace velaro::app::testing
