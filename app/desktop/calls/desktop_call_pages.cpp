/*
 * Keeps one call page at a time and follows the call service. Placing a call opens a page after a
 * network check, a live call without a page gets one, and a minimized page leaves a bubble that
 * ticks until the call ends. page_, minimized_ and the open flag in the shared state record which
 * of these holds. Service notifications and page closings both end in onChanged, which picks the
 * next step.
 */
#include "desktop/calls/desktop_call_pages.h"

#include <QGuiApplication>

#include "call_screens/call_guards.h"
#include "call_screens/call_texts.h"
#include "desktop/pickers/picker_flows.h"
#include "runtime/detached.h"

namespace velaro::app {

DesktopCallPages::DesktopCallPages(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device,
                                   calls::RoomCallPages& rooms, QObject* parent)
    : QObject(parent), state_(state), ui_(ui), clock_(clock), device_(device), rooms_(rooms) {
  if (state_.calls()) listener_ = state_.calls()->addListener([this] { onChanged(); });
  if (qGuiApp) {
    // Only hiding pauses the camera: a desktop window that merely lost the focus is still watched.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState lifecycle) {
      if (!page_) return;
      if (lifecycle == Qt::ApplicationHidden || lifecycle == Qt::ApplicationSuspended) page_->setAppActive(false);
      if (lifecycle == Qt::ApplicationActive) page_->setAppActive(true);
    });
  }
  // A call may be live already, and the listener reports later changes only.
  onChanged();
}

DesktopCallPages::~DesktopCallPages() {
  // The listener captures this, so it must go before the object does.
  if (listener_ >= 0) state_.calls()->removeListener(listener_);
  if (page_) {
    // Deleted here rather than left to the QObject parent, which would do it only after this
    // object's members are gone.
    delete page_;
    setCallScreenOpen(state_, false);
  }
}

void DesktopCallPages::open(calls::CallService&, AccountPtr account, FriendPtr contact, bool video) {
  startDetached(placeCall(std::move(account), std::move(contact), video), QStringLiteral("call page"));
}

// Runs detached, so this object may be destroyed during the network check. self is null then, and
// it must be tested before a member is touched. The call service is looked up after the wait for
// the same reason: it is checked as it stands then.
QCoro::Task<void> DesktopCallPages::placeCall(AccountPtr account, FriendPtr contact, bool video) {
  QPointer<DesktopCallPages> self(this);
  auto checking = checkCallNetwork(state_, ui_, account);
  const bool online = co_await checking;
  if (!self || !online || !state_.calls()) co_return;
  calls::CallService& service = *state_.calls();
  openPage(contact, [&service, account, contact, video] { return service.startCall(account, contact, video); });
}

void DesktopCallPages::openPage(FriendPtr contact, calls::CallStart start) {
  if (callScreenOpen(state_) || !state_.calls()) return;
  // Set before the page is built, so that a notification raised meanwhile finds a screen open and
  // does not schedule a second page.
  setCallScreenOpen(state_, true);
  page_ = new calls::CallScreen(
      {.state = state_, .calls = *state_.calls(), .device = device_, .ui = ui_, .clock = clock_, .rooms = rooms_,
       .mediaDevices = mediaDevices_},
      std::move(contact), std::move(start), this);
  connect(page_, &calls::CallScreen::closeRequested, this, &DesktopCallPages::pageClosed);
  emit changed();
}

void DesktopCallPages::pageClosed(bool minimized) {
  if (!page_) return;
  // The page itself emits the signal that leads here, so it must live until that emission has
  // returned.
  page_->deleteLater();
  page_ = nullptr;
  setCallScreenOpen(state_, false);
  // Both flags must be settled before onChanged reads them: minimized with a live call starts the
  // ticker, while a live call that is not minimized gets a new page scheduled.
  minimized_ = minimized;
  emit changed();
  onChanged();
}

bool DesktopCallPages::liveCall() const {
  const std::optional<calls::CallInfo> call = state_.calls() ? state_.calls()->call() : std::nullopt;
  return call && call->phase != calls::CallPhase::ended;
}

void DesktopCallPages::onChanged() {
  if (minimized_) {
    if (!liveCall()) {
      minimized_ = false;
      bubbleTicker_.cancel();
      startDetached(device_.setInCall(false, false), QStringLiteral("call device"));
    } else if (!bubbleTicker_.isActive()) {
      // The label depends on the clock, so it has to be announced each second even when the
      // service is silent. The isActive test keeps further notifications from restarting the
      // interval.
      bubbleTicker_ = clock_.startRepeating(1000, [this] { emit changed(); });
    }
    emit changed();
    return;
  }
  bubbleTicker_.cancel();
  emit changed();
  if (!liveCall() || callScreenOpen(state_) || opening_.isActive()) return;
  // After the notification that told it: a page opened meanwhile wins.
  opening_ = clock_.startTimer(0, [this] {
    // Tested again because the call, the screen or minimized_ may have changed before the timer
    // fired. No start is passed, as the call already exists.
    if (liveCall() && !callScreenOpen(state_) && !minimized_) openPage(nullptr, {});
  });
}

bool DesktopCallPages::bubbleVideo() const {
  const std::optional<calls::CallInfo> call = state_.calls() ? state_.calls()->call() : std::nullopt;
  return call && call->video;
}

QString DesktopCallPages::bubbleLabel() const {
  const std::optional<calls::CallInfo> call = state_.calls() ? state_.calls()->call() : std::nullopt;
  return call ? calls::callBubbleLabel(*call, clock_.nowMs()) : QString();
}

void DesktopCallPages::restore() {
  if (!state_.calls()) return;
  // Cleared first, or the next onChanged would take the bubble branch and start the ticker again.
  minimized_ = false;
  bubbleTicker_.cancel();
  openPage(nullptr, {});
}

}  // namespace velaro::app

#include "moc_desktop_call_pages.cpp"
