#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "places/map_motion.h"
#include "places/map_tiles.h"
#include "screens/location/location_map_controller.h"

namespace velaro::app {

// A raster-tile map (QML "LocationMap"): it opens on latitude, longitude
// and the span of meters, then only the user and its controller move it.
// Interactive maps pan, fling and zoom by wheel, double click and pinch;
// the others take no input. It draws the user's position and accuracy, a
// pin on the opening point and the attribution; a tile not at hand is drawn
// empty (or from a coarser tile already in memory).
// Qt Quick paints such an item on its render thread while the GUI thread
// waits; the tiles (a cache shared by every map, the disk and the network)
// belong to the GUI thread, so they are gathered there before each frame
// and paint draws only what was gathered.
class LocationMapItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(LocationMap)
  Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY specChanged)
  Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY specChanged)
  Q_PROPERTY(double meters READ meters WRITE setMeters NOTIFY specChanged)
  // A zoom that overrides the span (the thumbnails); below 0: none.
  Q_PROPERTY(double fixedZoom READ fixedZoom WRITE setFixedZoom NOTIFY specChanged)
  Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY specChanged)
  Q_PROPERTY(bool pin READ pin WRITE setPin NOTIFY specChanged)
  Q_PROPERTY(bool hasUser READ hasUser WRITE setHasUser NOTIFY specChanged)
  Q_PROPERTY(double userLatitude MEMBER userLatitude_ NOTIFY specChanged)
  Q_PROPERTY(double userLongitude MEMBER userLongitude_ NOTIFY specChanged)
  Q_PROPERTY(double userAccuracy MEMBER userAccuracy_ NOTIFY specChanged)
  Q_PROPERTY(double cornerRadius MEMBER cornerRadius_ NOTIFY specChanged)
  Q_PROPERTY(QColor emptyColor MEMBER emptyColor_ NOTIFY specChanged)
  Q_PROPERTY(LocationMapController* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(double centreLatitude READ centreLatitude NOTIFY cameraChanged)
  Q_PROPERTY(double centreLongitude READ centreLongitude NOTIFY cameraChanged)
  Q_PROPERTY(double zoom READ zoom NOTIFY cameraChanged)

 public:
  explicit LocationMapItem(QQuickItem* parent = nullptr);
  ~LocationMapItem() override;

  double latitude() const { return lat_; }
  void setLatitude(double lat);
  double longitude() const { return lng_; }
  void setLongitude(double lng);
  double meters() const { return meters_; }
  void setMeters(double meters);
  double fixedZoom() const { return fixedZoom_; }
  void setFixedZoom(double zoom);
  bool interactive() const { return interactive_; }
  void setInteractive(bool interactive);
  bool pin() const { return pin_; }
  void setPin(bool pin);
  bool hasUser() const { return hasUser_; }
  void setHasUser(bool hasUser);
  LocationMapController* controller() const { return controller_; }
  void setController(LocationMapController* controller);

  double centreLatitude() const { return motion_->camera().centre.lat; }
  double centreLongitude() const { return motion_->camera().centre.lng; }
  double zoom() const { return motion_->camera().zoom; }
  MapMotion& motion() { return *motion_; }

  // Used by the controller: at once, then idle.
  void moveTo(double lat, double lng, std::optional<double> meters);

  // What the next paint draws: the tiles in view, each from memory or the
  // disk, the missing ones asked for and drawn from a coarser tile in
  // memory or empty. GUI thread; done before each frame.
  void gatherTiles();
  void paint(QPainter* painter) override;

 signals:
  void specChanged();
  void controllerChanged();
  void cameraChanged();
  // A move by the user or the program came to rest.
  void idle(double latitude, double longitude);

 protected:
  void componentComplete() override;
  void updatePolish() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void touchEvent(QTouchEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // One tile's picture, or a part of one, and where it goes.
  struct DrawnTile {
    QRectF target;
    QImage image;
    QRectF source;
    bool smooth = false;
  };

  void openCamera();
  void takeInput();
  // The view changed: gather and paint it again before the next frame.
  void redraw();
  void paintTiles(QPainter& painter);
  void paintUser(QPainter& painter);
  void paintAttribution(QPainter& painter);

  double lat_ = 0;
  double lng_ = 0;
  double meters_ = 800;
  double fixedZoom_ = -1;
  bool interactive_ = true;
  bool pin_ = false;
  bool hasUser_ = false;
  double userLatitude_ = 0;
  double userLongitude_ = 0;
  double userAccuracy_ = 0;
  double cornerRadius_ = 0;
  QColor emptyColor_{0xE8, 0xEC, 0xEF};
  bool opened_ = false;
  bool pinching_ = false;
  QPointer<LocationMapController> controller_;
  QPointer<MapTiles> tiles_;
  std::unique_ptr<Clock> fallbackClock_;
  std::unique_ptr<MapMotion> motion_;
  QList<DrawnTile> drawn_;
};

}  // namespace velaro::app
