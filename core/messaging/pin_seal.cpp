/*
 * Seals a text or a media record under a short PIN and opens it again. Sealing encodes the content
 * as a Message, stretches the PIN with a fresh salt into a key, and encrypts; the salt, costs and
 * nonce go into the PinSealed record so that opening can derive the same key. The PIN itself is
 * stored nowhere, so a wrong one shows only when the ciphertext fails to authenticate.
 */
#include "messaging/pin_seal.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/error.h"
#include "crypto/aead.h"
#include "crypto/kdf.h"
#include "crypto/random.h"
#include "messaging/body_records.h"
#include "messaging/characters.h"
#include "messaging/message_pb.h"

namespace velaro::messaging {
namespace {

constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kMaxHintChars = 50;
// Must be identical when sealing and opening; changing it makes every existing record fail as if
// the PIN were wrong.
constexpr std::string_view kAssociatedData = "velaro-pin-v1";

bool is_pin_form(std::string_view pin) {
  // Any non-ASCII character fails the letter-or-digit test, so bytes and
  // characters count alike here.
  const auto ascii_alnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  // So "ab12" passes, while "abc" is too short and "12-45" holds a character outside the set.
  return pin.size() >= 4 && pin.size() <= 8 && std::all_of(pin.begin(), pin.end(), ascii_alnum);
}

// The plaintext: one content record, every other field empty (`v` too).
pb::Message pin_content(std::string_view text, const std::optional<MediaInfo>& media) {
  pb::Message content;
  // Media takes precedence: when it is given, the text is not stored.
  if (media)
    content.media = media_pb(*media);
  else
    content.text = pb::Text{.content = std::string(text)};
  return content;
}

pb::PinSealed decode_record(ByteView sealed) {
  auto record = decode_pin_sealed_pb(sealed);
  if (!record) throw err_message_format();
  return std::move(*record);
}

}  // namespace

SecretBytes pin_kdf_params(ByteView pin, ByteView salt, std::uint32_t memory_kib, std::uint32_t passes) {
  // When opening, the costs come from the received record, so these limits cap the work it can
  // demand at 256 MiB and 10 passes.
  if (memory_kib < 8192 || memory_kib > 262144 || passes < 1 || passes > 10) throw Error("PIN 码参数不支持");
  try {
    return crypto::argon2id(pin, salt, passes, memory_kib, 1, kKeySize);
  } catch (const Error& e) {
    throw Error("PIN 码计算失败：" + e.message());
  }
}

Bytes seal_pin(std::string_view text, const std::optional<MediaInfo>& media, std::string_view pin,
               std::string_view hint) {
  if (!is_pin_form(pin)) throw Error("PIN 码应为 4–8 位数字或字母");
  Bytes plaintext = encode_message_pb(pin_content(text, media));
  // The encoded content is wiped however the function is left, including when key derivation
  // throws.
  WipeOnExit wipe_plaintext(plaintext);
  Bytes salt = crypto::random_bytes(kSaltSize);
  Bytes nonce = crypto::random_bytes(crypto::kXChaChaNonceSize);
  const SecretBytes key = pin_kdf_params(as_bytes(pin), salt, kPinSealMemoryKib, kPinSealPasses);
  Bytes ct = crypto::xchacha20poly1305_seal(key, nonce, as_bytes(kAssociatedData), plaintext);
  // The salt and nonce are moved only now, after the key derivation and the seal have used them.
  return encode_pin_sealed_pb({.salt = std::move(salt),
                               .kdf_m_kib = kPinSealMemoryKib,
                               .kdf_t = kPinSealPasses,
                               .nonce = std::move(nonce),
                               .ct = std::move(ct),
                               .hint = std::string(first_chars(hint, kMaxHintChars))});
}

PinOpened open_pin(ByteView sealed, std::string_view pin) {
  const pb::PinSealed record = decode_record(sealed);
  // Checked before the key is derived, so a malformed record costs no Argon2id run.
  if (record.nonce.size() != crypto::kXChaChaNonceSize) throw err_message_format();
  const SecretBytes key = pin_kdf_params(as_bytes(pin), record.salt, record.kdf_m_kib, record.kdf_t);
  const auto plaintext =
      crypto::xchacha20poly1305_open(key, record.nonce, as_bytes(kAssociatedData), record.ct);
  // A wrong PIN and altered ciphertext cannot be told apart here, so both give this error.
  if (!plaintext) throw Error("PIN 码不对");
  auto content = decode_message_pb(*plaintext);
  if (!content) throw err_message_format();
  if (content->media) return {.text = "", .media = media_info(std::move(*content->media))};
  // Content with neither media nor text opens as an empty text, not as an error.
  return {.text = content->text ? std::move(content->text->content) : std::string()};
}

// Only decodes the record; no key is derived, so this is cheap and needs no PIN.
std::string pin_hint(ByteView sealed) { return decode_record(sealed).hint; }

}  // namespace velaro::messaging
