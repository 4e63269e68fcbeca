/*
 * Converts bytes to Base58 by long division on a working copy, collecting the digits from the
 * lowest up and reversing them at the end.
 */
#include "invites/base58.h"

#include <algorithm>
#include <vector>

namespace velaro::app::invites {

namespace {
constexpr char alphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
}

QString base58Encode(QByteArrayView bytes) {
  // Repeated division of the big-endian number, one base-58 digit at a time.
  std::vector<unsigned char> number(bytes.begin(), bytes.end());
  QString digits;
  auto first = std::find_if(number.begin(), number.end(), [](unsigned char b) { return b != 0; });
  const auto zeros = first - number.begin();
  while (first != number.end()) {
    unsigned remainder = 0;
    for (auto it = first; it != number.end(); ++it) {
      // At most 57 * 256 + 255 = 14,847, whose quotient by 58 is 255, so it fits the byte it is
      // stored in.
      const unsigned value = remainder * 256 + *it;
      *it = static_cast<unsigned char>(value / 58);
      remainder = value % 58;
    }
    digits.append(QLatin1Char(alphabet[remainder]));
    // Skips quotient bytes that became zero; the loop ends once the whole number is zero.
    first = std::find_if(first, number.end(), [](unsigned char b) { return b != 0; });
  }
  // Appended before the reversal so that the ones end up in front: bytes 00 01 00 give "R", "5",
  // then "1", and so "15R".
  digits.append(QString(zeros, QLatin1Char('1')));
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace velaro::app::invites
