#pragma once

#include <QString>

namespace velaro::app {

// The calling thread's stack, one frame a line, for failure texts.
QString stackTrace();

}  // namespace velaro::app
