/*
 * Builds the table from SID to signature key and leaf index, and answers the lookups that removals
 * and the role check make on it. members_by_sid is where the rule of one leaf per SID is enforced;
 * the other functions work on its table or on the inverse map and rely on that rule.
 */
#include "group/member_table.h"

#include <algorithm>

#include "base/error.h"
#include "group/identity.h"

namespace velaro::group {

namespace {

[[noreturn]] void fail_not_member() { throw Error("被移除的人不在群里"); }

}  // namespace

MemberTable members_by_sid(std::span<const LeafView> leaves, const LeafChecked& checked) {
  MemberTable table;
  for (const auto& leaf : leaves) {
    std::string sid(leaf.checked_sid);
    // A leaf that brings its SID along skips the certificate check, and `checked` is not told
    // about it again.
    if (sid.empty()) {
      sid = check_member_dk_cert(leaf.credential_type, leaf.identity, leaf.signature_key).sid;
      if (checked) checked(leaf.leaf_index, sid);
    }
    const bool inserted =
        table.try_emplace(std::move(sid), MemberEntry{to_bytes(leaf.signature_key), leaf.leaf_index}).second;
    // If leaves 1 and 4 both carry SID "a", the second try_emplace inserts nothing and the whole
    // table is refused.
    if (!inserted) throw Error("同一成员占了两个叶子");
  }
  return table;
}

void check_roles_match_members(const MemberTable& table, const std::vector<pb::Member>& members) {
  std::vector<std::string_view> role_sids;
  role_sids.reserve(members.size());
  for (const auto& member : members) role_sids.push_back(member.sid);
  // Sorting makes the order of the roles irrelevant. Lengths count too, so roles a, a, b do not
  // match a table of a, b.
  std::sort(role_sids.begin(), role_sids.end());
  // The table's keys are already in byte order.
  const bool same = std::equal(role_sids.begin(), role_sids.end(), table.begin(), table.end(),
                               [](std::string_view sid, const auto& entry) { return sid == entry.first; });
  if (!same) throw Error("im_roles 与群成员不一致");
}

std::map<std::uint32_t, std::string> sids_by_leaf(const MemberTable& table) {
  std::map<std::uint32_t, std::string> sids;
  for (const auto& [sid, entry] : table) sids.emplace(entry.leaf_index, sid);
  return sids;
}

const std::string& removed_sid(const std::map<std::uint32_t, std::string>& sids, std::uint32_t leaf_index) {
  const auto it = sids.find(leaf_index);
  if (it == sids.end()) fail_not_member();
  // The reference points into `sids`, which must outlive its use.
  return it->second;
}

std::uint32_t removed_leaf(const MemberTable& table, std::string_view sid) {
  const auto it = table.find(sid);
  if (it == table.end()) fail_not_member();
  return it->second.leaf_index;
}

}  // namespace velaro::group
