#pragma once

#include <string>

#include "base/error.h"

namespace velaro::mls {

// A failure of the MLS layer. The message is the layer's own description; the
// kind lets a caller tell the cases apart that it treats differently.
class MlsError : public Error {
 public:
  enum class Kind {
    Malformed,    // bytes that do not decode as the structure they claim to be
    Invalid,      // decodes, but a signature, tag, hash or protocol rule fails
    Unsupported,  // a valid message of a flow this layer refuses (external commits, ReInit, …)
    OwnMessage,   // a message that this member sent itself
    WrongEpoch,   // a message of an epoch whose secrets are not (or no longer) held
    State,        // the operation does not fit the group's state (pending commit, inactive, …)
  };

  MlsError(Kind kind, std::string message) : Error(std::move(message)), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

[[noreturn]] inline void fail(MlsError::Kind kind, std::string message) {
  throw MlsError(kind, std::move(message));
}
[[noreturn]] inline void fail_malformed(std::string message) {
  throw MlsError(MlsError::Kind::Malformed, std::move(message));
}
[[noreturn]] inline void fail_invalid(std::string message) {
  throw MlsError(MlsError::Kind::Invalid, std::move(message));
}

inline void require_valid(bool condition, const char* message) {
  if (!condition) fail_invalid(message);
}

}  // namespace velaro::mls
