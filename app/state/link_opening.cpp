/*
 * Opens links that carry an authorisation and reports newly shared ones. linkToOpen and
 * groupLinkToOpen differ only in the function they hand to linkToOpenIn, which finds the thread
 * again once the link is resolved, because contact, group or message may be gone by then. An
 * exception from resolving reaches the caller, while failed saves and reports are only logged.
 */
#include <vector>

#include "runtime/detached.h"
#include "runtime/pending.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"
#include "state/state_received_shares.h"

// The callbacks of authorised links on the send and open paths: a link
// shared with new authorisations is reported to its server; a received one
// is resolved through its callback when opened, and what the callback
// renewed is kept on the message.
namespace velaro::app {
namespace {

// An empty auth takes the old authorisation off the message instead of keeping it, so the message
// is rebuilt from its fields without it.
models::Message withAuthorisation(const models::Message& message, const std::optional<LinkAuthInfo>& auth) {
  if (auth) return message.withLinkAuth(*auth);
  models::Message::Fields fields = message.fields();
  fields.linkAuth.reset();
  return models::Message(std::move(fields));
}

QCoro::Task<void> loggedShare(QCoro::Task<void> report) {
  co_await logTypeOnFailure(std::move(report), QStringLiteral("link share callback failed: "));
}

}  // namespace

ReceivedShareState& AppState::receivedShares() { return *receivedShares_; }

QCoro::Task<QString> AppState::linkToOpen(AccountPtr account, FriendPtr contact, models::Message message) {
  // Holds its own copies of the pointers, since account is moved into the call below and the
  // lookup runs only after the request.
  std::function<ThreadPtr()> thread = [this, account, contact]() -> ThreadPtr {
    if (!friendAlive(*account, *contact)) return nullptr;
    return conversationWith(account, contact);
  };
  co_return co_await linkToOpenIn(std::move(account), std::move(message), std::move(thread));
}

QCoro::Task<QString> AppState::groupLinkToOpen(AccountPtr account, GroupPtr group, models::Message message) {
  std::function<ThreadPtr()> thread = [this, account, group]() -> ThreadPtr {
    return groupState().groupAlive(*account, *group) ? group : nullptr;
  };
  co_return co_await linkToOpenIn(std::move(account), std::move(message), std::move(thread));
}

QCoro::Task<QString> AppState::linkToOpenIn(AccountPtr account, models::Message message,
                                           std::function<ThreadPtr()> thread) {
  const QString url = message.text().trimmed();
  // Our own messages and links without an authorisation open as they are, with no request.
  if (!message.linkAuth() || message.out()) co_return url;
  const LinkAuthInfo resolvedAuth = *message.linkAuth();
  QCoro::Task<LinkResolved> resolving =
      periphery_->links.resolveLink(resolvedAuth, clock_.nowSeconds(), account->sid(), url);
  const LinkResolved resolved = co_await std::move(resolving);
  if (!resolved.changed) co_return QString(resolved.url);
  // Looked up only after the wait. If thread or message is gone, the URL is still returned and
  // only the renewal is not kept.
  const ThreadPtr held = thread();
  const models::Message* found = held ? findMessage(*held, message.id()) : nullptr;
  // Only over the authorisation that was resolved, not a newer one.
  if (found && found->linkAuth() && found->linkAuth()->token == resolvedAuth.token) {
    // A copy, because found points into the thread that replaceMessage is about to change.
    const models::Message before = *found;
    QCoro::Task<void> keeping = discardResult(replaceMessage(account, held, before, withAuthorisation(before, resolved.auth)));
    co_await logTypeOnFailure(std::move(keeping), QStringLiteral("save link auth failed: "));
  }
  co_return QString(resolved.url);
}

QCoro::Task<void> AppState::reportShares(AccountPtr account, models::LinkAuthDraft draft, std::int64_t now,
                                          std::int64_t exp, QString url, QList<QString> sids) {
  // All at once, each failure on its own.
  std::vector<Pending<>> reports;
  for (const QString& sid : sids) {
    QCoro::Task<void> report = periphery_->links.shareLink(draft.cb, exp, draft.ext, account->sid(), now, draft.root,
                                                           sid, url);
    reports.push_back(Pending<>::of(loggedShare(std::move(report))));
  }
  // All are already running, so waiting in turn adds no time: reports of 1, 5 and 2 seconds take
  // about 5, not 8. With no sids this returns at once.
  for (const Pending<>& report : reports) co_await report.settled();
}

}  // namespace velaro::app
