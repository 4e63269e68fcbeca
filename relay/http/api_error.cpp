/*
 * Builds the exception that refuses a request and renders it as an HTTP answer. The with_ setters
 * return the same object, so details can be chained on before response() is called.
 */
#include "http/api_error.h"

namespace velaro::relay {

ApiError::ApiError(int status, std::string code, std::string message)
    : std::runtime_error(std::move(message)), status_(status), code_(std::move(code)) {}

ApiError& ApiError::with_current_epoch(std::int64_t epoch) {
  current_epoch_ = epoch;
  return *this;
}

ApiError& ApiError::with_retry_after(std::int64_t seconds) {
  retry_after_ = seconds;
  return *this;
}

ApiError& ApiError::with_call_id(std::string call_id) {
  call_id_ = std::move(call_id);
  return *this;
}

Response ApiError::response() const {
  OrderedJson body = OrderedJson::object();
  // Details that were not set are left out of the body instead of appearing as null.
  if (current_epoch_) body["current_epoch"] = *current_epoch_;
  if (call_id_) body["call_id"] = *call_id_;
  body["error"] = {{"code", code_}, {"message", what()}};
  Response out = Response::json(status_, body);
  // The wait travels as a header only.
  if (retry_after_) out.headers.emplace_back("Retry-After", std::to_string(*retry_after_));
  return out;
}

Response error_response(int status, const std::string& code, const std::string& message) {
  return ApiError(status, code, message).response();
}

}  // namespace velaro::relay
