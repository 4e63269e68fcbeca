#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/types.h"

// Records of the group functions, fields in wire order.
namespace velaro {

// The member's own identity, from which the core builds its group credential.
struct MlsIdentity {
  std::string sid;
  Bytes ik_pub;
  std::int64_t dk_created = 0;
  Bytes dk_cert_sig;
  bool operator==(const MlsIdentity&) const = default;
};

// Result of group_key_package and group_key_package_without_single.
struct KeyPackageOut {
  Bytes key_package;
  Bytes state;  // the key-package store that group_join needs
  bool operator==(const KeyPackageOut&) const = default;
};

// Result of every call that may make a commit.
struct GroupOut {
  Bytes state;
  Bytes commit;
  Bytes welcome;
  Bytes relay_auth;
  Bytes next_relay_auth;
  bool operator==(const GroupOut&) const = default;
};

// Result of group_encrypt and group_leave.
struct GroupSent {
  Bytes state;
  Bytes message;
  bool operator==(const GroupSent&) const = default;
};

struct GroupMember {
  std::string sid;
  std::uint32_t join_order = 0;
  bool admin = false;
  bool operator==(const GroupMember&) const = default;
};

struct GroupInfo {
  Bytes gid_raw;
  Bytes gid_hash;
  std::int64_t epoch = 0;
  bool active = false;
  std::vector<GroupMember> members;
  std::string name;
  std::string announcement;
  Bytes relay_auth;
  bool pending_commit = false;
  std::vector<std::string> executed;
  bool single = false;
  bool operator==(const GroupInfo&) const = default;
};

// Result of group_process.
struct GroupProcessed {
  Bytes state;
  std::string kind;
  std::string sender;
  Bytes data;
  std::int64_t epoch = 0;
  std::string commit_kind;
  Bytes proposal;
  std::string leaver;
  bool self_removed = false;
  GroupInfo info;
  bool operator==(const GroupProcessed&) const = default;
};

struct GroupApproval {
  std::string sid;
  Bytes sig;
  bool operator==(const GroupApproval&) const = default;
};

// One flat record for every kind of group payload; each kind uses some fields.
struct GroupPayload {
  std::string invite_id;
  std::string group_name;
  bool rejoin = false;
  Bytes key_package;
  Bytes gid_raw;
  Bytes gid_hash;
  Bytes welcome;
  std::string proposal_id;
  std::string proposal_type;
  std::string sid;
  std::string text;
  std::int64_t expires = 0;
  bool approve = false;
  std::string reason;
  Bytes sig;
  Bytes proposal;
  std::vector<GroupApproval> approvals;
  std::vector<std::string> sids;
  bool single = false;
  bool operator==(const GroupPayload&) const = default;
};

}  // namespace velaro
