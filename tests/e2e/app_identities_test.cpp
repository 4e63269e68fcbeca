/*
 * Drives whole application states, each held in a Side, through adding identities and
 * sub-accounts, making friends by invite link and copying contacts by code. registeredAccount
 * hands a test a connected account, and friendOf and onlyAccount find contacts and accounts again
 * once a restart has replaced the loaded objects. The tests await calls on their own side and poll
 * with waitFor for what has to arrive through the relay. A state is flushed before it is
 * restarted, so the checks afterwards read what the store kept.
 */
#include <gtest/gtest.h>

#include "app_state_e2e.h"
#include "bindings/account.h"
#include "invites/contact_copy_code.h"
#include "services/messaging/messenger.h"
#include "support/qt_await.h"
#include "support/wait_for.h"

// Identities, sub-accounts and friendship by invite link between two
// application states over the real relay.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class AppIdentitiesE2E : public AppStateE2E {
 protected:
  // An identity made from fresh words with one registered sub-account.
  AccountPtr registeredAccount(Side& side, const QString& username) {
    const MasterPtr identity = await(side->addMaster(generateMnemonic(), side.name));
    const AppState::AddSubResult added = await(side->addSubAccount(identity, {}, username, {}));
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that returns one. A missed connection marks the test failed, yet the account still goes back
    // to the caller.
    EXPECT_TRUE(waitFor([&] { return side->messenger()->isConnected(identity->id); })) << side.name.toStdString();
    return added.account;
  }

  static FriendPtr friendOf(const models::SubAccount& account, const QString& sid) {
    for (const FriendPtr& contact : account.friends) {
      if (contact->sid == sid) return contact;
    }
    return nullptr;
  }

  // Null unless there is exactly one identity with exactly one sub-account, so a lost or doubled
  // account stops the caller's ASSERT. The size checks come first and keep first() off an empty
  // list.
  static AccountPtr onlyAccount(const Side& side) {
    return side->masters().size() == 1 && side->masters().first()->subs.size() == 1 ? side->masters().first()->subs.first()
                                                                              : nullptr;
  }
};

TEST_F(AppIdentitiesE2E, SubAccountsOfOneIdentityRegisterOnceAndShareTheirSid) {
  Side& side = newSide("carol");
  const MasterPtr identity = await(side->addMaster(generateMnemonic(), "phone"));
  EXPECT_EQ(side->master(), identity);
  EXPECT_FALSE(side->current());

  const AppState::AddSubResult first = await(side->addSubAccount(identity, "work", "carol", ""));
  EXPECT_FALSE(first.existed);
  EXPECT_FALSE(first.sameSid);
  ASSERT_TRUE(first.account->device());
  EXPECT_TRUE(first.account->keys.ik_seed.isEmpty());
  EXPECT_EQ(side->current(), first.account);
  ASSERT_TRUE(waitFor([&] { return side->messenger()->isConnected(identity->id); }));

  // Same name and same empty secret lead back to the first account. The empty note does not wipe
  // the stored one: after the restart it still reads "work".
  const AppState::AddSubResult again = await(side->addSubAccount(identity, {}, "carol", ""));
  EXPECT_EQ(again.account, first.account);
  EXPECT_TRUE(again.existed);
  EXPECT_FALSE(again.reopened);

  // A different secret under the same name makes a separate account: the uid differs, while the
  // SID and the device key are those of the first.
  const AppState::AddSubResult secret = await(side->addSubAccount(identity, "private", "carol", "hunter22"));
  EXPECT_FALSE(secret.existed);
  EXPECT_TRUE(secret.sameSid);
  EXPECT_NE(secret.account->keys.uid, first.account->keys.uid);
  EXPECT_EQ(secret.account->sid(), first.account->sid());
  ASSERT_TRUE(secret.account->device());
  EXPECT_EQ(secret.account->device()->dk_pub, first.account->device()->dk_pub);
  EXPECT_EQ(side->current(), first.account) << "a further account does not take over the selection";

  // The account closed here is checked through the old pointer, so reopening has to revive that
  // object; a new one would leave closed set on it.
  side->closeAccount(secret.account);
  const AppState::AddSubResult reopened = await(side->addSubAccount(identity, {}, "carol", "hunter22"));
  EXPECT_TRUE(reopened.existed);
  EXPECT_TRUE(reopened.reopened);
  EXPECT_FALSE(secret.account->closed);

  await(side->flush());
  restart(side);
  ASSERT_EQ(side->masters().size(), 1);
  const MasterPtr loaded = side->masters().first();
  EXPECT_EQ(loaded->id, identity->id);
  // Four addSubAccount calls leave two accounts, as the repeat and the reopening add none, and
  // they load in the order they were added.
  ASSERT_EQ(loaded->subs.size(), 2);
  EXPECT_EQ(loaded->subs[0]->note, "work");
  EXPECT_EQ(loaded->subs[1]->note, "private");
  EXPECT_TRUE(waitFor([&] { return side->messenger()->isConnected(loaded->id); }));
}

TEST_F(AppIdentitiesE2E, AnInviteLinkMakesFriendsOnBothSidesAndTheyStayAfterARestart) {
  Side& aliceSide = newSide("alice");
  Side& bobSide = newSide("bob");
  const AccountPtr alice = registeredAccount(aliceSide, "alice");
  const AccountPtr bob = registeredAccount(bobSide, "bob");
  // Has to come before createInvite, as the link is expected to carry the nickname.
  aliceSide->setSubNickname(alice, "Alice A.");

  // Alice's link travels as text; Bob reads it and checks its signature.
  const QString text = aliceSide->createInvite(alice, std::chrono::hours(24)).toUri();
  const auto link = invites::InviteLink::tryParse(text);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->n, "Alice A.");
  const std::optional<QString> confirmed = await(bobSide->verifyInvite(*link));
  EXPECT_EQ(confirmed, std::optional<QString>("alice"));

  // The signature check decides Bob's view only: has_value() becomes the verified mark on his
  // contact for Alice. Alice gets no such proof from a request, so her contact for Bob stays
  // unverified.
  await(bobSide->sendFriendRequest(bob, *link, "hello", confirmed, confirmed.has_value()));
  ASSERT_TRUE(waitFor([&] { return !alice->requests.isEmpty(); }));
  EXPECT_EQ(alice->requests.first().sid, bob->sid());
  EXPECT_EQ(alice->requests.first().greeting, "hello");

  const FriendPtr bobAtAlice = await(aliceSide->acceptRequest(alice, alice->requests.first()));
  EXPECT_EQ(bobAtAlice->sid, bob->sid());
  EXPECT_TRUE(alice->requests.isEmpty());
  EXPECT_FALSE(aliceSide->lastError());
  // bobAtAlice exists once acceptRequest returns; Bob's contact, its key and the books on both
  // sides come in later, and the checks after the restart need them.
  ASSERT_TRUE(waitFor([&] {
    const FriendPtr aliceAtBob = friendOf(*bob, alice->sid());
    return aliceAtBob && aliceAtBob->peerFkPub && !aliceAtBob->peerBooks.isEmpty() && !bobAtAlice->peerBooks.isEmpty();
  }));
  const FriendPtr aliceAtBob = friendOf(*bob, alice->sid());
  EXPECT_TRUE(aliceAtBob->verified);
  EXPECT_FALSE(bobAtAlice->verified);
  EXPECT_TRUE(bob->pending.isEmpty());

  // Answers to what the friendship set off (keybooks, profiles) have gone out.
  ASSERT_TRUE(waitFor([&] { return aliceSide->messenger()->framesIdle() && bobSide->messenger()->framesIdle(); }));
  await(aliceSide->flush());
  await(bobSide->flush());
  restart(bobSide);
  const AccountPtr bobAgain = onlyAccount(bobSide);
  ASSERT_TRUE(bobAgain);
  const FriendPtr found = friendOf(*bobAgain, alice->sid());
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->connected);
  EXPECT_TRUE(found->verified);
  EXPECT_EQ(found->peerFkPub, aliceAtBob->peerFkPub);
  EXPECT_FALSE(found->peerBooks.isEmpty());

  restart(aliceSide);
  const AccountPtr aliceAgain = onlyAccount(aliceSide);
  ASSERT_TRUE(aliceAgain) << aliceSide->masters().size() << " identities, load failures "
                          << aliceSide->loadFailures().size();
  ASSERT_TRUE(friendOf(*aliceAgain, bob->sid()));
  EXPECT_TRUE(aliceAgain->invites.contains(link->t));
}

TEST_F(AppIdentitiesE2E, AContactCopyVouchesForItsSourceOnlyWhenTheCodesSignatureHolds) {
  Side& sourceSide = newSide("erin");
  Side& honestSide = newSide("frank");
  Side& misledSide = newSide("grace");
  const AccountPtr source = registeredAccount(sourceSide, "erin");
  const AccountPtr honest = registeredAccount(honestSide, "frank");
  const AccountPtr misled = registeredAccount(misledSide, "grace");

  const QString code = sourceSide->createContactCopyCode(source);
  EXPECT_TRUE(sourceSide->contactCopyPending(*source, code));
  const auto link = invites::parseContactCopyCode(code);
  ASSERT_TRUE(link);
  // A copy, so that link itself stays as signed for Frank while Grace's version gets another name.
  invites::InviteLink renamed = *link;
  renamed.u = QStringLiteral("someone-else");

  await(honestSide->startContactCopy(honest, *link, {}));
  ASSERT_TRUE(honest->copyIn);
  EXPECT_EQ(honest->copyIn->from, source->sid());
  EXPECT_EQ(honest->copyIn->name, "erin");
  ASSERT_TRUE(waitFor([&] { return friendOf(*honest, source->sid()) != nullptr; }));
  EXPECT_TRUE(friendOf(*honest, source->sid())->verified);
  EXPECT_FALSE(sourceSide->contactCopyPending(*source, code)) << "the code is used up";

  // The same token under a name its signature does not cover.
  const QString second = sourceSide->createContactCopyCode(source);
  // The first code is used up, so t comes from a second one; the other fields of renamed remain
  // those of the first.
  renamed.t = invites::parseContactCopyCode(second)->t;
  await(misledSide->startContactCopy(misled, renamed, {}));
  ASSERT_TRUE(waitFor([&] { return friendOf(*misled, source->sid()) != nullptr; }));
  // A signature that fails costs only the verified mark; the contact is still made.
  EXPECT_FALSE(friendOf(*misled, source->sid())->verified);

  // The source has no other contacts: each copy ends with nothing to send.
  ASSERT_TRUE(waitFor([&] { return honest->copyIn->done && misled->copyIn && misled->copyIn->done; }));
  EXPECT_EQ(honest->copyIn->sent, 0);
}

}  // namespace
}  // namespace velaro::app::testing
