/*
 * Checks votes and approvals against a group's current state and turns an approved proposal into a
 * commit. The state bytes are loaded into a group, whose tree gives the member table and whose
 * extensions give roles and metadata. An approved proposal then passes through
 * apply_admin_proposal, and the resulting change fills one CommitRequest with adds, removals, new
 * extensions and the approvals.
 */
#include "group/admin_commit.h"

#include "base/error.h"
#include "group/admin_proposal.h"
#include "group/commits.h"
#include "group/extension_list.h"
#include "group/group_state.h"
#include "group/key_packages.h"
#include "group/member_credentials.h"
#include "group/role_rules.h"
#include "group/votes.h"

namespace velaro::group {

pb::AdminProposal check_proposal_approvals(const mls::Group& group, ByteView approvals) {
  const auto decoded = decode_approvals_pb(approvals);
  if (!decoded) throw Error("同意签名格式错误");
  const MemberTable table = members_by_sid(group.tree());
  const mls::ExtensionList& extensions = group.extensions();
  return check_approvals(group.group_id(), *decoded, table, decode_roles(extensions), is_single(extensions));
}

GroupOut group_commit_proposal(ByteView state, ByteView dk_seed, ByteView approvals, std::uint64_t now) {
  mls::Group group = load_group(state);
  const mls::Signer signer = make_signer(dk_seed);
  const mls::ExtensionList& extensions = group.extensions();
  const std::vector<pb::Member> roles = decode_roles(extensions);
  const mls::LeafNode* own_leaf = group.member(group.own_leaf());
  // Has to precede the sid lookup for the same leaf, which relies on the member being there.
  if (own_leaf == nullptr) throw Error("自己不在群里");
  const std::string own_sid = member_sid(group.tree(), group.own_leaf());
  const pb::Member* own = find_member(roles, own_sid);
  if (own == nullptr || !own->admin) throw Error("只有管理员能提交提案");

  const pb::AdminProposal proposal = check_proposal_approvals(group, approvals);
  // The roles and metadata come from the group as it stands before the commit, so the proposal's
  // rules are tested against the present members.
  const ExpectedChange change =
      apply_admin_proposal(proposal, decode_roles(extensions), decode_meta(extensions));
  const MemberTable table = members_by_sid(group.tree());
  CommitRequest request;
  for (const auto& [sid, key_package] : change.adds) {
    CheckedKeyPackage added = check_key_package_caps(key_package, is_single(extensions), now);
    // The approvals name a sid, so the key package must carry that same identity; otherwise
    // someone else would join under the invited person's role entry.
    if (added.identity.sid != sid) throw Error("KeyPackage 不是被邀请人的");
    request.adds.push_back(std::move(added));
  }
  // Sids are resolved to leaves in the tree before the commit. A rejoin puts one sid in both
  // lists: its old leaf goes and its new key package comes in.
  for (const std::string& sid : change.removals) request.removes.push_back(removed_leaf(table, sid));
  request.extensions = next_roles_and_meta(extensions, change.members, change.meta);
  request.authenticated_data = to_bytes(approvals);
  const CommitMessages messages = commit_and_stage(group, signer, request, now);
  return make_group_out(group, &messages);
}

void group_check_vote(ByteView state, ByteView proposal, std::string_view voter_sid, ByteView sig) {
  const mls::Group group = load_group(state);
  const pb::AdminProposal decoded = decode_proposal(proposal);
  const MemberTable table = members_by_sid(group.tree());
  const std::vector<pb::Member> roles = decode_roles(group.extensions());
  // The proposal's bytes are passed as received, next to the id decoded from them, rather than
  // encoded again.
  verify_admin_approval(group.group_id(), decoded.proposal_id, proposal,
                        {std::string(voter_sid), to_bytes(sig)}, table, roles);
}

void group_check_dissolve(ByteView state, ByteView approvals) {
  // The type is compared only once the approvals have passed, so their errors come first.
  if (check_proposal_approvals(load_group(state), approvals).type != "dissolve") throw Error("不是解散提案");
}

}  // namespace velaro::group
