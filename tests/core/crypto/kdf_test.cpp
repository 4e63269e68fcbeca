/*
 * Checks key derivation and hashing against fixed values and against themselves: HKDF in two steps
 * must equal HKDF in one, and a SHA-256 fed in pieces must equal the single call.
 */
#include "crypto/kdf.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "crypto/hash.h"
#include "encoding/hex.h"

namespace velaro::crypto {
namespace VELARO_FILE_SCOPE {

std::string hex_of(const SecretBytes& secret) { return hex_encode(secret); }

TEST(Argon2id, MatchesTheReferenceImplementation) {
  // Values from the argon2 command-line tool of the reference implementation.
  EXPECT_EQ(hex_of(argon2id(as_bytes("password"), as_bytes("somesalt"), 2, 1 << 16, 1, 32)),
            "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7");
  // A 21-byte salt, which libsodium's Argon2 would refuse.
  EXPECT_EQ(hex_of(argon2id(as_bytes("password"), as_bytes("0123456789abcdef01234"), 1, 1 << 8, 1, 32)),
            "1c2cfb8cfa750d39939e957152243e3537aa531cc8dab1c56d870552072ae64f");
}

TEST(Argon2id, RefusesASaltThatIsTooShort) {
  // Argon2 needs a salt of at least 8 bytes; this one has 5.
  EXPECT_THROW(argon2id(as_bytes("password"), as_bytes("short"), 1, 1 << 8, 1, 32), Error);
}

TEST(Hkdf, ExtractThenExpandEqualsTheOneStepForm) {
  const SecretBytes prk = hkdf_extract(HashAlg::Sha256, as_bytes("salt"), as_bytes("ikm"));
  // 42 bytes take two SHA-256 blocks, the second cut to 10 bytes, so both block chaining and
  // truncation are covered.
  EXPECT_EQ(hkdf_expand(HashAlg::Sha256, prk, as_bytes("info"), 42).to_bytes(),
            hkdf(HashAlg::Sha256, as_bytes("salt"), as_bytes("ikm"), as_bytes("info"), 42).to_bytes());
  // An absent salt counts as zero bytes of the hash's length.
  EXPECT_EQ(hkdf_extract(HashAlg::Sha512, {}, as_bytes("ikm")).to_bytes(),
            hkdf_extract(HashAlg::Sha512, Bytes(64, 0), as_bytes("ikm")).to_bytes());
  // HKDF numbers its blocks with one byte, so 255 blocks of 32 bytes, 8160 in all, is the most it
  // can give; this asks for one more.
  EXPECT_THROW(hkdf_expand(HashAlg::Sha256, prk, {}, 255 * 32 + 1), std::invalid_argument);
}

TEST(Sha256, StreamingEqualsOneShot) {
  Sha256 stream;
  stream.update(as_bytes("hello "));
  stream.update(as_bytes("world"));
  EXPECT_EQ(stream.finish(), sha256(as_bytes("hello world")));
  EXPECT_EQ(hex_encode(sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace velaro::crypto
