/*
 * Feeds gestures and program moves to MapMotion and checks where the camera ends and when the map
 * counts as at rest. The fixture owns the virtual clock and collects both callbacks: changes
 * counts redraws and idles keeps the centre given at each rest. Animations move on as a test
 * advances the clock, so their middle can be looked at as exactly as their end. Distances are
 * compared in world pixels, where a drag of the finger and a shift of the centre have the same
 * size.
 */
#include "places/map_motion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/virtual_clock.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// A 400 × 300 view over Shanghai at zoom 15, on virtual time.
class MapMotionTest : public ::testing::Test {
 protected:
  MapMotionTest() {
    motion.setViewport({400, 300});
    motion.jumpTo(start, 15);
    // Setting up may already have reported changes; the tests count from here.
    changes = 0;
  }

  // Drags from one point to another in even steps, one every 16 ms.
  void drag(QPointF from, QPointF to, int steps) {
    motion.press(from);
    for (int step = 1; step <= steps; ++step) {
      clock.advance(16);
      // Each point is worked out from the start and not added to the last one, so no rounding
      // builds up and the final step lands on the target. Five steps take 80 ms.
      motion.dragTo(from + (to - from) * (double(step) / steps));
    }
  }

  // Uses the camera's present zoom, so two results can be subtracted only if the zoom did not
  // change between them.
  QPointF pixelOf(GeoPoint point) const { return worldPixelOf(point, motion.camera().zoom); }

  const GeoPoint start{31.2304, 121.4737};
  VirtualClock clock;
  int changes = 0;
  QList<GeoPoint> idles;
  // Declared last because it uses the clock and its callbacks write to changes and idles: members
  // are built in order and destroyed in reverse, so those outlive it.
  MapMotion motion{clock, [this] { ++changes; }, [this](GeoPoint centre) { idles << centre; }};
};

TEST_F(MapMotionTest, ASlowDragMovesTheMapWithTheFingerAndRestsAtOnce) {
  const GeoPoint under = motion.geoAt({100, 100});
  drag({100, 100}, {160, 40}, 20);
  // The centre moves against the finger, hence start minus centre: the finger went by (60, -60)
  // and so must this difference.
  const QPointF moved = pixelOf(start) - pixelOf(motion.camera().centre);
  EXPECT_NEAR(moved.x(), 60, 1e-6);
  EXPECT_NEAR(moved.y(), -60, 1e-6);
  EXPECT_NEAR(motion.geoAt({160, 40}).lat, under.lat, 1e-9) << "the place stays under the finger";
  EXPECT_TRUE(idles.isEmpty()) << "no rest while the finger is down";
  clock.advance(200);  // held still before letting go
  motion.release();
  // After 200 ms without movement no speed is left from the drag, so the release rests at once
  // instead of starting a fling.
  EXPECT_FALSE(motion.animating());
  ASSERT_EQ(idles.size(), 1);
  EXPECT_EQ(idles[0], motion.camera().centre);
  motion.press({5, 5});
  motion.release();
  EXPECT_EQ(idles.size(), 1) << "a press that moved nothing is no move";
}

TEST_F(MapMotionTest, AFastReleaseFlingsSlowsDownAndRestsOnce) {
  drag({300, 150}, {100, 150}, 5);  // 200 px in 80 ms
  const GeoPoint released = motion.camera().centre;
  motion.release();
  EXPECT_TRUE(motion.animating());
  EXPECT_TRUE(idles.isEmpty());
  clock.advance(160);
  // The finger went left, so the centre travels right and its x grows. With the decay below, about
  // 316 px are covered after 160 ms; 50 is a loose lower bound.
  const double early = pixelOf(motion.camera().centre).x() - pixelOf(released).x();
  EXPECT_GT(early, 50) << "the map goes on in the drag's direction";
  // Five seconds are some fifteen decay times, long enough for the fling to have ended.
  clock.advance(5'000);
  EXPECT_FALSE(motion.animating());
  const double total = pixelOf(motion.camera().centre).x() - pixelOf(released).x();
  // 2500 px/s decaying with 325 ms: about 810 px in all.
  EXPECT_NEAR(total, 2500 * 0.325, 40);
  EXPECT_NEAR(pixelOf(motion.camera().centre).y(), pixelOf(released).y(), 1e-6);
  ASSERT_EQ(idles.size(), 1);
  EXPECT_EQ(idles[0], motion.camera().centre);
}

TEST_F(MapMotionTest, APressStopsAFling) {
  drag({300, 150}, {100, 150}, 5);
  motion.release();
  // Short enough that the fling is still running when the press comes.
  clock.advance(48);
  motion.press({200, 200});
  const GeoPoint held = motion.camera().centre;
  clock.advance(1'000);
  EXPECT_EQ(motion.camera().centre, held);
  EXPECT_FALSE(motion.animating());
  EXPECT_TRUE(idles.isEmpty()) << "a stopped fling is no rest; the next release is";
}

TEST_F(MapMotionTest, WheelZoomsAnimateAboutThePointerAndAddUp) {
  const QPointF pointer(300, 60);
  const GeoPoint under = motion.geoAt(pointer);
  motion.zoomAt(pointer, 1);
  clock.advance(64);
  EXPECT_GT(motion.camera().zoom, 15);
  EXPECT_LT(motion.camera().zoom, 16);
  // The second notch adds to the target of the first, 16, and not to the zoom reached so far.
  // Counting from the zoom in between would end below 17.
  motion.zoomAt(pointer, 1);  // a second notch on the way
  clock.advance(400);
  EXPECT_DOUBLE_EQ(motion.camera().zoom, 17);
  EXPECT_NEAR(motion.geoAt(pointer).lat, under.lat, 1e-9) << "the place under the pointer stays";
  EXPECT_NEAR(motion.geoAt(pointer).lng, under.lng, 1e-9);
  EXPECT_EQ(idles.size(), 1) << "one rest after both notches";
  EXPECT_GT(changes, 10) << "drawn frame by frame";
}

TEST_F(MapMotionTest, ZoomsStopAtTheEnds) {
  // Asks for level 45 from 15; the animation ends at the upper bound.
  motion.zoomAt({200, 150}, 30);
  clock.advance(300);
  EXPECT_DOUBLE_EQ(motion.camera().zoom, kMaxCameraZoom);
  motion.zoomAt({200, 150}, 1);
  EXPECT_FALSE(motion.animating()) << "nothing to do at the top";
  // A jump is held to the range as well, without an animation.
  motion.jumpTo(start, -4);
  EXPECT_DOUBLE_EQ(motion.camera().zoom, kMinCameraZoom);
}

TEST_F(MapMotionTest, APinchScalesAboutItsMidpointAndCarriesTheMap) {
  const GeoPoint under = motion.geoAt({200, 150});
  motion.pinchBegin({200, 150}, 100);
  // The zoom changes by the base-two logarithm of the distance ratio: 15 + log2(200 / 100) = 16,
  // and for 50 below 15 + log2(50 / 100) = 14.
  motion.pinchUpdate({220, 170}, 200);
  EXPECT_DOUBLE_EQ(motion.camera().zoom, 16) << "twice the distance, one level in";
  EXPECT_NEAR(motion.geoAt({220, 170}).lat, under.lat, 1e-9) << "the place follows the fingers";
  EXPECT_NEAR(motion.geoAt({220, 170}).lng, under.lng, 1e-9);
  motion.pinchUpdate({200, 150}, 50);
  EXPECT_DOUBLE_EQ(motion.camera().zoom, 14);
  EXPECT_TRUE(idles.isEmpty());
  motion.pinchEnd();
  EXPECT_EQ(idles.size(), 1);
}

TEST_F(MapMotionTest, TheMapStopsAtThePolesAndWrapsAtTheAntimeridian) {
  motion.jumpTo({84, 179.999}, 3);
  // At zoom 3 the world is 2048 px wide, so 100 px to the left are about 17.6 degrees east:
  // 179.999 becomes 197.6, which wraps to -162.4. The 850 px downwards would pass the top of the
  // map, so the latitude stops at its limit.
  drag({200, 150}, {100, 1'000}, 10);  // far down and to the left: north and east
  EXPECT_NEAR(motion.camera().centre.lat, kMaxMercatorLatitude, 1e-9);
  EXPECT_LT(motion.camera().centre.lng, 0) << "across the antimeridian into the west";
  EXPECT_GT(motion.camera().centre.lng, -180);
  // A place just across the line shows beside the centre, not a world away.
  motion.jumpTo({0, 179.9}, 10);
  // The two places are 0.2 degrees apart across the line. At 256 * 1024 px for the whole circle
  // that is about 145.6 px to the right of the view's middle at 200.
  EXPECT_NEAR(motion.viewPointOf({0, -179.9}).x(), 200 + 0.2 / 360 * 256 * 1024, 1e-6);
}

TEST_F(MapMotionTest, AProgramMoveRestsAtOnceAndMayKeepTheZoom) {
  motion.moveTo({39.9, 116.4}, std::nullopt);
  EXPECT_DOUBLE_EQ(motion.camera().zoom, 15);
  motion.moveTo({39.9, 116.4}, 12.5);
  EXPECT_DOUBLE_EQ(motion.camera().zoom, 12.5);
  // Each program move reports a rest, even the second one, which left the centre where it was.
  EXPECT_EQ(idles, (QList<GeoPoint>{{39.9, 116.4}, {39.9, 116.4}}));
  EXPECT_FALSE(motion.animating());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
