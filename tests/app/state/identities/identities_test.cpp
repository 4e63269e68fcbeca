/*
 * Exercises how the application state adds, finds, selects, edits, closes and deletes identities
 * and the accounts under them. The tests act through state() and then look at what is left: the
 * models, the secret store, the files on disk or the relay requests that were recorded. Pointers
 * to a model stay with the test after a deletion, which is how it can see that keys in memory were
 * wiped. Work that waits on the silent relay goes through awaitAdvancing(), which moves the
 * virtual clock until the request times out; plain await() is for work that ends without an
 * answer.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "bindings/account.h"
#include "identity_fixture.h"
#include "models/base64url.h"
#include "runtime/errors.h"
#include "secret_store/secret_entries.h"
#include "services/messaging/messenger.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class IdentitiesTest : public IdentityStateTest {
 protected:
  // The phrase is generated anew for each test, so an identity made from it has no fixed id; a
  // test that needs the id takes it from the identity or derives it from the words.
  IdentitiesTest() : words(generateMnemonic()) {}

  // Gives the names of the stored entries and drops the values. Comparing with an exact list
  // catches an entry that should have gone as well as one that should not have been written.
  QStringList secretKeys() {
    QStringList keys;
    for (const auto& [key, value] : await(secrets_.readAll())) keys.append(key);
    return keys;
  }
  // The sub-account keys the identity's seed gives for the username and password.
  SubAccountKeys derived(const QString& identityId, const QString& username, const QString& password) {
    // The same seed, username and password give the same SID and uid, so a test can build
    // beforehand the account that addSubAccount() should recognise.
    return await(deriveSubAccount(
        {.master_seed = SecretBytes::copyOf(seedOf(identityId)), .username = username, .password = password}));
  }

  QList<QString> words;
};

TEST_F(IdentitiesTest, AddingAnIdentityKeepsItsSeedAndOptionallyItsWords) {
  // A new identity keeps its note exactly as given, outer spaces included; adding the same words
  // again below trims "  work " to "work".
  const MasterPtr identity = await(state().addMaster(words, QStringLiteral(" home "), true));
  EXPECT_EQ(state().masters(), QList<MasterPtr>{identity});
  EXPECT_EQ(state().master(), identity);
  // The new identity is selected, but it has no accounts yet, so there is no current one.
  EXPECT_FALSE(state().current());
  EXPECT_EQ(identity->note, " home ");
  EXPECT_EQ(identity->localKey.size(), 32u);
  EXPECT_EQ(await(state().readMnemonic(identity)), std::optional(words));
  const SecretBytes seed = await(state().readSeed(identity));
  EXPECT_EQ(seed.size(), 64u);

  // The same words again: the identity that is there, with the new note, and nothing written.
  await(secrets_.remove(mnemonicEntry(identity->id)));
  EXPECT_EQ(await(state().addMaster(words, QStringLiteral("  work "), true)), identity);
  EXPECT_EQ(state().masters().size(), 1);
  EXPECT_EQ(identity->note, "work");
  // The words entry was removed before the second add, so it would show up here if the add had
  // stored the words again, which its last argument still allows.
  EXPECT_EQ(secretKeys(), QStringList{masterKeyEntry(identity->id)});
  EXPECT_EQ(await(state().readMnemonic(identity)), std::nullopt);

  // It is there after a restart, from its seed.
  await(state().flush());
  settle();
  restart();
  ASSERT_EQ(state().masters().size(), 1);
  // The comparison is by id because the pointer held here belongs to the state from before the
  // restart.
  EXPECT_EQ(state().masters().front()->id, identity->id);
}

TEST_F(IdentitiesTest, DataTheWordsCannotOpenMovesAsideIntactAndTheIdentityStartsAnew) {
  const MasterPtr fine = addIdentity(QStringLiteral("fine"));
  const AccountPtr account = addAccount(*fine, QStringLiteral("u-fine"));
  await(state().flush());
  // The id is derived here because the adds below throw and so return no identity to ask.
  const QString brokenId = await(deriveMasterAccount({.words = words})).id;
  spoilDatabaseOf(words);
  const QString spoiled = store_->identityDir(brokenId) + QStringLiteral("/state.db");
  // Read before any attempt, so that the file moved aside at the end can be compared with it byte
  // for byte.
  const QByteArray spoiledBytes = [&] {
    QFile file(spoiled);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  // Selects the good identity, so that a failed add which took over the selection would be
  // noticed.
  state().setMaster(fine);

  // Where it cannot be moved aside, it stays where it is, is never saved
  // over, and the same words try again later.
  blockKeepingAside();
  // The first round meets an unknown identity, the second one that is already listed as not
  // loaded. Both must fail alike and leave one list entry and one load failure.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      await(state().addMaster(words, {}, true));
      FAIL() << "an identity without its database was added as usable";
    } catch (const StateError& failure) {
      EXPECT_EQ(failure.message(), "这个身份的本机数据打不开，暂时不能使用");
    }
    EXPECT_EQ(state().master(), fine);
    ASSERT_EQ(state().masters().size(), 2) << "listed once, however often it was tried";
    // The identity that failed is listed after the good one, so last() is the one without its
    // data.
    EXPECT_FALSE(state().isLoaded(*state().masters().last()));
    ASSERT_EQ(state().loadFailures().size(), 1);
    EXPECT_EQ(state().loadFailures().first().identityId, brokenId);
  }
  // Changes the good identity while the broken one is listed, then reads the stored state back:
  // one unopened database must not stop the saves of the others.
  account->note = QStringLiteral("saved");
  EXPECT_NO_THROW(await(state().flush()));
  EXPECT_EQ(storedState(QStringLiteral("fine"))["subs"][0]["note"], "saved") << "the others save on";

  // Tried again once the way is free, without a restart.
  unblockKeepingAside();
  const MasterPtr fresh = await(state().addMaster(words, QStringLiteral("new start"), true));
  EXPECT_TRUE(state().isLoaded(*fresh));
  // Still two: the entry that could not be loaded gives way to the usable one instead of staying
  // beside it.
  EXPECT_EQ(state().masters().size(), 2);
  // A successful add takes the selection, unlike the failed ones above.
  EXPECT_EQ(state().master(), fresh);
  EXPECT_TRUE(state().loadFailures().isEmpty());
  ASSERT_EQ(state().keptAside().size(), 1);
  const KeptAside kept = state().keptAside().first();
  EXPECT_EQ(kept.identityId, brokenId);
  QFile aside(kept.folder + QStringLiteral("/state.db"));
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << "moved, not deleted";
  EXPECT_EQ(aside.readAll(), spoiledBytes) << "and not changed";
  await(state().flush());
  EXPECT_EQ(storedState(brokenId)["note"], "new start") << "the new start saves in the old place";
}

TEST_F(IdentitiesTest, WordsThatAreNoPhraseStoreNothing) {
  QList<QString> wrong = words;
  // Changes one word of a valid phrase, so the count is still right and only the content is wrong.
  // The phrase has to be refused before the identity is listed or a secret is written.
  wrong[3] = QStringLiteral("notaword");
  EXPECT_EQ(thrownClass([&] { await(state().addMaster(wrong, {}, true)); }), "CoreException");
  EXPECT_TRUE(state().masters().isEmpty());
  EXPECT_TRUE(secretKeys().isEmpty());
}

TEST_F(IdentitiesTest, AnIdentityWithoutItsSeedSaysSo) {
  const MasterPtr identity = addIdentity("m1");
  // Only the stored entry goes; the identity stays loaded. readSeed() therefore has to fail from
  // the secret store, not from a missing identity.
  await(secrets_.remove(masterKeyEntry("m1")));
  try {
    await(state().readSeed(identity));
    FAIL() << "read a seed that is not there";
  } catch (const StateError& failure) {
    EXPECT_EQ(failure.message(), "本机没有这个身份的种子，请重新导入助记词");
  }
}

TEST_F(IdentitiesTest, TheSameUsernameAndPasswordFindTheAccountThatIsThere) {
  const MasterPtr identity = addIdentity("m1");
  const auto keys = derived("m1", "alice", "pw");
  // Built from the derived keys without the ik_seed, so the check further down can tell that
  // finding the account did not put the seed into it.
  auto open = std::make_shared<models::SubAccount>(
      SubAccountKeys{.sid = keys.sid, .uid = keys.uid, .username = keys.username, .ik_pub = keys.ik_pub}, *identity);
  identity->subs.append(open);
  // With device keys the account counts as registered, so finding it needs no request to the
  // relay.
  giveDeviceKeys(*open);

  const AppState::AddSubResult found = await(state().addSubAccount(identity, {}, "alice", "pw"));
  EXPECT_EQ(found.account, open);
  EXPECT_TRUE(found.existed);
  EXPECT_FALSE(found.reopened);
  EXPECT_FALSE(found.sameSid);
  EXPECT_EQ(requestsTo(keys.sid), 0);
  EXPECT_EQ(state().current(), open);
  EXPECT_EQ(identity->subs.size(), 1);
  EXPECT_TRUE(open->keys.ik_seed.isEmpty());

  state().closeAccount(open);
  EXPECT_TRUE(open->closed);
  EXPECT_FALSE(state().current());
  // Plain await() is enough although a request goes out: reopening does not wait for the relay to
  // answer.
  const AppState::AddSubResult reopened = await(state().addSubAccount(identity, {}, "alice", "pw"));
  EXPECT_TRUE(reopened.existed);
  EXPECT_TRUE(reopened.reopened);
  EXPECT_FALSE(open->closed);
  EXPECT_EQ(state().current(), open);
  EXPECT_GT(requestsTo(keys.sid), 0) << "the reopened account is resumed on the relay";
}

TEST_F(IdentitiesTest, ANewAccountIsAddedOnlyOnceTheRelayRegisteredIt) {
  const MasterPtr identity = addIdentity("m1");

  // Off line the add fails before it sends anything, hence the empty request list; the time-out
  // case below gives the same exception but leaves a request behind.
  online_ = false;
  EXPECT_EQ(thrownClass([&] { awaitAdvancing(state().addSubAccount(identity, {}, "bob", "")); }),
            "NoNetworkException");
  EXPECT_TRUE(http_.requests.empty());

  // A relay that never answers: the time-out counts as no network.
  online_ = true;
  EXPECT_EQ(thrownClass([&] { awaitAdvancing(state().addSubAccount(identity, {}, "bob", "")); }),
            "NoNetworkException");
  EXPECT_FALSE(http_.requests.empty());
  EXPECT_TRUE(identity->subs.isEmpty());
  EXPECT_FALSE(state().current());

  // A closed account whose SID never got device keys keeps its closed mark when registering fails.
  const auto keys = derived("m1", "carol", "");
  auto closed = std::make_shared<models::SubAccount>(
      SubAccountKeys{.sid = keys.sid, .uid = keys.uid, .username = keys.username, .ik_pub = keys.ik_pub}, *identity);
  // Unlike the account with device keys in the test above, this one must register before it can
  // reopen. The closed mark may go only after that succeeds, or a failed attempt would leave an
  // open account the relay does not know.
  closed->closed = true;
  identity->subs.append(closed);
  EXPECT_EQ(thrownClass([&] { awaitAdvancing(state().addSubAccount(identity, {}, "carol", "")); }),
            "NoNetworkException");
  EXPECT_TRUE(closed->closed);
}

TEST_F(IdentitiesTest, ANicknameThatNormalisesToTheSameChangesNothing) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  addFriend(*account, "f1");
  // The demo friend and the one that is not connected are there to be left out: a changed profile
  // is queued for "f1" alone.
  addFriend(*account, "f2")->demo = true;
  addFriend(*account, "f3")->connected = false;

  // The tab becomes a single space and the outer white space goes, so "  Ann\tLee \n" is stored as
  // "Ann Lee".
  state().setSubNickname(account, QStringLiteral("  Ann\tLee \n"));
  EXPECT_EQ(account->nickname, "Ann Lee");
  EXPECT_EQ(QList(account->profileUnsent.begin(), account->profileUnsent.end()), QList<QString>{"f1"});

  // Emptied by hand, so that whatever is queued afterwards comes from the next call.
  account->profileUnsent = {};
  state().setSubNickname(account, QStringLiteral("Ann Lee  "));
  EXPECT_TRUE(account->profileUnsent.isEmpty());

  // An avatar change always sends the profile, even when it is the same.
  state().setSubAvatar(account, account->avatar);
  EXPECT_FALSE(account->profileUnsent.isEmpty());

  const QByteArray image = QByteArray::fromHex("ffd8ffe0") + QByteArray(100, 'x');
  // An image and a preset exclude each other. With image bytes the preset name is dropped and a
  // version of 32 characters is set; the preset alone, further down, clears both image and
  // version.
  state().setSubAvatar(account, "preset-3", image);
  EXPECT_EQ(account->avatar, "");
  EXPECT_EQ(account->avatarImage(), std::optional(image));
  EXPECT_EQ(account->avatarVer().size(), 32);
  state().setSubAvatar(account, "preset-3");
  EXPECT_EQ(account->avatar, "preset-3");
  EXPECT_FALSE(account->avatarImage());
  EXPECT_EQ(account->avatarVer(), "");
}

TEST_F(IdentitiesTest, DeletingTheLastAccountOfASidDropsItsStateAndWipesFriendsKeysLater) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr first = addAccount(*identity, "u1");
  const AccountPtr second = addAccount(*identity, "u2");
  // Gives both accounts one SID, so that deleting the second must leave the SID in use and
  // deleting the first must release it.
  second->keys.sid = first->sid();
  giveDeviceKeys(*first);
  const FriendPtr contact = addFriend(*second, "f1");
  // The key's bytes are fillers; only whether the key is still there matters below.
  contact->myFk = FkKeys{.seed = SecretBytes::copyOf(QByteArray(32, 1)), .pub = QByteArray(32, 2)};
  state().switchTo(second);
  EXPECT_EQ(state().master(), identity);

  state().deleteAccount(second);
  EXPECT_EQ(identity->subs, QList<AccountPtr>{first});
  EXPECT_FALSE(state().current());
  // The friend leaves the list at once, but the test's own pointer keeps the object alive, so the
  // later wipe of its key can be watched.
  EXPECT_TRUE(second->friends.isEmpty());
  EXPECT_TRUE(identity->sids.contains(first->sid())) << "the other account still uses the SID";
  EXPECT_TRUE(state().isLocalAccount(first->sid()));
  // Stops one millisecond short of the delay and then takes the last one, which pins the wipe to
  // exactly keyWipeDelayMs.
  clock_.advance(AppState::keyWipeDelayMs - 1);
  EXPECT_TRUE(contact->myFk);
  clock_.advance(1);
  EXPECT_FALSE(contact->myFk);

  state().deleteAccount(first);
  EXPECT_FALSE(identity->sids.contains(first->sid()));
  EXPECT_FALSE(state().isLocalAccount(first->sid()));
}

TEST_F(IdentitiesTest, DeletingAnIdentityRemovesItsSecretsAndFolder) {
  const MasterPtr identity = addIdentity("m1");
  // Puts a words entry beside the seed, so that the empty key list after the deletion covers both
  // kinds of secret.
  await(secrets_.write(mnemonicEntry("m1"), SecretBytes::copyOf("words")));
  const AccountPtr account = addAccount(*identity, "u1");
  giveDeviceKeys(*account);
  state().switchTo(account);
  await(state().flush());
  settle();
  // Without this check, the missing folder at the end would prove nothing.
  ASSERT_TRUE(QDir(store_->identityDir("m1")).exists());

  await(state().deleteMaster(identity));
  EXPECT_TRUE(state().masters().isEmpty());
  EXPECT_FALSE(state().master());
  EXPECT_FALSE(state().current());
  EXPECT_TRUE(secretKeys().isEmpty());
  EXPECT_FALSE(QDir(store_->identityDir("m1")).exists());
  // The test still holds the identity, so its local key and SIDs must be cleared in the object
  // itself and not just disappear with it.
  EXPECT_TRUE(identity->localKey.isEmpty());
  EXPECT_TRUE(identity->sids.isEmpty());
  restart();
  EXPECT_TRUE(state().masters().isEmpty());
}

TEST_F(IdentitiesTest, TheOnlineFormsReleasePushFirstAndChangeNothingWhenThatFails) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  QList<QList<AccountPtr>> released;
  // Stands in for the push service and records the accounts of each call, which shows how often
  // the state asked and for which accounts.
  state().setPushRelease([&](QList<AccountPtr> accounts) -> QCoro::Task<void> {
    released.append(accounts);
    co_return;
  });

  // Without an identity nothing is released and the selection is still cleared.
  await(state().exitMasterOnline());
  EXPECT_TRUE(released.isEmpty());

  state().switchTo(account);
  await(state().exitMasterOnline());
  EXPECT_EQ(released, QList<QList<AccountPtr>>{{account}});
  EXPECT_FALSE(state().master());

  state().setPushRelease([](QList<AccountPtr>) -> QCoro::Task<void> {
    // The co_return after the throw is never reached but makes the lambda a coroutine. The
    // exception is therefore kept in the task and appears when the task is awaited, not when the
    // hook is called.
    throw StateError(QStringLiteral("push gone"));
    co_return;
  });
  // The hook's StateError reaches the caller as NoNetworkException, and the account stays open
  // because closing comes after the release.
  EXPECT_EQ(thrownClass([&] { await(state().closeAccountOnline(account)); }), "NoNetworkException");
  EXPECT_FALSE(account->closed);
  online_ = false;
  // With no hook set, being off line must by itself be enough to refuse the deletion.
  state().setPushRelease(nullptr);
  EXPECT_EQ(thrownClass([&] { await(state().deleteAccountOnline(account)); }), "NoNetworkException");
  EXPECT_EQ(identity->subs, QList<AccountPtr>{account});
}

TEST_F(IdentitiesTest, EnteringAnIdentitySelectsItsFirstOpenAccount) {
  const MasterPtr identity = addIdentity("m1");
  // The first account is closed, so entering the identity has to pass over it and select "u2".
  addAccount(*identity, "u1")->closed = true;
  const AccountPtr open = addAccount(*identity, "u2");
  state().enterMaster(identity);
  EXPECT_EQ(state().master(), identity);
  EXPECT_EQ(state().current(), open);
  state().exitMaster();
  EXPECT_FALSE(state().master());
  EXPECT_FALSE(state().current());

  // Not expected on line, so not shown as cut off: no device keys.
  EXPECT_FALSE(state().relayDisconnected(*open));
  // Device keys make the account one that should be on line. It has no connection here, so it now
  // shows as cut off, until it is marked as in use elsewhere.
  giveDeviceKeys(*open);
  state().enterMaster(identity);
  EXPECT_TRUE(state().relayDisconnected(*open));
  open->markInUseElsewhere();
  EXPECT_FALSE(state().relayDisconnected(*open));
}

TEST_F(IdentitiesTest, IdentitySwitchesChangeOnlyWhatIsGiven) {
  const MasterPtr identity = addIdentity("m1");
  // Names only two of the switches. The others keep their values: messageSound stays true and
  // otherAccountSound stays false.
  state().setMasterNotify(*identity, {.sentSound = false, .callRingtone = false});
  EXPECT_TRUE(identity->messageSound);
  EXPECT_FALSE(identity->sentSound);
  EXPECT_FALSE(identity->callRingtone);
  EXPECT_FALSE(identity->otherAccountSound);
  state().setMasterNote(*identity, QStringLiteral("  note  "));
  EXPECT_EQ(identity->note, "note");
  state().setAutoAcceptFriends(*identity, true);
  EXPECT_TRUE(identity->autoAcceptFriends);
}

}  // namespace
}  // namespace velaro::app::testing
