#include "runtime/detached.h"
#include "state/app_state.h"

// The composers' unsent texts, sealed in a side file of the sub-account: a
// text the person typed and had not sent is back in its composer after a
// crash or a restart.
namespace velaro::app {

QString AppState::composerDraft(const models::SubAccount& account, const QString& key) const {
  const auto found = composerDrafts_.find(&account);
  return found == composerDrafts_.end() ? QString() : found->second.value(key);
}

QCoro::Task<void> AppState::keepComposerDraft(AccountPtr account, QString key, QString text) {
  ComposerDrafts& drafts = composerDrafts_[account.get()];
  if (text.trimmed().isEmpty()) {
    if (drafts.remove(key) == 0) co_return;
  } else {
    if (drafts.value(key) == text) co_return;
    drafts.insert(key, text);
  }
  // The chat list shows it.
  notifyScreens();
  // One write at a time, each of the drafts as they are when it starts, so
  // that the newest is the one left on disk; the shutdown waits for them.
  const Pending<> previous = draftSave_;
  draftSave_ = Pending<>::of(saveComposerDrafts(previous, account));
  co_await draftSave_.settled();
}

QCoro::Task<void> AppState::saveComposerDrafts(Pending<> previous, AccountPtr account) {
  co_await previous.settled();
  const auto found = composerDrafts_.find(account.get());
  // The sub-account went meanwhile.
  if (found == composerDrafts_.end()) co_return;
  QCoro::Task<void> saving = saveSideFile(account, SideFile::composerDrafts, composerDraftsToJson(found->second));
  co_await logTypeOnFailure(std::move(saving), QStringLiteral("save composer drafts failed: "));
}

QCoro::Task<void> AppState::loadComposerDrafts(AccountPtr account) {
  QCoro::Task<std::optional<models::Json>> reading =
      loadSideFile(account, SideFile::composerDrafts, QStringLiteral("composer drafts"));
  if (const std::optional<models::Json> json = co_await std::move(reading))
    composerDrafts_[account.get()] = composerDraftsFromJson(*json);
}

}  // namespace velaro::app
