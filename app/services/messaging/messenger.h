#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

#include "models/accounts.h"
#include "relay_client/backoff.h"
#include "relay_client/relay_client.h"
#include "relay_client/relay_clock.h"
#include "relay_client/relay_socket.h"
#include "runtime/clock.h"
#include "runtime/serial_queue.h"
#include "services/messaging/engine_parts.h"
#include "services/messaging/messaging_state.h"

// The 1:1 messaging engine's connections: one relay socket per online
// identity with a login entry per eligible SID, the reactions to the relay's
// refusals, background mode and the entry of inbox frames. Owned by the
// application state, main thread only. Destroying it drops every socket;
// work still running then must not resume (the owner destroys it last).
namespace velaro::app {

class Messenger {
 public:
  Messenger(MessagingState& state, Clock& clock, HttpTransport& http, WsConnector& sockets, QString relayHost,
            EngineParts parts, RandomUnit random = secureRandomUnit());
  ~Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  RelayClient& relay() { return relay_; }
  RelayClock& relayClock() { return relayClock_; }
  // Local Unix seconds.
  qint64 clock() const { return clock_.nowSeconds(); }

  // Brings the sub-account on line: bundle check, login, groups, maintenance.
  QCoro::Task<void> resume(std::shared_ptr<models::SubAccount> account);
  // Puts the sub-account's SID on its identity's socket (creating it).
  void subscribe(const std::shared_ptr<models::SubAccount>& account);

  // Background mode: acknowledgements flushed, sockets closed.
  QCoro::Task<void> suspend();
  void wake();
  // On a change of the network: every socket probes or reconnects now.
  void retryNow();

  bool isConnected(const QString& identityId) const;
  bool expectsConnection(const models::SubAccount& account) const;
  bool anyConnected() const;
  bool isOffline(const QString& identityId) const { return offline_.contains(identityId); }
  RelaySocket* groupLinkOf(const QString& identityId) const;

  // Handles "msg" frames one at a time in arrival order, across identities.
  QCoro::Task<void> handleFrame(Frame frame);
  // No inbox frame is being handled or waiting.
  bool framesIdle() const { return frames_.isIdle(); }

  QCoro::Task<void> offlineIdentity(QString identityId);
  QCoro::Task<void> closeIdentity(QString identityId);
  // After the caller closed or removed the sub-account.
  void dropAccount(const models::SubAccount& account);
  // True when the sub-account now lives on another device.
  QCoro::Task<bool> checkMovedAway(std::shared_ptr<models::SubAccount> account);

  void onSocketReady(const QString& identityId, const Frame& frame);
  void onSocketError(const QString& identityId, const Frame& frame);

  // Eligible: device keys, not in use elsewhere, not gone from the relay.
  static bool subscribable(const models::SubAccount& account);

  // For the 1:1 engine: acknowledgements on the identity's socket (false
  // without one), the in-use-elsewhere mark, the daily maintenance timer.
  bool ack(const QString& identityId, const QString& sid, const QStringList& ids);
  void markInUseElsewhere(models::SubAccount& account);
  void startMaintainTimer();

 private:
  struct SubRetry {
    int attempts = 0;
    Timer timer;
  };

  models::MasterAccount* identity(const QString& id) const;
  RelaySocket* socketOf(const QString& identityId) const;
  std::unique_ptr<RelaySocket> newSocket(const QString& identityId);
  QList<AuthEntry> authEntries(const QString& identityId, const QString& nonce) const;
  AuthEntry authSub(const models::SubAccount& account, const QString& nonce) const;

  void onSubFailed(const QString& identityId, const QString& sid, const QString& code);
  void retrySub(const std::shared_ptr<models::SubAccount>& account);
  void resubscribe(const std::shared_ptr<models::SubAccount>& account);
  void dropRetry(const QString& sid);
  void setRelayError(models::SubAccount& account);
  QCoro::Task<void> checkOwnBundle(std::shared_ptr<models::SubAccount> account);
  // Whether the relay holds someone else's (verified) bundle for the SID;
  // such a sub-account is marked in use elsewhere.
  QCoro::Task<bool> foreignBundleFound(std::shared_ptr<models::SubAccount> account,
                                       std::optional<nlohmann::ordered_json> bundle);
  QCoro::Task<void> reconnectWithout(QString identityId);
  // Cancels the resubscribe and refresh timers of the identity's sub-accounts.
  void stopTimersOf(const QString& identityId);
  // Removes the identity's socket from the map and hands it over.
  std::unique_ptr<RelaySocket> takeSocket(const QString& identityId);

  MessagingState& state_;
  Clock& clock_;
  WsConnector& sockets_;
  QString host_;
  EngineParts parts_;
  RandomUnit random_;
  RelayClock relayClock_;
  RelayClient relay_;

  std::map<QString, std::unique_ptr<RelaySocket>> socketsById_;
  std::map<QString, SubRetry> subRetries_;
  QSet<QString> offline_;
  QSet<QString> bundleChecks_;
  bool background_ = false;
  SerialQueue frames_;
  Timer maintainTimer_;
};

}  // namespace velaro::app
