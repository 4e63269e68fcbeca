/*
 * Checks that file encryption in memory and on disk use one format, each side opening what the
 * other sealed. The second half drives decryptors that are known to the caller only by number,
 * through growth of the source file, failure, finish and drop. The ciphertext's SHA-256 travels
 * with the size and is handed to the decrypting side.
 */
#include "api/files/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "encoding/hex.h"
#include "support/failure.h"
#include "support/temp_folder.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

using velaro::testing::failure_of;
using velaro::testing::read_file;
using velaro::testing::TempFolder;
using velaro::testing::write_file;

TEST(FilesApi, Sha256OfTheEmptyInput) {
  EXPECT_EQ(hex_encode(sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(FilesApi, MemoryAndFileFormsMeet) {
  const TempFolder folder;
  const Bytes key(32, 9);
  const Bytes plaintext(70000, 'p');
  write_file(folder.path() / "plain", plaintext);

  const EncryptedFileInfo info =
      encrypt_file_to({.key = key, .src_path = folder.file("plain"), .dst_path = folder.file("sealed")});
  // The digest is of the sealed file, not of the plaintext, so it can be checked without the key.
  EXPECT_EQ(info.ct_sha256, sha256_file(folder.file("sealed")));
  EXPECT_EQ(decrypt_file({.key = key, .ciphertext = read_file(folder.path() / "sealed")}), plaintext);

  const EncryptedFile file = encrypt_file({.key = key, .plaintext = plaintext});
  // Overwrites the file sealed above, so the disk form now reads what the memory form produced.
  write_file(folder.path() / "sealed", file.ct);
  EXPECT_EQ(decrypt_file_to({.key = key,
                             .src_path = folder.file("sealed"),
                             .dst_path = folder.file("opened"),
                             .ct_sha256 = file.ct_sha256}),
            plaintext.size());
  EXPECT_EQ(read_file(folder.path() / "opened"), plaintext);
}

// The decryptor by number: it follows a file as it grows, and finish, a
// failed read or drop end it, after which its number names nothing.
TEST(FilesApi, DecryptorsFollowAGrowingFileByNumber) {
  const TempFolder folder;
  const Bytes key(32, 4);
  const Bytes plaintext(150000, 'q');
  const EncryptedFile file = encrypt_file({.key = key, .plaintext = plaintext});
  const ByteView ct(file.ct);
  const auto open = [&] {
    return file_decryptor_new({.key = key, .src_path = folder.file("part"), .dst_path = folder.file("opened")});
  };

  // Only the first 70000 bytes of the ciphertext are there when the two decryptors open the file.
  write_file(folder.path() / "part", ct.first(70000));
  const std::uint64_t first = open();
  // Both decryptors share source and destination, yet each gets its own number.
  const std::uint64_t second = open();
  EXPECT_NE(first, second);
  file_decryptor_read({.decryptor = first, .size = 70000});
  // The finished download takes its cache name; the decryptor reads on.
  write_file(folder.path() / "part", ct);
  std::filesystem::rename(folder.path() / "part", folder.path() / "cached");
  // "part" no longer exists under that name, so finishing relies on the file opened earlier and
  // not on its path.
  EXPECT_EQ(file_decryptor_finish({.decryptor = first, .size = ct.size(), .ct_sha256 = file.ct_sha256}),
            plaintext.size());
  EXPECT_EQ(read_file(folder.path() / "opened"), plaintext);

  // One byte more than the file holds makes the read fail, and that failure ends the second
  // decryptor.
  EXPECT_EQ(failure_of([&] { file_decryptor_read({.decryptor = second, .size = ct.size() + 1}); }),
            "文件在读的时候变了");
  // The first was ended by finish and the second by its failed read. Both answer alike from then
  // on.
  for (const std::uint64_t ended : {first, second}) {
    EXPECT_EQ(failure_of([&] { file_decryptor_read({.decryptor = ended, .size = 1}); }), "没有这个文件解密器");
    EXPECT_EQ(failure_of([&] { file_decryptor_finish({.decryptor = ended, .size = 1, .ct_sha256 = {}}); }),
              "没有这个文件解密器");
  }

  // The rename took "part" away, so it is written anew for the next two decryptors.
  write_file(folder.path() / "part", ct);
  const std::uint64_t cut_short = open();
  EXPECT_EQ(failure_of([&] { file_decryptor_finish({.decryptor = cut_short, .size = 10, .ct_sha256 = {}}); }),
            "文件密文太短");
  const std::uint64_t dropped = open();
  file_decryptor_read({.decryptor = dropped, .size = 140000});
  file_decryptor_drop({.decryptor = dropped});
  // Dropping a number that is already gone does nothing and raises no error.
  file_decryptor_drop({.decryptor = dropped});
  // Three entries mean that neither the failed nor the dropped decryptor left a file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);  // part, cached, opened
  // The output of the first decryptor is still whole, although later ones named the same
  // destination.
  EXPECT_EQ(read_file(folder.path() / "opened"), plaintext);
}

}  // namespace
}  // namespace velaro::api
