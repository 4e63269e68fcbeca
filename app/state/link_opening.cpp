#include "runtime/detached.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// Opening a received link: an authorised one is resolved through its
// callback, and what the callback renewed is kept on the message.
namespace velaro::app {
namespace {

models::Message withAuthorisation(const models::Message& message, const std::optional<LinkAuthInfo>& auth) {
  if (auth) return message.withLinkAuth(*auth);
  models::Message::Fields fields = message.fields();
  fields.linkAuth.reset();
  return models::Message(std::move(fields));
}

}  // namespace

QCoro::Task<QString> AppState::linkToOpen(AccountPtr account, FriendPtr contact, models::Message message) {
  std::function<ThreadPtr()> thread = [this, account, contact]() -> ThreadPtr {
    if (!_alive(*account, *contact)) return nullptr;
    return conversationWith(account, contact);
  };
  co_return co_await _linkToOpen(std::move(account), std::move(message), std::move(thread));
}

QCoro::Task<QString> AppState::_linkToOpen(AccountPtr account, models::Message message,
                                           std::function<ThreadPtr()> thread) {
  const QString url = message.text().trimmed();
  if (!message.linkAuth() || message.out()) co_return url;
  const LinkAuthInfo resolvedAuth = *message.linkAuth();
  QCoro::Task<LinkResolved> resolving =
      periphery_->links.resolveLink(resolvedAuth, clock_.nowSeconds(), account->sid(), url);
  const LinkResolved resolved = co_await std::move(resolving);
  if (!resolved.changed) co_return QString(resolved.url);
  const ThreadPtr held = thread();
  const models::Message* found = held ? findMessage(*held, message.id()) : nullptr;
  // Only over the authorisation that was resolved, not a newer one.
  if (found && found->linkAuth() && found->linkAuth()->token == resolvedAuth.token) {
    const models::Message before = *found;
    QCoro::Task<void> keeping = discardResult(_replace(account, held, before, withAuthorisation(before, resolved.auth)));
    co_await logTypeOnFailure(std::move(keeping), QStringLiteral("save link auth failed: "));
  }
  co_return QString(resolved.url);
}

}  // namespace velaro::app
