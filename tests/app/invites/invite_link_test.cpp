/*
 * Checks the invite link as text and as a value: what is written, what is read back, what is
 * refused and when a link counts as expired. Required parameters that are missing or malformed
 * refuse the whole link, while optional ones that cannot be used are dropped and leave the rest
 * readable.
 */
#include "invites/invite_link.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace velaro::app::invites {
namespace VELARO_FILE_SCOPE {

using models::timeFromSeconds;

// Fills every field but ns. The bytes fb ff 00 need both characters in which URL-safe Base64
// differs from the plain form, and come out as "-_8A".
InviteLink registeredLink() {
  return {.h = QStringLiteral("SidA"),
          .e = timeFromSeconds(1'700'000'000),
          .t = QStringLiteral("Tok3n"),
          .u = QStringLiteral("alice"),
          .us = QByteArray::fromHex("fbff00"),
          .n = QStringLiteral("Al ice")};
}

TEST(InviteLinkText, WritesItsParametersInOrderUnderTheirConditions) {
  EXPECT_EQ(registeredLink().toUri(), "im://add?v=1&h=SidA&e=1700000000&t=Tok3n&u=alice&us=-_8A&n=Al%20ice");

  InviteLink unregistered = registeredLink();
  unregistered.u.reset();
  unregistered.us.reset();
  // An empty nickname is left out just like an absent value, so no bare "n=" is written.
  unregistered.n = QString();
  EXPECT_EQ(unregistered.toUri(), "im://add?v=1&h=SidA&e=1700000000&t=Tok3n");

  unregistered.ns = QStringLiteral("a&b");
  // The link carries whole seconds. The added 999 ms are cut off and not rounded up, so e stays
  // 1700000000.
  unregistered.e += std::chrono::milliseconds(999);
  EXPECT_EQ(unregistered.toUri(), "im://add?v=1&ns=a%26b&h=SidA&e=1700000000&t=Tok3n");
}

TEST(InviteLinkText, ReadsBackWhatItWrites) {
  InviteLink link = registeredLink();
  link.n = QStringLiteral("名字 & =?#");
  // A plain "+" reads back as a space, so this round trip works only if the writer percent-encodes
  // it.
  link.u = QStringLiteral("ü+ser");
  const auto parsed = InviteLink::tryParse(link.toUri());
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->ns, std::nullopt);
  EXPECT_EQ(parsed->h, link.h);
  EXPECT_EQ(parsed->e, link.e);
  EXPECT_EQ(parsed->t, link.t);
  EXPECT_EQ(parsed->u, link.u);
  EXPECT_EQ(parsed->us, link.us);
  EXPECT_EQ(parsed->n, link.n);
}

TEST(InviteLinkText, RefusesWhatIsNotAVersionOneInvite) {
  // Beyond a wrong scheme, action or version, h, e and t are each left out once. The last two rows
  // overflow: twenty nines do not fit 64 bits, and 9223372036854775807 does, but not once the
  // seconds are scaled to the finer unit of a Time.
  const char* texts[] = {
      "",
      "not a uri at all",
      "https://add?v=1&h=S&e=1&t=T",
      "im://friend?v=1&h=S&e=1&t=T",
      "im://add?v=2&h=S&e=1&t=T",
      "im://add?h=S&e=1&t=T",
      "im://add?v=1&e=1&t=T",
      "im://add?v=1&h=S&e=1",
      "im://add?v=1&h=S&t=T",
      "im://add?v=1&h=S&e=soon&t=T",
      "im://add?v=1&h=S&e=99999999999999999999&t=T",
      "im://add?v=1&h=S&e=9223372036854775807&t=T",
  };
  for (const char* text : texts) EXPECT_FALSE(InviteLink::tryParse(QString::fromUtf8(text))) << text;
}

TEST(InviteLinkText, ReadsLenientlyWhereTheFormAllows) {
  // The scheme and action ignore case. An empty h or t is accepted, although a missing one is
  // refused, and the expiry may lie before 1970.
  const auto capitals = InviteLink::tryParse(QStringLiteral("IM://ADD?v=1&h=&e=-5&t="));
  ASSERT_TRUE(capitals);
  EXPECT_EQ(capitals->h, "");
  EXPECT_EQ(capitals->t, "");
  EXPECT_EQ(capitals->e, timeFromSeconds(-5));

  // One Base64 character carries six bits, too few for a byte, so the signature is dropped and the
  // link still reads. An empty username counts as none.
  const auto badSignature = InviteLink::tryParse(QStringLiteral("im://add?v=1&h=S&e=1&t=T&u=&us=a&ns=x"));
  ASSERT_TRUE(badSignature);
  EXPECT_EQ(badSignature->us, std::nullopt);
  EXPECT_EQ(badSignature->u, std::nullopt);
  EXPECT_EQ(badSignature->ns, "x");

  const auto plusAsSpace = InviteLink::tryParse(QStringLiteral("im://add?v=1&h=S&e=1&t=T&n=a+b"));
  ASSERT_TRUE(plusAsSpace);
  EXPECT_EQ(plusAsSpace->n, "a b");
}

TEST(InviteLinkText, NormalisesTheNickname) {
  // Line breaks inside become spaces and the ends are trimmed. The limit is 20 characters as a
  // reader sees them: the family emoji is several code points but counts as one, which leaves room
  // for 19 of the 25 letters.
  const struct {
    QString n;
    std::optional<QString> nickname;
  } cases[] = {
      {QString(), std::nullopt},
      {QStringLiteral("   "), std::nullopt},
      {QStringLiteral("\tline\nbreak\r"), QStringLiteral("line break")},
      {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("abcdefghijklmnopqrst")},
      {QStringLiteral("👩‍👩‍👧‍👦") + QString(25, u'x'), QStringLiteral("👩‍👩‍👧‍👦") + QString(19, u'x')},
  };
  for (const auto& c : cases) {
    const QString text = QStringLiteral("im://add?v=1&h=S&e=1&t=T&n=") + QUrl::toPercentEncoding(c.n);
    const auto link = InviteLink::tryParse(text);
    ASSERT_TRUE(link) << text.toStdString();
    EXPECT_EQ(link->n, c.nickname) << text.toStdString();
  }
}

TEST(InviteLinkExpiry, TheCardTestIsAlreadyExpiredAtTheInstant) {
  const InviteLink link = registeredLink();
  // The two tests differ at the exact instant of expiry: isExpired needs a later time, while
  // inviteExpired is already true.
  const struct {
    models::Time now;
    bool isExpired;
    bool cardExpired;
  } cases[] = {
      {link.e - std::chrono::microseconds(1), false, false},
      {link.e, false, true},
      {link.e + std::chrono::microseconds(1), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(link.isExpired(c.now), c.isExpired);
    EXPECT_EQ(inviteExpired(link, c.now), c.cardExpired);
  }
}

}  // namespace
}  // namespace velaro::app::invites
