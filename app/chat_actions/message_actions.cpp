/*
 * Carries out the actions on single messages and shows their failures in a snack bar. Reacting,
 * recalling, editing and pinning share one pattern: clear the state's last error, await the
 * operation, then report the error it left if the chat still exists. Local deletion and opening a
 * sealed message catch exceptions instead. Where a dialog or sheet comes first, the guarded
 * pointer is checked after it closes and before any member is touched.
 */
#include <QPointer>

#include "call_screens/call_guards.h"
#include "chat_actions/chat_actions.h"
#include "l10n/localisation.h"
#include "network/error_text.h"

// Reactions, recall, edit, pins, deletion, PIN-sealed messages, the burn
// time and calls of a 1:1 conversation.
namespace velaro::app {
namespace {

QString withReason(const QString& key, const QString& reason) {
  return t(key, {{QStringLiteral("p0"), reason}});
}

}  // namespace

std::optional<models::Thread::ReactionList> ChatActions::reactionsOf(const models::Message& message) const {
  // Recalled, system and burned messages show no reactions, even if the conversation still holds
  // some.
  if (message.recalled() || message.system() || message.burned()) return std::nullopt;
  models::Thread::ReactionList list = conversation()->reactionsOf(message.id());
  // An empty list becomes nullopt, so callers have one way to tell that there is nothing to show.
  if (list.isEmpty()) return std::nullopt;
  return list;
}

QList<QString> ChatActions::myReactions(const models::Message& message) const {
  QList<QString> mine;
  // One reaction maps to the SIDs of everybody who gave it; those that include the account's own
  // SID are collected.
  for (const auto& [reaction, sids] : conversation()->reactionsOf(message.id())) {
    if (sids.contains(account_->sid())) mine.append(reaction);
  }
  return mine;
}

QCoro::Task<void> ChatActions::react(models::Message message, QString reaction, bool on) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  // An error left by an earlier operation would otherwise be reported as this one's.
  state.clearLastError();
  co_await state.reactToMessage(account_, contact_, message, reaction, on);
  if (self && state.lastError()) snack(withReason(QStringLiteral("操作失败：{p0}"), *state.lastError()));
}

QCoro::Task<void> ChatActions::toggleReaction(models::Message message, QString reaction) {
  // Decided before the message is moved: a reaction the user already gave is switched off, any
  // other is switched on.
  const bool on = !myReactions(message).contains(reaction);
  co_await react(std::move(message), std::move(reaction), on);
}

QCoro::Task<void> ChatActions::recall(models::Message message) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  state.clearLastError();
  co_await state.recallMessage(account_, contact_, message);
  if (self && state.lastError()) snack(withReason(QStringLiteral("撤回失败：{p0}"), *state.lastError()));
}

QCoro::Task<void> ChatActions::edit(models::Message message) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  TextDialogRequest request{
      .title = t(QStringLiteral("编辑消息")),
      .action = t(QStringLiteral("保存")),
      .initial = message.text(),
      .description =
          t(QStringLiteral("改后的内容会替换对方看到的原文，并标为\"已编辑\"。旧版本的客户端看不到修改")),
      .multiline = true,
      .mustChange = true,
  };
  const std::optional<QString> text = co_await services_.ui.textDialog(std::move(request));
  if (!self) co_return;
  // Runs after a dismissed dialog too, but only once the chat is known to exist, since it is a
  // member call.
  hide();
  if (!text) co_return;
  state.clearLastError();
  co_await state.editMessage(account_, contact_, message, *text);
  if (self && state.lastError()) snack(withReason(QStringLiteral("编辑失败：{p0}"), *state.lastError()));
}

QCoro::Task<void> ChatActions::pinMessage(models::Message message, bool pinned) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  state.clearLastError();
  co_await state.pinMessage(account_, contact_, message, pinned);
  if (self && state.lastError()) snack(withReason(QStringLiteral("操作失败：{p0}"), *state.lastError()));
}

QCoro::Task<void> ChatActions::deleteLocal(models::Message message) {
  // The single message is wrapped in a named list, so both overloads share one deletion path.
  QList<models::Message> one{std::move(message)};
  co_await deleteLocal(std::move(one));
}

QCoro::Task<void> ChatActions::deleteLocal(QList<models::Message> messages) {
  QPointer<ChatActions> self(this);
  std::exception_ptr failure;
  try {
    co_await services_.state.deleteMessagesLocal(account_, conversation(), std::move(messages));
  } catch (...) {
    failure = std::current_exception();
  }
  // The log could not be rewritten: the messages come back at the next start.
  if (failure && self) snack(errorText(failure));
}

QCoro::Task<void> ChatActions::toggleBurn() {
  hide();
  QPointer<ChatActions> self(this);
  // Held in a local across the await, so the time is set on the conversation the sheet was opened
  // for.
  const ConversationPtr chat = conversation();
  const std::optional<std::int64_t> chosen = co_await services_.sheets.chooseBurnTime(chat->burnTtl);
  // A dismissed sheet changes nothing, whereas a chosen 0 is a real value and turns burning off.
  if (!self || !chosen) co_return;
  services_.state.setBurnTtl(*chat, *chosen);
}

QCoro::Task<void> ChatActions::openPin(models::Message message) {
  hide();
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  const std::int64_t fails = message.pinFails();
  // Counted before this attempt. If the limit were 5 with 2 failures so far, the sheet would say
  // 3, and another wrong PIN would report 2.
  const int triesLeft = kPinTries - static_cast<int>(fails);
  const std::optional<QString> pin =
      co_await services_.sheets.enterPin(message.pinHint(), triesLeft, message.out());
  if (!pin || !self) co_return;

  std::optional<models::PinResult> result;
  std::exception_ptr failure;
  try {
    result = co_await state.unlockPin(account_, conversation(), message, *pin);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Must come before the switch: when unlocking threw, result is still empty and may not be
  // dereferenced.
  if (failure) {
    snack(withReason(QStringLiteral("无法打开：{p0}"), errorText(failure)));
    co_return;
  }
  switch (*result) {
    case models::PinResult::ok:
      // Opening the seal also starts the burn handling, but only for received messages that have a
      // burn time; the user's own are left alone.
      if (message.burnTtl() > 0 && !message.out()) co_await state.openBurn(account_, contact_, message);
      break;
    case models::PinResult::wrong:
      // The count from before the attempt is reduced by the failure just made.
      snack(withReason(QStringLiteral("PIN 码不对，还可以试 {p0} 次"), QString::number(triesLeft - 1)));
      break;
    case models::PinResult::deleted:
      snack(withReason(QStringLiteral("连续输错 {p0} 次，这条消息已删除"), QString::number(kPinTries)));
      break;
    // The message no longer exists, and the user is told nothing.
    case models::PinResult::gone:
      break;
  }
}

void ChatActions::startCall(bool video) {
  AppState& state = services_.state;
  if (!state.calls()) return;
  // Checked before hide(), so a refused call shows its reason and leaves the view as it is.
  if (const std::optional<QString> refusal = callRefusal(state, *contact_)) {
    snack(*refusal);
    return;
  }
  hide();
  services_.calls.open(*state.calls(), account_, contact_, video);
}

}  // namespace velaro::app
