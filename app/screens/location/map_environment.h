#pragma once

#include <QObject>
#include <memory>

#include "places/map_tiles.h"
#include "runtime/clock.h"

class QQmlEngine;

namespace velaro::app {

// What the window's maps draw with: the clock their animations run on and
// the tiles (none: every tile is drawn empty). One per engine.
class MapEnvironment : public QObject {
  Q_OBJECT

 public:
  MapEnvironment(Clock& clock, MapTiles* tiles, QObject* parent = nullptr)
      : QObject(parent), clock_(clock), tiles_(tiles) {}

  // The engine's environment: the one installed, else one on the system
  // clock without tiles.
  static MapEnvironment& of(QQmlEngine& engine);
  // Before any map of the engine is made; the environment outlives them.
  static void install(QQmlEngine& engine, MapEnvironment& environment);

  Clock& clock() const { return clock_; }
  MapTiles* tiles() const { return tiles_; }

 private:
  std::unique_ptr<Clock> ownClock_;
  Clock& clock_;
  MapTiles* tiles_;
};

}  // namespace velaro::app
