/*
 * Works out what an admin proposal would change, without touching the group. It copies the current
 * roles and metadata, applies the branch for the proposal's type to the copies, then runs checks
 * common to all types before recording the id as executed. A throw at any point leaves the
 * caller's data as it was.
 */
#include "group/admin_proposal.h"

#include <algorithm>
#include <string>

#include "base/error.h"

namespace velaro::group {

namespace {

std::uint32_t next_join_order(const std::vector<pb::Member>& members) {
  std::uint32_t next = 0;
  // One above the highest order present, so gaps are not filled: orders 0, 2 and 5 give 6, and no
  // members give 0.
  for (const auto& member : members) next = std::max(next, member.join_order + 1);
  return next;
}

}  // namespace

ExpectedChange apply_admin_proposal(const pb::AdminProposal& proposal, const std::vector<pb::Member>& members,
                                    const pb::Meta& meta) {
  const std::string& id = proposal.proposal_id;
  if (id.empty()) throw Error("提案 ID 为空");
  if (std::find(meta.executed.begin(), meta.executed.end(), id) != meta.executed.end())
    throw Error("提案已经执行过");

  ExpectedChange change{{}, {}, members, meta};
  auto& roles = change.members;
  // Points into roles, so it must not be used once a branch has added or erased an entry.
  pb::Member* member = find_member(roles, proposal.sid);
  const std::string& type = proposal.type;
  if (type == "rename") {
    change.meta.name = proposal.text;
  } else if (type == "announce") {
    change.meta.announce = proposal.text;
  } else if (type == "add_member" && !proposal.rejoin) {
    if (member != nullptr) throw Error("已经是群成员");
    if (roles.size() >= kMaxMembers) throw Error("群已满 " + std::to_string(kMaxMembers) + " 人");
    roles.push_back({proposal.sid, next_join_order(roles), false});
    change.adds.emplace_back(proposal.sid, proposal.key_package);
  } else if (type == "add_member") {
    // A rejoin leaves the role entry alone, so the member keeps the join order and admin flag
    // while the leaf is replaced.
    if (member == nullptr) throw Error("重新入群的人不在群里");
    change.removals.push_back(proposal.sid);
    change.adds.emplace_back(proposal.sid, proposal.key_package);
  } else if (type == "revoke_admin") {
    if (member == nullptr || !member->admin) throw Error("被撤销的人不是管理员");
    member->admin = false;
    top_up_admins(roles, proposal.sid);
  } else if (type == "remove_member") {
    if (member == nullptr) throw Error("被移除的人不在群里");
    // Checked before the removal: at least kMinMembers must remain afterwards.
    if (roles.size() < kMinMembers + 1) throw Error("移除后不足 3 人");
    change.removals.push_back(proposal.sid);
    std::erase_if(roles, [&](const auto& m) { return m.sid == proposal.sid; });
    // Runs after the erase, so the removed member is no longer among the roles it works on.
    top_up_admins(roles);
  } else if (type == "appoint_admin") {
    if (member == nullptr || member->admin) throw Error("被任命的人不是非管理员成员");
    if (admin_count(roles) >= kMaxAdmins) throw Error("管理员已满 5 人");
    member->admin = true;
  } else {
    throw Error("提案类型 " + type + " 不能用 Commit 执行");
  }

  // Applies to every type, so even a rename fails when the group has too few admins.
  if (roles.empty() || admin_count(roles) < kMinAdmins) throw Error("执行后管理员不足 3 人且无法补足");
  check_meta_limits(change.meta);
  change.meta.executed.push_back(id);
  // New ids go to the back, so trimming takes the oldest from the front: with 100 kept, the 101st
  // pushes out one.
  if (change.meta.executed.size() > kMaxExecuted)
    change.meta.executed.erase(change.meta.executed.begin(),
                               change.meta.executed.end() - static_cast<std::ptrdiff_t>(kMaxExecuted));
  sort_members(roles);
  return change;
}

}  // namespace velaro::group
