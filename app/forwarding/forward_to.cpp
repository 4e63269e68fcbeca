/*
 * Sends a forward and words its outcome as one sentence. forwardTo checks the message, splits the
 * targets by kind, waits for the state to send and reads the result; forwardSentence does the
 * wording alone, from counts handed to it. Both name the cause of a failure only when every send
 * failed and a cause is known, and otherwise give the number that failed.
 */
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
  // Nothing is sent, and every target counts as failed: three targets give "3 个发送失败".
  if (!message.canForward()) co_return failedCount(targets.size());
  TargetsByKind split = byKind(targets);
  QList<models::Message> messages{message};
  QCoro::Task<AppState::ForwardResult> forwarding = state.forwardMessages(
      std::move(account), std::move(messages), std::move(split.groups), std::move(split.friends));
  Attempt<AppState::ForwardResult> outcome = co_await attempted(std::move(forwarding));
  // An exception from the forward arrives here as a value, so this check has to come before
  // outcome.value is read.
  if (outcome.failure) {
    co_return t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), errorText(outcome.failure)}});
  }
  const AppState::ForwardResult& result = *outcome.value;
  if (result.failed > 0) {
    // With three targets, two failures give the count; three failures give the last error, if
    // there is one.
    if (result.failed != targets.size() || !state.lastError()) co_return failedCount(result.failed);
    co_return t(QStringLiteral("转发失败：{p0}"), {{QStringLiteral("p0"), *state.lastError()}});
  }
  co_return result.noAuth < 1 ? t(QStringLiteral("已转发")) : t(QStringLiteral("已转发，网址没带上登录凭证"));
}

QString forwardSentence(const ForwardOutcome& outcome) {
  const auto number = [](int value) { return QString::number(value); };
  if (outcome.failed == 0) {
    // Skipped items come first, so a send with skips mentions neither the missing login nor whose
    // send it was.
    if (outcome.skipped > 0) return t(QStringLiteral("{p0} 项不能转发，已跳过"), {{QStringLiteral("p0"), number(outcome.skipped)}});
    if (outcome.ownSend) return t(QStringLiteral("已发送"));
    return outcome.noAuth < 1 ? t(QStringLiteral("已转发")) : t(QStringLiteral("已转发，网址没带上登录凭证"));
  }
  // Two items to three targets make six sends, so only six failures let the cause speak for all of
  // them. That sentence leaves skipped items out.
  if (outcome.failed != outcome.sends || !outcome.lastError) {
    if (outcome.skipped < 1) return failedCount(outcome.failed);
    return t(QStringLiteral("{p0} 个发送失败，{p1} 项不能转发已跳过"),
             {{QStringLiteral("p0"), number(outcome.failed)}, {QStringLiteral("p1"), number(outcome.skipped)}});
  }
  return t(outcome.ownSend ? QStringLiteral("发送失败：{p0}") : QStringLiteral("转发失败：{p0}"),
           {{QStringLiteral("p0"), *outcome.lastError}});
}

}  // namespace velaro::app
