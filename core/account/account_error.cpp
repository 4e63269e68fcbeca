/*
 * Pairs each failure of the account module with a kind that code can branch on and a Chinese text
 * for the user. The constructor is private, so other code obtains these errors through the
 * factories here.
 */
#include "account/account_error.h"

#include <string>

namespace velaro::account {

AccountError AccountError::word_count(std::size_t count) {
  return {AccountErrorKind::WordCount, "需要 24 个助记词，当前 " + std::to_string(count) + " 个"};
}

// Position 0 reads as word 1 in the text.
AccountError AccountError::unknown_word(std::size_t position) {
  return {AccountErrorKind::UnknownWord, "第 " + std::to_string(position + 1) + " 个词不是有效的助记词"};
}

AccountError AccountError::username_empty() { return {AccountErrorKind::UsernameEmpty, "用户名不能为空"}; }

AccountError AccountError::username_too_long() {
  return {AccountErrorKind::UsernameTooLong, "用户名最多 100 个字符"};
}

AccountError AccountError::username_control_char() {
  return {AccountErrorKind::UsernameControlChar, "用户名不能包含换行等控制字符"};
}

AccountError AccountError::seed_length() { return {AccountErrorKind::SeedLengthError, "主种子长度不对"}; }

void require_master_key_size(ByteView master_key) {
  if (master_key.size() != kMasterKeySize) throw AccountError::seed_length();
}

}  // namespace velaro::account
