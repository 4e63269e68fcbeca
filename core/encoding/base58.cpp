/*
 * Converts between bytes and Base58 by long multiplication in the target base, with time quadratic
 * in the length. Leading zeros have no weight in the number, so they are counted first and put
 * back at the end.
 */
#include "encoding/base58.h"

#include <algorithm>
#include <array>

namespace velaro {

namespace {

constexpr std::string_view kAlphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

constexpr std::array<int, 128> make_index() {
  std::array<int, 128> index{};
  // -1 marks characters outside the alphabet, which base58_decode() refuses.
  index.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) index[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return index;
}

constexpr std::array<int, 128> kIndex = make_index();

}  // namespace

std::string base58_encode(ByteView bytes) {
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;

  // Base-58 digits, least significant first; log(256)/log(58) < 1.37.
  std::vector<std::uint8_t> digits;
  digits.reserve((bytes.size() - zeros) * 137 / 100 + 1);
  // Each byte multiplies the number so far by 256 and adds itself. For 01 00 the digits go from
  // [1] to [24, 4], since 256 = 4 * 58 + 24, and come out as "5R".
  for (std::size_t i = zeros; i < bytes.size(); ++i) {
    unsigned carry = bytes[i];
    for (auto& digit : digits) {
      // At most 57 * 256 + 255 = 14847, and 14847 / 58 = 255, so the carry never outgrows a byte.
      carry += static_cast<unsigned>(digit) << 8;
      digit = static_cast<std::uint8_t>(carry % 58);
      carry /= 58;
    }
    while (carry > 0) {
      digits.push_back(static_cast<std::uint8_t>(carry % 58));
      carry /= 58;
    }
  }

  std::string out(zeros, '1');
  out.reserve(zeros + digits.size());
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) out.push_back(kAlphabet[*it]);
  return out;
}

std::optional<Bytes> base58_decode(std::string_view text) {
  std::size_t ones = 0;
  while (ones < text.size() && text[ones] == '1') ++ones;

  // Base-256 digits, least significant first.
  Bytes value;
  value.reserve(text.size());
  for (std::size_t i = ones; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The range test comes first, because the table has only 128 entries.
    if (c >= 128 || kIndex[c] < 0) return std::nullopt;
    unsigned carry = static_cast<unsigned>(kIndex[c]);
    for (auto& byte : value) {
      // The reverse step: "5R" gives [4], then 4 * 58 + 24 = 256, stored as [0, 1] and reversed to
      // 01 00.
      carry += static_cast<unsigned>(byte) * 58;
      byte = static_cast<std::uint8_t>(carry & 0xff);
      carry >>= 8;
    }
    while (carry > 0) {
      value.push_back(static_cast<std::uint8_t>(carry & 0xff));
      carry >>= 8;
    }
  }

  Bytes out(ones, 0);
  out.insert(out.end(), value.rbegin(), value.rend());
  return out;
}

}  // namespace velaro
