/*
 * Creates groups, appends messages and commits to them, and removes them. Requests on an existing
 * group carry a token whose hash the store judges, and a commit also brings the hash of the next
 * token. The handlers check the input before they call the store, turn its refusals into HTTP
 * errors, and tell the hub only when something new was stored or a group was removed.
 */
#include "api/routes.h"
#include "auth/identifiers.h"
#include "crypto/hash.h"
#include "encoding/base64url.h"
#include "http/api_error.h"
#include "http/json_input.h"

namespace velaro::relay {
namespace {

namespace in = json_input;

// Counts decoded bytes: 65536 of them take 87382 base64url characters. A larger payload has to go
// by reference.
constexpr std::size_t kMaxInline = 64 * 1024;
constexpr std::size_t kMaxUrl = 2048;

const std::string& gid_param(const std::string& segment) {
  if (!is_gid(segment)) throw ApiError(400, "bad_request", "the path does not name a group");
  return segment;
}

// SHA-256 of the token in X-IM-Group-Token.
Bytes group_token_hash(const Request& request) {
  // A 32-byte token is 43 characters of unpadded base64url, so another length is refused before
  // decoding. Only the hash goes on to the store.
  const auto header = request.header("x-im-group-token");
  auto token = header && header->size() == 43 ? base64url_decode(*header) : std::nullopt;
  if (!token || token->size() != 32) throw ApiError(401, "unauthorized", "X-IM-Group-Token is missing or malformed");
  return crypto::sha256(*token);
}

// "data" inline, or a reference under ref_key ({"url", "ct_sha256"}); exactly one.
GroupPayload read_payload(const Json& body, std::string_view data_key, std::string_view ref_key) {
  // Equal answers mean that both keys were given or neither, so one comparison catches both
  // mistakes.
  const bool inline_data = body.contains(data_key);
  if (inline_data == body.contains(ref_key)) {
    in::refuse(data_key, "or " + std::string(ref_key) + " must be given, not both");
  }
  GroupPayload out;
  if (inline_data) {
    // Decoding refuses empty, oversized and malformed data; encoding again gives the text that is
    // stored.
    out.data = base64url_encode(in::base64url(body, data_key, 1, kMaxInline));
    return out;
  }
  const Json& ref = in::object(body, ref_key);
  out.ref_url = in::text(ref, "url", kMaxUrl);
  if (!out.ref_url.starts_with("https://")) in::refuse("url", "must be an https URL");
  out.ref_sha256 = base64url_encode(in::base64url(ref, "ct_sha256", 32));
  return out;
}

// The payload is left for the caller to fill, because messages and commits keep it under different
// keys. The epoch is the client's claim, which the store judges.
GroupItem read_item(const Json& body, std::string kind) {
  GroupItem item;
  item.id = in::text(body, "id", 36);
  if (!is_uuid(item.id)) in::refuse("id", "must be a UUID");
  item.epoch = in::integer(body, "epoch", 0, INT64_MAX);
  item.kind = std::move(kind);
  return item;
}

// Only commits pass true for old_token_conflicts: an outdated token then gets 409 with the current
// epoch, so the client can catch up. For a message the same refusal falls through to the 401.
[[noreturn]] void refuse_post(const GroupStore::Posted& posted, bool old_token_conflicts) {
  using Refusal = GroupStore::Refusal;
  switch (posted.refusal) {
    case Refusal::not_found:
      throw ApiError(404, "not_found", "no such group");
    case Refusal::old_token:
      if (old_token_conflicts) {
        throw ApiError(409, "stale_epoch", "the group has moved on").with_current_epoch(posted.epoch);
      }
      [[fallthrough]];
    case Refusal::unauthorized:
      throw ApiError(401, "unauthorized", "the group token is not the one of the current epoch");
    case Refusal::wrong_epoch:
      throw ApiError(409, "stale_epoch", "the item's epoch is not the group's").with_current_epoch(posted.epoch);
    case Refusal::id_taken:
    // Callers test for none before they come here. It shares this exit so that every path ends in
    // a throw, as [[noreturn]] demands.
    case Refusal::none:
      break;
  }
  throw ApiError(409, "duplicate_id", "another item already has this id");
}

Response create_group(RelayContext& ctx, const Request& request) {
  const Json body = in::parse_object(request.body);
  const std::string& gid = in::text(body, "gid", 43);
  if (!is_gid(gid)) in::refuse("gid", "must be the base64url of 32 bytes");
  // The creator sends the hash and not the token. Later requests send the token itself, and
  // group_token_hash turns it into the same 32 bytes.
  const Bytes token_hash = in::base64url(body, "token_hash", 32);
  if (ctx.groups.create(gid, token_hash, ctx.clock.now()) == GroupStore::Created::exists) {
    throw ApiError(409, "exists", "a group with this gid exists");
  }
  return Response::ok();
}

Response post_message(RelayContext& ctx, const Request& request, const PathParams& params) {
  const std::string& gid = gid_param(params[0]);
  const Bytes token_hash = group_token_hash(request);
  const Json body = in::parse_object(request.body);
  const std::string& kind = in::text(body, "kind", 16);
  if (kind != "app" && kind != "proposal") in::refuse("kind", "must be app or proposal");
  GroupItem item = read_item(body, kind);
  item.payload = read_payload(body, "data", "data_ref");

  const auto posted = ctx.groups.post(gid, token_hash, item, ctx.clock.now());
  if (posted.refusal != GroupStore::Refusal::none) refuse_post(posted, false);
  // A post the store reports as repeated still gets its seq but wakes nobody, so a client can send
  // again after a lost reply.
  if (!posted.repeated) ctx.hub.group_changed(gid);
  return Response::json(200, {{"seq", posted.seq}});
}

Response post_commit(RelayContext& ctx, const Request& request, const PathParams& params) {
  const std::string& gid = gid_param(params[0]);
  const Bytes token_hash = group_token_hash(request);
  const Json body = in::parse_object(request.body);
  GroupItem item = read_item(body, "commit");
  item.payload = read_payload(body, "commit", "commit_ref");
  // Read before the store is called, so a commit with a missing or malformed next hash changes
  // nothing.
  const Bytes next_token_hash = in::base64url(body, "next_token_hash", 32);

  const auto posted = ctx.groups.commit(gid, token_hash, item, next_token_hash, ctx.clock.now());
  if (posted.refusal != GroupStore::Refusal::none) refuse_post(posted, true);
  if (!posted.repeated) ctx.hub.group_changed(gid);
  return Response::json(200, {{"seq", posted.seq}, {"epoch", posted.epoch}});
}

Response delete_group(RelayContext& ctx, const Request& request, const PathParams& params) {
  const std::string& gid = gid_param(params[0]);
  const Bytes token_hash = group_token_hash(request);
  // An empty body is accepted, but one that is present must parse and hold a reason, or the group
  // stays.
  if (!request.body.empty()) in::text(in::parse_object(request.body), "reason", 64);
  switch (ctx.groups.remove(gid, token_hash)) {
    case GroupStore::Refusal::not_found:
      throw ApiError(404, "not_found", "no such group");
    case GroupStore::Refusal::none:
      ctx.hub.group_removed(gid);
      return Response::ok();
    // Old and wrong tokens end alike in 401 here; unlike a commit, a removal does not report the
    // current epoch.
    default:
      throw ApiError(401, "unauthorized", "the group token is not the one of the current epoch");
  }
}

}  // namespace

void add_group_routes(RelayContext& ctx) {
  ctx.router.add("POST", "/v1/group", [&ctx](const auto& r, const auto&) { return create_group(ctx, r); });
  ctx.router.add("POST", "/v1/group/:gid/msg", [&ctx](const auto& r, const auto& p) { return post_message(ctx, r, p); });
  ctx.router.add("POST", "/v1/group/:gid/commit",
                 [&ctx](const auto& r, const auto& p) { return post_commit(ctx, r, p); });
  ctx.router.add("DELETE", "/v1/group/:gid", [&ctx](const auto& r, const auto& p) { return delete_group(ctx, r, p); });
}

}  // namespace velaro::relay
