#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "http/message.h"

// Reading request bodies and socket frames: every refusal is an ApiError 400
// "bad_request" whose message names the field.
namespace velaro::relay::json_input {

inline constexpr int kMaxDepth = 16;

// A JSON object from strict UTF-8 text nested at most kMaxDepth deep.
Json parse_object(std::string_view text);

const std::string& text(const Json& object, std::string_view key, std::size_t max_length);
std::optional<std::string> optional_text(const Json& object, std::string_view key, std::size_t max_length);
std::int64_t integer(const Json& object, std::string_view key, std::int64_t min, std::int64_t max);
bool boolean(const Json& object, std::string_view key);
std::optional<bool> optional_boolean(const Json& object, std::string_view key);
const Json& object(const Json& object, std::string_view key);
const Json& array(const Json& object, std::string_view key, std::size_t max_items);

// Unpadded base64url of exactly `size` bytes, or of min..max bytes.
Bytes base64url(const Json& object, std::string_view key, std::size_t size);
Bytes base64url(const Json& object, std::string_view key, std::size_t min, std::size_t max);

[[noreturn]] void refuse(std::string_view key, std::string_view what);

}  // namespace velaro::relay::json_input
