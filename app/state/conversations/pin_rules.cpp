/*
 * Tells a refused PIN from other failures and builds the opened view of a sealed message.
 */
#include "state/conversations/pin_rules.h"

#include "bindings/core_exceptions.h"

namespace velaro::app {

bool isWrongPin(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const BindingsFailure& error) {
    // The message text is the only thing that marks a wrong PIN here, so this phrase must match
    // the core's wording.
    return error.message().contains(QStringLiteral("PIN 码不对"));
  } catch (...) {
    return false;
  }
}

models::Message revealedForm(const models::Message& message, const PinOpened& opened) {
  const auto& f = message.fields();
  // Fields not named here keep their defaults, which is what leaves the sealed form's other
  // content out. A field that should show while opened has to be added to this list.
  return models::Message({.id = f.id,
                          .out = f.out,
                          .at = f.at,
                          .text = opened.text,
                          .media = opened.media,
                          .burnTtl = f.burnTtl,
                          .openedAt = f.openedAt,
                          .sealed = f.sealed,
                          .pinHint = f.pinHint,
                          .from = f.from,
                          .notice = f.notice});
}

}  // namespace velaro::app
