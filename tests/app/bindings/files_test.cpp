#include "bindings/files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "bindings/storage.h"
#include "core_test_support.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::await;

TEST(FilesBindings, FilesEncryptInMemoryAndOnDisk) {
  const QByteArray key = randomKey();
  const QByteArray plain("a file to send");
  const EncryptedFile sealed = await(encryptFile({.key = key, .plaintext = plain}));
  EXPECT_EQ(sealed.ct_sha256, sha256({.data = sealed.ct}));
  EXPECT_EQ(await(decryptFile({.key = key, .ciphertext = sealed.ct})), plain);

  QTemporaryDir folder;
  QFile source(folder.filePath("plain"));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write(plain);
  source.close();
  const EncryptedFileInfo info = await(
      encryptFileTo({.key = key, .src_path = source.fileName(), .dst_path = folder.filePath("sealed")}));
  EXPECT_EQ(info.plain_size, static_cast<std::uint64_t>(plain.size()));
  EXPECT_EQ(await(sha256File({.path = folder.filePath("sealed")})), info.ct_sha256);
  EXPECT_EQ(await(decryptFileTo({.key = key,
                                 .src_path = folder.filePath("sealed"),
                                 .dst_path = folder.filePath("opened"),
                                 .ct_sha256 = info.ct_sha256})),
            static_cast<std::uint64_t>(plain.size()));

  EXPECT_EQ(sha256({.data = {}}).toHex(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  try {
    await(decryptFile({.key = "abc", .ciphertext = sealed.ct}));
    ADD_FAILURE() << "no exception";
  } catch (const CoreException& error) {
    EXPECT_EQ(error.message(), "FileKey 长度应为 32 字节，实际 3");
  }
}

}  // namespace
}  // namespace velaro::app
