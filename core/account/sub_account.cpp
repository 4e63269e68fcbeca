/*
 * Makes two separate HMAC-SHA512 calls under the master key. The one over the normalised username
 * leads through HKDF to the Ed25519 seed, its public key and the SID; the one that adds the
 * password gives the uid, so a new password leaves the SID as it was.
 */
#include "account/sub_account.h"

#include "account/account_error.h"
#include "account/identity_id.h"
#include "account/unicode_text.h"
#include "account/username.h"
#include "crypto/ed25519.h"
#include "crypto/hmac.h"
#include "crypto/kdf.h"
#include "encoding/base58.h"

namespace velaro::account {

SubAccountSecrets derive_sub_account_keys(ByteView master_key, std::string_view username,
                                          std::string_view password) {
  std::string name = normalize_username(username);
  std::string password_text = nfkc(password);
  WipeTextOnExit wipe_password(password_text);
  require_master_key_size(master_key);

  SecretBytes ik_seed = [&] {
    const SecretBytes material = crypto::hmac_sha512(master_key, as_bytes("im/sub/v1\n" + name));
    return crypto::hkdf(crypto::HashAlg::Sha512, {}, material, as_bytes("im/ik"), 32);
  }();
  Bytes ik_pub = crypto::ed25519_public_from_seed(ik_seed);
  std::string sid = identity_id_of(ik_pub);

  // A normalised name holds no line feed, since control characters are refused, so the name "a"
  // with password "bc" cannot read like "ab" with "c".
  std::string uid_text = "im/uid/v1\n" + name + "\n" + password_text;
  WipeTextOnExit wipe_uid_text(uid_text);
  const SecretBytes uid_material = crypto::hmac_sha512(master_key, as_bytes(uid_text));
  std::string uid = base58_encode(uid_material.view().first(32));

  return {std::move(sid), std::move(uid), std::move(name), std::move(ik_pub), std::move(ik_seed)};
}

}  // namespace velaro::account
