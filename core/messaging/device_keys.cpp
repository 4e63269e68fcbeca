/*
 * Makes the device key and the pre-keys it signs, and checks the same chain when it comes from a
 * peer. new_device_keys has the IK sign a fresh DK and that DK sign a fresh EK; new_ek and new_fk
 * share new_pre_key and differ in the text that is signed. On the checking side, verify_fk and
 * verify_bundle return a result only if the signatures verify and the pre-key has not expired.
 * Nothing is stored here, and the caller supplies both the creation time and the current time.
 */
#include "messaging/device_keys.h"

#include <limits>

#include "account/identity_id.h"
#include "account/signatures.h"
#include "account/signed_text.h"
#include "base/checked_int.h"
#include "base/error.h"
#include "base/error_texts.h"
#include "base/secret_bytes.h"
#include "crypto/ed25519.h"
#include "crypto/random.h"
#include "crypto/x25519.h"
#include "messaging/message_pb.h"
#include "messaging/unsigned_field.h"

namespace velaro::messaging {

namespace {

// Serves for the Ed25519 seed of a DK and for the X25519 private key of a pre-key; both are 32
// bytes.
constexpr std::size_t kSeedSize = 32;

Error err_fk_format() { return Error("FK 格式错误"); }

std::int64_t expiry_of(std::int64_t created) {
  // Compared by subtraction, since the sum itself could overflow, which is undefined for signed
  // integers. A key created at 1000 expires at 2'593'000.
  if (created > std::numeric_limits<std::int64_t>::max() - kPreKeyValidity)
    throw Error(texts::out_of_range("expires"));
  return created + kPreKeyValidity;
}

// A fresh X25519 pre-key, signed by the DK over the text that `text_of` makes
// from its public key and times.
template <class Keys, class TextOf>
Keys new_pre_key(ByteView dk_seed, std::int64_t created, TextOf text_of) {
  SecretBytes seed = crypto::random_secret(kSeedSize);
  Keys keys;
  keys.pub = crypto::x25519_public(seed);
  keys.created = created;
  keys.expires = expiry_of(created);
  // Signs the same public key and times that the result carries, so a verifier can rebuild the
  // text from them and the SIDs.
  keys.sig = account::ed25519_sign(dk_seed, text_of(keys.pub, keys.created, keys.expires));
  keys.seed = std::move(seed);
  return keys;
}

}  // namespace

EkKeys new_ek(ByteView dk_seed, std::string_view sid, std::int64_t created) {
  return new_pre_key<EkKeys>(dk_seed, created, [&](ByteView pub, std::int64_t from, std::int64_t until) {
    return account::ek_sign_text(sid, pub, from, until);
  });
}

FkKeys new_fk(ByteView dk_seed, std::string_view owner_sid, std::string_view peer_sid, std::int64_t created) {
  return new_pre_key<FkKeys>(dk_seed, created, [&](ByteView pub, std::int64_t from, std::int64_t until) {
    return account::fk_sign_text(owner_sid, peer_sid, pub, from, until);
  });
}

DeviceKeys new_device_keys(ByteView ik_seed, std::string_view sid, std::int64_t created) {
  SecretBytes dk_seed = crypto::random_secret(kSeedSize);
  DeviceKeys keys;
  keys.dk_pub = crypto::ed25519_public_from_seed(dk_seed);
  keys.dk_created = created;
  keys.dk_sig = account::ed25519_sign(ik_seed, account::dk_cert_text(sid, keys.dk_pub, created));
  // new_ek signs with the new DK seed, so it has to run before that seed is moved into the result.
  EkKeys ek = new_ek(dk_seed, sid, created);
  keys.dk_seed = std::move(dk_seed);
  keys.ek_seed = std::move(ek.seed);
  keys.ek_pub = std::move(ek.pub);
  keys.ek_created = ek.created;
  keys.ek_expires = ek.expires;
  keys.ek_sig = std::move(ek.sig);
  return keys;
}

Bytes encode_fk(const FkKeys& fk) {
  return encode_fk_pb({.pub = fk.pub,
                       .created = zero_if_negative(fk.created),
                       .expires = zero_if_negative(fk.expires),
                       .sig = fk.sig});
}

void verify_identity(std::string_view sid, ByteView ik_pub, ByteView dk_pub, std::int64_t dk_created,
                     ByteView dk_sig) {
  // Ties the IK to the SID first: the certificate below proves only that this IK signed, not whose
  // IK it is.
  if (account::identity_id_of(ik_pub) != sid) throw Error("IK 与 SID 不匹配");
  account::ed25519_verify(ik_pub, "DK 证书", account::dk_cert_text(sid, dk_pub, dk_created), dk_sig);
}

void require_fk_pub_size(ByteView fk_pub) {
  if (fk_pub.size() != crypto::kX25519KeySize) throw Error(texts::wrong_length_32("FK 公钥", fk_pub.size()));
}

void verify_signed_fk(std::string_view owner_sid, std::string_view peer_sid, ByteView dk_pub, ByteView fk_pub,
                      std::int64_t created, std::int64_t expires, ByteView sig, std::int64_t now) {
  account::ed25519_verify(dk_pub, "FK", account::fk_sign_text(owner_sid, peer_sid, fk_pub, created, expires),
                          sig);
  // The last valid second is expires - 1. The check follows the signature, so the expiry compared
  // here is one the DK signed.
  if (now >= expires) throw Error("FK 已过期");
}

PeerFk verify_fk(ByteView encoded, std::string_view owner_sid, ByteView owner_dk_pub,
                 std::string_view peer_sid, std::int64_t now) {
  const auto fk = decode_fk_pb(encoded);
  if (!fk) throw err_fk_format();
  // Size and range are settled before the signature text is built from these values.
  require_fk_pub_size(fk->pub);
  const std::int64_t created = require_signed_range(fk->created, "fk created");
  const std::int64_t expires = require_signed_range(fk->expires, "fk expires");
  verify_signed_fk(owner_sid, peer_sid, owner_dk_pub, fk->pub, created, expires, fk->sig, now);
  return {fk->pub, created, expires};
}

PeerBundle verify_bundle(std::string_view sid, ByteView ik_pub, ByteView dk_pub, std::int64_t dk_created,
                         ByteView dk_sig, ByteView ek_pub, std::int64_t ek_created, std::int64_t ek_expires,
                         ByteView ek_sig, std::int64_t now) {
  verify_identity(sid, ik_pub, dk_pub, dk_created, dk_sig);
  // The DK has been certified by now, so its signature can vouch for the EK; the order follows the
  // chain from SID to IK to DK to EK.
  if (ek_pub.size() != crypto::kX25519KeySize) throw Error(texts::wrong_length_32("EK 公钥", ek_pub.size()));
  account::ed25519_verify(dk_pub, "EK", account::ek_sign_text(sid, ek_pub, ek_created, ek_expires), ek_sig);
  if (now >= ek_expires) throw Error("EK 已过期");
  return {to_bytes(ik_pub), to_bytes(dk_pub), to_bytes(ek_pub), ek_expires};
}

}  // namespace velaro::messaging
