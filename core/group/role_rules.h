#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "group/extension_payloads.h"

// The rules of roles and metadata: who is an admin, how roles are given at
// creation and repaired after departures, and the limits of a valid group.
namespace velaro::group {

inline constexpr std::size_t kMinMembers = 3;
inline constexpr std::size_t kMaxMembers = 1000;
inline constexpr std::size_t kMinAdmins = 3;
inline constexpr std::size_t kMaxAdmins = 5;
inline constexpr std::size_t kMaxNameChars = 64;
inline constexpr std::size_t kMaxAnnounceChars = 1000;

// What a commit must do to the group, as the rules compute it beforehand.
struct ExpectedChange {
  std::vector<std::pair<std::string, Bytes>> adds;  // (SID, serialized key package)
  std::vector<std::string> removals;                // SIDs
  std::vector<pb::Member> members;                  // the new roles, sorted
  pb::Meta meta;
  bool operator==(const ExpectedChange&) const = default;
};

std::size_t admin_count(const std::vector<pb::Member>& members);
const pb::Member* find_member(const std::vector<pb::Member>& members, std::string_view sid);
pb::Member* find_member(std::vector<pb::Member>& members, std::string_view sid);

// The creator, then the invitees in the order given; join orders 0, 1, 2, …,
// admins the first three.
std::vector<pb::Member> creation_roles(const std::string& creator_sid,
                                       const std::vector<std::string>& invitee_sids);

// Promotes the earliest-joined non-admins, except `pass_over`, until there
// are three admins or nobody is left to promote; never demotes. Leaves the
// list ordered by join order (stable).
void top_up_admins(std::vector<pb::Member>& members,
                   std::optional<std::string_view> pass_over = std::nullopt);

// The shape of a roles list: "im_roles 人数不在 3–1000",
// "im_roles 管理员不在 3–5 人", "im_roles 有重复的成员或进群顺序".
void check_roles(const std::vector<pb::Member>& members);

// Name, then announcement, counted in characters: "群名超过 64 个字",
// "群公告超过 1000 个字".
void check_meta_limits(const pb::Meta& meta);

// A member's departure: that SID removed, admins topped up, metadata kept.
ExpectedChange expect_leave(std::string_view sid, const std::vector<pb::Member>& members,
                            const pb::Meta& meta);

}  // namespace velaro::group
