#include "chat_actions/call_refusal.h"

#include "l10n/localisation.h"

namespace velaro::app {

std::optional<QString> callRefusal(const AppState& state, const models::Friend& contact) {
  const bool inCall = (state.calls && state.calls->call()) || (state.groupCalls && state.groupCalls->call());
  if (inCall) return t(QStringLiteral("已有通话在进行"));
  if (state.isLocalAccount(contact.sid)) return t(QStringLiteral("不能呼叫本机的其他账号"));
  return std::nullopt;
}

}  // namespace velaro::app
