#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <memory>
#include <vector>

#include "bindings/core_lib.h"
#include "support/qt_await.h"

// The loops of the benchmarks that open a pane until its first screen: the
// scene makes the view model (openModel) and its QML page with the first
// frame drawn (openScreen). The first open of a run also compiles the QML;
// it is reported apart (cold_ms).
namespace velaro::app {

template <class Scene>
void timeModelOpen(benchmark::State& state, Scene& scene) {
  for (auto _ : state) {
    auto pane = scene.openModel();
    state.PauseTiming();
    pane.reset();
    state.ResumeTiming();
  }
}

template <class Scene>
void timeScreenOpen(benchmark::State& state, Scene& scene) {
  {
    QElapsedTimer cold;
    cold.start();
    auto pane = scene.openModel();
    auto page = scene.openScreen(*pane);
    state.counters["cold_ms"] = static_cast<double>(cold.nsecsElapsed()) / 1e6;
  }
  for (auto _ : state) {
    auto pane = scene.openModel();
    auto page = scene.openScreen(*pane);
    state.PauseTiming();
    page.reset();
    pane.reset();
    state.ResumeTiming();
  }
}

// The scenes of the run, newest last. Their windows, engines and states
// must go before the application: a scene kept in a static would be
// destroyed after main returned, without it.
inline std::vector<std::shared_ptr<void>>& benchScenes() {
  static std::vector<std::shared_ptr<void>> scenes;
  return scenes;
}

// The run's one scene of the type, made on first use.
template <class Scene>
Scene& benchScene() {
  static Scene* made = nullptr;
  if (!made) {
    auto scene = std::make_shared<Scene>();
    made = scene.get();
    benchScenes().push_back(std::move(scene));
  }
  return *made;
}

// Offscreen with the software renderer, over the real core. The scenes go,
// newest first, before the application does.
inline int runScreenBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication app(argc, argv);
  velaro::testing::await(CoreLib::init());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  while (!benchScenes().empty()) benchScenes().pop_back();
  return 0;
}

}  // namespace velaro::app
