/*
 * Encrypts a message for one X25519 public key and opens it again with the matching private key.
 * Both seal_msg and seal_static go through seal_envelope, while open_msg and open_static rebuild
 * the key material and hand it to open_envelope. The key comes from that material, the key id and
 * a label for the mode; the associated text ties in the recipient, the message id and the time.
 * Opening works only when both sides feed in the same values in the same order, so a change to the
 * key material, a label or the text must be made on both sides.
 */
#include "messaging/envelope.h"

#include <algorithm>

#include "account/signatures.h"
#include "account/signed_text.h"
#include "base/error.h"
#include "base/error_texts.h"
#include "crypto/aead.h"
#include "crypto/kdf.h"
#include "crypto/random.h"
#include "crypto/x25519.h"

namespace velaro::messaging {

namespace {

constexpr std::size_t kEnvelopeKeySize = 32;

// Any other kind throws, so a caller cannot reach the label of seal_msg through this path.
std::string_view label_of_kind(std::string_view kind) {
  if (kind == "fk") return kFkMsgLabel;
  if (kind == "ek") return kEkMsgLabel;
  throw Error("未知的加密类型：" + std::string(kind));
}

void require_private_key(ByteView private_key) {
  if (private_key.size() != crypto::kX25519KeySize)
    throw Error(texts::wrong_length_32("X25519 私钥", private_key.size()));
}

// The label separates the modes: equal key material still gives different keys under kFkMsgLabel
// and kEkMsgLabel.
SecretBytes envelope_key(ByteView key_id, ByteView key_material, std::string_view label) {
  return crypto::hkdf(crypto::HashAlg::Sha512, key_id, key_material, as_bytes(label), kEnvelopeKeySize);
}

// Joins without a separator or length, so the order of the parts counts. An empty second part
// leaves just the first.
SecretBytes concatenated(ByteView first, ByteView second) {
  SecretBytes out(first.size() + second.size());
  std::copy(first.begin(), first.end(), out.data());
  std::copy(second.begin(), second.end(), out.data() + first.size());
  return out;
}

}  // namespace

SecretBytes x25519_dh(ByteView private_key, ByteView public_key) {
  if (public_key.size() != crypto::kX25519KeySize)
    throw Error(texts::wrong_length_32("X25519 公钥", public_key.size()));
  auto shared = crypto::x25519_shared(private_key, public_key);
  if (!shared) throw Error("X25519 公钥无效");
  return std::move(*shared);
}

std::string envelope_aad(std::string_view recipient_sid, std::string_view message_id, std::int64_t time,
                         ByteView key_id, ByteView eph) {
  using account::text_line;
  return account::join_lines({"im/env/v1", text_line(recipient_sid), text_line(message_id), text_line(time),
                              text_line(key_id), text_line(eph)});
}

Sealed seal_envelope(ByteView recipient_pub, std::string_view label, ByteView extra_key_material,
                     std::string_view recipient_sid, std::string_view message_id, std::int64_t time,
                     ByteView plaintext) {
  // Drawn anew for each envelope, so two envelopes to the same recipient get different keys even
  // for the same plaintext.
  const SecretBytes ephemeral = crypto::random_secret(crypto::kX25519KeySize);
  Sealed sealed;
  sealed.eph = crypto::x25519_public(ephemeral);
  sealed.key_id = account::key_id(recipient_pub);
  // The ephemeral secret comes first, then the extra material: 32 + 32 bytes for seal_msg, 32
  // alone for seal_static. open_msg joins its two secrets in this order.
  const SecretBytes key_material = concatenated(x25519_dh(ephemeral, recipient_pub), extra_key_material);
  const SecretBytes key = envelope_key(sealed.key_id, key_material, label);
  sealed.nonce = crypto::random_bytes(crypto::kXChaChaNonceSize);
  const std::string aad = envelope_aad(recipient_sid, message_id, time, sealed.key_id, sealed.eph);
  try {
    sealed.ct = crypto::xchacha20poly1305_seal(key, sealed.nonce, as_bytes(aad), plaintext);
  } catch (const std::exception&) {
    throw Error("加密失败");
  }
  return sealed;
}

SecretBytes open_envelope(ByteView key_material, ByteView key_id, std::string_view label,
                          std::string_view recipient_sid, std::string_view message_id, std::int64_t time,
                          ByteView eph, ByteView nonce, ByteView ct) {
  if (nonce.size() != crypto::kXChaChaNonceSize) throw Error("nonce 长度应为 24 字节");
  // The received key id enters both the key and the associated text, so an altered one makes
  // decryption fail.
  const SecretBytes key = envelope_key(key_id, key_material, label);
  const std::string aad = envelope_aad(recipient_sid, message_id, time, key_id, eph);
  auto plaintext = crypto::xchacha20poly1305_open(key, nonce, as_bytes(aad), ct);
  if (!plaintext) throw Error("解密失败");
  return std::move(*plaintext);
}

Sealed seal_msg(ByteView sender_private, ByteView recipient_pub, std::string_view recipient_sid,
                std::string_view message_id, std::int64_t time, ByteView plaintext) {
  require_private_key(sender_private);
  // The recipient gets the same secret from its own private key and sender_pub, which is the
  // second agreement in open_msg.
  const SecretBytes static_secret = x25519_dh(sender_private, recipient_pub);
  return seal_envelope(recipient_pub, kMsgLabel, static_secret, recipient_sid, message_id, time, plaintext);
}

SecretBytes open_msg(ByteView recipient_private, ByteView sender_pub, std::string_view recipient_sid,
                     std::string_view message_id, std::int64_t time, ByteView key_id, ByteView eph,
                     ByteView nonce, ByteView ct) {
  require_private_key(recipient_private);
  account::check_local_x25519_key(recipient_private, key_id);
  const SecretBytes first = x25519_dh(recipient_private, eph);
  const SecretBytes second = x25519_dh(recipient_private, sender_pub);
  const SecretBytes key_material = concatenated(first, second);
  return open_envelope(key_material, key_id, kMsgLabel, recipient_sid, message_id, time, eph, nonce, ct);
}

Sealed seal_static(std::string_view kind, ByteView recipient_pub, std::string_view recipient_sid,
                   std::string_view message_id, std::int64_t time, ByteView plaintext) {
  return seal_envelope(recipient_pub, label_of_kind(kind), {}, recipient_sid, message_id, time, plaintext);
}

SecretBytes open_static(std::string_view kind, ByteView recipient_private, std::string_view recipient_sid,
                        std::string_view message_id, std::int64_t time, ByteView key_id, ByteView eph,
                        ByteView nonce, ByteView ct) {
  // Resolved first, so an unknown kind fails before the private key is looked at.
  const std::string_view label = label_of_kind(kind);
  require_private_key(recipient_private);
  account::check_local_x25519_key(recipient_private, key_id);
  // One agreement only, matching the empty extra material in seal_static.
  const SecretBytes key_material = x25519_dh(recipient_private, eph);
  return open_envelope(key_material, key_id, label, recipient_sid, message_id, time, eph, nonce, ct);
}

}  // namespace velaro::messaging
