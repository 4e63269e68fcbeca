#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QVideoSink>
#include <map>
#include <memory>

#include "bindings/call_records.h"
#include "runtime/clock.h"
#include "runtime/work_count.h"
#include "services/calls/call_media.h"
#include "services/calls/call_ports.h"
#include "services/calls/call_services.h"

// The engine of 1:1 calls: one current call at most, signalled over the
// end-to-end "call_offer", "call_answer" and "call_end" system messages,
// with its ring, connect, reconnect and clear timers on the injected clock.
// Every finished call leaves a call note and a call log entry. Owned by the
// application state, main thread only; the host and the link must outlive it,
// and its owner awaits close() before the link goes.
namespace velaro::app::calls {

struct CallTimings {
  qint64 outgoingRingMs = 45'000;
  qint64 incomingRingMs = 50'000;
  qint64 offerFreshMs = 60'000;  // an older offer is a missed call
  qint64 reconnectMs = 15'000;
  qint64 connectMs = 30'000;
  qint64 clearMs = 1'500;  // how long an ended call stays readable
};

class DirectCallService : public CallService {
 public:
  DirectCallService(CallHost& host, CallSignalLink& link, Clock& clock, TurnFetch turnServers,
                    CallMediaFactory media, CallTimings timings = {});
  ~DirectCallService() override;
  DirectCallService(const DirectCallService&) = delete;
  DirectCallService& operator=(const DirectCallService&) = delete;

  std::optional<CallInfo> call() const override;
  int addListener(std::function<void()> listener) override;
  void removeListener(int id) override;

  QCoro::Task<void> startCall(AccountPtr account, FriendPtr contact, bool video) override;
  QCoro::Task<void> accept() override;
  QCoro::Task<void> decline() override;
  QCoro::Task<void> hangup() override;
  void setMuted(bool muted) override;
  void setSpeaker(bool on) override;
  void setCamera(bool on) override;
  void switchCamera() override;
  void showVideo(QVideoSink* peer, QVideoSink* own) override;

  void setGroupBusy(std::function<bool()> busy) override { groupBusy_ = std::move(busy); }
  std::optional<HandedOff> handOff(const QString& callId, const QString& peerSid) override;
  QCoro::Task<void> close() override;

  // Every received call signal goes here.
  void onSignal(AccountPtr account, FriendPtr contact, const Inbound& inner);

 private:
  struct ActiveCall;
  using CallPtr = std::shared_ptr<ActiveCall>;
  struct Finish {
    CallEndReason reason;
    bool send = false;
    bool note = true;
    bool push = true;
  };

  bool isCurrent(const CallPtr& call) const;
  CallPtr live() const;
  void change(const CallPtr& call, const CallInfoChange& change);
  void makeCurrent(CallPtr call);
  void notify();

  QCoro::Task<void> place(CallPtr call);
  QCoro::Task<void> answer(CallPtr call);
  void onOffer(const AccountPtr& account, const FriendPtr& contact, const Inbound& inner);
  void onAnswer(const AccountPtr& account, const FriendPtr& contact, const Inbound& inner);
  QCoro::Task<void> applyAnswer(CallPtr call, QString sdp);
  void onEnd(const AccountPtr& account, const FriendPtr& contact, const Inbound& inner);
  bool matches(const CallPtr& call, const AccountPtr& account, const FriendPtr& contact,
               const QString& callId) const;
  bool offerSeen(const models::SubAccount& account, const QString& callId) const;
  CallPtr ring(const AccountPtr& account, const FriendPtr& contact, CallOffer offer, qint64 atMs);
  void logMissed(const AccountPtr& account, const FriendPtr& contact, const QString& callId, bool video,
                 qint64 atMs);
  void sendBusy(const AccountPtr& account, const FriendPtr& contact, const QString& callId);

  void openMedia(const CallPtr& call);
  void onMedia(const CallPtr& call, MediaState state);
  void devicesReady(const CallPtr& call);
  void startTimer(const CallPtr& call, Timer ActiveCall::*slot, qint64 delayMs, Finish finish);
  void finish(const CallPtr& call, Finish how);
  QCoro::Task<void> releaseMedia(std::shared_ptr<CallMedia> media);
  QCoro::Task<QString> enqueue(CallPtr call, QString kind, QByteArray payload, std::optional<QString> id,
                               std::optional<messaging::PushKind> push);
  QCoro::Task<void> sendEnd(CallPtr call, QByteArray payload, std::optional<messaging::PushKind> push);
  // Ends a live call whose sub-account or friend went away.
  void checkAlive();

  CallHost& host_;
  CallSignalLink& link_;
  Clock& clock_;
  TurnFetch turnServers_;
  CallMediaFactory media_;
  CallTimings timings_;
  std::function<bool()> groupBusy_ = [] { return false; };
  CallPtr current_;
  QPointer<QVideoSink> peerVideo_;
  QPointer<QVideoSink> ownVideo_;
  Timer clearTimer_;
  QSet<QString> seenOffers_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
  int hostListener_ = -1;
  bool closing_ = false;
  WorkCount signalsOnTheirWay_;  // queued or sending, offers and answers too
  WorkCount stepsUnderWay_;      // placing, answering, applying an answer, releasing media
};

}  // namespace velaro::app::calls
