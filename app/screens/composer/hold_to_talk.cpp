/*
 * Turns presses, moves and releases into calls of the composer's startRecording and endRecording.
 * pressDown starts a timer, and pressUp picks its action from whether a tap recording runs, the
 * timer is still pending or the long press has begun. starting_ bridges the wait for the
 * microphone, and recordingChanged clears the gesture when the recording ended by other means.
 */
#include "screens/composer/hold_to_talk.h"

#include <QPointer>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/composer/composer_model.h"

namespace velaro::app {

HoldToTalk::HoldToTalk(ComposerModel& composer, Clock& clock, QObject* parent)
    : QObject(parent), composer_(composer), clock_(clock) {
  connect(&composer_, &ComposerModel::changed, this, &HoldToTalk::recordingChanged);
}

// The composer's recording() is not yet true while the microphone opens, so starting_ fills that
// gap.
bool HoldToTalk::active() const { return starting_ || composer_.recording(); }

QString HoldToTalk::barText() const {
  if (tapRecording_) return t(QStringLiteral("点一下发送"));
  if (!holding_) return t(QStringLiteral("按住说话，或点一下开始"));
  return cancelArmed_ ? t(QStringLiteral("松开取消")) : t(QStringLiteral("松开发送"));
}

QString HoldToTalk::hint() const {
  if (tapRecording_) return t(QStringLiteral("点一下发送，点 × 取消"));
  return cancelArmed_ ? t(QStringLiteral("松开取消")) : t(QStringLiteral("松开发送，上滑取消"));
}

void HoldToTalk::toggleVoiceMode() {
  if (active()) return;
  voiceMode_ = !voiceMode_;
  composer_.closePanels();
  if (voiceMode_) {
    emit composer_.blurRequested();
  } else {
    emit composer_.focusRequested();
  }
  emit changed();
}

void HoldToTalk::pressDown(double y) {
  // A press during a tap recording starts no timer; its release is what ends the recording.
  if (tapRecording_ || active() || !composer_.canRecord()) return;
  longPressed_ = false;
  pressTimer_ = clock_.startTimer(kHoldMs, [this, y] {
    longPressed_ = true;
    startDetached(holdStart(y), QStringLiteral("hold to talk"));
  });
}

void HoldToTalk::move(double y) {
  if (!holding_) return;
  // y grows downwards: after a press at 500, 439 arms the cancel and 440 does not. Sliding back
  // down disarms it.
  const bool armed = startY_ - y > kCancelRise;
  if (armed == cancelArmed_) return;
  cancelArmed_ = armed;
  // The composer needs to know too, because its time limit can end the clip before the finger
  // lifts.
  composer_.armDiscard(armed);
  emit changed();
}

void HoldToTalk::pressUp(bool onBar) {
  // Tested first, since pressDown left longPressed_ and the timer alone for this press.
  if (tapRecording_) {
    end(true);
  } else if (pressTimer_.isActive()) {
    pressTimer_.cancel();
    if (onBar) {
      startDetached(tapStart(), QStringLiteral("tap to talk"));
    } else {
      toggleVoiceMode();
    }
  } else if (longPressed_) {
    end(true);
  }
}

void HoldToTalk::pressCancel() {
  pressTimer_.cancel();
  // A tap recording outlives a cancelled press; only a held one is discarded.
  if (longPressed_ && !tapRecording_) end(false);
}

QCoro::Task<void> HoldToTalk::holdStart(double y) {
  // The timer may fire after a recording has begun some other way.
  if (holding_ || active()) co_return;
  QPointer<HoldToTalk> self(this);
  holding_ = true;
  cancelArmed_ = false;
  composer_.armDiscard(false);
  startY_ = y;
  starting_ = true;
  emit changed();
  co_await composer_.startRecording();
  if (!self) co_return;
  starting_ = false;
  if (!composer_.recording()) {
    holding_ = false;  // the composer said why
  } else if (!holding_) {
    // Released before the microphone opened: nothing is sent or said.
    co_await composer_.endRecording(false);
  }
  if (self) emit changed();
}

QCoro::Task<void> HoldToTalk::tapStart() {
  if (active()) co_return;
  QPointer<HoldToTalk> self(this);
  starting_ = true;
  cancelArmed_ = false;
  composer_.armDiscard(false);
  emit changed();
  co_await composer_.startRecording();
  if (!self) co_return;
  starting_ = false;
  // A start that failed leaves no tap recording, so the bar returns to its resting text.
  tapRecording_ = composer_.recording();
  emit changed();
}

void HoldToTalk::end(bool send) {
  holding_ = false;
  tapRecording_ = false;
  longPressed_ = false;
  pressTimer_.cancel();
  // Worked out before cancelArmed_ is cleared on the next line, or a slide up would be forgotten
  // and the clip sent.
  const bool discard = !send || cancelArmed_;
  cancelArmed_ = false;
  emit changed();
  // If the microphone is still opening there is nothing to end yet; holdStart deals with it once
  // the start returns.
  if (composer_.recording()) startDetached(composer_.endRecording(!discard), QStringLiteral("hold to talk end"));
}

void HoldToTalk::recordingChanged() {
  // The minute's limit ends a recording without a gesture.
  if (!starting_ && !composer_.recording() && (holding_ || tapRecording_)) {
    holding_ = false;
    tapRecording_ = false;
    cancelArmed_ = false;
  }
  // Whether one runs follows the composer's recording, which stops after
  // the gesture that ended it.
  emit changed();
}

}  // namespace velaro::app

#include "moc_hold_to_talk.cpp"
