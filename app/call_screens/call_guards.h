#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <optional>

#include "state/app_state.h"
#include "ui/ui_host.h"

// The checks every place that starts a call makes first: one call at a time,
// and never a call to another account of this device.
namespace velaro::app {

// Set while the 1:1 call page of the state is open or opening; there is one
// at most.
bool callScreenOpen(const AppState& state);
void setCallScreenOpen(const AppState& state, bool open);
// The same for the group or room call page.
bool groupCallScreenOpen(const AppState& state);
void setGroupCallScreenOpen(const AppState& state, bool open);

// A 1:1 call (ended ones too, until cleared), either call page, or a group
// or room call that has not ended.
bool callInProgress(const AppState& state);

// Why a 1:1 call to the friend cannot be placed now ("已有通话在进行",
// "不能呼叫本机的其他账号"), localised; none when it can. The caller checks
// first that the state has a call service at all.
std::optional<QString> callRefusal(const AppState& state, const models::Friend& contact);
// The same, with the refusal shown as a snack bar.
bool canCallFriend(const AppState& state, UiHost& ui, const models::Friend& contact);

// Whether a call may use the microphone: the platform's answer where it asks
// for the permission, yes where it does not.
QCoro::Task<bool> micGranted(const AppState& state);
// The snack bar of a call refused the microphone.
void showMicRefused(UiHost& ui);

// Answers the ringing call of either service once the microphone may be
// used; refused it, says so (while the page is still there) and declines.
template <typename Service>
QCoro::Task<void> acceptWithMicPermission(const AppState& state, UiHost& ui, Service& calls,
                                          QPointer<QObject> page) {
  const bool granted = co_await micGranted(state);
  if (granted) {
    co_await calls.accept();
    co_return;
  }
  if (page) showMicRefused(ui);
  co_await calls.decline();
}

}  // namespace velaro::app
