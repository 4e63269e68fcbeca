/*
 * Checks the rules that friends and requests keep in memory: which one-time keys are left, what a
 * reset or wipe removes, which name is shown and when a pending request ends. The current second
 * is passed in as a number, so boundaries can be hit exactly and without a clock. An own key
 * counts only if a book that has not expired lists its id and ownMk still holds its secret; a peer
 * key counts while it lies at or after its book's next. Taking a peer key moves next forward and
 * clears away books that are no longer usable.
 */
#include <gtest/gtest.h>

#include <functional>

#include "json_support.h"
#include "models/friends.h"
#include "models/requests.h"

namespace velaro::app::models {
namespace VELARO_FILE_SCOPE {

using testing::secretFilled;

// next is the index of the first pub not yet taken, so a book is used up once next equals the
// number of pubs. The books share seq 1: what decides here is their place in the list.
PeerKeybook peerBook(std::int64_t expires, QList<QByteArray> pubs, std::int64_t next = 0) {
  return {.seq = 1, .expires = expires, .pubs = std::move(pubs), .next = next};
}

// The byte tells the pairs apart. Times and signature keep their defaults, which the reset and
// wipe tests do not look at.
FkKeys fk(int byte) { return {.seed = secretFilled(32, byte), .pub = QByteArray(32, char(byte))}; }

TEST(FriendKeys, OneTimeKeysComeFromTheOldestUsableBook) {
  Friend contact("S1");
  // At second 50 the first book is used up (next 1 of 1 pub) and the second expires at that very
  // second, which leaves 2 + 1 = 3 keys.
  contact.peerBooks = {peerBook(100, {"k1"}, 1), peerBook(50, {"x"}), peerBook(200, {"a", "b"}),
                       peerBook(300, {"c"})};
  EXPECT_EQ(contact.peerMkLeft(50), 3);  // used up and expired books do not count
  EXPECT_TRUE(contact.ready(50));

  EXPECT_EQ(contact.takePeerMk(50), QByteArray("a"));
  EXPECT_TRUE(contact.changed);
  EXPECT_EQ(contact.peerBooks.size(), 2);  // the used-up and the expired book are gone
  EXPECT_EQ(contact.takePeerMk(50), QByteArray("b"));
  EXPECT_EQ(contact.peerBooks.first().next, 2);  // used up, removed at the next call
  EXPECT_EQ(contact.takePeerMk(50), QByteArray("c"));
  // Here the last book, used up by the call before, is removed and nothing is left to take, so no
  // value comes back.
  EXPECT_EQ(contact.takePeerMk(50), std::nullopt);
  EXPECT_TRUE(contact.peerBooks.isEmpty());
  EXPECT_FALSE(contact.ready(50));
}

TEST(FriendKeys, AnExpiryAtTheGivenSecondCountsAsExpired) {
  Friend contact("S1");
  contact.peerBooks = {peerBook(100, {"a", "b"})};
  EXPECT_EQ(contact.peerMkLeft(99), 2);
  EXPECT_EQ(contact.peerMkLeft(100), 0);
  EXPECT_FALSE(contact.ready(100));
  // Taking at the expiry second also removes the book, although neither of its keys was used.
  EXPECT_EQ(contact.takePeerMk(100), std::nullopt);
  EXPECT_TRUE(contact.peerBooks.isEmpty());

  contact.ownBooks = {{.expires = 100, .keyIds = {"k1", "k2", "k3"}}, {.expires = 10, .keyIds = {"k4"}}};
  contact.ownMk.insertOrAssign("k1", secretFilled(32, 1));
  contact.ownMk.insertOrAssign("k3", secretFilled(32, 3));
  contact.ownMk.insertOrAssign("k4", secretFilled(32, 4));
  EXPECT_EQ(contact.ownMkLeft(99), 2);  // k2 was used, the book of k4 expired
  EXPECT_EQ(contact.ownMkLeft(100), 0);
  EXPECT_EQ(contact.ownMkLeft(99, 1), 1);  // counting stops once there are enough
  // The limit is a ceiling and not a promise: asked for 3, the count still gives the 2 there are.
  EXPECT_EQ(contact.ownMkLeft(99, 3), 2);
  contact.dropOwnMk("k1");
  // An unknown id is passed over and leaves the count alone.
  contact.dropOwnMk("unknown");
  EXPECT_EQ(contact.ownMkLeft(99), 1);
}

// The own keys left, counted afresh: what the kept count must always equal.
std::int64_t countedAfresh(const Friend& contact, std::int64_t now) {
  std::int64_t left = 0;
  for (const OwnKeybook& book : contact.ownBooks) {
    // Uses the same boundary as ownMkLeft: a book that expires at now no longer counts.
    if (book.expires <= now) continue;
    for (const QString& id : book.keyIds) left += contact.ownMk.contains(id) ? 1 : 0;
  }
  return left;
}

// The count of own keys left is kept between checks: whatever way the keys
// or the books change after a check, the next check sees the change.
TEST(FriendKeys, TheKeptCountOfOwnKeysFollowsEveryChange) {
  // The changes start from five usable keys at second 50: a1, a2, b1, b2 and b3. a3 is listed but
  // has no secret, and the book of x1 expired at 10. left is the count expected after the change,
  // so giving a3 its secret makes 6.
  const struct {
    const char* change;
    std::function<void(Friend&)> apply;
    std::int64_t left;
  } cases[] = {
      {"a key dropped", [](Friend& c) { c.dropOwnMk("a2"); }, 4},
      {"an unknown key dropped", [](Friend& c) { c.dropOwnMk("zz"); }, 5},
      {"a key of an expired book dropped", [](Friend& c) { c.dropOwnMk("x1"); }, 5},
      {"a key removed from the map itself", [](Friend& c) { c.ownMk.remove("b1"); }, 4},
      {"a key given back", [](Friend& c) { c.ownMk.insertOrAssign("a3", secretFilled(32, 3)); }, 6},
      {"a book added",
       [](Friend& c) {
         c.ownBooks.append({.seq = 4, .expires = 500, .keyIds = {"c1"}});
         c.ownMk.insertOrAssign("c1", secretFilled(32, 5));
       },
       6},
      {"a book removed", [](Friend& c) { c.ownBooks.removeFirst(); }, 3},
      {"a book's keys replaced", [](Friend& c) { c.ownBooks.first().keyIds = {"a1"}; }, 4},
      {"the keys replaced by other keys",
       [](Friend& c) {
         // Of the books' ids just a1 has a secret in the new map, so the count falls from 5 to 1
         // although no book was touched.
         OrderedMap<QString, SecretBytes> other;
         other.insertOrAssign("a1", secretFilled(32, 1));
         c.ownMk = std::move(other);
       },
       1},
      {"every book reset", [](Friend& c) { c.resetBooks(); }, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.change);
    Friend contact("S1");
    contact.ownBooks = {{.seq = 1, .expires = 100, .keyIds = {"a1", "a2", "a3"}},
                        {.seq = 2, .expires = 10, .keyIds = {"x1"}},
                        {.seq = 3, .expires = 200, .keyIds = {"b1", "b2", "b3"}}};
    for (const char* id : {"a1", "a2", "x1", "b1", "b2", "b3"}) contact.ownMk.insertOrAssign(id, secretFilled(32, 1));
    // Counting before the change is what puts a kept count in place; without it the later checks
    // would see a first count and prove nothing. The call limited to 2 follows so that a count cut
    // short cannot pass for the full one.
    ASSERT_EQ(contact.ownMkLeft(50), 5);
    ASSERT_EQ(contact.ownMkLeft(50, 2), 2);
    test.apply(contact);
    EXPECT_EQ(contact.ownMkLeft(50), test.left);
    EXPECT_EQ(contact.ownMkLeft(50), countedAfresh(contact, 50));
    EXPECT_EQ(contact.ownMkLeft(150), countedAfresh(contact, 150));  // the first book has ended
    // Going back from 150 to 50 brings the first book into force again, so a count kept for the
    // later time must not be used for the earlier one.
    EXPECT_EQ(contact.ownMkLeft(50), countedAfresh(contact, 50));
  }
}

TEST(FriendKeys, ResettingAndWipingDropTheKeyMaterial) {
  Friend contact("S1");
  contact.myFk = fk(1);
  contact.myFkPrev = fk(2);
  contact.myFkNext = fk(3);
  contact.peerFkPub = QByteArray("pub");
  contact.peerFkPrev = QByteArray("prev");
  contact.ownMk.insertOrAssign("k", secretFilled(32, 9));
  contact.ownBooks = {{.seq = 1}};
  contact.peerBooks = {peerBook(1, {"a"})};
  contact.peerKeybookSeq = 4;
  contact.keybookRequestedAt = 5;

  // Ends the books, their counters and the previous and next keys, but keeps the current pair and
  // peerFkPub. Those go with wipeAllKeys.
  contact.resetBooks();
  EXPECT_TRUE(contact.changed);
  EXPECT_TRUE(contact.ownMk.isEmpty() && contact.ownBooks.isEmpty() && contact.peerBooks.isEmpty());
  EXPECT_EQ(contact.peerKeybookSeq, 0);
  EXPECT_EQ(contact.keybookRequestedAt, 0);
  EXPECT_FALSE(contact.myFkPrev || contact.myFkNext || contact.peerFkPrev);
  EXPECT_TRUE(contact.myFk && contact.peerFkPub);

  contact.wipeAllKeys();
  EXPECT_FALSE(contact.myFk || contact.peerFkPub);

  // With no pair of its own the friend still has to lose peerFkPub, so the wipe must not hinge on
  // myFk being set.
  Friend withoutKeys("S2");
  withoutKeys.peerFkPub = QByteArray("pub");
  withoutKeys.wipeAllKeys();
  EXPECT_FALSE(withoutKeys.peerFkPub);
}

TEST(FriendNames, DisplayNameAndNicknames) {
  Friend contact("S1");
  // The names are set from the weakest up, each taking over from the last: fallback, username,
  // nickname, note.
  EXPECT_EQ(contact.displayName("未知用户"), "未知用户");
  contact.username = "amy";
  EXPECT_EQ(contact.displayName("未知用户"), "amy");
  contact.nickname = "艾米";
  EXPECT_EQ(contact.displayName("未知用户"), "艾米");
  contact.note = "同事";
  EXPECT_EQ(contact.displayName("未知用户"), "同事");

  EXPECT_EQ(FriendRequest{.username = "bob"}.displayName("?"), "bob");
  EXPECT_EQ(FriendRequest{}.displayName("?"), "?");

  // Tab, CR and LF each turn into one space, so CR LF leaves two. Runs inside are not merged; only
  // the ends are trimmed.
  EXPECT_EQ(normalizeNickname("  a\tb\r\nc  "), "a b  c");
  QString emoji;
  // The limit is 20 grapheme clusters and not 20 QChars: this emoji takes 8 UTF-16 units, so
  // counting units would cut far too early or split it.
  for (int i = 0; i < 25; ++i) emoji += QStringLiteral("👨‍👩‍👧");  // one grapheme cluster each
  QString twenty;
  for (int i = 0; i < 20; ++i) twenty += QStringLiteral("👨‍👩‍👧");
  EXPECT_EQ(normalizeNickname(emoji), twenty);
  EXPECT_EQ(normalizeNickname(twenty), twenty);
  // Cutting can leave white space at the end, which goes too.
  EXPECT_EQ(normalizeNickname(QString(19, u'x') + QStringLiteral(" yz")), QString(19, u'x'));
}

TEST(FriendAvatars, VersionsAndImageChecks) {
  EXPECT_EQ(avatarVersionOf(QByteArray()), "e3b0c44298fc1c149afbf4c8996fb924");
  EXPECT_EQ(avatarVersionOf(QByteArray::fromHex("ffd8ffe0")), "ba4f25bf16ba4be6bc7d3276fafeb67f");

  // The bare JPEG or PNG signature is refused, and one byte more makes it pass: 3 against 4 bytes,
  // 8 against 9.
  EXPECT_FALSE(looksLikeAvatarImage(QByteArray::fromHex("ffd8ff")));
  EXPECT_TRUE(looksLikeAvatarImage(QByteArray::fromHex("ffd8ffe0")));
  EXPECT_TRUE(looksLikeAvatarImage(QByteArray::fromHex("89504e470d0a1a0a00")));
  EXPECT_FALSE(looksLikeAvatarImage(QByteArray::fromHex("89504e470d0a1a0a")));
  EXPECT_FALSE(looksLikeAvatarImage(QByteArray("GIF89a...")));

  Friend contact("S1");
  contact.setPeerAvatarImage(QByteArray::fromHex("ffd8ffe0"));
  EXPECT_EQ(contact.peerAvatarImageVer(), "ba4f25bf16ba4be6bc7d3276fafeb67f");
  // Taking the image away has to clear its version as well, or the old version would outlive the
  // image.
  contact.setPeerAvatarImage(std::nullopt);
  EXPECT_TRUE(contact.peerAvatarImageVer().isEmpty());
}

TEST(FriendRequests, APendingRequestExpiresAfterAWeek) {
  const PendingRequest request{.sentAt = timeFromSeconds(1'000)};
  EXPECT_FALSE(request.expiredAt(1'000 + 604'799));
  EXPECT_TRUE(request.expiredAt(1'000 + 604'800));
  // The send time counts by its whole second, rounded down.
  const PendingRequest later{.sentAt = timeFromSeconds(1'000) + std::chrono::milliseconds(500)};
  EXPECT_FALSE(later.expiredAt(1'000 + 604'799));
  EXPECT_TRUE(later.expiredAt(1'000 + 604'800));
  // One microsecond before the epoch rounds down to second -1, and -1 + 604,800 = 604,799.
  // Rounding towards zero would give second 0 and end the week one second later.
  const PendingRequest beforeEpoch{.sentAt = Time(std::chrono::microseconds(-1))};
  EXPECT_TRUE(beforeEpoch.expiredAt(604'799));
}

}  // namespace
}  // namespace velaro::app::models
