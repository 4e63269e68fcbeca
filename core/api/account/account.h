#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"
#include "wire/account_records.h"
#include "wire/api/account.h"

// The recovery phrase, the master identity and its sub-accounts.
namespace velaro::api {

using DeriveSubAccountArgs = wire::api::DeriveSubAccountArgs<CoreVocabulary>;

// Panics with "system RNG unavailable" when the random source fails.
std::vector<std::string> generate_mnemonic();
std::vector<std::string> validate_mnemonic(std::vector<std::string> words);
MasterAccountKeys derive_master_account(std::vector<std::string> words);

SubAccountKeys derive_sub_account(DeriveSubAccountArgs args);
std::string normalize_username(std::string username);

}  // namespace velaro::api
