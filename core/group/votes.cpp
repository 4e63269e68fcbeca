/*
 * Signs and checks admin votes over one shared text. sign_vote and verify_admin_approval both
 * build it with vote_sign_text, so a change there invalidates existing signatures. check_approvals
 * decodes the proposal, verifies the approvals one by one and then compares their number with the
 * quorum.
 */
#include "group/votes.h"

#include <set>

#include "account/signatures.h"
#include "account/signed_text.h"
#include "base/error.h"
#include "crypto/hash.h"
#include "group/role_rules.h"

namespace velaro::group {

pb::AdminProposal decode_proposal(ByteView proposal) {
  auto decoded = decode_admin_proposal_pb(proposal);
  if (!decoded) throw Error("提案格式错误");
  return std::move(*decoded);
}

// The proposal is hashed as raw bytes, never re-encoded, because protobuf allows several encodings
// of the same message.
std::string vote_sign_text(ByteView gid_raw, std::string_view proposal_id, ByteView proposal) {
  return account::join_lines({"im/group-vote/v1", account::text_line(ByteView(crypto::sha256(gid_raw))),
                              account::text_line(proposal_id),
                              account::text_line(ByteView(crypto::sha256(proposal)))});
}

Bytes sign_vote(ByteView dk_seed, ByteView gid_raw, ByteView proposal) {
  const pb::AdminProposal decoded = decode_proposal(proposal);
  return account::ed25519_sign(dk_seed, vote_sign_text(gid_raw, decoded.proposal_id, proposal));
}

void verify_admin_approval(ByteView gid_raw, std::string_view proposal_id, ByteView proposal,
                           const pb::Approval& approval, const MemberTable& table,
                           const std::vector<pb::Member>& members) {
  // The roles list says who is an admin and the member table supplies the signature key, so the
  // signer must be in both.
  const pb::Member* member = find_member(members, approval.sid);
  if (member == nullptr || !member->admin) throw Error("签名人不是当前管理员");
  const auto entry = table.find(approval.sid);
  if (entry == table.end()) throw Error("签名人不在群里");
  account::ed25519_verify(entry->second.signature_key, "管理员同意签名",
                          vote_sign_text(gid_raw, proposal_id, proposal), approval.sig);
}

pb::AdminProposal check_approvals(ByteView gid_raw, const pb::Approvals& approvals, const MemberTable& table,
                                  const std::vector<pb::Member>& members, bool single) {
  pb::AdminProposal proposal = decode_proposal(approvals.proposal);
  // The signatures are checked against the outer id, so it must equal the one inside the proposal
  // that is returned.
  if (proposal.proposal_id != approvals.proposal_id) throw Error("提案 ID 不一致");
  std::set<std::string_view> approvers;
  for (const auto& approval : approvals.approvals) {
    // A repeated SID is an error, not a vote ignored. Likewise one failing approval rejects the
    // whole set, even if three others are valid.
    if (!approvers.insert(approval.sid).second) throw Error("同一管理员签了两次");
    verify_admin_approval(gid_raw, approvals.proposal_id, approvals.proposal, approval, table, members);
  }
  const std::size_t quorum = single ? kSingleOwnerQuorum : kQuorum;
  // Every SID counted here has passed verification, as a failure would have thrown inside the
  // loop.
  if (approvers.size() < quorum) throw Error("同意的管理员不足 " + std::to_string(quorum) + " 人");
  return proposal;
}

}  // namespace velaro::group
