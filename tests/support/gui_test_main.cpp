// The main of tests that render text or screens: an application of the
// program's kind (Qt Test's helpers take qApp for one) on the offscreen
// platform with Qt Quick's software renderer.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/own_runtime_folder.h"

int main(int argc, char** argv) {
  const velaro::testing::OwnRuntimeFolder runtime;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
