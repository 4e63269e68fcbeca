// The main of tests that render text or screens: a GUI application on the
// offscreen platform with Qt Quick's software renderer.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "support/own_runtime_folder.h"

int main(int argc, char** argv) {
  const velaro::testing::OwnRuntimeFolder runtime;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
