/*
 * Announces uploads, finishes multipart ones and deletes either, with one set of handlers for two
 * kinds of object. Creation stores a record and answers with URLs built from a fresh token;
 * completion compares the stored parts with the announced hash before the record is marked
 * complete. Each handler settles who the caller is first, and the later requests reach their
 * record through an ownership check.
 */
#include <optional>

#include "services/blob_layout.h"
#include "api/routes.h"
#include "api/signed_caller.h"
#include "auth/identifiers.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "http/api_error.h"
#include "http/json_input.h"

// Creating, completing and deleting blobs and transfers; their bytes go
// through the object-store URLs (object_routes.cpp).
namespace velaro::relay {
namespace {

namespace in = json_input;

// The name is also the URL segment and the kind kept in the record, so changing it changes the
// routes and no longer matches stored records.
struct Kind {
  std::string name;      // "blob" or "transfer"
  std::string id_key;    // "blob_id" or "id"
  std::int64_t max_ct_size;
};

const Kind kBlob{"blob", "blob_id", limits::kBlobCtSize};
const Kind kTransfer{"transfer", "id", limits::kTransferCtSize};

// A malformed id, an unknown one and one of the other kind share the same 404, so a transfer's id
// does not work on the blob routes. 403 is left for a record of the right kind with another owner.
BlobRecord owned_record(RelayContext& ctx, const Kind& kind, const std::string& id, const std::string& caller) {
  auto record = is_relay_id(id) ? ctx.blobs.get(id) : std::nullopt;
  if (!record || record->kind != kind.name) throw ApiError(404, "not_found", "no such " + kind.name);
  if (record->owner != caller) throw ApiError(403, "forbidden", "this " + kind.name + " belongs to another SID");
  return std::move(*record);
}

// All checks come before the record is stored, so a refused request leaves no record behind.
Response create(RelayContext& ctx, const Kind& kind, const Request& request) {
  const std::string owner = signed_caller(request, ctx);
  const Json body = in::parse_object(request.body);
  BlobRecord r;
  r.kind = kind.name;
  r.owner = owner;
  r.size = in::integer(body, "size", 0, kind.max_ct_size);
  r.ct_size = in::integer(body, "ct_size", 1, kind.max_ct_size);
  r.ct_sha256 = in::base64url(body, "ct_sha256", 32);
  r.multipart = in::boolean(body, "multipart");
  // The flag must agree with the size: a ct_size equal to the limit needs false, one byte more
  // needs true, and a mismatch either way is refused.
  if (r.multipart != (r.ct_size > static_cast<std::int64_t>(limits::kSinglePut))) {
    in::refuse("multipart", "must be true exactly when ct_size is above 5242880");
  }
  const bool moment = in::optional_boolean(body, "moment").value_or(false);
  if (moment && kind.name != "blob") in::refuse("moment", "is for blobs only");
  if (ctx.blobs.pending_count(owner) >= limits::kPendingBlobsPerSid) {
    throw ApiError(429, "too_many_uploads", "finish or drop earlier uploads first").with_retry_after(60);
  }

  const std::int64_t now = ctx.clock.now();
  // A moment can only be a blob here, as the check above refused it for transfers.
  const std::int64_t ttl =
      kind.name == "transfer" ? ctx.settings.transfer_ttl : moment ? ctx.settings.moment_ttl : ctx.settings.blob_ttl;
  // The record keeps only the SHA-256 of the token, so the upload URLs cannot be built again from
  // the store once this answer is gone.
  const std::string token = base64url_encode(crypto::random_bytes(32));
  r.id = new_relay_id();
  r.upload_token_hash = crypto::sha256(as_bytes(token));
  r.upload_id = r.multipart ? new_relay_id() : std::string();
  r.created_at = now;
  r.expires_at = now + ttl;
  ctx.blobs.create(r);

  OrderedJson upload = OrderedJson::object();
  if (r.multipart) {
    upload["upload_id"] = r.upload_id;
    upload["part_size"] = limits::kPartSize;
    OrderedJson parts = OrderedJson::array();
    for (std::int64_t n = 1; n <= blob_layout::part_count(r.ct_size); ++n) {
      parts.push_back({{"part_number", n}, {"url", blob_layout::part_url(ctx, r.id, n, token)}});
    }
    upload["parts"] = std::move(parts);
  } else {
    upload["url"] = blob_layout::upload_url(ctx, r.id, token);
    upload["headers"] = {{"content-type", "application/octet-stream"}};
  }
  OrderedJson answer = OrderedJson::object();
  answer[kind.id_key] = r.id;
  answer["upload"] = std::move(upload);
  answer["download_url"] = blob_layout::download_url(ctx, r.id);
  answer["expires_at"] = r.expires_at;
  return Response::json(200, answer);
}

Response complete(RelayContext& ctx, const Kind& kind, const Request& request, const PathParams& params) {
  const std::string caller = signed_caller(request, ctx);
  const BlobRecord r = owned_record(ctx, kind, params[0], caller);
  const OrderedJson answer = {{"download_url", blob_layout::download_url(ctx, r.id)}, {"expires_at", r.expires_at}};
  if (!r.multipart) throw ApiError(409, "not_multipart", "a single upload completes with its PUT");
  // A repeated completion gets the same answer before the body is even parsed, so a client that
  // lost the first reply can ask again.
  if (r.complete) return Response::json(200, answer);

  const Json body = in::parse_object(request.body);
  const auto upload_id = body.find("upload_id");
  if (upload_id == body.end() || *upload_id != r.upload_id) in::refuse("upload_id", "is not this upload's");
  const std::int64_t count = blob_layout::part_count(r.ct_size);
  const Json& listed = in::array(body, "parts", static_cast<std::size_t>(count));
  const auto stored = ctx.blobs.parts(r.id);
  // With exactly count entries, numbers limited to 1..count and repeats refused below, each part
  // must be listed once. For count 3, the list 1, 2, 2 fails at its third entry.
  if (listed.size() != static_cast<std::size_t>(count) || stored.size() != static_cast<std::size_t>(count)) {
    throw ApiError(400, "missing_parts", "every part must be uploaded and listed once");
  }
  // The extra slot lets part numbers, which start at 1, be used as indexes directly; slot 0 stays
  // unused.
  std::vector<bool> seen(static_cast<std::size_t>(count) + 1, false);
  for (const Json& part : listed) {
    if (!part.is_object()) in::refuse("parts", "entries must be objects");
    const std::int64_t number = in::integer(part, "part_number", 1, count);
    const std::string& etag = in::text(part, "etag", 128);
    // Part n is looked up at index n - 1, so this needs the store to list the parts in number
    // order.
    if (seen[static_cast<std::size_t>(number)] || stored[static_cast<std::size_t>(number - 1)].etag != etag) {
      throw ApiError(400, "bad_parts", "part " + std::to_string(number) + " is repeated or its etag differs");
    }
    seen[static_cast<std::size_t>(number)] = true;
  }
  // A digest already at hand is preferred; the stored parts are hashed only when there is none.
  const std::optional<Bytes> joined = ctx.part_digests.take(r.id, count);
  if ((joined ? *joined : ctx.blob_files.hash_parts(r.id, count)) != r.ct_sha256) {
    // A mismatch ends the upload for good: with files and record gone, another try under this id
    // gets 404 and the client must create a new one.
    ctx.blob_files.remove(r.id, count);
    ctx.blobs.remove(r.id);
    throw ApiError(400, "hash_mismatch", "the joined parts do not have the announced ct_sha256");
  }
  ctx.blobs.mark_complete(r.id);
  return Response::json(200, answer);
}

Response remove(RelayContext& ctx, const Kind& kind, const Request& request, const PathParams& params) {
  const std::string caller = signed_caller(request, ctx);
  const BlobRecord r = owned_record(ctx, kind, params[0], caller);
  ctx.part_digests.take(r.id, 0);
  ctx.blobs.remove(r.id);
  // The record is already gone from the store, but r is a copy, so its id and ct_size still serve
  // to find the files.
  ctx.blob_files.remove(r.id, blob_layout::part_count(r.ct_size));
  return Response::ok();
}

// The handlers keep references to ctx and kind, so both must live as long as the router. The two
// namespace-level kinds do; a temporary would dangle.
void add_kind(RelayContext& ctx, const Kind& kind) {
  const std::string base = "/v1/" + kind.name;
  ctx.router.add("POST", base, [&ctx, &kind](const auto& r, const auto&) { return create(ctx, kind, r); });
  ctx.router.add("POST", base + "/:id/complete",
                 [&ctx, &kind](const auto& r, const auto& p) { return complete(ctx, kind, r, p); });
  ctx.router.add("DELETE", base + "/:id", [&ctx, &kind](const auto& r, const auto& p) { return remove(ctx, kind, r, p); });
}

}  // namespace

void add_blob_routes(RelayContext& ctx) {
  add_kind(ctx, kBlob);
  add_kind(ctx, kTransfer);
}

}  // namespace velaro::relay
