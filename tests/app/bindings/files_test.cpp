#include "bindings/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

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

// The ciphertext in pieces as a download hands them over, the header split
// among them; the core's refusal comes out of finish and no plaintext stays.
TEST(FilesBindings, DecryptionWhileTheCiphertextArrives) {
  const QByteArray key = randomKey();
  QByteArray plain(150'000, '\0');
  for (qsizetype i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i % 253);
  const EncryptedFile sealed = await(encryptFile({.key = key, .plaintext = plain}));
  QTemporaryDir folder;
  const QString target = folder.filePath("opened");
  const auto feed = [&](FileDecryption& decryption, QByteArray ct) {
    for (const qsizetype size : {5, 11, 70'000, 1}) {
      const qsizetype take = std::min(size, ct.size());
      decryption.write(ct.first(take));
      ct.remove(0, take);
    }
    decryption.write(ct);
  };

  {
    FileDecryption decryption(key, target);
    feed(decryption, sealed.ct);
    EXPECT_EQ(await(decryption.finish(sealed.ct_sha256)), static_cast<std::uint64_t>(plain.size()));
  }
  QFile opened(target);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  EXPECT_EQ(opened.readAll(), plain);
  opened.close();
  QFile::remove(target);

  QByteArray damaged = sealed.ct;
  damaged[20] = static_cast<char>(damaged[20] ^ 1);
  const struct {
    const char* what;
    QByteArray key, ct, digest;
    QString error;
  } cases[] = {
      {"a changed byte", key, damaged, sealed.ct_sha256, "文件解密失败"},
      {"another digest", key, sealed.ct, sha256({.data = damaged}), "文件校验失败，可能已被篡改"},
      {"a header cut short", key, sealed.ct.first(10), sealed.ct_sha256, "文件密文太短"},
      {"a key of 3 bytes", "abc", sealed.ct, sealed.ct_sha256, "FileKey 长度应为 32 字节，实际 3"},
  };
  for (const auto& c : cases) {
    FileDecryption decryption(c.key, target);
    feed(decryption, c.ct);
    try {
      await(decryption.finish(c.digest));
      ADD_FAILURE() << c.what;
    } catch (const CoreException& error) {
      EXPECT_EQ(error.message(), c.error) << c.what;
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.what;
  }

  {
    // The header makes the decryptor and its file beside the target.
    FileDecryption unfinished(key, target);
    unfinished.write(sealed.ct.first(16));
    EXPECT_FALSE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
  EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

}  // namespace
}  // namespace velaro::app
