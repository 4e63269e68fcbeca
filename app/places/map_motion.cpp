/*
 * Turns gestures and program jumps into camera changes. camera_ is written in setCamera() alone,
 * which keeps it in range and reports each change, while settle() reports the rest at the end of a
 * move. A drag lives in dragAt_ from press() to release() and a pinch in pinchStart_ from
 * pinchBegin() to pinchEnd(); without them the later calls do nothing. Flings and animated zooms
 * share the one ticker_, so at most one of them runs at a time.
 */
#include "places/map_motion.h"

#include <algorithm>
#include <cmath>

namespace velaro::app {
namespace {

constexpr qint64 kFrameMs = 16;
constexpr qint64 kZoomAnimationMs = 250;
// A release counts as a fling when the finger moved this fast in its last
// tenth of a second.
constexpr double kFlingMinSpeed = 300;  // pixels per second
constexpr qint64 kFlingSampleMs = 100;
// An exponential decay never reaches zero, so the fling is cut off below this speed.
constexpr double kFlingStopSpeed = 20;
// The fling's speed falls to 1/e in this time.
constexpr double kFlingDecayMs = 325;

// Fast at first, then slowing: at half the time, t = 0.5 gives 1 - 0.125 = 0.875 of the way.
double easeOutCubic(double t) { return 1 - std::pow(1 - t, 3); }

double clampZoom(double zoom) { return std::clamp(zoom, kMinCameraZoom, kMaxCameraZoom); }

}  // namespace

MapMotion::MapMotion(Clock& clock, std::function<void()> changed, std::function<void(GeoPoint)> idle)
    : clock_(clock), changed_(std::move(changed)), idle_(std::move(idle)) {}

void MapMotion::setCamera(GeoPoint centre, double zoom) {
  camera_ = {{clampLatitude(centre.lat), wrapLongitude(centre.lng)}, clampZoom(zoom)};
  if (changed_) changed_();
}

void MapMotion::settle() {
  if (idle_) idle_(camera_.centre);
}

void MapMotion::stop() {
  ticker_.cancel();
  zoomRun_.reset();
  velocity_ = {};
}

void MapMotion::jumpTo(GeoPoint centre, double zoom) {
  stop();
  setCamera(centre, zoom);
}

void MapMotion::moveTo(GeoPoint centre, std::optional<double> zoom) {
  jumpTo(centre, zoom.value_or(camera_.zoom));
  settle();
}

GeoPoint MapMotion::geoAt(QPointF viewPoint) const {
  const QPointF offset = viewPoint - QPointF(viewport_.width() / 2, viewport_.height() / 2);
  return geoPointOf(worldPixelOf(camera_.centre, camera_.zoom) + offset, camera_.zoom);
}

QPointF MapMotion::viewPointOf(GeoPoint point) const {
  const double world = kTileSize * std::exp2(camera_.zoom);
  QPointF offset = worldPixelOf(point, camera_.zoom) - worldPixelOf(camera_.centre, camera_.zoom);
  // The nearer of the world's copies, so a point across the antimeridian shows.
  if (offset.x() > world / 2) offset.rx() -= world;
  // With the centre at longitude 179 and the point at -179, the raw offset is -358/360 of the
  // world; adding one world leaves 2/360, just right of the centre.
  if (offset.x() < -world / 2) offset.rx() += world;
  return offset + QPointF(viewport_.width() / 2, viewport_.height() / 2);
}

void MapMotion::keepUnder(GeoPoint place, QPointF viewPoint, double zoom) {
  // Clamped before the projection, because the offset must be measured at the zoom the camera will
  // really get; otherwise the place would slip away at the zoom limits.
  zoom = clampZoom(zoom);
  const QPointF offset = viewPoint - QPointF(viewport_.width() / 2, viewport_.height() / 2);
  setCamera(geoPointOf(worldPixelOf(place, zoom) - offset, zoom), zoom);
}

void MapMotion::panBy(QPointF delta) {
  // The centre moves against the delta, so the map follows the finger.
  setCamera(geoPointOf(worldPixelOf(camera_.centre, camera_.zoom) - delta, camera_.zoom), camera_.zoom);
}

void MapMotion::press(QPointF at) {
  stop();
  dragAt_ = at;
  pressedCentre_ = camera_.centre;
  const qint64 now = clock_.nowMs();
  // Both samples start at the press, so a release without a drag has a span of 0 and keeps the
  // zero velocity left by stop().
  recent_[0] = recent_[1] = {at, now};
}

void MapMotion::dragTo(QPointF at) {
  if (!dragAt_) return;
  panBy(at - *dragAt_);
  dragAt_ = at;
  const qint64 now = clock_.nowMs();
  // The older sample stays until the newer one is a tenth of a second old.
  if (now - recent_[0].ms > kFlingSampleMs) recent_[0] = recent_[1];
  // With samples at 0, 60 and 110 ms the one at 0 is dropped, and a release measures the 50 ms
  // from 60 to 110; 20 pixels in that time make 400 pixels per second, a fling.
  recent_[1] = {at, now};
}

void MapMotion::release() {
  if (!dragAt_) return;
  dragAt_.reset();
  const qint64 now = clock_.nowMs();
  const qint64 span = recent_[1].ms - recent_[0].ms;
  // A finger that rested longer than the sample time before lifting does not fling.
  if (span > 0 && now - recent_[1].ms <= kFlingSampleMs) {
    velocity_ = (recent_[1].at - recent_[0].at) * (1000.0 / double(span));
  }
  if (std::hypot(velocity_.x(), velocity_.y()) < kFlingMinSpeed) {
    velocity_ = {};
    // A press that moved nothing is no move.
    if (!(camera_.centre == pressedCentre_)) settle();
    return;
  }
  lastStepMs_ = now;
  ticker_ = clock_.startRepeating(kFrameMs, [this] { flingStep(); });
}

void MapMotion::flingStep() {
  const qint64 now = clock_.nowMs();
  // The time that really passed, so late ticks do not change the path. At 1000 pixels per second,
  // 16 ms give a decay of about 0.952 and a pan of about 15.6 pixels.
  const double dt = double(now - lastStepMs_);
  lastStepMs_ = now;
  const double decay = std::exp(-dt / kFlingDecayMs);
  // The distance covered while the speed decays over dt.
  panBy(velocity_ * (kFlingDecayMs / 1000.0) * (1 - decay));
  velocity_ *= decay;
  if (std::hypot(velocity_.x(), velocity_.y()) < kFlingStopSpeed) {
    stop();
    settle();
  }
}

void MapMotion::zoomAt(QPointF anchor, double levels) {
  // Counts from the running zoom's target, not from where it has got to: one more level during a
  // run from 10 to 11 aims at 12.
  const double target = clampZoom((zoomRun_ ? zoomRun_->to : camera_.zoom) + levels);
  if (!zoomRun_ && target == camera_.zoom) return;
  ticker_.cancel();
  velocity_ = {};
  dragAt_.reset();
  zoomRun_ = ZoomRun{anchor, geoAt(anchor), camera_.zoom, target, clock_.nowMs()};
  ticker_ = clock_.startRepeating(kFrameMs, [this] { zoomStep(); });
}

void MapMotion::zoomStep() {
  const ZoomRun run = *zoomRun_;
  const double t = std::min(1.0, double(clock_.nowMs() - run.startMs) / kZoomAnimationMs);
  keepUnder(run.anchored, run.anchor, run.from + (run.to - run.from) * easeOutCubic(t));
  if (t >= 1) {
    stop();
    settle();
  }
}

void MapMotion::pinchBegin(QPointF midpoint, double distance) {
  stop();
  dragAt_.reset();
  pinchStart_ = {geoAt(midpoint), camera_.zoom};
  // At least one pixel, since pinchUpdate() divides by it.
  pinchDistance_ = std::max(distance, 1.0);
}

void MapMotion::pinchUpdate(QPointF midpoint, double distance) {
  if (!pinchStart_) return;
  const auto [place, zoom] = *pinchStart_;
  // Measured from the start of the pinch, so rounding does not build up. Doubling the distance
  // from 100 to 200 pixels adds log2(2) = 1 level, halving it takes one away.
  keepUnder(place, midpoint, zoom + std::log2(std::max(distance, 1.0) / pinchDistance_));
}

void MapMotion::pinchEnd() {
  if (!pinchStart_) return;
  pinchStart_.reset();
  settle();
}

}  // namespace velaro::app
