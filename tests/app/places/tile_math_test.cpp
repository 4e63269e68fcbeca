/*
 * Pins the Web Mercator arithmetic behind the tile map: points to tiles, points to world pixels
 * and back, zoom from a span in metres, and the tiles a viewport needs. One rule runs through the
 * cases: x is cyclic, so longitudes and columns wrap, while y has edges, so latitudes and rows
 * stop. The last two tests combine the rest, since a placed tile needs a whole zoom level, a
 * wrapped column and a screen position measured from the view's centre. The functions get plain
 * values and the tests share no state.
 */
#include "places/tile_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <QRectF>
#include <cmath>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// The column is floor((lng + 180) / 360 × 2^z): for -0.1278 at zoom 10 that is 179.8722 / 360 ×
// 1024 = 511.6, so 511. Rows count down from the north, which puts latitude 90 in row 0 and -90 in
// row 7 at zoom 3.
TEST(TileMathTest, PointsToTiles) {
  const struct {
    GeoPoint point;
    int z;
    TileId tile;
  } cases[] = {
      {{0, 0}, 0, {0, 0, 0}},
      {{0, 0}, 1, {1, 1, 1}},
      {{51.5074, -0.1278}, 10, {10, 511, 340}},
      {{39.9042, 116.4074}, 12, {12, 3372, 1552}},
      {{-33.8688, 151.2093}, 15, {15, 30147, 19663}},
      {{31.2304, 121.4737}, 17, {17, 109763, 53556}},
      // The poles stop at the map's edge, the antimeridian wraps.
      {{90, 0}, 3, {3, 4, 0}},
      {{-90, 0}, 3, {3, 4, 7}},
      {{10, 180}, 2, {2, 0, 1}},
      {{10, -180}, 2, {2, 0, 1}},
      {{10, 190}, 2, {2, 0, 1}},
      {{10, -190}, 2, {2, 3, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tileAt(c.point, c.z), c.tile) << c.point.lat << "," << c.point.lng << " z" << c.z;
  }
}

TEST(TileMathTest, WorldPixelsAndBack) {
  EXPECT_EQ(worldPixelOf({0, 0}, 0), QPointF(128, 128));
  EXPECT_NEAR(worldPixelOf({kMaxMercatorLatitude, -180}, 1).y(), 0, 1e-6);
  EXPECT_EQ(worldPixelOf({89.9, 30}, 4), worldPixelOf({kMaxMercatorLatitude, 30}, 4)) << "clamped at the pole";
  // The world is 256 × 2^zoom pixels wide, and longitude 90 lies (90 + 180) / 360 = 0.75 of the
  // way across.
  EXPECT_NEAR(worldPixelOf({0, 90}, 2.5).x(), 256 * std::exp2(2.5) * 0.75, 1e-9) << "fractional zoom";
  for (const GeoPoint point : {GeoPoint{31.2304, 121.4737}, GeoPoint{-33.8688, 151.2093}, GeoPoint{51.5, -179.99}}) {
    for (const double zoom : {0.0, 7.3, 19.0}) {
      const GeoPoint back = geoPointOf(worldPixelOf(point, zoom), zoom);
      EXPECT_NEAR(back.lat, point.lat, 1e-9);
      EXPECT_NEAR(back.lng, point.lng, 1e-9);
    }
  }
  // Beyond the world's edges: x wraps, y stops.
  EXPECT_NEAR(geoPointOf({256 + 128, 128}, 0).lng, 0, 1e-9);
  // -64 wraps to 192 in a world 256 wide, and 192 / 256 × 360 - 180 = 90.
  EXPECT_NEAR(geoPointOf({-64, 128}, 0).lng, 90, 1e-9);
  EXPECT_NEAR(geoPointOf({128, -500}, 0).lat, kMaxMercatorLatitude, 1e-9);
  EXPECT_NEAR(geoPointOf({128, 900}, 0).lat, -kMaxMercatorLatitude, 1e-9);
}

TEST(TileMathTest, WrapsLongitudesAndColumns) {
  // The range is half open, so 180 and 540 both come out as -180; -725 takes two full turns to
  // reach -5.
  const std::pair<double, double> longitudes[] = {{0, 0},     {180, -180}, {-180, -180}, {190, -170},
                                                  {-190, 170}, {540, -180}, {-725, -5}};
  for (const auto& [in, out] : longitudes) EXPECT_DOUBLE_EQ(wrapLongitude(in), out) << in;
  // Zoom z has 2^z columns, so -9 at zoom 3 becomes 7, where C++'s own % would give -1. At zoom 0
  // there is just column 0.
  const struct {
    int x, z, column;
  } columns[] = {{-1, 2, 3}, {4, 2, 0}, {5, 2, 1}, {-9, 3, 7}, {0, 0, 0}, {3, 0, 0}};
  for (const auto& c : columns) EXPECT_EQ(wrapTileColumn(c.x, c.z), c.column) << c.x << " z" << c.z;
}

TEST(TileMathTest, ZoomForASpan) {
  // Doubling the span costs one zoom level, and the latitude enters by its cosine: from 500 m at
  // the equator to 800 m at 40° the zoom falls by log2(1.6) = 0.678 and by another 0.385, which
  // gives 15.7197. Spans of 0 and 1 m stop at 19; a negative span, a latitude of 95 and NaN fall
  // back to 16.
  const struct {
    double meters, lat, zoom;
  } cases[] = {
      {10'000'000, 20, 2.4048}, {500, 0, 16.7823}, {800, 40, 15.7197}, {1, 0, 19},
      {-5, 0, 16},              {500, 95, 16},     {std::nan(""), 0, 16}, {0, 0, 19},
  };
  for (const auto& c : cases) EXPECT_NEAR(zoomFor(c.meters, c.lat), c.zoom, 1e-4) << c.meters << " at " << c.lat;
  // Tile levels are whole: the zoom is rounded down and held between 0 and 19.
  EXPECT_EQ(tileZoomFor(15.999), 15);
  EXPECT_EQ(tileZoomFor(16), 16);
  EXPECT_EQ(tileZoomFor(21.5), 19) << "scaled beyond 19";
  EXPECT_EQ(tileZoomFor(-1), 0);
}

TEST(TileMathTest, VisibleTiles) {
  // At zoom 0 a view 600 wide spans world pixels -172 to 428, which touches columns -1, 0 and 1;
  // each wraps to tile 0, so the same tile is listed three times. At the pole the row above 0 is
  // dropped instead. Where distances tie, the expected order runs row by row.
  const struct {
    const char* what;
    GeoPoint centre;
    double zoom;
    QSizeF viewport;
    QList<TileId> tiles;  // nearest to the centre first
  } cases[] = {
      {"the four around the centre", {0, 0}, 1, {256, 256}, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}}},
      {"across the antimeridian", {0, 180}, 1, {256, 256}, {{1, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1}}},
      {"the north pole's row only", {kMaxMercatorLatitude, 0}, 2, {256, 256}, {{2, 1, 0}, {2, 2, 0}}},
      {"the world repeats in a wide view", {0, 0}, 0, {600, 100}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {"one tile filling the view", {55.77657301866769, 67.5}, 3, {100, 100}, {{3, 5, 2}}},
  };
  for (const auto& c : cases) {
    QList<TileId> tiles;
    for (const PlacedTile& placed : visibleTiles(c.centre, c.zoom, c.viewport)) tiles << placed.tile;
    EXPECT_EQ(tiles, c.tiles) << c.what;
  }
  // A view without width needs no tiles, whatever its height.
  EXPECT_TRUE(visibleTiles({0, 0}, 5, {0, 300}).isEmpty());
}

TEST(TileMathTest, PlacesTilesOnTheScreen) {
  const QList<PlacedTile> whole = visibleTiles({0, 0}, 1, {256, 256});
  ASSERT_EQ(whole.size(), 4);
  // The centre is world pixel (256, 256) and sits at (128, 128) on the screen, so tile (0, 0)
  // starts at 0 - 256 + 128 = -128.
  EXPECT_EQ(whole[0].topLeft, QPointF(-128, -128));
  EXPECT_EQ(whole[3].topLeft, QPointF(128, 128));
  // Between whole levels the tiles of the level below are scaled up.
  const QList<PlacedTile> scaled = visibleTiles({0, 0}, 1.5, {256, 256});
  ASSERT_FALSE(scaled.isEmpty());
  // 2^(1.5 - 1) = 1.414, so a tile is drawn about 362 pixels wide.
  EXPECT_NEAR(scaled[0].size, 256 * std::sqrt(2.0), 1e-9);
  EXPECT_EQ(scaled[0].tile.z, 1);
  // A 640 × 380 view at a whole zoom needs at most 4 × 3 tiles, every pixel covered.
  const QList<PlacedTile> view = visibleTiles({31.2304, 121.4737}, 15, {640, 380});
  EXPECT_LE(view.size(), 12);
  for (const QPointF corner : {QPointF(0, 0), QPointF(639, 0), QPointF(0, 379), QPointF(639, 379)}) {
    EXPECT_TRUE(std::any_of(view.begin(), view.end(), [&](const PlacedTile& placed) {
      return QRectF(placed.topLeft, QSizeF(placed.size, placed.size)).contains(corner);
    })) << corner.x() << "," << corner.y();
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
