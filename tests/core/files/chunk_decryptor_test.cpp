/*
 * Feeds ciphertext to ChunkDecryptor in pieces and checks the file it leaves at the target. The
 * constructor takes the key and the header, write() takes the body in any split, and finish()
 * compares the digest of the whole ciphertext and returns the plaintext size. Until then the
 * plaintext sits in a file under another name, so a failure or an early drop leaves the target
 * untouched. Expected ciphertexts come from a separate reference implementation, not from the
 * cipher in use.
 */
#include "files/chunk_decryptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "crypto/hash.h"
#include "files/file_format.h"
#include "reference_format.h"
#include "support/failure.h"
#include "support/temp_folder.h"

namespace velaro::files {
namespace VELARO_FILE_SCOPE {

using testing::pattern;
using testing::reference_ciphertext;
using velaro::testing::failure_of;
using velaro::testing::read_file;
using velaro::testing::TempFolder;
using velaro::testing::write_file;

const Bytes kKey(32, 0x2c);
const Bytes kHeader(16, 0x5a);
const Bytes kOldTarget = to_bytes(as_bytes("the target as it was"));

class ChunkDecryptorTest : public ::testing::Test {
 protected:
  std::string target() const { return folder_.file("opened"); }

  ChunkDecryptor decryptor(ByteView key = kKey, ByteView header = kHeader) const {
    return ChunkDecryptor(key, header, std::make_unique<ReplacementFile>(target()));
  }

  // Feeds the ciphertext's body in pieces that end at each of `cuts`, then
  // finishes against the ciphertext's own digest unless another is given.
  std::uint64_t open_in_pieces(ByteView ct, const std::vector<std::size_t>& cuts,
                               std::optional<Bytes> digest = std::nullopt) const {
    // The header goes to the constructor and only the rest is written, yet the digest in finish()
    // covers both.
    ChunkDecryptor opener = decryptor(kKey, ct.first(kHeaderSize));
    const ByteView body = ct.subspan(kHeaderSize);
    std::size_t from = 0;
    // Cuts must ascend and stay within the body, or the length of a piece would wrap around. Equal
    // neighbours just give an empty piece.
    for (const std::size_t cut : cuts) {
      opener.write(body.subspan(from, cut - from));
      from = cut;
    }
    opener.write(body.subspan(from));
    return opener.finish(digest.value_or(crypto::sha256(ct)));
  }

  TempFolder folder_;
};

TEST_F(ChunkDecryptorTest, AnySplitOfTheCiphertextGivesThePlaintext) {
  // Two full chunks and a short one: every cut near a chunk's or a tag's edge.
  const Bytes plaintext = pattern(2 * kPieceSize + 100);
  const Bytes ct = reference_ciphertext(kKey, kHeader, plaintext);
  const std::size_t body = ct.size() - kHeaderSize;
  std::vector<std::size_t> edges;
  // The edges are the start, the end of each full chunk, the start of the last tag and the end of
  // the body.
  for (const std::size_t edge : {std::size_t{0}, kChunkSize, 2 * kChunkSize, body - crypto::kAeadTagSize, body}) {
    // Tags are 16 bytes, so steps up to 17 put cuts inside, on and just beyond a tag.
    for (const int step : {-17, -16, -15, -1, 0, 1, 15, 16, 17}) {
      // Signed arithmetic, since edge 0 with step -17 would wrap in an unsigned type.
      const auto at = static_cast<std::ptrdiff_t>(edge) + step;
      if (at >= 0 && at <= static_cast<std::ptrdiff_t>(body)) edges.push_back(static_cast<std::size_t>(at));
    }
  }
  for (const std::size_t cut : edges) {
    EXPECT_EQ(open_in_pieces(ct, {cut}), plaintext.size()) << cut;
    EXPECT_EQ(read_file(target()), plaintext) << cut;
  }
  // Stride 1 delivers single bytes; one less or one more than a chunk makes the cut drift by a
  // byte with each chunk.
  for (const std::size_t stride : {std::size_t{1}, std::size_t{7}, kChunkSize - 1, kChunkSize, kChunkSize + 1}) {
    std::vector<std::size_t> cuts;
    for (std::size_t cut = stride; cut < body; cut += stride) cuts.push_back(cut);
    EXPECT_EQ(open_in_pieces(ct, cuts), plaintext.size()) << stride;
    EXPECT_EQ(read_file(target()), plaintext) << stride;
  }
  // Many runs wrote to this folder, and no working file may be left beside the target.
  EXPECT_EQ(folder_.entries(), std::set<std::string>{"opened"});
}

TEST_F(ChunkDecryptorTest, FilesOfEverySizeAtTheChunkEdges) {
  // An empty file still has one chunk, which is nothing but a tag.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPieceSize - 1, kPieceSize, kPieceSize + 1}) {
    const Bytes plaintext = pattern(size);
    const Bytes ct = reference_ciphertext(kKey, kHeader, plaintext);
    EXPECT_EQ(open_in_pieces(ct, {}), size);
    EXPECT_EQ(read_file(target()), plaintext) << size;
  }
}

TEST_F(ChunkDecryptorTest, FailuresLeaveNoPlaintextAndTheTargetAsItWas) {
  const Bytes plaintext = pattern(kPieceSize + 10);
  const Bytes ct = reference_ciphertext(kKey, kHeader, plaintext);
  const Bytes one_chunk = reference_ciphertext(kKey, kHeader, pattern(kPieceSize));
  const auto cut_to = [&](std::size_t size) { return Bytes(ct.begin(), ct.begin() + static_cast<long>(size)); };
  Bytes flipped = ct;
  // The damage is in the second chunk, so the first one opens before the failure comes.
  flipped[kHeaderSize + kChunkSize + 3] ^= 1;
  Bytes extra_after_short = ct;
  extra_after_short.push_back(0);
  Bytes extra_after_full = one_chunk;
  extra_after_full.push_back(0);

  // An absent digest means the right one for the damaged bytes, which leaves the refusal to the
  // chunk checks. Bytes{} is a digest that is present but empty. A cut right after a whole chunk
  // fails because that chunk was not sealed as the last, while 15 leftover bytes cannot even hold
  // a tag and get their own message.
  const struct {
    const char* what;
    Bytes ct;
    std::optional<Bytes> digest;
    const char* error;
  } cases[] = {
      {"header only", cut_to(kHeaderSize), {}, "文件密文太短"},
      {"less than a tag", cut_to(kHeaderSize + 15), {}, "文件密文太短"},
      {"cut after a whole chunk", cut_to(kHeaderSize + kChunkSize), {}, "文件解密失败"},
      {"cut inside the last tag", cut_to(ct.size() - 1), {}, "文件解密失败"},
      {"cut to a piece shorter than a tag", cut_to(kHeaderSize + kChunkSize + 15), {}, "文件密文不完整"},
      {"a flipped byte", flipped, {}, "文件解密失败"},
      {"a byte after a short last chunk", extra_after_short, {}, "文件解密失败"},
      {"a byte after a full last chunk", extra_after_full, {}, "文件解密失败"},
      {"wrong digest", ct, crypto::sha256(one_chunk), "文件校验失败，可能已被篡改"},
      {"empty digest", ct, Bytes{}, "文件校验失败，可能已被篡改"},
  };
  for (const auto& c : cases) {
    // Each case runs with the body in one piece and again with cuts at 1 and 20.
    for (const std::vector<std::size_t>& cuts : {std::vector<std::size_t>{}, std::vector<std::size_t>{1, 20}}) {
      // A body under 20 bytes cannot take the cut at 20; this skips the two shortest cases.
      if (!cuts.empty() && c.ct.size() < kHeaderSize + 20) continue;
      // Written anew for each run, so that every comparison below starts from the old content.
      write_file(target(), kOldTarget);
      EXPECT_EQ(failure_of([&] { open_in_pieces(c.ct, cuts, c.digest); }), c.error) << c.what;
      EXPECT_EQ(read_file(target()), kOldTarget) << c.what;
      EXPECT_EQ(folder_.entries(), std::set<std::string>{"opened"}) << c.what;
    }
  }
}

TEST_F(ChunkDecryptorTest, AFailedDecryptorStaysFailed) {
  const Bytes ct = reference_ciphertext(kKey, kHeader, pattern(3 * kPieceSize));
  // The key has the right length but the wrong value, so construction succeeds and the first chunk
  // fails.
  ChunkDecryptor opener = decryptor(Bytes(32, 1));
  EXPECT_EQ(failure_of([&] { opener.write(ByteView(ct).subspan(kHeaderSize)); }), "文件解密失败");
  // The working file is gone at the failure itself, while the decryptor still exists.
  EXPECT_TRUE(folder_.entries().empty());
  // One byte is too little to decrypt, so this error can only come from the remembered failure.
  EXPECT_EQ(failure_of([&] { opener.write(ByteView(ct).first(1)); }), "文件解密失败");
  EXPECT_EQ(failure_of([&] { opener.finish(crypto::sha256(ct)); }), "文件解密失败");
  EXPECT_TRUE(folder_.entries().empty());
}

TEST_F(ChunkDecryptorTest, ADecryptorDroppedBeforeItsEndLeavesNothing) {
  const Bytes ct = reference_ciphertext(kKey, kHeader, pattern(3 * kPieceSize));
  {
    ChunkDecryptor opener = decryptor();
    opener.write(ByteView(ct).subspan(kHeaderSize, 2 * kChunkSize + 5));
    EXPECT_EQ(folder_.entries().size(), 1u);  // its plaintext so far, under another name
  }
  EXPECT_TRUE(folder_.entries().empty());
}

TEST_F(ChunkDecryptorTest, KeyAndHeaderAreChecked) {
  // Both calls fail in the constructor. The ReplacementFile argument is built before that, and it
  // still leaves nothing in the folder.
  EXPECT_EQ(failure_of([&] { decryptor(Bytes(31)); }), "FileKey 长度应为 32 字节，实际 31");
  EXPECT_EQ(failure_of([&] { decryptor(kKey, ByteView(kHeader).first(15)); }), "文件密文太短");
  EXPECT_TRUE(folder_.entries().empty());
}

}  // namespace
}  // namespace velaro::files
