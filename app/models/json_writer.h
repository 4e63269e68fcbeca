#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

// The compact JSON text of a value, written without nlohmann's serializer
// (its set-up and byte-by-byte decoding cost more than the records it writes).
namespace velaro::app::models {

// Byte for byte what nlohmann::ordered_json::dump() writes: no indent, UTF-8
// kept as it is, only '"', '\', and control characters escaped, numbers as
// nlohmann formats them. A text that is not valid UTF-8 throws the same
// nlohmann type_error (316) that dump throws.
QByteArray writeJson(const nlohmann::ordered_json& value);

}  // namespace velaro::app::models
