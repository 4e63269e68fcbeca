/*
 * Carries a group call's room operations to the relay client. Arguments are taken by value and
 * moved on, and most methods return the client's own task without being coroutines themselves, so
 * results and failures reach the caller when it awaits that task. renegotiate differs: it builds a
 * request body and waits for the reply itself.
 */
#include "relay_client/relay_client.h"
#include "services/calls/group_call_ports.h"

namespace velaro::app::calls {

QCoro::Task<GroupCallJoined> RelayGroupCallRooms::create(CallScope scope, QString callId, QStringList ring,
                                                         QString sdp, QList<GroupCallTrack> tracks, bool video) {
  return relay_.createGroupCall(std::move(scope), std::move(callId), std::move(ring), std::move(sdp),
                                std::move(tracks), video);
}

QCoro::Task<GroupCallJoined> RelayGroupCallRooms::join(CallScope scope, QString callId, QString sdp,
                                                       QList<GroupCallTrack> tracks) {
  return relay_.joinGroupCall(std::move(scope), std::move(callId), std::move(sdp), std::move(tracks));
}

QCoro::Task<GroupCallPull> RelayGroupCallRooms::pull(CallScope scope, QString callId, GroupCallSeat seat,
                                                     QList<GroupCallWanted> wanted) {
  return relay_.pullGroupCall(std::move(scope), std::move(callId), std::move(seat), std::move(wanted));
}

QCoro::Task<void> RelayGroupCallRooms::renegotiate(CallScope scope, QString callId, GroupCallSeat seat,
                                                   QString answerSdp) {
  // The nested braces make a JSON object with one member, sdp, rather than an array.
  nlohmann::ordered_json extra = {{"sdp", answerSdp.toStdString()}};
  auto posted = relay_.callPost("PUT", std::move(scope), std::move(callId), QStringLiteral("renegotiate"),
                                std::move(seat), std::move(extra));
  // Awaited so that a failed request throws to pullBatch before it records any track; a value in
  // the reply is dropped, since callers need to know just that it went through.
  co_await posted;
}

QCoro::Task<QList<GroupCallPeer>> RelayGroupCallRooms::ping(CallScope scope, QString callId, GroupCallSeat seat) {
  return relay_.pingGroupCall(std::move(scope), std::move(callId), std::move(seat));
}

QCoro::Task<void> RelayGroupCallRooms::ring(CallScope scope, QString callId, GroupCallSeat seat, QStringList sids) {
  return relay_.ringGroupCall(std::move(scope), std::move(callId), std::move(seat), std::move(sids));
}

QCoro::Task<void> RelayGroupCallRooms::leave(CallScope scope, QString callId, GroupCallSeat seat) {
  return relay_.leaveGroupCall(std::move(scope), std::move(callId), std::move(seat));
}

// An empty optional passes through as the client returns it, so callers must tell it apart from a
// count of 0.
QCoro::Task<std::optional<qint64>> RelayGroupCallRooms::count(GroupScope scope, QString callId) {
  return relay_.groupCallCount(std::move(scope), std::move(callId));
}

}  // namespace velaro::app::calls
