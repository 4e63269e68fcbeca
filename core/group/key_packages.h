#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "group/identity.h"
#include "mls/key_package.h"
#include "wire/group_records.h"

// Key packages: the ones a member makes for its invitations, and the checks
// of the ones it receives. `now` is the time (Unix seconds) that lifetimes
// are made from and checked against.
namespace velaro::group {

struct CheckedKeyPackage {
  mls::KeyPackage key_package;
  pb::GroupIdentity identity;  // of its leaf
};

// In this order: "KeyPackage 格式错误", "KeyPackage 校验失败",
// "KeyPackage 不支持群扩展", with `single` "对方版本过旧，不支持单群主群", then
// the texts of check_member_dk_cert for the leaf's credential.
CheckedKeyPackage check_key_package_caps(ByteView key_package, bool single, std::uint64_t now);

// A key package for the member's device and the store of its private keys;
// only with `single_capable` does it offer single-owner groups.
KeyPackageOut group_key_package(ByteView dk_seed, const MlsIdentity& identity, bool single_capable,
                                std::uint64_t now);

// The SID of a key package's credential, and whether it offers single-owner
// groups; either fails with the texts of check_key_package_caps.
std::string group_key_package_sid(ByteView key_package, std::uint64_t now);
bool group_key_package_supports_single(ByteView key_package, std::uint64_t now);

}  // namespace velaro::group
