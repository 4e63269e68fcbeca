/*
 * Recognises the textual ids the relay accepts and makes new relay ids. Each check tests the
 * length before it decodes, which bounds the work done on hostile or oversized input.
 */
#include "auth/identifiers.h"

#include "crypto/random.h"
#include "encoding/base58.h"
#include "encoding/base64url.h"

namespace velaro::relay {
namespace {

constexpr std::size_t kSidBytes = 32;
constexpr std::size_t kMaxSidLength = 44;
constexpr std::size_t kRelayIdBytes = 16;

// The length is that of unpadded base64url: 32 bytes give 130 / 3 = 43 characters, 16 bytes give
// 66 / 3 = 22. Padded text is therefore too long.
bool is_base64url_of(std::string_view text, std::size_t size) {
  if (text.size() != (size * 4 + 2) / 3) return false;
  auto bytes = base64url_decode(text);
  return bytes && bytes->size() == size;
}

}  // namespace

bool is_sid(std::string_view text) {
  if (text.empty() || text.size() > kMaxSidLength) return false;
  auto bytes = base58_decode(text);
  // Encoding the bytes again and comparing leaves one accepted spelling per SID, so SIDs can be
  // compared as strings.
  return bytes && bytes->size() == kSidBytes && base58_encode(*bytes) == text;
}

bool is_gid(std::string_view text) { return is_base64url_of(text, 32); }

// Both letter cases pass and the version digits are not examined.
bool is_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

bool is_relay_id(std::string_view text) { return is_base64url_of(text, kRelayIdBytes); }

std::string new_relay_id() { return base64url_encode(crypto::random_bytes(kRelayIdBytes)); }

}  // namespace velaro::relay
