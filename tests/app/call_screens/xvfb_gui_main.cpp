// The main of tests that draw video: a GUI application on the test run's X
// server with Qt Quick's default renderer (OpenGL, on Mesa's software
// rasteriser where there is no GPU), since the software renderer draws no
// video outputs.
#include <gtest/gtest.h>

#include <QApplication>

#include "host/platform/keep_libraries_loaded.h"
#include "support/own_runtime_folder.h"

int main(int argc, char** argv) {
  const velaro::testing::OwnRuntimeFolder runtime;
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  velaro::host::keepLibrariesLoadedForLeakCheck();
  return status;
}
