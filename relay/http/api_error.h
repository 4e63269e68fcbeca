#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "http/message.h"

namespace velaro::relay {

// A refusal with its HTTP status and the error body
// {"current_epoch"?, "call_id"?, "error": {"code", "message"}}.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, std::string message);

  ApiError& with_current_epoch(std::int64_t epoch);
  ApiError& with_retry_after(std::int64_t seconds);
  // Names the call that a refusal is about.
  ApiError& with_call_id(std::string call_id);

  int status() const { return status_; }
  const std::string& code() const { return code_; }
  Response response() const;

 private:
  int status_;
  std::string code_;
  std::optional<std::int64_t> current_epoch_;
  std::optional<std::int64_t> retry_after_;
  std::optional<std::string> call_id_;
};

Response error_response(int status, const std::string& code, const std::string& message);

}  // namespace velaro::relay
