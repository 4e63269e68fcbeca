/*
 * Pins the exact wording that errors produce: how text() lays out a message with its causes, how
 * the ready-made messages embed the item name, and where the integer checks draw their limits.
 */
#include "base/error.h"

#include <gtest/gtest.h>

#include "base/checked_int.h"
#include "base/error_texts.h"

namespace velaro {
namespace VELARO_FILE_SCOPE {

TEST(ErrorText, WithoutCausesIsTheMessage) { EXPECT_EQ(Error("读不了文件").text(), "读不了文件"); }

TEST(ErrorText, OneCauseIsIndentedByFourBlanks) {
  EXPECT_EQ(Error("读不了文件", "No such file or directory").text(),
            "读不了文件\n\nCaused by:\n    No such file or directory");
}

TEST(ErrorText, SeveralCausesAreNumberedInFiveColumns) {
  const Error inner("file is not a database", "SQLITE_NOTADB");
  // The inner error's message becomes cause 0 and its own cause follows as cause 1, so wrapping
  // keeps the whole chain.
  const Error outer("本地数据库打不开：密钥不对或文件已损坏", inner);
  EXPECT_EQ(outer.text(),
            "本地数据库打不开：密钥不对或文件已损坏\n\nCaused by:\n"
            "    0: file is not a database\n"
            "    1: SQLITE_NOTADB");
  // what() gives the message alone; the causes appear only in text().
  EXPECT_STREQ(outer.what(), "本地数据库打不开：密钥不对或文件已损坏");
}

TEST(ErrorTexts, ComposedFromTheItemName) {
  EXPECT_EQ(texts::wrong_length_32("X25519 公钥", 31), "X25519 公钥 长度应为 32 字节，实际 31");
  EXPECT_EQ(texts::invalid_public_key("二维码签名"), "二维码签名：公钥无效");
  EXPECT_EQ(texts::wrong_signature_length("二维码签名"), "二维码签名：签名长度不对");
  EXPECT_EQ(texts::signature_check_failed("二维码签名"), "二维码签名：签名校验失败");
  EXPECT_EQ(texts::out_of_range("ts"), "ts 超出范围");
  EXPECT_EQ(texts::must_not_be_negative("seq"), "seq 不能为负数");
  EXPECT_EQ(texts::random_failed("getrandom: ENOSYS"), "随机数生成失败：getrandom: ENOSYS");
}

TEST(CheckedInt, RangeChecks) {
  EXPECT_EQ(require_non_negative(0, "seq"), 0u);
  EXPECT_THROW(require_non_negative(-1, "seq"), Error);
  EXPECT_EQ(require_signed_range(0x7fffffffffffffffULL, "ts"), INT64_MAX);
  try {
    require_signed_range(0x8000000000000000ULL, "ts");
    // Reached only if nothing was thrown; without it, an accepted 2^63, one above INT64_MAX, would
    // pass unnoticed.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), "ts 超出范围");
  }
}

}  // namespace
}  // namespace velaro
