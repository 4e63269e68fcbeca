/*
 * Opens a sealed message and keeps the result in pinOpened_ under the message id, while the
 * message in the thread stays sealed. unlockPin resolves to ok, wrong, deleted or gone; revealed
 * later combines the message with the kept content. Failures other than a wrong PIN are thrown and
 * leave the count alone.
 */
#include "bindings/messaging.h"
#include "runtime/detached.h"
#include "state/app_state.h"
#include "state/conversations/message_lookup.h"
#include "state/conversations/pin_rules.h"

// PIN-sealed messages: opened in memory with the typed PIN, wrong PINs
// counted, the message ended at the fifth wrong one in a row.
namespace velaro::app {

QCoro::Task<models::PinResult> AppState::unlockPin(AccountPtr account, ThreadPtr thread, models::Message message,
                                                   QString pin) {
  if (!message.sealed()) co_return models::PinResult::ok;
  const AppArgs<wire::api::OpenPin> opening{.sealed = *message.sealed(), .pin = std::move(pin)};
  std::optional<PinOpened> opened;
  std::exception_ptr failure;
  try {
    opened = co_await openPin(opening);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && !isWrongPin(failure)) std::rethrow_exception(failure);
  // Recalled or burned while the core worked on it.
  const models::Message* found = findMessage(*thread, message.id());
  if (!found || !found->sealed() || found->recalled() || found->burned()) co_return models::PinResult::gone;
  // A copy, since found points into the thread's messages, which can change during the awaits
  // below.
  const models::Message held = *found;
  if (opened) {
    pinOpened_.insert_or_assign(held.id(), *opened);
    // A right PIN clears the count: after three wrong ones and a right one, the next wrong one
    // counts as 1.
    if (held.pinFails() > 0) {
      const models::Message reset = held.withPinFails(0);
      co_await replaceMessage(account, thread, held, reset);
    }
    notifyListeners();
    co_return models::PinResult::ok;
  }
  // With maxPinFails at 5, a message holding 3 fails is stored with 4 and stays; one holding 4
  // reaches 5 and goes on to its end below.
  const std::int64_t fails = held.pinFails() + 1;
  if (fails < maxPinFails) {
    const models::Message counted = held.withPinFails(fails);
    co_await replaceMessage(account, thread, held, counted);
    co_return models::PinResult::wrong;
  }
  const ConversationPtr conversation = std::dynamic_pointer_cast<models::Conversation>(thread);
  // A received burn message in a 1:1 chat ends as viewed, and the result does not wait for the
  // receipts. Our own messages, group messages and those without a burn time are removed below
  // instead.
  if (conversation && held.burnTtl() > 0 && !held.out()) {
    co_await burnLocal(account, conversation, held, models::BurnEnd::viewed, !conversation->peer->demo);
    startDetached(sendBurnReceipts(account, conversation), QStringLiteral("burn receipt"));
    co_return models::PinResult::deleted;
  }
  thread->messages().removeIf([&](const models::Message& other) { return other.id() == held.id(); });
  thread->pins.remove(held.id());
  notifyListeners();
  co_await rewriteLog(account, thread);
  co_return models::PinResult::deleted;
}

models::Message AppState::revealed(const models::Message& message) const {
  if (!message.sealed()) return message;
  const auto opened = pinOpened_.find(message.id());
  return opened == pinOpened_.end() ? message : revealedForm(message, opened->second);
}

bool AppState::isUnlocked(const models::Message& message) const { return pinOpened_.contains(message.id()); }

}  // namespace velaro::app
