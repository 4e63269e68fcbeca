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
  EXPECT_EQ(info.ct_sha256, sha256_file(folder.file("sealed")));
  EXPECT_EQ(decrypt_file({.key = key, .ciphertext = read_file(folder.path() / "sealed")}), plaintext);

  const EncryptedFile file = encrypt_file({.key = key, .plaintext = plaintext});
  write_file(folder.path() / "sealed", file.ct);
  EXPECT_EQ(decrypt_file_to({.key = key,
                             .src_path = folder.file("sealed"),
                             .dst_path = folder.file("opened"),
                             .ct_sha256 = file.ct_sha256}),
            plaintext.size());
  EXPECT_EQ(read_file(folder.path() / "opened"), plaintext);
}

// The decryptor by number: fed in pieces, ended by finish, by a failed write
// or by drop, after which its number names nothing.
TEST(FilesApi, ChunkWiseDecryptorsByNumber) {
  const TempFolder folder;
  const Bytes key(32, 4);
  const Bytes plaintext(150000, 'q');
  const EncryptedFile file = encrypt_file({.key = key, .plaintext = plaintext});
  const ByteView ct(file.ct);
  const auto open = [&] {
    return file_decryptor_new({.key = key, .header = to_bytes(ct.first(16)), .dst_path = folder.file("opened")});
  };

  const std::uint64_t first = open();
  const std::uint64_t second = open();
  EXPECT_NE(first, second);
  file_decryptor_write({.decryptor = first, .ciphertext = to_bytes(ct.subspan(16, 70000))});
  file_decryptor_write({.decryptor = first, .ciphertext = to_bytes(ct.subspan(70016))});
  EXPECT_EQ(file_decryptor_finish({.decryptor = first, .ct_sha256 = file.ct_sha256}), plaintext.size());
  EXPECT_EQ(read_file(folder.path() / "opened"), plaintext);

  Bytes damaged = to_bytes(ct.subspan(16));
  damaged[5] ^= 1;
  EXPECT_EQ(failure_of([&] { file_decryptor_write({.decryptor = second, .ciphertext = damaged}); }),
            "文件解密失败");
  for (const std::uint64_t ended : {first, second}) {
    EXPECT_EQ(failure_of([&] { file_decryptor_write({.decryptor = ended, .ciphertext = Bytes(1)}); }),
              "没有这个文件解密器");
    EXPECT_EQ(failure_of([&] { file_decryptor_finish({.decryptor = ended, .ct_sha256 = file.ct_sha256}); }),
              "没有这个文件解密器");
  }

  const std::uint64_t dropped = open();
  file_decryptor_write({.decryptor = dropped, .ciphertext = to_bytes(ct.subspan(16, 140000))});
  file_decryptor_drop({.decryptor = dropped});
  file_decryptor_drop({.decryptor = dropped});
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  EXPECT_EQ(read_file(folder.path() / "opened"), plaintext);
}

}  // namespace
}  // namespace velaro::api
