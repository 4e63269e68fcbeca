/*
 * Builds errors with a flat list of causes and renders them as text.
 */
#include "base/error.h"

#include <cstdio>
#include <utility>

namespace velaro {

Error::Error(std::string message) : message_(std::move(message)) {}

Error::Error(std::string message, std::string cause)
    : message_(std::move(message)), causes_{std::move(cause)} {}

// Puts the wrapped error's message first and its own causes after it: wrapping B, caused by C, in
// A gives A with the causes B, C.
Error::Error(std::string message, const Error& cause) : message_(std::move(message)) {
  causes_.reserve(1 + cause.causes_.size());
  causes_.push_back(cause.message_);
  causes_.insert(causes_.end(), cause.causes_.begin(), cause.causes_.end());
}

std::string Error::text() const {
  if (causes_.empty()) return message_;
  std::string out = message_ + "\n\nCaused by:";
  // A lone cause is printed without a number.
  if (causes_.size() == 1) return out + "\n    " + causes_.front();
  for (std::size_t i = 0; i < causes_.size(); ++i) {
    char index[32];
    // The index is right-aligned to five columns, so 0 becomes four spaces, the digit and a colon.
    std::snprintf(index, sizeof index, "%5zu: ", i);
    out += "\n";
    out += index;
    out += causes_[i];
  }
  return out;
}

}  // namespace velaro
