#include "api/files/files.h"

#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "support/temp_folder.h"

namespace velaro::api {
namespace VELARO_FILE_SCOPE {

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

}  // namespace
}  // namespace velaro::api
