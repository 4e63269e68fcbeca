#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "group/commits.h"
#include "group/identity.h"
#include "mls/group.h"
#include "wire/group_records.h"

// Creating a group with its first members, and joining one from a Welcome.
namespace velaro::group {

struct CreatedGroup {
  mls::Group group;  // at epoch 0, the addition of every invitee pending
  CommitMessages messages;
};

// In this order: "群 ID 为空", the seed and credential texts, per key package
// those of check_key_package_caps and "成员重复", then "群成员须为 3–1000 人",
// "群名超过 64 个字", "群上下文扩展无效：…", "建群失败：…" and the commit texts.
CreatedGroup create_group_core(ByteView dk_seed, const pb::GroupIdentity& identity, ByteView gid_raw,
                               const std::string& name, const std::vector<Bytes>& key_packages, bool single,
                               std::uint64_t now);

// The store's texts, "Welcome 格式错误", "不是 Welcome", "入群失败：…",
// "Welcome 的群 ID 不符", then the rules of the group joined: roles and
// metadata as the extensions carry them, "群上下文扩展不符合规则" unless the
// extension list is exactly the one the system writes for them, and roles
// that name exactly the tree's members.
mls::Group join_from_welcome(ByteView key_package_store, ByteView expected_gid, ByteView welcome);

GroupOut group_create(ByteView dk_seed, const MlsIdentity& identity, ByteView gid_raw,
                      const std::string& name, const std::vector<Bytes>& key_packages, bool single,
                      std::uint64_t now);
GroupOut group_join(ByteView key_package_store, ByteView expected_gid, ByteView welcome);

}  // namespace velaro::group
