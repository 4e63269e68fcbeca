/*
 * Builds the models for group panes, group and member info, proposals, invitations and the
 * proposal alert. Most factories find their group through currentGroup, which skips dropped groups
 * and returns null without a current sub-account, so one check on the group covers the state too.
 * Callbacks given to the models hold panes and homes through QPointer, since these can go first.
 * On the phone the info pages leave by clearing the whole page stack, while on the desktop they
 * close the home's pane or the side panel.
 */
#include "root/application_root.h"

#include <QPointer>

#include "screens/chat/chat_page_hooks.h"
#include "screens/group/group_pane_model.h"
#include "screens/group_info/group_info_model.h"
#include "screens/group_info/group_invite_model.h"
#include "screens/group_info/member_info_model.h"
#include "screens/group_proposals/group_proposals_model.h"
#include "screens/group_proposals/proposal_toast_model.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/window_pickers.h"

namespace velaro::app {

namespace {

// Not a capturing coroutine lambda: the pane that holds the lambda may go
// while the dialog is open. On the phone the chooser is its sheet.
QCoro::Task<std::optional<QString>> chooseOneIn(QPointer<WindowUiHost> pickers, QList<PickItem> items, QString title,
                                                bool asSheet) {
  // The pointer is null when the host has gone or the UI never was a WindowUiHost. Both cases
  // answer as if nothing had been chosen.
  if (!pickers) co_return std::nullopt;
  co_return co_await showChooseOne(*pickers, std::move(items), std::move(title), asSheet);
}

// The phone's pages of a deleted conversation go, back to the home.
void backToMobileHome() { mobilePages().clear(); }

}  // namespace

GroupPaneModel* ApplicationRoot::newGroupPane(const QString& gid, QObject* page) {
  if (!state_ || !state_->current() || !page || !chatSheets() || !groupCallPages_) return nullptr;
  auto* windowUi = dynamic_cast<WindowUiHost*>(ui_);
  ComposerDevices devices = composerDevices();
  // Held weakly because the chooser lambda lives on in the pane's services and may be called after
  // the host has been destroyed.
  QPointer<WindowUiHost> pickers(windowUi);
  const bool phone = presentation_ == Mobile;
  GroupPaneServices services{.pane = paneServices(&devices),
                             .chooseOne =
                                 [pickers, phone](QList<PickItem> items, QString title) {
                                   return chooseOneIn(pickers, std::move(items), std::move(title), phone);
                                 },
                             .calls = *groupCallPages_,
                             .ongoing = *groupCallNotices_,
                             .reports = reporter_.get(),
                             .phone = phone};
  for (const GroupPtr& group : state_->current()->groups) {
    // Moving services inside the loop is fine because the function returns at once, so no later
    // pass sees the emptied struct. A dropped group with the same gid is passed over and the
    // search goes on.
    if (group->gid == gid && !group->dropped) return handTo(new GroupPaneModel(std::move(services), state_->current(), group), page);
  }
  return nullptr;
}

// Besides finding the group, a non-null result proves that state_ and its current sub-account
// exist; the callers below dereference both without testing them again.
GroupPtr ApplicationRoot::currentGroup(const QString& gid) const {
  if (!state_ || !state_->current()) return nullptr;
  for (const GroupPtr& group : state_->current()->groups) {
    if (group->gid == gid && !group->dropped) return group;
  }
  return nullptr;
}

// The one reporter serves as both the user and the group reporter. It is dereferenced here, so
// callers test reporter_ first.
GroupInfoServices ApplicationRoot::groupInfoServices() {
  return {.state = *state_, .ui = *ui_, .users = *reporter_, .groups = *reporter_};
}

GroupInfoModel* ApplicationRoot::newGroupInfo(QObject* home, const QString& gid, QObject* pane, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  const GroupPtr group = currentGroup(gid);
  // The pane must exist but is not used further; the callback closes the home's pane instead.
  if (!homeModel || !group || !pane || !page || !reporter_) return nullptr;
  const auto emptyPane = [home = QPointer<HomeModel>(homeModel)] {
    if (home) home->close();
  };
  return handTo(new GroupInfoModel(groupInfoServices(), state_->current(), group, emptyPane), page);
}

MemberInfoModel* ApplicationRoot::newMemberInfo(const QString& gid, const QString& sid, QObject* pane, QObject* page) {
  const GroupPtr group = currentGroup(gid);
  // A sid that is not a member of the group gives null, so the page is never built for someone
  // outside it.
  if (!group || !pane || !page || !group->isMember(sid) || !reporter_) return nullptr;
  // After a delete the panel goes through its pane.
  const auto closePanel = [pane = QPointer<QObject>(pane)] {
    // The queued call runs from the event loop, after the model's current function has returned,
    // so the panel is not closed in the middle of its own code. The slot is found by name at run
    // time: renaming closeSidePage would still compile, but the panel would no longer close.
    if (pane) QMetaObject::invokeMethod(pane, "closeSidePage", Qt::QueuedConnection);
  };
  return handTo(new MemberInfoModel(groupInfoServices(), state_->current(), group, sid, closePanel), page);
}

GroupProposalsModel* ApplicationRoot::newGroupProposals(const QString& gid, QObject* pane, QObject* page) {
  const GroupPtr group = currentGroup(gid);
  if (!group || !pane || !page) return nullptr;
  return handTo(new GroupProposalsModel(*state_, *ui_, state_->current(), group), page);
}

GroupInfoModel* ApplicationRoot::newMobileGroupInfo(const QString& gid, QObject* page) {
  const GroupPtr group = currentGroup(gid);
  if (!group || !page || !reporter_) return nullptr;
  // The same model as on the desktop; only the callback differs, clearing all phone pages instead
  // of closing a pane.
  return handTo(new GroupInfoModel(groupInfoServices(), state_->current(), group, backToMobileHome), page);
}

MemberInfoModel* ApplicationRoot::newMobileMemberInfo(const QString& gid, const QString& sid, QObject* page) {
  const GroupPtr group = currentGroup(gid);
  if (!group || !page || !group->isMember(sid) || !reporter_) return nullptr;
  return handTo(new MemberInfoModel(groupInfoServices(), state_->current(), group, sid, backToMobileHome), page);
}

GroupInviteModel* ApplicationRoot::newGroupInvite(const QString& gid, QObject* page) {
  const GroupPtr group = currentGroup(gid);
  if (!group || !page) return nullptr;
  return handTo(new GroupInviteModel(*state_, *ui_, state_->current(), group), page);
}

// A null home selects the phone behaviour and is not an error, so only the state and the page are
// required.
ProposalToastModel* ApplicationRoot::newProposalToast(QObject* home, QObject* page) {
  if (!state_ || !page) return nullptr;
  // The pages stand for the current sub-account; one switched away from keeps its alert to itself.
  const auto openProposals = [state = state_, desktop = QPointer<HomeModel>(qobject_cast<HomeModel*>(home)),
                              onDesktop = home != nullptr](const AccountPtr& account, const GroupPtr& group) {
    // Checked when the alert is opened, not when the toast is built, because the user may have
    // switched sub-accounts in between.
    if (state->current() != account) return;
    if (!onDesktop) {
      mobilePages().push({QStringLiteral("group-proposals"), group->gid});
    } else if (desktop) {
      // Its proposals banner and side panel lead on from there.
      desktop->openChat({QStringLiteral("group"), group->gid});
    }
  };
  return handTo(new ProposalToastModel(*state_, *clock_, openProposals), page);
}

}  // namespace velaro::app
