/*
 * Checks how a shared contact card is classified for the account that views it, and which texts
 * stand for the card. The status follows from the account's own sid, its friends and blocked list,
 * the card's invite link and the given time; the first rule that fits decides.
 */
#include "invites/contact_card.h"

#include <gtest/gtest.h>

namespace velaro::app::invites {
namespace VELARO_FILE_SCOPE {

using models::timeFromSeconds;

// Links in the table expire at second 10, already past, at 5000, still ahead, or at 1000, exactly
// now.
const models::Time now = timeFromSeconds(1'000);

QString linkFor(const QString& sid, std::int64_t expires, std::optional<QString> username = std::nullopt) {
  return InviteLink{.h = sid, .e = timeFromSeconds(expires), .t = QStringLiteral("tok"), .u = std::move(username)}
      .toUri();
}

// Sets up one account with three friends: one connected, one disconnected and one who is also on
// the blocked list.
class CardStatusTest : public ::testing::Test {
 protected:
  CardStatusTest() {
    master.subs.append(account);
    account->friends = {std::make_shared<models::Friend>(QStringLiteral("friend")),
                        std::make_shared<models::Friend>(QStringLiteral("gone")),
                        std::make_shared<models::Friend>(QStringLiteral("blocked"))};
    account->friends[1]->connected = false;
    account->blocked.insertOrAssign(QStringLiteral("blocked"), QStringLiteral("B"));
  }

  // Has to be declared before account, whose initialiser passes master to the constructor; members
  // are initialised in order of declaration.
  models::MasterAccount master{QStringLiteral("m"), SecretBytes()};
  std::shared_ptr<models::SubAccount> account = std::make_shared<models::SubAccount>(
      SubAccountKeys{.sid = QStringLiteral("me"), .uid = QStringLiteral("u"), .username = QStringLiteral("me")},
      master);
};

TEST_F(CardStatusTest, ClassifiesInOrder) {
  // The first two rows hold expired links and still come out as self and friend, so those rules
  // run before the link is looked at. A link for another sid is refused even on a friend's card,
  // so that check comes earlier still than the friend rule. A username counts as a mismatch when
  // the link names a different one, not when it names none.
  const struct {
    const char* name;
    CardInfo card;
    bool referable;
    CardStatus status;
  } cases[] = {
      {"own card with an expired link", {.sid = "me", .invite = linkFor("me", 10)}, false, CardStatus::self},
      {"friend with an expired link", {.sid = "friend", .invite = linkFor("friend", 10)}, false, CardStatus::friend_},
      {"link to another SID, even of a friend", {.sid = "friend", .invite = linkFor("x", 5000)}, false,
       CardStatus::invalid},
      {"link with another username", {.sid = "p", .username = "a", .invite = linkFor("p", 5000, "b")}, false,
       CardStatus::invalid},
      {"link without username", {.sid = "p", .username = "a", .invite = linkFor("p", 5000)}, false,
       CardStatus::addable},
      {"link at its expiry", {.sid = "p", .username = "a", .invite = linkFor("p", 1000, "a")}, false,
       CardStatus::expired},
      {"disconnected friend with a link", {.sid = "gone", .invite = linkFor("gone", 5000)}, false,
       CardStatus::addable},
      {"blocked friend without link", {.sid = "blocked"}, false, CardStatus::viewOnly},
      {"no link", {.sid = "p"}, false, CardStatus::viewOnly},
      {"unreadable link, referable", {.sid = "p", .invite = "im://add?v=9"}, true, CardStatus::referable},
  };
  for (const auto& c : cases) {
    const CardClassification result = cardStatus(*account, c.card, now, c.referable);
    EXPECT_EQ(cardStatusText(result.status), cardStatusText(c.status)) << c.name;
    // A readable link is handed back even when it has expired or the card is my own. It is
    // withheld when it contradicts the card.
    EXPECT_EQ(result.link.has_value(), c.status != CardStatus::invalid && InviteLink::tryParse(c.card.invite))
        << c.name;
    EXPECT_EQ(result.contact != nullptr, c.status == CardStatus::friend_) << c.name;
  }
  // The contact is the very object in the account's friend list, not a copy.
  EXPECT_EQ(cardStatus(*account, {.sid = "friend"}, now).contact, account->friends[0]);
}

TEST(CardTexts, AreTitledByTheTrimmedNicknameElseTheUsername) {
  const CardInfo nicknamed{.sid = "s", .username = "alice", .invite = "im://add?v=1", .nickname = "  Ally \n"};
  EXPECT_EQ(cardTitle(nicknamed), "Ally");
  EXPECT_EQ(cardSummary(nicknamed), "[名片] Ally");
  EXPECT_EQ(cardFallbackText(nicknamed), "Ally 的名片\nim://add?v=1");

  // A nickname of nothing but spaces counts as none. Without an invite the fallback text also
  // loses its second line.
  const CardInfo plain{.sid = "s", .username = "alice", .nickname = "   "};
  EXPECT_EQ(cardTitle(plain), "alice");
  EXPECT_EQ(cardFallbackText(plain), "alice 的名片");
  EXPECT_EQ(cardStatusText(CardStatus::viewOnly), "CardStatus.viewOnly");
  // The enumerator ends in an underscore because friend is a C++ keyword; its text does not.
  EXPECT_EQ(cardStatusText(CardStatus::friend_), "CardStatus.friend");
}

}  // namespace
}  // namespace velaro::app::invites
