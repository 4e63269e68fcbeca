/*
 * Decides whether a new call may start, and words the refusal when it may not. Call pages mark
 * themselves in two process-wide sets keyed by their AppState, and callInProgress() combines those
 * marks with what the state's call services report. callRefusal() builds on that answer, and
 * canCallFriend() shows its text. Microphone permission is a separate, asynchronous step that none
 * of these checks include.
 */
#include "call_screens/call_guards.h"

#include <QSet>

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// The key is the state's address and is not dereferenced. A mark must be cleared before its state
// is destroyed, or a later state at the same address would seem to have a page open.
QSet<const AppState*>& callGuardsOpenPages() {
  static QSet<const AppState*> open;
  return open;
}

QSet<const AppState*>& callGuardsOpenGroupPages() {
  static QSet<const AppState*> open;
  return open;
}

void callGuardsMark(QSet<const AppState*>& pages, const AppState& state, bool open) {
  // Marks are not counted: after two inserts, one removal clears the page.
  if (open) {
    pages.insert(&state);
  } else {
    pages.remove(&state);
  }
}

}  // namespace

bool callScreenOpen(const AppState& state) { return callGuardsOpenPages().contains(&state); }

void setCallScreenOpen(const AppState& state, bool open) {
  callGuardsMark(callGuardsOpenPages(), state, open);
}

bool groupCallScreenOpen(const AppState& state) { return callGuardsOpenGroupPages().contains(&state); }

void setGroupCallScreenOpen(const AppState& state, bool open) {
  callGuardsMark(callGuardsOpenGroupPages(), state, open);
}

bool callInProgress(const AppState& state) {
  if (state.calls() && state.calls()->call()) return true;
  // The page marks cover the time when a page is opening but its service holds no call yet.
  if (callScreenOpen(state) || groupCallScreenOpen(state)) return true;
  if (!state.groupCalls()) return false;
  const std::optional<calls::GroupCallInfo> group = state.groupCalls()->call();
  // A finished group call that the service still holds does not block a new one, whereas a
  // finished 1:1 call does.
  return group && group->phase != calls::GroupCallPhase::ended;
}

std::optional<QString> callRefusal(const AppState& state, const models::Friend& contact) {
  // A running call is reported ahead of a local account when both apply.
  if (callInProgress(state)) return t(QStringLiteral("已有通话在进行"));
  if (state.isLocalAccount(contact.sid)) return t(QStringLiteral("不能呼叫本机的其他账号"));
  return std::nullopt;
}

bool canCallFriend(const AppState& state, UiHost& ui, const models::Friend& contact) {
  const std::optional<QString> refusal = callRefusal(state, contact);
  if (refusal) showSnack(ui, *refusal);
  return !refusal;
}

QCoro::Task<bool> micGranted(const AppState& state) {
  const calls::MicPermission& permission = state.micPermission();
  if (!permission) co_return true;
  co_return co_await permission();
}

void showMicRefused(UiHost& ui) {
  showSnack(ui, t(QStringLiteral("没有麦克风权限，请到系统设置中开启")));
}

}  // namespace velaro::app
