/*
 * Creates the speaker button and its audio router on first request, pushes the call's speaker
 * state into them, and closes the page when back() allows it.
 */
#include "call_screens/call_page.h"

#include <QPointer>

namespace velaro::app::calls {
namespace {

QCoro::Task<void> nothingToSwitch() { co_return; }

}  // namespace

CallPage::CallPage(Clock& clock, MediaDevices& mediaDevices, QObject* parent)
    : QObject(parent), clock_(clock), mediaDevices_(mediaDevices) {}

CallPage::~CallPage() = default;

void CallPage::whenShown(std::function<void()> first) { firstChange_ = clock_.startTimer(0, std::move(first)); }

CallSpeakerModel* CallPage::speakerButton() {
  if (speakerButton_) return speakerButton_.get();
  router_ = std::make_unique<PlatformAudioRouter>(mediaDevices_);
  // The button's action can outlive the page; the guard then turns a switch into a task that does
  // nothing.
  QPointer<CallPage> self(this);
  speakerButton_ = std::make_unique<CallSpeakerModel>(*router_, clock_, [self](bool on) {
    return self ? self->switchSpeaker(on) : nothingToSwitch();
  });
  syncSpeakerButton();
  return speakerButton_.get();
}

void CallPage::syncSpeakerButton() {
  // Changes before the first speakerButton() are skipped; that call syncs by itself.
  if (!speakerButton_) return;
  speakerButton_->setSpeaker(speaker());
  speakerButton_->setEnabled(speakerUsable());
}

void CallPage::leave() {
  if (back()) close(false);
}

}  // namespace velaro::app::calls

#include "moc_call_page.cpp"
