#pragma once

#include <qcoro/qcorotask.h>

#include <QSet>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

#include "invites/invite_link.h"
#include "services/messaging/accepts_under_way.h"
#include "services/messaging/messaging_app_state.h"

// Sending friend requests and answering them: the introduction, the per-SID
// limit, the pending request with its restoration and expiry, acceptance,
// the peer's keys, the check of a renewal and of an invite's username.
namespace velaro::app::messaging {

class DirectMessaging;

struct RequestOptions {
  QString invite;
  std::optional<QString> peerName;
};

class FriendRequests {
 public:
  explicit FriendRequests(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<void> sendFriendRequest(AccountPtr account, invites::InviteLink link, QString greeting, QString peerName,
                                      bool verified);
  QCoro::Task<void> requestGroupMember(AccountPtr account, QString sid, QString peerName, QString greeting);
  // Throws a state error with a text for the user, or the relay's or the
  // core's error. A post whose outcome is unknown keeps the pending request;
  // the next request to the SID repeats it with the same FK and id.
  QCoro::Task<void> sendRequest(AccountPtr account, QString sid, QString greeting, bool verified,
                                RequestOptions options = {});
  void checkRequestLimit(SubAccount& account, const QString& sid, std::int64_t now);
  Intro intro(const SubAccount& account, const FkKeys& fk, QString greeting = {}, QString invite = {},
              QString reqId = {}) const;
  void restorePending(SubAccount& account, const QString& sid, std::optional<models::PendingRequest> earlier);
  void expirePending(SubAccount& account, std::int64_t now);

  QCoro::Task<FriendPtr> acceptRequest(AccountPtr account, models::FriendRequest request);
  // Drops the FK made for answering the request, if any (its seed zero-fills itself).
  void forgetPrepared(const SubAccount& account, const models::FriendRequest& request);
  QCoro::Task<void> sendAccept(AccountPtr account, QString sid, FkKeys fk, QByteArray peerFkPub, QString reqId,
                               QString id);
  void setPeer(Friend& contact, const Intro& intro, FkKeys myFk);
  // The acceptances whose friend is not stored yet, by the key they offered.
  AcceptsUnderWay& acceptsUnderWay() { return underWay_; }
  QCoro::Task<std::optional<QString>> renewProblem(AccountPtr account, Intro intro, std::int64_t now);
  // The verified username, or none.
  QCoro::Task<std::optional<QString>> verifyInvite(invites::InviteLink link);

 private:
  // An acceptance that has not gone out yet: the FK and the message id that
  // a retry uses again. Memory only.
  struct PreparedAccept {
    FkKeys fk;
    QString id;
  };
  static QString requestKey(const SubAccount& account, const QString& id);

  DirectMessaging& engine_;
  std::map<QString, PreparedAccept> prepared_;  // by uid + "/" + request id
  QSet<QString> unconfirmed_;                // uid + "/" + peer SID of requests whose post may have arrived
  AcceptsUnderWay underWay_;
};

}  // namespace velaro::app::messaging
