/*
 * Starts the whole application without a user interface, closes it and starts it again to see what
 * one run leaves for the next. The data folder, the secrets, the host and the clock belong to the
 * fixture and are lent to each application, so a second start() finds what the first one stored.
 * close() is awaited before the next start, because changes made during a run are saved there.
 */
#include "state/start_up.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "bindings/storage.h"
#include "models/base64url.h"
#include "runtime/virtual_clock.h"
#include "secret_store/secret_entries.h"
#include "store/private_temp.h"
#include "support/qt_await.h"
#include "support/secret_service/fake_secret_store.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::FakeSecretStore;

// Hands out one secret store that outlives the application, as the platform's does.
struct SharedSecrets final : SecretStore {
  // Holds a reference, not a copy: the wrapper goes away with its application while the secrets
  // stay, and the wrapped store has to outlive it.
  explicit SharedSecrets(FakeSecretStore& store) : to(store) {}
  QCoro::Task<std::map<QString, SecretBytes>> readAll() override { return to.readAll(); }
  QCoro::Task<std::optional<SecretBytes>> read(QString key) override { return to.read(std::move(key)); }
  QCoro::Task<void> write(QString key, SecretBytes value) override {
    return to.write(std::move(key), std::move(value));
  }
  QCoro::Task<void> remove(QString key) override { return to.remove(std::move(key)); }
  FakeSecretStore& to;
};

class StartUpTest : public ::testing::Test {
 protected:
  // Each call builds a new application over the same fixture members, with a fresh wrapper around
  // the one secret store. The relay's .invalid name is reserved and never resolves, so no real
  // server is reached.
  std::unique_ptr<Application> start() {
    return await(
        startUp(StartUpOptions{.relay = {.host = QStringLiteral("relay.invalid"), .caFile = {}},
                               .host = host_,
                               .dataFolder = folder_.path(),
                               .secretStore = [this] { return std::make_unique<SharedSecrets>(secrets_); },
                               .clock = &clock_,
                               .connectivity = {}}));
  }

  QTemporaryDir folder_;
  FakeSecretStore secrets_;
  NoHostChannels host_;
  VirtualClock clock_;
};

TEST_F(StartUpTest, StartsHeadlessAndFindsWhatTheLastRunSaved) {
  auto first = start();
  EXPECT_TRUE(first->state->masters().isEmpty());
  EXPECT_FALSE(first->state->master());

  // An identity made during the run, saved at exit.
  const QByteArray seed(64, 9);
  // The same seed is used three times: stored as the master key entry in base64url, to open the
  // database and to derive the identity's key. The second start has only the stored entry to go
  // by, so a different seed in one place would keep it from loading m1.
  await(secrets_.write(masterKeyEntry("m1"), SecretBytes::copyOf(models::toBase64Url(seed))));
  await(first->store->openDb("m1", SecretBytes::copyOf(seed)));
  auto identity =
      std::make_shared<models::MasterAccount>("m1", localDbKey({.seed = SecretBytes::copyOf(seed)}));
  identity->note = "kept";
  first->state->holdIdentity(identity);
  first->state->setMaster(identity);
  await(first->close());
  // The first application is destroyed before the second one opens the same folder and database.
  first.reset();

  auto second = start();
  ASSERT_EQ(second->state->masters().size(), 1);
  EXPECT_EQ(second->state->master(), second->state->masters().first());
  EXPECT_EQ(second->state->master()->note, "kept");
  await(second->close());
}

TEST_F(StartUpTest, PlaintextCopiesOfAnEarlierRunAreSweptAtStart) {
  // Each a place a crash can leave decrypted content: an opened file, a
  // voice clip, a photo, a video page's copy.
  const QString top = appTempDirectoryPath();
  const QStringList leftovers{top + QStringLiteral("/file_open/1_2/report.pdf"),
                              top + QStringLiteral("/voice/play_1.m4a"), top + QStringLiteral("/camera/IMG_1.jpg"),
                              top + QStringLiteral("/viewer_video/a.mp4")};
  // The files are made before the start, since the sweep is part of it. They stay empty, as the
  // place decides and not the content, and each is closed when its QFile goes out of scope.
  for (const QString& leftover : leftovers) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(leftover).path()));
    QFile copy(leftover);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  }

  auto application = start();
  for (const QString& leftover : leftovers) EXPECT_FALSE(QFile::exists(leftover)) << leftover.toStdString();
  await(application->close());
}

}  // namespace
}  // namespace velaro::app::testing
