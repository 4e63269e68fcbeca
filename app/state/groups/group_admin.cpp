#include "services/messaging/group/group_messenger.h"
#include "state/app_state.h"

// The group screens' administration commands. The group engine applies the
// rules and refuses with a text for the user; these pass its answers on.
namespace velaro::app {
namespace {

// Below this many members a departure ends the group.
constexpr qsizetype minMembers = 3;

}  // namespace

bool AppState::isGroupAdmin(const models::SubAccount& account, const models::Group& group) const {
  return group.isAdmin(account.sid());
}

QList<models::GroupProposal> AppState::openProposals(const models::Group& group) const {
  QList<models::GroupProposal> open;
  for (const auto& [id, proposal] : group.openProposals(_clock())) open.append(proposal);
  return open;
}

QCoro::Task<void> AppState::proposeAddMember(AccountPtr account, GroupPtr group, FriendPtr contact) {
  co_await _groups().inviteMember(std::move(account), std::move(group), std::move(contact), false);
}

QCoro::Task<void> AppState::proposeRejoin(AccountPtr account, GroupPtr group, FriendPtr contact) {
  co_await _groups().inviteMember(std::move(account), std::move(group), std::move(contact), true);
}

QCoro::Task<models::GroupProposal> AppState::_propose(AccountPtr account, GroupPtr group, models::ProposalType type,
                                                      QString sid, QString text) {
  messaging::GroupMessenger::ProposeOptions options{.sid = std::move(sid), .text = std::move(text)};
  QCoro::Task<models::GroupProposal> proposing =
      _groups().propose(std::move(account), std::move(group), type, std::move(options));
  co_return co_await std::move(proposing);
}

QCoro::Task<models::GroupProposal> AppState::proposeRemove(AccountPtr account, GroupPtr group, QString sid) {
  return _propose(std::move(account), std::move(group), models::ProposalType::removeMember, std::move(sid), {});
}

QCoro::Task<models::GroupProposal> AppState::proposeAppointAdmin(AccountPtr account, GroupPtr group, QString sid) {
  return _propose(std::move(account), std::move(group), models::ProposalType::appointAdmin, std::move(sid), {});
}

QCoro::Task<models::GroupProposal> AppState::proposeRevokeAdmin(AccountPtr account, GroupPtr group, QString sid) {
  return _propose(std::move(account), std::move(group), models::ProposalType::revokeAdmin, std::move(sid), {});
}

QCoro::Task<models::GroupProposal> AppState::proposeRename(AccountPtr account, GroupPtr group, QString name) {
  return _propose(std::move(account), std::move(group), models::ProposalType::rename, {}, std::move(name));
}

QCoro::Task<models::GroupProposal> AppState::proposeAnnounce(AccountPtr account, GroupPtr group, QString text) {
  return _propose(std::move(account), std::move(group), models::ProposalType::announce, {}, std::move(text));
}

QCoro::Task<models::GroupProposal> AppState::proposeDissolve(AccountPtr account, GroupPtr group) {
  return _propose(std::move(account), std::move(group), models::ProposalType::dissolve, {}, {});
}

QCoro::Task<void> AppState::vote(AccountPtr account, GroupPtr group, models::GroupProposal proposal, bool approve,
                                 QString reason) {
  co_await _groups().vote(std::move(account), std::move(group), proposal.id, approve, std::move(reason));
}

QCoro::Task<models::GroupDraft> AppState::startGroup(AccountPtr account, QList<FriendPtr> friends, QString name,
                                                     bool single) {
  QCoro::Task<models::GroupDraft> inviting =
      _groups().invite(std::move(account), std::move(friends), std::move(name), single);
  co_return co_await std::move(inviting);
}

bool AppState::creatingGroup(const models::GroupDraft& draft) const { return groups_->creating(draft.id); }

QCoro::Task<GroupPtr> AppState::createGroupNow(AccountPtr account, models::GroupDraft draft) {
  QCoro::Task<GroupPtr> creating = _groups().create(std::move(account), draft.id);
  co_return co_await std::move(creating);
}

void AppState::cancelGroupDraft(const AccountPtr& account, const models::GroupDraft& draft) {
  _groups().cancel(account, draft.id);
}

QCoro::Task<void> AppState::acceptGroupInvite(AccountPtr account, models::GroupInvite invite) {
  co_await _groups().accept(std::move(account), invite.id, invite.from);
}

QCoro::Task<void> AppState::declineGroupInvite(AccountPtr account, models::GroupInvite invite) {
  co_await _groups().decline(std::move(account), invite.id, invite.from);
}

void AppState::hideGroupInvite(models::GroupInvite& invite) {
  if (invite.hidden) return;
  invite.hidden = true;
  markDirty();
  notifyListeners();
}

QCoro::Task<void> AppState::leaveGroup(AccountPtr account, GroupPtr group) {
  co_await _groups().leave(std::move(account), std::move(group));
}

bool AppState::leaveWouldDissolve(const models::Group& group) { return group.members.size() <= minMembers; }

QCoro::Task<bool> AppState::requestGroupMember(AccountPtr account, GroupPtr group, QString sid, QString greeting) {
  const QString peerName = memberName(account, group, sid);
  co_return co_await _requestWithoutInvite(std::move(account), std::move(sid), peerName, std::move(greeting));
}

}  // namespace velaro::app
