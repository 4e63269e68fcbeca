#pragma once

#include <memory>

#include "base/bytes.h"

namespace velaro::crypto {

Bytes sha256(ByteView data);
Bytes sha512(ByteView data);

// SHA-256 over data that arrives in pieces.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(ByteView data);
  Bytes finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velaro::crypto
