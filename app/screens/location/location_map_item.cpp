/*
 * Draws a raster-tile map as a Qt Quick item and turns mouse, wheel, touch and gesture input into
 * calls on a MapMotion, which holds the camera. Property changes, camera changes and arriving
 * tiles lead to redraw(), which schedules a polish and a paint: the polish fills drawn_ on the GUI
 * thread, and paint() draws from that list. motion_ exists only once componentComplete() has run,
 * so the input handlers, moveTo() and paint() test for it. Map and controller hold guarded
 * pointers to each other, so either may be destroyed first.
 */
#include "screens/location/location_map_item.h"

#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QThread>
#include <cmath>

#include "screens/location/map_environment.h"
#include "screens/location/map_pin_item.h"

namespace velaro::app {
namespace {

constexpr double kMarkerPinSize = 40;
constexpr double kUserDotSize = 18;
constexpr double kUserRingWidth = 3;
// Coarser tiles tried for a missing one, levels up.
constexpr int kFallbackLevels = 4;

// Metres per view pixel at a latitude and zoom.
double metresPerPixel(double lat, double zoom) {
  // Each zoom level halves the result: at latitude 60 and zoom 16 it is 156543.03 * 0.5 / 65536,
  // about 1.19 m, so an accuracy of 30 m gives a circle of about 25 pixels radius.
  return std::cos(lat * M_PI / 180) * 156543.03 / std::exp2(zoom);
}

}  // namespace

LocationMapItem* LocationMapController::attached() const { return attached_.data(); }

void LocationMapController::moveTo(double lat, double lng, std::optional<double> meters) {
  if (attached_) attached_->moveTo(lat, lng, meters);
}

void LocationMapController::moveTo(double lat, double lng, double meters) {
  // The explicit optional picks the other overload; a plain double would match this one again and
  // recurse without end.
  moveTo(lat, lng, std::optional<double>(meters));
}

LocationMapItem::LocationMapItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setClip(true);
  // Properties declared with MEMBER, such as userLatitude, have no setter here, but their writes
  // emit specChanged too, so this connection repaints for them as well.
  connect(this, &LocationMapItem::specChanged, this, &LocationMapItem::redraw);
}

LocationMapItem::~LocationMapItem() {
  // The controller may have been handed to another map since; only the map it still points at may
  // detach it.
  if (controller_ && controller_->attached_ == this) controller_->attached_ = nullptr;
}

void LocationMapItem::setLatitude(double lat) {
  if (lat == lat_) return;
  lat_ = lat;
  // A map without input shows what it is given; a moved map keeps its place.
  if (opened_ && !interactive_) openCamera();
  emit specChanged();
}

void LocationMapItem::setLongitude(double lng) {
  if (lng == lng_) return;
  lng_ = lng;
  // openCamera() uses motion_ unchecked, and opened_ guarantees that it exists. Before that the
  // value is only stored, and componentComplete() opens on it.
  if (opened_ && !interactive_) openCamera();
  emit specChanged();
}

void LocationMapItem::setMeters(double meters) {
  if (meters == meters_) return;
  // An open map keeps its zoom here; the new span counts the next time openCamera() runs.
  meters_ = meters;
  emit specChanged();
}

void LocationMapItem::setFixedZoom(double zoom) {
  if (zoom == fixedZoom_) return;
  fixedZoom_ = zoom;
  emit specChanged();
}

void LocationMapItem::setInteractive(bool interactive) {
  if (interactive == interactive_) return;
  interactive_ = interactive;
  takeInput();
  emit specChanged();
}

void LocationMapItem::setPin(bool pin) {
  if (pin == pin_) return;
  pin_ = pin;
  emit specChanged();
}

void LocationMapItem::setHasUser(bool hasUser) {
  if (hasUser == hasUser_) return;
  hasUser_ = hasUser;
  emit specChanged();
}

void LocationMapItem::setController(LocationMapController* controller) {
  if (controller == controller_) return;
  if (controller_ && controller_->attached_ == this) controller_->attached_ = nullptr;
  controller_ = controller;
  if (controller_) controller_->attached_ = this;
  emit controllerChanged();
}

void LocationMapItem::takeInput() {
  setAcceptedMouseButtons(interactive_ ? Qt::LeftButton : Qt::NoButton);
  setAcceptTouchEvents(interactive_);
  setAcceptHoverEvents(false);
}

void LocationMapItem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  Clock* clock = nullptr;
  // An item made outside a QML engine gets its own clock and no tiles: it still moves, but paints
  // only the empty colour under its markers. fallbackClock_ is declared before motion_ and so
  // outlives it.
  if (QQmlEngine* engine = qmlEngine(this)) {
    MapEnvironment& environment = MapEnvironment::of(*engine);
    clock = &environment.clock();
    tiles_ = environment.tiles();
  } else {
    fallbackClock_ = std::make_unique<SystemClock>();
    clock = fallbackClock_.get();
  }
  motion_ = std::make_unique<MapMotion>(
      *clock,
      [this] {
        redraw();
        emit cameraChanged();
      },
      [this](GeoPoint centre) { emit idle(centre.lat, centre.lng); });
  // geometryChange() had no motion_ to tell about earlier sizes, so the current one is passed on
  // before the camera opens.
  motion_->setViewport(size());
  if (tiles_) connect(tiles_, &MapTiles::tileArrived, this, &LocationMapItem::redraw);
  // Needed even if interactive was set before: setting it to its default returns early and never
  // reaches takeInput().
  takeInput();
  openCamera();
  opened_ = true;
  redraw();
}

void LocationMapItem::redraw() {
  // update() alone would paint the old drawn_ again; polish() has updatePolish() refill it first.
  // Several calls before a frame merge into one.
  polish();
  update();
}

void LocationMapItem::updatePolish() {
  QQuickPaintedItem::updatePolish();
  gatherTiles();
}

void LocationMapItem::openCamera() {
  const double zoom = fixedZoom_ >= 0 ? fixedZoom_ : zoomFor(meters_, lat_);
  motion_->jumpTo({lat_, lng_}, zoom);
}

void LocationMapItem::moveTo(double lat, double lng, std::optional<double> meters) {
  if (!motion_) return;
  std::optional<double> zoom;
  // The span is converted at the target's latitude, not at the present centre's, since the scale
  // changes with latitude.
  if (meters) zoom = zoomFor(*meters, lat);
  motion_->moveTo({lat, lng}, zoom);
}

void LocationMapItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (motion_) motion_->setViewport(newGeometry.size());
  redraw();
}

void LocationMapItem::mousePressEvent(QMouseEvent* event) {
  if (!interactive_ || !motion_) return event->ignore();
  motion_->press(event->position());
  event->accept();
}

void LocationMapItem::mouseMoveEvent(QMouseEvent* event) {
  // During a pinch, mouse moves made from a finger would drag the map against the pinch.
  if (!interactive_ || !motion_ || pinching_) return event->ignore();
  motion_->dragTo(event->position());
  event->accept();
}

void LocationMapItem::mouseReleaseEvent(QMouseEvent* event) {
  if (!interactive_ || !motion_) return event->ignore();
  motion_->release();
  event->accept();
}

void LocationMapItem::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!interactive_ || !motion_) return event->ignore();
  motion_->zoomAt(event->position(), 1);
  event->accept();
}

void LocationMapItem::wheelEvent(QWheelEvent* event) {
  if (!interactive_ || !motion_) return event->ignore();
  // One notch of a wheel is one level; a touchpad's pixels go finer.
  const double levels = event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 : event->pixelDelta().y() / 100.0;
  // An angle delta of 120 gives 1 level and a pixel delta of 25 gives 0.25; a purely sideways
  // scroll gives 0 and is accepted without zooming.
  if (levels != 0) motion_->zoomAt(event->position(), levels);
  event->accept();
}

void LocationMapItem::touchEvent(QTouchEvent* event) {
  if (!interactive_ || !motion_) return event->ignore();
  const QList<QEventPoint>& points = event->points();
  if (points.size() < 2) {
    // Lifting one of two fingers ends the pinch here, as the event may then list a single point.
    if (pinching_ && event->type() != QEvent::TouchBegin) {
      pinching_ = false;
      motion_->pinchEnd();
    }
    // One finger drags as a mouse does.
    return event->ignore();
  }
  const QPointF a = points[0].position();
  const QPointF b = points[1].position();
  const QPointF midpoint = (a + b) / 2;
  const double distance = std::hypot(a.x() - b.x(), a.y() - b.y());
  if (event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel) {
    if (pinching_) motion_->pinchEnd();
    pinching_ = false;
  } else if (!pinching_) {
    // The second finger usually lands in an update, not a TouchBegin, so the flag rather than the
    // event type marks the start of a pinch.
    pinching_ = true;
    motion_->pinchBegin(midpoint, distance);
  } else {
    motion_->pinchUpdate(midpoint, distance);
  }
  event->accept();
}

bool LocationMapItem::event(QEvent* event) {
  // A touchpad's pinch arrives as a native zoom gesture.
  if (event->type() == QEvent::NativeGesture && interactive_ && motion_) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture's value is a relative change of scale, while zoom counts doublings: 1 becomes
      // one level in, -0.5 one level out.
      motion_->zoomAt(gesture->position(), std::log2(1 + gesture->value()));
      return true;
    }
  }
  return QQuickPaintedItem::event(event);
}

void LocationMapItem::paint(QPainter* painter) {
  if (!motion_) return;
  painter->save();
  if (cornerRadius_ > 0) {
    QPainterPath rounded;
    rounded.addRoundedRect(boundingRect(), cornerRadius_, cornerRadius_);
    painter->setClipPath(rounded);
  }
  paintTiles(*painter);
  if (hasUser_) paintUser(*painter);
  if (pin_) {
    const QPointF tip = motion_->viewPointOf({lat_, lng_});
    // The tip is the bottom centre of the square: for a point at (100, 80) it spans (80, 40) to
    // (120, 80). The pin marks lat_ and lng_, so it moves with the map when the user pans.
    paintMapPin(*painter, QRectF(tip.x() - kMarkerPinSize / 2, tip.y() - kMarkerPinSize, kMarkerPinSize, kMarkerPinSize));
  }
  paintAttribution(*painter);
  painter->restore();
}

void LocationMapItem::gatherTiles() {
  Q_ASSERT(thread() == QThread::currentThread());
  drawn_.clear();
  if (!motion_ || !tiles_) return;
  const MapCamera& camera = motion_->camera();
  for (const PlacedTile& placed : visibleTiles(camera.centre, camera.zoom, size())) {
    const QRectF target(placed.topLeft, QSizeF(placed.size, placed.size));
    if (const QImage* image = tiles_->tile(placed.tile)) {
      // At a whole zoom level tiles are drawn at their own size, where smoothing could only blur
      // them; the tolerance absorbs rounding.
      const bool scaled = std::abs(placed.size - kTileSize) > 0.01;
      // QImage shares its pixels, so this cheap copy keeps them alive for paint() even if the
      // cache drops the tile.
      drawn_.push_back({target, *image, QRectF(image->rect()), scaled});
      continue;
    }
    // A part of a coarser tile stands in until this one comes.
    for (int up = 1; up <= kFallbackLevels && placed.tile.z - up >= 0; ++up) {
      const TileId parent{placed.tile.z - up, placed.tile.x >> up, placed.tile.y >> up};
      const QImage* image = tiles_->cached(parent);
      if (!image) continue;
      const double part = double(kTileSize) / (1 << up);
      const QRectF source((placed.tile.x - (parent.x << up)) * part, (placed.tile.y - (parent.y << up)) * part, part, part);
      drawn_.push_back({target, *image, source, true});
      break;
    }
  }
}

void LocationMapItem::paintTiles(QPainter& painter) {
  painter.fillRect(boundingRect(), emptyColor_);
  for (const DrawnTile& tile : drawn_) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, tile.smooth);
    painter.drawImage(tile.target, tile.image, tile.source);
  }
}

void LocationMapItem::paintUser(QPainter& painter) {
  const QPointF at = motion_->viewPointOf({userLatitude_, userLongitude_});
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = userAccuracy_ > 0 ? userAccuracy_ / metresPerPixel(userLatitude_, motion_->camera().zoom) : 0;
  if (radius > 0.5) {
    painter.setPen(QPen(QColor(33, 150, 243, 110), 1));
    painter.setBrush(QColor(33, 150, 243, 40));
    painter.drawEllipse(at, radius, radius);
  }
  painter.setPen(Qt::NoPen);
  // Three faint discs of radius 12, 11 and 10, one pixel low, overlap into a shadow that darkens
  // towards the dot of radius 9.
  for (int ring = 3; ring >= 1; --ring) {
    painter.setBrush(QColor(0, 0, 0, 30));
    const double shadow = kUserDotSize / 2 + ring;
    painter.drawEllipse(at + QPointF(0, 1), shadow, shadow);
  }
  painter.setBrush(Qt::white);
  painter.drawEllipse(at, kUserDotSize / 2, kUserDotSize / 2);
  painter.setBrush(QColor(33, 150, 243));
  // 9 - 3 leaves a blue disc of radius 6 inside a white ring 3 pixels wide.
  const double inner = kUserDotSize / 2 - kUserRingWidth;
  painter.drawEllipse(at, inner, inner);
}

void LocationMapItem::paintAttribution(QPainter& painter) {
  QFont font = painter.font();
  if (interactive_) {
    // A label on a pale backing at the bottom left.
    font.setPixelSize(11);
    painter.setFont(font);
    const QString text = QStringLiteral("OpenStreetMap");
    // The extra 12 pixels leave 6 on each side of the centred text.
    const QRectF label(0, height() - 18, painter.fontMetrics().horizontalAdvance(text) + 12, 18);
    painter.fillRect(label, QColor(255, 255, 255, 200));
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(label, Qt::AlignCenter, text);
    return;
  }
  font.setPointSizeF(8);
  painter.setFont(font);
  painter.setPen(QColor(0, 0, 0, 138));
  // The shrunken rectangle keeps the text 2 pixels off the right and bottom edges.
  painter.drawText(boundingRect().adjusted(0, 0, -2, -2), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("© OpenStreetMap"));
}

}  // namespace velaro::app

#include "moc_location_map_controller.cpp"
#include "moc_location_map_item.cpp"
