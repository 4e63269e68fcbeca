/*
 * Regroups bytes into 6-bit values and back. The encoder works on blocks of three bytes and a
 * shorter tail, the decoder on a running bit buffer that gives out a byte as soon as it holds
 * eight bits.
 */
#include "encoding/base64url.h"

#include <array>

namespace velaro {

namespace {

constexpr std::string_view kBase64UrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<int, 256> make_base64url_index() {
  std::array<int, 256> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < kBase64UrlAlphabet.size(); ++i) index[static_cast<unsigned char>(kBase64UrlAlphabet[i])] = static_cast<int>(i);
  return index;
}

constexpr std::array<int, 256> kBase64UrlIndex = make_base64url_index();

}  // namespace

std::string base64url_encode(ByteView bytes) {
  std::string out;
  // Rounds up to the exact unpadded length: 1 byte gives 2 characters, 2 give 3 and 3 give 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out.push_back(kBase64UrlAlphabet[(v >> 18) & 63]);
    out.push_back(kBase64UrlAlphabet[(v >> 12) & 63]);
    out.push_back(kBase64UrlAlphabet[(v >> 6) & 63]);
    out.push_back(kBase64UrlAlphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  // One byte fills 6 bits of the first character and 2 of the second, whose low four bits stay
  // zero.
  if (rest == 1) {
    const unsigned v = bytes[i] << 16;
    out.push_back(kBase64UrlAlphabet[(v >> 18) & 63]);
    out.push_back(kBase64UrlAlphabet[(v >> 12) & 63]);
  } else if (rest == 2) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out.push_back(kBase64UrlAlphabet[(v >> 18) & 63]);
    out.push_back(kBase64UrlAlphabet[(v >> 12) & 63]);
    out.push_back(kBase64UrlAlphabet[(v >> 6) & 63]);
  }
  return out;
}

std::optional<Bytes> base64url_decode(std::string_view text) {
  // A single leftover character carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  Bytes out;
  out.reserve(text.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int value = kBase64UrlIndex[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    // Old bits shift out at the top, which does no harm: fewer than eight unread bits are left
    // after each round.
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xff));
    }
  }
  // Leftover bits have to be zero, so each byte string has one spelling: "QQ" decodes to 0x41,
  // while "QR" leaves 0001 and is refused.
  if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace velaro
