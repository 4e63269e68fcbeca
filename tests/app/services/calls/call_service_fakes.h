#pragma once

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QVideoSink>
#include <deque>
#include <map>
#include <memory>

#include "bindings/call.h"
#include "relay_client/one_shot.h"
#include "runtime/errors.h"
#include "services/calls/call_media.h"
#include "services/calls/call_ports.h"

// The far sides of the 1:1 call service: the state, the messaging engine
// and the call media, each played by the test.
namespace velaro::app::calls::testing {

struct RecordedNote {
  QString peer;
  models::CallNote note;
};

class FakeCallHost final : public CallHost {
 public:
  bool isLocalAccount(const QString& sid) const override { return localSids.contains(sid); }
  // Compares the account object's address, not its sid, so a test must insert the pointer of the
  // very account the service holds.
  bool holdsAccount(const AccountPtr& account) const override { return !removed.contains(account.get()); }
  bool inBackground() const override { return background; }
  void addCallNote(const AccountPtr&, const FriendPtr& contact, const models::CallNote& note) override {
    notes.append({contact->sid, note});
  }
  void addCallLog(const AccountPtr& account, const models::CallLog& entry) override {
    // Newest first, so a test finds the latest entry at index 0.
    account->callLogs.prepend(entry);
  }
  void buzz() override { ++buzzes; }
  int addChangeListener(std::function<void()> listener) override {
    listeners.emplace(next, std::move(listener));
    // Ids count up from 0 and are not reused, so removing an old id twice cannot hit a newer
    // listener.
    return next++;
  }
  void removeChangeListener(int id) override { listeners.erase(id); }
  void changed() {
    // Walks a copy, so a listener may add or remove listeners while it runs. One removed during
    // the round is still called in that round.
    for (const auto& [id, listener] : std::map(listeners)) listener();
  }

  QSet<QString> localSids;
  QSet<const models::SubAccount*> removed;
  bool background = false;
  QList<RecordedNote> notes;
  int buzzes = 0;
  std::map<int, std::function<void()>> listeners;
  int next = 0;
};

struct SentSignal {
  QString kind;
  QByteArray payload;
  std::optional<QString> id;
  std::optional<messaging::PushKind> push;
  QString to;
};

// Keeps what the service sends until the test delivers it.
class FakeSignalLink final : public CallSignalLink {
 public:
  QCoro::Task<QString> sendSignal(AccountPtr, FriendPtr contact, QString kind, QByteArray payload,
                                  std::optional<QString> id,
                                  std::optional<messaging::PushKind> push) override {
    // Comes before the gate and the record: a refused signal shows up neither in sent nor in
    // outbox.
    if (refused.contains(kind)) throw StateError(QStringLiteral("对方的密钥还没到"));
    // A held signal is not recorded yet, so sent shows it only after the gate is set.
    if (gate) co_await *gate;
    sent.push_back({kind, payload, id, push, contact->sid});
    // A copy of its own, so emptying the outbox leaves the lasting list whole.
    outbox.push_back(sent.back());
    // The size is taken after the push: the first signal, if it has no id, gets msg-1.
    co_return id.value_or(QStringLiteral("msg-%1").arg(sent.size()));
  }
  QCoro::Task<void> suspend() override {
    ++suspends;
    co_return;
  }
  void setSignalHandler(CallSignalHandler signalHandler) override { handler = std::move(signalHandler); }

  QList<QString> kinds() const {
    QList<QString> out;
    for (const SentSignal& signal : sent) out.append(signal.kind);
    return out;
  }

  // Tests call this directly to play an incoming message.
  CallSignalHandler handler;
  std::vector<SentSignal> sent;
  std::deque<SentSignal> outbox;  // not yet delivered
  QSet<QString> refused;
  std::shared_ptr<OneShot<bool>> gate;  // holds every signal until set
  int suspends = 0;
};

// What one call's media was asked, kept after the service let go of it.
struct MediaRecord {
  QList<QString> steps;
  CallMediaEvents events;
  const FrameKeys* keys = nullptr;  // the call's own keys, while the call lives
  // Byte copies made when encryption is turned on. They can still be compared after the service
  // has emptied its own keys, which the pointer above shows.
  QByteArray callerKey;
  QByteArray calleeKey;
  bool closed = false;
  QVideoSink* peerSink = nullptr;
  QVideoSink* ownSink = nullptr;
};

class FakeCallMedia final : public CallMedia {
 public:
  // The media copies the script when it is built, so later edits affect only media opened
  // afterwards. The gate is shared, so setting it still releases an offer that is already waiting.
  struct Script {
    bool camera = true;
    std::optional<CaptureProblem> microphone;
    QSet<QString> failing;                // "offer", "accept", "answer", "encrypt"
    std::shared_ptr<OneShot<bool>> gate;  // holds the offer until set
  };

  FakeCallMedia(std::shared_ptr<MediaRecord> record, Script script)
      : record_(std::move(record)), script_(std::move(script)) {}

  QCoro::Task<QString> createOffer(QList<IceServer>, bool video) override {
    // Recorded before the gate and before a scripted failure, so the steps also show an offer that
    // is held or fails.
    step(video ? "offer video" : "offer");
    if (script_.gate) co_await *script_.gate;
    // Checked after the gate: an offer that is both held and scripted to fail throws only once
    // released.
    fail("offer");
    co_return QStringLiteral("offer-sdp");
  }
  QCoro::Task<QString> acceptOffer(QList<IceServer>, QString offerSdp, bool) override {
    step("accept " + offerSdp);
    fail("accept");
    co_return QStringLiteral("answer-sdp");
  }
  QCoro::Task<void> applyAnswer(QString answerSdp) override {
    step("answer " + answerSdp);
    fail("answer");
    co_return;
  }
  QCoro::Task<void> enableEncryption(bool outgoing, const FrameKeys& keys) override {
    step(outgoing ? "encrypt caller" : "encrypt callee");
    fail("encrypt");
    // Borrows the address of the caller's key object, so that a test can watch the keys being
    // emptied; it must not be followed once that object is gone.
    record_->keys = &keys;
    record_->callerKey = keys.callerKey.view().toByteArray();
    record_->calleeKey = keys.calleeKey.view().toByteArray();
    co_return;
  }
  void setMuted(bool muted) override { step(muted ? "muted" : "unmuted"); }
  void setSpeaker(bool on) override { step(on ? "speaker on" : "speaker off"); }
  void setCamera(bool on) override { step(on ? "camera on" : "camera off"); }
  void switchCamera() override { step("switch camera"); }
  // Answers from the script alone, for a voice call as well.
  bool hasCameraTrack() const override { return script_.camera; }
  std::optional<CaptureProblem> microphoneProblem() const override { return script_.microphone; }
  void showVideo(QVideoSink* peer, QVideoSink* own) override {
    record_->peerSink = peer;
    record_->ownSink = own;
  }
  void listen(CallMediaEvents events) override { record_->events = std::move(events); }
  QCoro::Task<void> close() override {
    step("close");
    record_->closed = true;
    co_return;
  }

 private:
  void step(const QString& what) { record_->steps.append(what); }
  void fail(const QString& what) {
    if (script_.failing.contains(what)) throw CallMediaException(QStringLiteral("无法使用麦克风"));
  }

  std::shared_ptr<MediaRecord> record_;
  Script script_;
};

}  // namespace velaro::app::calls::testing
