#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "group/extension_payloads.h"

// The members as the ratchet tree holds them, by SID.
namespace velaro::group {

// One non-blank leaf of the tree: its index, its credential and the
// signature key it carries, and the SID that an earlier check of exactly
// these found (empty when they were not checked yet).
struct LeafView {
  std::uint32_t leaf_index = 0;
  std::uint16_t credential_type = 0;
  ByteView identity;  // the basic credential's identity bytes
  ByteView signature_key;
  std::string_view checked_sid;
};

struct MemberEntry {
  Bytes signature_key;  // the member's device public key
  std::uint32_t leaf_index = 0;
  bool operator==(const MemberEntry&) const = default;
};

using MemberTable = std::map<std::string, MemberEntry, std::less<>>;

// Told the index and SID of each leaf whose credential passed a check here.
using LeafChecked = std::function<void(std::uint32_t leaf_index, const std::string& sid)>;

// Checks every leaf's credential (check_member_dk_cert) in leaf order, but
// not one with a checked SID; fails with its texts or with "同一成员占了两个叶子".
MemberTable members_by_sid(std::span<const LeafView> leaves, const LeafChecked& checked = {});

// "im_roles 与群成员不一致" unless the roles name exactly the table's SIDs.
void check_roles_match_members(const MemberTable& table, const std::vector<pb::Member>& members);

// From leaf index to SID, for the removals of a commit.
std::map<std::uint32_t, std::string> sids_by_leaf(const MemberTable& table);

// The SID at a removed leaf, or the leaf of a SID to remove: both fail with
// "被移除的人不在群里".
const std::string& removed_sid(const std::map<std::uint32_t, std::string>& sids, std::uint32_t leaf_index);
std::uint32_t removed_leaf(const MemberTable& table, std::string_view sid);

}  // namespace velaro::group
