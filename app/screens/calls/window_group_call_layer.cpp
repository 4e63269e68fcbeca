/*
 * Shows the page for group and room calls and feeds its minimised bubble. Each way of starting or
 * joining wraps the service call in a function and gives it to openPage, so nothing is started
 * when no page can open. Changes in the service arrive at onChanged, which notes when a call
 * became active before the base class reacts. The page gets this layer as its RoomCallPages, which
 * leads its invitations back to pick.
 */
#include "screens/calls/window_group_call_layer.h"

#include "call_screens/call_guards.h"
#include "call_screens/call_texts.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {

WindowGroupCallLayer::WindowGroupCallLayer(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device,
                                             Picker picker, QObject* parent)
    : CallPageLayer(state, ui, clock, device, {.isOpen = groupCallScreenOpen, .setOpen = setGroupCallScreenOpen},
                    parent),
      picker_(std::move(picker)) {
  // listener_ keeps its -1 when there is no service, and the destructor relies on that.
  if (state_.groupCalls()) listener_ = state_.groupCalls()->addListener([this] { onChanged(); });
  // Picks up a call that was already running before the listener was added.
  onChanged();
}

WindowGroupCallLayer::~WindowGroupCallLayer() {
  if (listener_ >= 0) state_.groupCalls()->removeListener(listener_);
}

// The callers checked the network, the running call and the room's size.
void WindowGroupCallLayer::openGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group,
                                      QStringList ring, bool video) {
  // The arguments are copied into the function because it may run after this method returns; the
  // service is held by reference and must still exist then.
  openPage([&service, account, group, ring, video] { return service.start(account, group, ring, video); });
}

void WindowGroupCallLayer::joinGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group) {
  openPage([&service, account, group] { return service.join(account, group); });
}

void WindowGroupCallLayer::openRoom(calls::GroupCallService& service, AccountPtr account, QList<FriendPtr> friends,
                                     bool video) {
  openPage([&service, account, friends, video] { return service.startRoom(account, friends, video); });
}

QCoro::Task<std::optional<QStringList>> WindowGroupCallLayer::pick(QStringList candidates, QStringList joined,
                                                                   NameOf nameOf) {
  auto picking = picker_(std::move(candidates), std::move(joined), std::move(nameOf));
  co_return co_await picking;
}

void WindowGroupCallLayer::open(AccountPtr account, QList<FriendPtr> members, bool video,
                                 calls::RoomUpgrade upgrade) {
  // This entry is given no service, so it takes the state's; the pointer itself is captured, not a
  // reference to this local.
  calls::GroupCallService* service = state_.groupCalls();
  if (!service) return;
  openPage([service, account, members, video, upgrade] { return service->startRoom(account, members, video, upgrade); });
}

void WindowGroupCallLayer::openPage(calls::GroupCallStart start) {
  // Returning here drops the start function unrun, so no call begins without a page.
  if (!canOpen() || !state_.groupCalls()) return;
  show(new calls::GroupCallScreen(pageServices(*state_.groupCalls(), *this), std::move(start), this));
}

std::optional<calls::GroupCallInfo> WindowGroupCallLayer::call() const {
  return state_.groupCalls() ? state_.groupCalls()->call() : std::nullopt;
}

void WindowGroupCallLayer::onChanged() {
  const std::optional<calls::GroupCallInfo> now = call();
  // Only the first active sighting of a call id sets the time; later changes to the same call must
  // not restart the timer. A call first seen active at 10000 ms reads 65 seconds at 75000 ms, even
  // if others were in it earlier.
  if (now && now->phase == calls::GroupCallPhase::active && now->callId != activeCall_) {
    activeCall_ = now->callId;
    activeSinceMs_ = clock_.nowMs();
  }
  // Comes last so that a bubble refreshed by it already finds the new start time.
  callChanged();
}

bool WindowGroupCallLayer::callLive() const {
  const std::optional<calls::GroupCallInfo> now = call();
  return now && now->phase != calls::GroupCallPhase::ended;
}

// Narrower than callLive: a call can be live without asking for a page, and then none opens by
// itself.
bool WindowGroupCallLayer::callWantsPage() const {
  const std::optional<calls::GroupCallInfo> now = call();
  return now && now->needsScreen();
}

bool WindowGroupCallLayer::bubbleVideo() const {
  const std::optional<calls::GroupCallInfo> now = call();
  return now && now->video;
}

QString WindowGroupCallLayer::bubbleLabel() const {
  const std::optional<calls::GroupCallInfo> now = call();
  // The id must match, or the time of an earlier call would be shown for this one. In other cases
  // the waiting text is returned, also when there is no call.
  if (now && now->phase == calls::GroupCallPhase::active && now->callId == activeCall_) {
    // Integer division drops the part of a second: 65999 ms gives 65.
    return calls::formatCallTimer((clock_.nowMs() - activeSinceMs_) / 1000);
  }
  return t(QStringLiteral("等待接听"));
}

}  // namespace velaro::app

#include "moc_window_group_call_layer.cpp"
