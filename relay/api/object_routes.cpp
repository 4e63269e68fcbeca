#include <openssl/crypto.h>

#include "services/blob_layout.h"
#include "api/routes.h"
#include "auth/identifiers.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/hex.h"
#include "http/api_error.h"

// The object store: uploads by PUT to URLs that carry an unguessable token,
// downloads by GET of URLs whose last segment is the blob id.
namespace velaro::relay {
namespace {

// The blob an upload URL names, provided its token is the blob's.
BlobRecord upload_target(RelayContext& ctx, const Request& request, const std::string& id) {
  auto record = is_relay_id(id) ? ctx.blobs.get(id) : std::nullopt;
  const auto token = request.query_param("token");
  const Bytes hash = crypto::sha256(as_bytes(token.value_or("")));
  if (!record || !token || record->expires_at <= ctx.clock.now() ||
      CRYPTO_memcmp(hash.data(), record->upload_token_hash.data(), hash.size()) != 0) {
    throw ApiError(403, "forbidden", "this upload URL is not valid");
  }
  if (record->complete) throw ApiError(409, "already_complete", "this blob is already uploaded");
  return std::move(*record);
}

Response put_whole(RelayContext& ctx, const Request& request, const PathParams& params) {
  const BlobRecord r = upload_target(ctx, request, params[0]);
  if (r.multipart) throw ApiError(400, "bad_request", "this blob is uploaded in parts");
  if (static_cast<std::int64_t>(request.body.size()) != r.ct_size) {
    throw ApiError(400, "size_mismatch", "the body is not ct_size bytes long");
  }
  if (crypto::sha256(as_bytes(request.body)) != r.ct_sha256) {
    throw ApiError(400, "hash_mismatch", "the body does not have the announced ct_sha256");
  }
  ctx.blob_files.write_blob(r.id, request.body);
  ctx.blobs.mark_complete(r.id);
  return Response::ok();
}

Response put_part(RelayContext& ctx, const Request& request, const PathParams& params) {
  const BlobRecord r = upload_target(ctx, request, params[0]);
  if (!r.multipart) throw ApiError(400, "bad_request", "this blob is uploaded whole");
  const std::int64_t count = blob_layout::part_count(r.ct_size);
  std::int64_t number = 0;
  for (const char c : params[1]) {
    if (c < '0' || c > '9' || number > count) throw ApiError(404, "not_found", "no such part");
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > count) throw ApiError(404, "not_found", "no such part");
  if (static_cast<std::int64_t>(request.body.size()) != blob_layout::part_length(r.ct_size, number)) {
    throw ApiError(400, "size_mismatch", "part " + std::to_string(number) + " has the wrong length");
  }
  ctx.blob_files.write_part(r.id, number, request.body);
  ctx.part_digests.stored(r.id, number, request.body);
  // Quoted like an object store's ETag; built piecewise because GCC 12
  // misreports a restrict overlap on a literal + string + literal chain. It
  // names this PUT of the part and no more (the joined parts are checked
  // against ct_sha256 at the end): a hash of the body was a second SHA-256
  // over every part, beside the running digest of the whole.
  std::string etag(1, '"');
  etag.append(hex_encode(crypto::random_bytes(16)));
  etag.push_back('"');
  ctx.blobs.put_part(r.id, {number, static_cast<std::int64_t>(request.body.size()), etag});
  Response out = Response::ok();
  out.headers.emplace_back("ETag", etag);
  return out;
}

Response get_object(RelayContext& ctx, const PathParams& params) {
  const std::string& id = params[0];
  auto record = is_relay_id(id) ? ctx.blobs.get(id) : std::nullopt;
  if (!record || !blob_layout::available(*record, ctx.clock.now())) {
    throw ApiError(404, "not_found", "no such blob, or it has expired");
  }
  Response out;
  out.content_type = "application/octet-stream";
  out.files = ctx.blob_files.blob_files(id, record->multipart ? blob_layout::part_count(record->ct_size) : 0);
  return out;
}

}  // namespace

void add_object_routes(RelayContext& ctx) {
  ctx.router.add("PUT", "/o/:id", [&ctx](const auto& r, const auto& p) { return put_whole(ctx, r, p); });
  ctx.router.add("PUT", "/o/:id/:part", [&ctx](const auto& r, const auto& p) { return put_part(ctx, r, p); });
  ctx.router.add("GET", "/o/:id", [&ctx](const auto&, const auto& p) { return get_object(ctx, p); });
}

}  // namespace velaro::relay
