#include "chat_actions/call_refusal.h"

#include "chat_actions/call_launcher.h"
#include "l10n/localisation.h"

namespace velaro::app {

std::optional<QString> callRefusal(const AppState& state, const models::Friend& contact) {
  if (callInProgress(state)) return t(QStringLiteral("已有通话在进行"));
  if (state.isLocalAccount(contact.sid)) return t(QStringLiteral("不能呼叫本机的其他账号"));
  return std::nullopt;
}

}  // namespace velaro::app
