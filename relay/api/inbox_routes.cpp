/*
 * Takes an envelope for a SID, checks its form and puts it in that SID's inbox. The hub is told
 * only when the item is newly stored; a duplicate gets the same plain success, so a sender can
 * repeat a request whose answer was lost.
 */
#include "api/routes.h"
#include "api/signed_caller.h"
#include "auth/identifiers.h"
#include "encoding/base64url.h"
#include "http/api_error.h"
#include "http/json_input.h"

namespace velaro::relay {
namespace {

namespace in = json_input;

// Counts decoded bytes, like the other sizes in read_envelope, and not base64url characters.
constexpr std::size_t kMaxCiphertext = 64 * 1024;

Envelope read_envelope(const Json& body) {
  Envelope e;
  e.id = in::text(body, "id", 36);
  if (!is_uuid(e.id)) in::refuse("id", "must be a UUID");
  // Any 64-bit value passes; the store is given the relay's own time separately.
  e.ts = in::integer(body, "ts", INT64_MIN, INT64_MAX);
  // Decoding checks the form; the stored text is the canonical one the
  // decoder accepted, so it can go out unchanged.
  e.key_id = base64url_encode(in::base64url(body, "key_id", 16));
  e.eph = base64url_encode(in::base64url(body, "eph", 32));
  e.nonce = base64url_encode(in::base64url(body, "nonce", 24));
  e.ct = base64url_encode(in::base64url(body, "ct", 1, kMaxCiphertext));
  e.push = in::optional_text(body, "push", 8);
  if (e.push && *e.push != "msg" && *e.push != "voice" && *e.push != "video" && *e.push != "end") {
    in::refuse("push", "must be msg, voice, video or end");
  }
  return e;
}

Response post_inbox(RelayContext& ctx, const Request& request, const PathParams& params) {
  const std::string& sid = sid_param(params[0]);
  const Envelope envelope = read_envelope(in::parse_object(request.body));
  // Holding a bundle is what counts as having an account. The envelope is parsed first, so a
  // malformed one is refused as such even for an unknown SID.
  if (!ctx.bundles.get(sid)) throw ApiError(404, "not_found", "no account with this SID on the relay");
  switch (ctx.inbox.add(sid, envelope, ctx.clock.now(), limits::kInboxItems)) {
    case InboxStore::Added::full:
      throw ApiError(429, "inbox_full", "the inbox holds too many unacknowledged items").with_retry_after(60);
    case InboxStore::Added::stored:
      ctx.hub.inbox_changed(sid);
      break;
    case InboxStore::Added::duplicate:
      break;
  }
  return Response::ok();
}

}  // namespace

void add_inbox_routes(RelayContext& ctx) {
  ctx.router.add("POST", "/v1/:sid/inbox", [&ctx](const auto& r, const auto& p) { return post_inbox(ctx, r, p); });
}

}  // namespace velaro::relay
