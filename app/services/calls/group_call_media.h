#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/secret_bytes.h"
#include "relay_client/group_call_records.h"
#include "services/calls/call_services.h"
#include "services/calls/call_types.h"

class QVideoSink;

// The media of one seat in a call room as the group call service drives it:
// one peer connection to the relay that publishes our tracks in one offer and
// answers the relay's offers that add the others' tracks; every frame is
// encrypted with the call's shared key. A new instance serves every seat.
namespace velaro::app::calls {

struct GroupCallPublished {
  QString sdp;
  QList<GroupCallTrack> tracks;
};

struct GroupCallMediaEvents {
  std::function<void(MediaState)> state;
  std::function<void()> remoteAdded;
  // A capture device failed or stopped mid-call: hasCameraTrack and
  // microphoneProblem say what is left.
  std::function<void()> devices;
};

class GroupCallMedia {
 public:
  virtual ~GroupCallMedia() = default;
  // Failures close the media before they reach the caller; a refused
  // microphone is a CallMediaException. Without a microphone or camera the
  // seat publishes what it has, and listens.
  virtual QCoro::Task<GroupCallPublished> publish(QList<IceServer> servers, bool video) = 0;
  virtual QCoro::Task<void> applyAnswer(QString answerSdp) = 0;
  virtual QCoro::Task<QString> answerOffer(QString offerSdp) = 0;
  virtual QCoro::Task<void> enableEncryption(const SecretBytes& callKey) = 0;
  virtual void setMuted(bool muted) = 0;
  virtual void setSpeaker(bool on) = 0;
  virtual void setCamera(bool on) = 0;
  virtual void switchCamera() = 0;
  virtual bool hasCameraTrack() const = 0;
  // Why the seat publishes no sound, once published; none while it does.
  virtual std::optional<CaptureProblem> microphoneProblem() const = 0;
  virtual bool hasRemoteStream(const QString& mid) const = 0;
  // Where the picture of a remote video mid and the camera's go; none for
  // nowhere.
  virtual void showVideo(const QString& mid, QVideoSink* sink) = 0;
  virtual void showOwnVideo(QVideoSink* sink) = 0;
  // Replaces the listeners; empty ones hear nothing.
  virtual void listen(GroupCallMediaEvents events) = 0;
  // Idempotent; never fails.
  virtual QCoro::Task<void> close() = 0;
};

using GroupCallMediaFactory = std::function<std::unique_ptr<GroupCallMedia>()>;

}  // namespace velaro::app::calls
