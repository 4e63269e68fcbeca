// Importing the recovery words again over what an earlier run stored, when
// the stored identity did not load: through the program's start-up, the
// real local store and a private Secret Service.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "bindings/account.h"
#include "runtime/virtual_clock.h"
#include "secret_store/libsecret_secret_store.h"
#include "secret_store/secret_entries.h"
#include "state/start_up.h"
#include "support/qt_await.h"
#include "support/secret_service/private_secret_service.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Runs during static initialization, so the private Secret Service is registered before any test
// starts. GoogleTest takes ownership of the pointer and deletes the environment itself.
const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// A file that cannot be opened reads as empty, so a comparison with known non-empty bytes also
// proves that the file is there.
QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReimportTest : public ::testing::Test {
 public:
  // The Secret Service outlives a single test, so entries left by an earlier one would turn up as
  // identities in the next start. The first test also calls this by hand between its cases.
  void SetUp() override {
    for (const auto& [key, value] : await(secrets_.readAll())) await(secrets_.remove(key));
  }

  // Each call is one run of the program over the same Secret Service and whatever dataFolder_
  // names at that moment. Two calls in a row therefore act as an earlier and a later start,
  // provided the earlier run was closed.
  std::unique_ptr<Application> start() {
    return await(
        startUp(StartUpOptions{.relay = {.host = QStringLiteral("relay.invalid"), .caFile = {}},
                               .host = host_,
                               .dataFolder = dataFolder_,
                               .secretStore = [] { return std::make_unique<LibsecretSecretStore>(); },
                               .clock = &clock_,
                               .connectivity = {}}));
  }

  // A first run: the identity with a note, a sub-account and a friend,
  // saved at exit. Its id.
  QString storeIdentity() {
    auto run = start();
    const MasterPtr identity = await(run->state->addMaster(words_, QStringLiteral("home")));
    auto account = std::make_shared<models::SubAccount>(
        SubAccountKeys{
            .sid = "S-u1", .uid = "u1", .username = "u1", .ik_pub = QByteArray(32, 3), .ik_seed = {}},
        *identity);
    // Friend and account go straight into the models, so the state is told through
    // notifyListeners() before close() ends the run.
    account->friends.append(std::make_shared<models::Friend>(QStringLiteral("S-friend")));
    identity->subs.append(account);
    run->state->notifyListeners();
    await(run->close());
    return identity->id;
  }

  // The sizes are tested before the elements are read, so an identity that came back empty gives
  // false instead of an access out of range.
  static bool holdsWhatWasStored(const models::MasterAccount& identity) {
    return identity.note == u"home" && identity.subs.size() == 1 && identity.subs[0]->keys.uid == u"u1" &&
           identity.subs[0]->friends.size() == 1 && identity.subs[0]->friends[0]->sid == u"S-friend";
  }

  QTemporaryDir folder_;
  // Initialized from folder_, which must stay declared above it.
  QString dataFolder_ = folder_.path();
  LibsecretSecretStore secrets_;
  NoHostChannels host_;
  VirtualClock clock_;
  // One phrase for the whole test: adding it again must lead to the same identity id.
  const QList<QString> words_ = generateMnemonic();
};

TEST_F(ReimportTest, TheWordsAdoptWhatIsStoredWhenTheSecretEntryIsGoneOrUnreadable) {
  const std::pair<const char*, std::function<void(ReimportTest&, const QString&)>> losses[] = {
      {"entry gone (a keyring reset)",
       [](ReimportTest& test, const QString& id) { await(test.secrets_.remove(masterKeyEntry(id))); }},
      {"entry unreadable",
       [](ReimportTest& test, const QString& id) {
         // The entry still exists here, but its bytes are no seed, so the start finds something it
         // cannot use.
         await(test.secrets_.write(masterKeyEntry(id), SecretBytes::copyOf(QByteArrayView("%% no seed %%"))));
       }},
  };
  for (const auto& [name, lose] : losses) {
    SCOPED_TRACE(name);
    // Both cases use the same words and so the same id. Without emptied secrets and a folder of
    // its own, the second case would start on what the first one left.
    SetUp();
    const QTemporaryDir caseFolder;
    dataFolder_ = caseFolder.path();
    const QString id = storeIdentity();
    lose(*this, id);

    auto second = start();
    EXPECT_TRUE(second->state->masters().isEmpty()) << "nothing to show without the seed";
    // No note is given this time, so the "home" checked below can only come from the stored state.
    const MasterPtr again = await(second->state->addMaster(words_, {}));
    EXPECT_EQ(again->id, id);
    EXPECT_TRUE(holdsWhatWasStored(*again)) << "adopted, not started empty";
    EXPECT_EQ(second->state->current(), again->subs.value(0)) << "opened on its account";
    EXPECT_TRUE(second->state->keptAside().isEmpty());
    await(second->close());

    // The adopted state was saved as it was, not over with an empty one.
    auto third = start();
    ASSERT_EQ(third->state->masters().size(), 1);
    EXPECT_TRUE(third->state->isLoaded(*third->state->masters().first()));
    EXPECT_TRUE(holdsWhatWasStored(*third->state->masters().first()));
    await(third->close());
  }
}

TEST_F(ReimportTest, AFolderTheWordsCannotOpenIsKeptAsideIntactAndTheIdentityStartsAnew) {
  const QString id = storeIdentity();
  const QString database = LocalStore(dataFolder_).identityDir(id) + QStringLiteral("/state.db");
  {
    QFile damaged(database);
    // ReadWrite does not truncate: the first 4096 bytes are replaced and the rest of the database
    // stays. The enclosing block closes the file, which flushes it, before its bytes are read for
    // comparison.
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.seek(0);
    damaged.write(QByteArray(4096, 'x'));
  }
  const QByteArray damagedBytes = contentsOf(database);

  auto second = start();
  // The secret entry is intact here, so the identity is listed although its state did not load,
  // unlike in the test above where it is missing from the list.
  ASSERT_EQ(second->state->masters().size(), 1);
  EXPECT_FALSE(second->state->isLoaded(*second->state->masters().first()));
  const MasterPtr again = await(second->state->addMaster(words_, {}));
  EXPECT_TRUE(second->state->isLoaded(*again));
  // The new identity takes the place of the one that did not load, rather than standing beside it.
  EXPECT_EQ(second->state->masters(), QList<MasterPtr>{again});
  EXPECT_TRUE(again->subs.isEmpty());
  ASSERT_EQ(second->state->keptAside().size(), 1);
  const QString aside = second->state->keptAside().first().folder;
  EXPECT_EQ(contentsOf(aside + QStringLiteral("/state.db")), damagedBytes) << "moved, unchanged";
  await(second->close());

  auto third = start();
  ASSERT_EQ(third->state->masters().size(), 1);
  EXPECT_TRUE(third->state->isLoaded(*third->state->masters().first())) << "the new start opens";
  EXPECT_EQ(contentsOf(aside + QStringLiteral("/state.db")), damagedBytes) << "and leaves the old one alone";
  await(third->close());
}

}  // namespace
}  // namespace velaro::app::testing
