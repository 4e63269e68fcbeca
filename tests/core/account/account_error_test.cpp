/*
 * Pins the kind and the exact user-facing text of each account error listed here, and the length
 * check on the master key.
 */
#include "account/account_error.h"

#include <gtest/gtest.h>

namespace velaro::account {
namespace VELARO_FILE_SCOPE {

TEST(AccountError, Texts) {
  struct Case {
    AccountError error;
    AccountErrorKind kind;
    const char* text;
  };
  // The word position is counted from zero in the code and from one in the text, so
  // unknown_word(4) speaks of word 5. The word count is shown as given.
  const Case cases[] = {
      {AccountError::word_count(23), AccountErrorKind::WordCount, "需要 24 个助记词，当前 23 个"},
      {AccountError::unknown_word(4), AccountErrorKind::UnknownWord, "第 5 个词不是有效的助记词"},
      {AccountError::username_empty(), AccountErrorKind::UsernameEmpty, "用户名不能为空"},
      {AccountError::username_too_long(), AccountErrorKind::UsernameTooLong, "用户名最多 100 个字符"},
      {AccountError::username_control_char(), AccountErrorKind::UsernameControlChar,
       "用户名不能包含换行等控制字符"},
      {AccountError::seed_length(), AccountErrorKind::SeedLengthError, "主种子长度不对"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.text);
  }
}

TEST(AccountError, MasterKeyMustBe64Bytes) {
  EXPECT_NO_THROW(require_master_key_size(Bytes(64, 1)));
  // Covers the empty key, half the length, and one byte to either side of 64.
  for (std::size_t size : {0, 32, 63, 65}) EXPECT_THROW(require_master_key_size(Bytes(size, 1)), AccountError);
}

}  // namespace
}  // namespace velaro::account
