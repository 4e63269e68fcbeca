/*
 * Keeps map tiles within byte bounds, in memory as images and on disk as files. Both caches lean
 * on one use order, a linked list for recency plus a hash from tile to list place and cost. An
 * insert or write adds the tile to that order, then asks it which tiles went over the bound and
 * deletes their data. A hit moves the tile to the recent end.
 */
#include "places/tile_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace velaro::app {
namespace {

// "z/x/y.png" relative to the cache folder; none for any other file.
std::optional<TileId> tileOfCachePath(const QString& relative) {
  const QStringList parts = relative.split(QLatin1Char('/'));
  if (parts.size() != 3 || !parts[2].endsWith(QLatin1String(".png"))) return std::nullopt;
  bool okZ = false;
  bool okX = false;
  bool okY = false;
  // The last part loses its four-character ending before it is parsed: "5/17/11.png" gives {5, 17,
  // 11}.
  const TileId tile{parts[0].toInt(&okZ), parts[1].toInt(&okX), parts[2].chopped(4).toInt(&okY)};
  if (!okZ || !okX || !okY) return std::nullopt;
  return tile;
}

}  // namespace

void TileUseOrder::add(const TileId& tile, qint64 bytes) {
  // Takes out an old entry first, so that its cost is not counted twice: a tile going from 300 to
  // 500 bytes adds 200 to the total.
  remove(tile);
  order_.push_back(tile);
  entries_.insert(tile, {std::prev(order_.end()), bytes});
  bytes_ += bytes;
}

void TileUseOrder::touch(const TileId& tile) {
  const auto found = entries_.find(tile);
  if (found == entries_.end()) return;
  // Moving the node by splice keeps its iterator valid, so the place stored in the entry needs no
  // update.
  order_.splice(order_.end(), order_, found->place);
}

void TileUseOrder::remove(const TileId& tile) {
  const auto found = entries_.find(tile);
  if (found == entries_.end()) return;
  bytes_ -= found->bytes;
  // The list node goes before the entry, because the entry holds the iterator to it.
  order_.erase(found->place);
  entries_.erase(found);
}

QList<TileId> TileUseOrder::overBound() {
  QList<TileId> dropped;
  while (bytes_ > maxBytes_ && !order_.empty()) {
    // A copy, since remove() destroys the list node. With a bound of 100 and costs 40, 50 and 30,
    // dropping the 40 leaves 80 and the loop ends.
    const TileId oldest = order_.front();
    dropped.push_back(oldest);
    remove(oldest);
  }
  return dropped;
}

const QImage* TileMemoryCache::find(const TileId& tile) {
  const auto found = images_.constFind(tile);
  if (found == images_.constEnd()) return nullptr;
  order_.touch(tile);
  // Points into the hash, so the caller must not keep it across an insert.
  return &*found;
}

void TileMemoryCache::insert(const TileId& tile, QImage image) {
  // The size is read before the image is moved away. An image larger than the whole bound is
  // itself dropped below.
  order_.add(tile, image.sizeInBytes());
  images_.insert(tile, std::move(image));
  for (const TileId& dropped : order_.overBound()) images_.remove(dropped);
}

TileDiskCache::TileDiskCache(QString folder, qint64 maxBytes) : folder_(std::move(folder)), order_(maxBytes) {
  scan();
  trim();
}

QString TileDiskCache::pathOf(const TileId& tile) const {
  return QStringLiteral("%1/%2/%3/%4.png").arg(folder_).arg(tile.z).arg(tile.x).arg(tile.y);
}

void TileDiskCache::scan() {
  struct Found {
    TileId tile;
    qint64 bytes;
    QDateTime modified;
  };
  QList<Found> found;
  const QDir root(folder_);
  QDirIterator files(folder_, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QFileInfo info(files.next());
    if (const std::optional<TileId> tile = tileOfCachePath(root.relativeFilePath(info.filePath()))) {
      found.push_back({*tile, info.size(), info.lastModified()});
    }
  }
  // add() puts each tile at the recent end, so the oldest file has to be added first.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.modified < b.modified; });
  for (const Found& file : found) order_.add(file.tile, file.bytes);
}

std::optional<QByteArray> TileDiskCache::read(const TileId& tile) {
  if (!order_.contains(tile)) return std::nullopt;
  QFile file(pathOf(tile));
  if (!file.open(QIODevice::ReadOnly)) {
    // The file can no longer be opened, so its bytes stop counting towards the bound.
    order_.remove(tile);
    return std::nullopt;
  }
  order_.touch(tile);
  return file.readAll();
}

bool TileDiskCache::write(const TileId& tile, const QByteArray& bytes) {
  const QString path = pathOf(tile);
  if (!QDir().mkpath(QFileInfo(path).path())) return false;
  QSaveFile file(path);
  // QSaveFile replaces the target only on commit; the order is updated after that, so a failed
  // write leaves it unchanged.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) return false;
  order_.add(tile, bytes.size());
  trim();
  return true;
}

void TileDiskCache::trim() {
  for (const TileId& dropped : order_.overBound()) QFile::remove(pathOf(dropped));
}

}  // namespace velaro::app
