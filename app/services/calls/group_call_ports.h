#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "models/json_codec.h"
#include "relay_client/group_call_records.h"
#include "services/calls/call_services.h"

// What the group call service needs of the rest of the app: the relay's call
// rooms and the state with its two messaging engines.
namespace velaro::app {
class RelayClient;
}

namespace velaro::app::calls {

class GroupCallRooms {
 public:
  virtual ~GroupCallRooms() = default;
  virtual QCoro::Task<GroupCallJoined> create(CallScope scope, QString callId, QStringList ring, QString sdp,
                                              QList<GroupCallTrack> tracks, bool video) = 0;
  virtual QCoro::Task<GroupCallJoined> join(CallScope scope, QString callId, QString sdp,
                                            QList<GroupCallTrack> tracks) = 0;
  virtual QCoro::Task<GroupCallPull> pull(CallScope scope, QString callId, GroupCallSeat seat,
                                          QList<GroupCallWanted> wanted) = 0;
  virtual QCoro::Task<void> renegotiate(CallScope scope, QString callId, GroupCallSeat seat, QString answerSdp) = 0;
  virtual QCoro::Task<QList<GroupCallPeer>> ping(CallScope scope, QString callId, GroupCallSeat seat) = 0;
  virtual QCoro::Task<void> ring(CallScope scope, QString callId, GroupCallSeat seat, QStringList sids) = 0;
  virtual QCoro::Task<void> leave(CallScope scope, QString callId, GroupCallSeat seat) = 0;
  // None when the relay knows no such call.
  virtual QCoro::Task<std::optional<qint64>> count(GroupScope scope, QString callId) = 0;
};

// The call rooms of the relay client.
class RelayGroupCallRooms final : public GroupCallRooms {
 public:
  explicit RelayGroupCallRooms(RelayClient& relay) : relay_(relay) {}
  QCoro::Task<GroupCallJoined> create(CallScope scope, QString callId, QStringList ring, QString sdp,
                                      QList<GroupCallTrack> tracks, bool video) override;
  QCoro::Task<GroupCallJoined> join(CallScope scope, QString callId, QString sdp,
                                    QList<GroupCallTrack> tracks) override;
  QCoro::Task<GroupCallPull> pull(CallScope scope, QString callId, GroupCallSeat seat,
                                  QList<GroupCallWanted> wanted) override;
  QCoro::Task<void> renegotiate(CallScope scope, QString callId, GroupCallSeat seat, QString answerSdp) override;
  QCoro::Task<QList<GroupCallPeer>> ping(CallScope scope, QString callId, GroupCallSeat seat) override;
  QCoro::Task<void> ring(CallScope scope, QString callId, GroupCallSeat seat, QStringList sids) override;
  QCoro::Task<void> leave(CallScope scope, QString callId, GroupCallSeat seat) override;
  QCoro::Task<std::optional<qint64>> count(GroupScope scope, QString callId) override;

 private:
  RelayClient& relay_;
};

using GroupSignalHandler = std::function<void(AccountPtr, GroupPtr, const QString& sender, const QString& kind,
                                              const QByteArray& payload, std::int64_t tsMs)>;
using RoomSignalHandler = std::function<void(AccountPtr, FriendPtr, const QString& kind, const QByteArray& payload,
                                             std::int64_t tsMs)>;

class GroupCallHost {
 public:
  virtual ~GroupCallHost() = default;
  virtual bool isLocalAccount(const QString& sid) const = 0;
  // The state's own listeners: notices changed, or a call was cleared.
  virtual void notifyState() = 0;
  // A short vibration where the device has one.
  virtual void buzz() = 0;
  // The friend of that SID that 1:1 messages can reach now: ready and not blocked.
  virtual FriendPtr reachableFriend(const AccountPtr& account, const QString& sid) const = 0;
  // A group system message to the whole group.
  virtual QCoro::Task<void> sendGroupSignal(AccountPtr account, GroupPtr group, QString kind, QByteArray payload) = 0;
  // A 1:1 system message by one-time key, without id or push kind.
  virtual QCoro::Task<void> sendRoomSignal(AccountPtr account, FriendPtr contact, QString kind,
                                           QByteArray payload) = 0;
  virtual void setSignalHandlers(GroupSignalHandler group, RoomSignalHandler room) = 0;
  // The group calls going on in the account's groups, written sealed in the
  // background and read at the start; none when nothing was kept.
  virtual void keepNotices(const QString& accountSid, models::Json kept) = 0;
  virtual QCoro::Task<std::optional<models::Json>> keptNotices(AccountPtr account) = 0;
};

}  // namespace velaro::app::calls
