#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/serial_queue.h"
#include "services/calls/group_call_engine.h"

// The record of the current group or room call, shared by the engine's files.
namespace velaro::app::calls {

struct GroupCallCamera {
  bool on = true;
  std::int64_t tsMs = 0;
};

struct GroupCallEngine::Call {
  AccountPtr account;
  GroupPtr group;          // none for a room call
  SecretBytes roomToken;   // room calls only
  QStringList participants;  // room calls: whom room signals go to, never our own SID
  SecretBytes key;
  GroupCallInfo info;
  std::shared_ptr<GroupCallMedia> media;
  std::optional<GroupCallSeat> seat;
  std::optional<GroupCallSeat> oldSeat;
  bool ended = false;
  bool rejoined = false;
  bool buzzed = false;
  bool connected = false;
  // Every other seat known in the room, in the order it became known, with the
  // mid of each track pulled from it, by track name.
  std::vector<std::pair<QString, QMap<QString, QString>>> pulled;
  QHash<QString, QString> pidSids;
  QHash<QString, GroupCallCamera> cams;
  SerialQueue syncs;
  Timer ringTimer;
  Timer aloneTimer;
  Timer pingTimer;
  Timer retryTimer;
  int retries = 0;

  bool isRoom() const { return !group; }
  const QString& id() const { return info.callId; }
  CallScope scope() const {
    if (group) return GroupScope{group->gid, group->token};
    return RoomScope{QByteArray(roomToken.view().data(), roomToken.view().size())};
  }
  QMap<QString, QString>* pulledFrom(const QString& pid) {
    for (auto& [held, tracks] : pulled) {
      if (held == pid) return &tracks;
    }
    return nullptr;
  }
  void addParticipant(const QString& sid) {
    if (sid != account->sid() && !participants.contains(sid)) participants.append(sid);
  }
};

// "gcall " and the first 8 characters of the call id start its log lines.
inline QString groupCallLogId(const QString& callId) { return callId.left(8); }

}  // namespace velaro::app::calls
