#pragma once

#include <QString>
#include <optional>

#include "media/video_prober.h"

namespace velaro::app {

// Probes video files with FFmpeg on a pool thread: duration, pixel size and
// the first frame, scaled to at most 512 pixels on its longer side. Files
// come from peers, so only local files and the common video containers are
// opened (no playlists or network protocols), and probing gives up after a
// bounded number of packets.
class FfmpegVideoProber final : public VideoProber {
 public:
  // FFmpeg's own console lines are switched off: failures come back as errors.
  FfmpegVideoProber();
  QCoro::Task<std::optional<VideoInfo>> probe(QString path) override;
};

// The probe itself, on the calling thread; std::runtime_error when FFmpeg
// cannot open or read the file.
std::optional<VideoInfo> probeVideoFile(const QString& path);

}  // namespace velaro::app
