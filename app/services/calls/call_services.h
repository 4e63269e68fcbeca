#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/accounts.h"
#include "models/groups.h"
#include "services/calls/call_types.h"

class QVideoSink;

// The 1:1 and group call services as the application state makes, wires and
// reads them. Owned by AppState for the life of the process, main thread
// only.
namespace velaro::app::calls {

using AccountPtr = std::shared_ptr<models::SubAccount>;
using FriendPtr = std::shared_ptr<models::Friend>;

// A TURN (or other ICE) server as the relay lists it.
struct IceServer {
  QStringList urls;  // at least one
  std::optional<QString> username;
  std::optional<QString> credential;
  bool operator==(const IceServer&) const = default;
};

// The TURN servers for a sub-account, fetched anew for every call.
using TurnFetch = std::function<QCoro::Task<QList<IceServer>>(AccountPtr)>;
// Asks the platform whether the microphone may be used.
using MicPermission = std::function<QCoro::Task<bool>()>;

class TurnClient {
 public:
  virtual ~TurnClient() = default;
  virtual QCoro::Task<QList<IceServer>> fetch(DeviceKeys device, QString sid) = 0;
};

// What a 1:1 call hands to the room call that took it over.
struct HandedOff {
  bool muted = false;
};

class CallService {
 public:
  virtual ~CallService() = default;
  // The current call, an ended one too until it is cleared; none when idle.
  virtual std::optional<CallInfo> call() const = 0;
  // Called after every change of the current call.
  virtual int addListener(std::function<void()> listener) = 0;
  virtual void removeListener(int id) = 0;

  // Fails with a state error while a call runs or for a SID of this device.
  virtual QCoro::Task<void> startCall(AccountPtr account, FriendPtr contact, bool video) = 0;
  virtual QCoro::Task<void> accept() = 0;
  virtual QCoro::Task<void> decline() = 0;
  virtual QCoro::Task<void> hangup() = 0;
  virtual void setMuted(bool muted) = 0;
  virtual void setSpeaker(bool on) = 0;
  virtual void setCamera(bool on) = 0;
  virtual void switchCamera() = 0;
  // Where the peer's picture and one's own camera are shown, for this call
  // and the next ones; none shows nothing. The sinks are the screen's.
  virtual void showVideo(QVideoSink* peer, QVideoSink* own) = 0;

  // Set by the state: whether a group or room call is live.
  virtual void setGroupBusy(std::function<bool()> busy) = 0;
  // Ends a connected call that a room call takes over; none when there is
  // no such call.
  virtual std::optional<HandedOff> handOff(const QString& callId, const QString& peerSid) = 0;
  // At exit: a live call ends as hanging up ends it, then no new call signal
  // goes out, and this completes once the steps of calls (TURN fetches, media)
  // and the signals on their way are done, so that none outlives the state
  // or the messaging engine.
  virtual QCoro::Task<void> close() = 0;
};

using GroupPtr = std::shared_ptr<models::Group>;

// The call going on in a group, as start signals or our own start told it.
struct GroupCallNotice {
  QString callId;
  bool video = false;
  QString starter;
  bool operator==(const GroupCallNotice&) const = default;
};

// A running 1:1 call that a room call takes over.
struct RoomUpgrade {
  QString callId;
  QString peerSid;
};

class GroupCallService {
 public:
  virtual ~GroupCallService() = default;
  // The current call, an ended one too until it is cleared.
  virtual std::optional<GroupCallInfo> call() const = 0;
  virtual int addListener(std::function<void()> listener) = 0;
  virtual void removeListener(int id) = 0;

  // Refused with a state error while a call is live; failures after that
  // end the call with its end text instead.
  virtual QCoro::Task<void> start(AccountPtr account, GroupPtr group, QStringList ring, bool video) = 0;
  virtual QCoro::Task<void> startRoom(AccountPtr account, QList<FriendPtr> friends, bool video,
                                      std::optional<RoomUpgrade> upgrade = {}) = 0;
  virtual QCoro::Task<void> join(AccountPtr account, GroupPtr group) = 0;
  virtual QCoro::Task<void> accept() = 0;
  virtual QCoro::Task<void> decline() = 0;
  virtual QCoro::Task<void> hangup() = 0;
  virtual QCoro::Task<void> ringMore(QStringList sids) = 0;
  virtual void setMuted(bool muted) = 0;
  virtual void setSpeaker(bool on) = 0;
  virtual void setCamera(bool on) = 0;
  virtual void switchCamera() = 0;
  // Whether the current call's media has a camera to show.
  virtual bool hasLocalVideo() const = 0;
  // Where the picture of a seat's stream and one's own camera are shown, for
  // this call's media and the media of its later seats; none shows nothing.
  // The sinks are the screen's.
  virtual void showVideo(const QString& stream, QVideoSink* sink) = 0;
  virtual void showOwnVideo(QVideoSink* sink) = 0;

  virtual std::optional<GroupCallNotice> ongoing(const QString& groupId) const = 0;
  // The notices of the account's groups kept from before the start.
  virtual QCoro::Task<void> load(AccountPtr account) = 0;
  // Asks the relay whether the group's noticed call still exists; true when
  // it was over and is forgotten now. Never throws.
  virtual QCoro::Task<bool> checkOngoing(GroupPtr group) = 0;

  // Set by the state: whether a 1:1 call is live, and its hand-off.
  virtual void setOneToOneActive(std::function<bool()> query) = 0;
  virtual void setHandOff(
      std::function<std::optional<HandedOff>(const QString& callId, const QString& peerSid)> handOff) = 0;
  // At exit: completes once the steps under way are done.
  virtual QCoro::Task<void> close() = 0;
};

}  // namespace velaro::app::calls
