#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velaro::app {

class LocationMapItem;

// The owning screen's handle on its map: made once, kept, handed to the
// map. A controller whose map is gone, or that never had one, ignores moves.
class LocationMapController : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit LocationMapController(QObject* parent = nullptr) : QObject(parent) {}

  // At once, then as if the user had moved the map there; without meters
  // the zoom stays.
  void moveTo(double lat, double lng, std::optional<double> meters = std::nullopt);
  Q_INVOKABLE void moveTo(double lat, double lng, double meters);

  LocationMapItem* attached() const;

 private:
  friend class LocationMapItem;
  QPointer<LocationMapItem> attached_;
};

}  // namespace velaro::app
