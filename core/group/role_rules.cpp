/*
 * Computes and checks a group's roles on plain member lists, without touching the MLS layer.
 * creation_roles builds the first list and expect_leave derives the one after a departure, relying
 * on top_up_admins to restore the minimum of admins. The check functions change nothing and report
 * a broken limit by throwing.
 */
#include "group/role_rules.h"

#include <algorithm>
#include <set>
#include <utility>

#include "account/unicode_text.h"
#include "base/error.h"

namespace velaro::group {

namespace {

// The limit itself still passes: a name of 64 code points is accepted and one of 65 throws,
// however many bytes they take.
void check_length(std::string_view text, std::size_t limit, std::string_view what) {
  if (account::code_points(text).size() > limit)
    throw Error(std::string(what) + "超过 " + std::to_string(limit) + " 个字");
}

}  // namespace

std::size_t admin_count(const std::vector<pb::Member>& members) {
  return static_cast<std::size_t>(
      std::count_if(members.begin(), members.end(), [](const auto& m) { return m.admin; }));
}

const pb::Member* find_member(const std::vector<pb::Member>& members, std::string_view sid) {
  const auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.sid == sid; });
  return it == members.end() ? nullptr : &*it;
}

// The result points into the vector, so it must not be kept across top_up_admins, whose sort moves
// members to other places.
pb::Member* find_member(std::vector<pb::Member>& members, std::string_view sid) {
  return const_cast<pb::Member*>(find_member(std::as_const(members), sid));
}

std::vector<pb::Member> creation_roles(const std::string& creator_sid,
                                       const std::vector<std::string>& invitee_sids) {
  std::vector<pb::Member> members;
  members.reserve(invitee_sids.size() + 1);
  members.push_back({creator_sid, 0, true});
  for (const auto& sid : invitee_sids) {
    const auto order = static_cast<std::uint32_t>(members.size());
    // The creator already fills place 0, so the first invitee gets order 1. Orders 1 and 2 are
    // below kMinAdmins and become admins; order 3 does not.
    members.push_back({sid, order, order < kMinAdmins});
  }
  return members;
}

void top_up_admins(std::vector<pb::Member>& members, std::optional<std::string_view> pass_over) {
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return a.join_order < b.join_order; });
  std::size_t admins = admin_count(members);
  for (auto& member : members) {
    if (admins >= kMinAdmins) return;
    // With no `pass_over` the comparison with the empty optional is true for everyone. With admins
    // at orders 0 and 1 and plain members at 4 and 7, order 4 is promoted, or 7 if 4 is passed
    // over.
    if (!member.admin && member.sid != pass_over) {
      member.admin = true;
      ++admins;
    }
  }
}

void check_roles(const std::vector<pb::Member>& members) {
  if (members.size() < kMinMembers || members.size() > kMaxMembers)
    throw Error("im_roles 人数不在 3–" + std::to_string(kMaxMembers));
  const std::size_t admins = admin_count(members);
  if (admins < kMinAdmins || admins > kMaxAdmins) throw Error("im_roles 管理员不在 3–5 人");
  std::set<std::string_view> sids;
  std::set<std::uint32_t> orders;
  for (const auto& member : members) {
    if (!sids.insert(member.sid).second || !orders.insert(member.join_order).second)
      throw Error("im_roles 有重复的成员或进群顺序");
  }
}

void check_meta_limits(const pb::Meta& meta) {
  check_length(meta.name, kMaxNameChars, "群名");
  check_length(meta.announce, kMaxAnnounceChars, "群公告");
}

ExpectedChange expect_leave(std::string_view sid, const std::vector<pb::Member>& members,
                            const pb::Meta& meta) {
  ExpectedChange change{{}, {std::string(sid)}, {}, meta};
  std::copy_if(members.begin(), members.end(), std::back_inserter(change.members),
               [&](const auto& m) { return m.sid != sid; });
  top_up_admins(change.members);
  // top_up_admins leaves join order, so this sort has to come after it; ExpectedChange compares
  // its lists element by element.
  sort_members(change.members);
  return change;
}

}  // namespace velaro::group
