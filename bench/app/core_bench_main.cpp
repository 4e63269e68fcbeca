// The main of the app's benchmarks: a QCoreApplication for the event loop
// and the real core beside the program.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bindings/core_lib.h"
#include "support/qt_await.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  velaro::testing::await(velaro::app::CoreLib::init());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
