// The main of tests that render text or screens: an application of the
// program's kind (Qt Test's helpers take qApp for one) on the offscreen
// platform with Qt Quick's software renderer.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/own_runtime_folder.h"

#if defined(__SANITIZE_ADDRESS__)
// The software renderer loses the textures of the images it drew (leaks.supp
// names the Qt frame they are made in). Qt is built without frame pointers,
// so the default fast unwinder ends a stack at Qt's first frame, short of
// that one, and each texture's picture is reported. The exact unwinder a few
// frames deep reaches it at a third of the cost of whole stacks. These tests
// draw without Mesa, whose JIT deadlocks that unwinder.
// Exported, so that the sanitizer's runtime finds it (the build hides symbols).
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:malloc_context_size=6"; }
#endif

int main(int argc, char** argv) {
  const velaro::testing::OwnRuntimeFolder runtime;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QUICK_BACKEND", "software");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
