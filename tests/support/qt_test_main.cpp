// The main of the app's test programs: a QCoreApplication, so that Qt's event
// loop, timers and QCoro coroutines work in the tests.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "support/own_runtime_folder.h"

int main(int argc, char** argv) {
  const velaro::testing::OwnRuntimeFolder runtime;
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
