#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "account/identity_id.h"
#include "account/signed_text.h"
#include "crypto/ed25519.h"
#include "group/identity.h"
#include "group/member_table.h"
#include "protobuf/record.h"
#include "wire/group_records.h"

namespace velaro::group::testing {

inline constexpr std::int64_t kDkCreated = 1'700'000'000;

// A sub-account's identity key and its current device key, certified.
struct TestMember {
  explicit TestMember(std::uint8_t seed_byte)
      : ik_seed(32, seed_byte),
        ik_pub(crypto::ed25519_public_from_seed(ik_seed)),
        sid(account::identity_id_of(ik_pub)),
        dk_seed(32, static_cast<std::uint8_t>(seed_byte ^ 0xa5)),
        dk_pub(crypto::ed25519_public_from_seed(dk_seed)),
        dk_cert_sig(crypto::ed25519_sign_with_seed(
            ik_seed, as_bytes(account::dk_cert_text(sid, dk_pub, kDkCreated)))) {}

  MlsIdentity identity() const { return {sid, ik_pub, kDkCreated, dk_cert_sig}; }
  pb::GroupIdentity group_identity() const { return {sid, ik_pub, kDkCreated, dk_cert_sig}; }
  Bytes credential() const { return protobuf::encode(group_identity()); }

  Bytes ik_seed;
  Bytes ik_pub;
  std::string sid;
  Bytes dk_seed;
  Bytes dk_pub;
  Bytes dk_cert_sig;
};

// The given members at leaves 0, 1, 2, … of a tree.
class TestTree {
 public:
  explicit TestTree(std::initializer_list<const TestMember*> members) {
    credentials_.reserve(members.size());
    for (const TestMember* member : members) {
      credentials_.push_back(member->credential());
      leaves_.push_back({static_cast<std::uint32_t>(leaves_.size()), kBasicCredential, credentials_.back(),
                         member->dk_pub});
    }
  }
  TestTree(const TestTree&) = delete;
  TestTree& operator=(const TestTree&) = delete;

  std::span<const LeafView> leaves() const { return leaves_; }
  MemberTable table() const { return members_by_sid(leaves_); }

 private:
  std::vector<Bytes> credentials_;
  std::vector<LeafView> leaves_;
};

}  // namespace velaro::group::testing
