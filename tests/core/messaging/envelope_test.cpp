/*
 * Checks how messages are sealed and opened, both in the mode that takes a sender key and in the
 * static "fk" and "ek" modes. A test seals a plaintext, changes one input of the opening, and
 * compares the error text. Inputs that are bound into the key or the associated text, such as SID,
 * message id and time, fail as a plain decryption error, while malformed keys, key ids and nonces
 * have errors of their own. One test rebuilds the opening from the crypto primitives, which pins
 * the format.
 */
#include "messaging/envelope.h"

#include <gtest/gtest.h>

#include <functional>

#include "crypto/aead.h"
#include "crypto/hash.h"
#include "crypto/kdf.h"
#include "crypto/x25519.h"
#include "encoding/base64url.h"
#include "support/failure.h"

namespace velaro::messaging {
namespace VELARO_FILE_SCOPE {

using testing::failure_of;

const Bytes kPlain = to_bytes(as_bytes("hello, friend"));

// The expected key id: the first 16 of the 64 digest bytes of the recipient's public key.
Bytes first16_of_sha512(ByteView key) {
  Bytes digest = crypto::sha512(key);
  digest.resize(16);
  return digest;
}

// A sealed envelope and everything the recipient passes to open it.
struct Opening {
  // Held as plain bytes so that a case can shorten it or put in another key.
  Bytes private_key;
  Bytes sender_pub;
  std::string sid = "RecipientSid";
  std::string id = "0190f5c2-7a1e-7000-8000-000000000001";
  std::int64_t time = 1700000000;
  Sealed sealed;
};

class MsgEnvelope : public ::testing::Test {
 protected:
  // Both pairs are drawn anew for each test, since the framework builds a fresh fixture object
  // every time.
  crypto::X25519KeyPair sender = crypto::x25519_generate();
  crypto::X25519KeyPair recipient = crypto::x25519_generate();

  // Keeps the SID, id and time used for sealing next to the result, so an unchanged Opening opens
  // and a changed one shows what is bound.
  Opening sealed_to_recipient(ByteView plaintext) {
    Opening o;
    o.private_key = recipient.private_key.to_bytes();
    o.sender_pub = sender.public_key;
    o.sealed = seal_msg(sender.private_key, recipient.public_key, o.sid, o.id, o.time, plaintext);
    return o;
  }

  // Drops the plaintext and gives the error text, or "(no error)" when opening succeeds.
  static std::string open(const Opening& o) {
    return failure_of([&] {
      open_msg(o.private_key, o.sender_pub, o.sid, o.id, o.time, o.sealed.key_id, o.sealed.eph,
               o.sealed.nonce, o.sealed.ct);
    });
  }
};

TEST_F(MsgEnvelope, RoundTripsAndIsBuiltAsDocumented) {
  const Opening o = sealed_to_recipient(kPlain);
  EXPECT_EQ(o.sealed.key_id, first16_of_sha512(recipient.public_key));
  EXPECT_EQ(o.sealed.eph.size(), 32u);
  EXPECT_EQ(o.sealed.nonce.size(), 24u);
  // XChaCha20-Poly1305 adds a 16-byte tag and no padding: 13 bytes of text give 29.
  EXPECT_EQ(o.sealed.ct.size(), kPlain.size() + 16);
  EXPECT_EQ(open_msg(o.private_key, o.sender_pub, o.sid, o.id, o.time, o.sealed.key_id, o.sealed.eph,
                     o.sealed.nonce, o.sealed.ct)
                .to_bytes(),
            kPlain);

  // Open it again from the primitives alone, with the associated text spelled out.
  Bytes material = crypto::x25519_shared(recipient.private_key, o.sealed.eph)->to_bytes();
  append(material, crypto::x25519_shared(recipient.private_key, sender.public_key)->view());
  // The key id goes into the derivation too, and the label keeps this key apart from those of
  // other uses.
  const SecretBytes key =
      crypto::hkdf(crypto::HashAlg::Sha512, o.sealed.key_id, material, as_bytes("im/msg/v1"), 32);
  // The lines are label, SID, message id, decimal time, key id and ephemeral key. Changing the
  // format would make messages that are already sealed unreadable.
  const std::string aad = "im/env/v1\nRecipientSid\n0190f5c2-7a1e-7000-8000-000000000001\n1700000000\n" +
                          base64url_encode(o.sealed.key_id) + "\n" + base64url_encode(o.sealed.eph);
  const auto plain = crypto::xchacha20poly1305_open(key, o.sealed.nonce, as_bytes(aad), o.sealed.ct);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->to_bytes(), kPlain);
}

TEST_F(MsgEnvelope, AnEmptyPlaintextGivesJustTheTag) {
  const Opening o = sealed_to_recipient({});
  EXPECT_EQ(o.sealed.ct.size(), 16u);
  EXPECT_EQ(open(o), "(no error)");
}

TEST_F(MsgEnvelope, TwoSealsOfOneMessageShareNothingButTheKeyId) {
  const Opening a = sealed_to_recipient(kPlain);
  const Opening b = sealed_to_recipient(kPlain);
  EXPECT_EQ(a.sealed.key_id, b.sealed.key_id);
  // A fresh ephemeral key and nonce are drawn for each seal, so equal plaintexts don't give equal
  // ciphertexts. The key id depends on the recipient alone and stays.
  EXPECT_NE(a.sealed.eph, b.sealed.eph);
  EXPECT_NE(a.sealed.nonce, b.sealed.nonce);
  EXPECT_NE(a.sealed.ct, b.sealed.ct);
}

TEST_F(MsgEnvelope, AnyChangeFailsToOpenInTheOrderOfTheChecks) {
  const Opening good = sealed_to_recipient(kPlain);
  const auto other = crypto::x25519_generate();
  struct Case {
    const char* what;
    std::function<void(Opening&)> change;
    std::string expected;
  };
  // A ciphertext shorter than its tag is reported as a failed decryption, not as a length error.
  // The all-zero `eph` has the right length but would give an all-zero shared secret, so it is
  // refused as an invalid key.
  const Case cases[] = {
      {"nothing", [](Opening&) {}, "(no error)"},
      {"sid", [](Opening& o) { o.sid += "x"; }, "解密失败"},
      {"message id", [](Opening& o) { o.id.back() = '2'; }, "解密失败"},
      {"time", [](Opening& o) { o.time += 1; }, "解密失败"},
      {"a nonce byte", [](Opening& o) { o.sealed.nonce[5] ^= 1; }, "解密失败"},
      {"a ct byte", [](Opening& o) { o.sealed.ct[0] ^= 1; }, "解密失败"},
      {"the tag", [](Opening& o) { o.sealed.ct.back() ^= 0x80; }, "解密失败"},
      {"ct shorter than the tag", [](Opening& o) { o.sealed.ct.resize(15); }, "解密失败"},
      {"another valid eph", [&](Opening& o) { o.sealed.eph = other.public_key; }, "解密失败"},
      {"the sender key", [&](Opening& o) { o.sender_pub = other.public_key; }, "解密失败"},
      {"the key id", [](Opening& o) { o.sealed.key_id[0] ^= 1; }, "key_id 与本地密钥不匹配"},
      {"a 15-byte key id", [](Opening& o) { o.sealed.key_id.pop_back(); }, "key_id 与本地密钥不匹配"},
      {"another private key", [&](Opening& o) { o.private_key = other.private_key.to_bytes(); },
       "key_id 与本地密钥不匹配"},
      {"a 23-byte nonce", [](Opening& o) { o.sealed.nonce.pop_back(); }, "nonce 长度应为 24 字节"},
      {"a 31-byte eph", [](Opening& o) { o.sealed.eph.pop_back(); }, "X25519 公钥 长度应为 32 字节，实际 31"},
      {"a small-order eph", [](Opening& o) { o.sealed.eph = Bytes(32, 0); }, "X25519 公钥无效"},
      {"a 33-byte sender key", [](Opening& o) { o.sender_pub.push_back(0); },
       "X25519 公钥 长度应为 32 字节，实际 33"},
      {"a 31-byte private key", [](Opening& o) { o.private_key.pop_back(); },
       "X25519 私钥 长度应为 32 字节，实际 31"},
      // the private key is looked at before the key id, the key id before eph
      {"short private key and wrong id",
       [](Opening& o) {
         o.private_key.pop_back();
         o.sealed.key_id.clear();
       },
       "X25519 私钥 长度应为 32 字节，实际 31"},
      {"wrong id and short eph",
       [](Opening& o) {
         o.sealed.key_id[0] ^= 1;
         o.sealed.eph.pop_back();
       },
       "key_id 与本地密钥不匹配"},
      {"short eph and short nonce",
       [](Opening& o) {
         // Both lengths are wrong and `eph` is the one reported, so it is checked before the
         // nonce.
         o.sealed.eph.pop_back();
         o.sealed.nonce.pop_back();
       },
       "X25519 公钥 长度应为 32 字节，实际 31"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each row, so changes don't pile up.
    Opening o = good;
    c.change(o);
    EXPECT_EQ(open(o), c.expected) << c.what;
  }
}

TEST_F(MsgEnvelope, SealingChecksItsKeys) {
  EXPECT_EQ(failure_of([&] { seal_msg(Bytes(31, 1), recipient.public_key, "s", "i", 0, kPlain); }),
            "X25519 私钥 长度应为 32 字节，实际 31");
  EXPECT_EQ(failure_of([&] { seal_msg(sender.private_key, Bytes(33, 1), "s", "i", 0, kPlain); }),
            "X25519 公钥 长度应为 32 字节，实际 33");
  // The length is right, but this point gives an all-zero shared secret with any private key.
  // Sealing refuses it as opening does.
  EXPECT_EQ(failure_of([&] { seal_msg(sender.private_key, Bytes(32, 0), "s", "i", 0, kPlain); }),
            "X25519 公钥无效");
}

TEST(StaticEnvelope, EachKindOpensOnlyWithItsOwnLabel) {
  const auto recipient = crypto::x25519_generate();
  const Bytes private_key = recipient.private_key.to_bytes();
  for (const std::string kind : {"fk", "ek"}) {
    // The negative time is sealed as given: -5 opens again, and -4 fails below because the time is
    // bound.
    const Sealed s = seal_static(kind, recipient.public_key, "Sid", "m1", -5, kPlain);
    EXPECT_EQ(s.key_id, first16_of_sha512(recipient.public_key));
    EXPECT_EQ(open_static(kind, private_key, "Sid", "m1", -5, s.key_id, s.eph, s.nonce, s.ct).to_bytes(),
              kPlain);
    // Same keys, SID, id and time, so the kind alone makes the opening fail.
    const std::string other_kind = kind == "fk" ? "ek" : "fk";
    EXPECT_EQ(failure_of([&] {
                open_static(other_kind, private_key, "Sid", "m1", -5, s.key_id, s.eph, s.nonce, s.ct);
              }),
              "解密失败");
    EXPECT_EQ(
        failure_of([&] { open_static(kind, private_key, "Sid", "m1", -4, s.key_id, s.eph, s.nonce, s.ct); }),
        "解密失败");
    // the static modes take no sender key: a msg opening of it fails
    EXPECT_EQ(failure_of([&] {
                // open_msg needs a sender key of valid form; the recipient's own public key fills
                // that place, so the failure comes from decryption and not from a key check.
                open_msg(private_key, recipient.public_key, "Sid", "m1", -5, s.key_id, s.eph, s.nonce, s.ct);
              }),
              "解密失败");
  }
}

TEST(StaticEnvelope, TheKindIsCheckedBeforeAnyKey) {
  // Kinds are case-sensitive, so "FK" is unknown. The 3-byte key is invalid as well, and the error
  // about the kind shows which check comes first.
  for (const std::string kind : {"FK", "", "mk"}) {
    EXPECT_EQ(failure_of([&] { seal_static(kind, Bytes(3, 0), "s", "i", 0, kPlain); }),
              "未知的加密类型：" + kind);
    EXPECT_EQ(failure_of([&] { open_static(kind, Bytes(3, 0), "s", "i", 0, {}, {}, {}, {}); }),
              "未知的加密类型：" + kind);
  }
  EXPECT_EQ(failure_of([] { seal_static("ek", Bytes(33, 0), "s", "i", 0, kPlain); }),
            "X25519 公钥 长度应为 32 字节，实际 33");
  EXPECT_EQ(failure_of([] { seal_static("fk", Bytes(32, 0), "s", "i", 0, kPlain); }), "X25519 公钥无效");
  // The key id is empty too, but the private key's length is reported first.
  EXPECT_EQ(failure_of([] { open_static("fk", Bytes(31, 0), "s", "i", 0, {}, {}, {}, {}); }),
            "X25519 私钥 长度应为 32 字节，实际 31");
}

}  // namespace
}  // namespace velaro::messaging
