#pragma once

#include <cstddef>

#include "base/bytes.h"
#include "base/error.h"

namespace velaro::account {

inline constexpr std::size_t kMasterKeySize = 64;

enum class AccountErrorKind {
  WordCount,
  UnknownWord,
  UsernameEmpty,
  UsernameTooLong,
  UsernameControlChar,
  SeedLengthError,
};

// The error kinds of the account module; the message is the text callers see.
class AccountError : public Error {
 public:
  static AccountError word_count(std::size_t count);
  static AccountError unknown_word(std::size_t position);  // counted from 0
  static AccountError username_empty();
  static AccountError username_too_long();
  static AccountError username_control_char();
  static AccountError seed_length();

  AccountErrorKind kind() const { return kind_; }

 private:
  AccountError(AccountErrorKind kind, std::string message) : Error(std::move(message)), kind_(kind) {}

  AccountErrorKind kind_;
};

// Fails with `SeedLengthError` unless the master key is 64 bytes long.
void require_master_key_size(ByteView master_key);

}  // namespace velaro::account
