/*
 * Parses JSON text and reads typed, bounded fields out of the resulting object. The readers look a
 * key up through required or member, check its type before its size or range, and end in refuse at
 * the first violation, so a value that comes back needs no second check. Readers that return a
 * reference point into the object they were given, which must outlive that reference.
 */
#include "http/json_input.h"

#include <limits>

#include "encoding/base64url.h"
#include "http/api_error.h"

namespace velaro::relay::json_input {
namespace {

// Null means that the key is absent. A key holding JSON null is present, so the optional readers
// pass it on and it is refused for its type.
const Json* member(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const Json& required(const Json& object, std::string_view key) {
  const Json* value = member(object, key);
  // refuse always throws, so the dereference below only happens with a value.
  if (value == nullptr) refuse(key, "is missing");
  return *value;
}

Bytes decode(const Json& value, std::string_view key, std::size_t min, std::size_t max) {
  if (!value.is_string()) refuse(key, "must be base64url text");
  const auto& encoded = value.get_ref<const std::string&>();
  // The unpadded length of max bytes, rounded up: 32 bytes allow 130 / 3 = 43 characters. Testing
  // it first avoids decoding oversized text.
  if (encoded.size() > (max * 4 + 2) / 3) refuse(key, "is too long");
  auto bytes = base64url_decode(encoded);
  if (!bytes) refuse(key, "must be unpadded base64url");
  if (bytes->size() < min || bytes->size() > max) {
    refuse(key, min == max ? "must hold " + std::to_string(min) + " bytes"
                           : "must hold " + std::to_string(min) + " to " + std::to_string(max) + " bytes");
  }
  return std::move(*bytes);
}

}  // namespace

void refuse(std::string_view key, std::string_view what) {
  throw ApiError(400, "bad_request", std::string(key) + " " + std::string(what));
}

Json parse_object(std::string_view text) {
  Json parsed;
  try {
    // Runs during parsing, so deep nesting stops the parse early. The ApiError is not a
    // Json::exception and passes the catch below unchanged.
    parsed = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxDepth) throw ApiError(400, "bad_request", "JSON nested too deep");
      return true;
    });
  } catch (const Json::exception&) {
    throw ApiError(400, "bad_request", "body is not valid JSON");
  }
  if (!parsed.is_object()) throw ApiError(400, "bad_request", "body must be a JSON object");
  return parsed;
}

const std::string& text(const Json& object, std::string_view key, std::size_t max_length) {
  const Json& value = required(object, key);
  if (!value.is_string()) refuse(key, "must be text");
  const auto& out = value.get_ref<const std::string&>();
  // Counts UTF-8 bytes, so a non-ASCII character uses up more than one.
  if (out.size() > max_length) refuse(key, "is longer than " + std::to_string(max_length) + " bytes");
  return out;
}

std::optional<std::string> optional_text(const Json& object, std::string_view key, std::size_t max_length) {
  if (member(object, key) == nullptr) return std::nullopt;
  return text(object, key, max_length);
}

std::int64_t integer(const Json& object, std::string_view key, std::int64_t min, std::int64_t max) {
  const Json& value = required(object, key);
  if (!value.is_number_integer()) refuse(key, "must be an integer");
  // Without this test a value above the signed maximum would wrap in the conversion below and
  // could pass the range check: 2^64 - 1 would read as -1.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    refuse(key, "is out of range");
  }
  const auto out = value.get<std::int64_t>();
  if (out < min || out > max) refuse(key, "is out of range");
  return out;
}

bool boolean(const Json& object, std::string_view key) {
  const Json& value = required(object, key);
  if (!value.is_boolean()) refuse(key, "must be true or false");
  return value.get<bool>();
}

std::optional<bool> optional_boolean(const Json& object, std::string_view key) {
  if (member(object, key) == nullptr) return std::nullopt;
  return boolean(object, key);
}

const Json& object(const Json& object, std::string_view key) {
  const Json& value = required(object, key);
  if (!value.is_object()) refuse(key, "must be an object");
  return value;
}

const Json& array(const Json& object, std::string_view key, std::size_t max_items) {
  const Json& value = required(object, key);
  if (!value.is_array()) refuse(key, "must be a list");
  if (value.size() > max_items) refuse(key, "holds more than " + std::to_string(max_items) + " items");
  return value;
}

Bytes base64url(const Json& object, std::string_view key, std::size_t size) {
  return decode(required(object, key), key, size, size);
}

Bytes base64url(const Json& object, std::string_view key, std::size_t min, std::size_t max) {
  return decode(required(object, key), key, min, max);
}

}  // namespace velaro::relay::json_input
