#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/core_exceptions.h"
#include "bindings/secret_bytes.h"
#include "services/calls/call_services.h"
#include "services/calls/call_types.h"

// The media side of one 1:1 call as the call service drives it: a relay-only
// peer connection whose frames are encrypted per direction. One instance
// serves one call and is closed with it.
namespace velaro::app::calls {

// The two frame keys of a call, one per direction, derived from its call key.
struct FrameKeys {
  SecretBytes callerKey;
  SecretBytes calleeKey;
  // Zero-fills both keys.
  void wipe();
};

// A media failure with its user-facing text as the message.
class CallMediaException : public BindingsFailure {
 public:
  explicit CallMediaException(QString message) : BindingsFailure("CallMediaException", std::move(message)) {}
};

// What the media reports while the call runs.
struct CallMediaEvents {
  std::function<void(MediaState)> state;
  std::function<void(bool)> peerVideo;  // video calls only
  // A capture device failed or stopped mid-call: hasCameraTrack and
  // microphoneProblem say what is left.
  std::function<void()> devices;
};

class CallMedia {
 public:
  virtual ~CallMedia() = default;
  // The local description with its relay candidates written in.
  virtual QCoro::Task<QString> createOffer(QList<IceServer> servers, bool video) = 0;
  virtual QCoro::Task<QString> acceptOffer(QList<IceServer> servers, QString offerSdp, bool video) = 0;
  virtual QCoro::Task<void> applyAnswer(QString answerSdp) = 0;
  // outgoing: this side is the caller.
  virtual QCoro::Task<void> enableEncryption(bool outgoing, const FrameKeys& keys) = 0;
  virtual void setMuted(bool muted) = 0;
  virtual void setSpeaker(bool on) = 0;
  virtual void setCamera(bool on) = 0;
  virtual void switchCamera() = 0;
  // Whether a camera captures for the call, once opened.
  virtual bool hasCameraTrack() const = 0;
  // Why the call goes on without our microphone, once opened; none while it
  // has one. Without one the call still hears the peer.
  virtual std::optional<CaptureProblem> microphoneProblem() const = 0;
  // The sinks the peer's picture and the camera's go to; none for nowhere.
  virtual void showVideo(QVideoSink* peer, QVideoSink* own) = 0;
  // Replaces the listeners; empty ones hear nothing.
  virtual void listen(CallMediaEvents events) = 0;
  // Releases everything; repeated calls share one completion.
  virtual QCoro::Task<void> close() = 0;
};

using CallMediaFactory = std::function<std::unique_ptr<CallMedia>()>;

// Until the WebRTC media exists: every offer and answer fails, so each call
// ends as failed.
class NoCallMedia final : public CallMedia {
 public:
  QCoro::Task<QString> createOffer(QList<IceServer> servers, bool video) override;
  QCoro::Task<QString> acceptOffer(QList<IceServer> servers, QString offerSdp, bool video) override;
  QCoro::Task<void> applyAnswer(QString answerSdp) override;
  QCoro::Task<void> enableEncryption(bool outgoing, const FrameKeys& keys) override;
  void showVideo(QVideoSink*, QVideoSink*) override {}
  void setMuted(bool) override {}
  void setSpeaker(bool) override {}
  void setCamera(bool) override {}
  void switchCamera() override {}
  bool hasCameraTrack() const override { return false; }
  std::optional<CaptureProblem> microphoneProblem() const override { return std::nullopt; }
  void listen(CallMediaEvents) override {}
  QCoro::Task<void> close() override;
};

}  // namespace velaro::app::calls
