/*
 * Finds first frames for videos that came without one, and remembers the outcome by URL. ensure()
 * queues a video, pump() starts jobs while fewer than two run, and run() stores the result,
 * signals the change and pumps again. The readers only look at what is stored and start no work.
 * To shut down, call close() and then await closed().
 */
#include "media/video_thumb_cache.h"

#include <exception>

#include "runtime/detached.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

constexpr int kMaxJobs = 2;

}  // namespace

VideoThumbCache::VideoThumbCache(VideoProber& prober, QObject* parent) : QObject(parent), prober_(prober) {}

// Running jobs share this flag and read it after their wait, so they learn that the cache is gone
// without touching it.
VideoThumbCache::~VideoThumbCache() { *alive_ = false; }

bool VideoThumbCache::eligible(const MediaInfo& media) const {
  return media.kind == QLatin1String("video") && media.thumb.isEmpty() && !media.url.isEmpty() && loader_;
}

void VideoThumbCache::ensure(const MediaInfo& media) {
  // A URL stays in queued_ while it waits and while it runs, and moves to done_ afterwards, so
  // repeated calls from the views start a single job.
  if (closing_ || !eligible(media) || done_.contains(media.url) || queued_.contains(media.url)) return;
  queued_.insert(media.url);
  queue_.push_back(media);
  pump();
}

void VideoThumbCache::pump() {
  while (!closing_ && running_.count() < kMaxJobs && !queue_.empty()) {
    MediaInfo next = std::move(queue_.front());
    queue_.pop_front();
    // Counted before the job starts: a task that never has to wait finishes inside this call and
    // already calls done() and pump().
    running_.add();
    startDetached(run(std::move(next)), QStringLiteral("video thumb"));
  }
}

QCoro::Task<void> VideoThumbCache::run(MediaInfo media) {
  // Copied before the wait, because members cannot be read afterwards until the flag has been
  // checked.
  const std::shared_ptr<bool> alive = alive_;
  std::optional<VideoThumb> made = co_await make(prober_, loader_, media);
  if (!*alive) co_return;
  // The tables and the count are settled before the signal, so a listener sees this job as
  // finished.
  done_.insert(media.url, std::move(made));
  running_.done();
  queued_.remove(media.url);
  ++changes_;
  Q_EMIT changed(changes_);
  pump();
}

QCoro::Task<std::optional<VideoThumb>> VideoThumbCache::make(VideoProber& prober, ByteLoader loader,
                                                            MediaInfo media) {
  std::exception_ptr failure;
  try {
    if (!loader) co_return std::nullopt;
    QByteArray bytes = co_await loader(media);
    std::optional<VideoInfo> probed =
        co_await probeVideoBytes(prober, std::move(bytes), QStringLiteral("thumb_"), probeExtension(media.name, media.mime));
    // A probe without a frame counts as a failure, even if it found a duration.
    if (!probed || !probed->frame) co_return std::nullopt;
    co_return VideoThumb{*probed->frame, probed->width, probed->height, probed->durationMs};
  } catch (...) {
    failure = std::current_exception();
  }
  relayLog(QStringLiteral("video thumb fallback failed: ") + logErr(failure));
  co_return std::nullopt;
}

void VideoThumbCache::close() {
  closing_ = true;
  // Waiting URLs are released here; running jobs remove their own when they end.
  for (const MediaInfo& media : queue_) queued_.remove(media.url);
  queue_.clear();
}

QCoro::Task<void> VideoThumbCache::closed() { co_await running_.drained(); }

// None both for an unknown URL and for a failed one; failed() tells them apart.
std::optional<VideoThumb> VideoThumbCache::peek(const MediaInfo& media) const { return done_.value(media.url); }

QByteArray VideoThumbCache::thumbBytes(const MediaInfo& media) const {
  if (!media.thumb.isEmpty()) return media.thumb;
  const std::optional<VideoThumb> found = peek(media);
  return found ? found->bytes : QByteArray();
}

qint64 VideoThumbCache::durationOf(const MediaInfo& media) const {
  if (media.duration_ms > 0) return media.duration_ms;
  const std::optional<VideoThumb> found = peek(media);
  return found ? found->durationMs : 0;
}

bool VideoThumbCache::working(const MediaInfo& media) const { return eligible(media) && !done_.contains(media.url); }

bool VideoThumbCache::failed(const MediaInfo& media) const {
  const auto found = done_.constFind(media.url);
  return found != done_.constEnd() && !found->has_value();
}

}  // namespace velaro::app

#include "moc_video_thumb_cache.cpp"
