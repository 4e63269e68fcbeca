/*
 * Converts between coordinates, world pixels and tiles, and lays out the tiles of a view. World
 * pixels are the common ground: a point is projected to them at a zoom, and dividing by the tile
 * size gives column and row. visibleTiles() works at a whole tile zoom and scales the result to
 * the camera's fractional zoom.
 */
#include "places/tile_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velaro::app {
namespace {

constexpr double kMinZoomForSpan = 2;
constexpr double kFallbackZoom = 16;
constexpr double kSpanPixels = 360;
// Metres per pixel at the equator at zoom 0.
constexpr double kEquatorMetresPerPixel = 156543.03;

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

// Nearer the poles the projection's logarithm grows without limit, so latitudes are cut before
// projecting.
double clampLatitude(double lat) { return std::clamp(lat, -kMaxMercatorLatitude, kMaxMercatorLatitude); }

double wrapLongitude(double lng) {
  if (lng >= -180 && lng < 180) return lng;  // exact: no round trip through the sum
  // fmod keeps the sign of its input, hence the correction: 190 gives 10 and then -170, while -190
  // gives -10, then 350 and then 170.
  const double wrapped = std::fmod(lng + 180, 360);
  return (wrapped < 0 ? wrapped + 360 : wrapped) - 180;
}

int wrapTileColumn(int x, int z) {
  const int columns = 1 << z;
  // The remainder can be negative: at zoom 2, with 4 columns, column -1 becomes 3 and column 5
  // becomes 1.
  const int wrapped = x % columns;
  return wrapped < 0 ? wrapped + columns : wrapped;
}

QPointF worldPixelOf(GeoPoint point, double zoom) {
  const double size = worldSize(zoom);
  const double sinLat = std::sin(radians(clampLatitude(point.lat)));
  // The longitude is not wrapped here, so one past 180 lands beyond the world's width; tileAt()
  // wraps it first.
  const double x = (point.lng + 180) / 360 * size;
  const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * std::numbers::pi)) * size;
  return {x, y};
}

GeoPoint geoPointOf(QPointF worldPixel, double zoom) {
  const double size = worldSize(zoom);
  const double y = std::clamp(worldPixel.y(), 0.0, size);
  const double n = std::numbers::pi * (1 - 2 * y / size);
  const double lat = clampLatitude(degrees(std::atan(std::sinh(n))));
  return {lat, wrapLongitude(worldPixel.x() / size * 360 - 180)};
}

TileId tileAt(GeoPoint point, int z) {
  const QPointF pixel = worldPixelOf({point.lat, wrapLongitude(point.lng)}, z);
  // A point on the southern edge would fall one row past the end: at zoom 1, 512 / 256 is 2, which
  // is clamped to 1.
  const int last = (1 << z) - 1;
  return {z, std::clamp(int(std::floor(pixel.x() / kTileSize)), 0, last),
          std::clamp(int(std::floor(pixel.y() / kTileSize)), 0, last)};
}

double zoomFor(double meters, double lat) {
  // The ratio of metres per pixel at zoom 0 to those wanted, which equals 2^zoom. At the equator,
  // 3600 m over 360 pixels is 10 m per pixel, so the ratio is about 15654 and the zoom about
  // 13.93.
  const double t = std::cos(radians(lat)) * kEquatorMetresPerPixel / (meters / kSpanPixels);
  // A span that is not a number would give a zoom that is not one either.
  if (t > 0) return std::clamp(std::log2(t), kMinZoomForSpan, double(kMaxTileZoom));
  return kFallbackZoom;
}

// The small addition keeps a zoom that rounding left just under a whole level, such as
// 13.9999999999, from dropping to 13.
int tileZoomFor(double zoom) { return std::clamp(int(std::floor(zoom + 1e-9)), 0, kMaxTileZoom); }

QList<PlacedTile> visibleTiles(GeoPoint centre, double zoom, QSizeF viewport) {
  QList<PlacedTile> tiles;
  if (viewport.isEmpty() || !std::isfinite(zoom)) return tiles;
  const int z = tileZoomFor(zoom);
  // At zoom 14.5 tiles of level 14 are drawn 1.414 times larger, about 362 pixels wide.
  const double scale = std::exp2(zoom - z);
  const double shown = kTileSize * scale;
  const QPointF middle = worldPixelOf(centre, z);
  // The viewport is in screen pixels, so it is divided by the scale to match the world pixels of
  // level z.
  const QPointF halfView(viewport.width() / 2 / scale, viewport.height() / 2 / scale);
  const QPointF first = middle - halfView;
  const QPointF last = middle + halfView;
  const int rows = 1 << z;
  const int left = int(std::floor(first.x() / kTileSize));
  // Leaves out a tile that only touches the view's edge: a right edge at 512 ends with column 1,
  // one at 513 with column 2.
  const int right = int(std::ceil(last.x() / kTileSize)) - 1;
  const int top = std::max(0, int(std::floor(first.y() / kTileSize)));
  const int bottom = std::min(rows - 1, int(std::ceil(last.y() / kTileSize)) - 1);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const QPointF topLeft((x * kTileSize - first.x()) * scale, (y * kTileSize - first.y()) * scale);
      // The position uses the unwrapped column and the id the wrapped one, so a wide view at a low
      // zoom can hold the same tile more than once.
      tiles.push_back({{z, wrapTileColumn(x, z), y}, topLeft, shown});
    }
  }
  const QPointF viewMiddle(viewport.width() / 2, viewport.height() / 2);
  auto distance = [&](const PlacedTile& placed) {
    const QPointF offset = placed.topLeft + QPointF(shown / 2, shown / 2) - viewMiddle;
    return QPointF::dotProduct(offset, offset);
  };
  // Squared distances give the same order without a root; tiles equally far away stay in row
  // order.
  std::stable_sort(tiles.begin(), tiles.end(),
                   [&](const PlacedTile& a, const PlacedTile& b) { return distance(a) < distance(b); });
  return tiles;
}

}  // namespace velaro::app
