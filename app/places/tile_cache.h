#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <list>
#include <optional>

#include "places/tile_math.h"

// The tiles a map has drawn, kept for the next frame and the next start:
// decoded in memory and encoded on disk, each bounded in bytes, the least
// recently used going first.
namespace velaro::app {

// Keys in the order of use, least recent first, with a cost each; what
// goes over the bound is handed back for removal.
class TileUseOrder {
 public:
  explicit TileUseOrder(qint64 maxBytes) : maxBytes_(maxBytes) {}
  // Adds the tile or updates its cost; either way it is the most recent.
  void add(const TileId& tile, qint64 bytes);
  void touch(const TileId& tile);
  void remove(const TileId& tile);
  bool contains(const TileId& tile) const { return entries_.contains(tile); }
  // The least recent tiles to drop until the total is within the bound.
  QList<TileId> overBound();
  qint64 bytes() const { return bytes_; }
  int count() const { return int(entries_.size()); }

 private:
  struct Entry {
    std::list<TileId>::iterator place;
    qint64 bytes = 0;
  };
  qint64 maxBytes_;
  qint64 bytes_ = 0;
  std::list<TileId> order_;
  QHash<TileId, Entry> entries_;
};

class TileMemoryCache {
 public:
  explicit TileMemoryCache(qint64 maxBytes) : order_(maxBytes) {}
  // None when the tile is not held; a hit makes it the most recent.
  const QImage* find(const TileId& tile);
  void insert(const TileId& tile, QImage image);
  qint64 bytes() const { return order_.bytes(); }
  int count() const { return order_.count(); }

 private:
  TileUseOrder order_;
  QHash<TileId, QImage> images_;
};

// One folder per tile source, "z/x/y.png" under it. What the folder already
// holds counts from the start, oldest file first. UI thread only.
class TileDiskCache {
 public:
  TileDiskCache(QString folder, qint64 maxBytes);
  std::optional<QByteArray> read(const TileId& tile);
  // False when the file cannot be written; the tile then stays out and a
  // file of it already there stays as it was.
  bool write(const TileId& tile, const QByteArray& bytes);
  qint64 bytes() const { return order_.bytes(); }
  int count() const { return order_.count(); }

 private:
  QString pathOf(const TileId& tile) const;
  void scan();
  void trim();

  QString folder_;
  TileUseOrder order_;
};

}  // namespace velaro::app
