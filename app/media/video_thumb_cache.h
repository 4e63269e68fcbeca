#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

#include "bindings/messaging_records.h"
#include "media/video_prober.h"
#include "runtime/work_count.h"

namespace velaro::app {

// A first frame and duration found for a video that came without them.
struct VideoThumb {
  QByteArray bytes;
  qint64 width = 0;
  qint64 height = 0;
  qint64 durationMs = 0;
};

// First frames and durations of received videos whose message carries none:
// the video's plaintext is loaded, written to a temporary file and probed,
// two videos at a time, each URL once per run of the process (a failure is
// remembered too). The message views read it and listen to changed().
//
// Owned by the application state, main thread only. Jobs still running when
// it is destroyed end without touching it; their loader and prober belong to
// the state, which closes the cache and awaits closed() before it goes.
class VideoThumbCache final : public QObject {
  Q_OBJECT

 public:
  using ByteLoader = std::function<QCoro::Task<QByteArray>(MediaInfo media)>;

  explicit VideoThumbCache(VideoProber& prober, QObject* parent = nullptr);
  ~VideoThumbCache() override;

  // Set by the application state once it can open media.
  void setByteLoader(ByteLoader loader) { loader_ = std::move(loader); }

  // Queues a frame for the media when it needs one and none is known.
  void ensure(const MediaInfo& media);
  std::optional<VideoThumb> peek(const MediaInfo& media) const;
  // The media's own thumbnail, else the frame found, else nothing.
  QByteArray thumbBytes(const MediaInfo& media) const;
  // The media's own duration when positive, else the one found, else 0.
  qint64 durationOf(const MediaInfo& media) const;
  // A frame is expected: the media needs one and has no entry yet.
  bool working(const MediaInfo& media) const;
  // Making the frame failed.
  bool failed(const MediaInfo& media) const;

  int changeCount() const { return changes_; }

  // Starts no more jobs; what is queued is forgotten.
  void close();
  // Completes once no job is running.
  QCoro::Task<void> closed();

 Q_SIGNALS:
  // After every finished job, with the count of jobs finished so far.
  void changed(int count);

 private:
  bool eligible(const MediaInfo& media) const;
  void pump();
  QCoro::Task<void> run(MediaInfo media);
  // Touches nothing of the cache, which may be gone when it ends.
  static QCoro::Task<std::optional<VideoThumb>> make(VideoProber& prober, ByteLoader loader, MediaInfo media);

  VideoProber& prober_;
  ByteLoader loader_;
  QHash<QString, std::optional<VideoThumb>> done_;
  QSet<QString> queued_;
  std::deque<MediaInfo> queue_;
  WorkCount running_;
  bool closing_ = false;
  int changes_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velaro::app
