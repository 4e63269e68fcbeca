#pragma once

#include <string>

#include "base/bytes.h"
#include "wire/api/messaging.h"
#include "wire/message_body_records.h"

// PIN-sealed content: sealing and opening derive a key (slow, run on the
// worker pool); the hint is read without the PIN.
namespace velaro::api {

using SealPinArgs = wire::api::SealPinArgs<CoreVocabulary>;

Bytes seal_pin(SealPinArgs args);
PinOpened open_pin(Bytes sealed, std::string pin);
std::string pin_hint(Bytes sealed);

}  // namespace velaro::api
