/*
 * Builds members and trees for group tests without an MLS engine. A TestMember turns its test
 * identity into the credential bytes of a leaf, and a TestTree places such members at leaves and
 * derives the member table from them.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "core/messaging/test_identity.h"
#include "group/identity.h"
#include "group/member_table.h"
#include "protobuf/record.h"
#include "wire/group_records.h"

namespace velaro::group::testing {

using messaging::testing::kCreated;

// A sub-account's identity key and its current device key, certified.
struct TestMember : messaging::testing::TestIdentity {
  using TestIdentity::TestIdentity;

  // The same four values as in group_identity, which gives them as the record to encode.
  MlsIdentity identity() const { return {sid, ik_pub, device.dk_created, device.dk_sig}; }
  pb::GroupIdentity group_identity() const { return {sid, ik_pub, device.dk_created, device.dk_sig}; }
  Bytes credential() const { return protobuf::encode(group_identity()); }
};

// The given members at leaves 0, 1, 2, … of a tree.
class TestTree {
 public:
  explicit TestTree(std::initializer_list<const TestMember*> members) {
    // With the space reserved, the loop never moves the elements that the leaves are built from.
    credentials_.reserve(members.size());
    for (const TestMember* member : members) {
      credentials_.push_back(member->credential());
      leaves_.push_back({static_cast<std::uint32_t>(leaves_.size()), kBasicCredential, credentials_.back(),
                         member->device.dk_pub});
    }
  }
  // Not copyable, so the leaves stay with the credentials they were built from.
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  // The span is valid only as long as the tree lives.
  std::span<const LeafView> leaves() const { return leaves_; }
  MemberTable table() const { return members_by_sid(leaves_); }

 private:
  std::vector<Bytes> credentials_;
  std::vector<LeafView> leaves_;
};

}  // namespace velaro::group::testing
