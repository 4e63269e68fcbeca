#pragma once

#include <string>
#include <utility>

#include "base/error.h"

namespace velaro::testing {

// The message of the Error that a call throws, or "(no error)" when it returns.
template <typename Call>
std::string failure_of(Call&& call) {
  try {
    std::forward<Call>(call)();
  } catch (const Error& e) {
    return e.message();
  }
  return "(no error)";
}

}  // namespace velaro::testing
