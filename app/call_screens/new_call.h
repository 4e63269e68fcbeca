#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <functional>

#include "call_screens/group_call_launcher.h"
#include "chat_actions/call_launcher.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// Placing a new call to contacts picked from a list: one contact gets a 1:1
// call, several a room call.
namespace velaro::app {

// People in a room call, the caller included.
inline constexpr int kVideoRoomPeople = 9;
inline constexpr int kVoiceRoomPeople = 12;

struct CallPageLaunchers {
  CallLauncher& direct;
  GroupCallLauncher& group;
};

// Whether the device has a network or, failing that, the relay socket of the
// account's identity is connected; shows "当前无网络" when neither.
QCoro::Task<bool> checkCallNetwork(AppState& state, UiHost& ui, AccountPtr account);

// Who a new call can go to: the connected, unblocked friends that are
// neither demo friends nor accounts of this device, by lower-cased name.
QList<FriendPtr> newCallContacts(const AppState& state, const models::SubAccount& account);

// Opens the call page for the friends (never empty): a 1:1 call for one, a
// room call for several; beforeOpen runs just before the page opens. False
// when none opened: no call service (silently), a call already running, no
// network, no group call service for several (silently), or more people
// than a room call holds.
QCoro::Task<bool> startNewCall(AppState& state, UiHost& ui, CallPageLaunchers pages, AccountPtr account,
                               QList<FriendPtr> friends, bool video, std::function<void()> beforeOpen = {});

}  // namespace velaro::app
