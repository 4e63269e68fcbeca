/*
 * Checks key packages before a peer is added: who they belong to, what they support and in which
 * order faults are reported. key_package gives normal ones, and made_with gives ones whose
 * extension list or credential is wrong while the MLS signature is still right. The order seen is
 * format, MLS validity, extension support and then the credential. The last test covers making
 * one's own package, which checks the identity it is given.
 */
#include "group/key_packages.h"

#include <gtest/gtest.h>

#include "account/signed_text.h"
#include "crypto/ed25519.h"
#include "engine_fixture.h"
#include "group/settings.h"
#include "support/failure.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kNow;
using velaro::testing::failure_of;

// Key packages as a peer's own software might make them.
class KeyPackages : public testing::EngineFixture {
 protected:
  // Always signed with person 1's device key, whatever credential is passed in. A foreign
  // credential therefore gives a package that is valid MLS, and the mismatch is left for the
  // group's check.
  Bytes made_with(std::vector<std::uint16_t> extensions, Bytes credential) {
    mls::LeafOptions options = leaf_options(true, kNow);
    options.capabilities.extensions = std::move(extensions);
    const mls::Signer signer = signer_of(person(1));
    return encode_mls(
        mls::create_key_package(signer, mls::Credential::basic(std::move(credential)), {options, {}})
            .key_package);
  }
  Bytes credential() { return person(1).member.credential(); }
  std::string check(const Bytes& key_package, bool single = false, std::uint64_t now = kNow) {
    return failure_of([&] { check_key_package_caps(key_package, single, now); });
  }
};

TEST_F(KeyPackages, WhoseTheyAreAndWhetherTheyOfferSingleOwnerGroups) {
  const Bytes with_single = key_package(1);
  // Differs from the first only in not offering single-owner groups; it is refused only when one
  // is asked for.
  const Bytes without_single = key_package(1, false);
  EXPECT_EQ(group_key_package_sid(with_single, kNow), person(1).sid());
  EXPECT_TRUE(group_key_package_supports_single(with_single, kNow));
  EXPECT_FALSE(group_key_package_supports_single(without_single, kNow));
  EXPECT_EQ(check(without_single, true), "对方版本过旧，不支持单群主群");
  EXPECT_EQ(failure_of([&] { group_key_package_supports_single(Bytes{0x01}, kNow); }), "KeyPackage 格式错误");
}

TEST_F(KeyPackages, ChecksInOrder) {
  const Bytes good = key_package(1);
  EXPECT_EQ(check(good), "(no error)");
  Bytes tampered = good;
  // Flips a bit in the signature at the end. The package still decodes, so this is a failed
  // validation and not a format error.
  tampered.back() ^= 1;
  EXPECT_EQ(check(tampered), "KeyPackage 校验失败");
  // The untouched package 85 days later, which is 7344000 seconds and past its lifetime.
  EXPECT_EQ(check(good, false, kNow + 85 * 24 * 3600), "KeyPackage 校验失败");
  Bytes trailing = good;
  // The whole input has to be used up, so one extra byte is a format error even after a valid
  // package.
  trailing.push_back(0);
  EXPECT_EQ(check(trailing), "KeyPackage 格式错误");

  EXPECT_EQ(check(made_with({kRolesExtension}, credential())), "KeyPackage 不支持群扩展");
  EXPECT_EQ(check(made_with({kRolesExtension, kMetaExtension}, credential())), "(no error)");

  // The SID of another identity key, validly certified or not.
  pb::GroupIdentity other = person(1).member.group_identity();
  other.sid = person(2).sid();
  EXPECT_EQ(check(made_with(required_extension_types(true), protobuf::encode(other))), "SID 与 IK 不符");
  // A capability error comes before a credential error.
  EXPECT_EQ(check(made_with({kRolesExtension}, protobuf::encode(other))), "KeyPackage 不支持群扩展");
  // Person 2's credential on person 1's device key.
  EXPECT_EQ(check(made_with(required_extension_types(true), person(2).member.credential())),
            "DK 证书：签名校验失败");
  // Asking for the SID runs the extension check too, so no SID comes back for a package that can't
  // join.
  EXPECT_EQ(failure_of([&] { group_key_package_sid(made_with({}, credential()), kNow); }),
            "KeyPackage 不支持群扩展");
}

TEST_F(KeyPackages, MakingOneChecksTheOwnIdentity) {
  const auto make = [&](ByteView seed, const MlsIdentity& identity) {
    return failure_of([&] { group_key_package(seed, identity, true, kNow); });
  };
  MlsIdentity negative = person(1).member.identity();
  negative.dk_created = -1;
  // Both arguments are wrong and the time is reported, so the identity is encoded before the seed
  // is used. The next call has the short seed alone.
  EXPECT_EQ(make(Bytes(31, 1), negative), "dk_created 不能为负数");
  EXPECT_EQ(make(Bytes(31, 1), person(1).member.identity()), "Ed25519 种子 长度应为 32 字节，实际 31");
  // An identity whose certificate names the previous device key.
  EXPECT_EQ(make(person(2).seed(), person(1).member.identity()), "DK 证书：签名校验失败");
}

}  // namespace
}  // namespace velaro::group
