#pragma once

// Ends the process: a failure that may not cross an exported entry point and
// cannot be answered as a result (an unknown function id or handle, a
// malformed buffer length).
namespace velaro::dispatch {

[[noreturn]] void fatal(const char* message) noexcept;

}  // namespace velaro::dispatch
