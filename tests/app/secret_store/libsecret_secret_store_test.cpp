/*
 * Runs the libsecret store against a secret service started for the test program, so entries make
 * the full trip out of the process and back. Small helpers turn text into secret bytes and back
 * for comparison. The tests cover keeping, replacing and removing entries, then the order of calls
 * started together and the thread they resume on. The service outlives each test, so the fixture
 * empties it first and the exact entry counts hold.
 */
#include "secret_store/libsecret_secret_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "secret_store/secret_entries.h"
#include "support/qt_await.h"
#include "support/secret_service/private_secret_service.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Set up as a static so that the environment is registered before the tests run. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

SecretBytes secret(QByteArrayView text) { return SecretBytes::copyOf(text); }

QByteArray textOf(const SecretBytes& value) { return value.view().toByteArray(); }

// Each test starts from an empty store.
class LibsecretSecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Entries stay in the service after a store object is gone, so what an earlier test left is
    // removed one by one.
    for (const auto& [key, value] : await(store.readAll())) await(store.remove(key));
  }

  LibsecretSecretStore store;
};

TEST_F(LibsecretSecretStoreTest, KeepsEntriesInTheSecretService) {
  await(store.write(masterKeyEntry("id-1"), secret("c2VlZA-master")));
  await(store.write(mnemonicEntry("id-1"), secret("abandon ability able")));
  await(store.write(kPushTokenEntry, secret("token")));
  // Bytes that are not text come back as they went in.
  await(store.write(kPushKeyEntry, secret(QByteArrayView("\0\xff key", 6))));

  const std::map<QString, SecretBytes> all = await(store.readAll());
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(textOf(all.at("master/id-1")), "c2VlZA-master");
  EXPECT_EQ(textOf(all.at("mnemonic/id-1")), "abandon ability able");
  EXPECT_EQ(textOf(all.at("push.token")), "token");
  EXPECT_EQ(textOf(all.at("push.key")), QByteArray("\0\xff key", 6));

  // A second store object reads what the first wrote, showing that the entry lives in the service
  // and not in the object's memory.
  const std::optional<SecretBytes> master = await(LibsecretSecretStore().read(masterKeyEntry("id-1")));
  ASSERT_TRUE(master.has_value());
  EXPECT_EQ(textOf(*master), "c2VlZA-master");
  // Recovery words that were not kept have no entry.
  EXPECT_EQ(await(store.read(mnemonicEntry("id-2"))), std::nullopt);
}

TEST_F(LibsecretSecretStoreTest, ReplacesAndDeletesOneEntryOnly) {
  await(store.write(masterKeyEntry("a"), secret("first")));
  await(store.write(masterKeyEntry("b"), secret("other")));
  await(store.write(masterKeyEntry("a"), secret("second")));
  EXPECT_EQ(textOf(*await(store.read(masterKeyEntry("a")))), "second");
  // Three writes leave two entries, since the second write under "a" replaced the first.
  EXPECT_EQ(await(store.readAll()).size(), 2u);

  await(store.remove(masterKeyEntry("a")));
  // Removing an entry that does not exist must pass quietly and leave the others alone.
  await(store.remove(masterKeyEntry("never-written")));
  EXPECT_EQ(await(store.read(masterKeyEntry("a"))), std::nullopt);
  const std::map<QString, SecretBytes> all = await(store.readAll());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(textOf(all.at("master/b")), "other");
}

TEST_F(LibsecretSecretStoreTest, RunsCallsInOrderAndResumesOnTheCallersThread) {
  // Started together, without waiting in between: each call sees the one before.
  QCoro::Task<void> write = store.write(masterKeyEntry("x"), secret("v1"));
  QCoro::Task<std::optional<SecretBytes>> read = store.read(masterKeyEntry("x"));
  QCoro::Task<void> remove = store.remove(masterKeyEntry("x"));
  QCoro::Task<std::optional<SecretBytes>> readAgain = store.read(masterKeyEntry("x"));
  await(std::move(write));
  // Still "v1", although the removal was started before this result was awaited.
  EXPECT_EQ(textOf(*await(std::move(read))), "v1");
  await(std::move(remove));
  EXPECT_EQ(await(std::move(readAgain)), std::nullopt);

  // The coroutine captures by reference, so the lambda is kept in a named variable that outlives
  // the await below.
  auto resumedOn = [&]() -> QCoro::Task<QThread*> {
    co_await store.readAll();
    co_return QThread::currentThread();
  };
  EXPECT_EQ(await(resumedOn()), QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace velaro::app
