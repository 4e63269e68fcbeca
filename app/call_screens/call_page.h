#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "call_screens/call_speaker_model.h"
#include "call_screens/call_texts.h"
#include "runtime/clock.h"
#include "services/calls/audio_routes.h"

// What the 1:1 and the group call pages show and offer alike, whatever draws
// them: each answers from its own service's call. The speaker button is made
// here, over the platform's audio outputs.
namespace velaro::app::calls {

class CallPage : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasCall READ hasCall NOTIFY changed)
  // The phase's name; each kind of page has its own.
  Q_PROPERTY(QString phase READ phase NOTIFY changed)
  Q_PROPERTY(bool video READ video NOTIFY changed)
  Q_PROPERTY(bool muted READ muted NOTIFY changed)
  Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY changed)
  // False for a video call that goes on without a camera.
  Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY changed)
  // Set while the call goes on without our microphone, naming why.
  Q_PROPERTY(QString microphoneNotice READ microphoneNotice NOTIFY changed)
  Q_PROPERTY(bool speaker READ speaker NOTIFY changed)
  // Made when a view first asks for it.
  Q_PROPERTY(CallSpeakerModel* speakerButton READ speakerButton CONSTANT)

 public:
  ~CallPage() override;

  virtual bool hasCall() const = 0;
  virtual QString phase() const = 0;
  virtual bool video() const = 0;
  virtual bool muted() const = 0;
  virtual bool cameraOn() const = 0;
  virtual bool cameraAvailable() const = 0;
  QString microphoneNotice() const { return calls::microphoneNotice(microphoneProblem()); }
  virtual bool speaker() const = 0;
  CallSpeakerModel* speakerButton();

  Q_INVOKABLE virtual void accept() = 0;
  Q_INVOKABLE virtual void decline() = 0;
  Q_INVOKABLE virtual void hangup() = 0;
  Q_INVOKABLE virtual void setMuted(bool muted) = 0;
  Q_INVOKABLE virtual void setCamera(bool on) = 0;
  Q_INVOKABLE virtual void switchCamera() = 0;
  Q_INVOKABLE virtual void setSpeaker(bool on) = 0;
  Q_INVOKABLE virtual void minimize() = 0;
  Q_INVOKABLE virtual void addMembers() = 0;
  // Whether the page may be left now.
  Q_INVOKABLE virtual bool back() = 0;
  // The system back (Escape, the phone's back key): leaves the page when
  // back() allows it.
  Q_INVOKABLE void leave();

 signals:
  void changed();
  // The page is to go; minimised, the call goes on.
  void closeRequested(bool minimized);

 protected:
  CallPage(Clock& clock, MediaDevices& mediaDevices, QObject* parent);

  // Runs first once the page is shown: what it reports from then on
  // reaches its owner.
  void whenShown(std::function<void()> first);

  virtual void close(bool minimized) = 0;
  virtual std::optional<CaptureProblem> microphoneProblem() const = 0;
  // What the speaker button's loudspeaker switch does.
  virtual QCoro::Task<void> switchSpeaker(bool on) = 0;
  // Whether the speaker button may be used now.
  virtual bool speakerUsable() const { return true; }
  // The speaker button, once made, follows the call.
  void syncSpeakerButton();

  // The page places or joins its call itself and is not done yet.
  bool starting_ = false;
  // Hung up while starting: the call ends once it is placed.
  bool startCancelled_ = false;
  // The page asked to close; it reads the service no more.
  bool closing_ = false;

 private:
  Clock& clock_;
  MediaDevices& mediaDevices_;
  std::unique_ptr<PlatformAudioRouter> router_;
  std::unique_ptr<CallSpeakerModel> speakerButton_;
  Timer firstChange_;
};

}  // namespace velaro::app::calls
