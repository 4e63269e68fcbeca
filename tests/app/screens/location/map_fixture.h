#pragma once

#include <QQmlEngine>
#include <QTemporaryDir>

#include "media/qt_blob_http.h"
#include "runtime/virtual_clock.h"
#include "screens/location/map_environment.h"
#include "support/spin_until.h"
#include "tile_server/generated_tiles.h"
#include "web/fake_resolver.h"

namespace velaro::app::testing {

// The maps of an engine on virtual time, drawing generated tiles from a
// server on loopback, cached in a folder of the test's own.
struct MapFixture {
  explicit MapFixture(VirtualClock& clock) : clock_(clock) {
    server.handler = velaro::testing::tileServerAnswer;
    settings.tileUrlTemplate = server.url().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
    settings.applicationId = QStringLiteral("chat.sorvani.desktop");
    settings.allowLoopback = true;
  }

  // A tile still on its way when the client goes would leave its fetch waiting.
  ~MapFixture() { waitForTiles(); }

  void install(QQmlEngine& engine) { MapEnvironment::install(engine, environment); }

  // Until the tiles the maps asked for are in.
  void waitForTiles() {
    velaro::testing::spinUntil([this] { return tiles.inFlight() == 0; });
    QCoreApplication::processEvents();
  }

  VirtualClock& clock_;
  velaro::testing::FakeWebServer server;
  QtBlobHttp http{RelayEndpoint{}};
  FakeResolver resolver;
  LocationSettings settings;
  QTemporaryDir cache;
  MapTiles tiles{{http, clock_, resolver}, settings, cache.path()};
  MapEnvironment environment{clock_, &tiles};
};

}  // namespace velaro::app::testing
