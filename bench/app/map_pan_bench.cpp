// Panning the map with warm caches: each frame moves a 1024 × 768 map at
// zoom 14 by 37 px and paints it, 20 to 30 tiles a frame from memory, with
// the map's own gathering of its tiles and paint (tiles, user position, pin,
// attribution). The tiles
// come once from a generated-tile server on loopback before timing starts.
// Reported: the time of one frame.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/web/fake_resolver.h"
#include "media/qt_blob_http.h"
#include "runtime/virtual_clock.h"
#include "screens/location/location_map_item.h"
#include "screens/location/map_environment.h"
#include "support/build_paths.h"
#include "support/run_until.h"
#include "tile_server/generated_tiles.h"

namespace velaro::app {
namespace {

constexpr int kFrames = 120;
constexpr double kPanPerFrame = 37;

void expectInBench(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "benchmark check failed: " << what << "\n";
    std::abort();
  }
}

struct PanScene {
  PanScene() {
    server.handler = velaro::testing::tileServerAnswer;
    settings.tileUrlTemplate = server.url().toString() + QStringLiteral("/tiles/{z}/{x}/{y}.png");
    settings.allowLoopback = true;
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    MapEnvironment::install(engine, environment);
    QQmlComponent component(&engine);
    component.setData("import Sorvani.App\nLocationMap { width: 1024; height: 768; latitude: 31.2304; "
                      "longitude: 121.4737; fixedZoom: 14; pin: true; hasUser: true; userLatitude: 31.2304; "
                      "userLongitude: 121.4737; userAccuracy: 60 }\n",
                      QUrl());
    map.reset(qobject_cast<LocationMapItem*>(component.create()));
    expectInBench(map != nullptr, "the map is made");
    start = {map->centreLatitude(), map->centreLongitude()};
    // Warm: every frame once, until all its tiles are in memory.
    for (int pass = 0; pass < 3; ++pass) {
      for (int frame = 0; frame < kFrames; ++frame) paintFrame(frame);
      expectInBench(velaro::testing::runUntil([this] { return tiles.inFlight() == 0; }), "the tiles came");
    }
  }

  void paintFrame(int frame) {
    MapMotion& motion = map->motion();
    const QPointF centre = worldPixelOf(start, motion.camera().zoom) + QPointF(frame * kPanPerFrame, frame * 11);
    motion.jumpTo(geoPointOf(centre, motion.camera().zoom), motion.camera().zoom);
    map->gatherTiles();
    QPainter painter(&canvas);
    map->paint(&painter);
  }

  VirtualClock clock;
  velaro::testing::FakeWebServer server;
  QtBlobHttp http{RelayEndpoint{}};
  testing::FakeResolver resolver;
  LocationSettings settings;
  QTemporaryDir cache;
  MapTiles tiles{{http, clock, resolver}, settings, cache.path()};
  MapEnvironment environment{clock, &tiles};
  QQmlEngine engine;
  std::unique_ptr<LocationMapItem> map;
  GeoPoint start;
  QImage canvas{1024, 768, QImage::Format_ARGB32_Premultiplied};
};

void MapPanFrame(benchmark::State& state) {
  PanScene scene;
  const qsizetype fetched = scene.server.requests.size();
  int frame = 0;
  for (auto _ : state) {
    scene.paintFrame(frame);
    frame = (frame + 1) % kFrames;
  }
  expectInBench(scene.server.requests.size() == fetched, "the frames took every tile from memory");
  state.counters["tiles_per_frame"] =
      double(visibleTiles(scene.start, scene.map->zoom(), {1024, 768}).size());
}

BENCHMARK(MapPanFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
