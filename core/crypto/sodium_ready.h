#pragma once

#include <sodium.h>

#include "base/error.h"

namespace velaro::crypto {

// libsodium picks its CPU-specific code paths in sodium_init; run it once
// before the first call into the library.
inline void ensure_sodium() {
  static const int status = sodium_init();
  if (status < 0) throw Panic("libsodium could not be initialised");
}

}  // namespace velaro::crypto
