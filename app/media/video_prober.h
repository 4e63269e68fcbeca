#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <optional>

// Facts of a video file: what the platform's media prober finds.
namespace velaro::app {

struct VideoInfo {
  qint64 durationMs = 0;  // 0 when unknown
  qint64 width = 0;
  qint64 height = 0;
  std::optional<QByteArray> frame;  // image bytes of the first frame
};

class VideoProber {
 public:
  virtual ~VideoProber() = default;
  // None when nothing was found.
  virtual QCoro::Task<std::optional<VideoInfo>> probe(QString path) = 0;
};

// Until the media prober arrives: finds nothing, so videos go without size,
// duration or thumbnail unless the caller knows them.
class NoVideoProber final : public VideoProber {
 public:
  QCoro::Task<std::optional<VideoInfo>> probe(QString) override { co_return std::nullopt; }
};

}  // namespace velaro::app
