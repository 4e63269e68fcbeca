#pragma once

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "models/ordered_map.h"
#include "relay_client/backoff.h"
#include "relay_client/relay_clock.h"
#include "relay_client/ws_link.h"
#include "runtime/clock.h"

// The relay socket of one master identity: logs its SIDs in, receives their
// inbox items, acknowledges them, carries its group queues, keeps itself
// alive and reconnects with a jittered back-off that a relay rate limit
// slows down. Owned by the messaging engine, main thread only. Destroying it
// drops the connection; callbacks and late events of it do nothing then.
namespace velaro::app {

using Frame = nlohmann::json;
// One login entry: {"sid", "ts", "sig"}.
using AuthEntry = nlohmann::ordered_json;

struct RelaySocketCallbacks {
  // The login entries of the identity's eligible SIDs for this nonce.
  std::function<QCoro::Task<QList<AuthEntry>>(const QString& nonce)> buildAuth;
  // The group queue seq to resume after.
  std::function<qint64(const QString& gid)> groupPosition;
  // "error" frames that name no group.
  std::function<void(const Frame&)> onError;
  // "group_ready", "group_msg", "cursor_expired", "group_gone" and group "error" frames.
  std::function<void(const Frame&)> onGroupFrame;
  // "msg" frames, handed over: the socket keeps nothing of them.
  std::function<void(Frame)> onMessage;
  // "ready" frames.
  std::function<void(const Frame&)> onReady;
};

class RelaySocket {
 public:
  RelaySocket(QString host, WsConnector& connector, Clock& clock, RelayClock& relayClock,
              RelaySocketCallbacks callbacks, RandomUnit random = secureRandomUnit());
  ~RelaySocket();
  RelaySocket(const RelaySocket&) = delete;
  RelaySocket& operator=(const RelaySocket&) = delete;

  // Connects when stopped or idle; otherwise nothing.
  void start();
  // A ping with a 5 s probe on an open connection, or a reconnect now.
  void wake();
  // Stops for good (until start) and completes when the connection is closed.
  QCoro::Task<void> close();

  // Sends the ids in frames of at most 1,000, in order.
  void ack(const QString& sid, const QStringList& ids);
  // Logs one more SID in on the current connection, when authenticated.
  void addSub(const AuthEntry& entry);

  // The identity's group queues, subscribed on every connection.
  void subscribeGroup(const QString& gid, const QByteArray& groupToken, qint64 since);
  void unsubscribeGroup(const QString& gid);
  void updateGroupToken(const QString& gid, const QByteArray& groupToken);

  // At least one SID is accepted on this connection.
  bool connected() const { return connected_; }
  const std::optional<QString>& nonce() const { return nonce_; }
  bool isStopped() const { return closed_; }
  bool isIdle() const { return idle_; }
  bool isRateLimited() const { return rateLimited_; }
  qint64 backoffMs() const { return backoffMs_; }

  // Called with the connected flag on each change; returns an id for removal.
  int addConnectionListener(std::function<void(bool)> listener);
  void removeConnectionListener(int id);

 private:
  struct Connection;
  struct GroupSub {
    QByteArray token;
    qint64 since = 0;
  };

  void connect();
  void onOpened(const std::shared_ptr<Connection>& connection);
  void onConnectFailed(const std::shared_ptr<Connection>& connection, const QString& error);
  void onDisconnect(const std::shared_ptr<Connection>& connection, int code, const QString& reason);
  void onFrame(const std::shared_ptr<Connection>& connection, const QString& text);
  void onChallenge(const std::shared_ptr<Connection>& connection, const Frame& frame);
  QCoro::Task<void> authenticate(std::shared_ptr<Connection> connection, QString nonce);
  void onReadyFrame(const Frame& frame);
  void onGroupError(const Frame& frame, const QString& gid);
  void onConnectionError(const Frame& frame);
  void dead(const std::shared_ptr<Connection>& connection, const QString& reason);
  // Forgets the connection and what belongs to it; the groups, the back-off
  // and the pending retry stay.
  void reset();
  void scheduleRetry();
  void armLiveness(qint64 delayMs, const QString& reason);
  void sendPing();
  void sendGroupSub(const QString& gid, qint64 since);
  void send(const nlohmann::ordered_json& frame);
  void setConnected(bool connected);
  void observeServerTime(const Frame& frame);

  QString host_;
  WsConnector& connector_;
  Clock& clock_;
  RelayClock& relayClock_;
  RelaySocketCallbacks callbacks_;
  RandomUnit random_;

  bool closed_ = true;
  bool idle_ = false;
  bool connecting_ = false;
  bool authenticated_ = false;
  bool connected_ = false;
  bool rateLimited_ = false;
  qint64 backoffMs_;
  std::shared_ptr<Connection> current_;  // open
  std::shared_ptr<Connection> opening_;  // being opened
  std::optional<QString> nonce_;
  QSet<QString> subscribed_;
  models::OrderedMap<QString, GroupSub> groups_;

  Timer ping_;
  Timer liveness_;
  Timer retry_;
  Timer connectLimit_;

  std::map<int, std::function<void(bool)>> listeners_;
  int nextListener_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace velaro::app
