/*
 * Checks how a member's identity is tied to its MLS leaf. The SID must follow from the identity
 * key, and the identity key must have signed a certificate over the SID, the device key and a
 * time; the device key is the leaf's signature key. The tests start from a valid identity, break
 * one link and compare the error text, which also shows the order of the checks. The last test
 * covers the extension types a peer has to support.
 */
#include "group/identity.h"

#include <gtest/gtest.h>

#include "account/signed_text.h"
#include "encoding/hex.h"
#include "group/extension_payloads.h"
#include "support/failure.h"
#include "test_member.h"

namespace velaro::group {
namespace VELARO_FILE_SCOPE {

using testing::kCreated;
using testing::TestMember;
using velaro::testing::failure_of;

// Two members with different keys, so one's credential can be set against the other's device key.
class MemberCredential : public ::testing::Test {
 protected:
  // The certificate signed by the member's identity key over another DK and time.
  Bytes cert_sig(ByteView dk_pub, std::int64_t created) const {
    // Signing again matters when a test changes the time: with the old signature the case would
    // fail at the certificate and never show the rule it is about.
    return crypto::ed25519_sign_with_seed(alice.ik_seed,
                                          as_bytes(account::dk_cert_text(alice.sid, dk_pub, created)));
  }
  // Encodes the identity first, so the check decodes it from bytes as it would one received in a
  // leaf.
  std::string check(const pb::GroupIdentity& identity, ByteView signature_key) const {
    return failure_of(
        [&] { check_member_dk_cert(kBasicCredential, protobuf::encode(identity), signature_key); });
  }

  TestMember alice{0x11};
  TestMember bob{0x22};
};

TEST_F(MemberCredential, OwnCredentialIsTheEncodedIdentityAndTheDeviceKey) {
  const OwnCredential own =
      encode_group_identity(alice.device.dk_seed, encode_mls_identity(alice.identity()));
  EXPECT_EQ(own.signature_key, alice.device.dk_pub);
  // Fields in order: 0a is the SID, with a one-byte length that holds while the SID is under 128
  // bytes; 1220 is the 32-byte identity key; 18 is the time, where the varint 80e2cfaa06 is
  // 1700000000; 2240 is the 64-byte certificate signature.
  const std::string expected = "0a" + hex_encode(Bytes{static_cast<std::uint8_t>(alice.sid.size())}) +
                               hex_encode(as_bytes(alice.sid)) + "1220" + hex_encode(alice.ik_pub) + "18" +
                               "80e2cfaa06" + "2240" + hex_encode(alice.device.dk_sig);
  EXPECT_EQ(hex_encode(own.identity), expected);
  // What a member encodes for itself has to pass the check that others run on it.
  EXPECT_EQ(check_member_dk_cert(kBasicCredential, own.identity, alice.device.dk_pub),
            alice.group_identity());
}

TEST_F(MemberCredential, OwnIdentityRefusals) {
  MlsIdentity negative = alice.identity();
  negative.dk_created = -1;
  EXPECT_EQ(failure_of([&] { encode_mls_identity(negative); }), "dk_created 不能为负数");

  const pb::GroupIdentity identity = alice.group_identity();
  EXPECT_EQ(failure_of([&] { encode_group_identity(Bytes(31, 1), identity); }),
            "Ed25519 种子 长度应为 32 字节，实际 31");
  // A certificate of the previous device key: the seed's key is not certified.
  EXPECT_EQ(failure_of([&] { encode_group_identity(bob.device.dk_seed, identity); }),
            "DK 证书：签名校验失败");
}

TEST_F(MemberCredential, TimeZeroIsAcceptedAndANegativeReceivedTimeIsOutOfRange) {
  MlsIdentity zero = alice.identity();
  zero.dk_created = 0;
  zero.dk_cert_sig = cert_sig(alice.device.dk_pub, 0);
  EXPECT_NO_THROW(encode_group_identity(alice.device.dk_seed, encode_mls_identity(zero)));

  // The certificate is signed over -1 as well, so the signature matches and the range check is
  // what refuses it. The own identity above has a different message for the same mistake.
  pb::GroupIdentity negative = alice.group_identity();
  negative.dk_created = -1;
  negative.dk_cert_sig = cert_sig(alice.device.dk_pub, -1);
  EXPECT_EQ(check(negative, alice.device.dk_pub), "DK 证书时间超出范围");
}

TEST_F(MemberCredential, SidMustFollowFromTheIdentityKey) {
  pb::GroupIdentity other_sid = alice.group_identity();
  other_sid.sid = bob.sid;
  // Certified correctly for that SID, but the SID is not Alice's key's.
  other_sid.dk_cert_sig = crypto::ed25519_sign_with_seed(
      alice.ik_seed, as_bytes(account::dk_cert_text(bob.sid, alice.device.dk_pub, kCreated)));
  EXPECT_EQ(check(other_sid, alice.device.dk_pub), "SID 与 IK 不符");

  pb::GroupIdentity empty_sid = alice.group_identity();
  // The old certificate no longer matches either, yet the SID error is the one reported, so the
  // SID is compared before the signature.
  empty_sid.sid.clear();
  EXPECT_EQ(check(empty_sid, alice.device.dk_pub), "SID 与 IK 不符");
}

TEST_F(MemberCredential, CertificateChecksUseTheLeafsOwnKey) {
  // Alice's credential on Bob's device key.
  EXPECT_EQ(check(alice.group_identity(), bob.device.dk_pub), "DK 证书：签名校验失败");

  pb::GroupIdentity short_sig = alice.group_identity();
  // Leaves 63 bytes, which is reported as a wrong length and not as a failed signature.
  short_sig.dk_cert_sig.pop_back();
  EXPECT_EQ(check(short_sig, alice.device.dk_pub), "DK 证书：签名长度不对");

  pb::GroupIdentity short_key = alice.group_identity();
  short_key.ik_pub.pop_back();
  // The SID is derived again from the 31-byte key. Without this the case would stop at the SID
  // comparison and never reach the key length.
  short_key.sid = account::identity_id_of(short_key.ik_pub);
  EXPECT_EQ(check(short_key, alice.device.dk_pub), "Ed25519 公钥 长度应为 32 字节，实际 31");
}

TEST_F(MemberCredential, CredentialFormat) {
  const Bytes credential = alice.credential();
  EXPECT_EQ(failure_of([&] { verify_credential(0x0002, credential); }), "凭证类型不对");

  // 2a0100 is field 5 holding one byte. Unknown fields are skipped, so a credential with later
  // additions still reads as the same identity.
  Bytes unknown_field = credential;
  append(unknown_field, *hex_decode("2a0100"));  // field 5
  EXPECT_EQ(verify_credential(kBasicCredential, unknown_field), alice.group_identity());

  const auto fails = [](std::string_view hex) {
    return failure_of([&] { verify_credential(kBasicCredential, *hex_decode(hex)); });
  };
  EXPECT_EQ(fails("1a0100"), "凭证格式错误");  // tag 3 length-delimited
  EXPECT_EQ(fails("0a01ff"), "凭证格式错误");  // sid not UTF-8
  EXPECT_EQ(fails("0a05"), "凭证格式错误");    // truncated
}

TEST(GroupCapabilities, GroupExtensionsFirstThenSingleOwner) {
  struct Case {
    std::vector<std::uint16_t> types;
    bool single;
    const char* failure;
  };
  // The order of the types doesn't matter, as the second case shows. With 0xff02 and 0xff03 but no
  // 0xff01, the missing group extension is reported even though a single-owner group was asked
  // for.
  const Case cases[] = {
      {{0xff01, 0xff02, 0xff03}, true, "(no error)"},           {{0xff02, 0xff01}, false, "(no error)"},
      {{0xff01, 0xff02}, true, "对方版本过旧，不支持单群主群"}, {{0xff01}, false, "KeyPackage 不支持群扩展"},
      {{0xff02, 0xff03}, true, "KeyPackage 不支持群扩展"},      {{}, false, "KeyPackage 不支持群扩展"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(failure_of([&] { check_group_capabilities(c.types, c.single); }), c.failure) << c.types.size();
}

}  // namespace
}  // namespace velaro::group
