/*
 * Pins how a contact's face is chosen and drawn: a hue computed from the seed, a letter taken from
 * the label, a preset picture's name and file, and the order in which friendAvatar prefers them.
 * The hue cases are fixed numbers, so a change to the hash would recolour existing contacts and
 * fail here.
 */
#include "chat/avatars.h"

#include <gtest/gtest.h>

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

// The hash multiplies by 31 and adds each code unit, then is taken modulo 360: "ab" is 97 × 31 +
// 98 = 3105, and 3105 − 8 × 360 = 225.
TEST(SidAvatar, HueFromTheSidsCodeUnits) {
  const std::vector<std::pair<QString, int>> cases{
      {QString(), 0},
      {QStringLiteral("a"), 97},
      {QStringLiteral("ab"), 225},
      {QString(40, u'z'), 72},                                     // wraps past 2^63
      {QStringLiteral("SID9zQ7kLmP2xW8vR3tY6uN1bC4dF5gH"), 279},  // wraps to a negative hash
  };
  for (const auto& [seed, hue] : cases) EXPECT_EQ(sidAvatarHue(seed), hue) << seed.toStdString();
  EXPECT_EQ(sidAvatarColor(QStringLiteral("a")), QColor::fromHslF(97 / 360.0, 0.45, 0.55));
}

TEST(SidAvatar, LetterIsTheFirstWholeCharacterUpperCased) {
  EXPECT_EQ(avatarLetter({}), QStringLiteral("?"));
  EXPECT_EQ(avatarLetter(QStringLiteral("bob")), QStringLiteral("B"));
  EXPECT_EQ(avatarLetter(QStringLiteral("小明")), QStringLiteral("小"));
  // The family is one visible character of eight code units, three surrogate pairs and two
  // joiners; cutting at a unit or a code point would split it.
  EXPECT_EQ(avatarLetter(QStringLiteral("👨\u200D👩\u200D👧 family")), QStringLiteral("👨\u200D👩\u200D👧"));
  EXPECT_EQ(avatarLetter(QStringLiteral("e\u0301cole")), QStringLiteral("E\u0301"));
}

TEST(PresetAvatar, OnlyTheThirtySixPresets) {
  EXPECT_TRUE(isPresetAvatar(QStringLiteral("monster_36")));
  EXPECT_TRUE(isPresetAvatar(QStringLiteral("monster_01")));
  // Just outside the range at both ends, and a number without its leading zero.
  for (const char* id : {"monster_37", "monster_1", "monster_00", "", "cat"}) EXPECT_FALSE(isPresetAvatar(id)) << id;
  EXPECT_EQ(avatarAsset(QStringLiteral("monster_07")), QStringLiteral("assets/avatars/monster_07.webp"));
}

TEST(FriendAvatar, ALocalChoiceWinsOverWhatTheFriendSent) {
  models::Friend alice(QStringLiteral("SIDA"));
  alice.note = QStringLiteral("爱丽丝");
  alice.peerAvatar = QStringLiteral("monster_02");
  alice.setPeerAvatarImage(QByteArray("picture"));
  EXPECT_EQ(friendAvatar(alice), (AvatarFace{"SIDA", "爱丽丝", "monster_02", QByteArray("picture")}));
  alice.avatar = QStringLiteral("monster_09");
  // A local preset also drops the friend's picture, which would otherwise come along with it.
  EXPECT_EQ(friendAvatar(alice), (AvatarFace{"SIDA", "爱丽丝", "monster_09", std::nullopt}));
  // An empty string counts as no local choice, so the friend's picture returns.
  alice.avatar.clear();
  EXPECT_EQ(friendAvatar(alice).picture, QByteArray("picture"));

  const models::Friend stranger(QStringLiteral("SIDB"));
  EXPECT_EQ(friendAvatar(stranger).label, QStringLiteral("未知用户"));
}

}  // namespace
}  // namespace velaro::app::chat
