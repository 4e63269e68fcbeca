/*
 * Checks the Base58 text form of bytes and the invite codes built on it, with fixed bytes in place
 * of the random source where an exact code is expected.
 */
#include "invites/base58.h"

#include <gtest/gtest.h>

#include "invites/identity_service.h"

namespace velaro::app::invites {
namespace VELARO_FILE_SCOPE {

// Each leading zero byte becomes one "1", since the number itself cannot show it. For 0000ff that
// is "11", then 255 = 4 * 58 + 23, whose digits are "5" and "Q".
TEST(InviteBase58, EncodesBigEndianNumbersWithLeadingZerosAsOnes) {
  const struct {
    QByteArray bytes;
    const char* text;
  } cases[] = {
      {QByteArray(), ""},
      {QByteArray(2, '\0'), "11"},
      {QByteArray(1, '\1'), "2"},
      {QByteArray::fromHex("003a"), "121"},
      {QByteArray::fromHex("39"), "z"},
      {QByteArray::fromHex("0000ff"), "115Q"},
      {QByteArray("hello world"), "StV1DL6CwTryKyV"},
      {QByteArray::fromHex("ffffffffffffffff"), "jpXCZedGfVQ"},
  };
  for (const auto& c : cases) EXPECT_EQ(base58Encode(c.bytes), QString::fromLatin1(c.text)) << c.bytes.toHex().data();
}

TEST(InviteCode, IsBase58OfEightRandomBytes) {
  qsizetype asked = 0;
  const IdentityService service([&](qsizetype count) {
    asked = count;
    return QByteArray::fromHex("ffffffffffffffff");
  });
  EXPECT_EQ(service.inviteCode(), "jpXCZedGfVQ");
  EXPECT_EQ(asked, 8);

  const IdentityService system;
  const QString first = system.inviteCode();
  // Eight bytes of ff, the largest value, take 11 characters, so no code is longer; smaller values
  // can be shorter.
  EXPECT_LE(first.size(), 11);
  EXPECT_NE(first, system.inviteCode());
}

}  // namespace
}  // namespace velaro::app::invites
