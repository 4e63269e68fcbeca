#pragma once

#include "bindings/account_records.h"
#include "bindings/core_calls.h"
#include "wire/api/account.h"

// The app functions of the account module (its records: bindings/account_records.h).
namespace velaro::app {

inline constexpr CoreFunction<wire::api::DeriveMasterAccount> deriveMasterAccount;
inline constexpr CoreFunction<wire::api::DeriveSubAccount> deriveSubAccount;
inline constexpr CoreFunction<wire::api::GenerateMnemonic> generateMnemonic;
inline constexpr CoreFunction<wire::api::NormalizeUsername> normalizeUsername;
inline constexpr CoreFunction<wire::api::ValidateMnemonic> validateMnemonic;

}  // namespace velaro::app
