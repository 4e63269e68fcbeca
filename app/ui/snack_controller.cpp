/*
 * Shows one bar at a time: show drops the running timer before starting its own, so an older bar's
 * timer cannot hide a newer one.
 */
#include "ui/snack_controller.h"

namespace velaro::app {

void SnackController::show(const QString& text, qint64 durationMs, bool edgeToEdge) {
  hideTimer_.reset();
  text_ = text;
  edgeToEdge_ = edgeToEdge;
  visible_ = true;
  emit changed();
  hideTimer_.emplace(clock_.startTimer(durationMs, [this] { dismiss(); }));
}

void SnackController::dismiss() {
  hideTimer_.reset();
  if (!visible_) return;
  visible_ = false;
  emit changed();
}

}  // namespace velaro::app

#include "moc_snack_controller.cpp"
