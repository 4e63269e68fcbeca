/*
 * Builds a complete client around a single relay socket and acts itself as the host that the
 * engine and the groups call back for subscribing, acknowledging and sending. Incoming message
 * frames pass through frames_ to the engine's inbox, while group frames go straight to the groups.
 * createIdentity() has to finish before connect(), because the socket's callbacks and most other
 * calls use the account. close() ends the work in the reverse direction, from the socket to the
 * groups.
 */
#include "direct_client.h"

#include <chrono>

#include "bindings/account.h"
#include "models/base64url.h"
#include "runtime/detached.h"

namespace velaro::app::testing {

// Members are built in the order the class declares them, not in the order of this list. Later
// ones take earlier ones, such as relay taking http and relayClock, so the declarations must keep
// that order.
DirectClient::DirectClient(const RelayEndpoint& endpoint, Clock& timeSource, QString name)
    : username(std::move(name)),
      clock(timeSource),
      relayClock(timeSource),
      http(endpoint),
      sockets(endpoint),
      relay(http, timeSource, relayClock),
      blobHttp(endpoint),
      blobClient(blobHttp, timeSource, relayClock, endpoint.host),
      blobs(blobClient),
      groups(state, timeSource, *this, &blobs),
      engine(state, relay, *this, timeSource, groups),
      host(endpoint.host) {}

DirectClient::~DirectClient() = default;

QCoro::Task<void> DirectClient::createIdentity() {
  const auto words = generateMnemonic();
  auto deriving = deriveMasterAccount({.words = words});
  MasterAccountKeys master = co_await std::move(deriving);
  // The master key is moved into the request and is empty afterwards; only the id of master is
  // used below.
  auto derivingSub = deriveSubAccount({.master_seed = std::move(master.key), .username = username, .password = {}});
  SubAccountKeys keys = co_await std::move(derivingSub);
  account = state.addIdentity(master.id, std::move(keys));
}

void DirectClient::connect() {
  // The socket is created once and kept, so a connect after a disconnect starts the same object
  // again.
  if (!socket_) {
    RelaySocketCallbacks callbacks{
        .buildAuth = [this](const QString& nonce) -> QCoro::Task<QList<AuthEntry>> { co_return authEntries(nonce); },
        .groupPosition = [this](const QString& gid) { return groups.since(account->master().id, gid); },
        .onError = [](const Frame&) {},
        .onGroupFrame =
            [this](const Frame& frame) {
              if (groupFrameTap) groupFrameTap(frame);
              groups.handleFrame(account->master().id, frame);
            },
        .onMessage =
            [this](const Frame& frame) {
              // Counting and the tap happen on arrival, before the frame is handled. The handling
              // runs detached and takes its own copy of the frame, because the callback returns
              // before it is done.
              ++framesReceived;
              if (frameTap) frameTap(frame);
              startDetached(frames_.run([this, frame]() { return timedHandle(frame); }), QStringLiteral("msg frame"));
            },
        .onReady = [](const Frame&) {},
    };
    socket_ = std::make_unique<RelaySocket>(host, sockets, clock, relayClock, std::move(callbacks));
  }
  socket_->start();
}

QCoro::Task<void> DirectClient::timedHandle(Frame frame) {
  const auto start = std::chrono::steady_clock::now();
  co_await engine.inbox.handle(std::move(frame));
  // This is elapsed time, so waits inside the handler count too. A handler that throws adds
  // nothing.
  handlingSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QCoro::Task<void> DirectClient::disconnect() {
  if (socket_) co_await socket_->close();
}

QCoro::Task<void> DirectClient::close() {
  // The socket is closed first so that no new frames come in. The empty job then passes through
  // frames_ behind the frames already queued there, and the groups close last because those frames
  // may still need them.
  co_await disconnect();
  auto nothing = []() -> QCoro::Task<void> { co_return; };
  co_await frames_.run(std::move(nothing));
  co_await groups.close();
}

FriendPtr DirectClient::friendOf(const QString& sid) const {
  for (const auto& contact : account->friends) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

bool DirectClient::offlineIdentity(const models::MasterAccount&) const { return identityOffline; }

void DirectClient::subscribe(models::SubAccount&) { connect(); }

void DirectClient::markInUseElsewhere(models::SubAccount& subAccount) {
  ++inUseElsewhereMarks;
  subAccount.markInUseElsewhere();
}

bool DirectClient::ack(const QString&, const QString& sid, const QList<QString>& ids) {
  // Without a socket nothing is sent or counted, and the caller learns it from the false.
  if (!socket_) return false;
  acked += static_cast<int>(ids.size());
  socket_->ack(sid, QStringList(ids));
  return true;
}

// There is one socket for the whole client, so the identity is ignored; the result is null before
// the first connect.
RelaySocket* DirectClient::groupLinkOf(const QString&) const { return socket_.get(); }

QCoro::Task<QString> DirectClient::sendSystemByMk(AccountPtr subAccount, FriendPtr contact, QString kind,
                                                  QByteArray payload) {
  co_return co_await engine.send.sendSystemByMk(std::move(subAccount), std::move(contact), std::move(kind),
                                                std::move(payload));
}

QList<AuthEntry> DirectClient::authEntries(const QString& nonce) const {
  QList<AuthEntry> entries;
  // An empty list means there is nothing to log in with: no account, no device keys yet, or an
  // account marked as in use elsewhere.
  if (!account || !account->device() || account->inUseElsewhere()) return entries;
  // Read once, because the signature covers this time and the entry must state the same one.
  const qint64 ts = relayClock.now();
  const QByteArray sig = signWsAuth(
      {.dk_seed = SecretBytes::copyOf(account->device()->dk_seed.view()), .sid = account->sid(), .nonce = nonce, .ts = ts});
  entries.append(AuthEntry{{"sid", account->sid().toStdString()},
                           {"ts", ts},
                           {"sig", models::toBase64Url(sig).toStdString()}});
  return entries;
}

}  // namespace velaro::app::testing
