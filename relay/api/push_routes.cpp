/*
 * Registers and removes a SID's push tokens by signed requests. Both handlers first match the SID
 * of the path to the one in the signed headers, then verify the signature through check_signed_by.
 * A registration keeps the device key that was current when it was made, and removal accepts that
 * key as well as the bundle's.
 */
#include "api/routes.h"
#include "api/signed_caller.h"
#include "http/api_error.h"
#include "http/json_input.h"

namespace velaro::relay {
namespace {

namespace in = json_input;

constexpr std::size_t kMaxToken = 4096;

// The SID in the headers is only a claim until check_signed_by has run. This match keeps a caller
// from signing as one SID while acting on the path of another.
SignedHeaders caller_of(const Request& request, const std::string& sid) {
  SignedHeaders headers = read_signed_headers(request);
  if (headers.sid != sid) throw ApiError(401, "unauthorized", "X-IM-SID differs from the SID of the path");
  return headers;
}

Response put_push(RelayContext& ctx, const Request& request, const PathParams& params) {
  const std::string& sid = sid_param(params[0]);
  const SignedHeaders headers = caller_of(request, sid);
  const auto bundle = ctx.bundles.get(sid);
  if (!bundle) throw ApiError(401, "unauthorized", "the relay holds no bundle for " + sid);
  check_signed_by(request, headers, bundle->dk_pub, ctx);

  // The body is parsed only after the signature over it has verified.
  const Json body = in::parse_object(request.body);
  const std::string& token = in::text(body, "fcmToken", kMaxToken);
  if (token.empty()) in::refuse("fcmToken", "must not be empty");
  PushRegistration registration{in::text(body, "platform", 32), in::base64url(body, "key", 32), bundle->dk_pub};
  if (ctx.push.put(sid, token, registration, ctx.clock.now(), limits::kPushTokensPerSid) == PushStore::Put::full) {
    throw ApiError(429, "too_many_tokens", "this SID has too many push registrations");
  }
  return Response::ok();
}

// May be signed by the device key the registration was made with, which the
// bundle may since have replaced.
Response delete_push(RelayContext& ctx, const Request& request, const PathParams& params) {
  const std::string& sid = sid_param(params[0]);
  const SignedHeaders headers = caller_of(request, sid);
  // Parsed before any signature check, because the token decides which registration's key can be
  // tried.
  const Json body = in::parse_object(request.body);
  const std::string& token = in::text(body, "fcmToken", kMaxToken);

  const auto registration = ctx.push.get(sid, token);
  const auto bundle = ctx.bundles.get(sid);
  bool verified = false;
  std::optional<ApiError> refusal;
  // The registration's key comes first, then the bundle's; a missing key is skipped, and so is the
  // second once the first has verified. If both fail, the refusal that is thrown is the one for
  // the bundle's key.
  for (const Bytes* key : {registration ? &registration->dk_pub : nullptr, bundle ? &bundle->dk_pub : nullptr}) {
    if (key == nullptr || verified) continue;
    try {
      check_signed_by(request, headers, *key, ctx);
      verified = true;
    } catch (const ApiError& error) {
      refusal = error;
    }
  }
  if (!verified) throw refusal.value_or(ApiError(401, "unauthorized", "the relay holds no key for " + sid));
  if (!registration || !ctx.push.remove(sid, token)) throw ApiError(404, "not_found", "no such push registration");
  return Response::ok();
}

}  // namespace

void add_push_routes(RelayContext& ctx) {
  ctx.router.add("PUT", "/v1/:sid/push", [&ctx](const auto& r, const auto& p) { return put_push(ctx, r, p); });
  ctx.router.add("DELETE", "/v1/:sid/push", [&ctx](const auto& r, const auto& p) { return delete_push(ctx, r, p); });
}

}  // namespace velaro::relay
