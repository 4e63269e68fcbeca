#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "models/enum_texts.h"
#include "models/times.h"

// What the call services publish: immutable snapshots of the current call,
// replaced whole on every change, and the enumerations of its progress.
namespace velaro::app::calls {

// Screens order their phase texts by this order.
enum class CallPhase { outgoing, ringing, connecting, active, reconnecting, ended };
// A call_end signal carries the name; decoding relies on the order.
enum class CallEndReason { hangup, decline, busy, timeout, cancel, failed };
enum class GroupCallPhase { ringing, joining, active, ended };
// Why a capture device is not in use: none on the machine, or one that
// would not start.
enum class CaptureProblem { absent, failed };

// A peer connection's state as the media layer reports it.
enum class MediaState { connecting, connected, disconnected, failed, closed };

// The reason named by a received call_end; failed for any other name.
CallEndReason callEndReasonNamed(const QString& name);

// The fields of a 1:1 call that change while it runs; an absent one is kept.
struct CallInfoChange {
  std::optional<CallPhase> phase;
  std::optional<models::Time> connectedAt;
  std::optional<CallEndReason> endReason;
  std::optional<bool> muted;
  std::optional<bool> speaker;
  std::optional<bool> cameraOn;
  std::optional<bool> cameraAvailable;
  std::optional<bool> frontCamera;
  std::optional<bool> peerVideo;
  std::optional<CaptureProblem> microphone;
};

// One 1:1 call as the screens see it.
struct CallInfo {
  QString callId;  // the offer message's id
  QString accountSid;
  QString peerSid;
  bool outgoing = false;
  CallPhase phase = CallPhase::outgoing;
  std::optional<models::Time> connectedAt;  // when the media first connected
  std::optional<CallEndReason> endReason;
  bool muted = false;
  bool speaker = false;
  bool video = false;
  bool cameraOn = false;
  bool cameraAvailable = false;
  bool frontCamera = true;
  bool peerVideo = false;
  // Set when the call goes on without our microphone: the peer hears nothing.
  std::optional<CaptureProblem> microphone;

  // Ids, parties, direction and kind never change; set fields are never cleared.
  CallInfo copyWith(const CallInfoChange& change) const;
  bool operator==(const CallInfo&) const = default;
};

// Who was rung into a group or room call, by whom and when.
struct GroupCallInvite {
  std::int64_t atMs = 0;
  QString by;
  QString sid;
  bool operator==(const GroupCallInvite&) const = default;
};

struct GroupCallInfoChange {
  std::optional<GroupCallPhase> phase;
  std::optional<bool> muted;
  std::optional<bool> speaker;
  std::optional<bool> cameraOn;
  std::optional<bool> cameraAvailable;
  std::optional<CaptureProblem> microphone;
  std::optional<QString> endText;
  std::optional<QList<GroupCallInvite>> invites;
  std::optional<QMap<QString, std::int64_t>> declined;
};

// A seat in the call room other than ours: who holds it, once known, and the
// mid under which the seat's media holds its video, while it shows one.
struct GroupCallMember {
  QString pid;
  std::optional<QString> sid;
  std::optional<QString> stream;
  bool operator==(const GroupCallMember&) const = default;
};

// One group or room call as the screens see it.
struct GroupCallInfo {
  QString callId;
  QString accountSid;
  std::optional<QString> groupId;  // none for a room call among friends
  bool video = false;
  bool outgoing = false;  // started from this device
  GroupCallPhase phase = GroupCallPhase::ringing;
  std::optional<QString> inviter;
  bool muted = false;
  bool speaker = false;
  bool cameraOn = false;
  // A video call whose camera could not be opened goes on as a voice seat.
  bool cameraAvailable = true;
  std::optional<CaptureProblem> microphone;  // as in a 1:1 call
  std::optional<QString> endText;
  QList<GroupCallInvite> invites;
  QMap<QString, std::int64_t> declined;  // SID to when it declined
  QList<GroupCallMember> members;

  GroupCallInfo copyWith(const GroupCallInfoChange& change) const;
  // Whether the call page must be opened for this call.
  bool needsScreen() const;
  bool operator==(const GroupCallInfo&) const = default;
};

}  // namespace velaro::app::calls

namespace velaro::app::models {

template <>
struct EnumTexts<calls::CallPhase> {
  static constexpr std::array values{std::pair{calls::CallPhase::outgoing, "outgoing"},
                                     std::pair{calls::CallPhase::ringing, "ringing"},
                                     std::pair{calls::CallPhase::connecting, "connecting"},
                                     std::pair{calls::CallPhase::active, "active"},
                                     std::pair{calls::CallPhase::reconnecting, "reconnecting"},
                                     std::pair{calls::CallPhase::ended, "ended"}};
};

template <>
struct EnumTexts<calls::CallEndReason> {
  static constexpr std::array values{
      std::pair{calls::CallEndReason::hangup, "hangup"}, std::pair{calls::CallEndReason::decline, "decline"},
      std::pair{calls::CallEndReason::busy, "busy"},     std::pair{calls::CallEndReason::timeout, "timeout"},
      std::pair{calls::CallEndReason::cancel, "cancel"}, std::pair{calls::CallEndReason::failed, "failed"}};
};

template <>
struct EnumTexts<calls::MediaState> {
  static constexpr std::array values{std::pair{calls::MediaState::connecting, "connecting"},
                                     std::pair{calls::MediaState::connected, "connected"},
                                     std::pair{calls::MediaState::disconnected, "disconnected"},
                                     std::pair{calls::MediaState::failed, "failed"},
                                     std::pair{calls::MediaState::closed, "closed"}};
};

}  // namespace velaro::app::models
