#include "call_screens/call_guards.h"

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

bool callGuardsScreenOpen = false;

}  // namespace

bool callScreenOpen() { return callGuardsScreenOpen; }
void setCallScreenOpen(bool open) { callGuardsScreenOpen = open; }

bool callInProgress(const AppState& state) {
  if (state.calls() && state.calls()->call()) return true;
  if (callGuardsScreenOpen) return true;
  if (!state.groupCalls()) return false;
  const std::optional<calls::GroupCallInfo> group = state.groupCalls()->call();
  return group && group->phase != calls::GroupCallPhase::ended;
}

std::optional<QString> callRefusal(const AppState& state, const models::Friend& contact) {
  if (callInProgress(state)) return t(QStringLiteral("已有通话在进行"));
  if (state.isLocalAccount(contact.sid)) return t(QStringLiteral("不能呼叫本机的其他账号"));
  return std::nullopt;
}

bool canCallFriend(const AppState& state, UiHost& ui, const models::Friend& contact) {
  const std::optional<QString> refusal = callRefusal(state, contact);
  if (refusal) showSnack(ui, *refusal);
  return !refusal;
}

}  // namespace velaro::app
