/*
 * Covers invite links, contact copy codes and the copying of contacts that such a code starts. An
 * invite or code puts a token with its expiry into the account, and the tests follow that token
 * until it is saved, used or expired on the virtual clock. A copy job lives in account->copyIn:
 * starting a copy sets it, and runContactCopy() walks its list from the position kept in it, so a
 * run that was cut short can go on later. The relay stays silent unless a reply is scripted, hence
 * the many calls to awaitAdvancing().
 */
#include <gtest/gtest.h>

#include "bindings/account.h"
#include "bindings/messaging.h"
#include "identity_fixture.h"
#include "invites/contact_copy_code.h"
#include "runtime/errors.h"
#include "state/my_card.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class InvitesTest : public IdentityStateTest {
 protected:
  InvitesTest() : identity(addIdentity("m1")), account(addAccount(*identity, "u1")) {}

  // Taken from the virtual clock, so that expiry times built in a test agree with the time the
  // tests advance.
  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }

  // Must stay declared before the account: members are initialised in this order, and the account
  // is made from the identity.
  MasterPtr identity;
  AccountPtr account;
};

TEST_F(InvitesTest, AnInviteIsSignedOnceTheAccountIsOnTheRelay) {
  // Without device keys there is nothing to sign with, so the link carries the SID, token and
  // expiry but no username, nickname or signature.
  const invites::InviteLink unregistered = state().createInvite(account, std::chrono::hours(1));
  EXPECT_EQ(unregistered.h, account->sid());
  EXPECT_FALSE(unregistered.u);
  EXPECT_FALSE(unregistered.us);
  EXPECT_FALSE(unregistered.n);
  EXPECT_FALSE(unregistered.ns);
  EXPECT_LE(unregistered.t.size(), 11);
  EXPECT_EQ(models::unixSeconds(unregistered.e), clock_.nowSeconds() + 3'600);
  ASSERT_TRUE(account->invites.find(unregistered.t));
  EXPECT_EQ(*account->invites.find(unregistered.t), unregistered.e);

  giveDeviceKeys(*account);
  account->nickname = "Ann";
  const invites::InviteLink registered = state().createInvite(account, std::chrono::hours(1));
  EXPECT_NE(registered.t, unregistered.t);
  EXPECT_EQ(registered.u, account->username());
  EXPECT_EQ(registered.n, "Ann");
  ASSERT_TRUE(registered.us);
  // Checks the signature against the device's public key together with the SID, username, expiry
  // and token, so a link in which one of them differs from what was signed would throw.
  EXPECT_NO_THROW(verifyInvite({.dk_pub = account->device()->dk_pub,
                                .sid = account->sid(),
                                .uid = account->username(),
                                .expires = models::unixSeconds(registered.e),
                                .code = registered.t,
                                .sig = *registered.us}));

  const CardInfo card = myCard(state(), account);
  EXPECT_EQ(card.sid, account->sid());
  EXPECT_EQ(card.username, account->username());
  EXPECT_EQ(card.nickname, "Ann");
  const auto cardLink = invites::InviteLink::tryParse(card.invite);
  ASSERT_TRUE(cardLink);
  // The card makes its own invite, which lasts a day (86,400 s) instead of the hour asked for
  // above.
  EXPECT_EQ(models::unixSeconds(cardLink->e), clock_.nowSeconds() + 86'400);
  EXPECT_TRUE(account->invites.contains(cardLink->t));

  // The tokens are saved with the state.
  settle();
  restart();
  const AccountPtr loaded = state().masters().front()->subs.front();
  EXPECT_TRUE(loaded->invites.contains(registered.t));
  EXPECT_TRUE(loaded->invites.contains(cardLink->t));
}

TEST_F(InvitesTest, AContactCopyCodeIsPendingUntilUsedOrExpired) {
  const QString first = state().createContactCopyCode(account);
  const QString second = state().createContactCopyCode(account);
  EXPECT_TRUE(first.startsWith("ZVQ-COPY-1:im://add?v=1&h="));
  EXPECT_NE(first, second);
  EXPECT_TRUE(state().contactCopyPending(*account, first));
  EXPECT_TRUE(state().contactCopyPending(*account, QStringLiteral("  ") + second));
  // The prefix is right but the rest is no link, which counts as not pending and does not throw.
  EXPECT_FALSE(state().contactCopyPending(*account, "ZVQ-COPY-1:nonsense"));

  // The request that used it took its token away.
  account->copyInvites.remove(invites::parseContactCopyCode(first)->t);
  EXPECT_FALSE(state().contactCopyPending(*account, first));
  EXPECT_TRUE(state().contactCopyPending(*account, second));

  // A code lasts ten minutes. At 599 s it is still pending; one more second makes 600 s, and the
  // moment of expiry itself already counts as expired.
  clock_.advance(599'000);
  EXPECT_TRUE(state().contactCopyPending(*account, second));
  clock_.advance(1'000);
  EXPECT_FALSE(state().contactCopyPending(*account, second));
  state().createContactCopyCode(account);
  // Three codes were made: the first token was removed by hand, the second expired, and only the
  // third is left.
  EXPECT_EQ(account->copyInvites.size(), 1) << "the expired token went when the next code was made";
}

TEST_F(InvitesTest, StartingAContactCopyRefusesOurOwnAndExpiredCodes) {
  giveDeviceKeys(*account);
  // Each link has a single reason to be refused. This one is still in date, so only its SID can be
  // the cause.
  const invites::InviteLink own{.h = account->sid(), .e = now() + std::chrono::minutes(10), .t = "t"};
  const invites::InviteLink expired{.h = "S-other", .e = now() - std::chrono::seconds(1), .t = "t"};
  const invites::InviteLink valid{.h = "S-other", .e = now() + std::chrono::minutes(10), .t = "t", .u = "olduser"};
  const struct {
    const char* name;
    invites::InviteLink link;
    bool online;
    const char* message;
  } cases[] = {
      {"own", own, true, "不能复制给自己"},
      {"expired", expired, true, "二维码已过期"},
      {"offline", valid, false, "请先连接网络"},
  };
  for (const auto& c : cases) {
    online_ = c.online;
    try {
      awaitAdvancing(state().startContactCopy(account, c.link, {}));
      // Unlike FAIL(), this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.name;
    } catch (...) {
      // failureText() gives an empty text for an exception that is not the app's own, so an
      // unexpected one fails the comparison too.
      EXPECT_EQ(failureText(std::current_exception()), c.message) << c.name;
    }
    // The refusal comes before a job is set, so nothing is left for a later run to pick up.
    EXPECT_FALSE(account->copyIn) << c.name;
  }

  // A request that fails puts the earlier job back.
  online_ = true;
  account->copyIn = models::ContactCopyJob{.from = "S-earlier", .done = true};
  // Which failure it is does not matter here, only that the call did not succeed, since "none"
  // means nothing was thrown.
  EXPECT_NE(thrownClass([&] { awaitAdvancing(state().startContactCopy(account, valid, {})); }), "none");
  ASSERT_TRUE(account->copyIn);
  EXPECT_EQ(account->copyIn->from, "S-earlier");
}

TEST_F(InvitesTest, AContactCopyKeepsAtMostAHundredCharactersOfTheSourcesName) {
  giveDeviceKeys(*account);
  const invites::InviteLink link{.h = "S-other", .e = now() + std::chrono::minutes(10), .t = "t", .u = QString(500, 'n')};
  // Kept without awaiting it, because the job can be seen only while the request hangs; the
  // failure at the end puts the earlier state back.
  auto starting = state().startContactCopy(account, link, {});
  ASSERT_TRUE(runUntil([&] { return account->copyIn.has_value(); }));
  EXPECT_EQ(account->copyIn->name, QString(100, 'n'));
  // Ends the task before the test does, so that it does not outlive the objects it works on.
  EXPECT_NE(thrownClass([&] { awaitAdvancing(std::move(starting)); }), "none");
}

// Prepares a job with five contacts: the account itself, a friend, a blocked contact, a friend of
// another account with the same SID, and a new one. The first four are to be skipped, each for its
// own reason, and only the last leads to a request.
class ContactCopyRunTest : public InvitesTest {
 protected:
  ContactCopyRunTest() {
    giveDeviceKeys(*account);
    addFriend(*account, "S-source");
    addFriend(*account, "S-friend");
    account->blocked.insertOrAssign("S-blocked", "B");
    const AccountPtr sibling = addAccount(*identity, "u2");
    // Sharing the SID is what makes this account's friends count as known; its uid stays its own.
    sibling->keys.sid = account->sid();
    addFriend(*sibling, "S-sibling");
    models::ContactCopyJob job{.from = "S-source", .name = "Old", .parts = 1};
    // The job has one part, and part 0 is marked as received, so the list counts as complete.
    job.got.insert(0);
    for (const char* sid : {"S-self", "S-friend", "S-blocked", "S-sibling", "S-new"}) {
      job.c.append({.s = QString::fromLatin1(sid), .u = "user"});
    }
    // Replaces the placeholder, because the account's real SID is known only at run time.
    job.c[0].s = account->sid();
    account->copyIn = job;
  }
};

TEST_F(ContactCopyRunTest, SkipsKnownContactsAndStopsAtALostNetworkWithoutMovingOn) {
  awaitAdvancing(state().runContactCopy(account));
  ASSERT_TRUE(account->copyIn);
  // Positions 0 to 3 are skipped, which brings next to 4. The request for the new contact times
  // out, and next stays there.
  EXPECT_EQ(account->copyIn->skipped, 4);
  EXPECT_EQ(account->copyIn->sent, 0);
  EXPECT_EQ(account->copyIn->next, 4) << "the contact whose request timed out is tried again";
  EXPECT_FALSE(account->copyIn->done);
  // The running mark must go even when a run stops early, or the account could not start the next
  // one.
  EXPECT_TRUE(state().contactCopiesRunning().isEmpty());
  EXPECT_EQ(requestsTo("S-self") + requestsTo("S-friend") + requestsTo("S-blocked") + requestsTo("S-sibling"), 0);
  EXPECT_GT(requestsTo("S-new/bundle"), 0);

  // The next run goes on there; a refusal counts as failed and the run ends.
  http_.scripted.push_back({.status = 404, .body = R"({"error":"not_found"})"});
  awaitAdvancing(state().runContactCopy(account));
  EXPECT_TRUE(account->copyIn->done);
  EXPECT_EQ(account->copyIn->next, 5);
  EXPECT_EQ(account->copyIn->failed + account->copyIn->sent, 1);
}

TEST_F(ContactCopyRunTest, RunsOncePerAccountAndNotBeforeTheListIsComplete) {
  // Nothing received out of one part: the run must return without touching the list.
  account->copyIn->got = {};
  awaitAdvancing(state().runContactCopy(account));
  EXPECT_EQ(account->copyIn->next, 0);

  account->copyIn->got.insert(0);
  // The call runs up to its first wait before it returns, so the account is already marked as
  // running although nothing has been awaited.
  auto first = state().runContactCopy(account);
  EXPECT_TRUE(state().contactCopiesRunning().contains(account->keys.uid));
  auto second = state().runContactCopy(account);
  // Awaited before the first run, so that the account can be seen still marked by that run. Had
  // the second call started a run of its own, the contacts could be asked twice.
  awaitAdvancing(std::move(second));
  EXPECT_TRUE(state().contactCopiesRunning().contains(account->keys.uid)) << "the second call returned at once";
  awaitAdvancing(std::move(first));
  EXPECT_FALSE(state().contactCopiesRunning().contains(account->keys.uid));
}

// Needs no fixture, since the check is a static function and touches no state.
TEST(CheckMnemonic, GivesTheCoresReasonForWordsThatAreNoPhrase) {
  const QList<QString> words = generateMnemonic();
  EXPECT_EQ(invites::IdentityService::checkMnemonic(words), std::nullopt);
  // A single word is refused for its number: the message names the 24 words needed and the 1
  // given.
  EXPECT_EQ(invites::IdentityService::checkMnemonic({"abandon"}), std::optional<QString>("需要 24 个助记词，当前 1 个"));
}

}  // namespace
}  // namespace velaro::app::testing
