/*
 * Checks file encryption in three forms: whole byte arrays in memory, from one path to another,
 * and a FileDecryption that follows a file while it grows. The digest handed around is that of the
 * ciphertext, so it can be checked without the key. For the growing file, follow is called after
 * each written piece and finish then takes the expected digest and gives the plaintext size or the
 * error.
 */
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

// A file that grows as a download writes it, followed piece by piece; the
// core's refusal comes out of finish and no plaintext stays.
TEST(FilesBindings, DecryptionFollowsAGrowingFile) {
  const QByteArray key = randomKey();
  QByteArray plain(150'000, '\0');
  // The pattern repeats every 253 bytes, which does not divide any power of two, so blocks of such
  // sizes start at different points of it and a swapped pair would show in the comparison.
  for (qsizetype i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i % 253);
  const EncryptedFile sealed = await(encryptFile({.key = key, .plaintext = plain}));
  QTemporaryDir folder;
  const QString source = folder.filePath("part");
  const QString target = folder.filePath("opened");
  const auto grow = [&](FileDecryption& decryption, const QByteArray& ct) {
    QFile part(source);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The pieces end at 5, 16, 70016 and 70017 bytes, and std::min cuts the last one to what is
    // left. This covers tiny steps, a large one and a single byte.
    for (const qsizetype size : {5, 11, 70'000, 1, 200'000}) {
      part.write(ct.sliced(part.pos(), std::min(size, ct.size() - part.pos())));
      // Without the flush, bytes could still sit in QFile's buffer, and follow would be told of a
      // length that the file on disk does not have yet.
      ASSERT_TRUE(part.flush());
      decryption.follow(source, part.pos());
    }
  };
  const auto entries = [&] { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); };

  {
    FileDecryption decryption(key, target);
    EXPECT_FALSE(decryption.started());
    grow(decryption, sealed.ct);
    EXPECT_TRUE(decryption.started());
    EXPECT_EQ(await(decryption.finish(sealed.ct_sha256)), static_cast<std::uint64_t>(plain.size()));
  }
  QFile opened(target);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
  EXPECT_EQ(opened.readAll(), plain);
  opened.close();
  // The target must go before the failure cases, since they expect the folder to hold nothing but
  // the source.
  QFile::remove(target);

  QByteArray damaged = sealed.ct;
  // One flipped bit at offset 20, inside the third piece written by grow. The digest passed with
  // it is the one of the intact file, yet the expected error is that of the decryption, not of the
  // digest.
  damaged[20] = static_cast<char>(damaged[20] ^ 1);
  const struct {
    const char* what;
    QByteArray key, ct, digest;
    QString error;
  } cases[] = {
      {"a changed byte", key, damaged, sealed.ct_sha256, "文件解密失败"},
      {"another digest", key, sealed.ct, sha256({.data = damaged}), "文件校验失败，可能已被篡改"},
      {"a key of 3 bytes", "abc", sealed.ct, sealed.ct_sha256, "FileKey 长度应为 32 字节，实际 3"},
  };
  for (const auto& c : cases) {
    // The constructor and grow stand outside the try block, so even the key of 3 bytes must not
    // throw before finish.
    FileDecryption decryption(c.key, target);
    grow(decryption, c.ct);
    try {
      await(decryption.finish(c.digest));
      ADD_FAILURE() << c.what;
    } catch (const CoreException& error) {
      EXPECT_EQ(error.message(), c.error) << c.what;
    }
    // The list includes hidden files, so a leftover working file would be seen here as well as a
    // leftover target.
    EXPECT_EQ(entries(), QStringList{"part"}) << c.what;
  }

  {
    // Following makes the decryptor and its file beside the target.
    FileDecryption unfinished(key, target);
    unfinished.follow(source, 0);
    EXPECT_EQ(entries().size(), 2);
  }
  // Destroying the decryption without finish removes its file.
  EXPECT_EQ(entries(), QStringList{"part"});
}

}  // namespace
}  // namespace velaro::app
