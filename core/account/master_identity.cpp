/*
 * Derives separate values from one master key through HKDF with an empty salt, told apart by their
 * info labels. Changing a label changes the id or local key of every existing account.
 */
#include "account/master_identity.h"

#include "account/account_error.h"
#include "account/identity_id.h"
#include "crypto/ed25519.h"
#include "crypto/kdf.h"

namespace velaro::account {

std::string derive_master_keys(ByteView master_key) {
  require_master_key_size(master_key);
  const SecretBytes seed =
      crypto::hkdf(crypto::HashAlg::Sha512, {}, master_key, as_bytes("im/master-ik"), 32);
  return identity_id_of(crypto::ed25519_public_from_seed(seed));
}

SecretBytes derive_local_key(ByteView master_key) {
  require_master_key_size(master_key);
  return crypto::hkdf(crypto::HashAlg::Sha512, {}, master_key, as_bytes("im/local-db/v1"), 32);
}

}  // namespace velaro::account
