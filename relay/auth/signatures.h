#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "http/message.h"

// The two signature schemes the relay checks: signed HTTP requests ("im/v1"
// in X-IM-SID, X-IM-TS, X-IM-Sig) and socket logins ("im/ws-auth").
namespace velaro::relay {

struct SignedHeaders {
  std::string sid;
  std::int64_t ts = 0;
  Bytes sig;
};

// ApiError 401 "unauthorized" when a header is missing or malformed.
SignedHeaders read_signed_headers(const Request& request);

// ApiError 401 "stale_timestamp" when ts is further than window from now.
void check_fresh(std::int64_t ts, std::int64_t now, std::int64_t window);

// ApiError 401 "bad_signature" unless the signature covers this request's
// method, path, time and body under the device key.
void verify_request(const Request& request, const SignedHeaders& signed_headers, ByteView dk_pub);

bool ws_auth_valid(std::string_view sid, std::string_view nonce, std::int64_t ts, ByteView sig, ByteView dk_pub);

}  // namespace velaro::relay
