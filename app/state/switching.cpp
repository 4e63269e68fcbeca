/*
 * Changes which identity is on line and starts the work that follows, and also holds the
 * microphone request and the network check. openIfNone goes through switchMaster, which starts
 * tasks without waiting for them.
 */
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/messaging/messenger.h"
#include "state/app_state.h"

// Which identity is on line, and the checks that every command family uses.
namespace velaro::app {

void AppState::switchMaster(MasterPtr next, QList<AccountPtr> skip) {
  const MasterPtr previous = std::exchange(master_, next);
  if (next == previous) return;
  // An identity already taken out of masters_ is not put off line here.
  if (previous && masters_.contains(previous)) {
    startDetached(messenger_->offlineIdentity(previous->id), QStringLiteral("offline identity"));
  }
  if (!next) return;
  for (const AccountPtr& account : next->subs) {
    if (account->closed || !account->device() || skip.contains(account)) continue;
    // The task runs on after its handle is dropped, so resumeLogged has to catch failures itself.
    // One account failing does not stop the rest.
    resumeLogged(account);
  }
}

QCoro::Task<void> AppState::resumeLogged(AccountPtr account) {
  try {
    co_await messenger_->resume(account);
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("resume ") + logSid(account->sid()) + QStringLiteral(" failed: ") +
             logErr(failure));
  }
}

void AppState::openIfNone(MasterPtr identity, AccountPtr account, std::optional<QList<AccountPtr>> fresh) {
  if (!current_ || identity != master_) {
    // A given fresh list replaces the default wholly: the account is then skipped only if that
    // list names it.
    switchMaster(identity, fresh.value_or(QList<AccountPtr>{account}));
    current_ = std::move(account);
  }
  notifyListeners();
}

void AppState::askMic() {
  // In the background the request is only remembered; a call in the foreground clears the mark and
  // asks.
  micAskPending_ = inBackground_;
  if (inBackground_) return;
  // The answer is not needed: asking is what makes the platform show its prompt.
  QCoro::Task<void> asking = [](calls::MicPermission ask) -> QCoro::Task<void> {
    // The function is a parameter, not a capture, because parameters live in the coroutine frame
    // while captures would die with the temporary lambda.
    co_await ask();
  }(micPermission_);
  logTypeOnFailure(std::move(asking), QStringLiteral("mic permission failed: "));
}

QCoro::Task<void> AppState::requireNetwork() {
  const bool online = co_await hasNetwork_();
  if (!online) throw NoNetworkException(t(QStringLiteral("请先连接网络")));
}

}  // namespace velaro::app
