/*
 * Runs application states against a relay process that belongs to the fixture. newSide creates a
 * side and start builds its store and state over the side's own members, then loads them; stop
 * drops the state but leaves the folder and secrets, from which a later start picks up the same
 * data. The sides share one clock that stands until it is advanced, so delayed work such as saving
 * needs settle or an explicit advance.
 */
#include "app_state_e2e.h"

#include <QDateTime>

#include "bindings/account.h"
#include "bindings/storage.h"
#include "models/base64url.h"
#include "secret_store/secret_entries.h"
#include "services/messaging/messenger.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "support/secret_service/private_secret_service.h"

namespace velaro::app::testing {
namespace {

using velaro::testing::await;

// Initialising this variable registers the environment before the tests run; GoogleTest then owns
// the object, so it must not be deleted here.
const auto* const secretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// The relay's fault switches come first, whatever else a test starts it with.
std::vector<std::string> withTestFaults(std::vector<std::string> relayArgs) {
  relayArgs.insert(relayArgs.begin(), "--test-faults");
  return relayArgs;
}

}  // namespace

QCoro::Task<std::map<QString, SecretBytes>> SideSecrets::readAll() {
  std::map<QString, SecretBytes> all = co_await store_.readAll();
  std::map<QString, SecretBytes> mine;
  for (auto& [key, value] : all) {
    // With the prefix "a:", the key "a:k" is returned as "k", the same name that read, write and
    // remove take; entries of other sides are skipped.
    if (key.startsWith(prefix_)) mine.emplace(key.mid(prefix_.size()), std::move(value));
  }
  co_return mine;
}

QCoro::Task<std::optional<SecretBytes>> SideSecrets::read(QString key) {
  co_return co_await store_.read(prefix_ + key);
}

QCoro::Task<void> SideSecrets::write(QString key, SecretBytes value) {
  co_await store_.write(prefix_ + key, std::move(value));
}

QCoro::Task<void> SideSecrets::remove(QString key) { co_await store_.remove(prefix_ + key); }

AppStateE2E::AppStateE2E() : AppStateE2E(std::vector<std::string>{}) {}

// Members are initialised in the order of their declaration, so relay_ must stay declared before
// endpoint_, which reads its port and CA file.
AppStateE2E::AppStateE2E(std::vector<std::string> relayArgs)
    : relay_(velaro::testing::relayBinary(), {.extra_args = withTestFaults(std::move(relayArgs))}),
      clock_(QDateTime::currentMSecsSinceEpoch()),
      endpoint_{.host = QStringLiteral("localhost:%1").arg(relay_.port()),
                .caFile = QString::fromStdString(relay_.ca_file().string())} {}

AppStateE2E::~AppStateE2E() {
  for (const auto& side : sides_) {
    // A side that a test has stopped has no state left to shut down.
    if (!side->state) continue;
    await(side->state->shutdown());
    side->state.reset();
  }
}

AppStateE2E::Side& AppStateE2E::newSide(const QString& name, std::function<AppServices()> services) {
  // Sides are held by pointer so that references returned earlier stay valid when the vector
  // grows.
  sides_.push_back(std::make_unique<Side>(name, endpoint_));
  Side& side = *sides_.back();
  side.services = std::move(services);
  start(side);
  return side;
}

void AppStateE2E::start(Side& side) {
  // Stop a running side before calling this: replacing the store destroys the one its old state
  // was built on.
  side.store = std::make_unique<LocalStore>(side.folder.path());
  side.state = std::make_unique<AppState>(
      side.secrets, side.sound, *side.store,
      AppStateOptions{.clock = clock_,
                      .http = side.http,
                      .sockets = side.sockets,
                      .blobs = side.blobs,
                      .relayHost = endpoint_.host,
                      .underTest = true,
                      .hasNetwork = {},
                      .micPermission = micPermission_,
                      .services = side.services ? side.services() : AppServices{}});
  await(side.state->load());
}

void AppStateE2E::restart(Side& side) {
  stop(side);
  start(side);
}

void AppStateE2E::stop(Side& side) {
  await(side.state->shutdown());
  side.state.reset();
}

CreatedIdentity AppStateE2E::createIdentity(Side& side, const QString& username) {
  const QStringList words = generateMnemonic();
  MasterAccountKeys keys = await(deriveMasterAccount({.words = words}));
  // The key is copied at each use because it is needed again below, for the local database key and
  // for deriving the sub-account.
  await(
      side.secrets.write(masterKeyEntry(keys.id), SecretBytes::copyOf(models::toBase64Url(keys.key.view()))));
  await(side.store->openDb(keys.id, SecretBytes::copyOf(keys.key.view())));
  auto identity = std::make_shared<models::MasterAccount>(
      keys.id, localDbKey({.seed = SecretBytes::copyOf(keys.key.view())}));
  SubAccountKeys subKeys = await(deriveSubAccount(
      {.master_seed = SecretBytes::copyOf(keys.key.view()), .username = username, .password = {}}));
  auto account = std::make_shared<models::SubAccount>(std::move(subKeys), *identity);
  // Appended before the identity is handed over, so the state receives it with its sub-account in
  // place.
  identity->subs.append(account);
  side->holdIdentity(identity);
  side->setMaster(identity);
  side->setCurrent(account);
  return {identity, account};
}

void AppStateE2E::settle(Side& side) {
  // The advance comes first: while the clock stands, a save still waiting out its delay would not
  // start.
  clock_.advance(AppState::saveDelayMs);
  await(side->savesSettled());
}

void AppStateE2E::catchUpWithRealTime() {
  const qint64 behind = QDateTime::currentMSecsSinceEpoch() - clock_.nowMs();
  // If real time is 5000 and the clock shows 4200, it advances by 800; a clock already ahead is
  // left alone.
  if (behind > 0) clock_.advance(behind);
}

}  // namespace velaro::app::testing
