/*
 * Hands out the bundle held for a SID and replaces it on upload. An upload has its signature and
 * content checked before it reaches the store, and the hub hears of it only when a key differs
 * from the bundle held before.
 */
#include "api/routes.h"
#include "api/signed_caller.h"
#include "http/api_error.h"
#include "http/json_input.h"

namespace velaro::relay {
namespace {

Response get_bundle(RelayContext& ctx, const PathParams& params) {
  const std::string& sid = sid_param(params[0]);
  const auto bundle = ctx.bundles.get(sid);
  if (!bundle) throw ApiError(404, "not_found", "no bundle for this SID");
  return Response::json(200, bundle_json(*bundle));
}

// Signed with the device key of the bundle being uploaded.
Response put_bundle(RelayContext& ctx, const Request& request, const PathParams& params) {
  const std::string& sid = sid_param(params[0]);
  const SignedHeaders headers = read_signed_headers(request);
  // Ties the signer to the path, so a request signed for one SID cannot replace the bundle of
  // another.
  if (headers.sid != sid) throw ApiError(401, "unauthorized", "X-IM-SID differs from the SID of the path");
  const Bundle bundle = parse_bundle(json_input::parse_object(request.body));
  check_signed_by(request, headers, bundle.dk_pub, ctx);
  verify_bundle(bundle, sid, ctx.clock.now());

  // The callback's result is not used, so check_replaces can stop an upload only by throwing. A
  // first upload has nothing held and skips it.
  const auto previous = ctx.bundles.put(sid, bundle, ctx.clock.now(), [&](const std::optional<Bundle>& held) {
    if (held) check_replaces(*held, bundle);
  });
  // A first upload, or one that keeps both keys, is stored without telling the hub.
  if (previous && (previous->dk_pub != bundle.dk_pub || previous->ek_pub != bundle.ek_pub)) {
    ctx.hub.bundle_changed(sid);
  }
  return Response::ok();
}

}  // namespace

void add_bundle_routes(RelayContext& ctx) {
  ctx.router.add("GET", "/v1/:sid/bundle", [&ctx](const auto&, const auto& p) { return get_bundle(ctx, p); });
  ctx.router.add("PUT", "/v1/:sid/bundle", [&ctx](const auto& r, const auto& p) { return put_bundle(ctx, r, p); });
}

}  // namespace velaro::relay
