#pragma once

#include <optional>
#include <string>

#include "base/bytes.h"
#include "wire/message_body_records.h"

// PIN-sealed content: sealing and opening derive a key (slow, run on the
// worker pool); the hint is read without the PIN.
namespace velaro::api {

Bytes seal_pin(std::string text, std::optional<MediaInfo> media, std::string pin, std::string hint);
PinOpened open_pin(Bytes sealed, std::string pin);
std::string pin_hint(Bytes sealed);

}  // namespace velaro::api
