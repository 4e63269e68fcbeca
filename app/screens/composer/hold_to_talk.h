#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>

#include "runtime/clock.h"

// The phone's voice gestures over the composer's recording: in voice mode a
// bar that records while held (sliding up arms the cancel) or from one tap
// to the next, and the microphone button that records while held and
// switches to voice mode on a short tap. A mouse does the same by holding
// the button and dragging.
namespace velaro::app {

class ComposerModel;

class HoldToTalk : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool voiceMode READ voiceMode NOTIFY changed)
  Q_PROPERTY(bool tapRecording READ tapRecording NOTIFY changed)
  Q_PROPERTY(bool cancelArmed READ cancelArmed NOTIFY changed)
  Q_PROPERTY(bool active READ active NOTIFY changed)
  Q_PROPERTY(QString barText READ barText NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)

 public:
  static constexpr qint64 kHoldMs = 300;
  // How far above the press the pointer arms the cancel, logical pixels.
  static constexpr double kCancelRise = 60;

  HoldToTalk(ComposerModel& composer, Clock& clock, QObject* parent);

  bool voiceMode() const { return voiceMode_; }
  bool tapRecording() const { return tapRecording_; }
  bool cancelArmed() const { return cancelArmed_; }
  // A recording runs or is starting.
  bool active() const;
  QString barText() const;
  // The strip's line above the input row while a recording runs.
  QString hint() const;

  // Refused while a recording runs; entering hides the keyboard, leaving
  // focuses the field.
  Q_INVOKABLE void toggleVoiceMode();
  // The pointer on the bar (onBar) or the microphone button, y in the
  // composer's coordinates.
  Q_INVOKABLE void pressDown(double y);
  Q_INVOKABLE void move(double y);
  // A release within the hold time is a tap: on the bar it starts a tap
  // recording, on the microphone it switches to voice mode.
  Q_INVOKABLE void pressUp(bool onBar);
  Q_INVOKABLE void pressCancel();
  // The cancel button of a tap recording.
  Q_INVOKABLE void discard() { end(false); }

 signals:
  void changed();

 private:
  QCoro::Task<void> holdStart(double y);
  QCoro::Task<void> tapStart();
  void end(bool send);
  void recordingChanged();

  ComposerModel& composer_;
  Clock& clock_;
  Timer pressTimer_;
  bool voiceMode_ = false;
  bool holding_ = false;
  bool tapRecording_ = false;
  bool longPressed_ = false;
  bool cancelArmed_ = false;
  bool starting_ = false;
  double startY_ = 0;
};

}  // namespace velaro::app
