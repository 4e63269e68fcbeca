#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>

// What the relay's call rooms take and give. A room lives under a group
// (authorised by the group token) or stands alone among friends
// (authorised by a room token that its members share).
namespace velaro::app {

struct GroupScope {
  QString gid;
  QByteArray groupToken;
};
struct RoomScope {
  QByteArray roomToken;
};
using CallScope = std::variant<GroupScope, RoomScope>;

// "/v1/group/" + gid + "/call" or "/v1/call".
QString callScopeBase(const CallScope& scope);
// The token header of the scope, the token in unpadded base64url.
std::pair<QByteArray, QByteArray> callScopeAuth(const CallScope& scope);

// A local track to publish: the transceiver's mid and the track kind.
struct GroupCallTrack {
  QString mid;
  QString name;
  nlohmann::ordered_json toJson() const;
  bool operator==(const GroupCallTrack&) const = default;
};

// One's own seat in a room.
struct GroupCallSeat {
  QString pid;
  QString ptoken;
  bool operator==(const GroupCallSeat&) const = default;
};

// Another seat of the room and the names of the tracks it publishes.
struct GroupCallPeer {
  QString pid;
  QStringList tracks;
  bool operator==(const GroupCallPeer&) const = default;

  // A JSON list of {"pid", "tracks": [name]}; a type error for anything else.
  static QList<GroupCallPeer> listFrom(const nlohmann::json& list);
};

// The answer of create and join.
struct GroupCallJoined {
  GroupCallSeat seat;
  QString sdp;
  QList<GroupCallPeer> roster;

  static GroupCallJoined fromJson(const nlohmann::json& answer);
};

// A track that the relay forwards to the seat; no mid when it could not.
struct GroupCallPulledTrack {
  std::optional<QString> mid;
  QString name;
  QString pid;
  bool operator==(const GroupCallPulledTrack&) const = default;
};

struct GroupCallPull {
  std::optional<QString> sdp;  // the relay's offer when the tracks need one
  QList<GroupCallPulledTrack> tracks;
};

// A track asked for: its name on the seat that publishes it.
struct GroupCallWanted {
  QString name;
  QString pid;
  bool operator==(const GroupCallWanted&) const = default;
};

}  // namespace velaro::app
