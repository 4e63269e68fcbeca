#include "runtime/detached.h"
#include "state/app_state.h"

// The composers' unsent texts, sealed in a side file of the sub-account: a
// text the person typed and had not sent is back in its composer after a
// crash or a restart.
namespace velaro::app {

QString AppState::composerDraft(const models::SubAccount& account, const QString& key) const {
  const auto found = _composerDrafts.find(&account);
  return found == _composerDrafts.end() ? QString() : found->second.value(key);
}

QCoro::Task<void> AppState::keepComposerDraft(AccountPtr account, QString key, QString text) {
  ComposerDrafts& drafts = _composerDrafts[account.get()];
  if (text.trimmed().isEmpty()) {
    if (drafts.remove(key) == 0) co_return;
  } else {
    if (drafts.value(key) == text) co_return;
    drafts.insert(key, text);
  }
  // The chat list shows it.
  _notifyScreens();
  // One write at a time, each of the drafts as they are when it starts, so
  // that the newest is the one left on disk; the shutdown waits for them.
  const Pending<> previous = _draftSave;
  _draftSave = Pending<>::of(_saveComposerDrafts(previous, account));
  co_await _draftSave.settled();
}

QCoro::Task<void> AppState::_saveComposerDrafts(Pending<> previous, AccountPtr account) {
  co_await previous.settled();
  const auto found = _composerDrafts.find(account.get());
  // The sub-account went meanwhile.
  if (found == _composerDrafts.end()) co_return;
  QCoro::Task<void> saving = _saveSideFile(account, SideFile::composerDrafts, composerDraftsToJson(found->second));
  co_await logTypeOnFailure(std::move(saving), QStringLiteral("save composer drafts failed: "));
}

QCoro::Task<void> AppState::_loadComposerDrafts(AccountPtr account) {
  QCoro::Task<std::optional<models::Json>> reading =
      _loadSideFile(account, SideFile::composerDrafts, QStringLiteral("composer drafts"));
  if (const std::optional<models::Json> json = co_await std::move(reading))
    _composerDrafts[account.get()] = composerDraftsFromJson(*json);
}

}  // namespace velaro::app
