#pragma once

#include <gtest/gtest.h>

#include "bindings/core_lib.h"
#include "support/qt_await.h"

namespace velaro::testing {

// Loads the real libvelaro_core.so beside the test program before the first
// test. Including this header registers it, once per program.
class CoreBesideProgram : public ::testing::Environment {
 public:
  void SetUp() override { await(app::CoreLib::init()); }
};

inline const auto* const coreBesideProgram = ::testing::AddGlobalTestEnvironment(new CoreBesideProgram);

}  // namespace velaro::testing
