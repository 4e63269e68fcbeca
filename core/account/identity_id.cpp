/*
 * Turns a public key into its printable id; the key's length is not checked.
 */
#include "account/identity_id.h"

#include "crypto/hash.h"
#include "encoding/base58.h"

namespace velaro::account {

std::string identity_id_of(ByteView public_key) {
  const Bytes digest = crypto::sha512(public_key);
  return base58_encode(ByteView(digest).first(32));
}

}  // namespace velaro::account
