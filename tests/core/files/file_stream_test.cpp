/*
 * Checks the forms that work from file to file: encrypt_file_to, decrypt_file_to and sha256_file.
 * They must speak the same format as the in-memory cipher, so each form's output is opened by the
 * other. The rest covers failures: a missing, oversized or growing source, a target that is the
 * source, a folder or unreachable, and damaged ciphertext. After each of these the target must
 * have its old content, or still not exist, and the folder must have no extra file.
 */
#include "files/file_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>

#include "base/error.h"
#include "crypto/hash.h"
#include "encoding/hex.h"
#include "files/file_cipher.h"
#include "files/file_digest.h"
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

const Bytes kKey(32, 0x17);
const Bytes kOldTarget = to_bytes(as_bytes("the target as it was"));

class FileStream : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const { return folder_.file(name); }

  TempFolder folder_;
};

TEST_F(FileStream, BothDirectionsSpeakTheFormatOfTheMemoryForm) {
  // The same three names are reused for each size, so later rounds also replace files of another
  // length.
  for (const std::size_t size : {0u, 1u, 65536u, 65537u, 2u * 65536u + 3u}) {
    const Bytes plaintext = pattern(size);
    write_file(path("plain"), plaintext);

    const EncryptedFileInfo info = encrypt_file_to(kKey, path("plain"), path("sealed"));
    const Bytes ct = read_file(path("sealed"));
    EXPECT_EQ(ct, reference_ciphertext(kKey, ByteView(ct).first(16), plaintext)) << size;
    EXPECT_EQ(info.ct_sha256, crypto::sha256(ct));
    // The digest reported by the encryption must match one taken from the finished file.
    EXPECT_EQ(info.ct_sha256, sha256_file(path("sealed")));
    EXPECT_EQ(info.ct_size, ct.size());
    EXPECT_EQ(info.plain_size, size);
    // Only the sizes can be compared here, since each encryption has its own header and so
    // different bytes.
    EXPECT_EQ(info.ct_size, encrypt_file(kKey, plaintext).ct.size());
    EXPECT_EQ(decrypt_file(kKey, ct), plaintext);

    const EncryptedFile in_memory = encrypt_file(kKey, plaintext);
    write_file(path("sealed"), in_memory.ct);
    // The other direction: a file sealed in memory is opened from disk, with the digest the memory
    // form reported.
    EXPECT_EQ(decrypt_file_to(kKey, path("sealed"), path("opened"), in_memory.ct_sha256), size);
    EXPECT_EQ(read_file(path("opened")), plaintext) << size;
  }
  EXPECT_EQ(folder_.entries(), (std::set<std::string>{"plain", "sealed", "opened"}));
}

TEST_F(FileStream, ReplacesAnExistingTarget) {
  write_file(path("plain"), as_bytes("new content"));
  write_file(path("sealed"), kOldTarget);
  encrypt_file_to(kKey, path("plain"), path("sealed"));
  EXPECT_EQ(decrypt_file(kKey, read_file(path("sealed"))), to_bytes(as_bytes("new content")));
}

TEST_F(FileStream, FailedEncryptionLeavesTheTargetAsItWas) {
  write_file(path("plain"), pattern(70000));
  write_file(path("huge"), {});
  // One byte over the cap of 209715200.
  ASSERT_EQ(truncate(path("huge").c_str(), 209715201), 0);  // sparse: nothing is written
  // The target that is the source appears twice, the second time as "./plain", so comparing the
  // path text would not be enough to notice it. Writing there would replace the plaintext with its
  // own ciphertext.
  const struct {
    const char* what;
    Bytes key;
    std::string source, target, error;
  } cases[] = {
      {"key of 16 bytes", Bytes(16), path("plain"), path("target"), "FileKey 长度应为 32 字节，实际 16"},
      {"missing source", kKey, path("missing"), path("target"), "读不了文件"},
      {"source over the cap", kKey, path("huge"), path("target"), "文件不能超过 200 MB"},
      {"target is the source", kKey, path("plain"), path("plain"), "写不了文件"},
      {"target is the source, spelled otherwise", kKey, path("plain"), path("./plain"), "写不了文件"},
      {"target in a missing folder", kKey, path("plain"), path("no/target"), "写不了文件"},
  };
  for (const auto& c : cases) {
    // Put back before each case, so a target changed by one case cannot affect the next.
    write_file(path("target"), kOldTarget);
    EXPECT_EQ(failure_of([&] { encrypt_file_to(c.key, c.source, c.target); }), c.error) << c.what;
    EXPECT_EQ(read_file(path("target")), kOldTarget) << c.what;
    EXPECT_EQ(read_file(path("plain")), pattern(70000)) << c.what;
    // The exact list of names also catches a working file left behind.
    EXPECT_EQ(folder_.entries(), (std::set<std::string>{"plain", "huge", "target"})) << c.what;
  }
  // The operating system's reason travels as the cause.
  try {
    encrypt_file_to(kKey, path("missing"), path("t"));
    FAIL();
  } catch (const Error& e) {
    // failure_of gives just the first line for this failure, so the full text is read from the
    // exception here.
    EXPECT_EQ(e.text(), "读不了文件\n\nCaused by:\n    No such file or directory");
  }
}

// A path is used whole: a NUL character inside it does not cut it short to
// another file's name.
TEST_F(FileStream, PathsHoldingANulCharacterNameNoFile) {
  const Bytes plaintext = pattern(100);
  write_file(path("plain"), plaintext);
  write_file(path("target"), kOldTarget);
  const EncryptedFile file = encrypt_file(kKey, plaintext);
  write_file(path("sealed"), file.ct);
  // The explicit length 5 keeps the NUL and the four characters after it; without it the string
  // would end at the NUL and add nothing.
  const auto cut = [&](std::string_view name) { return path(name) + std::string("\0.bak", 5); };

  // Cut at the NUL, this would name the existing file "plain" and the call would succeed. The
  // calls below would likewise reach "target" and "plain".
  EXPECT_EQ(failure_of([&] { encrypt_file_to(kKey, cut("plain"), path("out")); }), "读不了文件");
  EXPECT_EQ(failure_of([&] { encrypt_file_to(kKey, path("plain"), cut("target")); }), "写不了文件");
  EXPECT_EQ(failure_of([&] { decrypt_file_to(kKey, path("sealed"), cut("target"), file.ct_sha256); }),
            "写不了文件");
  EXPECT_EQ(failure_of([&] { sha256_file(cut("plain")); }), "读不了文件");
  EXPECT_EQ(read_file(path("target")), kOldTarget);
  EXPECT_EQ(folder_.entries(), (std::set<std::string>{"plain", "target", "sealed"}));
}

// A folder at the target's path cannot take the result: the call says so
// before it reads anything, and the folder stays as it was.
TEST_F(FileStream, TargetThatIsAFolderCannotBeWritten) {
  write_file(path("plain"), pattern(100));
  const EncryptedFile file = encrypt_file(kKey, pattern(100));
  write_file(path("sealed"), file.ct);
  std::filesystem::create_directory(path("folder"));
  write_file(path("folder") + "/inside", kOldTarget);

  // The trailing slash is a second spelling of the same folder and must give the same answer.
  for (const std::string& target : {path("folder"), path("folder") + "/"}) {
    try {
      encrypt_file_to(kKey, path("plain"), target);
      ADD_FAILURE() << target;
    } catch (const Error& e) {
      EXPECT_EQ(e.text(), "写不了文件\n\nCaused by:\n    Is a directory") << target;
    }
    EXPECT_EQ(failure_of([&] { decrypt_file_to(kKey, path("sealed"), target, file.ct_sha256); }),
              "写不了文件")
        << target;
    EXPECT_EQ(folder_.entries(), (std::set<std::string>{"plain", "sealed", "folder"}));
    // Only "inside" may be there: no working file was left within the folder either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("folder")), {}), 1);
  }
}

TEST_F(FileStream, SourceThatGrowsWhileBeingRead) {
  // A pipe reports size 0 and then delivers bytes.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  // Opening a pipe blocks until the other end is opened too, so the writer needs its own thread.
  // The join below ends only because encrypt_file_to opens the pipe for reading.
  std::thread writer([&] {
    const int fd = ::open(path("pipe").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "more", 4), 4);
    ::close(fd);
  });
  write_file(path("target"), kOldTarget);
  const std::string error = failure_of([&] { encrypt_file_to(kKey, path("pipe"), path("target")); });
  writer.join();
  // The size taken at the start was 0 and 4 bytes arrived, so the source no longer matches what
  // was measured.
  EXPECT_EQ(error, "文件在读的时候变了");
  EXPECT_EQ(read_file(path("target")), kOldTarget);
  EXPECT_EQ(folder_.entries(), (std::set<std::string>{"pipe", "target"}));
}

TEST_F(FileStream, DecryptionWritesNothingUnlessEveryCheckPasses) {
  // Exactly one full chunk, so an added byte lands right behind a chunk that was sealed as the
  // last.
  const Bytes plaintext = pattern(65536);
  const EncryptedFile file = encrypt_file(kKey, plaintext);
  Bytes flipped = file.ct;
  // Byte 40 is past the 16-byte header, inside the first chunk.
  flipped[40] ^= 1;
  Bytes appended = file.ct;
  appended.push_back(0);
  Bytes wrong_digest = file.ct_sha256;
  wrong_digest[0] ^= 1;

  // Where the ciphertext itself is damaged, the digest is computed over the damaged bytes. It then
  // matches, and the refusal has to come from the cipher. The three digest cases do the reverse:
  // sound ciphertext with a digest that is wrong, empty or one byte short.
  const struct {
    const char* what;
    Bytes key, ciphertext, digest;
    const char* error;
  } cases[] = {
      {"wrong digest", kKey, file.ct, wrong_digest, "文件校验失败，可能已被篡改"},
      {"empty digest", kKey, file.ct, {}, "文件校验失败，可能已被篡改"},
      {"digest cut short", kKey, file.ct, Bytes(file.ct_sha256.begin(), file.ct_sha256.end() - 1),
       "文件校验失败，可能已被篡改"},
      {"changed chunk", kKey, flipped, crypto::sha256(flipped), "文件解密失败"},
      {"bytes after the last chunk", kKey, appended, crypto::sha256(appended), "文件解密失败"},
      {"31 bytes", kKey, Bytes(31), crypto::sha256(Bytes(31)), "文件密文太短"},
      {"wrong key", Bytes(32), file.ct, file.ct_sha256, "文件解密失败"},
      {"key of 0 bytes", {}, file.ct, file.ct_sha256, "FileKey 长度应为 32 字节，实际 0"},
  };
  for (const auto& c : cases) {
    write_file(path("sealed"), c.ciphertext);
    EXPECT_EQ(failure_of([&] { decrypt_file_to(c.key, path("sealed"), path("opened"), c.digest); }), c.error)
        << c.what;
    // In this first run no target exists, and the failed call must not create one.
    EXPECT_EQ(folder_.entries(), std::set<std::string>{"sealed"}) << c.what;

    write_file(path("opened"), kOldTarget);
    // The same call again, now with an old target in place; the error was checked above, so its
    // text is ignored here.
    failure_of([&] { decrypt_file_to(c.key, path("sealed"), path("opened"), c.digest); });
    EXPECT_EQ(read_file(path("opened")), kOldTarget) << c.what;
    // Removed so that the next case again starts with "sealed" alone in the folder.
    std::filesystem::remove(path("opened"));
  }
  // The digest is empty as well, but the unreadable source is what gets reported.
  EXPECT_EQ(failure_of([&] { decrypt_file_to(kKey, path("missing"), path("opened"), {}); }), "读不了文件");
  write_file(path("sealed"), file.ct);
  EXPECT_EQ(failure_of([&] { decrypt_file_to(kKey, path("sealed"), path("sealed"), file.ct_sha256); }),
            "写不了文件");
  // The refused call must not have touched its source, which was also the target.
  EXPECT_EQ(read_file(path("sealed")), file.ct);
}

TEST_F(FileStream, FileDigest) {
  write_file(path("empty"), {});
  // An empty file has the digest of zero bytes and is not an error.
  EXPECT_EQ(sha256_file(path("empty")), crypto::sha256({}));
  // Python: hashlib.sha256(b"a" * 100000); more than one 64 KiB block.
  write_file(path("a"), Bytes(100000, 'a'));
  // 100000 bytes are one block of 65536 and a partial one of 34464, so this fails if the blocks
  // are not joined correctly.
  EXPECT_EQ(sha256_file(path("a")),
            *hex_decode("6d1cf22d7cc09b085dfc25ee1a1f3ae0265804c607bc2074ad253bcc82fd81ee"));
  EXPECT_EQ(failure_of([&] { sha256_file(path("missing")); }), "读不了文件");
}

}  // namespace
}  // namespace velaro::files
