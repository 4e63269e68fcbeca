// The primitives against the Wycheproof edge cases in the shared vectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "crypto/aead.h"
#include "crypto/ed25519.h"
#include "crypto/hmac.h"
#include "crypto/kdf.h"
#include "crypto/x25519.h"
#include "crypto/xchacha_keyed.h"
#include "support/vectors.h"

namespace velaro::crypto {
namespace VELARO_FILE_SCOPE {

using testing::hex;
using Json = nlohmann::json;

// Calls `check` for every case of a Wycheproof file; `check` gives whether the
// primitive accepted the case with the expected output, or nothing for a case
// it has checked itself.
using CaseCheck = std::function<std::optional<bool>(const Json& group, const Json& test)>;

// Walks the groups and their tests and compares each outcome with the file's verdict. Only "valid"
// and "invalid" are judged; a case with any other result is run and counted but passes either way.
void for_each_case(const char* file, const CaseCheck& check) {
  const Json doc = testing::load_vectors(std::string("wycheproof/") + file);
  int cases = 0;
  for (const auto& group : doc["testGroups"]) {
    for (const auto& test : group["tests"]) {
      const std::string result = test["result"];
      std::optional<bool> accepted = false;
      try {
        accepted = check(group, test);
      } catch (const std::exception&) {
        // A primitive may refuse by throwing or by its return value; both count as not accepted.
        accepted = false;
      }
      // Skipped before the count, so a file whose cases are all skipped still fails at the end.
      if (!accepted) continue;
      ++cases;
      if (result == "valid") {
        EXPECT_TRUE(*accepted) << file << " tcId " << test["tcId"] << ": " << test["comment"];
      } else if (result == "invalid") {
        EXPECT_FALSE(*accepted) << file << " tcId " << test["tcId"] << ": " << test["comment"];
      }
    }
  }
  // Without this, a file with no cases would pass without testing anything.
  EXPECT_GT(cases, 0) << file;
}

TEST(Wycheproof, Ed25519StrictVerification) {
  VELARO_REQUIRE_VECTORS();
  for_each_case("ed25519_test.json", [](const Json& group, const Json& test) {
    return ed25519_verify_strict(hex(group["publicKey"]["pk"].get<std::string>()), hex(test["msg"].get<std::string>()),
                                 hex(test["sig"].get<std::string>()));
  });
}

TEST(Wycheproof, X25519RefusesZeroSharedSecrets) {
  VELARO_REQUIRE_VECTORS();
  for_each_case("x25519_test.json", [](const Json&, const Json& test) {
    const Bytes expected = hex(test["shared"].get<std::string>());
    const auto shared = x25519_shared(hex(test["private"].get<std::string>()), hex(test["public"].get<std::string>()));
    // An all-zero result arises from a public point of small order, and the function must then
    // give no secret. The refusal is checked on the spot, so true here means that the case went as
    // expected, not that a secret was made.
    if (expected == Bytes(32, 0)) {
      EXPECT_FALSE(shared.has_value()) << "tcId " << test["tcId"];
      return true;
    }
    // A missing secret counts as a refusal, and so does a wrong one.
    return shared && shared->to_bytes() == expected;
  });
}

using Seal = Bytes (*)(ByteView, ByteView, ByteView, ByteView);
using Open = std::optional<SecretBytes> (*)(ByteView, ByteView, ByteView, ByteView);

// Nonces longer than `max_nonce` are outside what the primitive offers: both
// directions must refuse them loudly, and the case is not counted.
void check_aead(const char* file, Seal seal, Open open, std::size_t max_nonce = SIZE_MAX) {
  for_each_case(file, [&](const Json&, const Json& test) -> std::optional<bool> {
    const Bytes key = hex(test["key"].get<std::string>()), iv = hex(test["iv"].get<std::string>()),
                aad = hex(test["aad"].get<std::string>()), msg = hex(test["msg"].get<std::string>());
    // The vectors keep ciphertext and tag apart, while open and seal work on one buffer with the
    // tag at the end.
    Bytes sealed = hex(test["ct"].get<std::string>());
    append(sealed, hex(test["tag"].get<std::string>()));
    // Handled before the ordinary open, because for_each_case would take the exception for a plain
    // refusal and fail a case marked valid.
    if (iv.size() > max_nonce) {
      EXPECT_THROW(open(key, iv, aad, sealed), std::invalid_argument);
      EXPECT_THROW(seal(key, iv, aad, msg), std::invalid_argument);
      return std::nullopt;
    }
    const auto opened = open(key, iv, aad, sealed);
    // Opening to the wrong plaintext counts as not accepted, so a valid case needs both the tag
    // check and the right bytes.
    const bool opens = opened && opened->to_bytes() == msg;
    if (test["result"] == "valid") {
      // Sealing is compared only for valid cases, since an invalid one may carry an altered tag or
      // ciphertext that a correct seal would not produce. With the nonce given, the output is
      // fixed and can be compared byte for byte.
      EXPECT_EQ(seal(key, iv, aad, msg), sealed) << "tcId " << test["tcId"];
    }
    return opens;
  });
}

TEST(Wycheproof, AesGcm) {
  VELARO_REQUIRE_VECTORS();
  check_aead("aes_gcm_test.json", aes_gcm_seal, aes_gcm_open, kAesGcmMaxNonceSize);
}

TEST(Wycheproof, XChaCha20Poly1305) {
  VELARO_REQUIRE_VECTORS();
  // No nonce limit is passed, so no case is skipped: nonces of a wrong length go through open and
  // must be refused there.
  check_aead("xchacha20_poly1305_test.json", xchacha20poly1305_seal, xchacha20poly1305_open);
}

// The keyed form splits the 24-byte nonce into the prefix its subkey is made
// from and the suffix of each message.
Bytes keyed_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext) {
  // Must come before the nonce is split, since first() and subspan() need a nonce at least as long
  // as the prefix.
  if (nonce.size() != kXChaChaNonceSize) throw std::invalid_argument("nonce must be 24 bytes");
  XChaCha20Poly1305Keyed cipher(key, nonce.first(kXChaChaNoncePrefixSize));
  // Room for the ciphertext, as long as the plaintext, and the tag after it.
  Bytes out(plaintext.size() + kAeadTagSize);
  cipher.seal(nonce.subspan(kXChaChaNoncePrefixSize), aad, plaintext, out);
  return out;
}

std::optional<SecretBytes> keyed_open(ByteView key, ByteView nonce, ByteView aad, ByteView ciphertext) {
  // A ciphertext shorter than the tag must be turned away first: the subtraction below is unsigned
  // and would wrap to a huge size.
  if (nonce.size() != kXChaChaNonceSize || ciphertext.size() < kAeadTagSize) return std::nullopt;
  XChaCha20Poly1305Keyed cipher(key, nonce.first(kXChaChaNoncePrefixSize));
  SecretBytes out(ciphertext.size() - kAeadTagSize);
  // The buffer is returned only after the cipher has accepted the message.
  if (!cipher.open(nonce.subspan(kXChaChaNoncePrefixSize), aad, ciphertext, out.span())) return std::nullopt;
  return out;
}

TEST(Wycheproof, XChaCha20Poly1305Keyed) {
  VELARO_REQUIRE_VECTORS();
  // The same vectors as for the plain form, so the split nonce must give identical bytes.
  check_aead("xchacha20_poly1305_test.json", keyed_seal, keyed_open);
}

void check_hkdf(const char* file, HashAlg hash) {
  for_each_case(file, [hash](const Json&, const Json& test) {
    // The output length comes from the case; a length that makes hkdf throw is counted as refused.
    const SecretBytes okm = hkdf(hash, hex(test["salt"].get<std::string>()), hex(test["ikm"].get<std::string>()),
                                 hex(test["info"].get<std::string>()), test["size"].get<std::size_t>());
    return okm.to_bytes() == hex(test["okm"].get<std::string>());
  });
}

TEST(Wycheproof, HkdfSha256) {
  VELARO_REQUIRE_VECTORS();
  check_hkdf("hkdf_sha256_test.json", HashAlg::Sha256);
}

TEST(Wycheproof, HkdfSha512) {
  VELARO_REQUIRE_VECTORS();
  check_hkdf("hkdf_sha512_test.json", HashAlg::Sha512);
}

// Tags shorter than the digest are its leading bytes.
void check_hmac(const char* file, SecretBytes (*mac)(ByteView, ByteView)) {
  for_each_case(file, [mac](const Json& group, const Json& test) {
    const Bytes tag = hex(test["tag"].get<std::string>());
    // The file gives the tag size in bits: 128 means the first 16 bytes of the digest.
    const std::size_t tag_size = group["tagSize"].get<std::size_t>() / 8;
    Bytes computed = mac(hex(test["key"].get<std::string>()), hex(test["msg"].get<std::string>())).to_bytes();
    computed.resize(tag_size);
    // The length is compared too, so a tag that does not have the group's size is not accepted.
    return tag.size() == tag_size && computed == tag;
  });
}

TEST(Wycheproof, HmacSha256) {
  VELARO_REQUIRE_VECTORS();
  check_hmac("hmac_sha256_test.json", hmac_sha256);
}

TEST(Wycheproof, HmacSha512) {
  VELARO_REQUIRE_VECTORS();
  check_hmac("hmac_sha512_test.json", hmac_sha512);
}

TEST(Wycheproof, Pbkdf2HmacSha512) {
  VELARO_REQUIRE_VECTORS();
  for_each_case("pbkdf2_hmacsha512_test.json", [](const Json&, const Json& test) {
    // Iteration count and output length come from each case, and the whole derived key is
    // compared.
    return pbkdf2_hmac_sha512(hex(test["password"].get<std::string>()), hex(test["salt"].get<std::string>()),
                              test["iterationCount"].get<std::uint32_t>(), test["dkLen"].get<std::size_t>())
               .to_bytes() == hex(test["dk"].get<std::string>());
  });
}

}  // namespace
}  // namespace velaro::crypto
