/*
 * Call services for tests that need a call's state but no real call. The scripted ones read the
 * current call through a reference to a variable the test owns, so the test changes that variable
 * and the next call() sees it. Only the 1:1 service stores listeners, and they run when the test
 * calls changed(), not when the variable is assigned. Other actions complete at once without
 * touching the state.
 */
#pragma once

#include <map>
#include <optional>

#include "services/calls/call_services.h"

namespace velaro::app::testing {

// A 1:1 call service whose current call the test sets, telling the
// listeners with changed(); it does nothing else.
class ScriptedCallService final : public calls::CallService {
 public:
  // Keeps a reference, not a copy: the test's variable must outlive the service.
  explicit ScriptedCallService(std::optional<calls::CallInfo>& current) : current_(current) {}

  std::optional<calls::CallInfo> call() const override { return current_; }
  int addListener(std::function<void()> listener) override {
    // The listener is stored under the id that is returned, and only then does the counter
    // advance: the first gets 0, the next 1. Ids are not reused after a removal.
    listeners_.emplace(nextListener_, std::move(listener));
    return nextListener_++;
  }
  void removeListener(int id) override { listeners_.erase(id); }
  void changed() {
    // Walks a copy of the map, so a listener may add or remove listeners while it runs. One
    // removed during the round is still called in it; one added waits for the next.
    for (const auto& [id, listener] : std::map(listeners_)) listener();
  }
  // Lets a test see whether whoever subscribed has also unsubscribed.
  bool listened() const { return !listeners_.empty(); }
  QCoro::Task<void> startCall(calls::AccountPtr, calls::FriendPtr, bool) override { co_return; }
  QCoro::Task<void> accept() override { co_return; }
  QCoro::Task<void> decline() override { co_return; }
  QCoro::Task<void> hangup() override { co_return; }
  void setMuted(bool) override {}
  void setSpeaker(bool) override {}
  void setCamera(bool) override {}
  void switchCamera() override {}
  void setGroupBusy(std::function<bool()>) override {}
  std::optional<calls::HandedOff> handOff(const QString&, const QString&) override { return std::nullopt; }
  QCoro::Task<void> close() override { co_return; }
  void showVideo(QVideoSink*, QVideoSink*) override {}

 private:
  std::optional<calls::CallInfo>& current_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

// A group call service that is never in a call and does nothing; doubles
// override what they script.
class IdleGroupCallService : public calls::GroupCallService {
 public:
  std::optional<calls::GroupCallInfo> call() const override { return std::nullopt; }
  // The listener is dropped and never called, so one id can serve them all.
  int addListener(std::function<void()>) override { return 0; }
  void removeListener(int) override {}
  QCoro::Task<void> start(calls::AccountPtr, calls::GroupPtr, QStringList, bool) override { co_return; }
  QCoro::Task<void> startRoom(calls::AccountPtr, QList<calls::FriendPtr>, bool,
                              std::optional<calls::RoomUpgrade>) override {
    co_return;
  }
  QCoro::Task<void> join(calls::AccountPtr, calls::GroupPtr) override { co_return; }
  QCoro::Task<void> accept() override { co_return; }
  QCoro::Task<void> decline() override { co_return; }
  QCoro::Task<void> hangup() override { co_return; }
  QCoro::Task<void> ringMore(QStringList) override { co_return; }
  void setMuted(bool) override {}
  void setSpeaker(bool) override {}
  void setCamera(bool) override {}
  void switchCamera() override {}
  bool hasLocalVideo() const override { return false; }
  void showVideo(const QString&, QVideoSink*) override {}
  void showOwnVideo(QVideoSink*) override {}
  std::optional<calls::GroupCallNotice> ongoing(const QString&) const override { return std::nullopt; }
  QCoro::Task<void> load(calls::AccountPtr) override { co_return; }
  QCoro::Task<bool> checkOngoing(calls::GroupPtr) override { co_return false; }
  void setOneToOneActive(std::function<bool()>) override {}
  void setHandOff(std::function<std::optional<calls::HandedOff>(const QString&, const QString&)>) override {}
  QCoro::Task<void> close() override { co_return; }
};

// A group call service whose current call the test sets.
class ScriptedGroupCallService final : public IdleGroupCallService {
 public:
  // The reference has to stay valid here too. Listeners are not kept by the base class, so a
  // change is seen only when call() is asked again.
  explicit ScriptedGroupCallService(std::optional<calls::GroupCallInfo>& current) : current_(current) {}

  std::optional<calls::GroupCallInfo> call() const override { return current_; }

 private:
  std::optional<calls::GroupCallInfo>& current_;
};

}  // namespace velaro::app::testing
