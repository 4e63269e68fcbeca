#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "bindings/messaging_records.h"
#include "bindings/secret_bytes.h"
#include "models/friends.h"
#include "models/ordered_map.h"
#include "models/times.h"

// Friend requests: the own ones that wait for an answer and the received ones.
namespace velaro::app::models {

// An own friend request waiting for the peer's answer; one per peer SID.
struct PendingRequest {
  QString peerSid;
  FkKeys myFk;  // the own FK pair offered with the request
  QString reqId;
  QByteArray peerIk;
  QByteArray peerDkPub;
  bool verified = false;  // carried over to the friend
  QString note;
  QString greeting;
  std::optional<QString> peerName;  // taken as the username while the peer's own is empty
  bool renew = false;               // renews an existing friendship
  Time sentAt{};
  OrderedMap<QString, SecretBytes> ownMk;
  QList<OwnKeybook> ownBooks;

  // A request expires a week after the second it was sent in.
  bool expiredAt(std::int64_t now) const;
};

// A received request; kept among the recoveries when it restores an existing
// friendship.
struct FriendRequest {
  QString sid;
  Time at{};
  std::optional<Intro> intro;  // the requester's signed introduction
  std::optional<QString> reqId;
  QString greeting;
  QString username;

  // The username, else the given text for an unknown user.
  QString displayName(const QString& unknownUser) const {
    return username.isEmpty() ? unknownUser : username;
  }
};

}  // namespace velaro::app::models
