#pragma once

#include <cstdint>
#include <string_view>

#include "base/bytes.h"
#include "group/member_table.h"
#include "group/payload_pb.h"
#include "mls/group.h"
#include "wire/group_records.h"

// Checking admin votes and approvals against a group, and carrying out an
// approved proposal as a commit.
namespace velaro::group {

// "同意签名格式错误", then check_approvals against the group's members, roles
// and single-owner mark.
pb::AdminProposal check_proposal_approvals(const mls::Group& group, ByteView approvals);

// In this order: the state and seed texts, the roles texts, "自己不在群里",
// "只有管理员能提交提案", check_proposal_approvals, apply_admin_proposal, the
// added key packages' checks and "KeyPackage 不是被邀请人的",
// "被移除的人不在群里", then the commit texts. The approvals go with the commit
// as its authenticated data, exactly as given.
GroupOut group_commit_proposal(ByteView state, ByteView dk_seed, ByteView approvals, std::uint64_t now);

// One approving vote: "提案格式错误", the members' and roles' texts, then those
// of verify_admin_approval.
void group_check_vote(ByteView state, ByteView proposal, std::string_view voter_sid, ByteView sig);

// check_proposal_approvals, then "不是解散提案".
void group_check_dissolve(ByteView state, ByteView approvals);

}  // namespace velaro::group
