#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <optional>

#include "places/location_settings.h"
#include "places/tile_cache.h"
#include "web/web_fetch.h"

// The tiles of every map in the window: from memory, from disk or from the
// tile server of the settings, at most a few requests at a time, the tile
// asked for last going first. A tile that is not there yet, or failed, is
// drawn empty by the map; nothing here ever waits on the UI's behalf.
namespace velaro::app {

struct MapTileLimits {
  qint64 memoryBytes = 96LL * 1024 * 1024;
  qint64 diskBytes = 64LL * 1024 * 1024;
  int requestsInFlight = 6;
  // Tiles asked for but not started; the oldest are forgotten beyond this.
  int waiting = 64;
};

// The URL of a tile from the template; none unless the template is an
// http(s) URL that names {z}, {x} and {y}.
std::optional<QUrl> tileUrl(const QString& urlTemplate, const TileId& tile);

// Lives on the UI thread as long as the maps that draw from it, and is used
// there only (a map gathers its tiles before Qt Quick paints it on the
// render thread); the tools and settings outlive it. A request still
// running when it goes is dropped.
class MapTiles : public QObject {
  Q_OBJECT

 public:
  // An empty cache folder keeps tiles in memory only.
  MapTiles(WebTools tools, const LocationSettings& settings, QString cacheFolder, MapTileLimits limits = {},
           QObject* parent = nullptr);
  ~MapTiles() override;

  // The tile when it is at hand; otherwise none, and it is fetched unless it
  // failed in the last half minute. Safe to call on every frame.
  const QImage* tile(const TileId& tile);
  // The tile from memory only, for the frames that must not touch the disk.
  const QImage* cached(const TileId& tile);
  bool configured() const;
  int inFlight() const { return inFlight_; }

 signals:
  // A tile came in: the maps that lacked it draw again.
  void tileArrived();

 private:
  void request(const TileId& tile);
  void startWaiting();
  QCoro::Task<void> fetch(TileId tile);
  std::optional<QImage> decoded(const QByteArray& bytes) const;

  WebTools tools_;
  const LocationSettings& settings_;
  MapTileLimits limits_;
  TileMemoryCache memory_;
  std::optional<TileDiskCache> disk_;
  std::deque<TileId> waiting_;
  QSet<TileId> pending_;
  QHash<TileId, qint64> failedAt_;  // clock ms
  int inFlight_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velaro::app
