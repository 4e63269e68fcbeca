#include "app_state_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <vector>

#include "app/support/scripted_call_service.h"
#include "bindings/local_db.h"
#include "bindings/storage.h"
#include "models/base64url.h"
#include "models/json_codec.h"
#include "secret_store/secret_entries.h"
#include "runtime/uuid_v7.h"
#include "state/start_up.h"

namespace velaro::app::testing {

AppStateTest::AppStateTest()
    : store_(std::make_unique<LocalStore>(folder_.path(), files_)), state_(makeState()) {
  await(state_->load());
}

void AppStateTest::TearDown() { endOpenRequests(firstLiveRequest_); }

void AppStateTest::endOpenRequests(std::size_t first) {
  http_.hangUp(first);
  clock_.advance(0);
}

AppStateTest::~AppStateTest() {
  files_.heal();
  closeState();
  killedStores_.clear();
}

bool AppStateTest::endOpenRequestsUntilQuiet() {
  bool ended = false;
  // Work that was hung up may ask again (a key rotation after its bundle),
  // and so may work whose answers were given but not yet taken: each round
  // lets them run before it looks.
  for (int round = 0; round < 5; ++round) {
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
    if (http_.unanswered(firstLiveRequest_).empty()) break;
    ended = true;
    endOpenRequests(firstLiveRequest_);
  }
  return ended;
}

void AppStateTest::closeState() {
  await(state_->shutdown());
  // Work that the last save let go on (a key rotation posting its new key)
  // ends while the state lives, and what it changed is saved before it goes;
  // that save turns the event loop, where the work may ask again (the next
  // friend's key).
  for (int round = 0; round < 5 && endOpenRequestsUntilQuiet(); ++round) await(state_->flush());
  state_.reset();
}

std::unique_ptr<AppState> AppStateTest::makeState() {
  AppServices services;
  // The fixture keeps the scripted calls; the state gets a forwarder to each.
  if (oneToOne_) {
    services.calls = [this](AppState&, Messenger&, calls::TurnFetch) {
      return std::make_unique<ScriptedCallService>(oneToOne_->status);
    };
  }
  if (groupCall_) {
    services.groupCalls = [this](AppState&, Messenger&, RelayClient&, calls::TurnFetch) {
      return std::make_unique<ScriptedGroupCallService>(groupCall_->status);
    };
  }
  services.favorites = [this](AppState& state) { return stateFavoriteService(state, clock_); };
  if (services_) services_(services);
  return std::make_unique<AppState>(
      secrets_, sound_, *store_,
      AppStateOptions{.clock = clock_,
                      .http = http_,
                      .sockets = sockets_,
                      .blobs = blobs_,
                      .relayHost = QStringLiteral("relay.invalid"),
                      .underTest = true,
                      .hasNetwork = [this]() -> QCoro::Task<bool> { co_return online_; },
                      .micPermission = [this]() -> QCoro::Task<bool> {
                        ++micAsks_;
                        if (!micAnswer_) co_return true;
                        co_return co_await micAnswer_();
                      },
                      .services = std::move(services),
                      .periphery = {.web = &web_, .resolver = &resolver_}});
}

void AppStateTest::recreate() {
  endOpenRequests(firstLiveRequest_);
  closeState();
  store_ = std::make_unique<LocalStore>(folder_.path(), files_);
  state_ = makeState();
}

void AppStateTest::crash() {
  // Its pending save would otherwise still run on the shared clock.
  state_->cancelScheduledSave();
  // Never destroyed: nothing of a killed process runs again, not even its
  // destructors. Kept reachable from lists that are never freed, so the leak
  // checker does not count what is left on purpose: also the requests it
  // left unanswered, which hold the work that waits for them. Only its store
  // is closed, at the test's end, as the system closes a killed process's
  // files (the leak checker counts SQLCipher pages of one left open as lost).
  static auto* const killed = new std::vector<const void*>;
  static auto* const killedWaits = new std::vector<std::shared_ptr<FakeHttpTransport::Pending>>;
  killed->push_back(state_.release());
  killedStores_.push_back(std::move(store_));
  for (std::shared_ptr<FakeHttpTransport::Pending>& open : http_.unanswered()) killedWaits->push_back(std::move(open));
  firstLiveRequest_ = http_.startedCount();
  store_ = std::make_unique<LocalStore>(folder_.path(), files_);
  state_ = makeState();
  await(state_->load());
}

void AppStateTest::restart() {
  recreate();
  await(state_->load());
}

QByteArray AppStateTest::seedOf(const QString& id) {
  QByteArray seed = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha512);
  return seed;
}

void AppStateTest::addMasterEntry(const QString& id) {
  await(secrets_.write(masterKeyEntry(id), SecretBytes::copyOf(models::toBase64Url(seedOf(id)))));
}

MasterPtr AppStateTest::addIdentity(const QString& id) {
  addMasterEntry(id);
  await(store_->openDb(id, SecretBytes::copyOf(seedOf(id))));
  auto identity =
      std::make_shared<models::MasterAccount>(id, localDbKey({.seed = SecretBytes::copyOf(seedOf(id))}));
  state_->holdIdentity(identity);
  return identity;
}

void AppStateTest::giveDummyDeviceKeys(models::SubAccount& account) {
  account.setDevice(DeviceKeys{.dk_seed = SecretBytes::copyOf(QByteArray(32, 1)),
                               .dk_pub = QByteArray(32, 2),
                               .dk_created = 1,
                               .dk_sig = QByteArray(64, 3),
                               .ek_seed = SecretBytes::copyOf(QByteArray(32, 4)),
                               .ek_pub = QByteArray(32, 5),
                               .ek_created = 1,
                               .ek_expires = 4'000'000'000,
                               .ek_sig = QByteArray(64, 6)});
}

AccountPtr AppStateTest::addAccount(models::MasterAccount& identity, const QString& uid) {
  auto account = std::make_shared<models::SubAccount>(
      SubAccountKeys{
          .sid = "S-" + uid, .uid = uid, .username = uid, .ik_pub = QByteArray(32, 3), .ik_seed = {}},
      identity);
  identity.subs.append(account);
  return account;
}

FriendPtr AppStateTest::addFriend(models::SubAccount& account, const QString& sid) {
  auto contact = std::make_shared<models::Friend>(sid);
  account.friends.append(contact);
  return contact;
}

models::Json AppStateTest::storedState(const QString& id) {
  const auto loaded = await(store_->loadState(id, localDbKey({.seed = SecretBytes::copyOf(seedOf(id))})));
  return loaded ? loaded->json : models::Json();
}

void AppStateTest::settle() { await(state_->savesSettled()); }

models::Message AppStateTest::addLoggedMessage(const AccountPtr& account, const ThreadPtr& thread,
                                               models::Message::Fields fields) {
  clock_.advance(1);
  fields.id = app::uuidV7(clock_.nowMs());
  fields.at = models::timeFromMilliseconds(clock_.nowMs());
  models::Message message(std::move(fields));
  thread->messages().append(message);
  await(state_->flush());
  await(state_->persist(account, thread, message));
  return message;
}

const int& AppStateTest::countNotifications() {
  notifications_ = 0;
  state_->addListener([this] { ++notifications_; });
  return notifications_;
}

}  // namespace velaro::app::testing
