#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "relay_context.h"

// Where blobs live: object-store URLs under /o/ on the relay itself, and the
// split of a multipart upload into parts.
namespace velaro::relay::blob_layout {

std::string download_url(const RelayContext& ctx, const std::string& id);
std::string upload_url(const RelayContext& ctx, const std::string& id, const std::string& token);
std::string part_url(const RelayContext& ctx, const std::string& id, std::int64_t number, const std::string& token);

// The blob id of one of this relay's download URLs.
std::optional<std::string> id_of_download_url(const RelayContext& ctx, const std::string& url);

std::int64_t part_count(std::int64_t ct_size);
std::int64_t part_length(std::int64_t ct_size, std::int64_t number);

// A finished blob that has not expired.
bool available(const BlobRecord& record, std::int64_t now);

}  // namespace velaro::relay::blob_layout
