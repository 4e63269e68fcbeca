/*
 * Serves map tiles from memory first, then from disk, and otherwise queues a download and returns
 * nothing for now. A tile asked for goes from tile() through request() into waiting_, and
 * startWaiting() moves it on to fetch() when a request slot is free. pending_ holds both the
 * waiting tiles and those being fetched, so one tile is not downloaded twice at once. When fetch()
 * ends it stores the image or notes the failure, then starts the next waiting tile.
 */
#include "places/map_tiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QThread>

#include "runtime/detached.h"

namespace velaro::app {
namespace {

constexpr qint64 kTileMaxBytes = 1024 * 1024;
constexpr qint64 kTileStepLimitMs = 10'000;
constexpr qint64 kTileTotalLimitMs = 30'000;
constexpr qint64 kFailedTileRetryMs = 30'000;

// One folder per tile source, so a changed template never shows old tiles.
QString sourceFolder(const QString& cacheFolder, const QString& urlTemplate) {
  // No folder means no disk cache: the constructor then leaves disk_ empty.
  if (cacheFolder.isEmpty() || urlTemplate.isEmpty()) return {};
  const QByteArray digest = QCryptographicHash::hash(urlTemplate.toUtf8(), QCryptographicHash::Sha256).toHex();
  return QDir(cacheFolder).filePath(QString::fromLatin1(digest.left(16)));
}

}  // namespace

std::optional<QUrl> tileUrl(const QString& urlTemplate, const TileId& tile) {
  for (const char* field : {"{z}", "{x}", "{y}"}) {
    if (!urlTemplate.contains(QLatin1String(field))) return std::nullopt;
  }
  QString text = urlTemplate;
  text.replace(QLatin1String("{z}"), QString::number(tile.z))
      .replace(QLatin1String("{x}"), QString::number(tile.x))
      .replace(QLatin1String("{y}"), QString::number(tile.y));
  // Strict parsing rejects a malformed template instead of repairing it. The host is checked
  // apart, because a URL can be valid without one.
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    return std::nullopt;
  }
  return url;
}

MapTiles::MapTiles(WebTools tools, const LocationSettings& settings, QString cacheFolder, MapTileLimits limits,
                   QObject* parent)
    : QObject(parent), tools_(tools), settings_(settings), limits_(limits), memory_(limits.memoryBytes) {
  const QString folder = sourceFolder(cacheFolder, settings.tileUrlTemplate);
  if (!folder.isEmpty()) disk_.emplace(folder, limits.diskBytes);
}

// Each running fetch() holds its own share of this flag, so it can still read it after the object
// is gone.
MapTiles::~MapTiles() { *alive_ = false; }

bool MapTiles::configured() const { return tileUrl(settings_.tileUrlTemplate, {}).has_value(); }

const QImage* MapTiles::cached(const TileId& tile) {
  Q_ASSERT(thread() == QThread::currentThread());
  return memory_.find(tile);
}

const QImage* MapTiles::tile(const TileId& tile) {
  Q_ASSERT(thread() == QThread::currentThread());
  if (const QImage* image = memory_.find(tile)) return image;
  if (disk_) {
    if (const std::optional<QByteArray> bytes = disk_->read(tile)) {
      // Bytes on disk that do not decode count as missing, and the tile is requested again.
      if (std::optional<QImage> image = decoded(*bytes)) {
        memory_.insert(tile, std::move(*image));
        // Looked up again because the image was moved into the cache, which owns what the caller
        // gets.
        return memory_.find(tile);
      }
    }
  }
  request(tile);
  return nullptr;
}

std::optional<QImage> MapTiles::decoded(const QByteArray& bytes) const {
  QImage image = QImage::fromData(bytes);
  if (image.isNull()) return std::nullopt;
  // The format the painter draws fastest.
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void MapTiles::request(const TileId& tile) {
  if (!configured()) return;
  if (const auto failed = failedAt_.constFind(tile); failed != failedAt_.constEnd()) {
    // A tile that failed at 5,000 ms is refused up to 34,999 ms; from 35,000 ms its entry is
    // erased and it may be fetched again.
    if (tools_.clock.nowMs() - *failed < kFailedTileRetryMs) return;
    failedAt_.erase(failed);
  }
  if (pending_.contains(tile)) {
    // Pending but not waiting means in flight. A waiting tile is taken out and put back at the
    // front, so the tiles drawn now overtake those scrolled past.
    const auto queued = std::find(waiting_.begin(), waiting_.end(), tile);
    if (queued == waiting_.end()) return;  // already on its way
    waiting_.erase(queued);
  } else {
    pending_.insert(tile);
  }
  waiting_.push_front(tile);
  while (int(waiting_.size()) > limits_.waiting) {
    // A dropped tile must leave pending_ too, or a later request would take it for one in flight
    // and never start it.
    pending_.remove(waiting_.back());
    waiting_.pop_back();
  }
  startWaiting();
}

void MapTiles::startWaiting() {
  while (inFlight_ < limits_.requestsInFlight && !waiting_.empty()) {
    const TileId next = waiting_.front();
    waiting_.pop_front();
    // Taken off the queue and counted before the start, because a QCoro task runs at once up to
    // its first real wait and may even finish, calling this method again.
    ++inFlight_;
    startDetached(fetch(next), QStringLiteral("map tile"));
  }
}

QCoro::Task<void> MapTiles::fetch(TileId tile) {
  const std::shared_ptr<bool> alive = alive_;
  WebFetchRequest request;
  request.url = *tileUrl(settings_.tileUrlTemplate, tile);
  request.headers = {{"user-agent", placesUserAgent(settings_).toUtf8()}};
  request.maxRedirects = 3;
  request.maxBytes = kTileMaxBytes;
  request.stepLimitMs = kTileStepLimitMs;
  request.totalLimitMs = kTileTotalLimitMs;
  request.rules.allowLoopback = settings_.allowLoopback;
  std::optional<QByteArray> body;
  try {
    WebFetchReply reply = co_await fetchWeb(tools_, request);
    if (reply.status == 200) body = std::move(reply.body);
  } catch (...) {
    // An unreachable server or a refused host leaves the tile empty.
  }
  // The object may have been destroyed during the wait, so no member may be touched before this
  // check.
  if (!*alive) co_return;
  // Failures reach this point too, since the exceptions were caught above; otherwise the slot
  // would stay taken and the tile pending for good.
  --inFlight_;
  pending_.remove(tile);
  // A 200 answer that is no image is treated as a failure, so only bytes that decode reach the
  // disk.
  std::optional<QImage> image = body ? decoded(*body) : std::nullopt;
  if (image) {
    if (disk_) disk_->write(tile, *body);
    memory_.insert(tile, std::move(*image));
    // Sent after the insert, so a map that redraws at once finds the tile in memory.
    emit tileArrived();
  } else {
    failedAt_.insert(tile, tools_.clock.nowMs());
  }
  startWaiting();
}

}  // namespace velaro::app

#include "moc_map_tiles.cpp"
