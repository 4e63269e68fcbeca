#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "group/extension_payloads.h"

namespace velaro::group::testing {

// "m0", "m1", …: the SID of the member that joined at that place.
inline std::string sid_of(std::uint32_t order) {
  std::string sid{"m"};
  sid += std::to_string(order);
  return sid;
}

// Members m0 … m{count-1}; the first `admins` of them are admins.
inline std::vector<pb::Member> group_of(std::uint32_t count, std::uint32_t admins = 3) {
  std::vector<pb::Member> members;
  for (std::uint32_t i = 0; i < count; ++i) members.push_back({sid_of(i), i, i < admins});
  return members;
}

inline std::vector<std::string> admin_sids(const std::vector<pb::Member>& members) {
  std::vector<std::string> sids;
  for (const auto& m : members)
    if (m.admin) sids.push_back(m.sid);
  return sids;
}

}  // namespace velaro::group::testing
