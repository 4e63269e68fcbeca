/*
 * Answers a signed POST without a body with the ICE servers for the caller's SID at the relay's
 * present time; the signature is checked first, so an unsigned caller gets 401 even where TURN is
 * not configured.
 */
#include "api/routes.h"
#include "api/signed_caller.h"
#include "http/api_error.h"

namespace velaro::relay {
namespace {

// Signed over an empty body.
Response post_turn(RelayContext& ctx, const Request& request) {
  const std::string sid = signed_caller(request, ctx);
  if (!request.body.empty()) throw ApiError(400, "bad_request", "the request takes no body");
  if (!ctx.turn.configured()) throw ApiError(503, "turn_unavailable", "no TURN server is configured");
  return Response::json(200, ctx.turn.ice_servers(sid, ctx.clock.now()));
}

}  // namespace

void add_turn_routes(RelayContext& ctx) {
  ctx.router.add("POST", "/v1/turn", [&ctx](const auto& r, const auto&) { return post_turn(ctx, r); });
}

}  // namespace velaro::relay
