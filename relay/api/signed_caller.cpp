/*
 * Ties a request to a SID: the claimed SID selects a bundle, and that bundle's device key must
 * verify the signature.
 */
#include "api/signed_caller.h"

#include "auth/identifiers.h"
#include "http/api_error.h"

namespace velaro::relay {

void check_signed_by(const Request& request, const SignedHeaders& headers, ByteView dk_pub, RelayContext& ctx) {
  // The time is checked first, so a stale request is refused without a signature verification.
  check_fresh(headers.ts, ctx.clock.now(), ctx.settings.clock_window);
  verify_request(request, headers, dk_pub);
}

std::string signed_caller(const Request& request, RelayContext& ctx) {
  const SignedHeaders headers = read_signed_headers(request);
  const auto bundle = ctx.bundles.get(headers.sid);
  if (!bundle) throw ApiError(401, "unauthorized", "the relay holds no bundle for " + headers.sid);
  check_signed_by(request, headers, bundle->dk_pub, ctx);
  return headers.sid;
}

// Returns its own argument, so the result lives only as long as the segment passed in.
const std::string& sid_param(const std::string& segment) {
  if (!is_sid(segment)) throw ApiError(400, "bad_request", "the path does not name a SID");
  return segment;
}

}  // namespace velaro::relay
