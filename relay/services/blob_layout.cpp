/*
 * Builds the object-store URLs of a blob, turns a download URL back into its id, and does the
 * arithmetic that splits ct_size bytes into parts of kPart bytes, numbered from 1.
 */
#include "services/blob_layout.h"

#include <algorithm>

#include "auth/identifiers.h"

namespace velaro::relay::blob_layout {
namespace {

constexpr auto kPart = static_cast<std::int64_t>(limits::kPartSize);

}  // namespace

std::string download_url(const RelayContext& ctx, const std::string& id) { return ctx.public_base + "/o/" + id; }

std::string upload_url(const RelayContext& ctx, const std::string& id, const std::string& token) {
  return download_url(ctx, id) + "?token=" + token;
}

std::string part_url(const RelayContext& ctx, const std::string& id, std::int64_t number, const std::string& token) {
  return download_url(ctx, id) + "/" + std::to_string(number) + "?token=" + token;
}

std::optional<std::string> id_of_download_url(const RelayContext& ctx, const std::string& url) {
  const std::string prefix = ctx.public_base + "/o/";
  if (!url.starts_with(prefix)) return std::nullopt;
  std::string id = url.substr(prefix.size());
  if (!is_relay_id(id)) return std::nullopt;
  return id;
}

// Rounds up, so a short last part counts: kPart + 1 bytes give 2, and 0 bytes give 0.
std::int64_t part_count(std::int64_t ct_size) { return (ct_size + kPart - 1) / kPart; }

// The last part gets the rest: kPart + 1 bytes split into kPart and 1. Past part_count the result
// is zero or negative.
std::int64_t part_length(std::int64_t ct_size, std::int64_t number) {
  return std::min(kPart * number, ct_size) - kPart * (number - 1);
}

bool available(const BlobRecord& record, std::int64_t now) { return record.complete && record.expires_at > now; }

}  // namespace velaro::relay::blob_layout
