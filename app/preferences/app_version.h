#pragma once

namespace velaro::app {

// The version the application shows.
inline constexpr char appVersionLabel[] = "2.12.21";

}  // namespace velaro::app
