/*
 * Checks what a start makes of the secret store and the local store, from an empty store to
 * damaged databases. The tests build identities in a running state, write them with flush(), alter
 * keys, files or rows where the case needs it, then call restart() and look at the state that
 * comes up. The order matters: what was not flushed is not there to load, and models are looked up
 * again after a restart instead of through the earlier pointers. UnreadableState puts one scenario
 * through three kinds of damage and compares the stored data before and after a later save.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app_state_fixture.h"
#include "bindings/db.h"
#include "bindings/local_db.h"
#include "bindings/storage.h"
#include "models/message.h"
#include "services/messaging/messenger.h"
#include "store/file_name_hash.h"
#include "support/log_capture.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class LoadingTest : public AppStateTest {
 protected:
  // The number gives both the id and the time: 1 becomes an id ending in 000000000001, padded to
  // twelve digits, and the second 1'750'000'001. Different numbers therefore give different ids,
  // with times in the same order.
  static models::Message text(int n, const QString& body) {
    return models::Message(
        models::Message::Fields{.id = QString("01890000-0000-7000-8000-%1").arg(n, 12, 10, QChar('0')),
                                .at = models::timeFromSeconds(1'750'000'000 + n),
                                .text = body});
  }
  // Keeps the order of masters(), so comparing the result checks the order as well as the set.
  QStringList loadedIds() const {
    QStringList ids;
    for (const MasterPtr& identity : state_->masters()) ids << identity->id;
    return ids;
  }
  QString identityFile(const QString& id, const QString& name) const {
    return store_->identityDir(id) + "/" + name;
  }
  // The assertion leaves only this helper when the file cannot be opened; the calling test is
  // marked as failed but goes on.
  static void overwrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
  }
  // Gives an empty array when the file cannot be opened.
  static QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A conversation with one message in its log.
  ConversationPtr loggedConversation(const AccountPtr& account, const QString& sid, int n) {
    // The message has to be in the conversation before persist() is called, which is handed that
    // last element. Its text carries the sid, so a test can tell whose log was read.
    const ConversationPtr conversation = state().conversationWith(account, addFriend(*account, sid));
    conversation->messages().append(text(n, "text " + sid));
    await(state().persist(account, conversation, conversation->messages().last()));
    return conversation;
  }
};

TEST_F(LoadingTest, AnEmptySecretStoreLoadsNoIdentity) {
  EXPECT_TRUE(state().masters().isEmpty());
  EXPECT_FALSE(state().master());
  EXPECT_FALSE(state().current());
  EXPECT_TRUE(state().loadFailures().isEmpty());
}

TEST_F(LoadingTest, AnIdentityWithoutSavedStateLoadsEmptyAndOtherEntriesAreNoIdentities) {
  addMasterEntry("m1");
  // An entry under another prefix for the same id. It must not add a second identity to the list.
  await(secrets_.write("mnemonic/m1", SecretBytes::copyOf(QByteArray("words"))));
  restart();
  EXPECT_EQ(loadedIds(), QStringList{"m1"});
  EXPECT_TRUE(state().masters().first()->subs.isEmpty());
  EXPECT_TRUE(state().loadFailures().isEmpty());
  EXPECT_TRUE(state().isLoaded(*state().masters().first()));
}

TEST_F(LoadingTest, IdentitiesComeBackInSavedOrderAndTheActiveOneIsCurrent) {
  // The secret store lists a, b, c; they were saved as b, c, a.
  const MasterPtr a = addIdentity("a");
  const MasterPtr b = addIdentity("b");
  const MasterPtr c = addIdentity("c");
  const AccountPtr open = addAccount(*c, "u-open");
  addAccount(*c, "u-other");
  state().setIdentities({b, c, a});
  state().setMaster(c);
  state().setCurrent(open);
  await(state().flush());
  restart();
  EXPECT_EQ(loadedIds(), (QStringList{"b", "c", "a"}));
  ASSERT_TRUE(state().master());
  EXPECT_EQ(state().master()->id, "c");
  ASSERT_TRUE(state().current());
  EXPECT_EQ(state().current()->keys.uid, "u-open");
  // Those that are not current are off line.
  EXPECT_TRUE(state().messenger()->isOffline("a"));
  EXPECT_TRUE(state().messenger()->isOffline("b"));
  EXPECT_FALSE(state().messenger()->isOffline("c"));
}

TEST_F(LoadingTest, IdentitiesWithoutASavedPositionKeepTheSecretStoresOrder) {
  for (const QString id : {"x", "y", "z"}) addIdentity(id);
  // The state lets go of the identities first, so that its own saves do not write over the rows
  // stored below without a position.
  state_->setIdentities({});
  for (const QString id : {"x", "y", "z"}) {
    await(store_->saveState(id, models::Json{{"id", id.toStdString()}}, {}));
  }
  // Only x gets a position, and it is expected last: y and z have none and come before it, in the
  // order the secret store lists them.
  await(store_->saveState("x", models::Json{{"id", "x"}, {"order", 1}}, {}));
  restart();
  EXPECT_EQ(loadedIds(), (QStringList{"y", "z", "x"}));
}

TEST_F(LoadingTest, ASavedCurrentThatIsClosedLeavesNoCurrentAccount) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  state().setMaster(identity);
  state().setCurrent(account);
  await(state().flush());
  // The first flush stored the account as current while it was open. Closing it only now, and
  // saving again, gives the start an account that was current and is closed.
  account->closed = true;
  await(state().flush());
  restart();
  EXPECT_EQ(state().master()->id, "m1");
  EXPECT_FALSE(state().current());
}

TEST_F(LoadingTest, ALogSealedWithThePreviousKeyLoadsAndIsRewrittenUnderTheNewOne) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr conversation = loggedConversation(account, "S-bob", 1);
  // The log was sealed with the old key, which has to move to prevHk before hk is replaced. The
  // flush then stores both keys, while the log itself is still under the old one.
  conversation->prevHk = std::move(conversation->hk);
  conversation->hk = SecretBytes::copyOf(randomKey());
  await(state().flush());

  restart();
  const ConversationPtr loaded = state().masters().first()->subs.first()->conversations.first();
  ASSERT_EQ(loaded->messages().size(), 1);
  // Once the old key is dropped from the model, the log must be written again under the new one,
  // which is why a save is expected to be scheduled right after loading.
  EXPECT_FALSE(loaded->prevHk.has_value());
  EXPECT_TRUE(state().saveScheduled());
  settle();
  // The scheduled save waits on virtual time, so it does not run until the clock is moved. The
  // settle() after it lets the writing finish before the restart.
  clock_.advance(300);
  settle();

  // The next start reads it with the current key alone.
  restart();
  const ConversationPtr again = state().masters().first()->subs.first()->conversations.first();
  EXPECT_FALSE(again->prevHk.has_value());
  ASSERT_EQ(again->messages().size(), 1);
  EXPECT_EQ(again->messages().first().text(), "text S-bob");
}

TEST_F(LoadingTest, ALogThatOpensWithNeitherKeyLeavesOnlyItsThreadWithoutHistory) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr lost = loggedConversation(account, "S-lost", 1);
  loggedConversation(account, "S-kept", 2);
  // The key is replaced without keeping the old one in prevHk, so nothing stored can open this log
  // any more.
  lost->hk = SecretBytes::copyOf(randomKey());
  await(state().flush());

  // Capturing starts after the flush, so the lines counted below come from the restart.
  velaro::testing::LogCapture log;
  restart();
  const auto& conversations = state().masters().first()->subs.first()->conversations;
  // The conversations come back in the order they were added: index 0 is S-lost, index 1 is
  // S-kept.
  ASSERT_EQ(conversations.size(), 2);
  EXPECT_TRUE(conversations[0]->messages().isEmpty());
  EXPECT_EQ(conversations[1]->messages().size(), 1);
  EXPECT_TRUE(log.lines().filter("[relay] load messages failed: ").size() == 1);
}

TEST_F(LoadingTest, AGroupWithoutItsRowBecomesAbnormal) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  // The group is put into the account's list directly, without storing a row for it. The saved
  // account then names a group that the load cannot find.
  auto group = std::make_shared<models::Group>("Z3JvdXAtb25l", 1, QByteArray());
  group->hk = SecretBytes::copyOf(randomKey());
  account->groups.append(group);
  await(state().flush());
  velaro::testing::LogCapture log;
  restart();
  const auto& groups = state().masters().first()->subs.first()->groups;
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups.first()->status, models::GroupStatus::abnormal);
  // The log line shows just the first eight characters of the group id.
  EXPECT_TRUE(log.lines().contains("[relay] load group Z3JvdXAt failed: StateError"));
}

TEST_F(LoadingTest, AnUnreadableAvatarFileIsNotWrittenBackOver) {
  const MasterPtr identity = addIdentity("m1");
  addAccount(*identity, "u1");
  await(state().flush());
  const QString avatars = identityFile("m1", "ava_" + fileNameHash("u1") + ".bin");
  // Done after the flush, which would otherwise be able to write the file again before the restart
  // reads it.
  overwrite(avatars, "not sealed");
  restart();
  EXPECT_TRUE(state().avatarLoadsFailed().contains("u1"));
  // The failure concerns the picture alone: the account itself still loads.
  EXPECT_EQ(state().masters().first()->subs.size(), 1);
}

// The stored state of an identity that did not load is never replaced, and
// the others load and save as usual.
enum class Damage { databaseDoesNotOpen, stateDoesNotParse, accountDoesNotRead };

// Expects an identity "broken" that was already saved, since damage() spoils its stored data in
// place.
class UnreadableState : public LoadingTest, public ::testing::WithParamInterface<Damage> {
 protected:
  // Done on a state that holds no identity, so that its last save keeps the damage.
  void damage() {
    state_->setIdentities({});
    recreate();
    // The recreated store needs the identity's database open before saveState() can write to it.
    // In the remaining case the file is overwritten as a whole, so it is left unopened.
    if (GetParam() != Damage::databaseDoesNotOpen) {
      await(store_->openDb("broken", SecretBytes::copyOf(seedOf("broken"))));
    }
    switch (GetParam()) {
      case Damage::databaseDoesNotOpen:
        overwrite(identityFile("broken", "state.db"), QByteArray(8192, 'x'));
        break;
      case Damage::stateDoesNotParse:
        // Valid JSON of the wrong shape: a string stands where the list of accounts belongs.
        await(store_->saveState("broken", models::Json{{"id", "broken"}, {"subs", "none"}}, {}));
        break;
      case Damage::accountDoesNotRead:
        // Here the list itself is well formed, but the account in it has a number as its sid
        // instead of a string.
        await(store_->saveState(
            "broken",
            models::Json{{"id", "broken"},
                         {"subs", models::Json::array({{{"uid", "u-broken"}, {"sid", 5}}})}},
            {}));
        break;
    }
  }
};

TEST_P(UnreadableState, IsKeptOutOfEverySaveAndReported) {
  const MasterPtr broken = addIdentity("broken");
  addAccount(*broken, "u-broken");
  const MasterPtr fine = addIdentity("fine");
  addAccount(*fine, "u-fine");
  await(state().flush());
  damage();
  // A database that does not open can only be compared by its raw bytes, given as Base64 to fit a
  // string. In the other cases the saved state is read through the database, so a change in the
  // file's layout alone would not count.
  const auto stored = [this] {
    if (GetParam() == Damage::databaseDoesNotOpen)
      return QString::fromLatin1(contentOf(identityFile("broken", "state.db")).toBase64());
    // A handle of its own: the state's store has no database open for it.
    LocalDb peek = await(
        openDb({.seed = SecretBytes::copyOf(seedOf("broken")), .path = identityFile("broken", "state.db")}));
    return await(peek.state()).value_or(QString());
  };
  // Taken after the damage and before the restart, so it covers both the load and the later save.
  const QString before = stored();

  restart();
  ASSERT_EQ(loadedIds(), (QStringList{"broken", "fine"}));
  EXPECT_TRUE(state().masters().first()->subs.isEmpty());
  EXPECT_FALSE(state().isLoaded(*state().masters().first()));
  ASSERT_EQ(state().loadFailures().size(), 1);
  EXPECT_EQ(state().loadFailures().first().identityId, "broken");
  EXPECT_FALSE(state().loadFailures().first().reason.isEmpty());

  // A real change in the healthy identity gives the flush something to write. Its two accounts,
  // u-fine and u-new, prove below that the save took place while the broken one was left alone.
  addAccount(*state().masters().last(), "u-new");
  await(state().flush());
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(storedState("fine")["subs"].size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Loading, UnreadableState,
                         ::testing::Values(Damage::databaseDoesNotOpen, Damage::stateDoesNotParse,
                                           Damage::accountDoesNotRead),
                         [](const auto& damageCase) {
                           // The last case breaks out to the final return, so the function returns
                           // a name on every path. GoogleTest accepts only letters, digits and
                           // underscores in these names.
                           switch (damageCase.param) {
                             case Damage::databaseDoesNotOpen:
                               return std::string("DatabaseDoesNotOpen");
                             case Damage::stateDoesNotParse:
                               return std::string("StateDoesNotParse");
                             case Damage::accountDoesNotRead:
                               break;
                           }
                           return std::string("AccountDoesNotRead");
                         });

TEST_F(LoadingTest, AMasterKeyThatIsNoSeedIsReportedAndLoadsNothing) {
  // Without a seed there is no identity to list, unlike with a damaged database. The failure is
  // still reported, under the id that follows "master/" in the entry's name.
  await(secrets_.write("master/bad", SecretBytes::copyOf(QByteArray("!!"))));
  addMasterEntry("good");
  restart();
  EXPECT_EQ(loadedIds(), QStringList{"good"});
  ASSERT_EQ(state().loadFailures().size(), 1);
  EXPECT_EQ(state().loadFailures().first().identityId, "bad");
}

}  // namespace
}  // namespace velaro::app::testing
