#pragma once

#include <stdexcept>

namespace velaro::crypto {

// OpenSSL calls that only fail on misuse or when memory runs out.
inline void openssl_check(int ok, const char* what) {
  if (ok != 1) throw std::runtime_error(what);
}

}  // namespace velaro::crypto
