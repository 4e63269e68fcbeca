#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <exception>
#include <functional>
#include <utility>

#include "bindings/core_exceptions.h"
#include "support/qt_await.h"

// Helpers of the tests against the real core.
namespace velaro::app::testing {

// The core's error text of a call, or "(no error)".
template <class Call>
QString coreError(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const CoreException& error) {
    return error.message();
  }
  return "(no error)";
}

using velaro::testing::await;

}  // namespace velaro::app::testing
