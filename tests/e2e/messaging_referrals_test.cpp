/*
 * Checks how one contact introduces another: by a card that carries an invite link, and by a
 * contact copy, in which an old account hands its friend list to a new one and refers that account
 * to the friends. In both cases the referral lets a friend request through to the receiver's list,
 * but the receiver still has to accept it. Requests are sent with request(), and handledSince()
 * then waits for the receiver, so that a test can also show that nothing was filed.
 */
#include <gtest/gtest.h>

#include "messaging_fixture.h"
#include "support/qt_await.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using messaging::TextSend;
using velaro::testing::await;

// Returns when the sender is done, which says nothing about the receiver yet. An empty token makes
// a request without an invite.
void request(DirectClient& from, const DirectClient& to, const QString& token = {}) {
  await(from.engine.requests.sendFriendRequest(from.account, {.h = to.sid(), .t = token},
                                               QStringLiteral("hi"), to.username, false));
}

// Until the receiver has handled every frame that reached it since count.
bool handledSince(const DirectClient& client, int count) {
  // The count has to be taken before the request is sent. An idle chain alone is not enough, as it
  // is also idle before the frame arrives.
  return waitFor([&] { return client.framesReceived > count && client.chainIdle(); });
}

class ContactCopyE2E : public MessagingE2E {
 protected:
  // The new account asks the old one with a contact-copy code; the code.
  QString startContactCopy(DirectClient& old, DirectClient& fresh) {
    const QString code = issueInvite(old);
    // Listing the code here as well is what makes the old account treat the request as a contact
    // copy and not as an ordinary invite.
    old.account->copyInvites.insertOrAssign(code, clock_.nowSeconds() + 3'600);
    models::ContactCopyJob job;
    job.from = old.sid();
    job.at = clock_.nowSeconds();
    // The job has to exist before the request goes out, so that the parts of the list find a place
    // to be collected in.
    fresh.account->copyIn = job;
    request(fresh, old, code);
    return code;
  }
};

TEST_F(MessagingE2E, ACardedFriendLearnsWhoWillContactThemAndTheirTokenOnlyAdmits) {
  auto& alice = newClient("alice");
  auto& bob = newClient("bob");
  auto& carol = newClient("carol");
  auto& dave = newClient("dave");
  for (auto* client : {&alice, &bob, &carol, &dave}) bringOnline(*client);
  befriend(alice, bob);
  befriend(alice, carol);

  const QString token = QStringLiteral("referraltoken01");
  const std::int64_t expires = clock_.nowSeconds() + 86'400;
  const QString link = QStringLiteral("im://add?v=1&h=%1&e=%2&t=%3").arg(carol.sid()).arg(expires).arg(token);
  // The text is empty, so the card is all that bob gets. Sending it also makes alice tell carol
  // about bob, which is what the checks below wait for.
  await(alice.engine.send.sendText(
      alice.account, alice.friendOf(bob.sid()),
      TextSend{.text = {}, .card = CardInfo{.sid = carol.sid(), .username = "carol", .invite = link}}));

  const auto& carolAccount = *carol.account;
  ASSERT_TRUE(waitFor([&] { return carolAccount.referrals.contains(bob.sid()); }));
  ASSERT_TRUE(carolAccount.referralInvites.find(token));
  // The token is filed twice: here with the person it was given to, and among the invites with the
  // end taken from the link.
  EXPECT_EQ(*carolAccount.referralInvites.find(token), bob.sid());
  ASSERT_TRUE(carolAccount.invites.find(token));
  EXPECT_EQ(models::unixSeconds(*carolAccount.invites.find(token)), expires);

  // The token was handed to bob: anyone else showing it is turned away.
  int seen = carol.framesReceived;
  // Dave shows a valid token, but it is bound to bob's SID, so his request must leave no trace.
  request(dave, carol, token);
  ASSERT_TRUE(handledSince(carol, seen));
  EXPECT_TRUE(carolAccount.requests.isEmpty());

  // Bob's request is filed, and waits for carol even though it carries a
  // token she holds.
  seen = carol.framesReceived;
  request(bob, carol, token);
  ASSERT_TRUE(handledSince(carol, seen));
  // Gives an automatic acceptance the chance to happen, so that its absence below means something.
  settle();
  ASSERT_EQ(carolAccount.requests.size(), 1);
  EXPECT_EQ(carolAccount.requests.first().sid, bob.sid());
  EXPECT_FALSE(carol.friendOf(bob.sid()));
  EXPECT_TRUE(bob.account->pending.find(carol.sid()));
}

TEST_F(ContactCopyE2E, AContactCopyRefersTheNewAccountToEveryFriendAndDeliversTheList) {
  auto& alice = newClient("alice");
  auto& bob = newClient("bob");
  auto& carol = newClient("carol");
  auto& newAlice = newClient("alice-new");
  for (auto* client : {&alice, &bob, &carol, &newAlice}) bringOnline(*client);
  befriend(alice, bob);
  befriend(alice, carol);

  const QString code = startContactCopy(alice, newAlice);

  ASSERT_TRUE(waitFor([&] { return newAlice.state.contactCopies == 1; }));
  const auto& copied = newAlice.account->copyIn;
  ASSERT_TRUE(copied->listComplete());
  // Alice now has three friends, but the new account itself is not in its own list. The order is
  // that in which she befriended them.
  ASSERT_EQ(copied->c.size(), 2);
  EXPECT_EQ(copied->c[0].s, bob.sid());
  EXPECT_EQ(copied->c[0].u, "bob");
  EXPECT_EQ(copied->c[1].s, carol.sid());
  EXPECT_EQ(copied->name, "alice");
  EXPECT_TRUE(newAlice.friendOf(alice.sid()));
  // The code is used up by the copy, so it cannot start a second one.
  EXPECT_FALSE(alice.account->copyInvites.contains(code));
  ASSERT_TRUE(waitFor([&] {
    return bob.account->referrals.contains(newAlice.sid()) &&
           carol.account->referrals.contains(newAlice.sid());
  }));

  // The referral admits the new account's request without an invite, but
  // the friend still decides.
  const int seen = bob.framesReceived;
  // No token this time: the referral alone has to get the request past bob.
  request(newAlice, bob);
  ASSERT_TRUE(handledSince(bob, seen));
  settle();
  ASSERT_EQ(bob.account->requests.size(), 1);
  EXPECT_EQ(bob.account->requests.first().sid, newAlice.sid());
  EXPECT_FALSE(bob.friendOf(newAlice.sid()));
}

// Contacts counts the friends to be copied, without the blocked one that the test adds on top.
struct CopySize {
  const char* name;
  int contacts;
  std::int64_t parts;
};

class ContactCopySizeE2E : public ContactCopyE2E, public ::testing::WithParamInterface<CopySize> {};

// An empty list still takes one part, so that the new account learns it is complete. 150 contacts
// fit in one part, and 151 need two: 150 and 1.
TEST_P(ContactCopySizeE2E, TheListGoesInPartsOfAHundredAndFifty) {
  auto& alice = newClient("alice");
  auto& newAlice = newClient("alice-new");
  bringOnline(alice);
  bringOnline(newAlice);
  // Friends only listed here: their referrals fail and the copy goes on.
  for (int i = 0; i < GetParam().contacts; ++i) {
    auto contact = std::make_shared<models::Friend>(QStringLiteral("F-%1").arg(i));
    contact->username = QStringLiteral("friend%1").arg(i);
    alice.account->friends.append(contact);
  }
  // Left out before the list is split: with 150 contacts, counting this one would make 151 and a
  // second part.
  auto blocked = std::make_shared<models::Friend>(QStringLiteral("F-blocked"));
  alice.account->friends.append(blocked);
  alice.account->blocked.insertOrAssign(blocked->sid, QStringLiteral("blocked"));

  startContactCopy(alice, newAlice);

  ASSERT_TRUE(waitFor([&] { return newAlice.state.contactCopies == 1; }));
  EXPECT_EQ(newAlice.account->copyIn->parts, GetParam().parts);
  EXPECT_EQ(newAlice.account->copyIn->c.size(), GetParam().contacts);
  EXPECT_TRUE(std::ranges::none_of(newAlice.account->copyIn->c,
                                   [](const auto& entry) { return entry.s == "F-blocked"; }));
  // The copy still waits for the relay's answer to its last part; it ends
  // before the client goes, which would leave it waiting for good.
  EXPECT_TRUE(waitFor([&] { return alice.http.exchangesUnderWay() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ContactCopySizeE2E,
                         ::testing::Values(CopySize{"None", 0, 1}, CopySize{"OneFullPart", 150, 1},
                                           CopySize{"OneMore", 151, 2}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace velaro::app::testing
