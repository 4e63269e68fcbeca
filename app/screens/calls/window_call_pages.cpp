/*
 * Keeps the 1:1 call page in step with the call service. A call the user places first passes the
 * network check, then openPage shows a page whose start function places the call; calls that come
 * from the service arrive through the listener and callChanged. The bubble's getters read the
 * service's current call on each request, so this class stores no call state of its own.
 */
#include "screens/calls/window_call_pages.h"

#include <QGuiApplication>

#include "call_screens/call_guards.h"
#include "call_screens/call_texts.h"
#include "runtime/detached.h"
#include "screens/pickers/picker_flows.h"
#include "ui/gui_application.h"

namespace velaro::app {

WindowCallPages::WindowCallPages(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device,
                                   calls::RoomCallPages& rooms, QObject* parent)
    : CallPageLayer(state, ui, clock, device, {.isOpen = callScreenOpen, .setOpen = setCallScreenOpen}, parent),
      rooms_(rooms) {
  // Without a service listener_ stays -1, which tells the destructor that there is nothing to
  // remove.
  if (state_.calls()) listener_ = state_.calls()->addListener([this] { callChanged(); });
  if (QGuiApplication* gui = guiApplication()) {
    // Only hiding pauses the camera: a desktop window that merely lost the focus is still watched.
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState lifecycle) {
      calls::CallScreen* page = screen();
      if (!page) return;
      if (lifecycle == Qt::ApplicationHidden || lifecycle == Qt::ApplicationSuspended) page->setAppActive(false);
      if (lifecycle == Qt::ApplicationActive) page->setAppActive(true);
    });
  }
  // A call may already be running when the layer is built, and the listener only hears of later
  // changes.
  callChanged();
}

WindowCallPages::~WindowCallPages() {
  // The service that took the listener has to be there still: the pointer is not tested again.
  if (listener_ >= 0) state_.calls()->removeListener(listener_);
}

// The service passed in is not kept across the network check; placeCall takes it from the state
// afterwards.
void WindowCallPages::open(calls::CallService&, AccountPtr account, FriendPtr contact, bool video) {
  startDetached(placeCall(std::move(account), std::move(contact), video), QStringLiteral("call page"));
}

QCoro::Task<void> WindowCallPages::placeCall(AccountPtr account, FriendPtr contact, bool video) {
  // The window may close during the check, so self must be tested before any member is touched.
  QPointer<WindowCallPages> self(this);
  auto checking = checkCallNetwork(state_, ui_, account);
  const bool online = co_await checking;
  if (!self || !online || !state_.calls()) co_return;
  calls::CallService& service = *state_.calls();
  // The account and contact are captured by value because the page may run this after placeCall
  // has ended; the service is captured by reference and must outlive that run.
  openPage(contact, [&service, account, contact, video] { return service.startCall(account, contact, video); });
}

void WindowCallPages::openPage(FriendPtr contact, calls::CallStart start) {
  // openCurrent also comes through here, with a null contact and an empty start, for a call the
  // service already holds.
  if (!canOpen() || !state_.calls()) return;
  show(new calls::CallScreen(pageServices(*state_.calls(), rooms_), std::move(contact), std::move(start), this));
}

bool WindowCallPages::callLive() const {
  const std::optional<calls::CallInfo> call = state_.calls() ? state_.calls()->call() : std::nullopt;
  // The service may still hold a call that has ended; that one does not count as live.
  return call && call->phase != calls::CallPhase::ended;
}

bool WindowCallPages::bubbleVideo() const {
  const std::optional<calls::CallInfo> call = state_.calls() ? state_.calls()->call() : std::nullopt;
  return call && call->video;
}

QString WindowCallPages::bubbleLabel() const {
  const std::optional<calls::CallInfo> call = state_.calls() ? state_.calls()->call() : std::nullopt;
  return call ? calls::callBubbleLabel(*call, clock_.nowMs()) : QString();
}

}  // namespace velaro::app

#include "moc_window_call_pages.cpp"
