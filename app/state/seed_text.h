#pragma once

#include "bindings/secret_bytes.h"

// The master seed as the secret store keeps it: unpadded base64url text.
namespace velaro::app {

SecretBytes seedText(const SecretBytes& seed);
// Throws a StateError when the text is not a 64-byte seed.
SecretBytes seedFromText(const SecretBytes& text);

}  // namespace velaro::app
