#pragma once

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QVideoSink>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include "runtime/clock.h"
#include "runtime/work_count.h"
#include "services/calls/call_services.h"
#include "services/calls/group_call_media.h"
#include "services/calls/group_call_ports.h"

// The engine of group and room calls: one current call at most, its seat in
// the relay's call room, the gcall_/rcall_ signals, ringing and the per-call
// timers on the injected clock, and per group the call going on in it.
// Owned by the application state, main thread only; the host, the rooms and
// the clock must outlive it, and its owner awaits close() before they go.
namespace velaro::app::calls {

struct GroupCallTimings {
  qint64 ringMs = 60'000;
  qint64 aloneMs = 60'000;
  qint64 lingerMs = 1'500;
  qint64 pingMs = 30'000;
  qint64 rejoinWindowMs = 30'000;
  qint64 rejoinPauseMs = 2'000;
};

class GroupCallEngine : public GroupCallService {
 public:
  GroupCallEngine(GroupCallHost& host, GroupCallRooms& rooms, Clock& clock, TurnFetch turnServers,
                  GroupCallMediaFactory media, GroupCallTimings timings = {});
  ~GroupCallEngine() override;
  GroupCallEngine(const GroupCallEngine&) = delete;
  GroupCallEngine& operator=(const GroupCallEngine&) = delete;

  std::optional<GroupCallInfo> call() const override;
  int addListener(std::function<void()> listener) override;
  void removeListener(int id) override;

  QCoro::Task<void> start(AccountPtr account, GroupPtr group, QStringList ring, bool video) override;
  QCoro::Task<void> startRoom(AccountPtr account, QList<FriendPtr> friends, bool video,
                              std::optional<RoomUpgrade> upgrade = {}) override;
  QCoro::Task<void> join(AccountPtr account, GroupPtr group) override;
  QCoro::Task<void> accept() override;
  QCoro::Task<void> decline() override;
  QCoro::Task<void> hangup() override;
  QCoro::Task<void> ringMore(QStringList sids) override;
  void setMuted(bool muted) override;
  void setSpeaker(bool on) override;
  void setCamera(bool on) override;
  void switchCamera() override;
  bool hasLocalVideo() const override;
  void showVideo(const QString& stream, QVideoSink* sink) override;
  void showOwnVideo(QVideoSink* sink) override;

  std::optional<GroupCallNotice> ongoing(const QString& groupId) const override;
  QCoro::Task<void> load(AccountPtr account) override;
  QCoro::Task<bool> checkOngoing(GroupPtr group) override;

  void setOneToOneActive(std::function<bool()> query) override { oneToOneBusy_ = std::move(query); }
  void setHandOff(std::function<std::optional<HandedOff>(const QString&, const QString&)> handOff) override {
    handOff_ = std::move(handOff);
  }
  QCoro::Task<void> close() override;

  void onSignal(AccountPtr account, GroupPtr group, const QString& sender, const QString& kind,
                const QByteArray& payload, std::int64_t tsMs);
  void onRoomSignal(AccountPtr account, FriendPtr contact, const QString& kind, const QByteArray& payload,
                    std::int64_t tsMs);

 private:
  struct Call;
  using CallPtr = std::shared_ptr<Call>;
  struct KnownCall {
    QString callId;
    bool video = false;
    SecretBytes key;
    QString starter;
    QString accountSid;  // whose groups' notice it is, kept in that account's file
    std::optional<GroupCallSeat> ownSeat;  // while we hold a seat in that call
  };
  struct SeenSeats {
    QString callId;
    QHash<QString, QString> sids;  // pid to SID
  };
  struct StartSignal;

  // --- the current call ---
  bool live(const CallPtr& call) const;
  bool busy() const;
  bool sameSeat(const CallPtr& call, const std::shared_ptr<GroupCallMedia>& media, const GroupCallSeat& seat) const;
  CallPtr makeCall(AccountPtr account, GroupPtr group, const QString& callId, const SecretBytes& key,
                   GroupCallInfo info);
  void makeCurrent(CallPtr call);
  void update(const CallPtr& call, const std::function<void(GroupCallInfo&)>& change);
  void notify();
  void end(const CallPtr& call, const QString& text);
  void fail(const CallPtr& call, const QString& text);
  // Stops listening to the media and closes it without waiting.
  void closeMedia(std::shared_ptr<GroupCallMedia> media);
  void ring(CallPtr call, std::int64_t tsMs);
  void addInvites(const CallPtr& call, const QStringList& sids, const QString& by, std::int64_t atMs);
  void camera(const CallPtr& call, const QString& pid, bool on, std::int64_t tsMs);
  QCoro::Task<void> tellCameraTo(CallPtr call, FriendPtr joiner);
  void armAlone(const CallPtr& call);

  // --- signals ---
  QCoro::Task<void> signal(CallPtr call, QString kind, QByteArray payload, std::optional<QList<FriendPtr>> to = {});
  QByteArray startPayload(const CallPtr& call, const QStringList& ring, const std::optional<QString>& upgrade) const;
  bool forUs(const CallPtr& call, const AccountPtr& account, const QString& callId, bool group) const;
  void onGroupStart(const AccountPtr& account, const GroupPtr& group, const QString& sender,
                    const StartSignal& start, std::int64_t tsMs);
  void onRoomStart(const AccountPtr& account, const FriendPtr& contact, StartSignal start, std::int64_t tsMs);

  // --- notices ---
  void see(const QString& gid, const QString& callId, const QString& pid, const QString& sid);
  void forget(const QString& gid, const QString& callId);
  // Writes the account's notices, with who holds which seat, to its file.
  void keep(const QString& accountSid);
  void keepNoticeOf(const QString& gid);
  // The call's current seat, or none, as the group's kept notice holds it.
  void keepSeat(const CallPtr& call);
  // A seat that a program which stopped during the call still held.
  QCoro::Task<void> leaveKeptSeat(AccountPtr account, GroupPtr group, QString callId, GroupCallSeat seat);
  QCoro::Task<void> endIfOver(CallPtr call);

  // --- the seat in the room ---
  using Opener = std::function<QCoro::Task<GroupCallJoined>(QString sdp, QList<GroupCallTrack> tracks)>;
  QCoro::Task<void> connect(CallPtr call, Opener opener);
  void devicesPublished(const CallPtr& call, const GroupCallMedia& media);
  void devicesChanged(const CallPtr& call);
  void signalCamera(const CallPtr& call, bool on);
  QCoro::Task<void> joinNow(CallPtr call, std::optional<qint64> retryUntil);
  void onMedia(const CallPtr& call, MediaState state);
  QCoro::Task<void> ping(CallPtr call);
  QCoro::Task<void> sync(CallPtr call, QList<GroupCallPeer> roster);
  QCoro::Task<void> syncNow(CallPtr call, QList<GroupCallPeer> roster);
  QCoro::Task<bool> pullBatch(CallPtr call, std::shared_ptr<GroupCallMedia> media, GroupCallSeat seat,
                              QList<GroupCallWanted> batch);
  void retryPull(const CallPtr& call);
  void refresh(const CallPtr& call);
  QCoro::Task<void> leave(CallPtr call);
  void leaveOldSeat(const CallPtr& call);
  // Runs the task on without awaiting it, counted until close().
  void spawn(QCoro::Task<void> task, QString what);

  GroupCallHost& host_;
  GroupCallRooms& rooms_;
  Clock& clock_;
  TurnFetch turnServers_;
  GroupCallMediaFactory media_;
  GroupCallTimings timings_;
  std::function<bool()> oneToOneBusy_ = [] { return false; };
  std::function<std::optional<HandedOff>(const QString&, const QString&)> handOff_;
  CallPtr current_;
  // The screen's outputs, given again to every new seat's media.
  QHash<QString, QPointer<QVideoSink>> sinks_;
  QPointer<QVideoSink> ownSink_;
  Timer lingerTimer_;
  std::map<QString, KnownCall> notices_;
  QMap<QString, SeenSeats> seen_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
  WorkCount running_;
};

}  // namespace velaro::app::calls
