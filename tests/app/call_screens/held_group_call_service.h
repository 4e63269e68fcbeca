/*
 * Stands in for the group call service in tests: the call is whatever the test passes to show(),
 * which stores it and then tells the listeners. Operations are written to one log as text and
 * video outputs to another, and the sinks are kept so that a test can push frames into them.
 * Starting a call shows the prepared one, if there is one, unless the operation was set to fail.
 */
#pragma once

#include <QStringList>
#include <map>

#include "app/support/scripted_call_service.h"
#include "runtime/errors.h"

// A group call service whose call the test sets, noting every operation and
// video output it is given; an operation can fail.
namespace velaro::app::testing {

class HeldGroupCallService final : public IdleGroupCallService {
 public:
  std::optional<calls::GroupCallInfo> call() const override { return current; }
  int addListener(std::function<void()> listener) override {
    listeners_.emplace(next_, std::move(listener));
    return next_++;
  }
  void removeListener(int id) override { listeners_.erase(id); }
  void show(std::optional<calls::GroupCallInfo> call) {
    current = std::move(call);
    // Runs over a copy, so a listener may add or remove listeners while being called; one removed
    // meanwhile is still called in this round.
    for (const auto& [id, listener] : std::map(listeners_)) listener();
  }
  int listeners() const { return static_cast<int>(listeners_.size()); }

  QCoro::Task<void> start(calls::AccountPtr, calls::GroupPtr group, QStringList ring, bool video) override {
    // Logged as "start g1 a,b video". A failure thrown here ends the coroutine before the prepared
    // call is shown, and reaches whoever awaits the task.
    step("start " + group->gid + " " + ring.join(',') + (video ? " video" : ""));
    if (placed) show(placed);
    co_return;
  }
  QCoro::Task<void> startRoom(calls::AccountPtr, QList<calls::FriendPtr> friends, bool video,
                              std::optional<calls::RoomUpgrade> upgrade) override {
    QStringList sids;
    for (const calls::FriendPtr& contact : friends) sids << contact->sid;
    step("startRoom " + sids.join(',') + (video ? " video" : "") + (upgrade ? " from " + upgrade->callId : ""));
    if (placed) show(placed);
    co_return;
  }
  QCoro::Task<void> join(calls::AccountPtr, calls::GroupPtr group) override {
    step("join " + group->gid);
    co_return;
  }
  QCoro::Task<void> accept() override {
    step("accept");
    co_return;
  }
  QCoro::Task<void> decline() override {
    step("decline");
    co_return;
  }
  QCoro::Task<void> hangup() override {
    step("hangup");
    co_return;
  }
  QCoro::Task<void> ringMore(QStringList sids) override {
    step("ringMore " + sids.join(','));
    co_return;
  }
  // The setters only log: they bypass step(), so they cannot be made to fail, and the current call
  // stays unchanged.
  void setMuted(bool muted) override { asked << QStringLiteral("setMuted %1").arg(muted ? 1 : 0); }
  void setCamera(bool on) override { asked << QStringLiteral("setCamera %1").arg(on ? 1 : 0); }
  void setSpeaker(bool on) override { asked << QStringLiteral("setSpeaker %1").arg(on ? 1 : 0); }
  void switchCamera() override { asked << QStringLiteral("switchCamera"); }
  bool hasLocalVideo() const override { return camera; }
  void showVideo(const QString& stream, QVideoSink* sink) override {
    shown << (sink ? "show " : "hide ") + stream;
    // A hidden stream keeps its entry, with a null sink.
    sinks[stream] = sink;
  }
  void showOwnVideo(QVideoSink* sink) override {
    shown << (sink ? QStringLiteral("show own") : QStringLiteral("hide own"));
    ownSink = sink;
  }

  std::optional<calls::GroupCallInfo> current;
  // The call a started call shows, as the service makes it.
  std::optional<calls::GroupCallInfo> placed;
  bool camera = true;
  QStringList asked;
  QStringList shown;
  std::map<QString, QVideoSink*> sinks;
  QVideoSink* ownSink = nullptr;
  // The operation whose name starts with this throws the failure.
  QString failing;
  std::function<void()> failure = [] { throw StateError(QStringLiteral("正在通话中")); };

 private:
  void step(const QString& name) {
    asked << name;
    // The name is already logged when the failure is thrown. Matching is by prefix, so "start"
    // also fails startRoom, while "start " with the space does not.
    if (!failing.isEmpty() && name.startsWith(failing)) failure();
  }

  std::map<int, std::function<void()>> listeners_;
  int next_ = 0;
};

}  // namespace velaro::app::testing
