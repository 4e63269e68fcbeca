/*
 * Converts single JSON values to and from the app's basic types, and parses and writes whole
 * documents. The readers check type and range before converting and throw a JsonError on a
 * mismatch, while parseJson reports malformed input as nullopt. Times and durations go through
 * integerOf, so its checks come before their own limits.
 */
#include "models/json_codec.h"

#include <limits>

#include "models/base64url.h"
#include "models/json_writer.h"
#include "models/wipe_key.h"

namespace velaro::app::models {

namespace {

[[noreturn]] void wrongType(const char* expected) {
  throw JsonError(JsonError::Kind::type, std::string("expected ") + expected);
}

// The largest count of seconds that still fits in 64 bits when multiplied by 1,000,000:
// 9,223,372,036,854.
constexpr std::int64_t maxDurationSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000;

}  // namespace

const Json& requireObject(const Json& value) {
  if (!value.is_object()) wrongType("an object");
  return value;
}

const Json& requireArray(const Json& value) {
  if (!value.is_array()) wrongType("a list");
  return value;
}

QString textOf(const Json& value) {
  if (!value.is_string()) wrongType("a text");
  return QString::fromStdString(value.get_ref<const std::string&>());
}

std::int64_t integerOf(const Json& value) {
  // The unsigned case comes first because the library also counts unsigned values as integers, and
  // converting 9,223,372,036,854,775,808 directly would turn it negative. A number stored as
  // floating point, such as 1.0, is rejected below.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw JsonError(JsonError::Kind::range, "integer out of range");
    }
    return static_cast<std::int64_t>(number);
  }
  if (!value.is_number_integer()) wrongType("an integer");
  return value.get<std::int64_t>();
}

bool boolOf(const Json& value) {
  if (!value.is_boolean()) wrongType("a bool");
  return value.get<bool>();
}

double numberOf(const Json& value) {
  if (!value.is_number()) wrongType("a number");
  return value.get<double>();
}

Json textToJson(const QString& text) { return text.toStdString(); }

std::string base64Url(QByteArrayView bytes) { return toBase64Url(bytes).toStdString(); }

QByteArray bytesFromBase64Url(const Json& value) {
  if (!value.is_string()) wrongType("a text");
  auto decoded = fromBase64Url(QByteArrayView(value.get_ref<const std::string&>()));
  if (!decoded) throw JsonError(JsonError::Kind::format, "not base64url");
  // The move is spelled out because returning the content of an optional would otherwise copy it.
  return std::move(*decoded);
}

Json timeToJson(Time time) { return unixMilliseconds(time); }

Time timeFromJson(const Json& value) {
  const std::int64_t milliseconds = integerOf(value);
  // Checked before the conversion; both limits themselves are allowed.
  if (milliseconds < -maxTimeMilliseconds || milliseconds > maxTimeMilliseconds) {
    throw JsonError(JsonError::Kind::range, "time out of range");
  }
  return timeFromMilliseconds(milliseconds);
}

const Json* presentValue(const Json& object, const char* key) {
  // A view: the object's keys are compared by size first, not each against
  // the key's text by strlen and compare.
  const auto found = object.find(std::string_view(key));
  // A null counts as missing. The pointer leads into the object, so it is valid only while the
  // object lives unchanged.
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::optional<Json> parseJson(QByteArrayView bytes) {
  // With exceptions off, a syntax error gives a discarded value. The text "null" is valid and
  // gives a null Json, not nullopt.
  Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

QByteArray jsonBytes(const Json& value) { return writeJson(value); }

void Codec<SecretBytes>::read(const Json& json, SecretBytes& value) {
  QByteArray decoded = bytesFromBase64Url(json);
  value = SecretBytes::copyOf(decoded);
  // The decoded buffer is a further plain copy of the secret, so it is wiped once value is set.
  wipeKey(&decoded);
}

Json Codec<Duration>::write(Duration value) {
  // The cast cuts toward zero, so 2.9 seconds are stored as 2.
  return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

void Codec<Duration>::read(const Json& json, Duration& value) {
  const std::int64_t seconds = integerOf(json);
  // The limit is tested on the plain integer, before the conversion to Duration could overflow.
  if (seconds < -maxDurationSeconds || seconds > maxDurationSeconds) {
    throw JsonError(JsonError::Kind::range, "duration out of range");
  }
  value = std::chrono::seconds(seconds);
}

}  // namespace velaro::app::models
