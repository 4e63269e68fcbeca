/*
 * Turns a requested group change into one pending commit and returns the state that holds it.
 * commit_and_stage feeds proposals to a builder, stages the result inside the group and encodes
 * the messages; make_group_out then adds the relay tokens and serialises the group. The calls that
 * take a state blob load the group afresh and return a new blob, so a pending commit survives only
 * in what they return. Staging has to precede make_group_out with messages, because that reads the
 * pending commit.
 */
#include "group/commits.h"

#include "base/error.h"
#include "group/extension_list.h"
#include "group/group_state.h"
#include "group/member_credentials.h"
#include "group/mls_failures.h"
#include "group/role_rules.h"

namespace velaro::group {

namespace {

constexpr std::string_view kRelayTokenLabel = "im/relay-auth";
constexpr std::size_t kRelayTokenSize = 32;

// The sender type is compared as well as the index, since an index names a member only when the
// sender is one. Leaf 3 removing leaf 3 matches; leaf 3 removing leaf 5 does not.
bool is_self_removal(const mls::QueuedProposal& queued, mls::LeafIndex leaf) {
  const auto* remove = queued.proposal.as<mls::Remove>();
  return queued.sender.type == mls::SenderType::Member && queued.sender.index == leaf && remove != nullptr &&
         remove->removed == leaf;
}

}  // namespace

CommitMessages commit_and_stage(mls::Group& group, const mls::Signer& signer, const CommitRequest& request,
                                std::uint64_t now) {
  // One commit may be pending at a time, so an earlier one has to be merged or cleared before the
  // next. The check comes before the builder touches the group.
  if (group.pending_commit() != nullptr) throw Error("还有未合并的 Commit");
  const mls::LeafIndex own = group.own_leaf();
  bool leave_taken = false;
  mls::CommitBuilder builder = group.commit();
  builder.authenticated_data(request.authenticated_data).force_path(request.self_update);
  builder.include_pending([&](const mls::QueuedProposal& queued) {
    // Own pending proposals go in, except a removal of this member: MLS does not let a committer
    // remove itself, so another member has to commit that.
    if (queued.sender.type == mls::SenderType::Member && queued.sender.index == own)
      return !is_self_removal(queued, own);
    // From other senders only the first self-removal of the leaving member passes. A repeat of it
    // is left out, because MLS refuses a commit that removes the same leaf twice.
    if (!request.leaving || leave_taken || !is_self_removal(queued, *request.leaving)) return false;
    leave_taken = true;
    return true;
  });
  for (mls::LeafIndex leaf : request.removes) builder.remove(leaf);
  for (const CheckedKeyPackage& add : request.adds) builder.add(add.key_package);
  if (request.extensions) builder.set_extensions(*request.extensions);

  // Staging leaves the commit pending in the group, which the pending_commit() dereference below
  // relies on.
  const mls::CommitOutput output = mls_step("生成 Commit 失败：", [&] { return builder.stage(signer, now); });
  // The next epoch's new leaves keep the SIDs their credentials were checked for.
  std::vector<CheckedLeaf> checked{{group.member(own), member_sid(group.tree(), own)}};
  for (const CheckedKeyPackage& add : request.adds)
    checked.push_back({&add.key_package.leaf_node, add.identity.sid});
  note_checked_leaves(group.pending_commit()->tree(), checked);
  return {encode_mls(output.commit), output.welcome ? encode_mls(*output.welcome) : Bytes{}};
}

Bytes current_relay_token(const mls::Group& group) {
  if (!group.active()) return {};
  try {
    return group.export_secret(kRelayTokenLabel, group.group_id(), kRelayTokenSize).to_bytes();
  } catch (const mls::MlsError&) {
    return {};
  }
}

GroupOut make_group_out(const mls::Group& group, const CommitMessages* commit) {
  GroupOut out;
  if (commit != nullptr) {
    // The next epoch's token can come only from the pending commit, as the group itself still
    // exports the current epoch's secrets. Here a failed export throws, whereas
    // current_relay_token answers with empty bytes.
    const mls::StagedCommit* pending = group.pending_commit();
    if (pending == nullptr) throw Error("没有待合并的 Commit");
    out.next_relay_auth = mls_step("导出群令牌失败", [&] {
      return pending->export_secret(kRelayTokenLabel, group.group_id(), kRelayTokenSize).to_bytes();
    });
    out.commit = commit->commit;
    out.welcome = commit->welcome;
  }
  // Saved with the commit still pending, so the returned state can later be merged or cleared.
  out.state = save_group(group);
  out.relay_auth = current_relay_token(group);
  return out;
}

CommitMessages commit_leave_core(mls::Group& group, const mls::Signer& signer, std::uint64_t now) {
  const mls::LeafIndex own = group.own_leaf();
  const mls::QueuedProposal* departure = nullptr;
  for (const mls::QueuedProposal& queued : group.pending_proposals()) {
    // This member's own departure is skipped, since commit_and_stage would filter it out again.
    if (queued.sender.index != own && is_self_removal(queued, queued.sender.index)) {
      departure = &queued;
      break;
    }
  }
  if (departure == nullptr) throw Error("没有待提交的退群提案");
  const mls::LeafIndex leaf_index = departure->sender.index;
  const mls::LeafNode* leaf = group.member(leaf_index);
  if (leaf == nullptr) throw Error("退群的人不在群里");
  const std::string sid = member_sid(group.tree(), leaf_index);

  // check_incoming_commit calls the same expect_leave on the receiving side, so both ends have to
  // derive the same roles and metadata from the current extensions.
  const ExpectedChange change =
      expect_leave(sid, decode_roles(group.extensions()), decode_meta(group.extensions()));
  // No authenticated data is set: receivers class a commit as a leave only when that field is
  // empty.
  CommitRequest request;
  request.extensions = next_roles_and_meta(group.extensions(), change.members, change.meta);
  request.leaving = leaf_index;
  return commit_and_stage(group, signer, request, now);
}

GroupOut group_self_update(ByteView state, ByteView dk_seed, std::uint64_t now) {
  mls::Group group = load_group(state);
  const mls::Signer signer = make_signer(dk_seed);
  // With no change to members or extensions requested, the forced path is what renews this
  // member's leaf keys.
  CommitRequest request;
  request.self_update = true;
  const CommitMessages messages = commit_and_stage(group, signer, request, now);
  return make_group_out(group, &messages);
}

GroupOut group_commit_leave(ByteView state, ByteView dk_seed, std::uint64_t now) {
  mls::Group group = load_group(state);
  const mls::Signer signer = make_signer(dk_seed);
  const CommitMessages messages = commit_leave_core(group, signer, now);
  return make_group_out(group, &messages);
}

Bytes group_merge_pending(ByteView state) {
  mls::Group group = load_group(state);
  mls_step("合并 Commit 失败：", [&] { group.merge_pending_commit(); });
  return save_group(group);
}

Bytes group_clear_pending(ByteView state) {
  mls::Group group = load_group(state);
  // Dropping the commit keeps the group at its current epoch; the failure text passed below covers
  // the saving only.
  group.clear_pending_commit();
  return save_group(group, "放弃 Commit 失败");
}

}  // namespace velaro::group
