#pragma once

#include <exception>
#include <stdexcept>

namespace velaro::app::testing {

// What a save that finds the disk full fails with.
inline std::exception_ptr diskFull() { return std::make_exception_ptr(std::runtime_error("disk full")); }

}  // namespace velaro::app::testing
