#include "forwarding/forward_to.h"

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "state/conversations/failure_scopes.h"

namespace velaro::app {
namespace {

QString failedCount(qsizetype failed) {
  return t(QStringLiteral("{p0} 个发送失败"), {{QStringLiteral("p0"), QString::number(failed)}});
}

}  // namespace

QCoro::Task<QString> forwardTo(AppState& state, AccountPtr account, models::Message message,
                               QList<ForwardTarget> targets) {
  if (!message.canForward()) co_return failedCount(targets.size());
  QList<FriendPtr> friends;
  QList<GroupPtr> groups;
  for (const ForwardTarget& target : targets) {
    if (target.contact) {
      friends.append(target.contact);
    } else {
      groups.append(target.group);
    }
  }
  QList<models::Message> messages{message};
  QCoro::Task<AppState::ForwardResult> forwarding =
      state.forwardMessages(std::move(account), std::move(messages), std::move(groups), std::move(friends));
  Attempt<AppState::ForwardResult> outcome = co_await attempted(std::move(forwarding));
  if (outcome.failure) {
    co_return t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), errorText(outcome.failure)}});
  }
  const AppState::ForwardResult& result = *outcome.value;
  if (result.failed > 0) {
    if (result.failed != targets.size() || !state.lastError()) co_return failedCount(result.failed);
    co_return t(QStringLiteral("转发失败：{p0}"), {{QStringLiteral("p0"), *state.lastError()}});
  }
  co_return result.noAuth < 1 ? t(QStringLiteral("已转发")) : t(QStringLiteral("已转发，网址没带上登录凭证"));
}

}  // namespace velaro::app
