/*
 * Rejects a call key of any length but kCallKeySize; its contents are not examined.
 */
#include "call/call_key.h"

#include "base/error.h"
#include "base/error_texts.h"

namespace velaro::call {

void require_call_key(ByteView key) {
  if (key.size() != kCallKeySize) throw Error(texts::wrong_length_32("CallKey", key.size()));
}

}  // namespace velaro::call
