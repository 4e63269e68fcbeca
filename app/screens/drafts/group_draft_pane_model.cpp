/*
 * Keeps a group draft's page in step with the app state and runs its two actions. A state change
 * calls refresh(), which updates the draft copy, looks for the created group, rebuilds the invitee
 * rows and emits changed() so that the properties are read again. create() and cancel() start
 * detached coroutines, which test a QPointer to the model after waiting, as the page may be gone
 * by then.
 */
#include "screens/drafts/group_draft_pane_model.h"

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/chat/chat_page_hooks.h"
#include "state/conversations/failure_scopes.h"
#include "ui/feedback.h"

namespace velaro::app {

GroupDraftPaneModel::GroupDraftPaneModel(DraftPaneServices services, AccountPtr account, models::GroupDraft draft,
                                         QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      clock_(services.clock),
      home_(&services.home),
      account_(std::move(account)),
      draft_(std::move(draft)),
      subscription_(services.state, [this] { refresh(); }) {
  // Fills the invitee rows at once instead of waiting for the first state change.
  refresh();
}

bool GroupDraftPaneModel::failed() const { return draft_.failed(clock_.nowSeconds()); }

QString GroupDraftPaneModel::hint() const { return failed() ? draftFailedHint() : draftHint(draft_); }

bool GroupDraftPaneModel::statusShown() const { return !failed() && draft_.accepted.size() >= kDraftMinAccepts; }

bool GroupDraftPaneModel::busy() const {
  // Busy covers this page's own call, a creation the group state reports, and a draft that already
  // has its gid.
  return creating_ || state_.groupState().creatingGroup(draft_) || draft_.createdGid.has_value();
}

QString GroupDraftPaneModel::statusText() const {
  return busy() ? t(QStringLiteral("正在创建群…")) : draftCreateError(draft_);
}

bool GroupDraftPaneModel::canCreate() const { return statusShown() && !busy(); }

void GroupDraftPaneModel::refresh() {
  for (const models::GroupDraft& listed : account_->groupDrafts) {
    // Without a match draft_ stays as it was, and createdGroup() can still find the group through
    // it.
    if (listed.id == draft_.id) draft_ = listed;
  }
  openCreated();
  invitees_.setRows(*account_, draft_);
  emit changed();
}

void GroupDraftPaneModel::openCreated() {
  if (openedCreated_) return;
  GroupPtr group = createdGroup(*account_, draft_);
  if (!group) return;
  // Set before the call is queued, so that another refresh() in between doesn't queue a second
  // one.
  openedCreated_ = true;
  // After the frame: the pane is being rebuilt now. Queued on this page, so
  // nothing opens once the page is gone.
  QMetaObject::invokeMethod(
      this, [this, group] { chatPageHooks().showGroupChatPage(account_, group, true); }, Qt::QueuedConnection);
}

void GroupDraftPaneModel::create() {
  if (!canCreate()) return;
  // Set before the coroutine starts, so a second click already fails canCreate().
  creating_ = true;
  emit changed();
  startDetached(runCreate(), QStringLiteral("create the group of a draft"));
}

QCoro::Task<void> GroupDraftPaneModel::runCreate() {
  QPointer<GroupDraftPaneModel> self(this);
  QCoro::Task<GroupPtr> creating = state_.groupState().createGroupNow(account_, draft_);
  const Attempt<GroupPtr> outcome = co_await attempted(std::move(creating));
  if (!self) co_return;
  if (outcome.failure) {
    showSnack(ui_, t(QStringLiteral("创建失败：{p0}"), {{QStringLiteral("p0"), errorText(outcome.failure)}}));
  }
  // Cleared after a failure too, which lets the user try again.
  creating_ = false;
  refresh();
}

void GroupDraftPaneModel::cancel() {
  if (busy()) return;
  startDetached(runCancel(), QStringLiteral("give up a group draft"));
}

QCoro::Task<void> GroupDraftPaneModel::runCancel() {
  QPointer<GroupDraftPaneModel> self(this);
  ConfirmRequest question{.content = t(QStringLiteral("放弃创建这个群？已经同意的好友不会入群。")),
                          .confirmLabel = t(QStringLiteral("放弃创建")),
                          .destructive = true};
  const std::optional<bool> answer = co_await showConfirmDialog(ui_, std::move(question));
  // The engine may have started making the group while the question was open.
  if (!self || answer != true || busy()) co_return;
  state_.groupState().cancelGroupDraft(account_, draft_);
  if (home_) home_->close();
  // Closing the pane may have destroyed this model, hence the second test.
  if (self) emit closed();
}

}  // namespace velaro::app

#include "moc_group_draft_pane_model.cpp"
