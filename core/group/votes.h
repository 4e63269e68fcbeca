#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "group/extension_payloads.h"
#include "group/member_table.h"
#include "group/payload_pb.h"

// Admin votes: the text an approving admin signs with its device key, and
// the checks of one approval and of a proposal's collected approvals.
namespace velaro::group {

inline constexpr std::size_t kQuorum = 3;
inline constexpr std::size_t kSingleOwnerQuorum = 1;

// "im/group-vote/v1", then base64url of SHA-256 of the group id, the
// proposal id, base64url of SHA-256 of the proposal bytes as received.
std::string vote_sign_text(ByteView gid_raw, std::string_view proposal_id, ByteView proposal);

// "提案格式错误" for bytes that are no AdminProposal.
pb::AdminProposal decode_proposal(ByteView proposal);

// "提案格式错误" for a proposal that does not decode, before the seed-length
// text of "Ed25519 种子". The 64-byte signature of the vote text.
Bytes sign_vote(ByteView dk_seed, ByteView gid_raw, ByteView proposal);

// "签名人不是当前管理员" unless the SID is an admin of the roles,
// "签名人不在群里" unless it is in the table, then the signature texts of
// "管理员同意签名" against the member's leaf signature key.
void verify_admin_approval(ByteView gid_raw, std::string_view proposal_id, ByteView proposal,
                           const pb::Approval& approval, const MemberTable& table,
                           const std::vector<pb::Member>& members);

// The approved proposal: "提案格式错误", "提案 ID 不一致", then each approval
// in order ("同一管理员签了两次" or verify_admin_approval's texts), then
// "同意的管理员不足 {3 or 1} 人".
pb::AdminProposal check_approvals(ByteView gid_raw, const pb::Approvals& approvals, const MemberTable& table,
                                  const std::vector<pb::Member>& members, bool single);

}  // namespace velaro::group
