/*
 * Takes a group call from the chat to the call pages once the conditions for it hold. Starting and
 * joining both require that the state offers group calls and that no other call is running.
 * pickAndCall also waits twice, for the network check and for the picker, and after each wait
 * checks again what may have changed.
 */
#include <QPointer>

#include "chat_actions/call_launcher.h"
#include "group_actions/group_chat_actions.h"
#include "l10n/localisation.h"

// Calling the group: picking whom to call, and joining its running call.
namespace velaro::app {

bool GroupChatActions::startsCall() {
  if (!callInProgress(services_.state)) return true;
  snack(t(QStringLiteral("已有通话在进行")));
  return false;
}

QCoro::Task<void> GroupChatActions::pickAndCall(bool video) {
  AppState& state = services_.state;
  if (!state.groupCalls()) {
    snack(t(QStringLiteral("群通话即将上线")));
    co_return;
  }
  if (!startsCall()) co_return;
  // Becomes null if this object is destroyed during a wait, so it is checked after each one before
  // any member is used.
  QPointer<GroupChatActions> self(this);
  GroupCallPages& pages = services_.calls;
  const bool online = co_await pages.checkNetwork(state, account_);
  if (!online || !self) co_return;
  QList<QString> candidates;
  for (const GroupMember& member : group_->members) {
    if (member.sid != account_->sid() && !state.isLocalAccount(member.sid)) candidates.append(member.sid);
  }
  if (candidates.isEmpty()) {
    snack(t(QStringLiteral("群里没有可以呼叫的成员")));
    co_return;
  }
  // The picker may keep this function longer than the object lives; the name is then empty.
  GroupCallPages::NameOf nameOf = [self](const QString& sid) {
    return self ? self->memberName(sid) : QString();
  };
  const std::optional<QList<QString>> picked =
      co_await pages.pickMembers(candidates, std::move(nameOf), video);
  if (!picked || picked->isEmpty() || !self) co_return;
  // A call may have begun while the picker was open, so both conditions are tested again.
  // startsCall uses members, so it has to follow the check of self.
  if (!state.groupCalls() || !startsCall()) co_return;
  pages.start(account_, group_, *picked, video);
}

void GroupChatActions::joinCall() {
  if (!services_.state.groupCalls() || !startsCall()) return;
  services_.calls.join(account_, group_);
}

}  // namespace velaro::app
