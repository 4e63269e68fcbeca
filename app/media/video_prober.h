#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <optional>

// Facts of a video file: what the media prober finds.
namespace velaro::app {

struct VideoInfo {
  qint64 durationMs = 0;  // 0 when unknown
  qint64 width = 0;
  qint64 height = 0;
  std::optional<QByteArray> frame;  // PNG bytes of the first frame
};

class VideoProber {
 public:
  virtual ~VideoProber() = default;
  // None when nothing was found.
  virtual QCoro::Task<std::optional<VideoInfo>> probe(QString path) = 0;
};

// The extension a video's bytes are probed under: the name's, when it is a
// short plain one, else one for its MIME type.
QString probeExtension(const QString& name, const QString& mime);

// Writes the bytes to the application's temporary folder as prefix, the
// current time in microseconds, "." and the extension, probes that file and
// deletes it again. Throws when the file cannot be written.
QCoro::Task<std::optional<VideoInfo>> probeVideoBytes(VideoProber& prober, QByteArray bytes, QString prefix,
                                                      QString extension);

}  // namespace velaro::app
