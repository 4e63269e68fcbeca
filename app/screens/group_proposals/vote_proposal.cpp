/*
 * Sends one vote, asking for a reason first when it is a rejection. Approvals go straight to the
 * group state; either way a failure is caught here and does not reach the caller.
 */
#include "screens/group_proposals/vote_proposal.h"

#include <exception>

#include "group_actions/group_helpers.h"
#include "group_actions/group_text_dialog.h"
#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {

QCoro::Task<void> voteProposal(AppState& state, UiHost& ui, AccountPtr account, GroupPtr group,
                               models::GroupProposal proposal, bool approve, std::function<bool()> mounted) {
  QString reason;
  if (!approve) {
    GroupTextDialogOptions options{.hint = t(QStringLiteral("理由（可选），群成员都能看到")), .allowEmpty = true};
    std::optional<QString> typed =
        co_await showGroupTextDialog(ui, t(QStringLiteral("拒绝")), t(QStringLiteral("拒绝这个提案？")), options);
    // No value means the dialog was cancelled, while an empty text is a rejection without a reason
    // and goes on. A page closed during the dialog also stops the vote, but once it is being sent
    // only the snack depends on the page.
    if (!typed || !mounted()) co_return;
    reason = typed->trimmed();
  }
  std::exception_ptr failure;
  try {
    co_await state.groupState().vote(std::move(account), std::move(group), std::move(proposal), approve, std::move(reason));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && mounted()) showSnack(ui, groupActionError(failure));
}

}  // namespace velaro::app
