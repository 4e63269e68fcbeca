#include <gtest/gtest.h>

#include "bindings/core_lib.h"
#include "support/qt_await.h"

// Linked into a test program, loads the core beside it once before any test.
namespace {

class CoreBesideProgram : public ::testing::Environment {
 public:
  void SetUp() override { velaro::testing::await(velaro::app::CoreLib::init()); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new CoreBesideProgram);

}  // namespace
