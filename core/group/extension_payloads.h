#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/bytes.h"
#include "protobuf/record.h"

// The group's own rules live in three group-context extensions: the member
// roles, the metadata and the single-owner marker. These are their payloads.
namespace velaro::group {

inline constexpr std::uint16_t kRolesExtension = 0xff01;
inline constexpr std::uint16_t kMetaExtension = 0xff02;
inline constexpr std::uint16_t kSingleOwnerExtension = 0xff03;  // empty payload

namespace pb {

struct Member {
  std::string sid;
  std::uint32_t join_order = 0;
  bool admin = false;
  static constexpr auto fields() {
    return std::tuple{protobuf::field(1, &Member::sid), protobuf::field(2, &Member::join_order),
                      protobuf::field(3, &Member::admin)};
  }
  bool operator==(const Member&) const = default;
};

struct Roles {
  std::vector<Member> members;
  static constexpr auto fields() { return std::tuple{protobuf::field(1, &Roles::members)}; }
};

struct Meta {
  std::string name;
  std::string announce;
  std::vector<std::string> executed;  // ids of executed admin proposals, oldest first
  static constexpr auto fields() {
    return std::tuple{protobuf::field(1, &Meta::name), protobuf::field(2, &Meta::announce),
                      protobuf::field(3, &Meta::executed)};
  }
  bool operator==(const Meta&) const = default;
};

}  // namespace pb

// By join order, then by the SID's bytes.
void sort_members(std::vector<pb::Member>& members);

Bytes encode_roles(const std::vector<pb::Member>& members);
Bytes encode_meta(const pb::Meta& meta);

// The payload of the group context's first 0xff01 extension, or nothing when
// there is none: "群上下文缺少扩展 0xff01", "群上下文扩展 0xff01 格式错误".
// The members come back sorted.
std::vector<pb::Member> decode_roles(std::optional<ByteView> payload);

// The same for 0xff02; `executed` keeps its order.
pb::Meta decode_meta(std::optional<ByteView> payload);

// What the group context's required-capabilities extension requires:
// 0xff01, 0xff02 and, in a single-owner group, 0xff03.
std::vector<std::uint16_t> required_extension_types(bool single);

// A leaf's extension capabilities for a group: "KeyPackage 不支持群扩展"
// without 0xff01 and 0xff02, then for a single-owner group
// "对方版本过旧，不支持单群主群" without 0xff03.
void check_group_capabilities(std::span<const std::uint16_t> extension_types, bool single);

}  // namespace velaro::group
