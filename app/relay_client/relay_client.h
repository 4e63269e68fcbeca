#pragma once

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "models/groups.h"
#include "relay_client/group_call_records.h"
#include "relay_client/group_records.h"
#include "relay_client/http_transport.h"
#include "relay_client/relay_clock.h"
#include "relay_client/request_signer.h"
#include "runtime/clock.h"

// The relay's HTTPS JSON API. Owned by the messaging engine, main thread
// only; requests still running when it is destroyed must not outlive the
// transport, which the owner keeps for at least as long.
namespace velaro::app {

struct RelayReply {
  int status = 0;
  QByteArray body;
  std::optional<qint64> retryAfter;
};

// Throws RelayException for a status outside 200 to 299, with what the error
// body gives of code, message, current epoch and call id.
void checkRelayReply(const RelayReply& reply);

// The path as log lines show it: identifiers (segments of more than 16
// characters) cut to their first 8.
QString loggedPath(const QString& path);

class RelayClient {
 public:
  // Every request fails with a TimeoutException when it has not completed
  // 15 s after it started; the relay may still carry it out.
  RelayClient(HttpTransport& transport, Clock& clock, RelayClock& relayClock);

  RelayClock& relayClock() { return relayClock_; }

  // Inbox (the envelope carries its id; a repeated post is stored once).
  QCoro::Task<void> postInbox(const QString& sid, const nlohmann::ordered_json& envelope);

  // Bundles: none when the relay holds no bundle for the SID.
  QCoro::Task<std::optional<nlohmann::ordered_json>> getBundle(const QString& sid);
  QCoro::Task<void> putBundle(const QString& sid, const nlohmann::ordered_json& bundle, RequestSigner signer);

  // Push registrations; deleting an unknown one succeeds.
  QCoro::Task<void> putPush(const QString& sid, const nlohmann::ordered_json& body, RequestSigner signer);
  QCoro::Task<void> deletePush(const QString& sid, const QString& pushToken, RequestSigner signer);

  // Group queues.
  QCoro::Task<void> createGroup(const QString& gid, const QByteArray& groupToken);
  QCoro::Task<qint64> postGroupMsg(const QString& gid, const QByteArray& groupToken, const QByteArray& data,
                                   qint64 epoch, const QString& id, GroupMsgKind kind,
                                   std::optional<GroupRef> ref = {});
  QCoro::Task<GroupCommitResult> postGroupCommit(const QString& gid, const QByteArray& groupToken,
                                                 const QByteArray& commit, qint64 epoch, const QString& id,
                                                 const QByteArray& nextToken, std::optional<GroupRef> ref = {});
  QCoro::Task<void> deleteGroup(const QString& gid, const QByteArray& groupToken, models::GroupDeleteReason reason);

  // Call rooms: unsigned; create, join and count carry the scope's token,
  // the seat requests the seat's pid and ptoken. Answers are read strictly.
  QCoro::Task<GroupCallJoined> createGroupCall(CallScope scope, QString callId, QStringList ring, QString sdp,
                                               QList<GroupCallTrack> tracks, bool video);
  QCoro::Task<GroupCallJoined> joinGroupCall(CallScope scope, QString callId, QString sdp,
                                             QList<GroupCallTrack> tracks);
  QCoro::Task<GroupCallPull> pullGroupCall(CallScope scope, QString callId, GroupCallSeat seat,
                                           QList<GroupCallWanted> wanted);
  QCoro::Task<QList<GroupCallPeer>> pingGroupCall(CallScope scope, QString callId, GroupCallSeat seat);
  QCoro::Task<void> ringGroupCall(CallScope scope, QString callId, GroupCallSeat seat, QStringList sids);
  QCoro::Task<void> leaveGroupCall(CallScope scope, QString callId, GroupCallSeat seat);
  // None when the relay knows no such call.
  QCoro::Task<std::optional<qint64>> groupCallCount(GroupScope scope, QString callId);
  // A seat request: {"pid", "ptoken"} and then the extra fields, to the
  // call's path + "/" + verb; the answer's body.
  QCoro::Task<QByteArray> callPost(QByteArray method, CallScope scope, QString callId, QString verb,
                                   GroupCallSeat seat, nlohmann::ordered_json extra);

  // The request primitive: one exchange with its log lines and time-out.
  QCoro::Task<RelayReply> send(QByteArray method, QString path, std::optional<QByteArray> body = {},
                               HttpHeaders headers = {});
  // "X-IM-SID", "X-IM-TS" (the relay time) and "X-IM-Sig" of a signed request.
  QCoro::Task<HttpHeaders> signedHeaders(const QString& sid, const QString& method, const QString& path,
                                         const QByteArray& body, const RequestSigner& signer);

 private:
  QCoro::Task<void> sendSigned(const QString& sid, QByteArray method, QString path, QByteArray body,
                               RequestSigner signer);
  QCoro::Task<RelayReply> sendGroup(QByteArray method, QString path, const QByteArray& groupToken,
                                    const nlohmann::ordered_json& body);

  HttpTransport& transport_;
  Clock& clock_;
  RelayClock& relayClock_;
};

}  // namespace velaro::app
