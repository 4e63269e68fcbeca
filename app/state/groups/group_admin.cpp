/*
 * Passes proposals, votes, invitations and departures from the screens to the group messenger.
 * Proposals that differ only in their type meet in propose, while adding a member and bringing one
 * back share inviteMember. Drafts, invites and proposals serve as handles: only their ids, and for
 * an invite also its sender, go to the messenger. hideGroupInvite is the exception that changes an
 * invite directly, and the admin, open proposal and dissolve checks only read the group.
 */
#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"
#include "state/groups/group_state.h"

// The group screens' administration commands. The group engine applies the
// rules and refuses with a text for the user; these pass its answers on.
namespace velaro::app {
namespace {

// Below this many members a departure ends the group.
constexpr qsizetype minMembers = 3;

}  // namespace

bool GroupState::isGroupAdmin(const models::SubAccount& account, const models::Group& group) const {
  return group.isAdmin(account.sid());
}

// Copies the proposals out and drops their ids as map keys. The group is asked with the present
// time, so the list is a snapshot and a later call can give a different one.
QList<models::GroupProposal> GroupState::openProposals(const models::Group& group) const {
  QList<models::GroupProposal> open;
  for (const auto& [id, proposal] : group.openProposals(state_.nowSeconds())) open.append(proposal);
  return open;
}

QCoro::Task<void> GroupState::proposeAddMember(AccountPtr account, GroupPtr group, FriendPtr contact) {
  co_await state_.groupMessenger().inviteMember(std::move(account), std::move(group), std::move(contact),
                                                false);
}

// Takes the same path as proposeAddMember; only the last flag differs, true here and false there.
QCoro::Task<void> GroupState::proposeRejoin(AccountPtr account, GroupPtr group, FriendPtr contact) {
  co_await state_.groupMessenger().inviteMember(std::move(account), std::move(group), std::move(contact),
                                                true);
}

// A proposal carries a SID, a text or neither, depending on its type; the wrappers below leave the
// unused one empty. The proposal the messenger made is returned, and its errors reach whoever
// awaits the task.
QCoro::Task<models::GroupProposal> GroupState::propose(AccountPtr account, GroupPtr group,
                                                       models::ProposalType type, QString sid, QString text) {
  messaging::GroupMessenger::ProposeOptions options{.sid = std::move(sid), .text = std::move(text)};
  QCoro::Task<models::GroupProposal> proposing =
      state_.groupMessenger().propose(std::move(account), std::move(group), type, std::move(options));
  co_return co_await std::move(proposing);
}

// No coroutine itself: it returns the task of propose, which owns its arguments because they are
// taken by value.
QCoro::Task<models::GroupProposal> GroupState::proposeRemove(AccountPtr account, GroupPtr group,
                                                             QString sid) {
  return propose(std::move(account), std::move(group), models::ProposalType::removeMember, std::move(sid),
                 {});
}

QCoro::Task<models::GroupProposal> GroupState::proposeAppointAdmin(AccountPtr account, GroupPtr group,
                                                                   QString sid) {
  return propose(std::move(account), std::move(group), models::ProposalType::appointAdmin, std::move(sid),
                 {});
}

QCoro::Task<models::GroupProposal> GroupState::proposeRevokeAdmin(AccountPtr account, GroupPtr group,
                                                                  QString sid) {
  return propose(std::move(account), std::move(group), models::ProposalType::revokeAdmin, std::move(sid), {});
}

// The new name travels in the text field, and the SID stays empty.
QCoro::Task<models::GroupProposal> GroupState::proposeRename(AccountPtr account, GroupPtr group,
                                                             QString name) {
  return propose(std::move(account), std::move(group), models::ProposalType::rename, {}, std::move(name));
}

QCoro::Task<models::GroupProposal> GroupState::proposeAnnounce(AccountPtr account, GroupPtr group,
                                                               QString text) {
  return propose(std::move(account), std::move(group), models::ProposalType::announce, {}, std::move(text));
}

// Concerns the whole group, so both the SID and the text are empty.
QCoro::Task<models::GroupProposal> GroupState::proposeDissolve(AccountPtr account, GroupPtr group) {
  return propose(std::move(account), std::move(group), models::ProposalType::dissolve, {}, {});
}

// Only the id of the proposal is used, so an outdated copy from the screen still names the right
// one.
QCoro::Task<void> GroupState::vote(AccountPtr account, GroupPtr group, models::GroupProposal proposal,
                                   bool approve, QString reason) {
  co_await state_.groupMessenger().vote(std::move(account), std::move(group), proposal.id, approve,
                                        std::move(reason));
}

// Yields a draft, not yet a group. createGroupNow or cancelGroupDraft later takes it up by its id.
QCoro::Task<models::GroupDraft> GroupState::startGroup(AccountPtr account, QList<FriendPtr> friends,
                                                       QString name, bool single) {
  QCoro::Task<models::GroupDraft> inviting =
      state_.groupMessenger().invite(std::move(account), std::move(friends), std::move(name), single);
  co_return co_await std::move(inviting);
}

bool GroupState::creatingGroup(const models::GroupDraft& draft) const {
  return state_.groupMessenger().creating(draft.id);
}

QCoro::Task<GroupPtr> GroupState::createGroupNow(AccountPtr account, models::GroupDraft draft) {
  QCoro::Task<GroupPtr> creating = state_.groupMessenger().create(std::move(account), draft.id);
  co_return co_await std::move(creating);
}

void GroupState::cancelGroupDraft(const AccountPtr& account, const models::GroupDraft& draft) {
  state_.groupMessenger().cancel(account, draft.id);
}

// The invite is named by its id together with its sender, here and when declining.
QCoro::Task<void> GroupState::acceptGroupInvite(AccountPtr account, models::GroupInvite invite) {
  co_await state_.groupMessenger().accept(std::move(account), invite.id, invite.from);
}

QCoro::Task<void> GroupState::declineGroupInvite(AccountPtr account, models::GroupInvite invite) {
  co_await state_.groupMessenger().decline(std::move(account), invite.id, invite.from);
}

// Takes the stored invite by reference, since hiding a copy would have no effect. An invite that
// is already hidden returns early and causes neither a save nor a redraw. Nothing is sent to the
// inviter, unlike with declineGroupInvite.
void GroupState::hideGroupInvite(models::GroupInvite& invite) {
  if (invite.hidden) return;
  invite.hidden = true;
  markDirty();
  notifyListeners();
}

QCoro::Task<void> GroupState::leaveGroup(AccountPtr account, GroupPtr group) {
  co_await state_.groupMessenger().leave(std::move(account), std::move(group));
}

// Counts the members before the departure: from three, two would remain, which is below the
// minimum, so the answer is true; from four, three remain and it is false.
bool GroupState::leaveWouldDissolve(const models::Group& group) { return group.members.size() <= minMembers; }

QCoro::Task<bool> GroupState::requestGroupMember(AccountPtr account, GroupPtr group, QString sid,
                                                 QString greeting) {
  // Read in a statement of its own because sid is moved in the next call. Arguments are evaluated
  // in no fixed order, so a lookup inside that call could see an emptied sid.
  const QString peerName = memberName(account, group, sid);
  co_return co_await state_.requestWithoutInvite(std::move(account), std::move(sid), peerName,
                                                 std::move(greeting));
}

}  // namespace velaro::app
