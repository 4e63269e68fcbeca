/*
 * Runs one JSON-over-WebSocket session with the relay at a time and replaces it after a loss. An
 * attempt sits in opening_ until its link opens, then moves to current_; handlers compare against
 * these two, so late events of an abandoned connection leave the session alone. The relay's
 * challenge leads to an auth frame and the group subscriptions, and its ready frame names the
 * accepted SIDs, which decide the connected flag. A loss clears the session state and schedules a
 * retry, while groups_ survives for the next login. close() or an empty login list halts this
 * until start().
 */
#include "relay_client/relay_socket.h"

#include <QUrl>

#include "models/base64url.h"
#include "network/transport_errors.h"
#include "relay_client/one_shot.h"
#include "relay_client/relay_limits.h"
#include "relay_client/socket_frames.h"
#include "runtime/detached.h"
#include "runtime/log.h"

namespace velaro::app {

// One connection attempt and its link. The link's events hold it weakly, because it owns the link
// they were given to and a strong capture would form a cycle. ended is what close() waits on.
struct RelaySocket::Connection {
  std::unique_ptr<WsLink> link;
  OneShot<bool> ended;
};

RelaySocket::RelaySocket(QString host, WsConnector& connector, Clock& clock, RelayClock& relayClock,
                         RelaySocketCallbacks callbacks, RandomUnit random)
    : host_(std::move(host)),
      connector_(connector),
      clock_(clock),
      relayClock_(relayClock),
      callbacks_(std::move(callbacks)),
      random_(std::move(random)),
      backoffMs_(relay_limits::kBackoffStartMs) {}

// alive_ goes with the members, which is how an authenticate() still suspended at that moment
// learns that it must not touch the socket.
RelaySocket::~RelaySocket() = default;

void RelaySocket::start() {
  // closed_ is true from construction, so the first call passes; a socket that is connected,
  // connecting or waiting for a retry is left as it is.
  if (!closed_ && !idle_) return;
  closed_ = false;
  idle_ = false;
  connect();
}

void RelaySocket::connect() {
  if (closed_ || idle_ || connecting_) return;
  connecting_ = true;
  const QUrl url(QStringLiteral("wss://") + host_ + QStringLiteral("/v1/ws"));
  relayLog(QStringLiteral("WS connecting ") + url.toString());
  auto connection = std::make_shared<Connection>();
  std::weak_ptr<Connection> weak = connection;
  connection->link = connector_.create(WsLinkEvents{
      .opened =
          [this, weak] {
            if (auto c = weak.lock()) onOpened(c);
          },
      .failed =
          [this, weak](const QString& error) {
            if (auto c = weak.lock()) {
              // Set before the handler runs, so a close() waiting on this connection completes
              // even when the handler ignores the event.
              c->ended.set(true);
              onConnectFailed(c, error);
            }
          },
      .text =
          [this, weak](const QString& text) {
            if (auto c = weak.lock()) onFrame(c, text);
          },
      .binary =
          [this, weak] {
            // The content of a binary frame is not read, but its arrival proves the connection
            // alive and restarts the 75 s limit.
            if (auto c = weak.lock(); c && c == current_) armLiveness(relay_limits::kLivenessMs, {});
          },
      .closed =
          [this, weak](int code, const QString& reason) {
            if (auto c = weak.lock()) {
              c->ended.set(true);
              // A close during opening counts as a failed attempt; onDisconnect would ignore it,
              // as current_ is not this connection, and no retry would follow.
              if (c == opening_) return onConnectFailed(c, QStringLiteral("closed before it opened"));
              onDisconnect(c, code, reason);
            }
          },
  });
  // Stored before open(), so that an event raised from inside that call already finds its
  // connection in opening_.
  opening_ = connection;
  connectLimit_ = clock_.startTimer(relay_limits::kConnectTimeoutMs, [this, weak] {
    if (auto c = weak.lock()) onConnectFailed(c, logErr(TimeoutException(QStringLiteral("WS connect"),
                                                                         relay_limits::kConnectTimeoutMs)));
  });
  connection->link->open(url);
}

void RelaySocket::onOpened(const std::shared_ptr<Connection>& connection) {
  if (connection != opening_) return;
  connectLimit_.cancel();
  opening_.reset();
  connecting_ = false;
  relayLog(QStringLiteral("WS open"));
  if (closed_ || idle_) return;  // dropping the connection closes it
  current_ = connection;
  ping_ = clock_.startRepeating(relay_limits::kPingIntervalMs, [this] { sendPing(); });
  armLiveness(relay_limits::kLivenessMs, {});
}

void RelaySocket::onConnectFailed(const std::shared_ptr<Connection>& connection, const QString& error) {
  // The time-out and the link's own failure both end here. The first clears opening_, so the
  // second is ignored and one attempt schedules one retry at most.
  if (connection != opening_) return;
  connectLimit_.cancel();
  opening_.reset();
  connecting_ = false;
  relayLog(QStringLiteral("WS connect failed: ") + error);
  scheduleRetry();
}

void RelaySocket::onDisconnect(const std::shared_ptr<Connection>& connection, int code, const QString& reason) {
  relayLog(QStringLiteral("WS closed code=%1 reason=%2").arg(code).arg(reason));
  if (connection != current_) return;
  reset();
  // 4429 sets a mark that stays until a ready frame accepts a SID. 4408 takes the back-off to
  // 1,000 ms again, but not while that mark is set.
  if (code == relay_limits::kCloseRateLimited) {
    rateLimited_ = true;
  } else if (code == relay_limits::kCloseLoginTimeout && !rateLimited_) {
    backoffMs_ = relay_limits::kBackoffStartMs;
  }
  scheduleRetry();
}

void RelaySocket::dead(const std::shared_ptr<Connection>& connection, const QString& reason) {
  if (connection != current_) return;
  relayLog(QStringLiteral("WS dead: ") + reason + QStringLiteral(", reconnecting"));
  // Clearing current_ before closing makes the closed event that follows fail the check in
  // onDisconnect, so the retry below is not scheduled twice. The caller's shared pointer keeps the
  // link alive through close().
  reset();
  connection->link->close();
  scheduleRetry();
}

void RelaySocket::reset() {
  ping_.cancel();
  liveness_.cancel();
  current_.reset();
  nonce_.reset();
  authenticated_ = false;
  subscribed_.clear();
  setConnected(false);
}

void RelaySocket::scheduleRetry() {
  if (closed_ || idle_) return;
  retry_.cancel();
  // The delay is worked out before the back-off advances: from the initial 1,000 ms, the first
  // retry uses 1,000 and the one after it uses nextBackoffMs(1000). The rate-limit mark goes in as
  // well, since it slows the retry.
  const qint64 delay = reconnectDelayMs(backoffMs_, rateLimited_, random_());
  relayLog(QStringLiteral("WS retry in %1ms").arg(delay));
  retry_ = clock_.startTimer(delay, [this] { connect(); });
  backoffMs_ = nextBackoffMs(backoffMs_);
}

// Every text or binary frame of the current connection calls this with 75,000 ms, so the timer
// fires only after silence. An empty reason becomes "no frames for 75s" for that delay.
void RelaySocket::armLiveness(qint64 delayMs, const QString& reason) {
  std::weak_ptr<Connection> weak = current_;
  const QString why = reason.isEmpty() ? QStringLiteral("no frames for %1s").arg(delayMs / 1000) : reason;
  liveness_ = clock_.startTimer(delayMs, [this, weak, why] {
    if (auto c = weak.lock()) dead(c, why);
  });
}

void RelaySocket::wake() {
  if (closed_ || idle_) return;
  if (current_) {
    sendPing();
    // Shortens the limit to 5,000 ms. Whatever frame arrives next, not just a pong, goes through
    // the normal path and restores 75,000 ms.
    armLiveness(relay_limits::kWakeProbeMs, QStringLiteral("no answer to the wake ping"));
    return;
  }
  // An attempt under way is left to finish, and under a rate limit the scheduled retry keeps its
  // time: waking must not cut that wait short.
  if (connecting_ || rateLimited_) return;
  retry_.cancel();
  backoffMs_ = relay_limits::kBackoffStartMs;
  relayLog(QStringLiteral("WS wake: reconnecting now"));
  connect();
}

QCoro::Task<void> RelaySocket::close() {
  // Set first, because connect() and scheduleRetry() both check it; nothing that runs during the
  // shutdown, such as a connection listener, can bring up a new connection through them.
  closed_ = true;
  retry_.cancel();
  connectLimit_.cancel();
  connecting_ = false;
  opening_.reset();
  // Kept in a local because reset() drops current_, and the link has to live until its closing
  // handshake ends or the 5,000 ms limit completes ended.
  std::shared_ptr<Connection> connection = current_;
  reset();
  if (!connection || !connection->link->isOpen()) co_return;
  // A relay that does not answer the closing handshake is dropped after the probe time.
  Timer limit = clock_.startTimer(relay_limits::kWakeProbeMs, [connection] { connection->ended.set(true); });
  connection->link->close();
  co_await connection->ended;
}

void RelaySocket::onFrame(const std::shared_ptr<Connection>& connection, const QString& text) {
  if (connection != current_) return;
  armLiveness(relay_limits::kLivenessMs, {});
  // Parsed from the UTF-8 bytes themselves, without a std::string copy of them.
  const QByteArray utf8 = text.toUtf8();
  // With exceptions turned off, bad JSON comes back as a discarded value. Valid JSON that is not
  // an object is dropped too, since everything below looks up keys.
  Frame frame = Frame::parse(utf8.cbegin(), utf8.cend(), nullptr, false);
  if (frame.is_discarded() || !frame.is_object()) {
    relayLog(QStringLiteral("WS <- non-JSON frame %1B").arg(text.size()));
    return;
  }
  const QString type = frameText(frame, "type");
  // Logging has to come before the dispatch, because a "msg" frame is moved into its callback and
  // is no longer readable here.
  if (relayLogOn()) {
    if (const QString line = frameLogLine(type, frame); !line.isEmpty()) relayLog(line);
  }

  if (type == QLatin1String("challenge")) {
    onChallenge(connection, frame);
  } else if (type == QLatin1String("ready")) {
    onReadyFrame(frame);
  } else if (type == QLatin1String("msg")) {
    callbacks_.onMessage(std::move(frame));
  } else if (type == QLatin1String("pong")) {
    observeServerTime(frame);
  } else if (type == QLatin1String("group_ready") || type == QLatin1String("group_msg") ||
             type == QLatin1String("cursor_expired")) {
    callbacks_.onGroupFrame(frame);
  } else if (type == QLatin1String("group_gone")) {
    // Removed before the callback, so that the next login does not subscribe a group the relay
    // reported gone.
    groups_.remove(frameText(frame, "gid"));
    callbacks_.onGroupFrame(frame);
  } else if (type == QLatin1String("error")) {
    if (frame.contains("gid") && frame["gid"].is_string()) {
      onGroupError(frame, frameText(frame, "gid"));
    } else {
      onConnectionError(frame);
    }
  }
}

void RelaySocket::observeServerTime(const Frame& frame) {
  const auto ts = frame.find("server_ts");
  if (ts != frame.end() && ts->is_number_integer()) relayClock_.observe(ts->get<qint64>());
}

void RelaySocket::onChallenge(const std::shared_ptr<Connection>& connection, const Frame& frame) {
  // reset() clears the nonce, so the first challenge on the next connection is accepted again.
  if (nonce_) return;  // only the first challenge of a connection counts
  nonce_ = frameText(frame, "nonce");
  observeServerTime(frame);
  startDetached(authenticate(connection, *nonce_), QStringLiteral("WS auth"));
}

// Takes the connection and nonce by value, because the coroutine can outlive both the caller's
// references and nonce_.
QCoro::Task<void> RelaySocket::authenticate(std::shared_ptr<Connection> connection, QString nonce) {
  std::weak_ptr<int> alive = alive_;
  try {
    const QList<AuthEntry> subs = co_await callbacks_.buildAuth(nonce);
    // While the entries were built the socket may have been destroyed or have moved to another
    // connection. alive comes first, since current_ is a member and may be gone.
    if (alive.expired() || connection != current_) co_return;
    if (subs.isEmpty()) {
      relayLog(QStringLiteral("WS no account to subscribe, disconnecting"));
      // With no entries a retry would be pointless. idle_ blocks scheduleRetry() and wake(), and
      // since reset() clears current_, the later closed event is just logged.
      idle_ = true;
      reset();
      connection->link->close();
      co_return;
    }
    nlohmann::ordered_json frame = {{"type", "auth"}, {"subs", nlohmann::ordered_json::array()}};
    QStringList sids;
    for (const AuthEntry& entry : subs) {
      frame["subs"].push_back(entry);
      sids.push_back(logSid(QString::fromStdString(entry.value("sid", std::string()))));
    }
    send(frame);
    relayLog(QStringLiteral("WS -> auth subs=") + logList(sids));
    // Means that the auth frame was handed to send(), not that the relay accepted it; that shows
    // in the ready frame. From here on group and sub_add frames may be sent.
    authenticated_ = true;
    // Resumes each group at the position the owner reports now, not at the since value stored when
    // it was subscribed, which may be long outdated.
    for (const auto& [gid, sub] : groups_) sendGroupSub(gid, callbacks_.groupPosition(gid));
  } catch (const std::exception& failure) {
    if (alive.expired()) co_return;
    relayLog(QStringLiteral("WS build auth failed: ") + logErr(failure));
    // Unlike the empty list above, this leaves current_ set, so the closed event passes through
    // onDisconnect and schedules a retry.
    if (connection == current_) connection->link->close();
  }
}

void RelaySocket::onReadyFrame(const Frame& frame) {
  const QStringList accepted = frameSids(frame, "subs");
  // Works on the running set, so a ready frame that lists one added SID keeps the others. Failures
  // go first: a SID named in both lists ends up subscribed.
  for (const QString& sid : frameSids(frame, "failed")) subscribed_.remove(sid);
  for (const QString& sid : accepted) subscribed_.insert(sid);
  // Opening a link is not enough to reset the back-off; the relay must accept a SID, otherwise
  // logins that keep failing would retry at the shortest delay.
  if (!accepted.isEmpty()) {
    backoffMs_ = relay_limits::kBackoffStartMs;
    rateLimited_ = false;
  }
  setConnected(!subscribed_.isEmpty());
  callbacks_.onReady(frame);
}

void RelaySocket::onGroupError(const Frame& frame, const QString& gid) {
  const QString code = frameText(frame, "code");
  // These two codes end the subscription for later logins as well. "revoked" instead subscribes
  // again with the token held in groups_, provided the group is still there.
  if (code == QLatin1String("not_found") || code == QLatin1String("bad_request")) {
    groups_.remove(gid);
  } else if (code == QLatin1String("revoked") && groups_.contains(gid)) {
    sendGroupSub(gid, callbacks_.groupPosition(gid));
  }
  callbacks_.onGroupFrame(frame);
}

void RelaySocket::onConnectionError(const Frame& frame) {
  if (frame.contains("sid") && frame["sid"].is_string()) {
    subscribed_.remove(frameText(frame, "sid"));
    setConnected(!subscribed_.isEmpty());
  } else if (frameText(frame, "code") == QLatin1String("rate_limited")) {
    rateLimited_ = true;
  }
  callbacks_.onError(frame);
}

void RelaySocket::ack(const QString& sid, const QStringList& ids) {
  // 2,500 ids go out as frames of 1,000, 1,000 and 500; an empty list sends nothing.
  for (qsizetype from = 0; from < ids.size(); from += relay_limits::kAckIdsPerFrame) {
    const QStringList run = ids.mid(from, relay_limits::kAckIdsPerFrame);
    nlohmann::ordered_json frame = {{"type", "ack"}, {"sid", sid.toStdString()}, {"ids", nlohmann::ordered_json::array()}};
    for (const QString& id : run) frame["ids"].push_back(id.toStdString());
    send(frame);
    relayLog(QStringLiteral("WS -> ack sid=%1 n=%2").arg(logSid(sid)).arg(run.size()));
  }
}

void RelaySocket::addSub(const AuthEntry& entry) {
  const QString sid = QString::fromStdString(entry.value("sid", std::string()));
  relayLog(QStringLiteral("WS -> sub_add sid=%1 authed=%2")
               .arg(logSid(sid), authenticated_ ? QStringLiteral("true") : QStringLiteral("false")));
  if (!authenticated_) return;
  nlohmann::ordered_json frame = {{"type", "sub_add"}};
  for (const auto& [key, value] : entry.items()) frame[key] = value;
  send(frame);
}

void RelaySocket::subscribeGroup(const QString& gid, const QByteArray& groupToken, qint64 since) {
  // Stored even before login, when authenticate() will send it. Calling again for the same gid
  // replaces both token and position.
  groups_.insertOrAssign(gid, GroupSub{groupToken, since});
  if (authenticated_) sendGroupSub(gid, since);
}

void RelaySocket::sendGroupSub(const QString& gid, qint64 since) {
  const GroupSub* sub = groups_.find(gid);
  if (!sub) return;
  relayLog(QStringLiteral("WS -> group_sub gid=%1 since=%2").arg(logSid(gid)).arg(since));
  send({{"type", "group_sub"},
        {"gid", gid.toStdString()},
        {"token", models::toBase64Url(sub->token).toStdString()},
        {"since", since}});
}

void RelaySocket::unsubscribeGroup(const QString& gid) {
  if (!groups_.remove(gid)) return;
  relayLog(QStringLiteral("WS -> group_unsub gid=") + logSid(gid));
  if (authenticated_) send({{"type", "group_unsub"}, {"gid", gid.toStdString()}});
}

void RelaySocket::updateGroupToken(const QString& gid, const QByteArray& groupToken) {
  GroupSub* sub = groups_.find(gid);
  if (!sub) return;
  sub->token = groupToken;
  relayLog(QStringLiteral("WS -> group_token gid=") + logSid(gid));
  if (authenticated_) {
    send({{"type", "group_token"}, {"gid", gid.toStdString()}, {"token", models::toBase64Url(groupToken).toStdString()}});
  }
}

void RelaySocket::sendPing() { send({{"type", "ping"}, {"ts", relayClock_.now()}}); }

void RelaySocket::send(const nlohmann::ordered_json& frame) {
  // Nothing is queued: without an open link the frame is dropped. Group subscriptions recover
  // because authenticate() sends them again from groups_.
  if (current_ && current_->link->isOpen()) current_->link->sendText(QString::fromStdString(frame.dump()));
}

void RelaySocket::setConnected(bool connected) {
  if (connected == connected_) return;
  connected_ = connected;
  std::vector<std::function<void(bool)>> current;
  // Calls a copy, since a listener may add or remove listeners while it runs. One removed during
  // the round is still called in that round.
  for (const auto& [id, listener] : listeners_) current.push_back(listener);
  for (const auto& listener : current) listener(connected);
}

int RelaySocket::addConnectionListener(std::function<void(bool)> listener) {
  listeners_.emplace(nextListener_, std::move(listener));
  return nextListener_++;
}

void RelaySocket::removeConnectionListener(int id) { listeners_.erase(id); }

}  // namespace velaro::app
