/*
 * Checks the in-memory encrypt_file and decrypt_file against a reference implementation, then
 * against damaged, reordered and wrongly flagged chunks. A ciphertext is a 16-byte header followed
 * by chunks of up to 65536 plaintext bytes, each with a 16-byte tag. A chunk opens only at its own
 * position and with the right last-chunk flag, so most cases rearrange whole chunks or seal them
 * by hand with the wrong flag.
 */
#include "files/file_cipher.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>

#include "crypto/hash.h"
#include "files/file_format.h"
#include "reference_format.h"
#include "support/failure.h"

namespace velaro::files {
namespace VELARO_FILE_SCOPE {

using testing::pattern;
using testing::Piece;
using testing::reference_ciphertext;
using velaro::testing::failure_of;

const Bytes kKey(32, 0x5a);

std::string decrypt_error(ByteView ciphertext, ByteView key = kKey) {
  return failure_of([&] { decrypt_file(key, ciphertext); });
}

// Memory reserved but never touched, to pass sizes past the cap without
// filling them.
class UntouchedBytes {
 public:
  // The mapping is readable but has no swap reserved, so a size over 200 MB costs only address
  // space as long as nobody reads it.
  explicit UntouchedBytes(std::size_t size)
      : size_(size),
        data_(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {
    if (data_ == MAP_FAILED) throw std::runtime_error("mmap failed");
  }
  ~UntouchedBytes() { munmap(data_, size_); }
  ByteView view() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

 private:
  std::size_t size_;
  void* data_;
};

TEST(FileCipher, RoundTripsAcrossChunkBoundaries) {
  // The sizes sit just below, at and just above one chunk, with an empty file and a longer one
  // that ends in a short chunk.
  for (const std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 3u * 65536u + 7u}) {
    const Bytes plaintext = pattern(size);
    const EncryptedFile file = encrypt_file(kKey, plaintext);
    // Rounds up, except that an empty file still has one chunk: 65537 bytes make 2, and 3 * 65536
    // + 7 make 4.
    const std::size_t chunks = size == 0 ? 1 : (size + 65535) / 65536;
    // For 65537 bytes this is 16 + 65537 + 32 = 65585. It must stop the test on failure, because
    // the next check takes the first 16 bytes.
    ASSERT_EQ(file.ct.size(), 16 + size + 16 * chunks) << size;
    // The header differs with each encryption, so the reference is built with the one found in the
    // result.
    EXPECT_EQ(file.ct, reference_ciphertext(kKey, ByteView(file.ct).first(16), plaintext)) << size;
    EXPECT_EQ(file.ct_sha256, crypto::sha256(file.ct));
    EXPECT_EQ(decrypt_file(kKey, file.ct), plaintext) << size;
  }
}

TEST(FileCipher, FreshHeaderEveryEncryption) {
  EXPECT_NE(encrypt_file(kKey, as_bytes("x")).ct, encrypt_file(kKey, as_bytes("x")).ct);
}

TEST(FileCipher, SizeCapIsInclusiveAndCheckedBeforeTheKey) {
  // 209715200 is 200 * 1024 * 1024, the largest size accepted.
  EXPECT_NO_THROW(require_plain_size(209715200));
  const UntouchedBytes oversized(209715201);
  // The 5-byte key is wrong too; getting the size message shows which check comes first.
  EXPECT_EQ(failure_of([&] { encrypt_file(Bytes(5), oversized.view()); }), "文件不能超过 200 MB");
}

TEST(FileCipher, RefusesKeysOfAnotherLength) {
  EXPECT_EQ(failure_of([] { encrypt_file(Bytes(31), {}); }), "FileKey 长度应为 32 字节，实际 31");
  // Ten bytes are also too short for a ciphertext, so here the key check comes before the length
  // check.
  EXPECT_EQ(decrypt_error(Bytes(10), Bytes(33)), "FileKey 长度应为 32 字节，实际 33");
}

TEST(FileCipher, RefusesDamagedCiphertexts) {
  const Bytes plaintext = pattern(2 * 65536 + 100);
  const Bytes ct = encrypt_file(kKey, plaintext).ct;
  const ByteView view(ct);
  const auto joined = [](std::initializer_list<ByteView> parts) {
    Bytes out;
    for (const ByteView part : parts) append(out, part);
    return out;
  };
  // A full chunk takes 65536 + 16 = 65552 bytes. The last one holds 100 bytes and a tag, 116
  // together.
  const ByteView header = view.first(16), chunk0 = view.subspan(16, 65552),
                 chunk1 = view.subspan(16 + 65552, 65552), chunk2 = view.subspan(16 + 2 * 65552);
  Bytes flipped_header = ct, flipped_body = ct, flipped_tag = ct;
  flipped_header[3] ^= 1;
  flipped_body[16 + 65552 + 9] ^= 1;
  flipped_tag.back() ^= 1;

  // The shortest ciphertext is a header and a tag, 32 bytes, so 31 is too short while 32 gets as
  // far as decryption. Five leftover bytes are less than a tag and count as incomplete. The
  // swapped and moved chunks are intact in themselves and fail only because of their place.
  const struct {
    const char* what;
    Bytes ciphertext;
    const char* error;
  } cases[] = {
      {"31 bytes", Bytes(31), "文件密文太短"},
      {"32 bytes not made by the cipher", Bytes(32, 7), "文件解密失败"},
      {"cut after a full chunk", joined({header, chunk0}), "文件解密失败"},
      {"cut after two full chunks", joined({header, chunk0, chunk1}), "文件解密失败"},
      {"last chunk dropped, bytes of it left", joined({header, chunk0, chunk1.first(5)}), "文件密文不完整"},
      {"chunks swapped", joined({header, chunk1, chunk0, chunk2}), "文件解密失败"},
      {"last chunk moved forward", joined({header, chunk0, chunk2, chunk1}), "文件解密失败"},
      {"header changed", flipped_header, "文件解密失败"},
      {"chunk changed", flipped_body, "文件解密失败"},
      {"tag changed", flipped_tag, "文件解密失败"},
  };
  for (const auto& c : cases) EXPECT_EQ(decrypt_error(c.ciphertext), c.error) << c.what;
}

TEST(FileCipher, LastChunkFlagMustMatchThePosition) {
  // Sealing through the reference allows flags that encrypt_file would not set at these positions.
  const Bytes header(16, 0x33);
  const Bytes full = pattern(65536);
  // Both chunks sealed as not last: the real end is missing.
  EXPECT_EQ(decrypt_error(reference_ciphertext(kKey, header, {Piece{full, false}, Piece{pattern(9), false}})),
            "文件解密失败");
  // A full chunk sealed as the last one, and more bytes after it.
  EXPECT_EQ(decrypt_error(reference_ciphertext(kKey, header, {Piece{full, true}, Piece{pattern(9), true}})),
            "文件最后一块之后还有多余数据");
  Bytes appended = encrypt_file(kKey, full).ct;
  appended.push_back(0);
  // The full chunk was sealed as the last one, so the added byte is reported as surplus rather
  // than as a failed decryption.
  EXPECT_EQ(decrypt_error(appended), "文件最后一块之后还有多余数据");
  // A short chunk not flagged last, although it ends the file.
  EXPECT_EQ(decrypt_error(reference_ciphertext(kKey, header, {Piece{pattern(9), false}})), "文件解密失败");
}

TEST(FileCipher, WrongKeyFails) {
  // This key differs from the right one by a single bit in each byte.
  EXPECT_EQ(decrypt_error(encrypt_file(kKey, as_bytes("secret")).ct, Bytes(32, 0x5b)), "文件解密失败");
}

}  // namespace
}  // namespace velaro::files
