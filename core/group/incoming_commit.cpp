/*
 * Decides whether another member's staged commit may be accepted, and as what kind. It reads the
 * actual member changes from the proposals, derives the expected ones from the current roles and
 * either the empty authenticated data or the approvals in it, and requires the two to agree. The
 * resulting extension list must also equal the one encoded from the expected roles and metadata.
 * Nothing here merges the commit; the caller gets the verdict or an exception.
 */
#include "group/incoming_commit.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/error.h"
#include "group/admin_proposal.h"
#include "group/extension_list.h"
#include "group/member_credentials.h"
#include "group/mls_failures.h"
#include "group/role_rules.h"
#include "group/votes.h"

namespace velaro::group {

namespace {

struct Removal {
  std::string sid;
  bool self = false;  // the removed member sent the Remove itself
};

// What the commit does to the members, read from its proposals.
struct MemberChange {
  std::vector<std::pair<std::string, Bytes>> adds;  // (SID, key package)
  std::vector<Removal> removals;
  bool other_proposals = false;  // of a type other than Add, Remove and extensions
};

// Goes through the proposals twice: the first pass checks and records the added leaves, the second
// resolves removals and spots other types. An added leaf with a bad credential throws here.
MemberChange member_change(const MemberTable& table, const mls::StagedCommit& commit) {
  MemberChange change;
  std::vector<CheckedLeaf> checked;
  for (const mls::QueuedProposal& queued : commit.proposals()) {
    if (const auto* add = queued.proposal.as<mls::Add>()) {
      const mls::LeafNode& leaf = add->key_package.leaf_node;
      std::string sid = check_member_dk_cert(leaf.credential, leaf.signature_key).sid;
      checked.push_back({&leaf, sid});
      change.adds.emplace_back(std::move(sid), encode_mls(add->key_package));
    }
  }
  // The next epoch's tree is used only when this member stays in the group; check_incoming_commit
  // makes the same distinction for the committer's leaf.
  if (!commit.removes_self()) note_checked_leaves(commit.tree(), checked);
  // The table comes from the current epoch's tree, where the leaves being removed still have their
  // SIDs.
  const auto sids = sids_by_leaf(table);
  for (const mls::QueuedProposal& queued : commit.proposals()) {
    if (const auto* remove = queued.proposal.as<mls::Remove>()) {
      const bool self =
          queued.sender.type == mls::SenderType::Member && queued.sender.index == remove->removed;
      change.removals.push_back({removed_sid(sids, remove->removed), self});
    } else if (queued.proposal.as<mls::Add>() == nullptr &&
               queued.proposal.as<mls::GroupContextExtensions>() == nullptr) {
      // An Update or a PreSharedKey proposal ends up here, for example.
      change.other_proposals = true;
    }
  }
  return change;
}

// Sorts both sides in place, since the order of proposals carries no meaning. Duplicates still
// count: removals {a, a} differ from {a}. Adds must match in the key package bytes too, so another
// key package of the same SID is a mismatch.
bool same_members(MemberChange& actual, ExpectedChange& expected) {
  std::vector<std::string> removed;
  for (const Removal& removal : actual.removals) removed.push_back(removal.sid);
  std::sort(removed.begin(), removed.end());
  std::sort(expected.removals.begin(), expected.removals.end());
  std::sort(actual.adds.begin(), actual.adds.end());
  std::sort(expected.adds.begin(), expected.adds.end());
  return actual.adds == expected.adds && removed == expected.removals;
}

}  // namespace

std::string_view commit_kind_text(CommitKind kind) {
  switch (kind) {
    case CommitKind::Initial:
      return "initial";
    case CommitKind::Proposal:
      return "proposal";
    case CommitKind::SelfUpdate:
      return "self_update";
    case CommitKind::Leave:
      return "leave";
  }
  // Reached only by a value outside the cases above.
  return {};
}

AcceptedCommit check_incoming_commit(const mls::Group& group, std::string_view committer_sid,
                                     ByteView authenticated_data, const mls::StagedCommit& commit) {
  const MemberTable table = members_by_sid(group.tree());
  // MLS allows a commit without a path, and then there is no new committer leaf to compare.
  if (const mls::LeafNode* leaf = commit.path_leaf()) {
    const std::string sid = commit.removes_self()
                                ? check_member_dk_cert(leaf->credential, leaf->signature_key).sid
                                : member_sid(commit.tree(), commit.committer());
    if (sid != committer_sid) throw Error("提交者的新叶子身份不符");
  }
  MemberChange change = member_change(table, commit);
  const mls::ExtensionList& current = group.extensions();
  const std::vector<pb::Member> members = decode_roles(current);
  const pb::Meta meta = decode_meta(current);
  const bool single = is_single(current);

  // The first commit of a group stops here: the credential checks above have run, but its changes
  // are not compared with roles or approvals.
  if (group.epoch() == 0) return {CommitKind::Initial, {}, {}};
  if (change.other_proposals) throw Error("Commit 含不允许的提案");

  AcceptedCommit accepted;
  ExpectedChange expected;
  if (authenticated_data.empty()) {
    // Exactly one removal, sent by the removed member itself. A member removing someone else does
    // not qualify, nor do two departures in one commit.
    const bool one_departure = change.removals.size() == 1 && change.removals.front().self;
    if (change.adds.empty() && change.removals.empty()) {
      accepted.kind = CommitKind::SelfUpdate;
      // Expecting the current roles and metadata unchanged means that a self-update which also
      // alters the extensions fails the comparison at the end.
      expected = {{}, {}, members, meta};
    } else if (one_departure && change.adds.empty()) {
      accepted.kind = CommitKind::Leave;
      accepted.leaver = change.removals.front().sid;
      expected = expect_leave(accepted.leaver, members, meta);
    } else if (one_departure) {
      throw Error("加人但没有管理员签名");
    } else {
      throw Error("移除成员但没有管理员签名");
    }
  } else {
    const auto approvals = decode_approvals_pb(authenticated_data);
    if (!approvals) throw Error("Commit 附带的签名格式错误");
    pb::AdminProposal proposal = check_approvals(group.group_id(), *approvals, table, members, single);
    // Approvals alone are not enough: the committer must be an admin under the roles in force
    // before this commit.
    const pb::Member* committer = find_member(members, committer_sid);
    if (committer == nullptr || !committer->admin) throw Error("执行提案的提交者不是管理员");
    // Computed before the proposal is moved into the result below.
    expected = apply_admin_proposal(proposal, members, meta);
    accepted.kind = CommitKind::Proposal;
    accepted.proposal = std::move(proposal);
  }

  if (!same_members(change, expected)) throw Error("Commit 的成员变化与提案不一致");
  // `single` comes from the current group, so a commit that adds or drops the single-owner marker
  // does not match.
  if (encode_group_extensions(expected.members, expected.meta, single) != commit.extensions())
    throw Error("Commit 的群上下文扩展不符合规则");
  return accepted;
}

}  // namespace velaro::group
