/*
 * Carries out the actions on a single message and shows their failures as a short notice.
 * Reactions, pins and recalls report through the state's last error, which is cleared before the
 * call and read after it. Local deletion and unlocking a PIN throw instead, so they are caught
 * here. Each method tests a guarded pointer after suspending, and a failure that arrives once the
 * object is gone is not shown.
 */
#include <QPointer>
#include <exception>

#include "chat_actions/message_questions.h"
#include "group_actions/group_chat_actions.h"
#include "group_actions/group_helpers.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "ui/feedback.h"

// Reactions, pins, recall, deletion and PIN-sealed messages of a group.
namespace velaro::app {
namespace {

// The key is looked up with {p0} still in it; a text with the reason already filled in would not
// match a translation.
QString withReason(const QString& key, const QString& reason) {
  return t(key, {{QStringLiteral("p0"), reason}});
}

}  // namespace

QCoro::Task<void> GroupChatActions::react(models::Message message, QString value, bool on) {
  if (!usable()) co_return;
  AppState& state = services_.state;
  QPointer<GroupChatActions> self(this);
  // Without this, an error left by an earlier action would be shown as the failure of this one.
  state.clearLastError();
  co_await state.groupState().reactToGroupMessage(account_, group_, std::move(message), std::move(value), on);
  if (self && state.lastError()) snack(groupActionError(*state.lastError()));
}

QCoro::Task<void> GroupChatActions::pinMessage(models::Message message, bool on) {
  AppState& state = services_.state;
  QPointer<GroupChatActions> self(this);
  state.clearLastError();
  co_await state.groupState().pinGroupMessage(account_, group_, std::move(message), on);
  if (self && state.lastError()) snack(groupActionError(*state.lastError()));
}

QCoro::Task<void> GroupChatActions::recallMessage(models::Message message) {
  QPointer<GroupChatActions> self(this);
  ConfirmRequest question{.content = t(QStringLiteral("撤回这条消息？")),
                          .confirmLabel = t(QStringLiteral("撤回"))};
  const std::optional<bool> answer = co_await showConfirmDialog(services_.ui, std::move(question));
  // Both a refusal and a dialog closed without an answer (none) stop here.
  if (answer == true && self) co_await recallNow(std::move(message));
}

// Asks nothing itself: callers have put the question before they come here.
QCoro::Task<void> GroupChatActions::recallNow(models::Message message) {
  AppState& state = services_.state;
  QPointer<GroupChatActions> self(this);
  state.clearLastError();
  co_await state.groupState().recallGroupMessage(account_, group_, std::move(message));
  if (self && state.lastError()) snack(withReason(QStringLiteral("撤回失败：{p0}"), *state.lastError()));
}

QCoro::Task<void> GroupChatActions::deleteLocal(QList<models::Message> messages) {
  QPointer<GroupChatActions> self(this);
  std::exception_ptr failure;
  try {
    // Caught even when the view is gone, so that the exception does not leave the coroutine; only
    // the notice depends on self.
    co_await services_.state.deleteMessagesLocal(account_, group_, std::move(messages));
  } catch (...) {
    failure = std::current_exception();
  }
  // The log could not be rewritten: the messages come back at the next start.
  if (failure && self) snack(errorText(failure));
}

QCoro::Task<void> GroupChatActions::openPin(models::Message message) {
  hide();
  AppState& state = services_.state;
  QPointer<GroupChatActions> self(this);
  // Read before the attempt, and the counts below build on that. With 2 earlier failures the sheet
  // gets 5 - 2 = 3 tries, and after another wrong PIN the notice says 5 - 1 - 2 = 2.
  const int fails = static_cast<int>(message.pinFails());
  const std::optional<QString> pin =
      co_await services_.sheets.enterPin(message.pinHint(), kPinTries - fails, message.out());
  if (!pin || !self) co_return;

  std::optional<models::PinResult> result;
  std::exception_ptr failure;
  try {
    result = co_await state.unlockPin(account_, group_, message, *pin);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // After an exception result is still empty, so the failure is handled first. A result that is
  // neither wrong nor deleted shows no notice.
  if (failure) {
    snack(withReason(QStringLiteral("无法打开：{p0}"), errorText(failure)));
  } else if (result == models::PinResult::wrong) {
    snack(withReason(QStringLiteral("PIN 码不对，还可以试 {p0} 次"), QString::number(kPinTries - 1 - fails)));
  } else if (result == models::PinResult::deleted) {
    snack(withReason(QStringLiteral("连续输错 {p0} 次，这条消息已删除"), QString::number(kPinTries)));
  }
}

}  // namespace velaro::app
