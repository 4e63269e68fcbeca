/*
 * Keeps one relay socket per identity and decides which sub-accounts log in on it. resume checks
 * the account's bundle, subscribes it, resumes its groups and runs maintenance. subscribe either
 * creates the identity's socket, whose login authEntries then fills with one signed entry per
 * eligible SID, or adds the account to the socket already there. Message frames from all sockets
 * pass through one serial queue to the inbox. Going to the background closes the sockets but keeps
 * them in the map, while signing out or closing an identity takes its socket out.
 */
#include "services/messaging/messenger.h"

#include "bindings/messaging.h"
#include "models/base64url.h"
#include "runtime/detached.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

// One day in milliseconds.
constexpr qint64 kMaintainIntervalMs = 86'400'000;

}  // namespace

// relay_ takes relayClock_, so relayClock_ has to stay declared before it in the class: members
// are built in declaration order, whatever the order here.
Messenger::Messenger(MessagingState& state, Clock& clock, HttpTransport& http, WsConnector& sockets,
                     QString relayHost, EngineParts parts, RandomUnit random)
    : state_(state),
      clock_(clock),
      sockets_(sockets),
      host_(std::move(relayHost)),
      parts_(parts),
      random_(std::move(random)),
      relayClock_(clock),
      relay_(http, clock, relayClock_) {}

Messenger::~Messenger() = default;

// Does not look at whether the account is closed; authEntries tests that separately.
bool Messenger::subscribable(const models::SubAccount& account) {
  return account.device() && !account.inUseElsewhere() && account.relayError() != QStringLiteral("not_found");
}

models::MasterAccount* Messenger::identity(const QString& id) const {
  for (models::MasterAccount* master : state_.identities()) {
    if (master->id == id) return master;
  }
  return nullptr;
}

RelaySocket* Messenger::socketOf(const QString& identityId) const {
  const auto found = socketsById_.find(identityId);
  return found == socketsById_.end() ? nullptr : found->second.get();
}

// True means only that the ids were handed to the socket, not that the relay has them.
bool Messenger::ack(const QString& identityId, const QString& sid, const QStringList& ids) {
  RelaySocket* socket = socketOf(identityId);
  if (!socket) return false;
  socket->ack(sid, ids);
  return true;
}

RelaySocket* Messenger::groupLinkOf(const QString& identityId) const { return socketOf(identityId); }

bool Messenger::isConnected(const QString& identityId) const {
  const RelaySocket* socket = socketOf(identityId);
  return socket && socket->connected();
}

bool Messenger::expectsConnection(const models::SubAccount& account) const {
  return !background_ && subscribable(account);
}

bool Messenger::anyConnected() const {
  for (const auto& [id, socket] : socketsById_) {
    if (socket->connected()) return true;
  }
  return false;
}

// Steps run in order, each awaited. A failed bundle check is logged and the login still goes
// ahead. An account already in use elsewhere skips the check but goes through the remaining steps.
QCoro::Task<void> Messenger::resume(std::shared_ptr<models::SubAccount> account) {
  if (!account->device()) co_return;  // not registered yet
  if (!account->inUseElsewhere()) {
    try {
      std::optional<nlohmann::ordered_json> bundle = co_await relay_.getBundle(account->sid());
      if (!bundle) {
        relayLog(QStringLiteral("resume ") + logSid(account->sid()) +
                 QStringLiteral(": bundle missing, uploading again"));
        co_await parts_.bundles.upload(account);
      } else {
        co_await foreignBundleFound(account, std::move(bundle));
      }
    } catch (const std::exception& failure) {
      relayLog(QStringLiteral("resume ") + logSid(account->sid()) + QStringLiteral(" bundle check failed: ") +
               logErr(failure));
    }
  }
  subscribe(account);
  co_await parts_.groups.resume(account);
  startMaintainTimer();
  // The timer ticks only once a day, so the account gets its first upkeep here.
  co_await parts_.maintenance.maintain(account);
}

void Messenger::startMaintainTimer() {
  // Every resume comes through here. Starting the timer afresh would push the daily tick back each
  // time, and one timer is enough because maintainAll covers all accounts.
  if (maintainTimer_.isActive()) return;
  maintainTimer_ = clock_.startRepeating(kMaintainIntervalMs, [this] {
    startDetached(parts_.maintenance.maintainAll(), QStringLiteral("maintenance"));
  });
}

void Messenger::subscribe(const std::shared_ptr<models::SubAccount>& account) {
  const QString identityId = account->master().id;
  // Subscribing any sub-account ends the identity's signed-out state.
  offline_.remove(identityId);
  RelaySocket* socket = socketOf(identityId);
  if (!socket) {
    auto created = newSocket(identityId);
    socket = created.get();
    socketsById_[identityId] = std::move(created);
    socket->addConnectionListener([this](bool) { state_.notifyListeners(); });
    // No addSub is needed on this path: the login asks authEntries, which reads the identity's
    // current sub-accounts.
    socket->start();
    return;
  }
  // Another open sub-account with the same SID already stands for it on this socket, and a SID
  // gets one login entry.
  for (const auto& other : account->master().subs) {
    if (other != account && !other->closed && other->sid() == account->sid() && other->device()) return;
  }
  if (!subscribable(*account)) return;
  // With a nonce the entry can be signed and added to the running connection. Without one,
  // starting the socket leads to a login that includes this account.
  if (socket->nonce()) {
    socket->addSub(authSub(*account, *socket->nonce()));
  } else {
    socket->start();
  }
}

// The callbacks capture the identity's id rather than its accounts, so each login and frame works
// with the state of that moment. Message frames run detached, as they may have to wait in the
// queue.
std::unique_ptr<RelaySocket> Messenger::newSocket(const QString& identityId) {
  RelaySocketCallbacks callbacks{
      .buildAuth = [this, identityId](const QString& nonce) -> QCoro::Task<QList<AuthEntry>> {
        co_return authEntries(identityId, nonce);
      },
      .groupPosition = [this,
                        identityId](const QString& gid) { return parts_.groups.since(identityId, gid); },
      .onError = [this, identityId](const Frame& frame) { onSocketError(identityId, frame); },
      .onGroupFrame = [this,
                       identityId](const Frame& frame) { parts_.groups.handleFrame(identityId, frame); },
      .onMessage =
          [this](Frame frame) { startDetached(handleFrame(std::move(frame)), QStringLiteral("msg frame")); },
      .onReady = [this, identityId](const Frame& frame) { onSocketReady(identityId, frame); },
  };
  return std::make_unique<RelaySocket>(host_, sockets_, clock_, relayClock_, std::move(callbacks), random_);
}

// Builds the login for one nonce. An unknown identity gives an empty list.
QList<AuthEntry> Messenger::authEntries(const QString& identityId, const QString& nonce) const {
  QList<AuthEntry> out;
  const models::MasterAccount* master = identity(identityId);
  if (!master) return out;
  QSet<QString> seen;
  for (const auto& account : master->subs) {
    // A SID is noted only when its entry is added, so a closed or ineligible sub-account does not
    // block a later eligible one with the same SID.
    if (account->closed || !subscribable(*account) || seen.contains(account->sid())) continue;
    seen.insert(account->sid());
    out.push_back(authSub(*account, nonce));
  }
  return out;
}

// The account must have device keys, which both callers ensure through subscribable. The signature
// covers ts, so the entry has to carry the very value that was signed, taken from the relay clock.
AuthEntry Messenger::authSub(const models::SubAccount& account, const QString& nonce) const {
  const qint64 ts = relayClock_.now();
  const QByteArray sig = signWsAuth({.dk_seed = SecretBytes::copyOf(account.device()->dk_seed.view()),
                                     .sid = account.sid(),
                                     .nonce = nonce,
                                     .ts = ts});
  return {{"sid", account.sid().toStdString()}, {"ts", ts}, {"sig", models::toBase64Url(sig).toStdString()}};
}

QCoro::Task<void> Messenger::handleFrame(Frame frame) {
  // The job runs once: it hands the frame on rather than copying it.
  auto shared = std::make_shared<Frame>(std::move(frame));
  auto job = [this, shared] { return parts_.inbox.handle(std::move(*shared)); };
  co_await frames_.run(std::move(job));
}

// Queues an empty job behind the waiting frames and finishes when it has run. Frames that arrive
// later are not waited for.
QCoro::Task<void> Messenger::framesHandled() {
  auto nothing = []() -> QCoro::Task<void> { co_return; };
  co_await frames_.run(nothing);
}

QCoro::Task<void> Messenger::suspend() {
  if (background_) co_return;
  // Set before the first await, so a second suspend returns at once and a reconnectWithout in
  // progress does not start its socket again.
  background_ = true;
  // Has to come before the sockets close, since acknowledgements travel over them.
  co_await parts_.inbox.flushAcks();
  std::vector<RelaySocket*> sockets;
  for (const auto& [id, socket] : socketsById_) sockets.push_back(socket.get());
  for (RelaySocket* socket : sockets) co_await socket->close();
  relayLog(QStringLiteral("WS suspended (app in background)"));
  state_.notifyListeners();
}

void Messenger::wake() {
  const bool wasBackground = std::exchange(background_, false);
  for (const auto& [id, socket] : socketsById_) {
    // Only a return from the background starts stopped or idle sockets here; otherwise each socket
    // just gets the wake call.
    if (wasBackground && (socket->isStopped() || socket->isIdle())) socket->start();
    socket->wake();
  }
  if (wasBackground) state_.notifyListeners();
}

void Messenger::retryNow() {
  if (background_) return;
  for (const auto& [id, socket] : socketsById_) socket->wake();
}

// Finds the accounts through the state, so it must run while the identity is still listed there;
// afterwards it does nothing.
void Messenger::stopTimersOf(const QString& identityId) {
  const models::MasterAccount* master = identity(identityId);
  if (!master) return;
  for (const auto& account : master->subs) {
    dropRetry(account->sid());
    parts_.maintenance.cancelRefreshRetry(*account);
  }
}

// Once the socket is out of the map, a subscribe that arrives during its close creates a new one
// instead of reusing it.
std::unique_ptr<RelaySocket> Messenger::takeSocket(const QString& identityId) {
  const auto found = socketsById_.find(identityId);
  if (found == socketsById_.end()) return nullptr;
  std::unique_ptr<RelaySocket> socket = std::move(found->second);
  socketsById_.erase(found);
  return socket;
}

// The offline mark stays until a later subscribe removes it. The local pointer keeps the socket
// alive until its close has finished.
QCoro::Task<void> Messenger::offlineIdentity(QString identityId) {
  offline_.insert(identityId);
  stopTimersOf(identityId);
  parts_.groups.offlineIdentity(identityId);
  std::unique_ptr<RelaySocket> socket = takeSocket(identityId);
  if (!socket) co_return;
  relayLog(QStringLiteral("identity ") + logSid(identityId) + QStringLiteral(" signed out, disconnecting"));
  co_await socket->close();
}

// Takes the same path as signing out, but sets no offline mark.
QCoro::Task<void> Messenger::closeIdentity(QString identityId) {
  stopTimersOf(identityId);
  parts_.groups.closeIdentity(identityId);
  std::unique_ptr<RelaySocket> socket = takeSocket(identityId);
  if (socket) co_await socket->close();
}

// Leaves the login alone if another open sub-account shares the SID. Otherwise the whole socket
// reconnects, and authEntries builds a login without the account; that works only if the caller
// has already closed or removed it.
void Messenger::dropAccount(const models::SubAccount& account) {
  parts_.groups.unsubscribe(account);
  const models::MasterAccount& master = account.master();
  for (const auto& other : master.subs) {
    if (other.get() != &account && !other->closed && other->sid() == account.sid()) return;
  }
  dropRetry(account.sid());
  if (!socketOf(master.id)) return;
  relayLog(logSid(account.sid()) + QStringLiteral(" closed, reconnecting ") + logSid(master.id) +
           QStringLiteral(" without it"));
  startDetached(reconnectWithout(master.id), QStringLiteral("reconnect"));
}

QCoro::Task<void> Messenger::reconnectWithout(QString identityId) {
  RelaySocket* socket = socketOf(identityId);
  if (!socket) co_return;
  co_await socket->close();
  // The identity may have been signed out, or the app sent to the background, during the close.
  // The socket starts again only if it is still the one in the map.
  if (!background_ && socketOf(identityId) == socket) socket->start();
}

// A failed read or verification is not caught here, so the caller gets an exception rather than
// false.
QCoro::Task<bool> Messenger::checkMovedAway(std::shared_ptr<models::SubAccount> account) {
  if (account->inUseElsewhere()) co_return true;
  std::optional<nlohmann::ordered_json> bundle = co_await relay_.getBundle(account->sid());
  co_return co_await foreignBundleFound(account, std::move(bundle));
}

QCoro::Task<bool> Messenger::foreignBundleFound(std::shared_ptr<models::SubAccount> account,
                                                std::optional<nlohmann::ordered_json> bundle) {
  if (!bundle || parts_.bundles.isOwn(*account, *bundle)) co_return false;
  // Must succeed before the mark is set: a bundle that fails verification throws here and leaves
  // the account unmarked.
  co_await parts_.bundles.verify(account->sid(), *bundle);
  markInUseElsewhere(*account);
  co_return true;
}

}  // namespace velaro::app
