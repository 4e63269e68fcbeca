/*
 * Makes and checks message ids by one layout: six time bytes, then ten random ones with the
 * version and variant bits forced in. Both functions must agree on the dash places and on those
 * bits, or fresh ids would be refused.
 */
#include "runtime/uuid_v7.h"

#include <QRandomGenerator>
#include <array>
#include <cstdint>

namespace velaro::app {

namespace {

std::uint8_t randomByte() { return static_cast<std::uint8_t>(QRandomGenerator::system()->bounded(256)); }

bool isLowerHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

}  // namespace

QString uuidV7(qint64 nowMs) {
  std::array<std::uint8_t, 16> bytes{};
  const auto ms = static_cast<std::uint64_t>(nowMs);
  // Highest byte first, so that text order follows time; i = 0 takes ms >> 40.
  for (int i = 0; i < 6; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ms >> (8 * (5 - i)));
  for (std::size_t i = 6; i < bytes.size(); ++i) bytes[i] = randomByte();
  // 0xAB becomes 0x7B: the high digit is the 7 checked at text[14].
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x70);
  // 0xFF becomes 0xBF: the top two bits are 10, so text[19] is 8, 9, a or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);

  static constexpr char digits[] = "0123456789abcdef";
  QString text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.append(u'-');
    text.append(QLatin1Char(digits[bytes[i] >> 4]));
    text.append(QLatin1Char(digits[bytes[i] & 0x0F]));
  }
  return text;
}

bool isUuidV7Text(const QString& text) {
  if (text.size() != 36) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != u'-' : !isLowerHex(text[i])) return false;
  }
  const QChar variant = text[19];
  return text[14] == u'7' && (variant == u'8' || variant == u'9' || variant == u'a' || variant == u'b');
}

}  // namespace velaro::app
