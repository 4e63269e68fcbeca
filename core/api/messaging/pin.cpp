/*
 * Passes PIN-sealed content to the messaging layer and clears the PIN afterwards; reading the hint
 * needs no PIN.
 */
#include "api/messaging/pin.h"

#include "account/unicode_text.h"
#include "messaging/pin_seal.h"

namespace velaro::api {

Bytes seal_pin(SealPinArgs args) {
  // Declared before the call, so that the PIN is also cleared if sealing throws.
  account::WipeTextOnExit wipe_pin(args.pin);
  return messaging::seal_pin(args.text, args.media, args.pin, args.hint);
}

PinOpened open_pin(Bytes sealed, std::string pin) {
  account::WipeTextOnExit wipe_pin(pin);
  return messaging::open_pin(sealed, pin);
}

std::string pin_hint(Bytes sealed) { return messaging::pin_hint(sealed); }

}  // namespace velaro::api
