#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "base/secret_bytes.h"

// A sub-account of a master identity: its identity key and SID depend on the
// master key and the normalised username, its uid also on the password.
namespace velaro::account {

struct SubAccountSecrets {
  std::string sid;
  std::string uid;
  std::string username;  // normalised
  Bytes ik_pub;
  SecretBytes ik_seed;
};

// Username errors come first, then `SeedLengthError` for a master key that is
// not 64 bytes. The password is taken in NFKC and otherwise as given.
SubAccountSecrets derive_sub_account_keys(ByteView master_key, std::string_view username,
                                          std::string_view password);

}  // namespace velaro::account
