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
  QCoro::Task<void> saving = _saveSideFile(account, SideFile::composerDrafts, composerDraftsToJson(drafts));
  co_await logTypeOnFailure(std::move(saving), QStringLiteral("save composer drafts failed: "));
}

QCoro::Task<void> AppState::_loadComposerDrafts(AccountPtr account) {
  QCoro::Task<std::optional<models::Json>> reading =
      _loadSideFile(account, SideFile::composerDrafts, QStringLiteral("composer drafts"));
  if (const std::optional<models::Json> json = co_await std::move(reading))
    _composerDrafts[account.get()] = composerDraftsFromJson(*json);
}

}  // namespace velaro::app
