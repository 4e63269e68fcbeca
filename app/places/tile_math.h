#pragma once

#include <QHashFunctions>
#include <QList>
#include <QPointF>
#include <QSizeF>

// Web-Mercator raster tiles in the XYZ scheme: where a point lies at a zoom,
// which tiles a view needs and where they go on the screen. Longitudes wrap
// at the antimeridian; latitudes stop where the square world map ends.
namespace velaro::app {

constexpr int kTileSize = 256;
// Tiles are fetched up to this zoom and scaled beyond it.
constexpr int kMaxTileZoom = 19;
// The latitude at which the square Mercator map ends.
constexpr double kMaxMercatorLatitude = 85.0511287798066;

struct GeoPoint {
  double lat = 0;
  double lng = 0;
  bool operator==(const GeoPoint&) const = default;
};

struct TileId {
  int z = 0;
  int x = 0;
  int y = 0;
  bool operator==(const TileId&) const = default;
};

inline size_t qHash(const TileId& tile, size_t seed = 0) { return qHashMulti(seed, tile.z, tile.x, tile.y); }

// One tile of a view: which tile, and the square it covers on the screen.
struct PlacedTile {
  TileId tile;
  QPointF topLeft;
  double size = kTileSize;
};

double clampLatitude(double lat);
// Into [-180, 180).
double wrapLongitude(double lng);
// The column of tile x at zoom z, wrapped into [0, 2^z).
int wrapTileColumn(int x, int z);

// The point in world pixels at a (fractional) zoom: the world is
// 256 × 2^zoom pixels square, (0, 0) at 180° W on the northern edge.
QPointF worldPixelOf(GeoPoint point, double zoom);
// The inverse; x wraps round the world, y stops at the edges.
GeoPoint geoPointOf(QPointF worldPixel, double zoom);
// The tile that holds the point at zoom z.
TileId tileAt(GeoPoint point, int z);

// The zoom at which a span of metres covers 360 pixels at that latitude,
// within [2, 19]; 16 for a span or latitude that makes no sense.
double zoomFor(double meters, double lat);

// The tile zoom drawn for a camera zoom: the whole levels up to 19.
int tileZoomFor(double zoom);

// The tiles a view of that size needs around centre at zoom, nearest to the
// centre first; the rows beyond the poles are left out, the columns beyond
// the antimeridian repeat the world.
QList<PlacedTile> visibleTiles(GeoPoint centre, double zoom, QSizeF viewport);

}  // namespace velaro::app
