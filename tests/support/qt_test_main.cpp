// The main of the app's test programs: a QCoreApplication, so that Qt's event
// loop, timers and QCoro coroutines work in the tests.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
