#pragma once

#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

#include "places/tile_math.h"
#include "runtime/clock.h"

// Where a map looks and how the user's gestures move it: drags, flings,
// wheel and double-click zooms, pinches, and jumps made by the program.
// Animations run on the clock, so tests drive them in virtual time.
namespace velaro::app {

struct MapCamera {
  GeoPoint centre;
  double zoom = 2;
};

constexpr double kMinCameraZoom = 1;
constexpr double kMaxCameraZoom = 21;

class MapMotion {
 public:
  // changed: the camera moved (draw again). idle: a move by the user or the
  // program came to rest, with the centre.
  MapMotion(Clock& clock, std::function<void()> changed, std::function<void(GeoPoint)> idle);

  const MapCamera& camera() const { return camera_; }
  void setViewport(QSizeF viewport) { viewport_ = viewport; }
  bool animating() const { return ticker_.isActive(); }

  // At once, without an animation and without an idle call.
  void jumpTo(GeoPoint centre, double zoom);
  // At once, then idle as if the user had moved the map there.
  void moveTo(GeoPoint centre, std::optional<double> zoom);

  // A drag in view pixels; the release flings when the finger still moved.
  void press(QPointF at);
  void dragTo(QPointF at);
  void release();
  // Zooms by levels about a point of the view, which keeps its place;
  // zooms that come while one runs add up.
  void zoomAt(QPointF anchor, double levels);
  // Two fingers: their distance scales the map, their midpoint carries it.
  void pinchBegin(QPointF midpoint, double distance);
  void pinchUpdate(QPointF midpoint, double distance);
  void pinchEnd();

  // The place under a point of the view, and where a place shows in it.
  GeoPoint geoAt(QPointF viewPoint) const;
  QPointF viewPointOf(GeoPoint point) const;

 private:
  struct Sample {
    QPointF at;
    qint64 ms;
  };
  struct ZoomRun {
    QPointF anchor;
    GeoPoint anchored;
    double from;
    double to;
    qint64 startMs;
  };

  void stop();
  void setCamera(GeoPoint centre, double zoom);
  // Puts the place at the view point at that zoom.
  void keepUnder(GeoPoint place, QPointF viewPoint, double zoom);
  void panBy(QPointF delta);
  void flingStep();
  void zoomStep();
  void settle();

  Clock& clock_;
  std::function<void()> changed_;
  std::function<void(GeoPoint)> idle_;
  MapCamera camera_;
  QSizeF viewport_;
  std::optional<QPointF> dragAt_;
  GeoPoint pressedCentre_;
  Sample recent_[2]{};
  QPointF velocity_;  // view pixels per second
  qint64 lastStepMs_ = 0;
  std::optional<ZoomRun> zoomRun_;
  std::optional<std::pair<GeoPoint, double>> pinchStart_;  // the place under the midpoint, the zoom
  double pinchDistance_ = 0;
  Timer ticker_;
};

}  // namespace velaro::app
